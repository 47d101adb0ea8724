/*
 * Runs both client classes against server programs written by others, with the same requests in
 * each data row. exchange() starts the peer, builds the client that suits the row's transport, and
 * from then on sees it only as a QModbusClient. Each request goes through finish(), which waits
 * for its reply before the next is sent. Reads after the writes expect what those writes left in
 * the peer, so the order of the requests matters.
 */
#include "peerprocess.h"
#include "ptypair.h"
#include "qmodbusrtuserialclient.h"
#include "qmodbustcpclient.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

// Both clients against independent servers: libmodbus and pymodbus, over TCP on
// loopback and over RTU on a socat pty. The peers hold 100 entries per table:
// holding register i = 0x100 + i, input register i = 0x200 + i, discrete
// input i = (i % 3 == 0), coils 0.
class tst_ModbusPeers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void exchange_data();
    void exchange();

private:
    QModbusReply *finish(QModbusReply *reply);
};

// Spins an event loop for up to 5 s until the reply finishes, then hands the same pointer back so
// that a send can be wrapped in the call. A reply that has already finished is not waited for, as
// its signal would not come again. The limit lies above the client's own 1 s timeout with one
// retry, so a silent peer shows up as the client's error.
QModbusReply *tst_ModbusPeers::finish(QModbusReply *reply)
{
    if (reply && !reply->isFinished()) {
        QSignalSpy finished(reply, &QModbusReply::finished);
        finished.wait(5000);
    }
    return reply;
}

// exchange() compares these strings literally: a peer other than "libmodbus" is run as pymodbus, a
// transport other than "rtu" as TCP.
void tst_ModbusPeers::exchange_data()
{
    QTest::addColumn<QString>("peer");
    QTest::addColumn<QString>("transport");
    QTest::newRow("libmodbus tcp") << QStringLiteral("libmodbus") << QStringLiteral("tcp");
    QTest::newRow("libmodbus rtu") << QStringLiteral("libmodbus") << QStringLiteral("rtu");
    QTest::newRow("pymodbus tcp") << QStringLiteral("pymodbus") << QStringLiteral("tcp");
    QTest::newRow("pymodbus rtu") << QStringLiteral("pymodbus") << QStringLiteral("rtu");
}

void tst_ModbusPeers::exchange()
{
    QFETCH(QString, peer);
    QFETCH(QString, transport);
    const bool rtu = transport == QLatin1String("rtu");
    const QString host = peer == QLatin1String("libmodbus") ? QStringLiteral("127.0.0.42")
                                                            : QStringLiteral("127.0.0.43");

    // Destroyed in reverse order: the client closes first, then the peer process goes, and the pty
    // outlives both of its users.
    PtyPair pty;
    PeerProcess server;
    std::unique_ptr<QModbusClient> client;
    if (rtu) {
        QVERIFY2(pty.open(), qPrintable(pty.errorString()));
        if (peer == QLatin1String("libmodbus")) {
            QVERIFY2(server.start(PeerProcess::libmodbusPeer(),
                                  { QStringLiteral("rtu"), pty.second(), QStringLiteral("19200"),
                                    QStringLiteral("E"), QStringLiteral("1") }),
                     qPrintable(server.errorString()));
        } else {
            QVERIFY2(server.start(PeerProcess::python(),
                                  { PeerProcess::pymodbusPeer(), QStringLiteral("rtu"), pty.second() }),
                     qPrintable(server.errorString()));
        }
        // The client takes the first end of the pty, the peer the second. Only the port name is
        // set, so speed and parity stay at the client's defaults, 19200 and even, which the
        // libmodbus peer is told on its command line.
        auto serial = std::make_unique<QModbusRtuSerialClient>();
        serial->setConnectionParameter(QModbusDevice::SerialPortNameParameter, pty.first());
        client = std::move(serial);
    } else {
        if (peer == QLatin1String("libmodbus")) {
            QVERIFY2(server.start(PeerProcess::libmodbusPeer(), { QStringLiteral("tcp"), host, QStringLiteral("0") }),
                     qPrintable(server.errorString()));
        } else {
            QVERIFY2(server.start(PeerProcess::python(), { PeerProcess::pymodbusPeer(), QStringLiteral("tcp"), host }),
                     qPrintable(server.errorString()));
        }
        // The peer reports its port as the second word of its ready line. A missing word converts
        // to 0 and is caught by the check below.
        const int port = server.readyLine().split(' ').value(1).toInt();
        QVERIFY(port > 0);
        auto tcp = std::make_unique<QModbusTcpClient>();
        tcp->setConnectionParameter(QModbusDevice::NetworkAddressParameter, host);
        tcp->setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
        client = std::move(tcp);
    }
    client->setTimeout(1000);
    client->setNumberOfRetries(1);
    QVERIFY(client->connectDevice());
    // A TCP connect completes in the event loop, after connectDevice() has returned, so the state
    // is polled.
    QTRY_COMPARE(client->state(), QModbusDevice::ConnectedState);

    using U = QModbusDataUnit;
    QModbusReply *reply = finish(client->sendReadRequest(U(U::HoldingRegisters, 2, 3), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values(), (QList<quint16> { 0x102, 0x103, 0x104 }));

    // The last two entries of the table: 0x200 + 98 = 0x262 and 0x200 + 99 = 0x263.
    reply = finish(client->sendReadRequest(U(U::InputRegisters, 98, 2), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values(), (QList<quint16> { 0x262, 0x263 }));

    // Bits travel in whole bytes and may come back padded to eight, so only the seven asked for
    // are compared.
    reply = finish(client->sendReadRequest(U(U::DiscreteInputs, 0, 7), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values().mid(0, 7), (QList<quint16> { 1, 0, 0, 1, 0, 0, 1 }));

    reply = finish(client->sendWriteRequest(U(U::Coils, 8, QList<quint16> { 1, 1, 0, 1, 0, 0, 0, 0, 0, 1 }), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().startAddress(), 8);
    QCOMPARE(reply->result().valueCount(), 10);
    reply = finish(client->sendWriteRequest(U(U::Coils, 3, QList<quint16> { 1 }), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    // The two writes together leave coils 3, 8, 9, 11 and 17 on.
    reply = finish(client->sendReadRequest(U(U::Coils, 0, 20), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values().mid(0, 20),
             (QList<quint16> { 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0 }));

    reply = finish(client->sendWriteRequest(U(U::HoldingRegisters, 50, QList<quint16> { 0xBEEF }), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    reply = finish(client->sendWriteRequest(U(U::HoldingRegisters, 51, QList<quint16> { 1, 2, 3 }), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    // Register 49 was not written and still holds 0x100 + 49 = 0x131, so the writes began exactly
    // at 50.
    reply = finish(client->sendReadRequest(U(U::HoldingRegisters, 49, 5), 1));
    QCOMPARE(reply->result().values(), (QList<quint16> { 0x131, 0xBEEF, 1, 2, 3 }));

    // Refusals come back as exception answers.
    reply = finish(client->sendReadRequest(U(U::HoldingRegisters, 99, 5), 1));
    // Register 99 exists but 100 to 103 do not, and the whole read is refused.
    QCOMPARE(reply->error(), QModbusDevice::ProtocolError);
    QCOMPARE(reply->rawResult().exceptionCode(), QModbusPdu::IllegalDataAddress);
    reply = finish(client->sendWriteRequest(U(U::Coils, 200, QList<quint16> { 1 }), 1));
    QCOMPARE(reply->error(), QModbusDevice::ProtocolError);
    QCOMPARE(reply->rawResult().exceptionCode(), QModbusPdu::IllegalDataAddress);
    // On the wire the code has the exception bit set, 0x85; functionCode() gives it without that
    // bit, 0x05.
    QCOMPARE(reply->rawResult().functionCode(), QModbusPdu::WriteSingleCoil);
}

QTEST_GUILESS_MAIN(tst_ModbusPeers)
#include "tst_modbuspeers.moc"
