/*
 * Puts the program's servers, serial and TCP, under requests from client programs written by
 * others. start() sets up the server for a transport, fills its tables and identification, and
 * launches the client process with the way to reach it. The tests then send one text command at a
 * time and compare the line that comes back, plain words from libmodbus and JSON from pymodbus.
 * Registers, counters and the event log live on in the server between commands, so many expected
 * values depend on what was sent before.
 */
#include "clientpeer.h"
#include "ptypair.h"
#include "qmodbusdeviceidentification.h"
#include "qmodbusrtuserialserver.h"
#include "qmodbustcpserver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTest>

#include <memory>

namespace {
using U = QModbusDataUnit;

// The layout of the server peers: holding register i = 0x100 + i, input
// register i = 0x200 + i, discrete input i = (i % 3 == 0), coils 0; register
// 20 counts a FIFO of three.
QModbusDataUnitMap peerMap()
{
    QList<quint16> holding;
    QList<quint16> input;
    QList<quint16> discrete;
    for (int i = 0; i < 100; ++i) {
        holding << quint16(0x100 + i);
        input << quint16(0x200 + i);
        discrete << quint16(i % 3 == 0);
    }
    // Read FIFO takes the count from the register it is pointed at and the values from those after
    // it. So a request for 20 returns registers 21 to 23: 0x115, 0x116 and 0x117.
    holding[20] = 3;
    QModbusDataUnitMap map;
    map.insert(U::HoldingRegisters, U(U::HoldingRegisters, 0, holding));
    map.insert(U::InputRegisters, U(U::InputRegisters, 0, input));
    map.insert(U::DiscreteInputs, U(U::DiscreteInputs, 0, discrete));
    // Built from a count alone, the unit holds 100 zeros.
    map.insert(U::Coils, U(U::Coils, 0, 100));
    return map;
}

// Vendor, product code and revision, a model name, and two product objects too
// large to travel together.
QModbusDeviceIdentification peerIdentification()
{
    QModbusDeviceIdentification id;
    id.insert(QModbusDeviceIdentification::VendorNameObjectId, "Quorvel");
    id.insert(QModbusDeviceIdentification::ProductCodeObjectId, "QV-100");
    id.insert(QModbusDeviceIdentification::MajorMinorRevisionObjectId, "1.2");
    id.insert(QModbusDeviceIdentification::ModelNameObjectId, "Bench server");
    // A PDU holds at most 253 bytes. An identification answer spends 7 on its header and 2 on the
    // id and length of each object, so this object alone makes 209, and the next one would bring
    // it to 311.
    id.insert(0x80, QByteArray(200, 'a'));
    id.insert(0x81, QByteArray(100, 'b'));
    id.setConformityLevel(QModbusDeviceIdentification::ExtendedIndividualConformityLevel);
    return id;
}

// A line that is not a JSON object gives an empty one, whose keys read as 0, false or an empty
// string.
QJsonObject json(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).object();
}
} // namespace

// Both servers against independent clients: libmodbus and pymodbus, over RTU
// on a socat pty and over TCP on loopback.
class tst_ModbusServerPeers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void libmodbus_data();
    void libmodbus();
    void pymodbus_data();
    void pymodbus();

private:
    // Starts a server for the transport and a client of `program` against it.
    bool start(const QString &transport, const QString &host, bool python);

    // The members are destroyed from the last to the first, the same order in which cleanup() lets
    // them go.
    PtyPair m_pty;
    std::unique_ptr<QModbusServer> m_server;
    std::unique_ptr<ClientPeer> m_client;
};

// The filter rule applies to the whole process and silences only the warnings of this category.
void tst_ModbusServerPeers::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus.warning=false"));
}

// Qt Test calls this after each row, also after one that failed. The client process goes first,
// then the server, then the pty they were joined by, so the next row begins with a new server, its
// tables and counters fresh.
void tst_ModbusServerPeers::cleanup()
{
    m_client.reset();
    m_server.reset();
    m_pty.close();
}

// The server has to be connected before the client is launched, because a TCP port is known only
// once it listens. On failure the reason is logged and false returned; whatever was already set up
// stays in the members until cleanup().
bool tst_ModbusServerPeers::start(const QString &transport, const QString &host, bool python)
{
    QStringList arguments;
    if (transport == QLatin1String("rtu")) {
        if (!m_pty.open()) {
            qWarning() << m_pty.errorString();
            return false;
        }
        auto server = std::make_unique<QModbusRtuSerialServer>();
        // The server sits on the second end of the pty and the client on the first.
        server->setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_pty.second());
        m_server = std::move(server);
        arguments << QStringLiteral("rtu") << m_pty.first();
        if (!python)
            arguments << QStringLiteral("19200") << QStringLiteral("E");
    } else {
        auto server = std::make_unique<QModbusTcpServer>();
        server->setConnectionParameter(QModbusDevice::NetworkAddressParameter, host);
        // Port 0 leaves the choice to the system, so rows cannot collide on a fixed port.
        server->setConnectionParameter(QModbusDevice::NetworkPortParameter, 0);
        m_server = std::move(server);
    }
    m_server->setServerAddress(1);
    m_server->setMap(peerMap());
    m_server->setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(peerIdentification()));
    if (!m_server->connectDevice()) {
        qWarning() << "server:" << m_server->errorString();
        return false;
    }
    if (transport != QLatin1String("rtu")) {
        // The port the system chose is known only to the listening socket, which is found as a
        // child object of the Modbus server.
        const quint16 port = m_server->findChild<QTcpServer *>()->serverPort();
        arguments << QStringLiteral("tcp") << host << QString::number(port);
    }

    m_client = std::make_unique<ClientPeer>();
    // The pymodbus client is a script, so its path goes to the interpreter ahead of the shared
    // arguments; the libmodbus client is a program of its own.
    const bool started = python
            ? m_client->start(PeerProcess::python(), QStringList(ClientPeer::pymodbusClient()) + arguments)
            : m_client->start(ClientPeer::libmodbusClient(), arguments);
    if (!started)
        qWarning() << m_client->errorString();
    return started;
}

void tst_ModbusServerPeers::libmodbus_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("rtu") << QStringLiteral("rtu");
    QTest::newRow("tcp") << QStringLiteral("tcp");
}

// The first part runs on both transports, the counters, event log and listen only mode on the
// serial line alone. Later answers rely on earlier writes, so a command added in between can
// change them.
void tst_ModbusServerPeers::libmodbus()
{
    QFETCH(QString, transport);
    const bool rtu = transport == QLatin1String("rtu");
    QVERIFY(start(transport, QStringLiteral("127.0.0.54"), false));
    ClientPeer &client = *m_client;

    // Bits and registers.
    QCOMPARE(client.command("rh 2 3"), QByteArray("OK 258 259 260"));
    // The client prints decimal numbers: 0x200 + 98 = 610.
    QCOMPARE(client.command("ri 98 2"), QByteArray("OK 610 611"));
    QCOMPARE(client.command("rd 0 7"), QByteArray("OK 1 0 0 1 0 0 1"));
    QCOMPARE(client.command("wcs 8 1 1 0 1 0 0 0 0 0 1"), QByteArray("OK"));
    QCOMPARE(client.command("wc 3 1"), QByteArray("OK"));
    QCOMPARE(client.command("rc 0 20"), QByteArray("OK 0 0 0 1 0 0 0 0 1 1 0 1 0 0 0 0 0 1 0 0"));
    QCOMPARE(client.command("wr 50 0xbeef"), QByteArray("OK"));
    QCOMPARE(client.command("wrs 51 1 2 3"), QByteArray("OK"));
    // 305 is the untouched 0x100 + 49, and 48879 is 0xBEEF.
    QCOMPARE(client.command("rh 49 5"), QByteArray("OK 305 48879 1 2 3"));
    // The result is (old AND and-mask) OR (or-mask AND NOT and-mask). With 0x104 in the register,
    // 0x104 AND 0xF2 is 0 and 0x25 AND NOT 0xF2 is 0x05, hence the 5 read next.
    QCOMPARE(client.command("mask 4 0xf2 0x25"), QByteArray("OK"));
    QCOMPARE(client.command("rh 4 1"), QByteArray("OK 5"));
    // One request writes 7 and 8 from register 10 on and reads two registers from 0.
    QCOMPARE(client.command("rw 0 2 10 7 8"), QByteArray("OK 256 257"));
    QCOMPARE(client.command("rh 10 2"), QByteArray("OK 7 8"));
    QCOMPARE(client.command("rh 99 5"), QByteArray("EXC 2"));
    QCOMPARE(client.command("wc 200 1"), QByteArray("EXC 2"));
    // A read may ask for 125 registers at most. libmodbus turns this one down itself, hence ERR
    // and not an exception from the server.
    QCOMPARE(client.command("rh 0 126"), QByteArray("ERR Too many data"));

    // Read FIFO and device identification, raw.
    QCOMPARE(client.command("raw 180014"), QByteArray("OK 1800080003011501160117"));
    // After the read code come the conformity level 0x83, no more follows, next object 0 and three
    // objects, each with its id, length and value.
    QCOMPARE(client.command("raw 2b0e0100"),
             "OK 2b0e01830000030007" + QByteArray("Quorvel").toHex() + "0106" + QByteArray("QV-100").toHex()
                     + "0203" + QByteArray("1.2").toHex());
    QCOMPARE(client.command("raw 2b0e0405"),
             "OK 2b0e0483000001050c" + QByteArray("Bench server").toHex());
    // From 0x80 on, 0x81 no longer fits: more follows, from 0x81.
    QCOMPARE(client.command("raw 2b0e0380"), "OK 2b0e0383ff810180c8" + QByteArray(200, 'a').toHex());
    // Object 3 was not set, and asking for it by itself is an address error.
    QCOMPARE(client.command("raw 2b0e0403"), QByteArray("EXC 2"));

    // The TCP row ends in this branch; what follows belongs to the serial line.
    if (!rtu) {
        // The serial line functions mean nothing on TCP.
        for (const char *request : { "raw 0800001234", "raw 0b", "raw 0c", "raw 07", "sid" })
            QCOMPARE(client.command(request), QByteArray("EXC 1"));
        return;
    }

    QCOMPARE(client.command("sid"), "OK 0aff" + QByteArray("Qt Modbus Server").toHex());
    QCOMPARE(client.command("raw 07"), QByteArray("OK 0708")); // coil 3 is on

    // Restart with a cleared log, then each step of counters and events is known.
    QCOMPARE(client.command("raw 080001ff00"), QByteArray("OK 080001ff00"));
    QCOMPARE(client.command("raw 08000b0000"), QByteArray("OK 08000b0001"));
    // The counter includes the request that asks for it: this one and the one before make 2.
    QCOMPARE(client.command("raw 08000e0000"), QByteArray("OK 08000e0002"));
    QCOMPARE(client.command("raw 0300630002"), QByteArray("EXC 2"));
    // The one exception counted is the refused read of registers 99 and 100.
    QCOMPARE(client.command("raw 08000d0000"), QByteArray("OK 08000d0001"));
    QCOMPARE(client.command("raw 08000c0000"), QByteArray("OK 08000c0000"));
    // Five completed requests: the restart, whose answer went out after the clearing, and the four
    // diagnostics since. Neither the refused read nor this fetch counts, so the log below still
    // says 5.
    QCOMPARE(client.command("raw 0b"), QByteArray("OK 0b00000005"));
    // 0x15 is 21 bytes: status, event count 5, message count 7 and 15 events, newest first. The
    // leading 80 is the arrival of this very request. Each 40 is an answer sent, 41 the exception,
    // and the 00 at the end the restart, logged before its own answer.
    QCOMPARE(client.command("raw 0c"), QByteArray("OK 0c15000000050007" "804080408040804180408040804000"));
    QCOMPARE(client.command("raw 0800001234"), QByteArray("OK 0800001234"));
    QCOMPARE(client.command("raw 0800020000"), QByteArray("OK 0800020000"));
    QCOMPARE(client.command("raw 0800033b00"), QByteArray("OK 0800033b00"));
    QCOMPARE(client.command("raw 0800120000"), QByteArray("OK 0800120000"));
    QCOMPARE(client.command("raw 0800140000"), QByteArray("OK 0800140000"));
    // This subfunction is not served, so it is refused as an illegal function.
    QCOMPARE(client.command("raw 0800150000"), QByteArray("EXC 1"));
    QCOMPARE(client.command("raw 08000a0000"), QByteArray("OK 08000a0000"));
    // The clearing just before put the counter back to 0, and this request makes it 1.
    QCOMPARE(client.command("raw 08000b0000"), QByteArray("OK 08000b0001"));

    // Listen only: carried out, never answered, until a restart.
    QCOMPARE(client.command("timeout 300"), QByteArray("OK"));
    QCOMPARE(client.command("raw 0800040000"), QByteArray("NONE"));
    // Sets register 0 to 0x63. There is no answer, but the read after the restart finds 99, so the
    // write was done and the restart kept the tables.
    QCOMPARE(client.command("raw 0600000063"), QByteArray("NONE"));
    QCOMPARE(client.command("raw 0800010000"), QByteArray("OK 0800010000"));
    QCOMPARE(client.command("rh 0 1"), QByteArray("OK 99"));
    QCOMPARE(client.command("raw 08000f0000"), QByteArray("OK 08000f0000"));
}

void tst_ModbusServerPeers::pymodbus_data()
{
    QTest::addColumn<QString>("transport");
    QTest::newRow("rtu") << QStringLiteral("rtu");
    QTest::newRow("tcp") << QStringLiteral("tcp");
}

// Covers the same server functions as libmodbus(), but through JSON, where object ids and data are
// decimal: object 129 is 0x81 and data 4660 is 0x1234. The serial part starts by clearing the
// counters, so the numbers after it do not depend on the identification requests.
void tst_ModbusServerPeers::pymodbus()
{
    QFETCH(QString, transport);
    const bool rtu = transport == QLatin1String("rtu");
    QVERIFY(start(transport, QStringLiteral("127.0.0.55"), true));
    ClientPeer &client = *m_client;

    // Device identification: basic, regular, one object, and a stream that stops early.
    QJsonObject answer = json(client.command(R"({"op": "devid", "read_code": 1})"));
    QVERIFY2(answer.value(QLatin1String("ok")).toBool(), QJsonDocument(answer).toJson());
    QCOMPARE(answer.value(QLatin1String("conformity")).toInt(), 0x83);
    QCOMPARE(answer.value(QLatin1String("number_of_objects")).toInt(), 3);
    QJsonObject objects = answer.value(QLatin1String("objects")).toObject();
    QCOMPARE(objects.value(QLatin1String("0")).toString(), QString::fromLatin1(QByteArray("Quorvel").toHex()));
    QCOMPARE(objects.value(QLatin1String("2")).toString(), QString::fromLatin1(QByteArray("1.2").toHex()));

    answer = json(client.command(R"({"op": "devid", "read_code": 2})"));
    // The three basic objects and the model name, which has id 5.
    QCOMPARE(answer.value(QLatin1String("number_of_objects")).toInt(), 4);
    QCOMPARE(answer.value(QLatin1String("objects")).toObject().value(QLatin1String("5")).toString(),
             QString::fromLatin1(QByteArray("Bench server").toHex()));

    answer = json(client.command(R"({"op": "devid", "read_code": 4, "object": 129})"));
    QCOMPARE(answer.value(QLatin1String("number_of_objects")).toInt(), 1);
    QCOMPARE(answer.value(QLatin1String("objects")).toObject().value(QLatin1String("129")).toString(),
             QString::fromLatin1(QByteArray(100, 'b').toHex()));

    answer = json(client.command(R"({"op": "devid", "read_code": 3, "object": 5})"));
    // Model name and object 0x80 fit together, 7 + 14 + 202 = 223 bytes. The next object needs 102
    // more and is left for a further request.
    QCOMPARE(answer.value(QLatin1String("more_follows")).toInt(), 0xFF);
    QCOMPARE(answer.value(QLatin1String("next_object_id")).toInt(), 0x81);
    QCOMPARE(answer.value(QLatin1String("number_of_objects")).toInt(), 2);

    answer = json(client.command(R"({"op": "devid", "read_code": 4, "object": 6})"));
    QCOMPARE(answer.value(QLatin1String("exception")).toInt(), 2);

    if (!rtu) {
        for (const char *op : { "diag", "event_counter", "event_log", "server_id", "exception_status" }) {
            // The sub field is sent with each operation, though only diag has a subfunction.
            answer = json(client.command(QByteArray(R"({"op": ")") + op + R"(", "sub": 0})"));
            QCOMPARE(answer.value(QLatin1String("exception")).toInt(), 1);
        }
        return;
    }

    // Diagnostics.
    answer = json(client.command(R"({"op": "diag", "sub": 0, "data": 4660})"));
    QCOMPARE(answer.value(QLatin1String("words")).toArray(), (QJsonArray { 4660 }));
    answer = json(client.command(R"({"op": "diag", "sub": 10})"));
    QVERIFY(answer.value(QLatin1String("ok")).toBool());
    answer = json(client.command(R"({"op": "diag", "sub": 11})"));
    // Clearing the counters did not count itself, so this request is the first.
    QCOMPARE(answer.value(QLatin1String("words")).toArray(), (QJsonArray { 1 }));
    answer = json(client.command(R"({"op": "diag", "sub": 14})"));
    QCOMPARE(answer.value(QLatin1String("words")).toArray(), (QJsonArray { 2 }));
    answer = json(client.command(R"({"op": "diag", "sub": 2})"));
    QCOMPARE(answer.value(QLatin1String("words")).toArray(), (QJsonArray { 0 }));
    answer = json(client.command(R"({"op": "diag", "sub": 2, "data": 1})"));
    // The diagnostic register is read with data 0; another value is refused as an illegal data
    // value.
    QCOMPARE(answer.value(QLatin1String("exception")).toInt(), 3);
    answer = json(client.command(R"({"op": "diag", "sub": 13})"));
    QCOMPARE(answer.value(QLatin1String("words")).toArray(), (QJsonArray { 1 }));

    answer = json(client.command(R"({"op": "event_counter"})"));
    QCOMPARE(answer.value(QLatin1String("status")).toBool(), true);
    // The answer to the clearing request and the four good diagnostics after it; the refused one
    // is left out.
    QCOMPARE(answer.value(QLatin1String("count")).toInt(), 5);
    answer = json(client.command(R"({"op": "event_log"})"));
    QCOMPARE(answer.value(QLatin1String("event_count")).toInt(), 5);
    QCOMPARE(answer.value(QLatin1String("message_count")).toInt(), 7);
    // The newest event comes first: the arrival of the log request itself.
    QCOMPARE(answer.value(QLatin1String("events")).toArray().first().toInt(), 0x80);
    answer = json(client.command(R"({"op": "server_id"})"));
    QCOMPARE(answer.value(QLatin1String("identifier")).toString(),
             QString::fromLatin1("0aff" + QByteArray("Qt Modbus Server").toHex()));
    answer = json(client.command(R"({"op": "exception_status"})"));
    // No coil was written in this test, whereas in libmodbus() coil 3 made the status 8.
    QCOMPARE(answer.value(QLatin1String("status")).toInt(), 0);

    // Listen only takes the server off the line until a restart.
    answer = json(client.command(R"({"op": "diag", "sub": 4})"));
    QVERIFY(!answer.value(QLatin1String("ok")).toBool());
    // No exception either: the client got silence, not a refusal.
    QVERIFY(!answer.contains(QLatin1String("exception")));
    QVERIFY(m_server->value(QModbusServer::ListenOnlyMode).toBool());
    answer = json(client.command(R"({"op": "diag", "sub": 1})"));
    QVERIFY2(answer.value(QLatin1String("ok")).toBool(), QJsonDocument(answer).toJson());
    QVERIFY(!m_server->value(QModbusServer::ListenOnlyMode).toBool());
    answer = json(client.command(R"({"op": "event_counter"})"));
    // The restart cleared the counter, and its own answer is the one event since.
    QCOMPARE(answer.value(QLatin1String("count")).toInt(), 1);
}

QTEST_GUILESS_MAIN(tst_ModbusServerPeers)
#include "tst_modbusserverpeers.moc"
