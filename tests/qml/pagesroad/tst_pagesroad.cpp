#include "qmlsuitesetup.h"

#include "buidinfo.h"
#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "httppeer.h"
#include "ip4validator.h"
#include "loadproject.h"
#include "netnsenvironment.h"
#include "personalization.h"
#include "qmlfileio.h"
#include "qmodbusresponse.h"
#include "serialportmng.h"
#include "simdevice.h"
#include "tcpportmng.h"
#include "vdownloader.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSerialPort>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

#include <memory>

// The download deadline, shortened for a test and given back.
class DownloadLimits : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void setDeadline(int ms) { VDownloader::setDeadline(ms); }
};

// The network manager's seams: whether its search runs, for the pages that stop it, and
// how long it waits for a device's answer.
class NetworkSeams : public QObject
{
    Q_OBJECT
public:
    explicit NetworkSeams(TCPPortMng *tcp, QObject *parent) : QObject(parent), m_tcp(tcp) { }
    Q_INVOKABLE bool searching() const { return m_tcp->searching(); }
    Q_INVOKABLE void setRequestLimits(int idleMs, int totalMs)
    {
        TCPPortMng::TimeLimits limits = m_tcp->timeLimits();
        limits.requestIdleMs = idleMs;
        limits.requestTotalMs = totalMs;
        m_tcp->setTimeLimits(limits);
    }

private:
    TCPPortMng *m_tcp;
};

// Makes the settings store unwritable and lets it be again: its folder becomes a file, which
// stops root too, as no mode bits do.
class SettingsWall : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void raise()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QFile wall(m_dir->filePath(QStringLiteral("wall")));
        if (!wall.open(QIODevice::WriteOnly))
            qWarning() << "no wall:" << wall.errorString();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, wall.fileName() + QStringLiteral("/config"));
    }
    Q_INVOKABLE void lower()
    {
        if (!m_dir)
            return;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        m_dir.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

// The serial lines of the roads beside the main device's: a slow controller at 1200 baud
// that answers 200 ms late, and a line two controllers share at address 12.
class SerialLines : public QObject
{
    Q_OBJECT
public:
    explicit SerialLines(QObject *parent) : QObject(parent), m_slow(new SimDevice(this)), m_shared(new SimDevice(this)) { }

    QStringList start()
    {
        QStringList ports;
        const QJsonObject identity{ { QStringLiteral("cmd"), QStringLiteral("identity") }, { QStringLiteral("hwType"), 4610 },
                                    { QStringLiteral("swType"), 4 }, { QStringLiteral("version"), 2 },
                                    { QStringLiteral("build"), 10 } };
        if (m_slow->startPty(QStringLiteral("1200:N"), { QStringLiteral("--any-unit"), QStringLiteral("--pace"),
                                                         QStringLiteral("--latency-ms"), QStringLiteral("200") })) {
            m_slow->command(identity);
            m_slow->setBlock(0, QByteArray::fromHex("000c"));
            ports << m_slow->ptyPath();
        }
        if (m_shared->startPty(QStringLiteral("9600:N"), { QStringLiteral("--any-unit"), QStringLiteral("--devices"),
                                                            QStringLiteral("2") })) {
            // A: a Vesko with a project ca73... v4.0; B: a Selvo with 368e... v2.3, answering later.
            const char *projects[] = { "ca734696f9b846c8a78ff37a5f91ae62", "368e0d1f6a2c4b1e9d3f5a7c8b9e0a1b" };
            const int hw[] = { 4610, 4096 };
            for (int i = 0; i < 2; ++i) {
                QJsonObject own = identity;
                own.insert(QStringLiteral("hwType"), hw[i]);
                own.insert(QStringLiteral("version"), 2 + i);
                m_shared->command(own, i);
                m_shared->command({ { QStringLiteral("cmd"), QStringLiteral("project") },
                                    { QStringLiteral("uid"), QLatin1String(projects[i]) },
                                    { QStringLiteral("version"), 4 - 2 * i }, { QStringLiteral("build"), 3 * i } }, i);
                m_shared->command({ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 0 },
                                    { QStringLiteral("hex"), QStringLiteral("000c") } }, i);
            }
            ports << m_shared->ptyPath();
        }
        return ports;
    }

    // The time the search gives a device to answer; 0 for the program's own.
    Q_INVOKABLE void setAnswerTime(int ms)
    {
        if (m_finder)
            m_finder->setProbeTimeout(ms > 0 ? ms : DeviceFinder::DefaultAnswerTimeMs);
    }
    void setFinder(SerialPortMng *finder) { m_finder = finder; }

    Q_INVOKABLE QString slowPort() const { return m_slow->ptyPath(); }
    Q_INVOKABLE QString sharedPort() const { return m_shared->ptyPath(); }
    // One device of the shared line answers that much later than the other.
    Q_INVOKABLE bool setSharedLatency(int device, int ms)
    {
        for (int i = 0; i < 2; ++i) {
            if (!m_shared->command({ { QStringLiteral("cmd"), QStringLiteral("latency") },
                                     { QStringLiteral("ms"), i == device ? ms : 0 } }, i)
                         .value(QLatin1String("ok")).toBool())
                return false;
        }
        return true;
    }
    // The last request the slow controller heard, in hex.
    Q_INVOKABLE QString lastSlowRequest()
    {
        const QList<QByteArray> requests = m_slow->requests();
        return requests.isEmpty() ? QString() : QString::fromLatin1(requests.last().toHex());
    }
    // Whether another program could open the port now.
    Q_INVOKABLE bool portFree(const QString &path)
    {
        QSerialPort port(path);
        if (!port.open(QIODevice::ReadWrite))
            return false;
        port.close();
        return true;
    }

    // Holds the port open, and so locked, as another program would, until let go.
    Q_INVOKABLE bool holdPort(const QString &path)
    {
        m_held = std::make_unique<QSerialPort>(path);
        return m_held->open(QIODevice::ReadWrite);
    }
    Q_INVOKABLE void releasePort() { m_held.reset(); }

private:
    SimDevice *m_slow;
    SimDevice *m_shared;
    QPointer<SerialPortMng> m_finder;
    std::unique_ptr<QSerialPort> m_held;
};

// The main simulated controller's settings, put back as at the start after a road that
// reset them.
class MainDeviceSettings : public QObject
{
    Q_OBJECT
public:
    MainDeviceSettings(SimDevice *device, QObject *parent) : QObject(parent), m_device(device) { }
    Q_INVOKABLE bool restore()
    {
        return m_device->command({ { QStringLiteral("cmd"), QStringLiteral("units") }, { QStringLiteral("any"), true } })
                       .value(QLatin1String("ok")).toBool()
               && m_device->setBlock(0, QByteArray::fromHex("000c"));
    }

private:
    SimDevice *m_device;
};

// Every service real; the serial port manager is offered the simulated device's pty
// through the port list's test seam, and the network search runs in the suite's own
// network, where NETDEV starts the simulated network device.
class RoadSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        QStandardPaths::setTestModeEnabled(true);
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_pagesroad"));
        QSettings().clear();
        // As start-up does, before any Modbus client exists.
        for (int code : { 0x45, 0x47, 0x64 })
            QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);

        // A Vesko-1b1 with current firmware at address 12 that answers only at 9600 baud,
        // even parity.
        auto *device = new SimDevice(engine);
        QString port;
        if (device->startPty(QStringLiteral("9600:E"), { QStringLiteral("--any-unit") })) {
            device->command({ { QStringLiteral("cmd"), QStringLiteral("identity") },
                              { QStringLiteral("hwType"), 4610 }, { QStringLiteral("swType"), 4 },
                              { QStringLiteral("version"), 2 }, { QStringLiteral("build"), 10 },
                              { QStringLiteral("uid"), QStringLiteral("00112233445566778899aabbccddeeff") } });
            device->setBlock(0, QByteArray::fromHex("000c"));
            // Its DUI description, packed as controllers keep it, and the registers it reads.
            QFile description(QStringLiteral(DUI_FIXTURES_DIR "/readatonce.json"));
            if (description.open(QIODevice::ReadOnly)) {
                const QByteArray packed = qCompress(description.readAll());
                device->setFile(QStringLiteral("res/ui.json"), packed);
                device->setFile(QStringLiteral("res/ui.json.hmd5"), QCryptographicHash::hash(packed, QCryptographicHash::Md5));
            }
            device->setTable(QStringLiteral("holding"), 20, { 4660, 22 });
            port = device->ptyPath();
        }
        auto *lines = new SerialLines(engine);
        const QStringList offered = QStringList{ port } + lines->start();
        qputenv("QUORVEL_EXTRA_SERIAL_PORTS", offered.join(QLatin1Char(',')).toUtf8());

        auto *info = new BuidInfo(engine);
        auto *person = new Personalization(engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("simPort"), port);
        context->setContextProperty(QStringLiteral("SIMSETTINGS"), new MainDeviceSettings(device, engine));
        context->setContextProperty(QStringLiteral("LINES"), lines);
        context->setContextProperty(QStringLiteral("INFO"), info);
        auto *finder = new SerialPortMng(engine);
        lines->setFinder(finder);
        context->setContextProperty(QStringLiteral("SPMNG"), finder);
        auto *tcp = new TCPPortMng(engine);
        // One peer on a veth pair answers at once.
        tcp->setSearchTimeout(1500);
        // A device that stays silent or trickles is given up within seconds.
        TCPPortMng::TimeLimits limits;
        limits.requestIdleMs = 2000;
        limits.requestTotalMs = 4000;
        limits.uploadIdleMs = 3000;
        limits.uploadTotalMs = 10000;
        tcp->setTimeLimits(limits);
        context->setContextProperty(QStringLiteral("TCPMNG"), tcp);
        context->setContextProperty(QStringLiteral("TCPSEAMS"), new NetworkSeams(tcp, engine));
        context->setContextProperty(QStringLiteral("NETDEV"), new NetDevicePeer(engine));
        // A second network device, on the peer namespace's other address.
        context->setContextProperty(QStringLiteral("NETDEV2"), new NetDevicePeer(engine));
        context->setContextProperty(QStringLiteral("netnsMissing"),
                                    NetnsEnvironment::available() ? QString() : NetnsEnvironment::reason());
        context->setContextProperty(QStringLiteral("PERSON"), person);
        context->setContextProperty(QStringLiteral("LOADER"), new LoadProject(person, engine));
        context->setContextProperty(QStringLiteral("DATA"), new DataSource(engine));
        context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(engine));
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(engine));
        context->setContextProperty(QStringLiteral("DEVICE"), new Device(QString(), engine));
        context->setContextProperty(QStringLiteral("CUSTOMIZATION"), new Customization(engine));
        // A network store of project files that trickles, floods or answers honestly.
        context->setContextProperty(QStringLiteral("HTTPPEER"), new HttpPeer(engine));
        context->setContextProperty(QStringLiteral("DOWNLOADS"), new DownloadLimits(engine));
        context->setContextProperty(QStringLiteral("SETTINGSWALL"), new SettingsWall(engine));
    }
};

int main(int argc, char **argv)
{
    // Before any thread exists, so that every thread of the suite lives in its network.
    NetnsEnvironment::enter();
    QTEST_SET_MAIN_SOURCE_PATH
    RoadSetup setup;
    return quick_test_main_with_setup(argc, argv, "pagesroad", QUICK_TEST_SOURCE_DIR, &setup);
}
#include "tst_pagesroad.moc"
