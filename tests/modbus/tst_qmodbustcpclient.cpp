/*
 * Drives a Modbus TCP client against a simulated device on loopback and checks replies, errors,
 * connection states and the request bytes the device saw. One device serves the whole run; init()
 * clears it and connects a fresh client before each test, so request counts and transaction
 * identifiers start from zero. A typical test fills a table, arms a fault, sends, waits with
 * waitFor() and then compares both the reply and the device's record. The fault must be armed
 * before the request goes out, because it shapes the answer to it. Tests of the connection attempt
 * itself drop the shared client and build their own.
 */
#include "mismatchedanswers.h"
#include "qmodbustcpclient.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>

namespace {
const QString host = QStringLiteral("127.0.0.41");

// Adjacent literals join into one, so callers can split a frame into header, unit and PDU for
// reading.
QByteArray hex(const char *digits)
{
    return QByteArray::fromHex(digits);
}

QModbusDataUnit holding(int address, int count)
{
    return QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, quint16(count));
}

// A listener whose accept queue is full: the kernel drops every further
// handshake, so a connection attempt gets no answer at all.
class FullListener
{
public:
    // A failed step returns early and leaves port() at 0, which the test checks before it goes on.
    explicit FullListener(const char *address)
    {
        // The port stays 0, so the kernel picks a free one at bind; getsockname then writes it
        // back into sa, which the connect below needs.
        sockaddr_in sa {};
        sa.sin_family = AF_INET;
        inet_pton(AF_INET, address, &sa.sin_addr);
        socklen_t size = sizeof sa;
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        if (::bind(m_listener, reinterpret_cast<sockaddr *>(&sa), size) != 0
            || ::listen(m_listener, 0) != 0
            || ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&sa), &size) != 0) {
            return;
        }
        // Never accepted: this one fills the queue.
        m_filler = ::socket(AF_INET, SOCK_STREAM, 0);
        // This blocking connect returns once the kernel has finished the handshake, with no accept
        // needed. With a backlog of 0 Linux queues one such connection, so the next attempt is the
        // one left without an answer.
        if (::connect(m_filler, reinterpret_cast<sockaddr *>(&sa), size) == 0)
            m_port = ntohs(sa.sin_port);
    }
    // Both descriptors live as long as the object, since closing either would end the full queue.
    // After a failed setup one may still be -1, for which close merely reports an error.
    ~FullListener()
    {
        ::close(m_filler);
        ::close(m_listener);
    }
    quint16 port() const { return m_port; }

private:
    int m_listener = -1;
    int m_filler = -1;
    // In host byte order, as setConnectionParameter() expects it; nonzero means the queue is full.
    quint16 m_port = 0;
};
} // namespace

// The TCP client against the simulated device on a loopback address.
class tst_QModbusTcpClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readsAndWrites();
    void answersInOneArrivalAndReversed_data();
    void answersInOneArrivalAndReversed();
    void splitAnswer_data();
    void splitAnswer();
    void unknownTransactionIsIgnored();
    void exceptionAnswer();
    void mismatchedAnswer_data();
    void mismatchedAnswer();
    void longFileRead();
    void setTimeoutRestartsPendingTimers();
    void connectionDrop();
    void connectionRefused();
    void connectAttemptTimesOut();
    void invalidAddress_data();
    void invalidAddress();
    void noBroadcast();
    void incompleteFrameTimesOut();
    void lengthBelowTwoIsProtocolError_data();
    void lengthBelowTwoIsProtocolError();
    void cutAnswerCompletesNoOther_data();
    void cutAnswerCompletesNoOther();
    void resendThatCannotBeWritten();
    void writeIntoAResetConnectionEndsIt();
    void secondAnswerIsIgnored();
    void wrapSkipsIdentifierInFlight();
    void destroyedReplyLeavesStore();
    void requestAwaitedInsideHandler();
    void sizeUnknownTakenFromMbapLength_data();
    void sizeUnknownTakenFromMbapLength();

private:
    QModbusReply *waitFor(QModbusReply *reply, int ms = 5000);

    // Shared by all tests, so tables, faults and recorded requests would carry over without the
    // clear() in init().
    SimDevice m_device;
    std::unique_ptr<QModbusTcpClient> m_client;
};

void tst_QModbusTcpClient::initTestCase()
{
    // The calculators are registered once for the whole program, before the first answer is
    // parsed. The mode switch is left out on purpose: sizeUnknownTakenFromMbapLength() needs a
    // function without one.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    QVERIFY2(m_device.startTcp(host, { QStringLiteral("--any-unit") }), qPrintable(m_device.errorString()));
}

void tst_QModbusTcpClient::init()
{
    QVERIFY(m_device.clear());
    m_client = std::make_unique<QModbusTcpClient>();
    m_client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, host);
    m_client->setConnectionParameter(QModbusDevice::NetworkPortParameter, m_device.port());
    m_client->setTimeout(1000);  // generous: a loaded machine must not cause resends
    m_client->setNumberOfRetries(1);
    QVERIFY(m_client->connectDevice());
    // The attempt runs asynchronously, so the state is still Connecting here; QTRY_COMPARE then
    // turns the event loop until the handshake is through.
    QCOMPARE(m_client->state(), QModbusDevice::ConnectingState);
    QTRY_COMPARE(m_client->state(), QModbusDevice::ConnectedState);
}

void tst_QModbusTcpClient::cleanup()
{
    m_client.reset();
}

// Hands back the reply it was given, null included, whether or not it finished in time, so calls
// can be chained; a caller that depends on the end checks isFinished(). A finished reply is not
// waited for, because its signal would not come again and the full time would be lost.
QModbusReply *tst_QModbusTcpClient::waitFor(QModbusReply *reply, int ms)
{
    if (reply && !reply->isFinished()) {
        QSignalSpy finished(reply, &QModbusReply::finished);
        finished.wait(ms);
    }
    return reply;
}

void tst_QModbusTcpClient::readsAndWrites()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 0x1234, 0xABCD }));
    QModbusReply *read = waitFor(m_client->sendReadRequest(holding(0, 2), 1));
    QCOMPARE(read->error(), QModbusDevice::NoError);
    QCOMPARE(read->result().values(), (QList<quint16> { 0x1234, 0xABCD }));

    QModbusReply *write = waitFor(m_client->sendWriteRequest(
            QModbusDataUnit(QModbusDataUnit::Coils, 4, QList<quint16> { 1 }), 7));
    QCOMPARE(write->error(), QModbusDevice::NoError);
    QCOMPARE(m_device.table(QStringLiteral("coils"), 4, 1), QList<int> { 1 });

    const QList<QByteArray> requests = m_device.requests();
    QCOMPARE(requests.size(), 2);
    // Transaction 0, protocol 0, length 6 (one unit byte and five PDU bytes), unit 1, then
    // function 03 with address 0 and count 2.
    QCOMPARE(requests.at(0), hex("000000000006" "01" "0300000002"));
    // A single coil goes out as function 05, where ff00 means on. The transaction has moved on to
    // 1, and the unit is the 7 passed in.
    QCOMPARE(requests.at(1), hex("000100000006" "07" "050004ff00"));
}

void tst_QModbusTcpClient::answersInOneArrivalAndReversed_data()
{
    QTest::addColumn<QString>("order");
    QTest::newRow("reversed") << QStringLiteral("reverse");
    QTest::newRow("in order") << QStringLiteral("keep");
}

// The registers hold different values, so a client that paired answers with requests by order of
// arrival, not by transaction identifier, would swap 10 and 11 in the reversed row.
void tst_QModbusTcpClient::answersInOneArrivalAndReversed()
{
    QFETCH(QString, order);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 10, 11 }));
    QVERIFY(m_device.fault({ { "kind", "hold" }, { "order", order } }));
    QModbusReply *first = m_client->sendReadRequest(holding(10, 1), 1);
    QModbusReply *second = m_client->sendReadRequest(holding(11, 1), 1);
    waitFor(first);
    waitFor(second);
    QCOMPARE(first->error(), QModbusDevice::NoError);
    QCOMPARE(second->error(), QModbusDevice::NoError);
    QCOMPARE(first->result().values(), QList<quint16> { 10 });
    QCOMPARE(second->result().values(), QList<quint16> { 11 });
    const QList<QByteArray> requests = m_device.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).left(2), hex("0000"));
    QCOMPARE(requests.at(1).left(2), hex("0001"));
}

void tst_QModbusTcpClient::splitAnswer_data()
{
    // The answer has 13 bytes: 7 of header with the unit, function, byte count and 4 of data. A
    // cut at 3 thus falls inside the header and one at 9 just before the data; the last row ends
    // with the remaining three bytes together.
    QTest::addColumn<QJsonArray>("cuts");
    QTest::newRow("in the header") << QJsonArray { 3 };
    QTest::newRow("in the pdu") << QJsonArray { 9 };
    QTest::newRow("byte by byte")
            << QJsonArray { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 };
}

void tst_QModbusTcpClient::splitAnswer()
{
    QFETCH(QJsonArray, cuts);
    QVERIFY(m_device.setTable(QStringLiteral("input"), 0, { 5, 6 }));
    // Ten pauses of 10 ms stay far below the 1000 ms timeout, so a slow answer is not mistaken for
    // a missing one.
    QVERIFY(m_device.fault({ { "kind", "split" }, { "at", cuts }, { "pause_ms", 10 } }));
    QModbusReply *reply = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::InputRegisters, 0, 2), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values(), (QList<quint16> { 5, 6 }));
    // One request shows that the pieces were joined, not that a resend made up for them.
    QCOMPARE(m_device.requests().size(), 1);
}

void tst_QModbusTcpClient::unknownTransactionIsIgnored()
{
    // The test has to sit out one full timeout, so it is shorter than the one from init().
    m_client->setTimeout(400);
    QVERIFY(m_device.fault({ { "kind", "wrongtid" } }));
    QModbusReply *reply = waitFor(m_client->sendReadRequest(holding(0, 1), 1));
    // The answer under a foreign identifier is dropped; the resend is answered.
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    // The first request and the one retry that init() allows.
    QCOMPARE(m_device.requests().size(), 2);
}

void tst_QModbusTcpClient::exceptionAnswer()
{
    QModbusReply *reply = waitFor(m_client->sendReadRequest(holding(9999, 5), 1));
    QCOMPARE(reply->error(), QModbusDevice::ProtocolError);
    QCOMPARE(reply->errorString(), QStringLiteral("Modbus Exception Response."));
    QCOMPARE(reply->rawResult().exceptionCode(), QModbusPdu::IllegalDataAddress);
    // On the wire an exception carries the function code with its top bit set, 0x83 here;
    // functionCode() gives it without that bit, so it compares equal to the request's.
    QCOMPARE(reply->rawResult().functionCode(), QModbusPdu::ReadHoldingRegisters);
}

void tst_QModbusTcpClient::mismatchedAnswer_data()
{
    // The shared helper must supply columns named write, unit and answer, since the test fetches
    // them by those names.
    MismatchedAnswers::addColumns();
    MismatchedAnswers::addRows();
}

void tst_QModbusTcpClient::mismatchedAnswer()
{
    QFETCH(bool, write);
    QFETCH(QModbusDataUnit, unit);
    QFETCH(QString, answer);
    // Under the request's own transaction identifier: nothing but the PDU tells it apart.
    QVERIFY(m_device.fault({ { "kind", "pdu" }, { "hex", answer } }));
    // Must come before the request. It also makes the warning mandatory: QTest fails a test whose
    // expected message never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("does not answer request")));
    QModbusReply *reply = waitFor(write ? m_client->sendWriteRequest(unit, 1)
                                        : m_client->sendReadRequest(unit, 1));
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QModbusDevice::ProtocolError);
    QCOMPARE(reply->errorString(), QStringLiteral("The response does not match the request."));
    QVERIFY(!reply->result().isValid());
    // A mismatch ends the request at once: the retry that init() allows is not used.
    QCOMPARE(m_device.requests().size(), 1);

    // The connection stays good for the next request.
    QModbusReply *next = waitFor(m_client->sendReadRequest(holding(0, 1), 1));
    QCOMPARE(next->error(), QModbusDevice::NoError);
}

void tst_QModbusTcpClient::longFileRead()
{
    // 4096 bytes are far more than the 253 an ordinary Modbus PDU can hold. As 13 is odd, the
    // pattern passes through all 256 byte values before it repeats, so a lost or doubled byte
    // shifts everything after it.
    QByteArray content(0x1000, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 13);
    QVERIFY(m_device.setFile(QStringLiteral("res/ui.json"), content));
    // The length 12 takes in the terminating zero after the 11 characters of the name.
    const QModbusRequest request(QModbusPdu::FileFunction, quint8(0x11), quint16(0), quint16(0),
                                 quint16(0x1000), quint16(0), QByteArray("res/ui.json", 12));
    QModbusReply *reply = waitFor(m_client->sendRawRequest(request, 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    // Five bytes stand before the content: the 0x11 subfunction, a 16-bit length word and two
    // more. The length word reads 0x9000, which is 0x1000 with the top bit set.
    QCOMPARE(reply->rawResult().dataSize(), 5 + 0x1000);
    QCOMPARE(reply->rawResult().data().mid(1, 2).toHex(), QByteArray("9000")); // last block
    QCOMPARE(reply->rawResult().data().mid(5), content);
}

void tst_QModbusTcpClient::setTimeoutRestartsPendingTimers()
{
    m_client->setTimeout(5000);
    QVERIFY(m_device.fault({ { "kind", "silence" } }));
    QElapsedTimer clock;
    clock.start();
    QModbusReply *reply = m_client->sendReadRequest(holding(0, 1), 1);
    // The request is already waiting under the 5000 ms limit; the new value has to reach its
    // running timer as well, not just later requests.
    m_client->setTimeout(50);
    waitFor(reply);
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    // The bound lies between the two timeouts: a resend after 50 ms passes easily, one after the
    // old 5000 ms cannot.
    QVERIFY2(clock.elapsed() < 2500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(m_device.requests().size(), 2);
}

void tst_QModbusTcpClient::connectionDrop()
{
    QVERIFY(m_device.fault({ { "kind", "drop" } }));
    QModbusReply *first = m_client->sendReadRequest(holding(0, 1), 1);
    QModbusReply *second = m_client->sendReadRequest(holding(1, 1), 1);
    waitFor(first);
    QCOMPARE(first->error(), QModbusDevice::ReplyAbortedError);
    QCOMPARE(first->errorString(), QStringLiteral("Reply aborted due to connection closure."));
    // No second wait: both replies must end in the same pass that handles the closed connection.
    QVERIFY(second->isFinished());
    QCOMPARE(second->error(), QModbusDevice::ReplyAbortedError);
    QCOMPARE(m_client->state(), QModbusDevice::UnconnectedState);

    // Identifiers go on after a reconnect.
    QVERIFY(m_client->connectDevice());
    QTRY_COMPARE(m_client->state(), QModbusDevice::ConnectedState);
    QModbusReply *third = waitFor(m_client->sendReadRequest(holding(0, 1), 1));
    QCOMPARE(third->error(), QModbusDevice::NoError);
    // The two aborted requests used 0 and 1. The counter belongs to the client, not to the
    // connection, so the third gets 2.
    QCOMPARE(m_device.requests().last().left(2), hex("0002"));
}

void tst_QModbusTcpClient::connectionRefused()
{
    m_client.reset();
    QModbusTcpClient client;
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, host);
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, 1); // nobody listens there
    QSignalSpy errors(&client, &QModbusDevice::errorOccurred);
    // The call succeeds even though nobody listens, because the refusal arrives later through the
    // event loop; the spy is therefore set up beforehand.
    QVERIFY(client.connectDevice());
    QVERIFY(errors.wait(5000));
    QCOMPARE(client.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(client.error(), QModbusDevice::ConnectionError);
    // Just the prefix is compared, since the text in the brackets comes from the socket.
    QVERIFY2(client.errorString().startsWith(QStringLiteral("TCP socket error (")),
             qPrintable(client.errorString()));
    QVERIFY(client.connectDevice()); // and it may try again
}

void tst_QModbusTcpClient::connectAttemptTimesOut()
{
    m_client.reset();
    FullListener listener("127.0.0.100");
    QVERIFY(listener.port() != 0);
    QModbusTcpClient client;
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter,
                                  QStringLiteral("127.0.0.100"));
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, listener.port());
    client.setTimeout(200);
    client.setNumberOfRetries(2);
    QSignalSpy errors(&client, &QModbusDevice::errorOccurred);
    QElapsedTimer clock;
    clock.start();
    QVERIFY(client.connectDevice());
    // The kernel would keep trying for a minute or more.
    QVERIFY(errors.wait(10000));
    // Three periods of 200 ms, the first and two retries, make 600 ms. The bound of 550 leaves
    // room for a timer that fires a little early, yet lies clear of the 400 that two periods would
    // take.
    QVERIFY2(clock.elapsed() >= 550, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(client.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(client.error(), QModbusDevice::ConnectionError);
    QCOMPARE(client.errorString(), QStringLiteral("TCP socket error (Connection timed out)."));
    QCOMPARE(errors.count(), 1);
    // Given up for good: a new attempt may start.
    QVERIFY(client.connectDevice());
    QCOMPARE(client.state(), QModbusDevice::ConnectingState);
}

void tst_QModbusTcpClient::invalidAddress_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("port");
    QTest::newRow("space in host") << QStringLiteral("bad host") << 502;
    // The range must be checked before the port is narrowed to 16 bits: 99999 would turn into
    // 34463, a usable port.
    QTest::newRow("port out of range") << QStringLiteral("127.0.0.1") << 99999;
    QTest::newRow("no host") << QString() << 502;
}

void tst_QModbusTcpClient::invalidAddress()
{
    QFETCH(QString, address);
    QFETCH(int, port);
    m_client.reset();
    QModbusTcpClient client;
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, address);
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid host")));
    // Bad settings are refused in the call itself, so state and error can be compared without
    // turning the event loop, unlike in connectionRefused().
    QVERIFY(!client.connectDevice());
    QCOMPARE(client.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(client.error(), QModbusDevice::ConnectionError);
    QCOMPARE(client.errorString(),
             QStringLiteral("Invalid connection settings for TCP communication specified."));
}

void tst_QModbusTcpClient::noBroadcast()
{
    m_client->setTimeout(50);
    m_client->setNumberOfRetries(0);
    // Unit 0 means broadcast on a serial line, where no answer is awaited. Over TCP the request
    // must stay an ordinary one that waits, here until its timeout.
    QModbusReply *reply = m_client->sendReadRequest(holding(0, 1), 0);
    QCOMPARE(reply->type(), QModbusReply::Common);
    waitFor(reply);
    QCOMPARE(reply->error(), QModbusDevice::TimeoutError);
    QCOMPARE(m_device.requests().size(), 1);
}

// The length 7 promises the unit and six PDU bytes, but 01 03 04 is all that follows, so the four
// data bytes are missing. Transaction 0 matches the request, which must still not finish on the
// part that came.
void tst_QModbusTcpClient::incompleteFrameTimesOut()
{
    m_client->setTimeout(100);
    m_client->setNumberOfRetries(0);
    // The header of the answer and part of its PDU, and then nothing.
    QVERIFY(m_device.fault({ { "kind", "adu" }, { "hex", "000000000007010304" } }));
    QModbusReply *reply = waitFor(m_client->sendReadRequest(holding(0, 2), 1));
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QModbusDevice::TimeoutError);
}

void tst_QModbusTcpClient::lengthBelowTwoIsProtocolError_data()
{
    // The MBAP length counts the unit and at least a function code, so 2 is the least it can be.
    // The last row is a well-formed answer for one register, with length 5 for 01 03 02 ab cd,
    // apart from its protocol identifier of 1.
    QTest::addColumn<QString>("answer");
    QTest::newRow("length 0") << QStringLiteral("000000000000");
    QTest::newRow("length 1") << QStringLiteral("00000000000101");
    QTest::newRow("protocol other than Modbus") << QStringLiteral("000000010005010302abcd");
}

// After such a header the client cannot tell where the next frame starts, so it gives up the
// connection, and the request beside the first ends with it.
void tst_QModbusTcpClient::lengthBelowTwoIsProtocolError()
{
    QFETCH(QString, answer);
    // The two extra bytes bring the shortest row from 6 to 8, past a complete 7-byte header.
    QVERIFY(m_device.fault({ { "kind", "adu" }, { "hex", answer + QStringLiteral("ffff") } }));
    QModbusReply *first = m_client->sendReadRequest(holding(0, 1), 1);
    QModbusReply *other = m_client->sendReadRequest(holding(0, 1), 1);
    QSignalSpy errors(m_client.get(), &QModbusDevice::errorOccurred);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Invalid MBAP (length|protocol)")));
    waitFor(first);
    QCOMPARE(first->error(), QModbusDevice::ReplyAbortedError);
    QVERIFY(other->isFinished());
    QCOMPARE(other->error(), QModbusDevice::ReplyAbortedError);
    QCOMPARE(m_client->state(), QModbusDevice::UnconnectedState);
    QVERIFY(!errors.isEmpty());
    // The first signal is the one compared, because the closing connection may raise others after
    // it.
    QCOMPARE(errors.first().first().value<QModbusDevice::Error>(), QModbusDevice::ProtocolError);
}

void tst_QModbusTcpClient::cutAnswerCompletesNoOther_data()
{
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("inFlight");
    // The device sends 9 of the 15 bytes of an answer, and then answers correctly.
    QTest::newRow("the resend's answer") << 1 << 1;
    // Without a retry the request times out, and the request sent after the loop is the one whose
    // answer meets the leftover bytes.
    QTest::newRow("the next request's answer") << 0 << 1;
    QTest::newRow("the answer of a request in flight beside it") << 1 << 2;
}

// The start of an answer whose rest never comes is never completed by the bytes of another:
// a reply ends with the values the device holds, or with an error.
void tst_QModbusTcpClient::cutAnswerCompletesNoOther()
{
    QFETCH(int, retries);
    QFETCH(int, inFlight);
    m_client->setTimeout(200);
    m_client->setNumberOfRetries(retries);
    // The cut leaves header, function and byte count, with six data bytes to come. If the next
    // answer were glued on, its transaction, protocol 0 and length 9 would pass as three
    // registers, the last two reading 0 and 9; these values cannot be confused with that.
    const QList<quint16> held { 0x1111, 0x2222, 0x3333 };
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 0x1111, 0x2222, 0x3333 }));
    QVERIFY(m_device.fault({ { "kind", "cut" }, { "at", 9 } }));
    QList<QModbusReply *> replies;
    for (int i = 0; i < inFlight; ++i)
        replies.append(m_client->sendReadRequest(holding(0, 3), 1));
    for (QModbusReply *reply : std::as_const(replies)) {
        QVERIFY(reply);
        QVERIFY(waitFor(reply)->isFinished());
        // An error is an honest end; values are those the device holds.
        if (reply->error() == QModbusDevice::NoError)
            QCOMPARE(reply->result().values(), held);
    }
    // With one request the outcome is fixed: the retry succeeds, or without one the time runs out.
    // With two in flight either end is accepted, as long as no wrong values come back.
    if (inFlight == 1 && retries > 0)
        QCOMPARE(replies.first()->error(), QModbusDevice::NoError);
    if (inFlight == 1 && retries == 0)
        QCOMPARE(replies.first()->error(), QModbusDevice::TimeoutError);

    // The link goes on, framed as it should be (or it is made anew).
    if (m_client->state() != QModbusDevice::ConnectedState) {
        QVERIFY(m_client->connectDevice());
        QTRY_COMPARE(m_client->state(), QModbusDevice::ConnectedState);
    }
    QModbusReply *next = waitFor(m_client->sendReadRequest(holding(0, 3), 1));
    QVERIFY(next->isFinished());
    QCOMPARE(next->error(), QModbusDevice::NoError);
    QCOMPARE(next->result().values(), held);
}

void tst_QModbusTcpClient::resendThatCannotBeWritten()
{
    m_client->setTimeout(50);
    QVERIFY(m_device.fault({ { "kind", "silence" } }));
    QModbusReply *reply = m_client->sendReadRequest(holding(0, 1), 1);
    // The socket goes away under the client without telling it.
    auto *socket = m_client->findChild<QTcpSocket *>();
    QVERIFY(socket);
    // Were the client still connected to the socket's signals, abort() would tell it of the
    // closure and the reply would end as aborted before the resend. The timer then fires after 50
    // ms and the write fails on the closed socket.
    socket->disconnect(m_client.get());
    socket->abort();
    QTest::ignoreMessage(QtWarningMsg, "QIODevice::write (QTcpSocket): device not open");
    waitFor(reply);
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QModbusDevice::WriteError);
    QCOMPARE(reply->errorString(), QStringLiteral("Could not write request to socket."));
    QCOMPARE(m_client->error(), QModbusDevice::WriteError);
}

// The device closes the connection on taking a request, while the client goes on sending
// without a turn of its event loop: the write into the reset connection is the only news of
// it. The connection ends, its requests with it, and a new one is answered.
void tst_QModbusTcpClient::writeIntoAResetConnectionEndsIt()
{
    QVERIFY(m_device.fault({ { "kind", "drop" } }));
    QModbusReply *first = m_client->sendReadRequest(holding(0, 1), 1);
    QVERIFY(first);
    // Polling the descriptor directly waits on the kernel without running Qt's event loop, so the
    // client does not learn of the close. This works because the request is written within
    // sendReadRequest(), not on a later turn.
    pollfd watch { int(m_client->findChild<QTcpSocket *>()->socketDescriptor()), POLLIN | POLLRDHUP, 0 };
    // The device's close is in.
    QVERIFY(::poll(&watch, 1, 10000) == 1 && (watch.revents & POLLRDHUP));
    // Written into the closed connection, this one has the device's end answer with a reset.
    QModbusReply *second = m_client->sendReadRequest(holding(1, 1), 1);
    QVERIFY(second);
    // POLLERR is reported without being asked for. The earlier events must go, since the closed
    // peer keeps them set and poll would return at once, before the reset is in.
    watch.events = 0;
    QVERIFY(::poll(&watch, 1, 10000) == 1 && (watch.revents & POLLERR));
    // A failed write yields no reply at all, whereas the two requests accepted earlier still have
    // to be ended below.
    QVERIFY(!m_client->sendReadRequest(holding(2, 1), 1));
    QCOMPARE(m_client->error(), QModbusDevice::WriteError);

    QTRY_COMPARE_WITH_TIMEOUT(m_client->state(), QModbusDevice::UnconnectedState, 10000);
    for (QModbusReply *reply : { first, second }) {
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QModbusDevice::ReplyAbortedError);
    }
    QVERIFY(m_client->connectDevice());
    QTRY_COMPARE(m_client->state(), QModbusDevice::ConnectedState);
    QModbusReply *next = waitFor(m_client->sendReadRequest(holding(0, 1), 1));
    QVERIFY(next->isFinished());
    QCOMPARE(next->error(), QModbusDevice::NoError);
}

void tst_QModbusTcpClient::secondAnswerIsIgnored()
{
    QVERIFY(m_device.fault({ { "kind", "extra" }, { "duplicate", true } }));
    QModbusReply *reply = m_client->sendReadRequest(holding(0, 1), 1);
    QSignalSpy finished(reply, &QModbusReply::finished);
    QVERIFY(finished.wait(5000));
    // Bytes on one connection arrive in order, so once this later request is answered the
    // duplicate has been read too, and the spy's count of 1 is conclusive.
    QModbusReply *next = waitFor(m_client->sendReadRequest(holding(1, 1), 1));
    QCOMPARE(next->error(), QModbusDevice::NoError);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(reply->error(), QModbusDevice::NoError);
}

void tst_QModbusTcpClient::wrapSkipsIdentifierInFlight()
{
    // The parked request must outlast the whole run over the identifiers, and a resend of it would
    // upset the count.
    m_client->setTimeout(60000);
    m_client->setNumberOfRetries(0);
    // Different values in the two tables make an answer handed to the wrong reply visible.
    QVERIFY(m_device.setTable(QStringLiteral("input"), 0, { 0xAAAA }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 1, { 0xBBBB }));
    QVERIFY(m_device.fault({ { "kind", "park" } }));
    QModbusReply *parked = m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::InputRegisters, 0, 1), 1);

    // Every other identifier once, many in flight at a time.
    int sent = 1;
    int answered = 0;
    bool failed = false;
    std::function<void()> send = [&] {
        QModbusReply *reply = m_client->sendReadRequest(holding(0, 1), 1);
        ++sent;
        // The reply is captured by value because the local pointer is gone when the signal comes;
        // the counters are shared by reference. Deletion is deferred as this runs inside the
        // reply's own signal. Each answer starts the next request, which keeps up to 64 in flight.
        connect(reply, &QModbusReply::finished, this, [&, reply] {
            reply->deleteLater();
            failed = failed || reply->error() != QModbusDevice::NoError;
            ++answered;
            if (sent < 0x10000)
                send();
        });
    };
    for (int i = 0; i < 64; ++i)
        send();
    QTRY_VERIFY_WITH_TIMEOUT(answered == 0xFFFF || failed, 60000);
    QVERIFY(!failed);
    QVERIFY(!parked->isFinished());

    // The identifiers have wrapped onto the parked request's.
    QModbusReply *next = waitFor(m_client->sendReadRequest(holding(1, 1), 1));
    QCOMPARE(next->error(), QModbusDevice::NoError);
    QCOMPARE(next->result().values(), QList<quint16> { 0xBBBB });
    QVERIFY(!parked->isFinished());
    QVERIFY(m_device.command({ { "cmd", "release" } }).value(QStringLiteral("ok")).toBool());
    waitFor(parked);
    QCOMPARE(parked->error(), QModbusDevice::NoError);
    QCOMPARE(parked->result().values(), QList<quint16> { 0xAAAA });
    // Identifier 0 would be next but is still held by the parked request, so it is passed over and
    // 1 is used again.
    QCOMPARE(m_device.requests().last().left(2), hex("0001"));
}

void tst_QModbusTcpClient::destroyedReplyLeavesStore()
{
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 50 } }));
    // The reply is gone before its answer, 50 ms later, arrives. The client must drop its entry on
    // destruction, or that answer would be handed to a dead object.
    delete m_client->sendReadRequest(holding(0, 1), 1);
    QModbusReply *next = waitFor(m_client->sendReadRequest(holding(1, 1), 1));
    QCOMPARE(next->error(), QModbusDevice::NoError);
    QCOMPARE(next->result().startAddress(), 1);
}

void tst_QModbusTcpClient::requestAwaitedInsideHandler()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 1, 2 }));
    // Requests sent while answers are handed out leave together afterwards; a
    // handler that waits in an event loop of its own must not keep them back,
    // nor lose the answer that comes meanwhile.
    auto *socket = m_client->findChild<QTcpSocket *>();
    QModbusReply *first = m_client->sendReadRequest(holding(0, 1), 1);
    // Set inside the handler and used after it; the guarded pointer turns null if the reply is
    // destroyed in between.
    QPointer<QModbusReply> second;
    bool sentMeanwhile = false;
    connect(first, &QModbusReply::finished, this, [&] {
        second = m_client->sendReadRequest(holding(1, 1), 1);
        // Some turns of the loop once the answer is there: the socket tells of it, in vain.
        int turnsWithAnswer = 0;
        // This runs an event loop inside the finished handler. Two recorded requests prove that
        // the second left while the handler was still waiting; the turns counted with unread bytes
        // let the socket's notice pass unused, so the client must look at the socket again by
        // itself after the handler returns.
        sentMeanwhile = QTest::qWaitFor([&] {
            if (socket->bytesAvailable() > 0)
                ++turnsWithAnswer;
            return m_device.requests().size() == 2 && turnsWithAnswer > 3;
        }, 5000);
    });
    waitFor(first);
    QVERIFY(sentMeanwhile);
    QVERIFY(second);
    waitFor(second);
    QCOMPARE(second->error(), QModbusDevice::NoError);
    QCOMPARE(second->result().values(), QList<quint16> { 2 });
}

void tst_QModbusTcpClient::sizeUnknownTakenFromMbapLength_data()
{
    QTest::addColumn<QModbusRequest>("request");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QByteArray>("data");
    // No size rule is registered for the mode switch in this program.
    QTest::newRow("mode switch")
            << QModbusRequest(QModbusPdu::ModeSwitch, quint16(7), quint16(1)) << QJsonObject()
            << QByteArray("00070001");
    // By the layout longFileRead() checks, the length word 0x8010 announces 16 bytes of content,
    // but two, ab cd, follow. The MBAP length has to end the frame, or the client would wait for
    // bytes that never come.
    QTest::newRow("file answer shorter than its length field")
            << QModbusRequest(QModbusPdu::FileFunction, QByteArray::fromHex("1100000000100000ff00"))
            << QJsonObject { { "kind", "pdu" }, { "hex", "641180100001abcd" } }
            << QByteArray("1180100001abcd");
}

void tst_QModbusTcpClient::sizeUnknownTakenFromMbapLength()
{
    QFETCH(QModbusRequest, request);
    QFETCH(QJsonObject, fault);
    QFETCH(QByteArray, data);
    // An empty object means no fault is armed and the device gives its own answer.
    if (!fault.isEmpty())
        QVERIFY(m_device.fault(fault));
    QModbusReply *reply = waitFor(m_client->sendRawRequest(request, 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->rawResult().functionCode(), request.functionCode());
    // The expected column holds hex text, not raw bytes, hence the conversion.
    QCOMPARE(reply->rawResult().data().toHex(), data);
}

// Runs on a QCoreApplication, so no display is needed. The moc file is included below because the
// Q_OBJECT class is defined in this source and not in a header.
QTEST_GUILESS_MAIN(tst_QModbusTcpClient)
#include "tst_qmodbustcpclient.moc"
