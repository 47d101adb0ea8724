/*
 * Runs the serial search, the direct identification and the change of port settings against
 * simulated devices on ptys, and checks both the signals that come back and the request bytes the
 * device received. A typical test starts a device at one line setting, adds faults or delays,
 * attaches signal spies, starts the operation and waits for its record. The scan has to be armed
 * with resetCallbacks() first; the direct calls work without it. The checks of error texts,
 * time-outs, settings codes and line verdicts call plain functions with made-up values and need no
 * device.
 */
#include "linewatch.h"
#include "portfailure.h"
#include "qmodbusdevice.h"
#include "qmodbusresponse.h"
#include "qmodbusrtuserialclient.h"
#include "serialportmng.h"
#include "simdevice.h"

#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <grp.h>
#include <unistd.h>

namespace {
// The command that gives the simulated device its identity. Other tests look for hwType 1200 and
// this uid in the records they receive, so a change here must be made there too. The 1200 has
// nothing to do with the baud rate of the same value.
QJsonObject identity()
{
    return { { QStringLiteral("cmd"), QStringLiteral("identity") }, { QStringLiteral("hwType"), 1200 },
             { QStringLiteral("swType"), 4 }, { QStringLiteral("version"), 3 }, { QStringLiteral("build"), 35 },
             { QStringLiteral("uid"), QStringLiteral("00112233445566778899aabbccddeeff") } };
}

// Starts a device on its own pty that answers only at `line`; register 0 holds `address`.
// A paced device answers as late as a real line at that speed would deliver.
bool startDevice(SimDevice &device, const QString &line, int address = 247, bool paced = false)
{
    // Registers up to 0xFFFF, for the fall-back write at 0xFFF0.
    QStringList arguments { QStringLiteral("--any-unit"), QStringLiteral("--size"), QStringLiteral("65536") };
    // Pacing matters just for tests about timing, because a pty has no real speed: without it an
    // answer arrives at once at any baud rate.
    if (paced)
        arguments << QStringLiteral("--pace");
    if (!device.startPty(line, arguments))
        return false;
    // Register 0 is two bytes, high byte first, so the hex text is padded to four digits: 247
    // becomes "f7", then "00f7", then the bytes 00 F7. The scan learns the device's address from
    // this register.
    const QByteArray reg0 = QByteArray::fromHex(QByteArray::number(address, 16).rightJustified(4, '0'));
    return device.command(identity()).value(QLatin1String("ok")).toBool() && device.setBlock(0, reg0);
}

// Reduces the progress signals to (rate, parity text) pairs in the order they were sent. Each
// entry of the spy is the argument list of one signal, whose first argument is the map with the
// details.
QList<QPair<int, QString>> progressPairs(const QSignalSpy &spy)
{
    QList<QPair<int, QString>> pairs;
    for (const QList<QVariant> &args : spy) {
        const QVariantMap p = args.first().toMap();
        pairs.append({ p.value(QStringLiteral("baudrate")).toInt(), p.value(QStringLiteral("parity")).toString() });
    }
    return pairs;
}

// The order in which the scan is expected to try the 24 pairs: eight rates, and for each the three
// parities. The rate is the outer loop, so a pair's index is three times the rate's index plus the
// parity's; (2400, odd) is 1 * 3 + 2 = 5.
QList<QPair<int, QString>> tableOrder()
{
    QList<QPair<int, QString>> order;
    for (int rate : { 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200 })
        for (const char *parity : { "нет", "чет", "нечет" })
            order.append({ rate, QString::fromUtf8(parity) });
    return order;
}

// Leaves the data of a frame. The 8-byte probe loses two bytes in front and two at the end, which
// leaves four: the start register and the number of registers.
QByteArray rtuData(const QByteArray &adu)
{
    return adu.mid(2, adu.size() - 4); // unit, function ... CRC
}

// Addresses a command to one of several devices on a shared line, counted from 0. The object is
// taken by value, so the caller's command stays without the added key.
QJsonObject onDevice(QJsonObject command, int device)
{
    command.insert(QStringLiteral("device"), device);
    return command;
}

// Delays just the answers to one function code, where the latency command used elsewhere names no
// function. That lets one device be first with its identification and the other first with its
// block. The count of 1000 is far above the number of requests a test sends.
QJsonObject delayOf(int function, int ms)
{
    return { { QStringLiteral("cmd"), QStringLiteral("fault") }, { QStringLiteral("kind"), QStringLiteral("delay") },
             { QStringLiteral("function"), function }, { QStringLiteral("delay_ms"), ms },
             { QStringLiteral("count"), 1000 } };
}

// The time two devices at one address are given to answer, and how late the later one is.
constexpr int TwoDevicesAnswerMs = 1000;
// At 9600 baud a 31-byte answer takes about 36 ms on the line, at 11 bits a byte. A gap of 200 ms
// therefore keeps two answers to one request apart, and is still well below half of the 1000 ms
// allowed.
constexpr int TwoDevicesLateMs = 200;

// Two controllers at address 12 on one line at 9600 baud, no parity, as a commissioning
// mistake leaves them: A a Vesko with project ca73... v4.0, B a Selvo with project 368e... v2.3.
bool startTwoAtOneAddress(SimDevice &line)
{
    if (!line.startPty(QStringLiteral("9600:N"), { QStringLiteral("--devices"), QStringLiteral("2"),
                                                     QStringLiteral("--any-unit") }))
        return false;
    // Each value differs between the two rows, so the devices answer the same request with
    // different data. The index in this array is also the device number in the commands: 0 is A
    // and 1 is B, and the timing rows of twoDevicesAtOneAddress() rely on that.
    const struct { int hw, version, build; const char *uid, *project; int swVersion, swBuild; } devices[] = {
        { 4610, 2, 10, "000102030405060708090a0b0c0d0e0f", "ca734696f9b846c8a78ff37a5f91ae62", 4, 0 },
        { 4096, 3, 9, "f0f1f2f3f4f5f6f7f8f9fafbfcfdfeff", "368e0d1f6a2c4b1e9d3f5a7c8b9e0a1b", 2, 3 },
    };
    for (int i = 0; i < 2; ++i) {
        const auto &d = devices[i];
        const QJsonObject identity{ { QStringLiteral("cmd"), QStringLiteral("identity") }, { QStringLiteral("hwType"), d.hw },
                                    { QStringLiteral("swType"), 4 }, { QStringLiteral("version"), d.version },
                                    { QStringLiteral("build"), d.build }, { QStringLiteral("uid"), QLatin1String(d.uid) } };
        const QJsonObject project{ { QStringLiteral("cmd"), QStringLiteral("project") }, { QStringLiteral("uid"), QLatin1String(d.project) },
                                   { QStringLiteral("version"), d.swVersion }, { QStringLiteral("build"), d.swBuild } };
        // Puts 12 (hex 000c) into register 0 of both devices, so a scan is led to the same address
        // whichever of them answers the probe.
        const QJsonObject address{ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 0 },
                                   { QStringLiteral("hex"), QStringLiteral("000c") } };
        // All three commands must be accepted by both devices. The first refusal ends the setup,
        // so that a test does not run with a half-configured line.
        for (const QJsonObject &command : { identity, project, address }) {
            if (!line.command(onDevice(command, i)).value(QLatin1String("ok")).toBool())
                return false;
        }
    }
    return true;
}
} // namespace

// Qt Test runs initTestCase() first and then the other slots in the order declared here. Each test
// creates its own device and its own SerialPortMng, so the tests share nothing but the size
// calculators registered at the start, which hold for the whole process.
class tst_SerialPortMng : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void givenPairFirst();
    void unknownGivenPairTriesTableOrder();
    void silentPortTriesEveryPairThenNotFound();
    void badProbeAnswersMoveTheScanOn_data();
    void badProbeAnswersMoveTheScanOn();
    void abortDuringProbe();
    void searchNeedsResetCallbacks();
    void portThatCannotBeOpened();
    void readDeviceInfo();
    void responseTimeout_data();
    void responseTimeout();
    void slowLine_data();
    void slowLine();
    void answeredLateOrBehindAStrayByte_data();
    void answeredLateOrBehindAStrayByte();
    void portParams_data();
    void portParams();
    void portParamsFallbackAfterException1();
    void settingsCode_data();
    void settingsCode();
    void available();
    void englishParityTexts();
    void twoDevicesAtOneAddress_data();
    void twoDevicesAtOneAddress();
    void cancelEndsEverything_data();
    void cancelEndsEverything();
    void damagedAnswers_data();
    void damagedAnswers();
    void portErrors_data();
    void portErrors();
    void portTroubles_data();
    void portTroubles();
    void loadAdvice_data();
    void loadAdvice();
    void portHeldByThisCopy();
    void portGroup();
    void judgeLine_data();
    void judgeLine();
};

void tst_SerialPortMng::initTestCase()
{
    // An RTU frame carries no overall length, so the receiver has to work out the size of an
    // answer from its function code and data. These codes are not standard Modbus functions, so
    // their sizes must be registered before the first exchange that uses them.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
}

void tst_SerialPortMng::givenPairFirst()
{
    SimDevice device;
    QVERIFY2(startDevice(device, QStringLiteral("1200:O")), qPrintable(device.errorString()));
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    // The search starts from 9600 baud with parity 2, while the device listens at 1200 odd. Parity
    // numbers follow QSerialPort: 0 is none, 2 is even and 3 is odd.
    mng.mbFastSearch(device.ptyPath(), 9600, 2);
    QVERIFY(found.wait(10000));

    // The given pair is tried first and then the table from its top, until the device answers at
    // the fourth try. The pair (9600, even) lies further down the table, so it does not show up
    // twice here.
    const QList<QPair<int, QString>> expected{ { 9600, QStringLiteral("чет") },
                                               { 1200, QStringLiteral("нет") },
                                               { 1200, QStringLiteral("чет") },
                                               { 1200, QStringLiteral("нечет") } };
    QCOMPARE(progressPairs(progress), expected);
    for (int i = 0; i < progress.size(); ++i) {
        const QVariantMap p = progress.at(i).first().toMap();
        // Positions start at 0. The count stays 24 although one pair was moved to the front,
        // because the given pair is itself one of the table's entries.
        QCOMPARE(p.value(QStringLiteral("position")).toInt(), i);
        QCOMPARE(p.value(QStringLiteral("count")).toInt(), 24);
    }

    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    const QVariantMap connection = record.value(QStringLiteral("connection")).toMap();
    QCOMPARE(connection.value(QStringLiteral("addr")).toInt(), 247);
    QCOMPARE(connection.value(QStringLiteral("baudrate")).toInt(), 1200);
    QCOMPARE(connection.value(QStringLiteral("parity")).toInt(), 3);
    QCOMPARE(connection.value(QStringLiteral("port")).toString(), device.ptyPath());
    QCOMPARE(record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), 1200);

    // The probe went to 255 and read register 0; the identification went to 247.
    const QList<QByteArray> requests = device.requests();
    // A successful scan ends with three requests: the probe, function 17 (0x11) and the
    // identification block. More may come before them, sent at settings the device does not
    // answer, so the last two are taken from the end of the list.
    QVERIFY(requests.size() >= 3);
    QCOMPARE(requests.at(0).left(2), QByteArray::fromHex("ff45"));
    QCOMPARE(rtuData(requests.at(0)), QByteArray::fromHex("00000001"));
    QCOMPARE(requests.at(requests.size() - 2).left(2), QByteArray::fromHex("f711"));
    QCOMPARE(requests.last().left(2), QByteArray::fromHex("f745"));
    // Start register 0x0050 and a count of 0x000a, that is ten registers. Ten registers are 20
    // bytes, which with unit, function, byte count and checksum make up the 25-byte answer used in
    // the time-out table.
    QCOMPARE(rtuData(requests.last()), QByteArray::fromHex("0050000a"));
    QCOMPARE(found.count(), 1);
}

void tst_SerialPortMng::unknownGivenPairTriesTableOrder()
{
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("1200:N"), 5));
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    // 14400 is not a rate of the table. The search drops the given pair and begins at the table's
    // first entry, (1200, none), where this device answers at once.
    mng.mbFastSearch(device.ptyPath(), 14400, 0);
    QVERIFY(found.wait(10000));
    QCOMPARE(progressPairs(progress), tableOrder().mid(0, 1));
    QCOMPARE(found.first().first().toMap().value(QStringLiteral("connection")).toMap().value(QStringLiteral("addr")).toInt(), 5);
}

void tst_SerialPortMng::silentPortTriesEveryPairThenNotFound()
{
    SimDevice device;
    // 300 baud is not in the table, so no pair the search tries matches the device and the scan
    // has to run to its end.
    QVERIFY(startDevice(device, QStringLiteral("300:N")));
    SerialPortMng mng;
    // The search makes 24 * 4 = 96 sends here, each waiting in vain. With 20 ms a wait these come
    // to about 2 seconds, which fits into the 20 seconds allowed below.
    mng.setProbeTimeout(20);
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbFastSearch(device.ptyPath(), 2400, 3);
    QVERIFY(found.wait(20000));

    QList<QPair<int, QString>> expected = tableOrder();
    expected.move(5, 0); // (2400, odd) first
    QCOMPARE(progressPairs(progress), expected);
    // The whole map is compared, so a failed search must report the error and its text alone,
    // without any connection or parameters.
    QCOMPARE(found.first().first().toMap(),
             (QVariantMap{ { QStringLiteral("error"), 8 }, { QStringLiteral("errorDetail"), QStringLiteral("Не найден.") } }));
    // One try and three retries per pair.
    QCOMPARE(device.requests().size(), 24 * 4);
}

void tst_SerialPortMng::badProbeAnswersMoveTheScanOn_data()
{
    QTest::addColumn<QJsonObject>("fault");
    // Builds a fault for the probe's function 0x45. The count says how many answers are spoiled
    // before the device answers well again, and it has to fit the way the search treats each kind
    // of answer.
    auto f = [](const QString &kind, const QString &hex, int count) {
        return QJsonObject{ { QStringLiteral("kind"), kind }, { QStringLiteral("function"), 0x45 },
                            { QStringLiteral("hex"), hex }, { QStringLiteral("count"), count } };
    };
    // An answer with a byte count of zero: it has the right function code but no register value to
    // take an address from.
    QTest::newRow("short") << f(QStringLiteral("pdu"), QStringLiteral("4500"), 1);
    // The byte count is 4, which means two registers where the probe asked for one. The leading
    // 00f7 looks like address 247, yet the answer must not be accepted.
    QTest::newRow("oversized") << f(QStringLiteral("pdu"), QStringLiteral("450400f70000"), 1);
    // A frame with a bad checksum leads to another send, so all four sends of the first pair have
    // to be spoiled. With a count of 1 the first retry would succeed and the scan would stay at
    // the first pair. The other kinds are valid frames that end the pair at once.
    QTest::newRow("garbled") << f(QStringLiteral("badcrc"), QString(), 4);
    QTest::newRow("exception") << f(QStringLiteral("exception"), QString(), 1);
}

void tst_SerialPortMng::badProbeAnswersMoveTheScanOn()
{
    QFETCH(QJsonObject, fault);
    // (1200, none) and (1200, even) look the same on a pty: the second pair answers well.
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("1200:N"), 9));
    QVERIFY(device.fault(fault));
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbFastSearch(device.ptyPath(), 1200, 0);
    QVERIFY(found.wait(10000));
    // Two progress signals mean that the first pair was given up and the second one succeeded.
    QCOMPARE(progress.count(), 2);
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    // Even parity is reported although the device was started with none: the record names the pair
    // at which the good answer came.
    QCOMPARE(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("parity")).toInt(), 2);
    QCOMPARE(found.count(), 1);
}

void tst_SerialPortMng::abortDuringProbe()
{
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("300:N")));
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbFastSearch(device.ptyPath(), 9600, 0);
    // The first progress signal is sent from within mbFastSearch() itself, as no event loop has
    // run between the call and this check.
    QCOMPARE(progress.count(), 1);
    mng.abortSearch();
    // Four sends at 9600 baud wait 118 ms each, with 5 ms of rest between them, which makes about
    // 487 ms. A search that kept running would have moved to its next pair within these 600 ms,
    // and the progress count below would show it.
    QVERIFY(!found.wait(600));
    QCOMPARE(progress.count(), 1);
}

void tst_SerialPortMng::searchNeedsResetCallbacks()
{
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("9600:N")));
    SerialPortMng mng;
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbFastSearch(device.ptyPath(), 9600, 0);
    // Without arming, the call does nothing that can be seen: no progress, no record and no error
    // either. A caller that forgets resetCallbacks() would wait forever.
    QVERIFY(!found.wait(300));
    QCOMPARE(progress.count(), 0);

    // Once armed, the search runs; after an abort it needs arming again.
    mng.resetCallbacks();
    // The abort takes the arming back, so the search started after it must stay as silent as the
    // one before.
    mng.abortSearch();
    mng.mbFastSearch(device.ptyPath(), 9600, 0);
    QVERIFY(!found.wait(300));
    QCOMPARE(progress.count(), 0);
}

void tst_SerialPortMng::portThatCannotBeOpened()
{
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbFastSearch(QStringLiteral("/nonexistent/ttyQV0"), 9600, 0);
    // The record may come during the call or later from the event loop; this check accepts both.
    QTRY_COMPARE(found.count(), 1);
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), int(QModbusDevice::ConnectionError));
    QVERIFY(!record.value(QStringLiteral("errorDetail")).toString().isEmpty());
    // A port that does not open ends the search at the first pair. Trying the other 23 would fail
    // in the same way.
    QCOMPARE(progress.count(), 1);
    QVERIFY(!found.wait(200));

    mng.mbReadDeviceInfo(QStringLiteral("/nonexistent/ttyQV0"), 9600, 0, 1);
    // The direct reading reports the failure before it returns, since the count is checked here
    // without running the event loop.
    QCOMPARE(found.count(), 2);
    QCOMPARE(found.at(1).first().toMap().value(QStringLiteral("error")).toInt(), int(QModbusDevice::ConnectionError));
}

void tst_SerialPortMng::readDeviceInfo()
{
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("19200:O")));
    SerialPortMng mng;
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    // Address 33 is given by the caller while register 0 holds 247. The device answers any unit,
    // so the record shows which of the two was used: the given one, because no probe is sent.
    mng.mbReadDeviceInfo(device.ptyPath(), 19200, 3, 33);
    QVERIFY(found.wait(5000));
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("addr")).toInt(), 33);
    QCOMPARE(progress.count(), 0);
    // The first request already goes to unit 0x21 (33) with function 0x11, so the identification
    // starts without a scan.
    QCOMPARE(device.requests().first().left(2), QByteArray::fromHex("2111"));
}

// Each expected data block has the start register 0, a count of two registers, the byte count 4,
// the new address and the settings code. For 16, 19200 and odd that is 0000 0002 04 0010 0014,
// where 0x14 joins parity code 1 and rate index 4.
void tst_SerialPortMng::portParams_data()
{
    QTest::addColumn<int>("newAddr");
    QTest::addColumn<int>("newBaudRate");
    QTest::addColumn<int>("newParity");
    QTest::addColumn<QByteArray>("data");
    QTest::newRow("16, 19200, odd") << 16 << 19200 << 3 << QByteArray::fromHex("000000020400100014");
    // A rate outside the table gets index 0, the same as 1200, so just the parity digit remains:
    // 0x10.
    QTest::newRow("rate not in table") << 16 << 14400 << 3 << QByteArray::fromHex("000000020400100010");
    QTest::newRow("247, 115200, even") << 247 << 115200 << 2 << QByteArray::fromHex("000000020400f70027");
    QTest::newRow("1, 1200, none") << 1 << 1200 << 0 << QByteArray::fromHex("000000020400010000");
}

void tst_SerialPortMng::portParams()
{
    QFETCH(int, newAddr);
    QFETCH(int, newBaudRate);
    QFETCH(int, newParity);
    QFETCH(QByteArray, data);

    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("9600:N")));
    SerialPortMng mng;
    QSignalSpy result(&mng, &DeviceFinder::onMBDevicePortParams);
    // The first three numbers say how to reach the device now: address 1, 9600 baud, no parity.
    // The last three are the values to be written into it.
    mng.setMBDevicePortParams(device.ptyPath(), 1, 9600, 0, newAddr, newBaudRate, newParity);
    QVERIFY(result.wait(5000));
    QCOMPARE(result.first().first().toMap(), (QVariantMap{ { QStringLiteral("error"), 0 } }));
    const QList<QByteArray> requests = device.requests();
    // One accepted write is all that goes out: there is no read beforehand and no check afterwards
    // at the new settings.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().left(2), QByteArray::fromHex("0147"));
    QCOMPARE(rtuData(requests.first()), data);
    QVERIFY(!result.wait(200));
}

// A device that refuses function 0x47 with exception 1, illegal function, is written to once more
// with the standard function 16 at register 0xFFF0. The caller hears about both steps: first error
// 6 and then success, so the first result is not yet the final one.
void tst_SerialPortMng::portParamsFallbackAfterException1()
{
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("9600:N")));
    QVERIFY(device.fault({ { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("function"), 0x47 },
                           { QStringLiteral("code"), 1 } }));
    SerialPortMng mng;
    QSignalSpy result(&mng, &DeviceFinder::onMBDevicePortParams);
    mng.setMBDevicePortParams(device.ptyPath(), 1, 9600, 0, 16, 19200, 3);
    QTRY_COMPARE(result.count(), 2);
    QCOMPARE(result.at(0).first().toMap(),
             (QVariantMap{ { QStringLiteral("error"), 6 }, { QStringLiteral("errorDetail"), QStringLiteral("Modbus Exception Response.") } }));
    QCOMPARE(result.at(1).first().toMap(), (QVariantMap{ { QStringLiteral("error"), 0 } }));
    const QList<QByteArray> requests = device.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1).left(2), QByteArray::fromHex("0110"));
    // The register values are the same as with function 0x47, the address 16 and the code 0x14;
    // just the start register differs, 0xFFF0 instead of 0.
    QCOMPARE(rtuData(requests.at(1)), QByteArray::fromHex("fff00002040010" "0014"));
    QCOMPARE(device.table(QStringLiteral("holding"), 0xFFF0, 2), (QList<int>{ 16, 0x14 }));
}

// The time-out is 100 ms plus the time that request and answer take on the line at 11 bits a byte,
// rounded up. The probe at 1200 baud has 8 + 7 = 15 bytes, or 165 bits, which take 137.5 ms and
// give 238. At 115200 the same bytes take 1.4 ms and give 102.
void tst_SerialPortMng::responseTimeout_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("request");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("timeout");
    // The probe (8 and 7 bytes), function 17 (4 and 31) and the identification block (8 and 25).
    QTest::newRow("probe 1200") << 1200 << 8 << 7 << 238;
    QTest::newRow("probe 2400") << 2400 << 8 << 7 << 169;
    QTest::newRow("probe 9600") << 9600 << 8 << 7 << 118;
    QTest::newRow("probe 19200") << 19200 << 8 << 7 << 109;
    QTest::newRow("probe 57600") << 57600 << 8 << 7 << 103;
    QTest::newRow("probe 115200") << 115200 << 8 << 7 << 102;
    QTest::newRow("server id 1200") << 1200 << 4 << 31 << 421;
    QTest::newRow("server id 2400") << 2400 << 4 << 31 << 261;
    QTest::newRow("server id 115200") << 115200 << 4 << 31 << 104;
    QTest::newRow("block 2400") << 2400 << 8 << 25 << 252;
    QTest::newRow("block 115200") << 115200 << 8 << 25 << 104;
}

void tst_SerialPortMng::responseTimeout()
{
    QFETCH(int, baud);
    QFETCH(int, request);
    QFETCH(int, answer);
    QFETCH(int, timeout);
    QCOMPARE(DeviceFinder::serialResponseTimeout(baud, request, answer), timeout);
}

void tst_SerialPortMng::slowLine_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("scan");
    // The probe and its answer alone take 137 ms at 1200 baud; the 31 bytes of the
    // function 17 answer take 142 ms at 2400.
    QTest::newRow("scan at 1200") << QStringLiteral("1200:N") << true;
    QTest::newRow("identification at 2400") << QStringLiteral("2400:N") << false;
}

// A pty delivers at once at any speed, so the device holds each answer for as long as the
// line would take: each exchange then takes longer than 100 ms, and still succeeds.
void tst_SerialPortMng::slowLine()
{
    QFETCH(QString, line);
    QFETCH(bool, scan);
    // The part before the colon is the rate: "1200:N" gives 1200. The search is thus started at
    // the very setting the device listens at.
    const int baud = line.section(QLatin1Char(':'), 0, 0).toInt();
    SimDevice device;
    QVERIFY2(startDevice(device, line, 247, true), qPrintable(device.errorString()));
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    if (scan)
        mng.mbFastSearch(device.ptyPath(), baud, 0);
    else
        mng.mbReadDeviceInfo(device.ptyPath(), baud, 0, 247);
    QVERIFY(found.wait(20000));
    const QVariantMap record = found.first().first().toMap();
    // A missing key reads as an empty string, so a record without an error text passes. As this
    // comes before the error code, a failing run prints the text that explains it.
    QCOMPARE(record.value(QStringLiteral("errorDetail")).toString(), QString());
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("baudrate")).toInt(), baud);
    QCOMPARE(record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), 1200);
    // Just the scan reports progress, and it must succeed at its first pair.
    QCOMPARE(progress.count(), scan ? 1 : 0);
    // Each request went out once: nothing timed out on the way.
    QCOMPARE(device.requests().size(), scan ? 3 : 2);
}

// A device that answers well, but a little later than the search waits for it, or behind a
// byte that an RS-485 driver puts on the line as it switches on: it is found. The late answer
// of a send is the answer of its request, also while the request waits to go again or is on
// the line again. Delays around the time-outs: the probe's 118 ms at 9600 baud (a rest of
// 5 ms before the next send) and 238 ms at 1200 (33 ms); 141 ms for the identification's first
// request at 9600.
void tst_SerialPortMng::answeredLateOrBehindAStrayByte_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QJsonObject>("answering"); // a command to the device
    QTest::addColumn<bool>("scan");
    QTest::addColumn<bool>("once"); // nothing goes out twice
    // Holds back each answer by the given time, whatever the function code, so identification and
    // block are late as well as the probe.
    const auto late = [](int ms) { return QJsonObject { { "cmd", "latency" }, { "ms", ms } }; };
    // Both stray values can be taken for the start of a frame: 00 is the Modbus broadcast address
    // and ff is the unit the probe is sent to. The receiver has to find the real frame one byte
    // further on.
    const auto behind = [](const char *stray) {
        return QJsonObject { { "cmd", "fault" }, { "kind", "prefix" }, { "hex", stray }, { "count", 1000 } };
    };
    QTest::newRow("9600, 100 ms late") << QStringLiteral("9600:N") << late(100) << true << false;
    // 120 ms falls into the rest between the time-out at 118 ms and the next send at 123 ms, when
    // no request is on the line.
    QTest::newRow("9600, 120 ms late") << QStringLiteral("9600:N") << late(120) << true << false;
    // Here two sends have already timed out: 118 + 5 + 118 + 5 = 246 ms. The answer to the first
    // one arrives while the third is on the line.
    QTest::newRow("9600, 250 ms late") << QStringLiteral("9600:N") << late(250) << true << false;
    // At 1200 baud the rest lasts from 238 to 271 ms, so this answer comes while the request waits
    // to be sent again.
    QTest::newRow("1200, 250 ms late") << QStringLiteral("1200:N") << late(250) << true << false;
    // Two milliseconds past the 141 ms that function 17 is given at 9600 baud, for its 4 + 31
    // bytes.
    QTest::newRow("9600, 143 ms late, address known") << QStringLiteral("9600:N") << late(143) << false << false;
    QTest::newRow("00 before every answer") << QStringLiteral("9600:N") << behind("00") << true << true;
    QTest::newRow("ff before every answer") << QStringLiteral("9600:N") << behind("ff") << true << true;
    QTest::newRow("00 before every answer, address known") << QStringLiteral("9600:N") << behind("00") << false << true;
    QTest::newRow("ff before every answer, address known") << QStringLiteral("9600:N") << behind("ff") << false << true;
}

void tst_SerialPortMng::answeredLateOrBehindAStrayByte()
{
    QFETCH(QString, line);
    QFETCH(QJsonObject, answering);
    QFETCH(bool, scan);
    QFETCH(bool, once);
    const int baud = line.section(QLatin1Char(':'), 0, 0).toInt();
    SimDevice device;
    QVERIFY2(startDevice(device, line, 12), qPrintable(device.errorString()));
    // The device has to confirm the delay or the stray byte before the search starts; otherwise
    // the test would pass on an ordinary exchange.
    QVERIFY(device.command(answering).value(QLatin1String("ok")).toBool());
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    if (scan)
        mng.mbFastSearch(device.ptyPath(), baud, 0);
    else
        mng.mbReadDeviceInfo(device.ptyPath(), baud, 0, 12);
    QVERIFY(found.wait(20000));
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("errorDetail")).toString(), QString());
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    // The scan reads the address 12 from register 0, while the direct call was given it. Both ways
    // must end in the same record.
    QCOMPARE(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("addr")).toInt(), 12);
    QCOMPARE(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("baudrate")).toInt(), baud);
    QCOMPARE(record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("uid")).toString(),
             QStringLiteral("00112233445566778899aabbccddeeff"));
    // With late answers several sends may each be answered, but the device must still be reported
    // just once.
    QCOMPARE(found.count(), 1);
    // Every answer was taken as it came.
    if (once)
        QCOMPARE(device.requests().size(), scan ? 3 : 2);
}

// The high digit of the code is the parity and the low digit the rate's index in the table, from 0
// for 1200 to 7 for 115200. The parity digits are not QSerialPort's numbers: none is 0, odd 1,
// even 2, mark 3 and space 4. So 9600 with even parity is 0x23.
void tst_SerialPortMng::settingsCode_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("parity");
    QTest::addColumn<int>("code");
    QTest::newRow("1200 none") << 1200 << 0 << 0x00;
    QTest::newRow("19200 odd") << 19200 << 3 << 0x14;
    QTest::newRow("9600 even") << 9600 << 2 << 0x23;
    QTest::newRow("57600 space") << 57600 << 4 << 0x46;
    QTest::newRow("115200 mark") << 115200 << 5 << 0x37;
    // 1 is no parity value of QSerialPort. It is coded like none, and the rate index 5 is kept.
    QTest::newRow("38400 unknown parity") << 38400 << 1 << 0x05;
    QTest::newRow("14400 odd") << 14400 << 3 << 0x10;
}

void tst_SerialPortMng::settingsCode()
{
    QFETCH(int, baud);
    QFETCH(int, parity);
    QFETCH(int, code);
    QCOMPARE(int(SerialPortMng::settingsCode(baud, parity)), code);
}

void tst_SerialPortMng::available()
{
    // Ptys are not listed; whatever the computer has comes with every key.
    SerialPortMng mng;
    // The list depends on the computer. Where it has no serial port the loop does not run and the
    // test passes without checking a key.
    const QVariantList ports = mng.available();
    for (const QVariant &port : ports) {
        const QVariantMap map = port.toMap();
        for (const char *key : { "name", "location", "description", "sn", "vendor", "product" })
            QVERIFY2(map.contains(QLatin1String(key)), key);
        const QString vendor = map.value(QStringLiteral("vendor")).toString();
        // Vendor texts are in lower case and do not start with a zero, so whoever compares them
        // with a known vendor has to write it in the same form.
        QCOMPARE(vendor, vendor.toLower());
        QVERIFY(!vendor.startsWith(QLatin1Char('0')));
    }
}

void tst_SerialPortMng::englishParityTexts()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(QM_FILE)));
    QCoreApplication::installTranslator(&translator);
    // A failing QCOMPARE returns from the test at once. The guard removes the translator on that
    // path too; if it stayed installed, later tests that expect the Russian texts could fail.
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });

    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy progress(&mng, &DeviceFinder::progressSearch);
    // No device is needed: the progress signal of the first pair carries the parity text, and it
    // is sent even though the port cannot be opened.
    mng.mbFastSearch(QStringLiteral("/nonexistent/ttyQV0"), 9600, 3);
    QCOMPARE(progress.count(), 1);
    QCOMPARE(progress.first().first().toMap().value(QStringLiteral("parity")).toString(), QStringLiteral("odd"));
}

void tst_SerialPortMng::twoDevicesAtOneAddress_data()
{
    QTest::addColumn<QList<QJsonObject>>("timing");
    QTest::addColumn<bool>("scan");
    QTest::addColumn<QString>("told");
    // Said either way: two different answers, or answers on top of each other, as they are
    // when the later answer meets the next request's answer on the line.
    const QString collision = QStringLiteral("отвечает больше одного устройства");
    // This text contains the one above as its end. The rows that expect the collision text
    // therefore accept both wordings, while the row with overlapping answers demands the more
    // careful one, which says that it seems so and names the address.
    const QString overlap = QStringLiteral("По адресу 12, похоже, отвечает больше одного устройства");
    // Each answers within the time a device is given (TwoDevicesAnswerMs); one later than the
    // other, by more than an answer takes on the line, and by less than half that time, so
    // that a crowded machine running the devices late still has them answer in time.
    QTest::newRow("A first") << QList<QJsonObject>{ onDevice({ { QStringLiteral("cmd"), QStringLiteral("latency") }, { QStringLiteral("ms"), TwoDevicesLateMs } }, 1) }
                             << false << collision;
    // Delaying device 0, which is A, lets B answer first. Together with the row above this shows
    // that the result does not depend on which device is quicker.
    QTest::newRow("B first") << QList<QJsonObject>{ onDevice({ { QStringLiteral("cmd"), QStringLiteral("latency") }, { QStringLiteral("ms"), TwoDevicesLateMs } }, 0) }
                             << false << collision;
    // B's identification first, A's block first: the mix the user must never see.
    QTest::newRow("B's identity, A's project") << QList<QJsonObject>{ onDevice(delayOf(0x11, TwoDevicesLateMs), 0), onDevice(delayOf(0x45, TwoDevicesLateMs), 1) }
                                               << false << collision;
    QTest::newRow("A first, scan") << QList<QJsonObject>{ onDevice({ { QStringLiteral("cmd"), QStringLiteral("latency") }, { QStringLiteral("ms"), TwoDevicesLateMs } }, 1) }
                                   << true << collision;
    QTest::newRow("B's identity, A's project, scan") << QList<QJsonObject>{ onDevice(delayOf(0x11, TwoDevicesLateMs), 0), onDevice(delayOf(0x45, TwoDevicesLateMs), 1) }
                                                     << true << collision;
    // Answers on top of each other: only damaged bytes reach the client.
    QTest::newRow("garbled") << QList<QJsonObject>{ onDevice(delayOf(0x11, 8), 1) } << false << overlap;
}

void tst_SerialPortMng::twoDevicesAtOneAddress()
{
    QFETCH(QList<QJsonObject>, timing);
    QFETCH(bool, scan);
    QFETCH(QString, told);
    SimDevice line;
    QVERIFY2(startTwoAtOneAddress(line), qPrintable(line.errorString()));
    for (const QJsonObject &command : timing)
        QVERIFY(line.command(command).value(QLatin1String("ok")).toBool());
    SerialPortMng mng;
    // Without the longer wait the later answer would come after the time-out at 9600 baud, and
    // requests would be sent again while the test means to have two answers to one request.
    mng.setProbeTimeout(TwoDevicesAnswerMs);
    mng.resetCallbacks();
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    if (scan)
        mng.mbFastSearch(line.ptyPath(), 9600, 0);
    else
        mng.mbReadDeviceInfo(line.ptyPath(), 9600, 0, 12);
    QVERIFY(found.wait(10000));
    const QVariantMap record = found.first().first().toMap();
    // The text is checked before the error code, so a failing run shows which message was given
    // instead.
    QVERIFY2(record.value(QStringLiteral("errorDetail")).toString().contains(told),
             qPrintable(record.value(QStringLiteral("errorDetail")).toString()));
    QVERIFY(record.value(QStringLiteral("error")).toInt() != 0);
    // Neither identity, let alone a mix of both.
    QVERIFY(!record.contains(QStringLiteral("parameters")));
    // Half a second is longer than the 200 ms by which the second device is late, so its answer
    // must not cause another record.
    QVERIFY(!found.wait(500));
}

void tst_SerialPortMng::cancelEndsEverything_data()
{
    QTest::addColumn<QString>("moment");
    // A controller at 1200 baud that answers 200 ms late: each moment of the search lasts.
    QTest::newRow("probe") << QStringLiteral("ff45");
    // The moment is given as the first two bytes of a request in hex: unit 0x0c, which is address
    // 12, and function 0x11. The probe goes to unit ff instead, because the address is still
    // unknown at that point.
    QTest::newRow("identification") << QStringLiteral("0c11");
    QTest::newRow("block") << QStringLiteral("0c45");
}

void tst_SerialPortMng::cancelEndsEverything()
{
    QFETCH(QString, moment);
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("1200:N"), 12, true));
    QVERIFY(device.command({ { QStringLiteral("cmd"), QStringLiteral("latency") }, { QStringLiteral("ms"), 200 } })
                    .value(QLatin1String("ok")).toBool());
    SerialPortMng mng;
    mng.resetCallbacks();
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbFastSearch(device.ptyPath(), 1200, 0);
    // Waits until the newest request is the one wanted. The device holds its answer back for 200
    // ms and the time on the line, so the abort comes while this request is still open.
    QTRY_VERIFY_WITH_TIMEOUT(!device.requests().isEmpty()
                                     && device.requests().last().toHex().startsWith(moment.toLatin1()), 10000);
    mng.abortSearch();
    // The port is free at once: another program opens it.
    QSerialPort other(device.ptyPath());
    // QSerialPort opens a port exclusively, so this fails if the search still holds it. No event
    // loop runs between the abort and this call, so the port has to be released within
    // abortSearch() itself.
    QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
    other.close();
    // Longer than four waits for function 17 at 1200 baud, 4 * 421 = 1684 ms, so a retry or a late
    // failure would show up as a record.
    QVERIFY(!found.wait(2500));
}

void tst_SerialPortMng::damagedAnswers_data()
{
    QTest::addColumn<bool>("scan");
    QTest::addColumn<int>("function");
    QTest::addColumn<QString>("told");
    // With a known address the message can name the device. In the scan row no address was ever
    // read, so the message names the line setting at which damaged frames came.
    QTest::newRow("identification") << false << 0x11
                                    << QStringLiteral("Устройство по адресу 247 отвечает повреждёнными кадрами");
    QTest::newRow("block") << false << 0x45 << QStringLiteral("Устройство по адресу 247 отвечает повреждёнными кадрами");
    QTest::newRow("scan") << true << 0x45
                          << QStringLiteral("Не найден. На 9600 бод, чётность «нет»");
}

// A device that answers with a bad checksum every time.
void tst_SerialPortMng::damagedAnswers()
{
    QFETCH(bool, scan);
    QFETCH(int, function);
    QFETCH(QString, told);
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("9600:N")));
    // The count is high enough to outlast all retries and, in the scan, all 24 pairs. The fault
    // hits one function, so in the block row the identification before it still succeeds.
    QVERIFY(device.fault({ { QStringLiteral("kind"), QStringLiteral("badcrc") }, { QStringLiteral("function"), function },
                           { QStringLiteral("count"), 10000 } }));
    SerialPortMng mng;
    mng.setProbeTimeout(20);
    mng.resetCallbacks();
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    if (scan)
        mng.mbFastSearch(device.ptyPath(), 9600, 0);
    else
        mng.mbReadDeviceInfo(device.ptyPath(), 9600, 0, 247);
    QVERIFY(found.wait(30000));
    const QString detail = found.first().first().toMap().value(QStringLiteral("errorDetail")).toString();
    // Just the beginning is compared, as the place differs from row to row. The cause that follows
    // is the same for all of them and is checked on the next line.
    QVERIFY2(detail.startsWith(told), qPrintable(detail));
    QVERIFY2(detail.contains(QStringLiteral("повреждёнными кадрами (неверная контрольная сумма)")), qPrintable(detail));
}

void tst_SerialPortMng::portErrors_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("told");
    QTest::newRow("in use") << QStringLiteral("in use") << QStringLiteral("Порт %1 занят другой программой");
    QTest::newRow("missing") << QStringLiteral("missing") << QStringLiteral("Порта %1 нет в системе");
    QTest::newRow("vanishes during the identification") << QStringLiteral("vanishes") << QStringLiteral("Порта %1 нет в системе");
}

// The text names the port and what is wrong with it, in the user's words.
void tst_SerialPortMng::portErrors()
{
    QFETCH(QString, kind);
    QFETCH(QString, told);
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("9600:N"), 247, true));
    QString port = device.ptyPath();
    QSerialPort holder(port);
    // A plain QSerialPort in this process is reported as another program's hold. The message about
    // this copy belongs to a port held by a Modbus client, which portHeldByThisCopy() covers.
    if (kind == QLatin1String("in use"))
        QVERIFY(holder.open(QIODevice::ReadWrite));
    if (kind == QLatin1String("missing"))
        port = QStringLiteral("/dev/ttyQV404");
    // The silent device leaves the request open. With an answer the identification could be over
    // before the port vanishes.
    if (kind == QLatin1String("vanishes"))
        QVERIFY(device.fault({ { QStringLiteral("kind"), QStringLiteral("silence") }, { QStringLiteral("count"), 100 } }));
    SerialPortMng mng;
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbReadDeviceInfo(port, 9600, 0, 247);
    if (kind == QLatin1String("vanishes")) {
        // The device is stopped just after a request has reached it, so the port was opened well
        // and is lost in the middle of the exchange.
        QTRY_VERIFY(!device.requests().isEmpty());
        device.stop();
    }
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    const QVariantMap record = found.first().first().toMap();
    const QString detail = record.value(QStringLiteral("errorDetail")).toString();
    QVERIFY2(detail.startsWith(told.arg(port)), qPrintable(detail));
    // In the user's words alone: the system's are for the log.
    QVERIFY2(!QString(detail).remove(port).contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(detail));
    QVERIFY(record.value(QStringLiteral("error")).toInt() != 0);
}

// A port a client of this very program holds: the text says so, not that another program
// holds it; once let go, the port serves again.
void tst_SerialPortMng::portHeldByThisCopy()
{
    SimDevice device;
    QVERIFY(startDevice(device, QStringLiteral("9600:N"), 247));
    // Created on the heap so that it can be deleted halfway through the test; an object on the
    // stack would hold the port until the end.
    auto *holder = new QModbusRtuSerialClient;
    holder->setConnectionParameter(QModbusDevice::SerialPortNameParameter, device.ptyPath());
    QVERIFY(holder->connectDevice());

    SerialPortMng mng;
    QSignalSpy found(&mng, &DeviceFinder::foundDevice);
    mng.mbReadDeviceInfo(device.ptyPath(), 9600, 0, 247);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    const QString detail = found.first().first().toMap().value(QStringLiteral("errorDetail")).toString();
    QVERIFY2(detail.startsWith(QStringLiteral("Порт %1 занят этой копией конфигуратора").arg(device.ptyPath())),
             qPrintable(detail));

    // Deleting the client gives the port back. This has to happen before the second reading, which
    // is expected to succeed.
    delete holder;
    // The spy still holds the failed attempt. Without clearing it the count would be 1 at once,
    // and the old record would be judged as the new one.
    found.clear();
    mng.mbReadDeviceInfo(device.ptyPath(), 9600, 0, 247);
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    const QVariantMap record = found.first().first().toMap();
    QVERIFY2(!record.contains(QStringLiteral("errorDetail")), qPrintable(record.value(QStringLiteral("errorDetail")).toString()));
}

void tst_SerialPortMng::portTroubles_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("accessible");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("told");
    QTest::addColumn<bool>("heldHere");
    // The system gives the same error for a port that is held and for one the user may not open.
    // The facts tell them apart: accessible means that somebody holds it, and heldHere then says
    // whether it is this program; not accessible means that rights are missing.
    const int permission = QSerialPort::PermissionError;
    QTest::newRow("locked") << permission << true << true << QStringLiteral("dialout")
                            << QStringLiteral("Порт ttyUSB0 занят другой программой или другой копией конфигуратора: "
                                              "закройте её и повторите поиск.") << false;
    QTest::newRow("locked by this copy")
            << permission << true << true << QStringLiteral("dialout")
            << QStringLiteral("Порт ttyUSB0 занят этой копией конфигуратора: его ещё держит её собственный обмен с "
                              "устройством. Повторите поиск через несколько секунд; если порт так и не освободится, "
                              "перезапустите конфигуратор.")
            << true;
    QTest::newRow("denied") << permission << true << false << QStringLiteral("dialout")
                            << QStringLiteral("Нет прав на порт ttyUSB0: добавьте пользователя в группу dialout (sudo "
                                              "usermod -aG dialout $USER) и войдите в систему заново.") << false;
    // Without a group name the advice cannot name a group to join, so the text asks to open the
    // rights on the port instead.
    QTest::newRow("denied, no group") << permission << true << false << QString()
                                      << QStringLiteral("Нет прав на порт ttyUSB0: откройте его права пользователю и "
                                                        "повторите поиск.") << false;
    QTest::newRow("gone") << int(QSerialPort::DeviceNotFoundError) << false << false << QString()
                          << QStringLiteral("Порта ttyUSB0 нет в системе: адаптер отключён или порт удалён. Подключите "
                                            "адаптер и повторите поиск.") << false;
    QTest::newRow("other") << int(QSerialPort::ResourceError) << true << true << QStringLiteral("dialout")
                           << QStringLiteral("Порт ttyUSB0 не открывается: проверьте адаптер и повторите поиск.") << false;
}

void tst_SerialPortMng::portTroubles()
{
    QFETCH(int, kind);
    QFETCH(bool, exists);
    QFETCH(bool, accessible);
    QFETCH(QString, group);
    QFETCH(QString, told);
    QFETCH(bool, heldHere);
    // The facts are filled in by hand, so each combination can be checked without a port in that
    // state, and the name ttyUSB0 need not exist.
    PortFailure::Facts facts;
    facts.exists = exists;
    facts.accessible = accessible;
    facts.group = group;
    facts.heldHere = heldHere;
    const auto trouble = PortFailure::ofOpen(QSerialPort::SerialPortError(kind), facts);
    QCOMPARE(PortFailure::text(trouble, QStringLiteral("ttyUSB0"), group), told);
}

void tst_SerialPortMng::loadAdvice_data()
{
    QTest::addColumn<int>("trouble");
    QTest::addColumn<QString>("group");
    // Says whether the advice ends with starting the load again. It is false where the remedy is
    // not a step of the page, such as joining a group and logging in anew.
    QTest::addColumn<bool>("again");
    using T = PortFailure::Trouble;
    QTest::newRow("in use") << int(T::InUse) << QString() << true;
    QTest::newRow("in use here") << int(T::InUseHere) << QString() << true;
    QTest::newRow("gone") << int(T::Gone) << QString() << true;
    QTest::newRow("denied, no group") << int(T::Denied) << QString() << true;
    QTest::newRow("other") << int(T::Other) << QString() << true;
    QTest::newRow("denied, a group") << int(T::Denied) << QStringLiteral("dialout") << false;
    QTest::newRow("broken") << int(T::Broken) << QString() << false;
}

// The load's page tells the same trouble with what to do there: start the load again,
// never search again; where the advice names no step of a page, both say the same.
void tst_SerialPortMng::loadAdvice()
{
    QFETCH(int, trouble);
    QFETCH(QString, group);
    QFETCH(bool, again);
    const auto kind = PortFailure::Trouble(trouble);
    const QString load = PortFailure::text(kind, QStringLiteral("ttyUSB0"), group, PortFailure::Retry::Load);
    const QString search = PortFailure::text(kind, QStringLiteral("ttyUSB0"), group, PortFailure::Retry::Search);
    QVERIFY2(!load.contains(QStringLiteral("поиск")), qPrintable(load));
    // The part before the first colon names the trouble and must be the same on both pages; just
    // the advice after it may differ.
    QVERIFY2(load.startsWith(search.section(QLatin1Char(':'), 0, 0)), qPrintable(load));
    // The first letter is left out so that the phrase matches with a capital and with a small
    // letter.
    QCOMPARE(load.contains(QStringLiteral("агрузку снова")), again);
    if (!again)
        QCOMPARE(load, search);
}

// The group named is the one that owns the port's device file.
void tst_SerialPortMng::portGroup()
{
    // The result points to storage that a later group lookup may overwrite. The test needs just
    // its gr_gid and reads it before PortFailure::facts() is called.
    const struct group *dialout = ::getgrnam("dialout");
    if (!dialout)
        QSKIP("no group dialout on this computer");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ttyQV0"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // An owner of -1 leaves the owner as it is and changes the group alone. The system allows that
    // to root or to a member of the group; for other users the test is skipped, not failed.
    if (::chown(QFile::encodeName(path).constData(), uid_t(-1), dialout->gr_gid) != 0)
        QSKIP("the file's group cannot be set here");
    const PortFailure::Facts facts = PortFailure::facts(path);
    QVERIFY(facts.exists);
    QCOMPARE(facts.group, QStringLiteral("dialout"));
    // One more letter gives a path at which there is no file, so the facts must say that it does
    // not exist.
    QVERIFY(!PortFailure::facts(path + QStringLiteral("x")).exists);
}

void tst_SerialPortMng::judgeLine_data()
{
    QTest::addColumn<QList<QByteArray>>("bursts");
    QTest::addColumn<bool>("collision");
    QTest::addColumn<bool>("overlapped");
    QTest::addColumn<bool>("damaged");
    // Answers of 0x11 from address 12: A's and B's differ in their data.
    auto frame = [](const QByteArray &body) {
        QByteArray adu = body;
        // The Modbus checksum, CRC-16: it starts at 0xFFFF, takes the bits from the lowest up with
        // the polynomial 0xA001, and is appended with the low byte first, unlike register values.
        quint16 crc = 0xFFFF;
        for (char c : body) {
            crc ^= quint8(c);
            for (int i = 0; i < 8; ++i)
                crc = (crc & 1) ? (crc >> 1) ^ 0xA001 : crc >> 1;
        }
        adu.append(char(crc & 0xFF)).append(char(crc >> 8));
        return adu;
    };
    // Address 0x0c, function 0x11, byte count 2 and two data bytes, with the checksum seven bytes
    // in all. A and B differ in the last data byte, 01 or 02, and so in the checksum too.
    const QByteArray answerA = frame(QByteArray::fromHex("0c1102af01"));
    const QByteArray answerB = frame(QByteArray::fromHex("0c1102af02"));
    const QByteArray otherAddress = frame(QByteArray::fromHex("0d1102af02"));
    QByteArray damaged = answerA;
    // Flips one bit of the first data byte, 0xaf to 0xef, and leaves the old checksum, which then
    // no longer matches.
    damaged[3] = char(damaged.at(3) ^ 0x40);
    QTest::newRow("one answer") << QList<QByteArray>{ answerA } << false << false << false;
    // The same answer twice is what one device gives when a request was sent again, so it must not
    // count as a second device.
    QTest::newRow("the same twice") << QList<QByteArray>{ answerA, answerA } << false << false << false;
    QTest::newRow("two different") << QList<QByteArray>{ answerA, answerB } << true << false << false;
    // One burst may hold several frames. The verdict has to be the same as when they arrive
    // separately.
    QTest::newRow("two different in one burst") << QList<QByteArray>{ answerA + answerB } << true << false << false;
    // The data differ, but this frame comes from address 13, while the verdict is asked about
    // address 12.
    QTest::newRow("another address") << QList<QByteArray>{ answerA, otherAddress } << false << false << false;
    QTest::newRow("a damaged one") << QList<QByteArray>{ damaged, answerA } << false << false << true;
    // These 14 bytes are two damaged frames of full length. In the next row 11 bytes are more than
    // one frame and less than two, and that is judged as answers on top of each other.
    QTest::newRow("two damaged, read at once") << QList<QByteArray>{ damaged + damaged } << false << false << true;
    QTest::newRow("two on top of each other") << QList<QByteArray>{ damaged + QByteArray(4, '\x55') } << false << true << true;
}

void tst_SerialPortMng::judgeLine()
{
    QFETCH(QList<QByteArray>, bursts);
    QFETCH(bool, collision);
    QFETCH(bool, overlapped);
    QFETCH(bool, damaged);
    const LineWatch::Verdict verdict = LineWatch::judge(bursts, 12, { 0x11 }, 7);
    QCOMPARE(verdict.collision, collision);
    QCOMPARE(verdict.overlapped, overlapped);
    QCOMPARE(verdict.damaged, damaged);
}

// The exchanges need an event loop for port data and timers, so a QCoreApplication is created;
// nothing here needs a display.
QTEST_GUILESS_MAIN(tst_SerialPortMng)
#include "tst_serialportmng.moc"
