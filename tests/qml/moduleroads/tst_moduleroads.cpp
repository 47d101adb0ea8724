#include "qmlsuitesetup.h"

#include "loadproject.h"
#include "qmodbusresponse.h"
#include "serialportmng.h"
#include "simhandle.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

// The simulated module of a model on a pty of its own, as scripts/run-simulated.sh starts it
// for a newcomer: at address 12, answering only at 9600 baud, with what the module holds
// (tests/fixtures/modules), and offered to the port list.
class ModuleLine : public SimHandle
{
    Q_OBJECT
    Q_PROPERTY(QString port READ port NOTIFY started)
public:
    using SimHandle::SimHandle;

    QString port() const { return m_device ? m_device->ptyPath() : QString(); }

    // hwType, program id, version and build of the program it runs.
    Q_INVOKABLE bool start(int hwType, const QString &program, int version, int build, const QString &fixture)
    {
        stop();
        m_device = new SimDevice(this);
        if (!m_device->startPty(QStringLiteral("9600:E"), { QStringLiteral("--any-unit") }))
            return false;
        const QJsonObject commands[] = {
            { { QStringLiteral("cmd"), QStringLiteral("identity") }, { QStringLiteral("hwType"), hwType },
              { QStringLiteral("swType"), 4 }, { QStringLiteral("version"), 3 }, { QStringLiteral("build"), 9 },
              { QStringLiteral("uid"), QStringLiteral("00112233445566778899aabbccddeeff") } },
            { { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 0 },
              { QStringLiteral("hex"), QStringLiteral("000c") } },
            { { QStringLiteral("cmd"), QStringLiteral("project") }, { QStringLiteral("uid"), program },
              { QStringLiteral("version"), version }, { QStringLiteral("build"), build } },
            // The standard projects the build carries: a load of one keeps the module's program.
            { { QStringLiteral("cmd"), QStringLiteral("projects") },
              { QStringLiteral("paths"), QJsonArray { QStringLiteral(QUORVEL_DEVICE_FILES) } } },
        };
        for (const QJsonObject &command : commands) {
            if (!m_device->command(command).value(QLatin1String("ok")).toBool())
                return false;
        }
        if (!fixture.isEmpty() && !m_device->play(fixture))
            return false;
        qputenv("QUORVEL_EXTRA_SERIAL_PORTS", m_device->ptyPath().toUtf8());
        Q_EMIT started();
        return true;
    }
    // Whether another program could open the port now.
    Q_INVOKABLE bool portFree() const
    {
        QSerialPort port(this->port());
        if (!port.open(QIODevice::ReadWrite))
            return false;
        port.close();
        return true;
    }
    // A project file for a model without a standard one: a small program, the MD5 trailer.
    Q_INVOKABLE QString writeProject(int hwType)
    {
        QByteArray code(600, Qt::Uninitialized);
        for (int i = 0; i < code.size(); ++i)
            code[i] = char((i * 7 + 1) & 0xFF);
        const QJsonObject document { { QStringLiteral("HWType"), hwType },
                                     { QStringLiteral("SWUid"), QStringLiteral("0123456789abcdef0123456789abcdef") },
                                     { QStringLiteral("SWVersion"), 1 }, { QStringLiteral("SWBuild"), 2 },
                                     { QStringLiteral("code"), QString::fromLatin1(code.toHex()) },
                                     { QStringLiteral("version"), 2 } };
        const QByteArray body = QJsonDocument(document).toJson(QJsonDocument::Compact);
        QFile file(m_files.filePath(QStringLiteral("project-%1.bin").arg(hwType)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(body + QCryptographicHash::hash(body, QCryptographicHash::Md5));
        return file.fileName();
    }
    // How many program code requests (0x15) it has taken so far.
    Q_INVOKABLE int codeRequests() const
    {
        int count = 0;
        for (const QByteArray &adu : m_device->requests())
            count += adu.size() > 1 && quint8(adu.at(1)) == 0x15;
        return count;
    }

private:
    QTemporaryDir m_files;
};

class ModuleRoadSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        useOwnSettings(QStringLiteral("tst_moduleroads"));
        // As start-up does, before any Modbus client exists.
        for (int code : { 0x45, 0x47, 0x64 })
            QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
        engine->rootContext()->setContextProperty(QStringLiteral("MODULE"), new ModuleLine(engine));
        // The scan tries each speed once: a crowded machine that holds up the simulated module
        // longer than a device is given to answer there sends it on to the speeds the module
        // does not hear. These roads look at where the pages lead, so the module is given time.
        auto *finder = new SerialPortMng(engine);
        finder->setProbeTimeout(400);
        engine->rootContext()->setContextProperty(QStringLiteral("SPMNG"), finder);
        publishWindowContext(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(moduleroads, ModuleRoadSetup)
#include "tst_moduleroads.moc"
