/*
 * Tests the request handling of a Modbus server without any line: a request given in hex goes
 * straight to processRequest(), and the response is compared in hex. Each test and data row starts
 * with a new server filled from standardMap(), not connected unless the test connects it. The data
 * tables pin which exception wins when a request breaks several rules, and the other tests follow
 * state across calls: tables, options, counters, event log, restarts and device identification.
 * Where a counter or log entry would normally come from a transport, the test puts it there
 * through d().
 */
#include "qmodbusdeviceidentification.h"
#include "qmodbusserver.h"
#include "qmodbusserver_p.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A server without a transport: requests go straight to processRequest(), and
// opening and closing are counted, so that restarts can be seen.
class ProbeServer : public QModbusServer
{
public:
    // The base class receives the private object by reference, the usual Qt way of handing one in;
    // nothing here deletes it.
    ProbeServer() : QModbusServer(*new QModbusServerPrivate, nullptr) { }

    using QModbusServer::processRequest;
    using QModbusServer::readData;
    using QModbusServer::writeData;

    // Used to preset counters and log events, which no transport does here, and to read them back.
    QModbusServerPrivate *d() { return d_func(); }

    // The answer to a request given as hex (code byte first), as hex.
    QByteArray answer(const QByteArray &requestHex)
    {
        // The text must hold at least one byte, since the first is taken as the function code.
        const QByteArray bytes = QByteArray::fromHex(requestHex);
        QModbusRequest request;
        // The code is set as a received byte, so that 0x83, with its exception bit, or the invalid
        // 0x00 can be passed in as well.
        request.setReceivedCode(quint8(bytes.at(0)));
        request.setData(bytes.mid(1));
        const QModbusResponse response = processRequest(request);
        // An invalid response means that the server sends nothing, as after a switch to
        // listen-only mode.
        if (!response.isValid())
            return QByteArrayLiteral("none");
        // The code byte includes the exception bit: a refused 0x03 shows up as 83 followed by the
        // reason.
        return (QByteArray(1, char(response.codeByte())) + response.data()).toHex();
    }

    // Counts attempts, failed ones included.
    int opens = 0;
    int closes = 0;
    // Set after a successful connectDevice(), it makes the reopening step of a restart fail.
    bool openFails = false;

protected:
    bool open() override
    {
        ++opens;
        if (openFails)
            return false;
        // With no port to wait for, the state changes at once. connectDevice() and a restart both
        // depend on open() reaching ConnectedState.
        setState(ConnectedState);
        return true;
    }
    void close() override
    {
        ++closes;
        setState(UnconnectedState);
    }

private:
    // Declares the d_func() that d() calls, typed for the server's private class and reading
    // d_modbus.
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusServer)
};

using U = QModbusDataUnit;

// Coils 0..1999 off; discrete inputs 0..9 alternating from on; input registers
// 0..9 = 0x200 + i; holding registers 0..49 = 0x100 + i.
QModbusDataUnitMap standardMap()
{
    QModbusDataUnitMap map;
    map.insert(U::Coils, U(U::Coils, 0, 2000));
    QList<quint16> inputs;
    QList<quint16> inputRegisters;
    for (int i = 0; i < 10; ++i) {
        // 1 for even i and 0 for odd i, so inputs 0 to 7 pack into the byte 0x55, lowest address
        // in the lowest bit.
        inputs << quint16((i + 1) % 2);
        inputRegisters << quint16(0x200 + i);
    }
    map.insert(U::DiscreteInputs, U(U::DiscreteInputs, 0, inputs));
    map.insert(U::InputRegisters, U(U::InputRegisters, 0, inputRegisters));
    QList<quint16> holding;
    for (int i = 0; i < 50; ++i)
        holding << quint16(0x100 + i);
    map.insert(U::HoldingRegisters, U(U::HoldingRegisters, 0, holding));
    return map;
}

QModbusDeviceIdentification identification(const QList<QPair<int, QByteArray>> &objects)
{
    // The conformity level stays at its basic default; a test that needs extended objects raises
    // it itself.
    QModbusDeviceIdentification id;
    for (const auto &object : objects)
        id.insert(object.first, object.second);
    return id;
}
} // namespace

// Checks the protocol logic that does not depend on how frames arrive; counting received messages
// is left out, as processRequest() does not do it.
class tst_QModbusServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();

    void construction();
    void requests_data();
    void requests();
    void dataAccess();
    void dataWrittenOnlyOnChange();
    void optionDefaults();
    void setValue_data();
    void setValue();
    void readFifo_data();
    void readFifo();
    void exceptionStatus();
    void diagnostics_data();
    void diagnostics();
    void listenOnlyAndRestart();
    void restartFailure();
    void eventLog();
    void counterWraps();
    void deviceIdentification_data();
    void deviceIdentification();
    void identificationObjects();
    void privateFunctionsRefused();

private:
    std::unique_ptr<ProbeServer> m_server;
};

void tst_QModbusServer::init()
{
    // A new server each time, so that counters, options and written values cannot leak from one
    // data row into the next.
    m_server = std::make_unique<ProbeServer>();
    QVERIFY(m_server->setMap(standardMap()));
}

void tst_QModbusServer::construction()
{
    // Made here instead of using m_server, which already has tables from init().
    ProbeServer server;
    QCOMPARE(server.serverAddress(), 1);
    server.setServerAddress(-7); // stored as given
    QCOMPARE(server.serverAddress(), -7);
    QCOMPARE(server.state(), QModbusDevice::UnconnectedState);
    QVERIFY(!server.processesBroadcast());
    QVERIFY(server.d()->commEventLog.empty());
    for (quint16 counter : server.d()->counters)
        QCOMPARE(counter, quint16(0));
    // Without tables every request for data is an address error.
    QCOMPARE(server.answer("0300000001"), QByteArray("8302"));
}

void tst_QModbusServer::requests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("response");

    // The answer for 2000 coils that are off: 2000 / 8 = 250 bytes, so the byte count is 0xFA.
    const QByteArray none250 = QByteArray(250, '\0').toHex();
    QTest::newRow("2000 coils") << QByteArray("01000007d0") << "01fa" + none250;
    // One above the limit. Reason 03 stands for a bad value or length, 02 for a bad address.
    QTest::newRow("2001 coils") << QByteArray("01000007d1") << QByteArray("8103");
    QTest::newRow("0 coils") << QByteArray("0100000000") << QByteArray("8103");
    // The quantity 2000 is allowed, but coils 1 to 2000 end one past the table, so the reason is
    // 02.
    QTest::newRow("coils one past the end") << QByteArray("01000107d0") << QByteArray("8102");
    QTest::newRow("coils request too long") << QByteArray("010000000100") << QByteArray("8103");
    // Inputs 0, 2, 4 and 6 give 0x55, input 8 gives 0x01; unused bits of the last byte are 0.
    QTest::newRow("9 discrete inputs") << QByteArray("0200000009") << QByteArray("02025501");
    QTest::newRow("3 holding registers") << QByteArray("0300000003") << QByteArray("0306010001010102");
    // The table has just 50 registers, yet the reason is 03: the quantity is judged before the
    // address.
    QTest::newRow("126 holding registers") << QByteArray("030000007e") << QByteArray("8303");
    // 0x30 is 48, and 48 + 3 = 51 is more than the 50 registers.
    QTest::newRow("holding past the end") << QByteArray("0300300003") << QByteArray("8302");
    QTest::newRow("holding request too short") << QByteArray("03000003") << QByteArray("8303");
    // 0x83 is handled and answered as 0x03.
    QTest::newRow("exception bit ignored") << QByteArray("8300010001") << QByteArray("03020101");
    QTest::newRow("2 input registers") << QByteArray("0400080002") << QByteArray("040402080209");
    QTest::newRow("coil on") << QByteArray("050005ff00") << QByteArray("050005ff00");
    // Value and address are both wrong here. The 03 shows that the value is checked first.
    QTest::newRow("coil value 0x1234, no such coil") << QByteArray("05ffff1234") << QByteArray("8503");
    QTest::newRow("coil past the end") << QByteArray("050bb8ff00") << QByteArray("8502");
    QTest::newRow("single register") << QByteArray("06000abeef") << QByteArray("06000abeef");
    QTest::newRow("single register past the end") << QByteArray("0600640001") << QByteArray("8602");
    QTest::newRow("event counter") << QByteArray("0b") << QByteArray("0b00000000");
    QTest::newRow("event counter with data") << QByteArray("0b00") << QByteArray("8b03");
    // Six bytes without events: status, event count and message count, two bytes each.
    QTest::newRow("empty event log") << QByteArray("0c") << QByteArray("0c06000000000000");
    QTest::newRow("10 coils") << QByteArray("0f0000000a02cd01") << QByteArray("0f0000000a");
    // The byte count says 3 but two bytes follow.
    QTest::newRow("coils byte count not the rest") << QByteArray("0f0000000a03cd01")
                                                   << QByteArray("8f03");
    // The byte count matches the one byte that follows, but 16 coils need two.
    QTest::newRow("coils byte count not the quantity") << QByteArray("0f0000001001cd")
                                                       << QByteArray("8f03");
    QTest::newRow("0 coils written") << QByteArray("0f0000000000") << QByteArray("8f03");
    // 0x7B1 is 1969 coils, which need 247 (0xF7) bytes. The byte count is therefore right, and the
    // quantity, one above the limit of 1968, is what gets refused.
    QTest::newRow("0x7b1 coils written") << QByteArray("0f000007b1f7") + QByteArray(247, '\0').toHex()
                                         << QByteArray("8f03");
    // 0x7CF is 1999, the last coil, and two are asked for.
    QTest::newRow("coils written past the end") << QByteArray("0f07cf000201ff") << QByteArray("8f02");
    QTest::newRow("coils write too short") << QByteArray("0f00000001") << QByteArray("8f03");
    QTest::newRow("2 registers") << QByteArray("10000100020400070008") << QByteArray("1000010002");
    // Two registers need four bytes; the count and the data both say three.
    QTest::newRow("register byte count odd") << QByteArray("100001000203000700") << QByteArray("9003");
    // 124 registers with a matching 248 (0xF8) bytes, one register above the limit of 123.
    QTest::newRow("124 registers") << QByteArray("100000007cf8") + QByteArray(248, '\0').toHex()
                                   << QByteArray("9003");
    // 0x31 is 49, the last register, so the second one falls outside.
    QTest::newRow("registers past the end") << QByteArray("10003100020400070008") << QByteArray("9002");
    QTest::newRow("report server id") << QByteArray("11")
                                      << "11120aff" + QByteArray("Qt Modbus Server").toHex();
    // File records are not supported: reason 01, even for a well-formed request.
    QTest::newRow("read file record") << QByteArray("14070600040001000202") << QByteArray("9401");
    QTest::newRow("write file record") << QByteArray("150d06000400070003abcdef12")
                                       << QByteArray("9501");
    // The normal answer to a mask write repeats the request: address 4, AND mask 0xF2, OR mask
    // 0x25.
    QTest::newRow("mask write") << QByteArray("16000400f20025") << QByteArray("16000400f20025");
    QTest::newRow("mask write past the end") << QByteArray("16003200f20025") << QByteArray("9602");
    // Reads and writes registers 2 and 3. The answer holds the new values, so the write must come
    // before the read.
    QTest::newRow("read/write overlapping") << QByteArray("1700020002000200020434567890")
                                            << QByteArray("170434567890");
    // The read quantity 0x7C is refused with 03 before its range is compared with the table.
    QTest::newRow("read/write 124 read") << QByteArray("170000007c0002000204aaaabbbb")
                                         << QByteArray("9703");
    // Writes 0x7A = 122 registers, with the matching byte count 244 (0xF4), so that the quantity
    // is what fails.
    QTest::newRow("read/write 122 written")
            << QByteArray("1700000001000000" "7af4") + QByteArray(244, '\0').toHex()
            << QByteArray("9703");
    QTest::newRow("read/write byte count") << QByteArray("17000000010002000205aaaabbbb")
                                           << QByteArray("9703");
    // The read part is valid; a write range of 49 and 50 is enough to refuse the whole request.
    QTest::newRow("read/write write past the end") << QByteArray("1700000001003100020412341234")
                                                   << QByteArray("9702");
    QTest::newRow("mei 0x0d") << QByteArray("2b0d00") << QByteArray("ab01");
    // The read code and object number are missing, which is a length error and not an unknown
    // type.
    QTest::newRow("mei too short") << QByteArray("2b0e") << QByteArray("ab03");
    // No identification has been set on this server.
    QTest::newRow("identification missing") << QByteArray("2b0e0100") << QByteArray("ab04");
    // Code 0 is no function; with the exception bit it comes back as 0x80.
    QTest::newRow("invalid request") << QByteArray("00") << QByteArray("8001");
}

void tst_QModbusServer::requests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, response);
    QCOMPARE(m_server->answer(request), response);
}

void tst_QModbusServer::dataAccess()
{
    ProbeServer &server = *m_server;
    quint16 value = 0;
    // The last register: 0x100 + 49 = 0x131.
    QVERIFY(server.data(U::HoldingRegisters, 49, &value));
    QCOMPARE(value, quint16(0x131));
    QVERIFY(!server.data(U::HoldingRegisters, 50, &value));

    // A negative start address asks for the whole table.
    U whole(U::InputRegisters);
    QVERIFY(server.data(&whole));
    // The unit is filled in place: start address and count now describe the table that was found.
    QCOMPARE(whole.startAddress(), 0);
    QCOMPARE(whole.valueCount(), 10);

    U part(U::InputRegisters, 8, 2);
    QVERIFY(server.readData(&part));
    QCOMPARE(part.values(), (QList<quint16> { 0x208, 0x209 }));
    // 9 + 2 = 11 goes past the ten registers. A partly fitting range is refused instead of being
    // cut short.
    U over(U::InputRegisters, 9, 2);
    QVERIFY(!server.readData(&over));
    QVERIFY(!server.readData(nullptr));

    QVERIFY(server.setData(U::Coils, 1999, 1));
    QVERIFY(!server.setData(U::Coils, 2000, 1));
    QVERIFY(server.setData(U(U::HoldingRegisters, 48, QList<quint16> { 7, 8 })));
    // 0x30 is 48, so the request sees the two values just set through the API.
    QCOMPARE(server.answer("0300300002"), QByteArray("030400070008"));

    // Fewer values than the count: the rest are written as 0.
    U shortUnit(U::HoldingRegisters, 40, QList<quint16> { 9 });
    // Raises the count above the single value given, which makes register 41 part of the write
    // without a value for it.
    shortUnit.setValueCount(2);
    QVERIFY(server.writeData(shortUnit));
    QCOMPARE(server.answer("0300280002"), QByteArray("030400090000"));

    // A table that is missing or not valid refuses everything.
    QModbusDataUnitMap map;
    map.insert(U::Coils, U(U::Coils));
    QVERIFY(server.setMap(map));
    // The coil table is there but has no range.
    QVERIFY(!server.setData(U::Coils, 0, 1));
    QVERIFY(!server.data(U::HoldingRegisters, 0, &value));
    // A client sees the missing table as an address error.
    QCOMPARE(server.answer("0600000001"), QByteArray("8602"));
}

void tst_QModbusServer::dataWrittenOnlyOnChange()
{
    QSignalSpy written(m_server.get(), &QModbusServer::dataWritten);
    // These are the values the registers already hold: the write succeeds, but no signal is sent.
    QVERIFY(m_server->setData(U(U::HoldingRegisters, 2, QList<quint16> { 0x102, 0x103 })));
    QCOMPARE(written.count(), 0);
    QVERIFY(m_server->setData(U(U::HoldingRegisters, 2, QList<quint16> { 0x102, 0x999, 0x104 })));
    // One changed register out of three gives one signal, and it names the whole range written:
    // start 2, count 3.
    QCOMPARE(written.count(), 1);
    QCOMPARE(written.at(0).at(0).value<U::RegisterType>(), U::HoldingRegisters);
    QCOMPARE(written.at(0).at(1).toInt(), 2);
    QCOMPARE(written.at(0).at(2).toInt(), 3);

    // Requests write through the same path.
    QCOMPARE(m_server->answer("0f0000000a02cd01"), QByteArray("0f0000000a"));
    // Ten coils in one request still make one signal.
    QCOMPARE(written.count(), 2);
    QCOMPARE(written.at(1).at(0).value<U::RegisterType>(), U::Coils);
    QCOMPARE(written.at(1).at(2).toInt(), 10);
    // 0xCD 0x01: coils 0, 2, 3, 6, 7 and 8 on.
    QCOMPARE(m_server->answer("0100000010"), QByteArray("0102cd01"));
    QCOMPARE(m_server->answer("050001ff00"), QByteArray("050001ff00"));
    quint16 raw = 0;
    QVERIFY(m_server->data(U::Coils, 1, &raw));
    QCOMPARE(raw, quint16(0xFF00)); // a single write keeps the raw value
    // 07 is coils 0, 1 and 2 on. Coils 0 and 2 come from the earlier write, and coil 1 counts as
    // on because 0xFF00 is not 0.
    QCOMPARE(m_server->answer("0100000003"), QByteArray("010107"));
}

void tst_QModbusServer::optionDefaults()
{
    const ProbeServer server;
    // The position in the array is the option's number, so the order here must follow the option
    // values 0 to 7.
    const QVariant expected[] = { 0, 0, 0, 10, false, 10, 255, QByteArray("Qt Modbus Server") };
    for (int option = 0; option < 8; ++option) {
        const QVariant value = server.value(option);
        QCOMPARE(value, expected[option]);
        // Comparing variants may convert numbers, so the type is compared separately; callers see
        // int, bool or QByteArray.
        QCOMPARE(value.typeId(), expected[option].typeId());
    }
    // Has no default: it stays invalid until an identification is set.
    QVERIFY(!server.value(QModbusServer::DeviceIdentification).isValid());
    QVERIFY(!server.value(9).isValid());
    QVERIFY(!server.value(QModbusServer::UserOption).isValid());
}

void tst_QModbusServer::setValue_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QVariant>("stored");

    using S = QModbusServer;
    // Stands in the rows that are refused, where setValue() compares with the value held before
    // and does not use this column.
    const QVariant unchanged;
    // The value is kept with the type it was given, here unsigned.
    QTest::newRow("diagnostic register") << int(S::DiagnosticRegister) << QVariant(5u) << true << QVariant(5u);
    // Text is refused even where it could be converted to a number.
    QTest::newRow("diagnostic register text") << int(S::DiagnosticRegister) << QVariant(QStringLiteral("5"))
                                              << false << unchanged;
    // The status takes eight coils: 1992 + 8 = 2000 just fits the table, 1993 does not.
    QTest::newRow("status offset") << int(S::ExceptionStatusOffset) << QVariant(1992) << true << QVariant(1992);
    QTest::newRow("status offset past the coils") << int(S::ExceptionStatusOffset) << QVariant(1993)
                                                  << false << unchanged;
    // Given as unsigned but stored as int.
    QTest::newRow("busy") << int(S::DeviceBusy) << QVariant(0xFFFFu) << true << QVariant(0xFFFF);
    // The low 16 bits of -1 are 0xFFFF, the busy value.
    QTest::newRow("busy -1") << int(S::DeviceBusy) << QVariant(-1) << true << QVariant(0xFFFF);
    QTest::newRow("busy 1") << int(S::DeviceBusy) << QVariant(1) << false << unchanged;
    // The largest value that fits one byte; the next two rows fall outside on either side.
    QTest::newRow("delimiter 255") << int(S::AsciiInputDelimiter) << QVariant(255) << true << QVariant(255);
    QTest::newRow("delimiter 256") << int(S::AsciiInputDelimiter) << QVariant(256u) << false << unchanged;
    QTest::newRow("delimiter -1") << int(S::AsciiInputDelimiter) << QVariant(-1) << false << unchanged;
    QTest::newRow("listen only") << int(S::ListenOnlyMode) << QVariant(true) << true << QVariant(true);
    // Only a real bool will do for this option, not a number that could be read as one.
    QTest::newRow("listen only as int") << int(S::ListenOnlyMode) << QVariant(1) << false << unchanged;
    QTest::newRow("server identifier") << int(S::ServerIdentifier) << QVariant(0x1234) << true << QVariant(0x1234);
    QTest::newRow("run indicator off") << int(S::RunIndicatorStatus) << QVariant(0) << true << QVariant(0);
    // Reduced to its low byte 0xFF. The next row's 0x7F is neither off (0) nor on (0xFF).
    QTest::newRow("run indicator 0x1ff") << int(S::RunIndicatorStatus) << QVariant(0x1FF) << true << QVariant(0xFF);
    QTest::newRow("run indicator 0x7f") << int(S::RunIndicatorStatus) << QVariant(0x7F) << false << unchanged;
    // A PDU holds 253 bytes, and the answer to function 0x11 spends four on code, byte count,
    // identifier and run indicator, leaving 249.
    QTest::newRow("additional 249") << int(S::AdditionalData) << QVariant(QByteArray(249, 'x')) << true
                                    << QVariant(QByteArray(249, 'x'));
    QTest::newRow("additional 250") << int(S::AdditionalData) << QVariant(QByteArray(250, 'x')) << false
                                    << unchanged;
    QTest::newRow("additional as text") << int(S::AdditionalData) << QVariant(QStringLiteral("x")) << false
                                        << unchanged;
    QTest::newRow("identification as text") << int(S::DeviceIdentification) << QVariant(QStringLiteral("x"))
                                            << false << unchanged;
    // 9 and 255 lie between the library's own options and the first user option, 256, and are
    // refused.
    QTest::newRow("reserved 9") << 9 << QVariant(1) << false << unchanged;
    QTest::newRow("reserved 255") << 255 << QVariant(1) << false << unchanged;
    QTest::newRow("user option 256") << int(S::UserOption) << QVariant(QStringLiteral("mine")) << true
                                     << QVariant(QStringLiteral("mine"));
    // User options are stored without a check of type or range.
    QTest::newRow("user option 300") << 300 << QVariant(1.5) << true << QVariant(1.5);
}

void tst_QModbusServer::setValue()
{
    QFETCH(int, option);
    QFETCH(QVariant, value);
    QFETCH(bool, accepted);
    QFETCH(QVariant, stored);

    // Taken before the call, to show that a refused value leaves the option as it was.
    const QVariant before = m_server->value(option);
    QCOMPARE(m_server->setValue(option, value), accepted);
    const QVariant after = m_server->value(option);
    if (accepted) {
        QCOMPARE(after, stored);
        QCOMPARE(after.typeId(), stored.typeId());
    } else {
        QCOMPARE(after, before);
    }
}

void tst_QModbusServer::readFifo_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QByteArray>("response");
    // The count sits in register 10, the queue from register 11 on.
    const auto queue = [](int count) {
        // The byte count covers the count word and the entries: for 31 entries 2 * 31 + 2 = 64,
        // written as 0040. Both words are padded to four digits, as number() drops leading zeros.
        QByteArray hex = "18" + QByteArray::number(2 * count + 2, 16).rightJustified(4, '0')
                + QByteArray::number(count, 16).rightJustified(4, '0');
        // Register 11 is the first entry and holds 0x100 + 11 = 0x10B.
        for (int i = 0; i < count; ++i)
            hex += QByteArray::number(0x10B + i, 16).rightJustified(4, '0');
        return hex;
    };
    QTest::newRow("empty") << 0 << QByteArray("1800020000");
    QTest::newRow("3") << 3 << QByteArray("1800080003010b010c010d");
    // The longest queue allowed; the next row's 32 entries would still fit the table but are
    // refused.
    QTest::newRow("31") << 31 << queue(31);
    QTest::newRow("32") << 32 << QByteArray("9803");
    QTest::newRow("40") << 40 << QByteArray("9803");
}

void tst_QModbusServer::readFifo()
{
    QFETCH(int, count);
    QFETCH(QByteArray, response);
    // Overwrites the 0x10A that standardMap() puts there with the queue length for this row.
    QVERIFY(m_server->setData(U::HoldingRegisters, 10, quint16(count)));
    QCOMPARE(m_server->answer("18000a"), response);
    // 0x64 is 100, outside the table, so not even the count can be read.
    QCOMPARE(m_server->answer("180064"), QByteArray("9802"));
    // Register 49 counts 0x131 entries: too many, whatever the table holds.
    QCOMPARE(m_server->answer("180031"), QByteArray("9803"));
    QVERIFY(m_server->setData(U::HoldingRegisters, 49, 1));
    // The count of 1 is allowed now, but its entry would be register 50, past the end.
    QCOMPARE(m_server->answer("180031"), QByteArray("9802"));
    // Without an address the length is wrong.
    QCOMPARE(m_server->answer("18"), QByteArray("9803"));
}

void tst_QModbusServer::exceptionStatus()
{
    // By default the status starts at coil 0, and those coils are off.
    QCOMPARE(m_server->answer("07"), QByteArray("0700"));
    QVERIFY(m_server->setValue(QModbusServer::ExceptionStatusOffset, 100));
    QVERIFY(m_server->setData(U(U::Coils, 100, QList<quint16> { 1, 0, 0, 1, 0, 0, 0, 1 })));
    // The first coil goes into bit 0, so coils 100, 103 and 107 give 1 + 8 + 128 = 0x89.
    QCOMPARE(m_server->answer("07"), QByteArray("0789"));
    QCOMPARE(m_server->answer("0700"), QByteArray("8703"));

    // The offset is checked when set; tables changed since make the read fail.
    QModbusDataUnitMap map = standardMap();
    // Leaves coils 0 to 103, while the offset of 100 needs coils up to 107.
    map.insert(U::Coils, U(U::Coils, 0, 104));
    m_server->setMap(map);
    QCOMPARE(m_server->answer("07"), QByteArray("8702"));
}

void tst_QModbusServer::diagnostics_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("response");
    // Sub-function 0 sends its data back unchanged; the next row shows that it may be longer than
    // the two bytes the others take.
    QTest::newRow("query data") << QByteArray("0800001234") << QByteArray("0800001234");
    QTest::newRow("query data, any length") << QByteArray("08000001020304050607")
                                            << QByteArray("08000001020304050607");
    // Returns the 5 that diagnostics() stores.
    QTest::newRow("diagnostic register") << QByteArray("0800020000") << QByteArray("0800020005");
    // A sub-function that just reads still requires its data word to be 0.
    QTest::newRow("diagnostic register, data") << QByteArray("0800020001") << QByteArray("8803");
    QTest::newRow("diagnostic register, size") << QByteArray("080002000000") << QByteArray("8803");
    // The delimiter sits in the high byte, and the low byte has to be 0.
    QTest::newRow("delimiter") << QByteArray("0800033b00") << QByteArray("0800033b00");
    QTest::newRow("delimiter low byte") << QByteArray("0800033b01") << QByteArray("8803");
    // The counters are numbered like the sub-functions that return them, so 0x0B must find the
    // value 0x0B.
    QTest::newRow("bus messages") << QByteArray("08000b0000") << QByteArray("08000b000b");
    QTest::newRow("overrun count") << QByteArray("0800120000") << QByteArray("0800120012");
    QTest::newRow("busy count, data") << QByteArray("0800110001") << QByteArray("8803");
    // 5, 0x13 and 0x15 are not supported and give reason 01, unlike the 03 for bad data.
    QTest::newRow("sub-function 5") << QByteArray("0800050000") << QByteArray("8801");
    QTest::newRow("sub-function 0x13") << QByteArray("0800130000") << QByteArray("8801");
    QTest::newRow("sub-function 0x15") << QByteArray("0800150000") << QByteArray("8801");
    // A restart accepts 0000 or FF00 as data.
    QTest::newRow("restart, bad data") << QByteArray("0800011234") << QByteArray("8803");
    QTest::newRow("listen only, data") << QByteArray("0800040001") << QByteArray("8803");
}

void tst_QModbusServer::diagnostics()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, response);
    // Counter i holds i, so that each sub-function shows which one it returns.
    for (int i = 0; i < QModbusServerPrivate::CounterCount; ++i)
        m_server->d()->counters[size_t(i)] = quint16(i);
    // The value that the diagnostic register row expects back.
    QVERIFY(m_server->setValue(QModbusServer::DiagnosticRegister, 5));
    QCOMPARE(m_server->answer(request), response);
}

void tst_QModbusServer::listenOnlyAndRestart()
{
    ProbeServer &server = *m_server;
    // A restart reopens the connection, so there has to be one; this is the first of the opens
    // counted below.
    QVERIFY(server.connectDevice());
    QVERIFY(server.setValue(QModbusServer::DiagnosticRegister, 5));

    // Delimiter: a byte of 0x80 and up is refused by the option, the echo stays.
    QCOMPARE(server.answer("0800033b00"), QByteArray("0800033b00"));
    QCOMPARE(server.value(QModbusServer::AsciiInputDelimiter).toInt(), 0x3B);
    QCOMPARE(server.answer("0800038000"), QByteArray("0800038000"));
    QCOMPARE(server.value(QModbusServer::AsciiInputDelimiter).toInt(), 0x3B);

    // Clear overrun: counter 0x12 and bit 0 of the diagnostic register.
    server.d()->counters[QModbusServerPrivate::BusCharacterOverrun] = 3;
    server.d()->counters[QModbusServerPrivate::BusMessage] = 4;
    QCOMPARE(server.answer("0800140000"), QByteArray("0800140000"));
    // 5 without bit 0 is 4.
    QCOMPARE(server.answer("0800020000"), QByteArray("0800020004"));
    QCOMPARE(server.answer("0800120000"), QByteArray("0800120000"));
    // Still 4: the other counter was spared, and requests passed straight to processRequest() do
    // not count themselves.
    QCOMPARE(server.answer("08000b0000"), QByteArray("08000b0004"));

    // Force listen only: no answer, the option is on, event 0x04 stored.
    QCOMPARE(server.answer("0800040000"), QByteArray("none"));
    QVERIFY(server.value(QModbusServer::ListenOnlyMode).toBool());
    QCOMPARE(server.d()->commEventLog.front(), quint8(0x04));
    // A marker in the log that shows below whether the restart kept the older events.
    server.d()->storeModbusCommEvent(0x80);

    // Restart without clearing the log: reopened, counters 0, listen only off, 0x00 stored.
    server.d()->counters[QModbusServerPrivate::BusMessage] = 4;
    QCOMPARE(server.answer("0800010000"), QByteArray("0800010000"));
    QCOMPARE(server.closes, 1);
    // One open from connectDevice() and one from the restart.
    QCOMPARE(server.opens, 2);
    QCOMPARE(server.state(), QModbusDevice::ConnectedState);
    QVERIFY(!server.value(QModbusServer::ListenOnlyMode).toBool());
    QCOMPARE(server.d()->counters[QModbusServerPrivate::BusMessage], quint16(0));
    // Newest first: the restart's 0x00, the marker, then the switch to listen-only mode.
    QCOMPARE(std::vector<quint8>(server.d()->commEventLog.begin(), server.d()->commEventLog.end()),
             (std::vector<quint8> { 0x00, 0x80, 0x04 }));

    // With 0xFF00 the log is cleared first.
    QCOMPARE(server.answer("080001ff00"), QByteArray("080001ff00"));
    // The restart event is stored after the clearing, so it is the one entry left.
    QCOMPARE(std::vector<quint8>(server.d()->commEventLog.begin(), server.d()->commEventLog.end()),
             (std::vector<quint8> { 0x00 }));

    // Clear counters and diagnostic register.
    server.d()->counters[QModbusServerPrivate::ServerMessage] = 9;
    QCOMPARE(server.answer("08000a0000"), QByteArray("08000a0000"));
    QCOMPARE(server.answer("08000e0000"), QByteArray("08000e0000"));
    QCOMPARE(server.answer("0800020000"), QByteArray("0800020000"));
}

void tst_QModbusServer::restartFailure()
{
    ProbeServer &server = *m_server;
    QVERIFY(server.connectDevice());
    // Set after connecting, so that the first open succeeds and the one inside the restart fails.
    server.openFails = true;
    // Has to come before the request. It also requires the warning, as the test fails if the
    // message is not printed.
    QTest::ignoreMessage(QtWarningMsg, "(Server) Cannot restart server communication");
    // Reason 04, a failure of the device, takes the place of the usual echo.
    QCOMPARE(server.answer("0800010000"), QByteArray("8804"));
    // The old connection was closed before the reopening failed and does not come back.
    QCOMPARE(server.state(), QModbusDevice::UnconnectedState);
}

void tst_QModbusServer::eventLog()
{
    QModbusServerPrivate *d = m_server->d();
    // More events than the log keeps: the 64 newest, 6 to 69, remain and the first six are
    // dropped.
    for (int i = 0; i < 70; ++i)
        d->storeModbusCommEvent(quint8(i));
    d->counters[QModbusServerPrivate::CommEvent] = 0x0102;
    d->counters[QModbusServerPrivate::BusMessage] = 0x0304;
    QByteArray newestFirst;
    for (int i = 69; i >= 6; --i)
        newestFirst.append(char(i));
    // The length 0x46 is 70, from 6 bytes of status and counters plus 64 events. That it equals
    // the number of events stored above is a coincidence.
    QCOMPARE(m_server->answer("0c"), "0c46000001020304" + newestFirst.toHex());

    QVERIFY(m_server->setValue(QModbusServer::DeviceBusy, 0xFFFF));
    // Busy shows as FFFF in the status word. processRequest() still answers, so the refusal of
    // requests while busy does not take place here.
    QCOMPARE(m_server->answer("0c").left(10), QByteArray("0c46ffff01"));
    QCOMPARE(m_server->answer("0b"), QByteArray("0bffff0102"));
}

void tst_QModbusServer::counterWraps()
{
    QModbusServerPrivate *d = m_server->d();
    // The counters have 16 bits and start again from 0 after 0xFFFF.
    d->counters[QModbusServerPrivate::ServerBusy] = 0xFFFF;
    d->incrementCounter(QModbusServerPrivate::ServerBusy);
    QCOMPARE(d->counters[QModbusServerPrivate::ServerBusy], quint16(0));
}

void tst_QModbusServer::deviceIdentification_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("response");
    // Objects: 0 "Vendor", 1 "P1", 2 "V2", 4 "Name", 0x80 "X".
    const QByteArray basic = QByteArray("0006") + QByteArray("Vendor").toHex() + "0102"
            + QByteArray("P1").toHex() + "0202" + QByteArray("V2").toHex();
    // After 2B 0E come the read code 01, the conformity level 83, no more to follow (00), next
    // object 00 and the number of objects 03. Each object is its number, its length and its bytes.
    QTest::newRow("basic") << QByteArray("2b0e0100") << "2b0e01830000" "03" + basic;
    // Object 0x80 belongs to the extended ones and is left out.
    QTest::newRow("regular") << QByteArray("2b0e0200")
                             << "2b0e02830000" "04" + basic + "0404" + QByteArray("Name").toHex();
    // Starts at the object named in the request, so 0 to 2 are skipped and two objects remain.
    QTest::newRow("extended from 4") << QByteArray("2b0e0304")
                                     << "2b0e03830000" "02" "0404" + QByteArray("Name").toHex()
                                                + "8001" + QByteArray("X").toHex();
    // When the starting object does not exist, the answer begins again at object 0.
    QTest::newRow("basic from a missing object") << QByteArray("2b0e0107") << "2b0e01830000" "03" + basic;
    QTest::newRow("individual") << QByteArray("2b0e0480")
                                << "2b0e04830000" "01" "8001" + QByteArray("X").toHex();
    // Asking for a single object does not fall back to the first one: a missing object is an
    // address error.
    QTest::newRow("individual missing") << QByteArray("2b0e0403") << QByteArray("ab02");
    // The read codes go from 1 to 4.
    QTest::newRow("read code 5") << QByteArray("2b0e0500") << QByteArray("ab03");
    QTest::newRow("read code 0") << QByteArray("2b0e0000") << QByteArray("ab03");
    QTest::newRow("too long") << QByteArray("2b0e010000") << QByteArray("ab03");
}

void tst_QModbusServer::deviceIdentification()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, response);
    QModbusDeviceIdentification id = identification({ { 0x00, "Vendor" }, { 0x01, "P1" }, { 0x02, "V2" },
                                                      { 0x04, "Name" }, { 0x80, "X" } });
    // The answers repeat this level as 0x83; without the call the level would be the basic one.
    id.setConformityLevel(QModbusDeviceIdentification::ExtendedIndividualConformityLevel);
    QVERIFY(m_server->setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(id)));
    QCOMPARE(m_server->answer(request), response);
}

void tst_QModbusServer::identificationObjects()
{
    QModbusDeviceIdentification id;
    QVERIFY(!id.isValid());
    QCOMPARE(id.conformityLevel(), QModbusDeviceIdentification::BasicConformityLevel);
    QVERIFY(id.insert(0x00, "V"));
    QVERIFY(id.insert(0x01, "P"));
    // Object 2 is still missing. The identification needs objects 0, 1 and 2, none of them empty.
    QVERIFY(!id.isValid());
    QVERIFY(id.insert(0x02, ""));
    QVERIFY(!id.isValid()); // present but empty
    // Inserting an existing object again replaces its value.
    QVERIFY(id.insert(0x02, "1.0"));
    QVERIFY(id.isValid());
    // An object number has to fit one byte.
    QVERIFY(!id.insert(0x100, "x"));
    QVERIFY(!id.insert(-1, "x"));
    QVERIFY(id.insert(0x03, QByteArray(QModbusDeviceIdentification::MaximumObjectSize, 'u')));
    // One byte over the limit: refused and not cut, so object 4 is absent from the list below.
    QVERIFY(!id.insert(0x04, QByteArray(QModbusDeviceIdentification::MaximumObjectSize + 1, 'u')));
    QCOMPARE(id.objectIds(), (QList<int> { 0, 1, 2, 3 }));
    QCOMPARE(QMetaType::fromName("QModbusDeviceIdentification"),
             QMetaType::fromType<QModbusDeviceIdentification>());

    // An identification without a product code is refused when asked for.
    QModbusDeviceIdentification partial;
    partial.insert(0x00, "V");
    // The option accepts an incomplete identification; its validity is judged when a client asks.
    QVERIFY(m_server->setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(partial)));
    QCOMPARE(m_server->answer("2b0e0100"), QByteArray("ab04"));

    // Regular objects of 300 bytes together: the answer stops before the one that
    // does not fit, says more follows and names it as the next.
    QModbusDeviceIdentification large;
    // Six objects of 41 bytes and one of 54 make 300.
    for (int object = 0; object <= 6; ++object)
        large.insert(object, QByteArray(object == 6 ? 54 : 41, char('a' + object)));
    QVERIFY(m_server->setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(large)));
    QModbusRequest request(QModbusPdu::EncapsulatedInterfaceTransport, QByteArray::fromHex("0e0200"));
    QModbusResponse response = m_server->processRequest(request);
    QVERIFY(response.isValid());
    QByteArray data = response.data();
    // The data starts with 0E, read code and conformity level, so index 3 is the more-follows
    // flag, 4 the next object and 5 the number of objects.
    QCOMPARE(quint8(data.at(3)), quint8(0xFF));
    QCOMPARE(quint8(data.at(4)), quint8(5));
    QCOMPARE(quint8(data.at(5)), quint8(5));
    // Six leading bytes plus five objects of 41 + 2 bytes make 221. A sixth would bring it to 264,
    // over the 252 data bytes a PDU can hold.
    QCOMPARE(data.size(), 6 + 5 * 43);

    // The client asks again from the next object and gets the rest.
    request.setData(QByteArray::fromHex("0e0205"));
    response = m_server->processRequest(request);
    data = response.data();
    QCOMPARE(quint8(data.at(3)), quint8(0x00));
    QCOMPARE(quint8(data.at(4)), quint8(0x00));
    QCOMPARE(quint8(data.at(5)), quint8(2));
    // Object 5 takes 41 + 2 bytes and object 6 takes 54 + 2.
    QCOMPARE(data.size(), 6 + 43 + 56);

    // The largest objects still fit a PDU one at a time.
    QModbusDeviceIdentification full;
    for (int object = 0; object <= 2; ++object)
        full.insert(object, QByteArray(QModbusDeviceIdentification::MaximumObjectSize, 'f'));
    QVERIFY(m_server->setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(full)));
    // Basic reading from object 0, then from object 1, then object 2 on its own.
    for (const char *hex : { "0e0100", "0e0101", "0e0402" }) {
        request.setData(QByteArray::fromHex(hex));
        response = m_server->processRequest(request);
        QVERIFY2(response.isValid(), hex);
        // Exactly a full PDU: the code, six leading bytes, two for number and length, and one
        // object of the maximum size of 244.
        QCOMPARE(response.size(), 253);
    }
}

void tst_QModbusServer::privateFunctionsRefused()
{
    // These codes get no handler in the server, whatever data comes with them.
    for (const char *hex : { "4500000001", "4700000001", "4f0000", "640000000000000000" }) {
        const QByteArray answer = m_server->answer(hex);
        // The last byte is the reason, 01 for a function that is not supported.
        QCOMPARE(answer.right(2), QByteArray("01"));
        // The code comes back with the exception bit set, for example 0x45 as 0xC5.
        QCOMPARE(quint8(QByteArray::fromHex(answer).at(0)), quint8(QByteArray::fromHex(hex).at(0) | 0x80));
    }
}

QTEST_GUILESS_MAIN(tst_QModbusServer)
#include "tst_qmodbusserver.moc"
