/*
 * Tests what the Modbus client does apart from a transport: its state, settings and parameters,
 * the encoding of requests, the decoding of answers and the way a reply ends. ProbeClient takes
 * the place of a link. A request sent through it is recorded and gets an unfinished reply, and
 * complete() later feeds in an answer built by received(). Each test makes objects of its own, so
 * the tests can run in any order.
 */
#include "qmodbusclient.h"
#include "qmodbusclient_p.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A transport that keeps what it is given, so that the request path and the
// answer handling can be looked at without a link.
class ProbeClient : public QModbusClient
{
public:
    // Passes in a plain QModbusClientPrivate, the object whose answer handling complete() calls
    // through d_func().
    ProbeClient() : QModbusClient(*new QModbusClientPrivate, nullptr) { }

    using QModbusClient::createReadRequest;
    using QModbusClient::createWriteRequest;
    using QModbusClient::processResponse;

    // Does what a transport does when an answer arrives: joins the reply, its recorded request and
    // the unit in a queue element and has the client process it. The unit must come from the
    // caller, as enqueueRequest() does not keep it. For a reply that is not in the hash, a null
    // one included, the request is a default one.
    void complete(QModbusReply *reply, const QModbusResponse &response, const QModbusDataUnit &unit)
    {
        d_func()->processQueueElement(response,
                                      QModbusQueueElement(reply, requestOf.value(reply), unit, 0));
    }

    // What isOpen() reports. It is true even before connecting, so the "not connected" row of
    // sendRefused() is turned down on the device state alone.
    bool linkOpen = true;
    // The requests that got as far as the transport, in order of sending; a refused one must not
    // appear here.
    QList<QModbusRequest> sent;
    // The keys are used only for lookup and not dereferenced, so an entry may outlast its reply,
    // as happens at the end of completion().
    QHash<const QModbusReply *, QModbusRequest> requestOf;

protected:
    // Reports the connection as made before it returns, so the tests need no event loop to become
    // connected.
    bool open() override
    {
        setState(ConnectedState);
        return true;
    }
    void close() override { setState(UnconnectedState); }
    // The reply is a child of the client and is deleted with it at the latest. It stays unfinished
    // until the test calls complete().
    QModbusReply *enqueueRequest(const QModbusRequest &request, int serverAddress,
                                 const QModbusDataUnit &, QModbusReply::ReplyType type) override
    {
        sent.append(request);
        auto *reply = new QModbusReply(type, serverAddress, this);
        requestOf.insert(reply, request);
        return reply;
    }
    bool isOpen() const override { return linkOpen; }

private:
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusClient)
};

// Builds an answer as it comes off the wire. The code is the raw function byte, which may carry
// the exception bit as in 0x83, and the hex holds only what follows that byte.
QModbusResponse received(int code, const QByteArray &hex)
{
    QModbusResponse pdu;
    pdu.setReceivedCode(quint8(code));
    pdu.setData(QByteArray::fromHex(hex));
    return pdu;
}
} // namespace

class tst_QModbusClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dataUnit();
    void connectionState();
    void settings();
    void sendRefused_data();
    void sendRefused();
    void readRequests_data();
    void readRequests();
    void writeRequests_data();
    void writeRequests();
    void processResponse_data();
    void processResponse();
    void completion();
    void replyFinishesOnce();
    void connectionParameters();
};

void tst_QModbusClient::dataUnit()
{
    const QModbusDataUnit none;
    QVERIFY(!none.isValid());
    QCOMPARE(none.startAddress(), -1);
    QCOMPARE(none.registerType(), QModbusDataUnit::Invalid);

    QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 10, 3);
    QVERIFY(unit.isValid());
    QCOMPARE(unit.values(), (QList<quint16> { 0, 0, 0 }));
    // Reading past the end gives 0 and does not fail.
    QCOMPARE(unit.value(7), quint16(0));
    // Setting values also sets the count, here from 3 down to 2.
    unit.setValues({ 5, 6 });
    QCOMPARE(unit.valueCount(), 2);
    // A negative start address is enough to make a unit invalid, whatever its type and values.
    unit.setStartAddress(-1);
    QVERIFY(!unit.isValid());
}

void tst_QModbusClient::connectionState()
{
    ProbeClient client;
    QSignalSpy states(&client, &QModbusDevice::stateChanged);
    QVERIFY(client.connectDevice());
    QCOMPARE(client.state(), QModbusDevice::ConnectedState);
    // Connecting twice is refused and leaves the existing connection alone; the signal count below
    // shows that it changes no state on the way.
    QVERIFY(!client.connectDevice());
    QCOMPARE(client.state(), QModbusDevice::ConnectedState);
    client.disconnectDevice();
    QCOMPARE(client.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(states.count(), 4); // connecting, connected, closing, unconnected
    // Disconnecting an unconnected client emits nothing.
    client.disconnectDevice();
    QCOMPARE(states.count(), 4);
}

void tst_QModbusClient::settings()
{
    ProbeClient client;
    QSignalSpy timeouts(&client, &QModbusClient::timeoutChanged);
    QCOMPARE(client.timeout(), 1000);
    // Timeouts under 10 ms are ignored and the old value stays; 10 is the lowest accepted.
    client.setTimeout(9);
    QCOMPARE(client.timeout(), 1000);
    client.setTimeout(10);
    QCOMPARE(client.timeout(), 10);
    // Setting the same value again is silent, so the three calls emit one signal.
    client.setTimeout(10);
    QCOMPARE(timeouts.count(), 1);
    QCOMPARE(timeouts.at(0).at(0).toInt(), 10);

    QCOMPARE(client.numberOfRetries(), 3);
    // A negative count is ignored, while 0 is valid and means no retries.
    client.setNumberOfRetries(-1);
    QCOMPARE(client.numberOfRetries(), 3);
    client.setNumberOfRetries(0);
    QCOMPARE(client.numberOfRetries(), 0);
}

// Each row breaks one condition: the connection, the register type or the start address. The unit
// of the first row is a good one, so only the missing connection can be the cause there.
void tst_QModbusClient::sendRefused_data()
{
    QTest::addColumn<bool>("connected");
    QTest::addColumn<QModbusDataUnit>("unit");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    const QModbusDataUnit good(QModbusDataUnit::HoldingRegisters, 0, 1);
    QTest::newRow("not connected") << false << good << int(QModbusDevice::ConnectionError)
                                   << QStringLiteral("Device not connected.");
    QTest::newRow("invalid type") << true << QModbusDataUnit(QModbusDataUnit::Invalid, 0, 1)
                                  << int(QModbusDevice::ProtocolError)
                                  << QStringLiteral("Invalid Modbus request.");
    QTest::newRow("no start address")
            << true << QModbusDataUnit(QModbusDataUnit::HoldingRegisters, -1, 1)
            << int(QModbusDevice::ProtocolError) << QStringLiteral("Invalid Modbus request.");
}

// A refused request returns a null reply, leaves its reason in error() and errorString(), is
// announced once, and does not reach the transport.
void tst_QModbusClient::sendRefused()
{
    QFETCH(bool, connected);
    QFETCH(QModbusDataUnit, unit);
    QFETCH(int, error);
    QFETCH(QString, text);
    ProbeClient client;
    if (connected)
        QVERIFY(client.connectDevice());
    // Set up after connecting, so that it counts only what the send emits.
    QSignalSpy errors(&client, &QModbusDevice::errorOccurred);
    QCOMPARE(client.sendReadRequest(unit, 1), nullptr);
    QCOMPARE(int(client.error()), error);
    QCOMPARE(client.errorString(), text);
    QCOMPARE(errors.count(), 1);
    QVERIFY(client.sent.isEmpty());
}

void tst_QModbusClient::readRequests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("discrete inputs") << int(QModbusDataUnit::DiscreteInputs) << QByteArray("0200070003");
    QTest::newRow("coils") << int(QModbusDataUnit::Coils) << QByteArray("0100070003");
    QTest::newRow("input registers") << int(QModbusDataUnit::InputRegisters) << QByteArray("0400070003");
    QTest::newRow("holding registers") << int(QModbusDataUnit::HoldingRegisters) << QByteArray("0300070003");
}

void tst_QModbusClient::readRequests()
{
    QFETCH(int, type);
    QFETCH(QByteArray, request);
    QByteArray wire;
    QDataStream out(&wire, QIODevice::WriteOnly);
    // The stream writes the function code and then the data, high byte first. Start 7 and count 3
    // for holding registers give 03 0007 0003.
    out << ProbeClient::createReadRequest(QModbusDataUnit(QModbusDataUnit::RegisterType(type), 7, 3));
    QCOMPARE(wire.toHex(), request);
}

// One value uses the single write functions 05 and 06, several use 0f and 10. The start address is
// 5 in each row.
void tst_QModbusClient::writeRequests_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<QByteArray>("request");
    QTest::newRow("one register") << int(QModbusDataUnit::HoldingRegisters) << QList<quint16> { 0x1234 }
                                  << QByteArray("0600051234");
    // Function 10, start 5, two registers, 4 bytes of data, then the values 1 and 2.
    QTest::newRow("two registers") << int(QModbusDataUnit::HoldingRegisters)
                                   << QList<quint16> { 1, 2 } << QByteArray("1000050002040001" "0002");
    // Any value but 0 switches a coil on, and on is sent as ff00.
    QTest::newRow("one coil on") << int(QModbusDataUnit::Coils) << QList<quint16> { 7 }
                                 << QByteArray("050005ff00");
    QTest::newRow("one coil off") << int(QModbusDataUnit::Coils) << QList<quint16> { 0 }
                                  << QByteArray("0500050000");
    // Coils are packed from the lowest bit up. The first eight, 1 0 1 1 0 0 0 0, make 0x0d; the
    // last two, 0 1, make 0x02. The byte before them is the byte count, 2.
    QTest::newRow("ten coils") << int(QModbusDataUnit::Coils)
                               << QList<quint16> { 1, 0, 1, 1, 0, 0, 0, 0, 0, 1 }
                               << QByteArray("0f0005000a020d02");
    // There is no function to write this table, so the request stays invalid and is streamed as a
    // single 00.
    QTest::newRow("input registers cannot be written") << int(QModbusDataUnit::InputRegisters)
                                                       << QList<quint16> { 1 } << QByteArray("00");
}

void tst_QModbusClient::writeRequests()
{
    QFETCH(int, type);
    QFETCH(QList<quint16>, values);
    QFETCH(QByteArray, request);
    QByteArray wire;
    QDataStream out(&wire, QIODevice::WriteOnly);
    out << ProbeClient::createWriteRequest(
            QModbusDataUnit(QModbusDataUnit::RegisterType(type), 5, values));
    QCOMPARE(wire.toHex(), request);
}

// For a refused row the values and address columns are only fillers, as processResponse() stops
// before it compares them.
void tst_QModbusClient::processResponse_data()
{
    QTest::addColumn<QModbusResponse>("response");
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QList<quint16>>("values");
    QTest::addColumn<int>("address");
    using U = QModbusDataUnit;
    QTest::newRow("registers") << received(0x03, "0400010002") << int(U::HoldingRegisters) << true
                               << QList<quint16> { 1, 2 } << 0;
    // The count matches the three bytes that follow, but three bytes are not a whole number of
    // registers.
    QTest::newRow("odd byte count") << received(0x03, "03000100") << int(U::HoldingRegisters) << false
                                    << QList<quint16> {} << 0;
    // Four bytes are announced and three follow.
    QTest::newRow("byte count disagrees") << received(0x03, "04000100") << int(U::HoldingRegisters)
                                          << false << QList<quint16> {} << 0;
    QTest::newRow("input registers") << received(0x04, "02abcd") << int(U::InputRegisters) << true
                                     << QList<quint16> { 0xABCD } << 0;
    // A byte of bits always unpacks to eight values, lowest bit first: 0x05 is 1 0 1 and five
    // zeros. The answer does not say how many were asked for.
    QTest::newRow("coils") << received(0x01, "0105") << int(U::Coils) << true
                           << QList<quint16> { 1, 0, 1, 0, 0, 0, 0, 0 } << 0;
    QTest::newRow("discrete inputs") << received(0x02, "0180") << int(U::DiscreteInputs) << true
                                     << QList<quint16> { 0, 0, 0, 0, 0, 0, 0, 1 } << 0;
    // The echoed word is kept as it came, 0xFF00 and not 1, and the address is taken from the
    // echo.
    QTest::newRow("coil echo") << received(0x05, "0009ff00") << int(U::Coils) << true
                               << QList<quint16> { 0xFF00 } << 9;
    // The protocol knows only ff00 and 0000 as coil values in this answer.
    QTest::newRow("coil echo, bad value") << received(0x05, "00091234") << int(U::Coils) << false
                                          << QList<quint16> {} << 0;
    QTest::newRow("register echo") << received(0x06, "00091234") << int(U::HoldingRegisters) << true
                                   << QList<quint16> { 0x1234 } << 9;
    // The answer carries an address and a count but no values, so the 7 already in the unit stays.
    // 0x7b is 123, the most registers one write may hold; the rows for 0 and 124 lie just outside
    // the range.
    QTest::newRow("multiple registers, 123") << received(0x10, "0009007b") << int(U::HoldingRegisters)
                                             << true << QList<quint16> { 7 } << 9;
    QTest::newRow("multiple registers, 0") << received(0x10, "00090000") << int(U::HoldingRegisters)
                                           << false << QList<quint16> {} << 0;
    QTest::newRow("multiple registers, 124") << received(0x10, "0009007c") << int(U::HoldingRegisters)
                                             << false << QList<quint16> {} << 0;
    QTest::newRow("multiple coils, 0") << received(0x0F, "00090000") << int(U::Coils) << true
                                       << QList<quint16> { 7 } << 9;
    // An exception has no table data, so it is not accepted here; processing the whole reply, as
    // in completion(), turns it into an error.
    QTest::newRow("exception") << received(0x83, "02") << int(U::HoldingRegisters) << false
                               << QList<quint16> {} << 0;
    // This function does not read or write one of the four tables, so there is nothing to put in a
    // data unit.
    QTest::newRow("report server id") << received(0x11, "02afff") << int(U::HoldingRegisters) << false
                                      << QList<quint16> {} << 0;
    QTest::newRow("own read block") << received(0x45, "020001") << int(U::HoldingRegisters) << false
                                    << QList<quint16> {} << 0;
}

void tst_QModbusClient::processResponse()
{
    QFETCH(QModbusResponse, response);
    QFETCH(int, type);
    QFETCH(bool, accepted);
    QFETCH(QList<quint16>, values);
    QFETCH(int, address);
    ProbeClient client;
    // The unit starts as a holding register at address 0 with the value 7, so that each row shows
    // which parts the answer overwrites and which it leaves.
    QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0, QList<quint16> { 7 });
    QCOMPARE(client.processResponse(response, &unit), accepted);
    if (!accepted)
        return;
    QCOMPARE(int(unit.registerType()), type);
    QCOMPARE(unit.values(), values);
    QCOMPARE(unit.startAddress(), address);
}

// Runs four replies to their end: a raw one, an exception, an answer that cannot be decoded and a
// good one. Last comes an answer whose reply no longer exists.
void tst_QModbusClient::completion()
{
    ProbeClient client;
    QVERIFY(client.connectDevice());

    QModbusReply *raw = client.sendRawRequest(QModbusRequest(QModbusPdu::FileFunction,
                                                             QByteArray::fromHex("1100000000100000")),
                                              1);
    QVERIFY(raw);
    QCOMPARE(raw->type(), QModbusReply::Raw);
    // A raw reply takes the answer without decoding it. The bytes are found in rawResult(), and
    // result() stays an invalid unit.
    client.complete(raw, received(0x64, "1280010100"), QModbusDataUnit());
    QVERIFY(raw->isFinished());
    QCOMPARE(raw->error(), QModbusDevice::NoError);
    QCOMPARE(raw->rawResult().data().toHex(), QByteArray("1280010100"));
    QVERIFY(!raw->result().isValid());

    const QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0, 2);
    QModbusReply *exception = client.sendReadRequest(unit, 1);
    QSignalSpy errors(exception, &QModbusReply::errorOccurred);
    // 0x83 is function 03 with the exception bit, and 02 the illegal data address. The server did
    // answer, so this is a ProtocolError with the code kept in rawResult().
    client.complete(exception, received(0x83, "02"), unit);
    QCOMPARE(exception->error(), QModbusDevice::ProtocolError);
    QCOMPARE(exception->errorString(), QStringLiteral("Modbus Exception Response."));
    QCOMPARE(exception->rawResult().exceptionCode(), QModbusPdu::IllegalDataAddress);
    QCOMPARE(errors.count(), 1);

    QModbusReply *invalid = client.sendReadRequest(unit, 1);
    // The function code is right but the byte count is odd. Since no exception was sent, the error
    // is InvalidResponseError and not ProtocolError.
    client.complete(invalid, received(0x03, "03000100"), unit);
    QCOMPARE(invalid->error(), QModbusDevice::InvalidResponseError);
    QCOMPARE(invalid->errorString(), QStringLiteral("An invalid response has been received."));

    QModbusReply *good = client.sendReadRequest(unit, 1);
    client.complete(good, received(0x03, "0400010002"), unit);
    QCOMPARE(good->error(), QModbusDevice::NoError);
    QCOMPARE(good->result().values(), (QList<quint16> { 1, 2 }));
    QCOMPARE(good->result().startAddress(), 0);

    QModbusReply *gone = client.sendReadRequest(unit, 1);
    // The element is made while the reply lives and destroyed after the reply is deleted, so its
    // destructor too must cope with that.
    QModbusQueueElement element(gone, QModbusRequest(), unit, 0);
    delete gone;
    client.complete(nullptr, received(0x03, "0400010002"), unit); // nothing to finish, no crash
}

// A reply ends once. The later calls neither emit finished again nor replace the first error, so a
// late abort cannot hide a timeout.
void tst_QModbusClient::replyFinishesOnce()
{
    QModbusReply reply(QModbusReply::Common, 1);
    QSignalSpy finished(&reply, &QModbusReply::finished);
    reply.setError(QModbusDevice::TimeoutError, QStringLiteral("Request timeout."));
    reply.setFinished(true);
    reply.setError(QModbusDevice::ReplyAbortedError, QStringLiteral("again"));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply.error(), QModbusDevice::TimeoutError);

    // Nobody answers a broadcast, so such a reply gives no result even when one is set.
    QModbusReply broadcast(QModbusReply::Broadcast, 0);
    broadcast.setResult(QModbusDataUnit(QModbusDataUnit::Coils, 0, 1));
    QVERIFY(!broadcast.result().isValid());
}

void tst_QModbusClient::connectionParameters()
{
    ProbeClient client;
    // 2 is QSerialPort::EvenParity. With the next three lines the default is 19200 baud, 8 data
    // bits, even parity and 1 stop bit, which the RTU tests against other programs rely on when
    // they set only the port name.
    QCOMPARE(client.connectionParameter(QModbusDevice::SerialParityParameter).toInt(), 2);
    QCOMPARE(client.connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt(), 19200);
    QCOMPARE(client.connectionParameter(QModbusDevice::SerialDataBitsParameter).toInt(), 8);
    QCOMPARE(client.connectionParameter(QModbusDevice::SerialStopBitsParameter).toInt(), 1);
    QCOMPARE(client.connectionParameter(QModbusDevice::NetworkPortParameter).toInt(), 502);
    QCOMPARE(client.connectionParameter(QModbusDevice::NetworkAddressParameter).toString(),
             QStringLiteral("127.0.0.1"));
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, QStringLiteral("127.0.0.9"));
    // 7 is not one of the known parameters. Setting it is ignored, and reading it back gives an
    // invalid QVariant instead of the 5.
    client.setConnectionParameter(QModbusDevice::ConnectionParameter(7), 5);
    QCOMPARE(client.connectionParameter(QModbusDevice::NetworkAddressParameter).toString(),
             QStringLiteral("127.0.0.9"));
    QVERIFY(!client.connectionParameter(QModbusDevice::ConnectionParameter(7)).isValid());
}

QTEST_GUILESS_MAIN(tst_QModbusClient)
#include "tst_qmodbusclient.moc"
