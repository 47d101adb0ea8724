/*
 * Checks how DeviceFinder identifies a Modbus controller, by running it against a simulated device
 * over TCP and over a pseudo-terminal and inspecting the QVariantMap that foundDevice carries.
 * Identification has two stages: function 0x11 yields the hardware type, version, build and uid,
 * then function 0x45 yields the project block with GUID, version and build. A test first gives the
 * simulator its identity, data and faults, then attaches a QSignalSpy and calls identify(),
 * because a spy records only signals emitted after it was created. The remaining tests cover who
 * owns the client, how connection details reach the record, a foreign device, a missing client and
 * the dropping of receivers.
 */
#include "devicefinder.h"
#include "peerprocess.h"
#include "qmodbusresponse.h"
#include "qmodbusrtuserialclient.h"
#include "qmodbustcpclient.h"
#include "simdevice.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {
// Exposes the identification to the test.
class Identifier : public DeviceFinder
{
public:
    using DeviceFinder::client;
    // With a null c the finder uses its own client member instead, which the tests for an own
    // client and for the serial line rely on. If that is null too, no record comes.
    void identify(QModbusClient *c, quint16 address, const QVariantMap &params)
    {
        mbReportServerId(c, address, params);
    }
};

// The 16 bytes behind these digits are sent raw at the start of the block, and the record must
// give back the same text, so the GUID's bytes are not reordered on the way.
const QString guidHex = QStringLiteral("0f1e2d3c4b5a69788796a5b4c3d2e1f0");
const QString uidHex = QStringLiteral("00112233445566778899aabbccddeeff");

// Only signature and run vary between tests. The fixed numbers reappear as literals in the
// expected records and in the raw answers of identification_data(), where 1200 is 04b0 and build
// 35 is 0023, so a change here has to be made there as well.
QJsonObject identity(int signature, int run)
{
    return { { QStringLiteral("cmd"), QStringLiteral("identity") },
             { QStringLiteral("signature"), signature },
             { QStringLiteral("run"), run },
             { QStringLiteral("hwType"), 1200 },
             { QStringLiteral("swType"), 4 },
             { QStringLiteral("version"), 3 },
             { QStringLiteral("build"), 35 },
             { QStringLiteral("uid"), uidHex } };
}

QJsonObject fault(const QString &kind, int function, const QJsonObject &more = {})
{
    QJsonObject f = more;
    // Inserted after the copy of more, so kind and function win over equal keys in it.
    f.insert(QStringLiteral("kind"), kind);
    f.insert(QStringLiteral("function"), function);
    return f;
}

QVariantMap waitForRecord(QSignalSpy &spy)
{
    // QSignalSpy::wait() reports only signals that arrive while it waits. A record emitted before
    // this call makes it return false after 5 s, and the isEmpty() check still lets that record
    // through. The "timeout" key marks the case where nothing came at all.
    if (!spy.wait(5000) && spy.isEmpty())
        return { { QStringLiteral("timeout"), true } };
    return spy.first().first().toMap();
}
} // namespace

class tst_DeviceFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void identification_data();
    void identification();
    void tcpConnectionIsWhatTheCallerGave();
    void givenClientIsReleasedOwnClientKept();
    void otherMakersDevice();
    void serialConnection();
    void noClientNoRecord();
    void disconnectReceivers();

private:
    QModbusTcpClient *connectedClient(SimDevice &device, QObject *parent = nullptr);
};

// Runs once before the tests. Qt knows the answer lengths of the standard function codes only; for
// these custom ones it needs a calculator to tell where a response ends. The registration is
// global to the process, so it serves the clients of all tests.
void tst_DeviceFinder::initTestCase()
{
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
}

// Returns a client that is already connected, or null if the connection is not up within 5 s.
// Without a parent the client belongs to the caller until it is handed to identify(), which
// releases it after the record.
QModbusTcpClient *tst_DeviceFinder::connectedClient(SimDevice &device, QObject *parent)
{
    auto *client = new QModbusTcpClient(parent);
    client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    client->setConnectionParameter(QModbusDevice::NetworkPortParameter, device.port());
    // A short timeout and no retries let the "no answer" row end after one unanswered request of
    // 300 ms, well inside the 5 s that waitForRecord() allows.
    client->setTimeout(300);
    client->setNumberOfRetries(0);
    client->connectDevice();
    if (!QTest::qWaitFor([client] { return client->state() == QModbusDevice::ConnectedState; }, 5000)) {
        delete client;
        return nullptr;
    }
    return client;
}

// Each row gives the run byte, the raw block, the faults to inject and the expected part of the
// record. An invalid QVariant as expected value means the key must be absent; keys not listed are
// not checked.
void tst_DeviceFinder::identification_data()
{
    QTest::addColumn<int>("run");
    QTest::addColumn<QByteArray>("block");      // registers 0x50.. of the device
    QTest::addColumn<QJsonArray>("faults");
    QTest::addColumn<QVariantMap>("expected");  // keys of the record, "p." for parameters

    const QByteArray guid = QByteArray::fromHex(guidHex.toLatin1());
    // The two words after the GUID have their low byte first: 34 12 is 0x1234 = 4660 for
    // swVersion, and 90 01 is 0x0190 = 400 for swBuild.
    const QByteArray block = guid + QByteArray::fromHex("34129001");

    QVariantMap full{ { "error", 0 }, { "p.hwType", 1200 }, { "p.swType", 4 }, { "p.ver", 3 }, { "p.build", 35 },
                      { "p.uid", uidHex }, { "p.invalidProject", false }, { "p.swGuid", guidHex },
                      { "p.swVersion", 4660 }, { "p.swBuild", 400 } };
    QTest::newRow("valid project") << 0xFF << block << QJsonArray() << full;

    // Run byte 0 alone does not make a project invalid: as long as the block can be read, the
    // record is the same as for 0xFF.
    QVariantMap runZero = full;
    QTest::newRow("run 0, block read succeeds") << 0x00 << block << QJsonArray() << runZero;

    // Exceptions 1, 2 and 3 on the block still count as a successful identification: error stays 0
    // and the project fields are present but blank. Whether invalidProject is set depends on code
    // and run byte together: code 1 sets it with run 0 but not with 0xFF, and with 0xFF code 3
    // sets it while code 2 does not.
    QVariantMap rejected{ { "error", 0 }, { "p.swGuid", QString() }, { "p.swVersion", 0 }, { "p.swBuild", 0 } };
    QVariantMap rejectedInvalid = rejected;
    rejectedInvalid.insert("p.invalidProject", true);
    QVariantMap rejectedValid = rejected;
    rejectedValid.insert("p.invalidProject", QVariant()); // absent
    const auto exception = [](int code) {
        return QJsonArray{ fault(QStringLiteral("exception"), 0x45, { { QStringLiteral("code"), code } }) };
    };
    QTest::newRow("run 0, exception 1") << 0x00 << block << exception(1) << rejectedInvalid;
    QTest::newRow("run 0xFF, exception 1") << 0xFF << block << exception(1) << rejectedValid;
    QTest::newRow("run 0xFF, exception 2") << 0xFF << block << exception(2) << rejectedValid;
    QTest::newRow("run 0xFF, exception 3") << 0xFF << block << exception(3) << rejectedInvalid;

    // Any other exception is passed on as an error; 6 is QModbusDevice::ProtocolError. The
    // hardware data from function 0x11 was read before the failure and stays in the record, while
    // the project keys are missing.
    QVariantMap otherException{ { "error", 6 }, { "errorDetail", QStringLiteral("Modbus Exception Response.") },
                                { "p.hwType", 1200 }, { "p.swGuid", QVariant() } };
    QTest::newRow("exception 4 on block") << 0xFF << block << exception(4) << otherException;

    // When the first stage fails there are no hardware data either, unlike with exception 4 on the
    // block.
    QVariantMap serverIdException{ { "error", 6 }, { "errorDetail", QStringLiteral("Modbus Exception Response.") },
                                   { "p.hwType", QVariant() } };
    QTest::newRow("exception on function 17")
        << 0xFF << block << QJsonArray{ fault(QStringLiteral("exception"), 0x11, { { QStringLiteral("code"), 1 } }) }
        << serverIdException;

    // 5 is QModbusDevice::TimeoutError.
    QVariantMap silent{ { "error", 5 }, { "p.hwType", QVariant() } };
    QTest::newRow("no answer to function 17")
        << 0xFF << block << QJsonArray{ fault(QStringLiteral("silence"), 0x11) } << silent;

    QVariantMap versions = full;
    // The largest word must come out as 65535 and not as -1, and 01 00 as 1, which again shows the
    // low byte first.
    versions.insert("p.swVersion", 65535);
    versions.insert("p.swBuild", 1);
    QTest::newRow("version FF FF") << 0xFF << guid + QByteArray::fromHex("ffff0100") << QJsonArray() << versions;

    // 26 data bytes: every parameter but the uid.
    QVariantMap noUid{ { "error", 0 }, { "p.hwType", 0x04b0 }, { "p.swType", 4 }, { "p.ver", 3 }, { "p.build", 35 },
                       { "p.uid", QVariant() }, { "p.swGuid", guidHex } };
    // The hex is a whole PDU: 11 is the function, 19 the byte count of 25, then af, ff and the
    // words 04b0, 0004, 0003 and 0023, which make 10 bytes, and 15 zero bytes. With the count byte
    // that is 26 data bytes.
    QTest::newRow("26-byte answer")
        << 0xFF << block
        << QJsonArray{ fault(QStringLiteral("pdu"), 0x11,
                             { { QStringLiteral("hex"), QStringLiteral("1119afff04b0000400030023") + QString(30, QLatin1Char('0')) } }) }
        << noUid;

    // Shorter than the identification form (up to the build word): damaged, not version 2.0
    // build 0 padded with zeros.
    QVariantMap damagedAnswer{ { "error", 8 },
                               { "errorDetail", QStringLiteral("Ответ контроллера на запрос идентификации повреждён.") },
                               { "p.hwType", QVariant() }, { "p.ver", QVariant() } };
    // Builds a raw answer to function 0x11. The byte counts in the row names leave out the count
    // byte itself: 1108 is followed by 8 bytes.
    const auto serverIdAnswer = [](const QString &hex) {
        return QJsonArray{ fault(QStringLiteral("pdu"), 0x11, { { QStringLiteral("hex"), hex } }) };
    };
    QTest::newRow("8 bytes, no build") << 0xFF << block << serverIdAnswer(QStringLiteral("1108afff04b000040200"))
                                       << damagedAnswer;
    QTest::newRow("9 bytes, half a build") << 0xFF << block << serverIdAnswer(QStringLiteral("1109afff04b00004020000"))
                                           << damagedAnswer;
    // The shortest answer accepted: signature, run byte and four words are 2 + 4 * 2 = 10 bytes.
    // One byte less and the build word is incomplete.
    QTest::newRow("10 bytes, up to the build") << 0xFF << block
                                               << serverIdAnswer(QStringLiteral("110aafff04b0000400030023")) << noUid;

    // Error 8 is shared with the damaged answer above, so only errorDetail tells a foreign device
    // from a damaged reply. An answer without any signature byte counts as foreign, not as
    // damaged.
    QVariantMap empty{ { "error", 8 },
                       { "errorDetail", QStringLiteral("Найденный контроллер не является контроллером Brantel.") },
                       { "p.hwType", QVariant() } };
    QTest::newRow("empty answer") << 0xFF << block
                                  << QJsonArray{ fault(QStringLiteral("pdu"), 0x11, { { QStringLiteral("hex"), QStringLiteral("1100") } }) }
                                  << empty;
    QTest::newRow("signature 0x01") << 0xFF << block
                                    << QJsonArray{ fault(QStringLiteral("pdu"), 0x11,
                                                         { { QStringLiteral("hex"), QStringLiteral("110b01ff04b0000400030023") } }) }
                                    << empty;

    // A block answer shorter than 21 bytes is a damaged project, not one with a GUID of zeros.
    const auto blockAnswer = [](const QString &hex) {
        return QJsonArray{ fault(QStringLiteral("pdu"), 0x45, { { QStringLiteral("hex"), hex } }) };
    };
    // The outcome is that of a rejected project: error 0, blank project fields and invalidProject
    // true, with the hardware data kept.
    QVariantMap damaged = rejectedInvalid;
    damaged.insert("p.hwType", 1200);
    QTest::newRow("block answer of 5 bytes") << 0xFF << block << blockAnswer(QStringLiteral("450401020304")) << damaged;
    // Here the sizes include the count byte: 0x13 announces 19 bytes, 16 of GUID and 3 more, which
    // makes 20. The next row adds the last byte of swBuild, reaches 21 and is read in full.
    QTest::newRow("block answer of 20 bytes")
        << 0xFF << block << blockAnswer(QStringLiteral("4513") + guidHex + QStringLiteral("341290")) << damaged;
    QTest::newRow("block answer of 21 bytes")
        << 0xFF << block << blockAnswer(QStringLiteral("4514") + guidHex + QStringLiteral("34129001")) << full;
}

void tst_DeviceFinder::identification()
{
    QFETCH(int, run);
    QFETCH(QByteArray, block);
    QFETCH(QJsonArray, faults);
    QFETCH(QVariantMap, expected);

    SimDevice device;
    // The simulator gets unit 7 and identify() below asks for the same number.
    QVERIFY2(device.startTcp(QStringLiteral("127.0.0.1"), { QStringLiteral("--unit"), QStringLiteral("7") }),
             qPrintable(device.errorString()));
    QVERIFY(device.command(identity(0xAF, run)).value(QLatin1String("ok")).toBool());
    QVERIFY(device.setBlock(0x50, block));
    // Faults have to be in place before identify(), since the requests start there.
    for (const QJsonValue &f : faults)
        QVERIFY(device.fault(f.toObject()));

    Identifier finder;
    QSignalSpy found(&finder, &DeviceFinder::foundDevice);
    QModbusTcpClient *client = connectedClient(device);
    QVERIFY(client);
    finder.identify(client, 7, {});
    const QVariantMap record = waitForRecord(found);
    QVERIFY2(!record.contains(QStringLiteral("timeout")), "no record");
    // A record without "parameters" gives an empty map here, so the rows that expect a parameter
    // to be absent hold in that case too.
    const QVariantMap parameters = record.value(QStringLiteral("parameters")).toMap();
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const bool isParameter = it.key().startsWith(QLatin1String("p."));
        const QString key = isParameter ? it.key().mid(2) : it.key();
        const QVariantMap &in = isParameter ? parameters : record;
        // QVariantMap::value() returns an invalid variant for a missing key as well, hence the
        // explicit contains() checks in both directions.
        if (!it.value().isValid()) {
            QVERIFY2(!in.contains(key), qPrintable(key));
            continue;
        }
        QVERIFY2(in.contains(key), qPrintable(key));
        // Compared as text, so that the integer type used in the record does not matter: 1200
        // matches whether it is stored as int or quint16.
        QCOMPARE(in.value(key).toString(), it.value().toString());
    }
    if (record.value(QStringLiteral("error")).toInt() == 0)
        QVERIFY(!record.contains(QStringLiteral("errorDetail")));
    QCOMPARE(found.count(), 1);
}

void tst_DeviceFinder::tcpConnectionIsWhatTheCallerGave()
{
    SimDevice device;
    QVERIFY(device.startTcp(QStringLiteral("127.0.0.1"), { QStringLiteral("--answer-unit-zero") }));
    QVERIFY(device.command(identity(0xAF, 0xFF)).value(QLatin1String("ok")).toBool());
    Identifier finder;
    QSignalSpy found(&finder, &DeviceFinder::foundDevice);
    // Neither port nor unit address is given, and the comparison of whole maps below shows that
    // nothing is added for TCP. The serial case differs: there the finder fills in the line's
    // parameters.
    const QVariantMap connection{ { QStringLiteral("protocol"), QStringLiteral("Ethernet") },
                                  { QStringLiteral("devIP"), QStringLiteral("127.0.0.1") } };
    const QVariantMap settings{ { QStringLiteral("modbusTcpAccess"), 3 } };
    finder.identify(connectedClient(device), 0,
                    { { QStringLiteral("connection"), connection }, { QStringLiteral("settings"), settings },
                      { QStringLiteral("parameters"), QVariantMap{ { QStringLiteral("stale"), 1 } } } });
    const QVariantMap record = waitForRecord(found);
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(record.value(QStringLiteral("connection")).toMap(), connection);
    QCOMPARE(record.value(QStringLiteral("settings")).toMap(), settings);
    // What the caller had under "parameters" is replaced.
    QVERIFY(!record.value(QStringLiteral("parameters")).toMap().contains(QStringLiteral("stale")));
}

void tst_DeviceFinder::givenClientIsReleasedOwnClientKept()
{
    SimDevice device;
    QVERIFY(device.startTcp(QStringLiteral("127.0.0.1")));
    QVERIFY(device.command(identity(0xAF, 0xFF)).value(QLatin1String("ok")).toBool());
    Identifier finder;
    QSignalSpy found(&finder, &DeviceFinder::foundDevice);

    // QPointer turns null when the object is destroyed, which makes the release visible without
    // touching a dangling pointer.
    QPointer<QModbusTcpClient> given = connectedClient(device);
    finder.identify(given, 1, {});
    QVERIFY(found.wait());
    // The deletion may come later than the record, so the check is repeated while events are
    // processed.
    QTRY_VERIFY(given.isNull());

    QPointer<QModbusTcpClient> own = connectedClient(device, &finder);
    // The same kind of client, but set as the finder's member and passed as null: it must survive
    // and stay connected for further requests.
    finder.client = own.data();
    finder.identify(nullptr, 1, {});
    QVERIFY(found.wait());
    // Gives a deferred deletion time to happen; without it the next check could pass merely
    // because the event loop had not run yet.
    QTest::qWait(20);
    QVERIFY(!own.isNull());
    QCOMPARE(own->state(), QModbusDevice::ConnectedState);
}

void tst_DeviceFinder::otherMakersDevice()
{
    // libmodbus answers Report Server ID with its own id, not the maker's signature.
    PeerProcess peer;
    QVERIFY2(peer.start(PeerProcess::libmodbusPeer(), { QStringLiteral("tcp"), QStringLiteral("127.0.0.1"), QStringLiteral("0") }),
             qPrintable(peer.errorString()));
    // The peer reports its port as the second word of its ready line. If that word is missing or
    // no number, the result is 0 and the next check stops the test.
    const quint16 port = quint16(peer.readyLine().split(' ').value(1).trimmed().toUInt());
    QVERIFY(port != 0);

    auto *client = new QModbusTcpClient;
    client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.1"));
    client->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    client->connectDevice();
    QTRY_COMPARE(client->state(), QModbusDevice::ConnectedState);
    // Taken before identify(), because the finder releases the client even when the device turns
    // out to be foreign.
    QPointer<QModbusTcpClient> guard(client);

    Identifier finder;
    QSignalSpy found(&finder, &DeviceFinder::foundDevice);
    finder.identify(client, 1, {});
    const QVariantMap record = waitForRecord(found);
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 8);
    QCOMPARE(record.value(QStringLiteral("errorDetail")).toString(),
             QStringLiteral("Найденный контроллер не является контроллером Brantel."));
    QVERIFY(!record.contains(QStringLiteral("parameters")));
    QTRY_VERIFY(guard.isNull());
}

void tst_DeviceFinder::serialConnection()
{
    SimDevice device;
    QVERIFY2(device.startPty(QString(), { QStringLiteral("--unit"), QStringLiteral("12") }),
             qPrintable(device.errorString()));
    QVERIFY(device.command(identity(0xAF, 0xFF)).value(QLatin1String("ok")).toBool());

    Identifier finder;
    auto *serial = new QModbusRtuSerialClient(&finder);
    serial->setConnectionParameter(QModbusDevice::SerialPortNameParameter, device.ptyPath());
    serial->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 57600);
    serial->setConnectionParameter(QModbusDevice::SerialParityParameter, 3);
    // Opening a serial port completes within connectDevice(), so unlike TCP there is no state to
    // wait for.
    QVERIFY2(serial->connectDevice(), qPrintable(serial->errorString()));
    finder.client = serial;
    QSignalSpy found(&finder, &DeviceFinder::foundDevice);
    // The caller supplies only the protocol. Port, address, baud rate and parity in the expected
    // map come from the client's settings and from the address argument.
    finder.identify(nullptr, 12, { { QStringLiteral("connection"), QVariantMap{ { QStringLiteral("protocol"), QStringLiteral("RS485") } } } });
    const QVariantMap record = waitForRecord(found);
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    // Whole maps are compared, so an extra key would fail the test as well as a missing one.
    // Parity 3 is QSerialPort::OddParity.
    const QVariantMap connection{ { QStringLiteral("protocol"), QStringLiteral("RS485") },
                                  { QStringLiteral("port"), device.ptyPath() },
                                  { QStringLiteral("addr"), 12 },
                                  { QStringLiteral("baudrate"), 57600 },
                                  { QStringLiteral("parity"), 3 } };
    QCOMPARE(record.value(QStringLiteral("connection")).toMap(), connection);
}

void tst_DeviceFinder::noClientNoRecord()
{
    Identifier finder;
    QSignalSpy found(&finder, &DeviceFinder::foundDevice);
    // Must precede the call that logs. It also acts as a check: Qt Test fails the test if the
    // announced message never appears.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("Нулевой указатель на порт")));
    finder.identify(nullptr, 1, {});
    QVERIFY(!found.wait(100));
}

void tst_DeviceFinder::disconnectReceivers()
{
    // A local subclass, since disconnectReceivers() is reached here from inside the class
    // hierarchy.
    struct Receivers : Identifier {
        void drop() { DeviceFinder::disconnectReceivers(); }
    } finder;
    int calls = 0;
    QObject page;
    // The receiver lives in the same thread, so the lambdas would run directly inside the emits
    // below and calls could be compared at once, with no event loop. One surviving connection is
    // enough to make it non-zero.
    connect(&finder, &DeviceFinder::foundDevice, &page, [&] { ++calls; });
    connect(&finder, &DeviceFinder::progressSearch, &page, [&] { ++calls; });
    connect(&finder, &DeviceFinder::onMBDevicePortParams, &page, [&] { ++calls; });
    finder.drop();
    Q_EMIT finder.foundDevice(QVariant());
    Q_EMIT finder.progressSearch(QVariant());
    Q_EMIT finder.onMBDevicePortParams(QVariant());
    QCOMPARE(calls, 0);
}

// Provides main() with a QCoreApplication, whose event loop the sockets, the serial port and the
// waits need, but no GUI. The moc output is included below because a Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(tst_DeviceFinder)
#include "tst_devicefinder.moc"
