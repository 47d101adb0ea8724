/*
 * Drives the Modbus transport through whole synchronisations and checks what reached a simulated
 * device and what came back. A typical test loads variables given as JSON into a TransportHarness,
 * plants a fault in the device if one is wanted, starts syncFrom() or syncTo(), checks the end
 * with QUORVEL_COMPARE_END and then compares the request frames, values, errors and write report.
 * A fault has to be planted before the synchronisation that should meet it. The two codec tests
 * call ModbusTransport's conversions directly instead. The devices are shared by the suite, so
 * init() clears them before each test.
 */
#include "ptypair.h"
#include "qmodbusclient.h"
#include "qmodbustcpclient.h"
#include "simdevice.h"
#include "transportharness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

using namespace TransportTest;

namespace {
// The transport always dials port 502, so this suite's device has an address of its own.
const QString host = QStringLiteral("127.0.0.61");
// Nothing listens here.
const QString silentHost = QStringLiteral("127.0.0.69");

// The options argument of variable() that picks the register type. The expected frames below show
// the mapping for reads: 0 gives function 01, 1 gives 02, 3 gives 04, and 69 gives the raw
// function 0x45. Without it a bool is read with 01 and a ushort with 03.
QJsonObject regType(int type)
{
    return { { QStringLiteral("regType"), type } };
}

// The options argument of variable() that sets the unit address, merged into more so that
// server(5, regType(69)) carries both. An address already in more is replaced. Without it the
// frames go to unit 1.
QJsonObject server(int address, const QJsonObject &more = {})
{
    QJsonObject modbus = more;
    modbus.insert(QStringLiteral("address"), address);
    return modbus;
}

// The payload of a write of consecutive registers: four lower-case hex digits a word, high byte
// first, so words(10, 2) is "000a000b". It fits the values of run(), where a variable holds its
// own register number.
QString words(int first, int count)
{
    QString hex;
    for (int i = 0; i < count; ++i)
        hex += QStringLiteral("%1").arg(first + i, 4, 16, QLatin1Char('0'));
    return hex;
}

// ushort variables v<first>.. at the registers first.., valued by their register.
QJsonArray run(int first, int count, bool valued)
{
    QJsonArray variables;
    // Names are padded to two digits: register 7 is v07 and register 10 is v10. A test that builds
    // the same names without padding has to start at 10 or above.
    for (int i = first; i < first + count; ++i)
        variables.append(variable(QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ushort"), i,
                                  {}, valued ? QJsonValue(i) : QJsonValue::Undefined));
    return variables;
}

// Joins two arrays element by element. QJsonArray's own operator+ takes one QJsonValue and would
// append b as a single nested array. In the data rows + binds tighter than <<, so the joined list
// is streamed as one column. The first operand is taken by value and the caller's array stays as
// it was.
QJsonArray operator+(QJsonArray a, const QJsonArray &b)
{
    for (const QJsonValue &v : b)
        a.append(v);
    return a;
}

int countOf(const QList<QJsonObject> &events, const QString &event)
{
    return int(std::count_if(events.begin(), events.end(), [&event](const QJsonObject &e) {
        return e.value(QStringLiteral("event")).toString() == event;
    }));
}
} // namespace

// The Modbus transport against the simulated device: the exact requests of each
// synchronisation, the codecs, the answers that fail and the ends of synchronisations.
class tst_ModbusTransport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs initTestCase() once before the tests, and init() before each test function,
    // again for every row of its _data() partner. The device processes therefore live as long as
    // the suite, while their state starts anew for each row.
    void initTestCase();
    void init();

    void codecTable_data();
    void codecTable();
    void shortAnswerIsNotDecoded();

    void blockSplitting_data();
    void blockSplitting();
    void codecsOnTheWire_data();
    void codecsOnTheWire();
    void rawBlockReadAndWrite();
    void blockAnswerOfAnotherLengthIsRefused_data();
    void blockAnswerOfAnotherLengthIsRefused();
    void valueChangeOnlyWhenRead();

    void exceptionAnswer();
    void timeOut();
    void failedBlockFailsTheSynchronisation();
    void writeStopsAtItsFirstFailure_data();
    void writeStopsAtItsFirstFailure();
    void writesStopOnlyThemselves();
    void successClearsTheError();
    void removedVariableIsSkipped();

    void refusedConnectionEnds();
    void connectionGivenUpWithinTheCallEnds();
    void missingSerialPortEndsAtOnce();
    void requestThatCannotBeSentEnds();
    void unknownTypeIsNotWritten();
    void oneConnectionWhileConnecting();
    void stopForgetsLateAnswers();
    void emptyListEndsAtOnce();
    void tcpLinkSettings();

    void rtuLink();
    void rtuBroadcastWriteGoesOutOnce();
    void silentDeviceEndsWithinTheLimit_data();
    void silentDeviceEndsWithinTheLimit();
    void requestsEndedByAnotherTimeOutTellOfIt_data();
    void requestsEndedByAnotherTimeOutTellOfIt();

private:
    // Tests that load with host talk to m_device over TCP. Tests that load without a host and set
    // the port to m_pty.first() talk to m_rtuDevice, which sits at the other end of the pair.
    SimDevice m_device;
    SimDevice m_rtuDevice;
    PtyPair m_pty;
};

// The pseudo-terminal pair has to be open before the serial device starts, since the device is
// handed its second end. If a check fails here, Qt Test skips the test functions instead of
// letting each one fail on a missing device.
void tst_ModbusTransport::initTestCase()
{
    registerControllerFunctions();
    QVERIFY2(m_device.startTcp(host, { QStringLiteral("--any-unit") }, ModbusTransport::NetworkPort),
             qPrintable(m_device.errorString()));
    QVERIFY2(m_pty.open(), qPrintable(m_pty.errorString()));
    QVERIFY2(m_rtuDevice.startRtu(m_pty.second(), { QStringLiteral("--any-unit") }),
             qPrintable(m_rtuDevice.errorString()));
}

// Tests compare the complete request log of a device, and some plant far more faults than they use
// up, such as 100 silences. What one row leaves behind would show up in the next without this.
void tst_ModbusTransport::init()
{
    QVERIFY(m_device.clear());
    QVERIFY(m_rtuDevice.clear());
}

// Each row gives a type, a value and the registers expected for it, high word first. For example
// 4000000000 is 0xEE6B2800 and so becomes 0xEE6B, 0x2800, and 65537 is 0x00010001 and becomes 1,
// 1.
void tst_ModbusTransport::codecTable_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QList<quint16>>("words");

    using W = QList<quint16>;
    QTest::newRow("int -2") << "int" << QVariant(-2) << W { 0xFFFF, 0xFFFE };
    QTest::newRow("int high word first") << "int" << QVariant(0x12345678) << W { 0x1234, 0x5678 };
    // The long and ulong rows expect two registers, that is 32 bits on the wire, also where the
    // platform's long has 64.
    QTest::newRow("long") << "long" << QVariant(-65536) << W { 0xFFFF, 0x0000 };
    QTest::newRow("uint") << "uint" << QVariant(4000000000u) << W { 0xEE6B, 0x2800 };
    QTest::newRow("ulong") << "ulong" << QVariant(65537u) << W { 0x0001, 0x0001 };
    QTest::newRow("float 1.0") << "float" << QVariant(1.0f) << W { 0x3F80, 0x0000 };
    QTest::newRow("float -2.5") << "float" << QVariant(-2.5f) << W { 0xC020, 0x0000 };
    QTest::newRow("double 1.5") << "double" << QVariant(1.5) << W { 0x3FF8, 0, 0, 0 };
    QTest::newRow("qlonglong -2") << "qlonglong" << QVariant(qint64(-2)) << W { 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFE };
    QTest::newRow("qlonglong big") << "qlonglong" << QVariant(qint64(0x0102030405060708))
                                   << W { 0x0102, 0x0304, 0x0506, 0x0708 };
    QTest::newRow("qulonglong") << "qulonglong" << QVariant(quint64(0xFEDCBA9876543210))
                                << W { 0xFEDC, 0xBA98, 0x7654, 0x3210 };
    // An 8-bit value fills a whole register. The signed type is sign-extended, so -1 gives 0xFFFF
    // and not 0x00FF, while the unsigned 200 is filled with zeros to 0x00C8.
    QTest::newRow("char -1") << "char" << QVariant(-1) << W { 0xFFFF };
    QTest::newRow("uchar 200") << "uchar" << QVariant(200) << W { 0x00C8 };
    QTest::newRow("ushort") << "ushort" << QVariant(65535) << W { 0xFFFF };
    QTest::newRow("short -5") << "short" << QVariant(-5) << W { 0xFFFB };
    QTest::newRow("bool true") << "bool" << QVariant(true) << W { 0x0001 };
    QTest::newRow("bool false") << "bool" << QVariant(false) << W { 0x0000 };
}

void tst_ModbusTransport::codecTable()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QList<quint16>, words);

    Variable written;
    written.setDataType(Variable::typeId(type));
    written.setValue(value);
    QVERIFY(written.valid());
    QCOMPARE(ModbusTransport::registerCount(written.dataType()), words.size());
    QCOMPARE(ModbusTransport::encodeValue(&written), words);

    Variable read;
    read.setDataType(written.dataType());
    // The word 0x1111 in front makes the offset of 1 count: a decoder that began at index 0 would
    // read the int -2 as 0x1111FFFF. This is how a variable in the middle of a block is taken out
    // of the block's answer.
    QVERIFY(ModbusTransport::decodeValue(&read, QList<quint16> { 0x1111 } + words, 1));
    // Compared with what the first Variable holds and not with the row's value, because rows for
    // the narrow types pass a plain int.
    QCOMPARE(read.value(), written.value());
}

void tst_ModbusTransport::shortAnswerIsNotDecoded()
{
    Variable read;
    read.setDataType(QMetaType::Float);
    read.setValue(2.0f);
    // ignoreMessage() is a check too: the test fails if the message does not come. The text has to
    // match exactly, and 38 in it is the numeric value of QMetaType::Float.
    QTest::ignoreMessage(QtDebugMsg, "Недостаточно длины массива для преобразования в тип  38");
    // Three words with offset 2 leave only 0x4000, and a float needs two. The decoder has to
    // report failure and leave the earlier value in place.
    QVERIFY(!ModbusTransport::decodeValue(&read, { 0x3F80, 0x0000, 0x4000 }, 2));
    QCOMPARE(read.value(), QVariant(2.0f));
}

// Expected frames are hex strings of unit, function and data, without the TCP header or the serial
// checksum. "0103000a0003" is unit 1, function 03, first register 0x000a = 10, count 3. The order
// of the list is the order on the wire.
void tst_ModbusTransport::blockSplitting_data()
{
    QTest::addColumn<QJsonArray>("variables");
    QTest::addColumn<bool>("toDevice");
    QTest::addColumn<QStringList>("requests");

    const QString us = QStringLiteral("ushort");
    QTest::newRow("three contiguous in one read")
            << run(10, 3, false) << false << QStringList { "0103000a0003" };
    // The variables come as 10, 12, 11. Only after sorting do they form one gapless run, so they
    // are still fetched by one request for three registers.
    QTest::newRow("sorted by register")
            << QJsonArray { variable("c", us, 10), variable("a", us, 12), variable("b", us, 11) } << false
            << QStringList { "0103000a0003" };
    QTest::newRow("a gap splits")
            << QJsonArray { variable("a", us, 10), variable("b", us, 12) } << false
            << QStringList { "0103000a0001", "0103000c0001" };
    QTest::newRow("two servers split")
            << QJsonArray { variable("a", us, 10, server(1)), variable("b", us, 10, server(2)) } << false
            << QStringList { "0103000a0001", "0203000a0001" };
    // Registers 10 and 11 are neighbours by number but belong to different tables, holding
    // registers read with 03 and input registers read with 04, so one request cannot cover both.
    QTest::newRow("two register types split")
            << QJsonArray { variable("a", us, 10), variable("b", us, 11, regType(3)) } << false
            << QStringList { "0103000a0001", "0104000b0001" };
    QTest::newRow("40 reads: 32 and 8")
            << run(0, 40, false) << false << QStringList { "010300000020", "010300200008" };
    // The limit of 32 closes a block that has reached it; the width of the next variable is not
    // counted beforehand. With 31 registers taken the float still joins and the read asks for 31 +
    // 2 = 33 = 0x21 registers. A multi-register value is thus kept within one request.
    QTest::newRow("31 registers take a float")
            << run(0, 31, false) + QJsonArray { variable("z", "float", 31) } << false
            << QStringList { "010300000021" };
    QTest::newRow("bool from coils") << QJsonArray { variable("b", "bool", 5) } << false
                                     << QStringList { "010100050001" };
    QTest::newRow("bool with regType 0 from coils")
            << QJsonArray { variable("b", "bool", 5, regType(0)) } << false << QStringList { "010100050001" };
    QTest::newRow("discrete inputs") << QJsonArray { variable("b", "bool", 7, regType(1)) } << false
                                     << QStringList { "010200070001" };
    // For this register type the number itself is the function code of the read, 69 = 0x45,
    // followed by start and count as in an ordinary register read. Writes of the same type use
    // 0x47.
    QTest::newRow("regType 69 read is raw 0x45")
            << QJsonArray { variable("a", us, 0x50, server(5, regType(69))),
                            variable("b", us, 0x51, server(5, regType(69))) }
            << false << QStringList { "054500500002" };

    // Writes are cut at 16 registers, half the read limit. "01100000001020" is unit 1, function
    // 0x10, start 0, count 0x10 = 16 and 0x20 = 32 bytes of data to follow. The last block has 8
    // registers and so 0x10 = 16 bytes.
    QTest::newRow("40 writes: 16, 16 and 8")
            << run(0, 40, true) << true
            << QStringList { "01100000001020" + words(0, 16), "01100010001020" + words(16, 16),
                             "01100020000810" + words(32, 8) };
    // The write limit works as the read limit does: 15 registers are below 16, so the float still
    // joins. That makes 17 = 0x11 registers and 0x22 = 34 bytes, ending in 3f800000 for 1.0.
    QTest::newRow("15 registers take a float")
            << run(0, 15, true) + QJsonArray { variable("z", "float", 15, {}, 1.0) } << true
            << QStringList { "01100000001122" + words(0, 15) + "3f800000" };
    // A block of a single register uses function 06, which carries the value directly, with
    // neither count nor byte count.
    QTest::newRow("one register written alone")
            << QJsonArray { variable("a", us, 10, {}, 7) } << true << QStringList { "0106000a0007" };
    // Function 05 sends a coil that is on as ff00, not as 0001.
    QTest::newRow("one coil") << QJsonArray { variable("b", "bool", 5, {}, true) } << true
                              << QStringList { "01050005ff00" };
    // Function 0x0f packs coils into bits, the first coil lowest. On at 5 and off at 6 gives the
    // byte 01 after the count 2 and the byte count 1.
    QTest::newRow("two coils")
            << QJsonArray { variable("b", "bool", 5, {}, true), variable("c", "bool", 6, {}, false) } << true
            << QStringList { "010f0005000201" "01" };
    // The raw write is laid out like function 0x10: start 0x0100, count 2, 4 bytes, then the
    // values 1 and 0x203 as 0001 and 0203.
    QTest::newRow("regType 69 write is raw 0x47")
            << QJsonArray { variable("a", us, 0x100, regType(69), 1), variable("b", us, 0x101, regType(69), 0x203) }
            << true << QStringList { "0147010000020400010203" };
}

void tst_ModbusTransport::blockSplitting()
{
    QFETCH(QJsonArray, variables);
    QFETCH(bool, toDevice);
    QFETCH(QStringList, requests);

    TransportHarness h;
    QVERIFY(h.load(variables, host));
    h.source.sync(toDevice ? QStringLiteral("to") : QStringLiteral("from"), QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    // The list is compared whole, so an additional, missing or reordered request fails the row
    // just as a wrong one does. The check after it makes sure that several blocks still give one
    // end and not one each.
    QCOMPARE(frames(m_device.requests()), requests);
    QVERIFY(h.noEndPending());
}

void tst_ModbusTransport::codecsOnTheWire_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("read");

    // Adjacent literals are one string to the compiler, and the cut here falls inside a byte:
    // joined they read 0110 0064 0002 04 3f800000. That is register 100 = 0x64, two registers,
    // four bytes. The read column is the request that fetches the same registers back.
    QTest::newRow("float 1.0") << "float" << QVariant(1.0) << "0110006400020" "43f800000" << "010300640002";
    QTest::newRow("float -0.5") << "float" << QVariant(-0.5) << "0110006400020" "4bf000000" << "010300640002";
    QTest::newRow("int -2") << "int" << QVariant(-2) << "0110006400020" "4fffffffe" << "010300640002";
    QTest::newRow("uint") << "uint" << QVariant(0x12345678u) << "011000640002041234" "5678" << "010300640002";
    QTest::newRow("char -1") << "char" << QVariant(-1) << "01060064ffff" << "010300640001";
    // -300 as 16 bits is 65536 - 300 = 65236 = 0xfed4. One register, so function 06 is expected.
    QTest::newRow("short -300") << "short" << QVariant(-300) << "01060064fed4" << "010300640001";
    QTest::newRow("uchar 200") << "uchar" << QVariant(200) << "0106006400c8" << "010300640001";
    QTest::newRow("qlonglong -2") << "qlonglong" << QVariant(qint64(-2))
                                  << "01100064000408ffffffffffff" "fffe" << "010300640004";
    QTest::newRow("double -1.0") << "double" << QVariant(-1.0)
                                 << "01100064000408bff0000000000000" << "010300640004";
}

// A value written and read back: the words on the wire, high word first, and the value again.
void tst_ModbusTransport::codecsOnTheWire()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, write);
    QFETCH(QString, read);

    TransportHarness h;
    QVERIFY(h.load({ variable("x", type, 100, {}, QJsonValue::fromVariant(value)) }, host));
    Variable *x = h.variable("x");
    // Kept before the exchange, because the read-back stores into the same Variable. It is also
    // the value in the variable's own type, after its way through JSON.
    const QVariant written = x->value();
    QVERIFY(h.writeAndReadBack(QStringLiteral("x")));

    QCOMPARE(frames(m_device.requests()), (QStringList { write, read }));
    QCOMPARE(x->value(), written);
    QCOMPARE(x->error(), 0);
}

void tst_ModbusTransport::rawBlockReadAndWrite()
{
    // Four bytes are two registers from 0x50 on: 0x1234 for a at 0x50 and 0x5678 for b at 0x51.
    QVERIFY(m_device.setBlock(0x50, QByteArray::fromHex("12345678")));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 0x50, server(5, regType(69))),
                     variable("b", "ushort", 0x51, server(5, regType(69))),
                     variable("c", "ushort", 0x100, regType(69), 1), variable("d", "ushort", 0x101, regType(69), 0x203) },
                   host));

    h.source.syncFrom(QStringLiteral("modbus"), QStringList { "a", "b" });
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(h.variable("a")->value(), QVariant::fromValue<ushort>(0x1234));
    QCOMPARE(h.variable("b")->value(), QVariant::fromValue<ushort>(0x5678));

    h.source.syncTo(QStringLiteral("modbus"), QStringList { "c", "d" });
    QUORVEL_COMPARE_END(h, true);
    // Asks the device for its block memory, so the write is checked where it arrived and not only
    // as a frame. Two registers from 0x100 are the four bytes 00 01 02 03.
    const QJsonObject block = m_device.command(
            { { "cmd", "block" }, { "address", 0x100 }, { "count", 2 } });
    QCOMPARE(block.value(QStringLiteral("hex")).toString(), QStringLiteral("00010203"));
    QCOMPARE(frames(m_device.requests()), (QStringList { "054500500002", "0147010000020400010203" }));
}

// The block functions' answers say nothing but their length: one of another length than the
// read asked for is some other request's, and its words are shown under no name.
void tst_ModbusTransport::blockAnswerOfAnotherLengthIsRefused_data()
{
    // The answers start with the function 0x45 and a byte count. The read asks for two registers,
    // so the count should be 04; the rows give 06, 02 and 03, each with as many bytes as it
    // announces. The answers are well formed in themselves and only disagree with the request.
    QTest::addColumn<QString>("answer");
    QTest::newRow("a register more") << "4506111122223333";
    QTest::newRow("a register less") << "45021111";
    QTest::newRow("an odd length") << "4503111122";
}

void tst_ModbusTransport::blockAnswerOfAnotherLengthIsRefused()
{
    QFETCH(QString, answer);
    TransportHarness h;
    // Both variables start at 7, a value that occurs in none of the answers, so any word taken
    // over from a refused one would be noticed.
    QVERIFY(h.load({ variable("a", "ushort", 0x50, server(5, regType(69)), 7),
                     variable("b", "ushort", 0x51, server(5, regType(69)), 7) },
                   host));
    QVERIFY(m_device.fault({ { "kind", "pdu" }, { "hex", answer } }));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Block answer .* does not answer a read of 2 registers")));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    for (const char *name : { "a", "b" }) {
        Variable *v = h.variable(QLatin1String(name));
        QCOMPARE(v->value(), QVariant::fromValue<ushort>(7));
        QCOMPARE(v->errorString(), QStringLiteral("The response does not match the request."));
        QVERIFY(v->error() != 0);
    }
}

void tst_ModbusTransport::valueChangeOnlyWhenRead()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 5 }));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, {}, 0) }, host));
    QSignalSpy changes(h.variable("a"), &Variable::valueChange);
    QSignalSpy dataChanges(&h.source, &DataSource::dataChanged);

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    // The first read changes 0 to 5 and signals. The second brings 5 again and stays silent, for
    // the variable as well as for the data source.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(dataChanges.count(), 1);
    QCOMPARE(dataChanges.at(0), (QVariantList { "a", QVariant::fromValue<ushort>(5) }));

    // A write confirms the value each time, changed or not.
    h.source.syncTo(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    h.source.syncTo(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    // One change from the two reads and one from each of the two writes.
    QCOMPARE(changes.count(), 3);
}

void tst_ModbusTransport::exceptionAnswer()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, {}, 7), variable("b", "ushort", 11, {}, 7),
                     variable("c", "ushort", 12, {}, 7) },
                   host));
    // Registers 10 to 12 are one block, so a single refused request has to mark all three
    // variables. The exception code of the answer becomes their error() and is appended to the
    // error text.
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 2 } }));

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    for (const char *name : { "a", "b", "c" }) {
        Variable *v = h.variable(QLatin1String(name));
        QCOMPARE(v->error(), 2);
        QCOMPARE(v->errorString(), QStringLiteral("Modbus Exception Response.2"));
        QCOMPARE(v->value(), QVariant::fromValue<ushort>(7));
    }
    QCOMPARE(h.transport->errorString(), QStringLiteral("Modbus Exception Response.2"));
}

void tst_ModbusTransport::timeOut()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, {}, 7), variable("b", "ushort", 11, {}, 7),
                     variable("c", "ushort", 12, {}, 7) },
                   host));
    h.transport->setLinkTiming(1000, 150, 1);
    // Two silences, as the request is sent twice. With only one, the resend would be answered and
    // the synchronisation would succeed.
    QVERIFY(m_device.fault({ { "kind", "silence" }, { "count", 2 } }));

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    for (const char *name : { "a", "b", "c" }) {
        Variable *v = h.variable(QLatin1String(name));
        // The reply's own error, not the client's (which has none after a time-out).
        QCOMPARE(v->error(), int(QModbusDevice::TimeoutError));
        QCOMPARE(v->errorString(), QStringLiteral("Request timeout."));
        QCOMPARE(v->value(), QVariant::fromValue<ushort>(7));
    }
    // The request and its one resend.
    QCOMPARE(frames(m_device.requests()), (QStringList { "0103000a0003", "0103000a0003" }));
}

void tst_ModbusTransport::failedBlockFailsTheSynchronisation()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 9 }));
    TransportHarness h;
    // The gap between 10 and 20 makes two requests. The fault meets only the first, so a fails
    // with code 4, while b is still asked for at 0x14 = 20 and gets its 9: a failed read does not
    // hold up the blocks after it, unlike a failed write.
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 20) }, host));
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 4 } }));

    h.source.syncFrom(QStringLiteral("modbus"));
    // The last variable handled had no error, yet the first block failed.
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(h.variable("a")->error(), 4);
    QCOMPARE(h.variable("b")->error(), 0);
    QCOMPARE(h.variable("b")->value(), QVariant::fromValue<ushort>(9));
    QCOMPARE(frames(m_device.requests()), (QStringList { "0103000a0001", "010300140001" }));

    // The flag belongs to that synchronisation only.
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);
}

// A save goes out request by request: the first the device refuses, or leaves unanswered,
// stops the rest, and the report says what became of each.
void tst_ModbusTransport::writeStopsAtItsFirstFailure_data()
{
    QTest::addColumn<QString>("fault"); // "exception" or "silence"; empty: none
    QTest::addColumn<int>("at"); // the request it meets
    QTest::addColumn<QStringList>("outcomes");
    const QStringList requests { QStringLiteral("01050001"), QStringLiteral("011007d0"), QStringLiteral("011007e0") };
    QTest::newRow("all taken") << QString() << 0 << QStringList { "written", "written", "written" };
    // An exception tells that the device refused the request, so the outcome is "refused". Silence
    // leaves open whether the device took the values, so it is "unconfirmed". Requests after
    // either one are "unsent".
    for (const QString &fault : { QStringLiteral("exception"), QStringLiteral("silence") }) {
        const QString failed = fault == QLatin1String("exception") ? QStringLiteral("refused") : QStringLiteral("unconfirmed");
        QTest::addRow("%s at the first", qPrintable(fault)) << fault << 0 << QStringList { failed, "unsent", "unsent" };
        QTest::addRow("%s at the middle", qPrintable(fault)) << fault << 1 << QStringList { "written", failed, "unsent" };
        QTest::addRow("%s at the last", qPrintable(fault)) << fault << 2 << QStringList { "written", "written", failed };
    }
}

void tst_ModbusTransport::writeStopsAtItsFirstFailure()
{
    QFETCH(QString, fault);
    QFETCH(int, at);
    QFETCH(QStringList, outcomes);
    // What identifies each request once the unit is cut off: function and start. These are the
    // coil at 1, registers from 2000 = 0x7d0 and registers from 2016 = 0x7e0.
    const QStringList prefixes { QStringLiteral("050001"), QStringLiteral("1007d0"), QStringLiteral("1007e0") };
    // A coil, then 26 registers: three requests.
    QJsonArray variables { variable("c", "bool", 1, {}, true) };
    // At 16 registers a request the 26 split into 16 and 10, that is 2000 to 2015 and 2016 to
    // 2025.
    for (int i = 0; i < 26; ++i)
        variables.append(variable(QStringLiteral("r%1").arg(i), QStringLiteral("ushort"), 2000 + i, {}, i + 1));
    TransportHarness h;
    QVERIFY(h.load(variables, host));
    h.transport->setLinkTiming(1000, 150, 1);
    QSignalSpy failures(&h.source, &DataSource::writeFailed);
    if (!fault.isEmpty())
        QVERIFY(m_device.fault({ { "kind", fault }, { "code", 4 }, { "prefix", prefixes.at(at) }, { "count", 2 } }));

    h.source.syncTo(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, fault.isEmpty());
    const QVariantList report = h.source.writeReport(QStringLiteral("modbus"));
    QCOMPARE(report.size(), 3);
    const QList<QList<int>> ranges { { 1, 1 }, { 2000, 2015 }, { 2016, 2025 } };
    for (int i = 0; i < 3; ++i) {
        const QVariantMap request = report.at(i).toMap();
        QCOMPARE(request.value("kind").toString(), i == 0 ? QStringLiteral("coils") : QStringLiteral("registers"));
        QCOMPARE(request.value("first").toInt(), ranges.at(i).at(0));
        QCOMPARE(request.value("last").toInt(), ranges.at(i).at(1));
        QCOMPARE(request.value("outcome").toString(), outcomes.at(i));
        QCOMPARE(request.value("names").toStringList().size(), i == 0 ? 1 : ranges.at(i).at(1) - ranges.at(i).at(0) + 1);
    }
    // Nothing after the failed request went out.
    QStringList sent;
    // A silent request appears twice in the log because of its resend, so equal neighbours are
    // counted once. mid(2, 6) drops the two digits of the unit and keeps function and start, the
    // form used in prefixes.
    for (const QString &frame : frames(m_device.requests())) {
        const QString head = frame.mid(2, 6);
        if (sent.isEmpty() || sent.last() != head)
            sent.append(head);
    }
    QCOMPARE(sent, prefixes.mid(0, fault.isEmpty() ? 3 : at + 1));
    // Each variable not written hears of it once, as unconfirmed where it went out.
    QTRY_COMPARE(failures.size(), fault.isEmpty() ? 0 : int(variables.size()) - (at == 0 ? 0 : at == 1 ? 1 : 17));
    for (const QList<QVariant> &failure : std::as_const(failures)) {
        const bool inFailed = report.at(at).toMap().value("names").toStringList().contains(failure.at(0).toString());
        // The last argument of writeFailed tells whether the value may have arrived nonetheless.
        // It is true only for the variables of the silent request itself; those that were refused
        // or not sent at all get false.
        QCOMPARE(failure.at(2).toBool(), inFailed && fault == QLatin1String("silence"));
    }
    // A stop forgets it.
    h.source.syncStop(QStringLiteral("modbus"));
    QVERIFY(h.source.writeReport(QStringLiteral("modbus")).isEmpty());
}

// Two writes asked together: the refusal of the first one's request stops its own rest,
// not the other write.
void tst_ModbusTransport::writesStopOnlyThemselves()
{
    TransportHarness h;
    QVERIFY(h.load(run(10, 20, true) + QJsonArray { variable("z", "ushort", 40, {}, 5) }, host));
    // Aims at function 0x10 from register 10, the first half of the first write. Its 20 registers
    // would need a second request for the remaining 4, and that one must not appear in the log.
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 4 }, { "prefix", "10000a" } }));
    QStringList first;
    for (int i = 10; i < 30; ++i)
        first.append(QStringLiteral("v%1").arg(i));
    h.source.syncTo(QStringLiteral("modbus"), first);
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("z"));
    // The two writes share one end, which is false because of the first one's refusal, although z
    // at 40 = 0x28 was written.
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(frames(m_device.requests()), (QStringList { "0110000a0010" + QStringLiteral("20") + words(10, 16), "010600280005" }));
    QCOMPARE(m_device.table(QStringLiteral("holding"), 40, 1), QList<int> { 5 });
    // The report is the last write's.
    const QVariantList report = h.source.writeReport(QStringLiteral("modbus"));
    QCOMPARE(report.size(), 1);
    QCOMPARE(report.at(0).toMap().value("outcome").toString(), QStringLiteral("written"));
    QCOMPARE(report.at(0).toMap().value("first").toInt(), 40);
}

void tst_ModbusTransport::successClearsTheError()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    Variable *a = h.variable("a");
    QSignalSpy errorChanges(a, &Variable::errorChange);
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 3 } }));

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(a->error(), 3);
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(a->error(), 0);
    QCOMPARE(a->errorString(), QString());
    // One change from 0 to 3 with the refused read and one back to 0 with the good one.
    QCOMPARE(errorChanges.count(), 2);
}

void tst_ModbusTransport::removedVariableIsSkipped()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 1, 2, 3 }));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 11), variable("c", "ushort", 12) },
                   host));

    h.source.syncFrom(QStringLiteral("modbus"));
    // Removed while its read is still under way: syncFrom() has returned, but the answer is
    // handled later. The request still covers three registers, so c has to be taken from the third
    // word and not from the second, where it would get 2 instead of 3.
    h.source.removeFromObj({ { "data", QVariantList { QVariantMap { { "name", "b" } } } } });
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(h.variable("a")->value(), QVariant::fromValue<ushort>(1));
    QCOMPARE(h.variable("c")->value(), QVariant::fromValue<ushort>(3));

    // Nothing of it is left waiting: the next synchronisation goes out and ends.
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    // With b gone there is a gap at 11, and the second synchronisation needs two requests, for 10
    // and for 12.
    QCOMPARE(frames(m_device.requests()), (QStringList { "0103000a0003", "0103000a0001", "0103000c0001" }));
}

// No answer can come here, so the connection error itself has to end the synchronisation.
// Otherwise it would stay open, and a later one could join it instead of connecting afresh.
void tst_ModbusTransport::refusedConnectionEnds()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, silentHost));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QVERIFY2(h.transport->errorString().startsWith(QLatin1String("TCP socket error")),
             qPrintable(h.transport->errorString()));

    // The next one tries again, and ends again.
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QVERIFY(h.noEndPending());
}

// A TCP connection to a broadcast address fails inside the connect call (no route): the
// client is unconnected again before the call returns, and no later state change comes.
void tst_ModbusTransport::connectionGivenUpWithinTheCallEnds()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, QStringLiteral("255.255.255.255")));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QVERIFY2(h.transport->errorString().startsWith(QLatin1String("TCP socket error")),
             qPrintable(h.transport->errorString()));

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QVERIFY(h.noEndPending());
}

void tst_ModbusTransport::missingSerialPortEndsAtOnce()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }));
    h.transport->setPort(QStringLiteral("/nonexistent/quorvel-tty"));
    h.source.syncFrom(QStringLiteral("modbus"));
    // Checked straight after the call, with no event loop in between: a port that cannot be opened
    // is reported from within syncFrom(). Callers must be ready for the end to come before the
    // call returns.
    QCOMPARE(h.ends.count(), 1);
    QUORVEL_COMPARE_END(h, false);
    QVERIFY2(h.transport->errorString().startsWith(QLatin1String("Connect failed: ")),
             qPrintable(h.transport->errorString()));
}

void tst_ModbusTransport::requestThatCannotBeSentEnds()
{
    TransportHarness h;
    // Input registers cannot be written.
    QVERIFY(h.load({ variable("a", "ushort", 10, regType(3), 1), variable("b", "ushort", 20, {}, 2) }, host));
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("a"));
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(h.transport->errorString(), QStringLiteral("Read error: Invalid Modbus request."));

    // What could not be sent is not sent later with another synchronisation.
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);
    // Only b at 20 = 0x14 was sent. A request for a left in the queue would have gone out together
    // with it.
    QCOMPARE(frames(m_device.requests()), QStringList { "010600140002" });
}

// A variable of a type nobody knows holds no value: writing it would send a made-up 0.
void tst_ModbusTransport::unknownTypeIsNotWritten()
{
    TransportHarness h;
    // Expected messages have to be announced before the call that logs them; this one comes from
    // loading, the two further down from the synchronisation.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("unknown type \"word\"")));
    QVERIFY(h.load({ variable("a", "word", 10, {}, 7), variable("b", "ushort", 11, {}, 8) }, host));
    // 0 is QMetaType::UnknownType.
    QCOMPARE(h.variable("a")->dataType(), 0);
    QTest::ignoreMessage(QtWarningMsg, "Variable a is not written: тип значения неизвестен");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("synchronisation failed")));
    QSignalSpy unwritten(&h.source, &DataSource::writeFailed);
    h.source.syncTo(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    // Without a, b is a block of its own: function 06, register 0x0b = 11, value 8. One variable
    // that cannot be written makes the end false but does not keep the others from going out.
    QCOMPARE(frames(m_device.requests()), QStringList { "0106000b0008" });
    // Its writer hears why, and that it surely did not go out.
    QTRY_COMPARE(unwritten.count(), 1);
    QCOMPARE(unwritten.at(0), (QVariantList { "a", "тип значения неизвестен", false }));

    // Read, it stays without a value, and the rest of its block is read.
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 5, 6 }));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    QVERIFY(!h.variable("a")->valid());
    QCOMPARE(h.variable("b")->value(), QVariant::fromValue<ushort>(6));
}

void tst_ModbusTransport::oneConnectionWhileConnecting()
{
    // The device is shared with the tests before, so its event list may already hold connections.
    // Only the difference counts.
    const int connectionsBefore = countOf(m_device.events(), QStringLiteral("connected"));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 20) }, host));

    // The second joins the first, which is still connecting: one exchange, one end.
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    // Called without returning to the event loop, so the connection asked for by the first call
    // cannot be up yet. A second connection attempt here would be seen in the count below.
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);
    // On the open link without a new connection; no stray end came in between.
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    QUORVEL_COMPARE_END(h, true);
    QVERIFY(h.noEndPending());

    QCOMPARE(frames(m_device.requests()), (QStringList { "0103000a0001", "010300140001", "0103000a0001" }));
    QCOMPARE(countOf(m_device.events(), QStringLiteral("connected")) - connectionsBefore, 1);
}

void tst_ModbusTransport::stopForgetsLateAnswers()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 20) }, host));
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 300 } }));

    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    // Waits until the device has the request. The stop then falls into the 300 ms in which the
    // answer is still owed, and not before anything was sent.
    QTRY_COMPARE(m_device.requests().size(), 1);
    h.source.syncStop(QStringLiteral("modbus"));

    // The stopped exchange ends nothing: the one end is this synchronisation's.
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);
    QVERIFY(h.noEndPending());
    QCOMPARE(h.ends.count(), 1);
}

void tst_ModbusTransport::emptyListEndsAtOnce()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    QTest::ignoreMessage(QtWarningMsg, "Пустой список переменных");
    // An explicit empty list is not the same as no list: without the second argument all variables
    // are read. Here nothing is to be done, and the end comes within the call, with false and
    // without a request.
    h.source.syncFrom(QStringLiteral("modbus"), QVariantList());
    QCOMPARE(h.ends.count(), 1);
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(h.transport->errorString(), QStringLiteral("Пустой список переменных"));
    QVERIFY(m_device.requests().isEmpty());
}

void tst_ModbusTransport::tcpLinkSettings()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    QCOMPARE(h.transport->baudrate(), 9600);
    QCOMPARE(h.transport->parity(), 2);
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);

    // The client is found as a child of the transport, by its type. It is looked up after a
    // synchronisation, when the link has been set up and used.
    auto *client = h.transport->findChild<QModbusTcpClient *>();
    QVERIFY(client);
    QCOMPARE(client->timeout(), 3000);
    QCOMPARE(client->numberOfRetries(), 3);
    QCOMPARE(client->connectionParameter(QModbusDevice::NetworkPortParameter).toInt(), 502);
    QCOMPARE(client->connectionParameter(QModbusDevice::NetworkAddressParameter).toString(), host);

    h.source.syncStop(QStringLiteral("modbus"));
    // Read without waiting, so the connection has to be closed by the time syncStop() returns.
    QCOMPARE(client->state(), QModbusDevice::UnconnectedState);
}

void tst_ModbusTransport::rtuLink()
{
    // The high word comes first over serial too: 0xFFFF, 0xFFFE is the int -2.
    QVERIFY(m_rtuDevice.setTable(QStringLiteral("holding"), 10, { 0xFFFF, 0xFFFE }));
    QVERIFY(m_rtuDevice.setBlock(0x50, QByteArray::fromHex("0102")));
    TransportHarness h;
    // Loaded without a host, which leaves the transport on its serial link; the port is set
    // separately below.
    QVERIFY(h.load({ variable("i", "int", 10, server(3)), variable("r", "ushort", 0x50, server(3, regType(69))),
                     variable("w", "float", 30, server(3), 1.0) }));
    h.transport->setPort(m_pty.first());

    h.source.syncFrom(QStringLiteral("modbus"), QStringList { "i", "r" });
    QUORVEL_COMPARE_END(h, true);
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("w"));
    QUORVEL_COMPARE_END(h, true);

    QCOMPARE(h.variable("i")->value(), QVariant(-2));
    QCOMPARE(h.variable("r")->value(), QVariant::fromValue<ushort>(0x0102));
    // Three frames to unit 3: two registers from 10, one raw register from 0x50, and the float at
    // 30 = 0x1e. Different functions keep the two reads apart.
    QCOMPARE(frames(m_rtuDevice.requests(), false),
             (QStringList { "0303000a0002", "034500500001", "0310001e0002043f800000" }));

    // findChild() also matches derived classes, so the base class is enough to find the serial
    // client.
    auto *client = h.transport->findChild<QModbusClient *>();
    // The device's second, and 95.1 ms for the longest exchange (a read of 35 registers:
    // 8 bytes out, 75 back, 11 bits each) on the wire at 9600 baud.
    QCOMPARE(client->timeout(), 1096);
    QCOMPARE(client->numberOfRetries(), 3);
    QCOMPARE(client->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt(), 9600);
    QCOMPARE(client->connectionParameter(QModbusDevice::SerialParityParameter).toInt(), 2);
    QCOMPARE(client->connectionParameter(QModbusDevice::SerialDataBitsParameter).toInt(), 8);
    QCOMPARE(client->connectionParameter(QModbusDevice::SerialStopBitsParameter).toInt(), 1);
}

// Unit 0 is the Modbus broadcast address, and devices do not answer it. The write has to count as
// done without a reply, and must not be resent for want of one: the log shows it once, followed
// directly by the write to unit 3.
void tst_ModbusTransport::rtuBroadcastWriteGoesOutOnce()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, server(0), 5), variable("b", "ushort", 20, server(3), 6) }));
    h.transport->setPort(m_pty.first());

    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("a"));
    QUORVEL_COMPARE_END(h, true);
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(frames(m_rtuDevice.requests(), false), (QStringList { "0006000a0005", "030600140006" }));
    QCOMPARE(m_rtuDevice.table(QStringLiteral("holding"), 10, 1), QList<int> { 5 });
}

// The limit within which a synchronisation ends is a net for a transport that never ends:
// honest work, a device that answers nothing on several blocks, resends and the owed answers
// included, ends by itself well within it.
void tst_ModbusTransport::silentDeviceEndsWithinTheLimit_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("serial") << true;
    QTest::newRow("TCP") << false;
}

void tst_ModbusTransport::silentDeviceEndsWithinTheLimit()
{
    QFETCH(bool, serial);
    SimDevice &device = serial ? m_rtuDevice : m_device;
    TransportHarness h;
    // Registers 10 apart make four separate blocks, so the time-outs add up: four requests, each
    // with its resend.
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 20), variable("c", "ushort", 30),
                     variable("d", "ushort", 40) },
                   serial ? QString() : host));
    if (serial)
        h.transport->setPort(m_pty.first());
    h.transport->setLinkTiming(100, 100, 1);
    // Far more silences than requests, so that nothing in the run gets an answer.
    QVERIFY(device.fault({ { "kind", "silence" }, { "count", 100 } }));
    QElapsedTimer clock;
    clock.start();
    h.source.syncFrom(QStringLiteral("modbus"));
    const int limit = h.source.endLimit(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    // Twice the time taken has to stay below the limit, which leaves a margin of half of it for
    // slower machines.
    QVERIFY2(clock.elapsed() * 2 < limit, qPrintable(QStringLiteral("%1 of %2 ms").arg(clock.elapsed()).arg(limit)));
    // d is in the last block. Its time-out shows that the run went through all blocks and was not
    // cut short at the first.
    QCOMPARE(h.variable("d")->error(), int(QModbusDevice::TimeoutError));
}

// A request that goes unanswered through its resends has the TCP connection made anew, which
// ends the requests still waiting on it. They had no answer either: that is what their
// variables and the write's report say, not that the connection closed.
void tst_ModbusTransport::requestsEndedByAnotherTimeOutTellOfIt_data()
{
    QTest::addColumn<bool>("write");
    QTest::newRow("read") << false;
    QTest::newRow("write") << true;
}

void tst_ModbusTransport::requestsEndedByAnotherTimeOutTellOfIt()
{
    QFETCH(bool, write);
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("d", "ushort", 40, {}, 4) }, host));
    h.transport->setLinkTiming(1000, 300, 1);
    QVERIFY(m_device.fault({ { "kind", "silence" }, { "count", 100 } }));
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    // Sent after a's resend, d has its own time-out still to come when a gives up.
    QTRY_COMPARE_WITH_TIMEOUT(m_device.requests().size(), 2, 10000);
    if (write)
        h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("d"));
    else
        h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("d"));
    // Both joined one exchange, and it ends once.
    QUORVEL_COMPARE_END(h, false);
    for (const char *name : { "a", "d" }) {
        Variable *v = h.variable(QLatin1String(name));
        QCOMPARE(v->error(), int(QModbusDevice::TimeoutError));
        QCOMPARE(v->errorString(), QStringLiteral("Request timeout."));
    }
    if (write) {
        const QVariantList report = h.source.writeReport(QStringLiteral("modbus"));
        // The report covers the write alone; the read of a, which failed in the same exchange, has
        // no entry.
        QCOMPARE(report.size(), 1);
        QCOMPARE(report.at(0).toMap().value("outcome").toString(), QStringLiteral("unconfirmed"));
        QCOMPARE(report.at(0).toMap().value("error").toString(), QStringLiteral("Request timeout."));
    }
    QVERIFY(h.noEndPending());
}

// Gives the tests a QCoreApplication, whose event loop the sockets and the serial port need,
// without requiring a display. The .moc file has to be included because the Q_OBJECT class is
// defined in a source file.
QTEST_GUILESS_MAIN(tst_ModbusTransport)
#include "tst_modbustransport.moc"
