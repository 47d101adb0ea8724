/*
 * Runs a Modbus TCP server and its clients in one thread over loopback connections and compares
 * the bytes that come back with answers written out in hex. Before each test or data row a new
 * server opens on a port the system picks, with four registers whose values tell their addresses;
 * afterwards it is destroyed. Client and server share the event loop, so a test's wait for its
 * client is also what lets the server accept, read and answer. Server-side sockets are found as
 * children of the server object, once it has accepted them. The plain-socket client bypasses Qt,
 * so that it can leave answers unread.
 */
#include "qmodbusserver_p.h"
#include "qmodbustcpconnectionobserver.h"
#include "qmodbustcpserver.h"

#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {
const QString Host = QStringLiteral("127.0.0.51");

class TcpServer : public QModbusTcpServer
{
public:
    // Reads the counter straight from the server's private data; the cast relies on d_modbus
    // pointing to a QModbusServerPrivate.
    quint16 counter(QModbusServerPrivate::Counter counter)
    {
        return static_cast<QModbusServerPrivate *>(d_modbus.get())->counters[size_t(counter)];
    }
    // The port really bound, as the parameter is 0 in these tests. The QTcpServer child must
    // exist: findChild() gives null without one.
    quint16 port() const { return findChild<QTcpServer *>()->serverPort(); }

    // Closes the server, and so every connection, while it handles a request.
    bool closeWhileProcessing = false;

protected:
    QModbusResponse processRequest(const QModbusPdu &request) override
    {
        if (closeWhileProcessing)
            close();
        // The base class still makes a response after the close, so the server is left holding an
        // answer whose socket is closed.
        return QModbusTcpServer::processRequest(request);
    }
};

// Refuses one peer address and accepts others, counting each question in an int that belongs to
// the test.
class Doorkeeper : public QModbusTcpConnectionObserver
{
public:
    explicit Doorkeeper(int *asked) : m_asked(asked) { }
    bool acceptNewConnection(QTcpSocket *newClient) override
    {
        // Counted before the decision, so a refused connection counts too.
        ++*m_asked;
        return newClient->peerAddress() != QHostAddress(QStringLiteral("127.0.0.52"));
    }

private:
    // Must outlive every connection the observer is asked about.
    int *m_asked;
};

// fromHex() skips characters that are not hex digits, so the spaces in some of the frames below do
// no harm.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(text);
}

using U = QModbusDataUnit;

// A client on a plain socket that sends without reading until told to.
class Flooder
{
public:
    // Connects while the socket still blocks: the kernel completes a loopback connection to a
    // listening port without the server's event loop having to run, so this can't deadlock in the
    // one thread. Any failure just leaves isConnected() false.
    Flooder(const char *from, const QString &to, quint16 port)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local {};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        sockaddr_in remote {};
        remote.sin_family = AF_INET;
        remote.sin_port = htons(port);
        inet_pton(AF_INET, to.toLatin1().constData(), &remote.sin_addr);
        // Binding with port 0 fixes only the source address; the test later finds the server's end
        // of the connection by it.
        if (::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local) == 0
            && ::connect(m_fd, reinterpret_cast<sockaddr *>(&remote), sizeof remote) == 0) {
            ::fcntl(m_fd, F_SETFL, ::fcntl(m_fd, F_GETFL) | O_NONBLOCK);
            m_connected = true;
        }
    }
    ~Flooder() { ::close(m_fd); }
    bool isConnected() const { return m_connected; }

    // Sends from `data` as far as the kernel takes it; false once it takes nothing.
    bool send(const QByteArray &data, qsizetype *sent)
    {
        // Resumes at *sent, so a request cut in the middle goes on at its next byte. Once
        // everything is sent the length is 0 and the call returns false, which makes further calls
        // harmless.
        const ssize_t n = ::send(m_fd, data.constData() + *sent, size_t(data.size() - *sent), 0);
        if (n <= 0)
            return false;
        *sent += n;
        return true;
    }
    // Counts what has arrived without looking at it. The socket does not block, so recv() fails
    // once nothing is left and the loop ends.
    qsizetype drain()
    {
        char chunk[65536];
        qsizetype total = 0;
        ssize_t n;
        while ((n = ::recv(m_fd, chunk, sizeof chunk, 0)) > 0)
            total += n;
        return total;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
};
} // namespace

// The TCP server on 127.0.0.51 with raw sockets as clients.
class tst_QModbusTcpServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void twoRequestsInOneSegment();
    void splitRequest();
    void otherUnitIgnored();
    void busy();
    void hostileLength_data();
    void hostileLength();
    void clientDisconnects();
    void observerDecides();
    void closeDisconnectsClients();
    void socketClosedWhileProcessing();
    void clientThatNeverReads();
    void openFailures_data();
    void openFailures();
    void portInUse();

private:
    std::unique_ptr<QTcpSocket> connectClient(const QString &from = QString());
    QByteArray receive(QTcpSocket *socket, qsizetype count);

    std::unique_ptr<TcpServer> m_server;
};

void tst_QModbusTcpServer::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus.warning=false"));
}

void tst_QModbusTcpServer::init()
{
    m_server = std::make_unique<TcpServer>();
    m_server->setConnectionParameter(QModbusDevice::NetworkAddressParameter, Host);
    // Port 0 lets the system choose a free one, so runs side by side do not collide.
    m_server->setConnectionParameter(QModbusDevice::NetworkPortParameter, 0);
    QModbusDataUnitMap map;
    // Register n holds 0x100 + n: a value in an answer shows which address was read.
    map.insert(U::HoldingRegisters, U(U::HoldingRegisters, 0, QList<quint16> { 0x100, 0x101, 0x102, 0x103 }));
    m_server->setMap(map);
    QVERIFY(m_server->connectDevice());
    QCOMPARE(m_server->state(), QModbusDevice::ConnectedState);
    // 255 is the unit byte ff in the requests below; without this address they would go
    // unanswered.
    QCOMPARE(m_server->serverAddress(), 255);
}

void tst_QModbusTcpServer::cleanup()
{
    m_server.reset();
}

// Returns once the client's end is connected, which may be before the server has accepted; a test
// that needs the server's socket waits for it separately. On a time-out it only warns and returns
// the socket as it is, so the test's next comparison fails.
std::unique_ptr<QTcpSocket> tst_QModbusTcpServer::connectClient(const QString &from)
{
    auto socket = std::make_unique<QTcpSocket>();
    if (!from.isEmpty())
        socket->bind(QHostAddress(from));
    socket->connectToHost(Host, m_server->port());
    if (!QTest::qWaitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 5000))
        qWarning() << "not connected:" << socket->errorString();
    return socket;
}

// The wait runs the event loop, and with it the server. After 5 s it returns the fewer bytes there
// are, so the caller's comparison shows them; bytes beyond `count` stay in the socket for the next
// call.
QByteArray tst_QModbusTcpServer::receive(QTcpSocket *socket, qsizetype count)
{
    if (!QTest::qWaitFor([&] { return socket->bytesAvailable() >= count; }, 5000))
        qWarning() << "waited in vain for" << count << "bytes, have" << socket->bytesAvailable();
    return socket->read(count);
}

void tst_QModbusTcpServer::answers_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer");
    // Transaction 1234, protocol 0, length 6, unit ff, function 03, address 1, count 2. The length
    // counts what follows it: the answer's 7 is the unit, the function, the byte count 04 and two
    // registers of two bytes.
    QTest::newRow("read holding registers") << hex("12340000000 6ff0300010002")
                                            << hex("123400000007ff030401010102");
    QTest::newRow("protocol id kept") << hex("0001abcd0006ff0300000001") << hex("0001abcd0005ff03020100");
    QTest::newRow("write single register") << hex("000200000006ff060003beef")
                                           << hex("000200000006ff060003beef");
    // Address 4 is one past the last register: the function comes back with its high bit set, 03
    // as 83, and code 02.
    QTest::newRow("exception") << hex("000300000006ff0300040001") << hex("000300000003ff8302");
    QTest::newRow("report server id refused") << hex("000400000002ff11") << hex("000400000003ff9101");
    QTest::newRow("diagnostics refused") << hex("000500000006ff0800000000") << hex("000500000003ff8801");
    QTest::newRow("exception status refused") << hex("000600000002ff07") << hex("000600000003ff8701");
    QTest::newRow("event counter refused") << hex("000700000002ff0b") << hex("000700000003ff8b01");
    QTest::newRow("event log refused") << hex("000800000002ff0c") << hex("000800000003ff8c01");
    // The answer carries 80, not 4f with its high bit set: the request was not taken as one of
    // function 4f at all.
    QTest::newRow("no size rule: invalid request")
            << hex("000900000004ff4f0001") << hex("000900000003ff8001");
    // Length 2 covers only the unit and the function. The frame is complete as declared, so it is
    // answered as invalid rather than waiting for an address and a count.
    QTest::newRow("length shorter than the request")
            << hex("000a00000002ff03") << hex("000a00000003ff8001");
    // Length 8 takes in the two bytes aaaa; the read uses the five before them and is answered as
    // if they were not there.
    QTest::newRow("length longer than the request")
            << hex("000b00000008ff0300000001aaaa") << hex("000b00000005ff03020100");
    QTest::newRow("identification not set") << hex("000c00000005ff2b0e0100") << hex("000c00000003ffab04");
}

void tst_QModbusTcpServer::answers()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    const auto client = connectClient();
    client->write(request);
    QCOMPARE(receive(client.get(), answer.size()).toHex(), answer.toHex());
}

void tst_QModbusTcpServer::twoRequestsInOneSegment()
{
    const auto client = connectClient();
    // Two requests of 12 bytes each, two answers of 11: the server must go on through what it has
    // buffered after the first, as no more data will arrive to wake it.
    client->write(hex("000100000006ff0300000001" "000200000006ff0300030001"));
    QCOMPARE(receive(client.get(), 22).toHex(),
             QByteArray("000100000005ff03020100" "000200000005ff03020103"));
}

void tst_QModbusTcpServer::splitRequest()
{
    const auto client = connectClient();
    // The client may be connected before the server has accepted, and only then is there a child
    // socket to watch.
    QTRY_COMPARE(m_server->findChildren<QTcpSocket *>().size(), 1);
    QTcpSocket *serverSide = m_server->findChild<QTcpSocket *>();
    // Connected after the server's own handler: when it fires, the server has looked.
    QSignalSpy arrived(serverSide, &QTcpSocket::readyRead);

    const QByteArray request = hex("000100000006ff0300020001");
    client->write(request.left(7)); // the header alone waits
    QVERIFY(arrived.wait(5000));
    // No answer is queued for the seven bytes alone.
    QCOMPARE(serverSide->bytesToWrite(), 0);
    client->write(request.mid(7));
    QCOMPARE(receive(client.get(), 11).toHex(), QByteArray("000100000005ff03020102"));
}

void tst_QModbusTcpServer::otherUnitIgnored()
{
    const auto client = connectClient();
    // The first 11 bytes to come back are the second request's answer, so the one for unit 1 was
    // skipped whole and without a reply.
    client->write(hex("000100000006010300000001" "000200000006ff0300010001"));
    QCOMPARE(receive(client.get(), 11).toHex(), QByteArray("000200000005ff03020101"));
    // Unit 0 is a unit like any other: not this server's.
    client->write(hex("000300000006000300000001" "000400000006ff0300000001"));
    QCOMPARE(receive(client.get(), 11).toHex(), QByteArray("000400000005ff03020100"));
}

void tst_QModbusTcpServer::busy()
{
    // With this value set each request gets exception 06: function 06 comes back as 86.
    QVERIFY(m_server->setValue(QModbusServer::DeviceBusy, 0xFFFF));
    const auto client = connectClient();
    for (int i = 1; i <= 3; ++i) {
        client->write(hex("000100000006ff060000abcd"));
        QCOMPARE(receive(client.get(), 9).toHex(), QByteArray("000100000003ff8606"));
        QCOMPARE(m_server->counter(QModbusServerPrivate::ServerBusy), quint16(i));
    }
    quint16 value = 0;
    // The refused writes of abcd must not have reached the register.
    QVERIFY(m_server->data(U::HoldingRegisters, 0, &value));
    QCOMPARE(value, quint16(0x100));
}

void tst_QModbusTcpServer::hostileLength_data()
{
    QTest::addColumn<QByteArray>("header");
    // 0xfffa: six more than that wraps to 0 in 16 bits and consumed nothing.
    QTest::newRow("0xfffa") << hex("00020000fffaff");
    QTest::newRow("0xffff") << hex("00020000ffffff");
    // Length 0 leaves no room for the unit, and 1 none for a function code.
    QTest::newRow("0") << hex("00020000 0000ff");
    QTest::newRow("1") << hex("000200000001ff");
    // The unit and the longest PDU, 253 bytes, make 254: this is the first length too long.
    QTest::newRow("255") << hex("0002000000ffff");
    QTest::newRow("0x1000") << hex("000200001000ff");
}

void tst_QModbusTcpServer::hostileLength()
{
    QFETCH(QByteArray, header);
    // Connected before the broken header arrives, to show that an open connection survives
    // another's error.
    const auto bystander = connectClient();
    const auto hostile = connectClient();
    QSignalSpy disconnected(m_server.get(), &QModbusTcpServer::modbusClientDisconnected);
    QSignalSpy errors(m_server.get(), &QModbusDevice::errorOccurred);

    // A good request, then the broken header, in one segment: the first is still answered.
    hostile->write(hex("000100000006ff0300000001") + header + hex("0300000001"));
    QCOMPARE(receive(hostile.get(), 11).toHex(), QByteArray("000100000005ff03020100"));
    QTRY_COMPARE(hostile->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(disconnected.count(), 1);
    // One error only, though five more bytes follow the broken header: they are not read as a new
    // frame.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(m_server->error(), QModbusDevice::ProtocolError);
    QCOMPARE(m_server->state(), QModbusDevice::ConnectedState);

    // The others are served on, and new clients come in.
    bystander->write(hex("000300000006ff0300010001"));
    QCOMPARE(receive(bystander.get(), 11).toHex(), QByteArray("000300000005ff03020101"));
    const auto newcomer = connectClient();
    newcomer->write(hex("000400000006ff0300020001"));
    QCOMPARE(receive(newcomer.get(), 11).toHex(), QByteArray("000400000005ff03020102"));
}

void tst_QModbusTcpServer::clientDisconnects()
{
    QSignalSpy disconnected(m_server.get(), &QModbusTcpServer::modbusClientDisconnected);
    const auto client = connectClient();
    QTRY_VERIFY(m_server->findChildren<QTcpSocket *>().size() == 1);
    // Turns null when the socket is deleted, which is how the test sees the deletion.
    QPointer<QTcpSocket> serverSide = m_server->findChild<QTcpSocket *>();
    const auto serverSideAddress = quintptr(serverSide.data()); // compared, never touched
    client->disconnectFromHost();
    QTRY_COMPARE(disconnected.count(), 1);
    QCOMPARE(quintptr(disconnected.at(0).at(0).value<QTcpSocket *>()), serverSideAddress);
    QTRY_VERIFY(serverSide.isNull()); // deleted once it has disconnected
    // Gives a second signal for the same client time to show up.
    QTest::qWait(20);
    QCOMPARE(disconnected.count(), 1);
}

void tst_QModbusTcpServer::observerDecides()
{
    int asked = 0;
    m_server->installConnectionObserver(new Doorkeeper(&asked));
    QSignalSpy disconnected(m_server.get(), &QModbusTcpServer::modbusClientDisconnected);

    // The kernel completes the connection before the observer is asked, so a refused client
    // connects first and is then dropped.
    const auto refused = connectClient(QStringLiteral("127.0.0.52"));
    QTRY_COMPARE(asked, 1);
    QTRY_COMPARE(refused->state(), QAbstractSocket::UnconnectedState);

    const auto welcome = connectClient(QStringLiteral("127.0.0.53"));
    welcome->write(hex("000100000006ff0300000001"));
    QCOMPARE(receive(welcome.get(), 11).toHex(), QByteArray("000100000005ff03020100"));
    QCOMPARE(asked, 2);
    QCOMPARE(disconnected.count(), 0); // a refused connection was never a client
}

void tst_QModbusTcpServer::closeDisconnectsClients()
{
    QSignalSpy disconnected(m_server.get(), &QModbusTcpServer::modbusClientDisconnected);
    const auto first = connectClient();
    const auto second = connectClient();
    // Both must be accepted before the close, or fewer than two disconnections would be counted.
    QTRY_COMPARE(m_server->findChildren<QTcpSocket *>().size(), 2);
    m_server->disconnectDevice();
    QCOMPARE(m_server->state(), QModbusDevice::UnconnectedState);
    QTRY_COMPARE(first->state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(second->state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(disconnected.count(), 2);

    // Open again: served as before.
    QVERIFY(m_server->connectDevice());
    // Asks for the port again: with port 0 the reopened server may have been given another.
    const auto again = connectClient();
    again->write(hex("000100000006ff0300000001"));
    QCOMPARE(receive(again.get(), 11).toHex(), QByteArray("000100000005ff03020100"));
}

void tst_QModbusTcpServer::socketClosedWhileProcessing()
{
    m_server->closeWhileProcessing = true;
    const auto client = connectClient();
    // Two requests in one write: the first closes the server, and the second must then not be
    // served from what is left in the buffer.
    client->write(hex("000100000006ff0300000001000200000006ff0300000001"));
    QTRY_COMPARE(m_server->error(), QModbusDevice::WriteError);
    QCOMPARE(m_server->errorString(), QStringLiteral("Requesting socket is closed"));
    QTRY_COMPARE(client->state(), QAbstractSocket::UnconnectedState);
    // Neither request was answered.
    QCOMPARE(client->bytesAvailable(), 0);
}

void tst_QModbusTcpServer::clientThatNeverReads()
{
    QModbusDataUnitMap map;
    // 125 registers, the most one read may ask for, of value 0; they replace those set in init(),
    // so reads here return 0000.
    map.insert(U::HoldingRegisters, U(U::HoldingRegisters, 0, 125));
    m_server->setMap(map);
    const QByteArray request = hex("000100000006ff030000007d"); // 125 registers: 259 bytes back
    // Header 7, function 1, byte count 1 and 125 registers of 2 bytes: 7 + 1 + 1 + 250.
    const qsizetype answerSize = 259;
    // Some 13 MB of answers: more than the kernel holds for a client that does not read.
    const QByteArray flood = request.repeated(50000);

    Flooder flooder("127.0.0.102", Host, m_server->port());
    QVERIFY(flooder.isConnected());
    QTcpSocket *serverSide = nullptr;
    // Runs the event loop until the server has accepted the flooder, then picks its socket by peer
    // address.
    QTRY_VERIFY((serverSide = [&]() -> QTcpSocket * {
        for (QTcpSocket *socket : m_server->findChildren<QTcpSocket *>()) {
            if (socket->peerAddress() == QHostAddress(QStringLiteral("127.0.0.102")))
                return socket;
        }
        return nullptr;
    }()));

    // Sends until the server takes no more: with nobody reading the answers, it
    // must stop reading the requests rather than pile up their answers.
    qsizetype sent = 0;
    qint64 mostPending = 0;
    // Refusals in a row, reset by any progress: a single one may only mean the server has not had
    // its turn yet, as it runs between these checks.
    int stalled = 0;
    QVERIFY(QTest::qWaitFor([&] {
        stalled = flooder.send(flood, &sent) ? 0 : stalled + 1;
        mostPending = qMax(mostPending, serverSide->bytesToWrite());
        return sent == flood.size() || stalled > 50;
    }, 30000));
    // 64 KiB and one answer more, 65795 bytes: an answer begun just under the mark may still go
    // over it.
    QVERIFY2(mostPending <= 64 * 1024 + answerSize, qPrintable(QString::number(mostPending)));

    // Another client is served meanwhile.
    const auto other = connectClient(QStringLiteral("127.0.0.101"));
    for (int i = 0; i < 20; ++i) {
        other->write(hex("000100000006ff0300000001"));
        QCOMPARE(receive(other.get(), 11).toHex(), QByteArray("000100000005ff03020000"));
    }
    // Still bounded after the other client's 20 exchanges.
    QVERIFY(serverSide->bytesToWrite() <= 64 * 1024 + answerSize);

    // Once it reads, every request is answered.
    qsizetype received = 0;
    // Sending goes on while draining, since part of the flood may still be unsent. The total must
    // match exactly: 600000 / 12 requests of 259 bytes, 12950000, so a lost or doubled answer
    // fails.
    QVERIFY(QTest::qWaitFor([&] {
        flooder.send(flood, &sent);
        received += flooder.drain();
        return received == flood.size() / request.size() * answerSize;
    }, 60000));
}

void tst_QModbusTcpServer::openFailures_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("not an address") << QStringLiteral("not a host") << 502;
    QTest::newRow("a name, not an IP address") << QStringLiteral("localhost") << 1502;
    // Cut to 16 bits, 70000 would be the usable port 4464; it must be refused instead.
    QTest::newRow("port too large") << Host << 70000;
    QTest::newRow("no host") << QString() << 502;
}

void tst_QModbusTcpServer::openFailures()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    // A server of its own that was never open, so its state and error come from this attempt
    // alone.
    QModbusTcpServer server;
    server.setConnectionParameter(QModbusDevice::NetworkAddressParameter, address);
    server.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    QVERIFY(!server.connectDevice());
    QCOMPARE(server.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(server.error(), QModbusDevice::ConnectionError);
    QCOMPARE(server.errorString(),
             QStringLiteral("Invalid connection settings for TCP communication specified."));
}

void tst_QModbusTcpServer::portInUse()
{
    QModbusTcpServer second;
    second.setConnectionParameter(QModbusDevice::NetworkAddressParameter, Host);
    // The port the fixture's server already listens on. The settings are valid, so this failure
    // comes from listening, and only the presence of an error text is checked.
    second.setConnectionParameter(QModbusDevice::NetworkPortParameter, m_server->port());
    QVERIFY(!second.connectDevice());
    QCOMPARE(second.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(second.error(), QModbusDevice::ConnectionError);
    QVERIFY(!second.errorString().isEmpty());

    // Opening an open server changes nothing.
    QVERIFY(!m_server->connectDevice());
    QCOMPARE(m_server->state(), QModbusDevice::ConnectedState);
}

// Sockets and timers need an event loop, but no GUI.
QTEST_GUILESS_MAIN(tst_QModbusTcpServer)
#include "tst_qmodbustcpserver.moc"
