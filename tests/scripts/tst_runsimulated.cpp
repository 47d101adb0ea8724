/*
 * Starts scripts/run-simulated.sh as a child process, reads from its output which pty the
 * simulated device answers on, and talks to that port as a Modbus client at address 12. The tests
 * search for the device with SerialPortMng, load a project with LoadProject or read registers with
 * QModbusRtuSerialClient. They share one process object: startDevice() starts it and cleanup()
 * ends it after each test or data row, so that the next start finds it idle. initTestCase() has to
 * register the response sizes before the first client is made.
 */
#include "loadproject.h"
#include "qmodbusdataunit.h"
#include "qmodbusreply.h"
#include "qmodbusresponse.h"
#include "qmodbusrtuserialclient.h"
#include "serialportmng.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <cstring>

namespace {
// Program identifiers as the device reports them in swGuid.
const char hvacProgram[] = "ca734696f9b846c8a78ff37a5f91ae62";
const char selkaProgram[] = "77c675efb3234842ac479c8486b7f8b1";
}

// The simulated device as scripts/run-simulated.sh starts it for a newcomer, asked by the
// program's own search and loaded by its programming service.
class TestRunSimulated : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void modelIdentifies_data();
    void modelIdentifies();
    void keepsTheProjectLoaded();
    void moduleHoldsWhatAModuleHolds_data();
    void moduleHoldsWhatAModuleHolds();
    void unknownModelIsRefused();

private:
    // Starts the script with --device-only; the pty the device answers on.
    QString startDevice(const QString &model);
    QVariantMap identify(const QString &port);

    QProcess m_script;
};

void TestRunSimulated::initTestCase()
{
    // As start-up does, before any Modbus client exists.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
}

// Qt Test also calls this after a failed check, so a test that returns early does not leave its
// device running.
void TestRunSimulated::cleanup()
{
    if (m_script.state() != QProcess::NotRunning) {
        // terminate() lets the script end in its own way; kill() follows after five seconds
        // without an end. The last wait collects the process, which must have ended before
        // m_script can be started again.
        m_script.terminate();
        if (!m_script.waitForFinished(5000))
            m_script.kill();
        m_script.waitForFinished(5000);
    }
}

// Returns an empty string if the script ends or 90 seconds pass before the port is announced;
// callers have to check for that before they use the port.
QString TestRunSimulated::startDevice(const QString &model)
{
    // The system environment is the base, so that the script still finds its tools; one variable
    // is added to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QUORVEL_PROGRAM"), QStringLiteral(QUORVEL_PROGRAM_FILE));
    m_script.setProcessEnvironment(environment);
    // Errors go straight to the test's own error output, and the lines read below come from
    // standard output alone. Setting it at each start also undoes the merged channels of
    // unknownModelIsRefused().
    m_script.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_script.start(QStringLiteral("/bin/bash"), { QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/run-simulated.sh"),
                                                 QStringLiteral("--model"), model, QStringLiteral("--device-only") });
    // The space after the group has to be there, so the port must be followed by more text on the
    // line. A line beginning "simulated controller on /dev/pts/3 " gives /dev/pts/3.
    const QRegularExpression ready(QStringLiteral("^simulated controller on (\\S+) "));
    QString line;
    // The script and its device start slowly on a crowded machine: wait for the line or the
    // script's end, with room to spare, not for a quiet spell.
    QDeadlineTimer deadline(90000);
    // Complete lines are looked for before the state of the process, so output written just before
    // the script ended is still read. Each wait lasts a second at most, after which the deadline
    // and the state are looked at again.
    while (!deadline.hasExpired()) {
        if (!m_script.canReadLine()) {
            if (m_script.state() == QProcess::NotRunning)
                break;
            m_script.waitForReadyRead(1000);
        }
        while (m_script.canReadLine()) {
            line = QString::fromUtf8(m_script.readLine()).trimmed();
            const QRegularExpressionMatch match = ready.match(line);
            if (match.hasMatch())
                return match.captured(1);
        }
    }
    // The last line read often tells why the script gave up.
    qWarning() << "no device; last line:" << line;
    return QString();
}

// Gives the first record the search reports, or an empty map after ten seconds. Values taken from
// an empty map read as 0, false or an empty string, so an error of 0 alone does not prove an
// answer; a hardware type or a program does.
QVariantMap TestRunSimulated::identify(const QString &port)
{
    SerialPortMng ports;
    // The spy has to be connected before the search begins, or a signal could be missed.
    QSignalSpy found(&ports, &SerialPortMng::foundDevice);
    // Where the README sends the newcomer: 9600 baud, even parity, address 12.
    ports.mbReadDeviceInfo(port, 9600, 2, 12);
    if (!found.wait(10000))
        return {};
    return found.first().first().toMap();
}

// The hardware type and the program the model's pages are chosen by.
void TestRunSimulated::modelIdentifies_data()
{
    // dui and hvac share hardware type 4610, so the program is what tells them apart.
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("hwType");
    QTest::addColumn<QString>("program");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("build");
    QTest::newRow("dui") << "dui" << 4610 << "5a0c6e1f2b3d4c5e8f9a0b1c2d3e4f50" << 1 << 0;
    QTest::newRow("hvac") << "hvac" << 4610 << hvacProgram << 4 << 0;
    QTest::newRow("selvo") << "selvo" << 4096 << "368eea9cbfb943308168c20dcf3b311a" << 2 << 3;
    QTest::newRow("selka") << "selka" << 4129 << "77c675efb3234842ac479c8486b7f8b1" << 1 << 0;
    QTest::newRow("selmo") << "selmo" << 4145 << "78b985f8ed2e44239d038d9a1f0e51bf" << 2 << 3;
    QTest::newRow("pirra") << "pirra" << 512 << "6d1b2c3a4f5e6d7c8b9a0f1e2d3c4b5a" << 1 << 0;
    QTest::newRow("gavro") << "gavro" << 769 << "7e2c3d4b5a6f7e8d9c0b1a2f3e4d5c6b" << 1 << 0;
    QTest::newRow("pelna") << "pelna" << 12544 << "c21d14c83c564a8b950e0bb5e78bec97" << 4 << 12;
}

void TestRunSimulated::modelIdentifies()
{
    QFETCH(QString, model);
    const QString port = startDevice(model);
    QVERIFY(!port.isEmpty());
    const QVariantMap record = identify(port);
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    const QVariantMap parameters = record.value(QStringLiteral("parameters")).toMap();
    // QTEST compares with the column of that name in the current row.
    QTEST(parameters.value(QStringLiteral("hwType")).toInt(), "hwType");
    QTEST(parameters.value(QStringLiteral("swGuid")).toString(), "program");
    QTEST(parameters.value(QStringLiteral("swVersion")).toInt(), "version");
    QTEST(parameters.value(QStringLiteral("swBuild")).toInt(), "build");
    QCOMPARE(parameters.value(QStringLiteral("invalidProject")).toBool(), false);
    QCOMPARE(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("addr")).toInt(), 12);
}

// A standard project loaded into the controller is what the next search finds, not the
// program it ran before. The smallest one the build carries, Selka's, loads in a second.
void TestRunSimulated::keepsTheProjectLoaded()
{
    // The device starts as dui, with another hardware type and program than the project loaded
    // below, so finding Selka afterwards can only come from the load.
    const QString port = startDevice(QStringLiteral("dui"));
    QVERIFY(!port.isEmpty());
    LoadProject loader(nullptr);
    // Both outcomes are watched, so a load that fails ends the wait at once instead of after the
    // full minute.
    QSignalSpy ends(&loader, &LoadProject::onEndLoad);
    QSignalSpy errors(&loader, &LoadProject::onError);
    // The same line settings as in identify(): address 12, 9600 baud and parity 2, which is even.
    const QVariantMap connection { { QStringLiteral("protocol"), QStringLiteral("RS485") },
                                   { QStringLiteral("port"), port },
                                   { QStringLiteral("addr"), 12 },
                                   { QStringLiteral("baudrate"), 9600 },
                                   { QStringLiteral("parity"), 2 } };
    loader.startLoad({ { QStringLiteral("binFilePath"),
                         QStringLiteral(QUORVEL_PROJECTS_DIR "/Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin") },
                       { QStringLiteral("connection"), connection },
                       { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("uid"), QStringLiteral("v1") },
                                                                     { QStringLiteral("hwType"), 4129 } } } });
    QVERIFY(QTest::qWaitFor([&] { return !ends.isEmpty() || !errors.isEmpty(); }, 60000));
    // value(0) gives an empty default where there is no error, so the message can be built even
    // when the list is empty.
    QVERIFY2(errors.isEmpty(), qPrintable(errors.value(0).value(0).toMap().value(QStringLiteral("errorDetail")).toString()));
    const QVariantMap parameters = identify(port).value(QStringLiteral("parameters")).toMap();
    QCOMPARE(parameters.value(QStringLiteral("swGuid")).toString(), QString::fromLatin1(selkaProgram));
    // Version 1 and build 0 are what the selka row of modelIdentifies_data() expects as well.
    QCOMPARE(parameters.value(QStringLiteral("swVersion")).toInt(), 1);
    QCOMPARE(parameters.value(QStringLiteral("swBuild")).toInt(), 0);
}

// The I/O modules hold what a module holds after a read (tests/fixtures/modules), not the
// zeros of a fresh simulated device, which no page shows alike.
void TestRunSimulated::moduleHoldsWhatAModuleHolds_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("selvo") << "selvo";
    QTest::newRow("selmo") << "selmo";
    QTest::newRow("selka") << "selka";
}

void TestRunSimulated::moduleHoldsWhatAModuleHolds()
{
    QFETCH(QString, model);
    QFile fixture(QStringLiteral(QUORVEL_SOURCE_DIR "/tests/fixtures/modules/") + model + QStringLiteral(".json"));
    QVERIFY(fixture.open(QIODevice::ReadOnly));
    // Text that is not JSON, or not an array, gives an empty array and fails on the next line,
    // before a device is started.
    const QJsonArray commands = QJsonDocument::fromJson(fixture.readAll()).array();
    QVERIFY(!commands.isEmpty());

    const QString port = startDevice(model);
    QVERIFY(!port.isEmpty());
    QModbusRtuSerialClient client;
    // The connection parameters have to be set before connectDevice(), which opens the port with
    // them.
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, port);
    client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 9600);
    client.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::EvenParity);
    client.setTimeout(2000);
    QVERIFY(client.connectDevice());
    // Connecting may finish later than the call returns, and a read request needs the connected
    // state.
    QTRY_COMPARE(client.state(), QModbusDevice::ConnectedState);

    // Counts the commands noted as input types, so that the check for type 0 below cannot be
    // passed over unnoticed.
    int typeCodes = 0;
    for (const QJsonValue &each : commands) {
        const QJsonObject command = each.toObject();
        if (command.value(QStringLiteral("cmd")).toString() != QLatin1String("set"))
            continue;
        // The words the module holds, high word first for the two-register kinds.
        const QString kind = command.value(QStringLiteral("type")).toString();
        // One entry for each register, not for each value: two floats make four entries.
        QList<quint16> expected;
        for (const QJsonValue &value : command.value(QStringLiteral("values")).toArray()) {
            quint32 bits = 0;
            if (kind == QLatin1String("float")) {
                const float f = float(value.toDouble());
                static_assert(sizeof f == sizeof bits);
                // Copies the bits of the float unchanged, where a cast would convert the number.
                // 1.5 has the bits 0x3FC00000 and gives the words 0x3FC0 and 0x0000.
                std::memcpy(&bits, &f, sizeof bits);
            } else if (kind == QLatin1String("uint")) {
                // Taken as a double, because toInt() gives 0 for a number above the range of int.
                // 70000 is 0x00011170 and gives the words 1 and 4464.
                bits = quint32(value.toDouble());
            } else {
                // Other kinds take one register each; a negative value wraps to 16 bits, so -1 is
                // expected as 65535.
                expected << quint16(value.toInt());
                continue;
            }
            expected << quint16(bits >> 16) << quint16(bits & 0xFFFF);
        }
        const int address = command.value(QStringLiteral("address")).toInt();
        // The length is in registers, and 12 is the address of the device.
        QModbusReply *reply = client.sendReadRequest(
                QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, quint16(expected.size())), 12);
        QVERIFY(reply);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        QCOMPARE(reply->error(), QModbusDevice::NoError);
        QCOMPARE(reply->result().values(), expected);
        if (command.value(QStringLiteral("note")).toString().startsWith(QLatin1String("input types"))) {
            ++typeCodes;
            // No module holds type 0: no page offers it.
            for (quint16 code : expected)
                QVERIFY(code != 0);
        }
        // The caller owns the reply. It has finished by now, so it can be deleted directly.
        delete reply;
    }
    // Selvo and Selmo have one such command each, Selka none.
    QCOMPARE(typeCodes, model == QLatin1String("selka") ? 0 : 1);
    client.disconnectDevice();
}

void TestRunSimulated::unknownModelIsRefused()
{
    // Takes the script's complaints into the process's buffer, where they do not mix with the
    // test's own output.
    m_script.setProcessChannelMode(QProcess::MergedChannels);
    for (const QStringList &arguments : { QStringList { QStringLiteral("--model"), QStringLiteral("nosuch") },
                                          // A network device: only with --network.
                                          QStringList { QStringLiteral("--model"), QStringLiteral("aerix") } }) {
        m_script.start(QStringLiteral("/bin/bash"),
                       QStringList { QStringLiteral(QUORVEL_SOURCE_DIR "/scripts/run-simulated.sh") } + arguments
                               + QStringList { QStringLiteral("--device-only") });
        // A script that did start a device would go on running and fail here; cleanup() would then
        // end it.
        QVERIFY(m_script.waitForFinished(10000));
        // Exit code 2 tells a refusal from success, and from a script that ended with another
        // error. The process has ended by now, so the loop can start it again.
        QCOMPARE(m_script.exitCode(), 2);
    }
}

// Gives the test an event loop without a display, which the signal spies and the serial client
// need.
QTEST_GUILESS_MAIN(TestRunSimulated)
#include "tst_runsimulated.moc"
