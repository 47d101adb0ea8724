#include "mismatchedanswers.h"
#include "ptypair.h"
#include "qmodbuscrc.h"
#include "qmodbusrtuserialclient.h"
#include "qmodbusrtuserialclient_p.h"
#include "simdevice.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

namespace {
QByteArray adu(const char *hex)
{
    return QByteArray::fromHex(hex);
}

QModbusRequest fileRead(const QByteArray &name)
{
    return QModbusRequest(QModbusPdu::FileFunction, quint8(0x11), quint16(0), quint16(0),
                          quint16(0x1000), quint16(0), name + '\0');
}

// A port whose driver takes every byte and never reports it written, as behind a held
// handshake line or a wedged USB adapter.
class WedgedPort : public QSerialPort
{
public:
    using QSerialPort::QSerialPort;

protected:
    qint64 writeData(const char *, qint64 size) override { return size; }
};

// A client that talks through a port of the test's choosing.
class PortedClient : public QModbusRtuSerialClient
{
public:
    void usePort(QSerialPort *port)
    {
        static_cast<QModbusRtuSerialClientPrivate *>(d_modbus.get())->setSerialPort(port);
    }
    int portHandle() const
    {
        const QSerialPort *port = static_cast<const QModbusRtuSerialClientPrivate *>(d_modbus.get())->serialPort;
        return port ? int(port->handle()) : -1;
    }
};

// Waits until `fd` has something to read, at most `ms`.
bool readable(int fd, int ms)
{
    pollfd wanted { fd, POLLIN, 0 };
    return ::poll(&wanted, 1, ms) == 1;
}
} // namespace

// The RTU client against the simulated device over a socat pty pair.
class tst_QModbusRtuSerialClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void readsAndWrites();
    void exceptionAnswer_data();
    void exceptionAnswer();
    void timeoutAfterRetries();
    void faultyAnswers_data();
    void faultyAnswers();
    void mismatchedAnswer_data();
    void mismatchedAnswer();
    void lateAnswerAnswersNoOther_data();
    void lateAnswerAnswersNoOther();
    void lateAnswerAfterReopenAnswersNoOther();
    void ownAnswerBehindMismatch();
    void lookAlikeWaitsForAnswersDue_data();
    void lookAlikeWaitsForAnswersDue();
    void strayBytesBeforeAnswer_data();
    void strayBytesBeforeAnswer();
    void twoFramesInOneArrival();
    void answerBehindStrayFrame();
    void frameBeforeSendIsNoAnswer();
    void broadcast();
    void longFileRead();
    void diagnosticsEcho();
    void closeAbortsQueued();
    void destroyedReplyIsSkipped();
    void interFrameDelay_data();
    void interFrameDelay();
    void interFrameDelayNeverShrinks();
    void openFailure();
    void unwrittenRequestTimesOut();
    void vanishedPortFailsEveryRequest();
    void restOfFrameWhileReading();
    void promptDeviceNeverLeftWaiting_data();
    void promptDeviceNeverLeftWaiting();

private:
    QModbusReply *waitFor(QModbusReply *reply);
    std::unique_ptr<QModbusRtuSerialClient> newClient(int baud = 19200);

    PtyPair m_pty;
    SimDevice m_device;
    std::unique_ptr<QModbusRtuSerialClient> m_client;
};

void tst_QModbusRtuSerialClient::initTestCase()
{
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    QVERIFY2(m_pty.open(), qPrintable(m_pty.errorString()));
    QVERIFY2(m_device.startRtu(m_pty.second()), qPrintable(m_device.errorString()));
}

void tst_QModbusRtuSerialClient::init()
{
    QVERIFY(m_device.clear());
    m_client = newClient();
    QVERIFY(m_client->connectDevice());
    QCOMPARE(m_client->state(), QModbusDevice::ConnectedState);
}

void tst_QModbusRtuSerialClient::cleanup()
{
    m_client.reset();
}

std::unique_ptr<QModbusRtuSerialClient> tst_QModbusRtuSerialClient::newClient(int baud)
{
    auto client = std::make_unique<QModbusRtuSerialClient>();
    client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_pty.first());
    client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, baud);
    client->setTimeout(1000);  // generous: a loaded machine must not cause resends
    client->setNumberOfRetries(1);
    return client;
}

QModbusReply *tst_QModbusRtuSerialClient::waitFor(QModbusReply *reply)
{
    if (reply && !reply->isFinished()) {
        QSignalSpy finished(reply, &QModbusReply::finished);
        finished.wait(5000);
    }
    return reply;
}

void tst_QModbusRtuSerialClient::readsAndWrites()
{
    QSignalSpy errors(m_client.get(), &QModbusDevice::errorOccurred);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 0x1234, 0xABCD }));
    QModbusReply *read = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1));
    QVERIFY(read && read->isFinished());
    QCOMPARE(read->error(), QModbusDevice::NoError);
    QCOMPARE(read->result().values(), (QList<quint16> { 0x1234, 0xABCD }));

    QModbusReply *write = waitFor(m_client->sendWriteRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 5, QList<quint16> { 7, 8 }), 1));
    QCOMPARE(write->error(), QModbusDevice::NoError);
    QCOMPARE(m_device.table(QStringLiteral("holding"), 5, 2), (QList<int> { 7, 8 }));

    QModbusReply *coils = waitFor(m_client->sendWriteRequest(
            QModbusDataUnit(QModbusDataUnit::Coils, 3, QList<quint16> { 1, 0, 1 }), 1));
    QCOMPARE(coils->error(), QModbusDevice::NoError);
    QModbusReply *readCoils = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::Coils, 3, 3), 1));
    QCOMPARE(readCoils->error(), QModbusDevice::NoError);
    QCOMPARE(readCoils->result().values().mid(0, 3), (QList<quint16> { 1, 0, 1 }));

    // The exact frames on the line, CRC low byte first.
    const QList<QByteArray> requests = m_device.requests();
    QCOMPARE(requests.size(), 4);
    QCOMPARE(requests.at(0), adu("010300000002c40b"));
    QCOMPARE(requests.at(1), adu("01100005000204000700088397"));
    QCOMPARE(requests.at(2), adu("010f000300030105" "0b54"));
    QCOMPARE(requests.at(3), adu("0101000300038c0b"));
    // Honest exchanges leave the client with no error to tell.
    QCOMPARE(m_client->error(), QModbusDevice::NoError);
    QCOMPARE(m_client->errorString(), QString());
    QCOMPARE(errors.count(), 0);
}

void tst_QModbusRtuSerialClient::exceptionAnswer_data()
{
    QTest::addColumn<QModbusRequest>("request");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("exceptionCode");
    QTest::newRow("address beyond the table")
            << QModbusRequest(QModbusPdu::ReadHoldingRegisters, quint16(9999), quint16(5))
            << QJsonObject() << 2;
    QTest::newRow("unknown function") << QModbusRequest(QModbusPdu::FunctionCode(0x42), quint16(0))
                                      << QJsonObject() << 1;
    QTest::newRow("scripted, own function")
            << QModbusRequest(QModbusPdu::ReadBlock, quint16(0x50), quint16(10))
            << QJsonObject { { "kind", "exception" }, { "code", 4 } } << 4;
}

void tst_QModbusRtuSerialClient::exceptionAnswer()
{
    QFETCH(QModbusRequest, request);
    QFETCH(QJsonObject, fault);
    QFETCH(int, exceptionCode);
    if (!fault.isEmpty())
        QVERIFY(m_device.fault(fault));
    QModbusReply *reply = waitFor(m_client->sendRawRequest(request, 1));
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->error(), QModbusDevice::ProtocolError);
    QCOMPARE(reply->errorString(), QStringLiteral("Modbus Exception Response."));
    QVERIFY(reply->rawResult().isException());
    QCOMPARE(int(reply->rawResult().exceptionCode()), exceptionCode);
}

void tst_QModbusRtuSerialClient::timeoutAfterRetries()
{
    m_client->setTimeout(60);
    m_client->setNumberOfRetries(2);
    QVERIFY(m_device.fault({ { "kind", "silence" }, { "count", 10 } }));
    QElapsedTimer clock;
    clock.start();
    QModbusReply *reply = waitFor(m_client->sendRawRequest(
            QModbusRequest(QModbusPdu::ReadBlock, quint16(0), quint16(1)), 1));
    QCOMPARE(reply->error(), QModbusDevice::TimeoutError);
    QCOMPARE(reply->errorString(), QStringLiteral("Request timeout."));
    QVERIFY(clock.elapsed() >= 3 * 60);
    const QList<QByteArray> requests = m_device.requests();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.at(0), requests.at(2));
}

void tst_QModbusRtuSerialClient::faultyAnswers_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("intermediate");
    QTest::addColumn<int>("sends");
    QTest::newRow("bad crc, then a good answer")
            << QJsonObject { { "kind", "badcrc" } } << int(QModbusDevice::ResponseCrcError) << 2;
    QTest::newRow("other server, then the right one")
            << QJsonObject { { "kind", "wrongunit" } } << int(QModbusDevice::ResponseRequestMismatch) << 2;
    QTest::newRow("answer in pieces") << QJsonObject { { "kind", "split" }, { "at", QJsonArray { 1, 3, 6 } } }
                                      << -1 << 1;
    QTest::newRow("answer late, within the time-out")
            << QJsonObject { { "kind", "delay" }, { "delay_ms", 100 } } << -1 << 1;
}

void tst_QModbusRtuSerialClient::faultyAnswers()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, intermediate);
    QFETCH(int, sends);
    QVERIFY(m_device.setTable(QStringLiteral("input"), 10, { 42, 43, 44 }));
    QVERIFY(m_device.fault(fault));
    if (sends > 1)
        m_client->setTimeout(400); // the good answer comes with the resend
    QModbusReply *reply = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::InputRegisters, 10, 3), 1);
    QSignalSpy intermediates(reply, &QModbusReply::intermediateErrorOccurred);
    waitFor(reply);
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values(), (QList<quint16> { 42, 43, 44 }));
    if (intermediate >= 0) {
        QCOMPARE(reply->intermediateErrors(),
                 QList<QModbusDevice::IntermediateError> { QModbusDevice::IntermediateError(intermediate) });
        QCOMPARE(intermediates.count(), 1);
    } else {
        QVERIFY(reply->intermediateErrors().isEmpty());
    }
    QCOMPARE(m_device.requests().size(), sends);
}

void tst_QModbusRtuSerialClient::mismatchedAnswer_data()
{
    MismatchedAnswers::addColumns();
    MismatchedAnswers::addRows();
}

void tst_QModbusRtuSerialClient::mismatchedAnswer()
{
    QFETCH(bool, write);
    QFETCH(QModbusDataUnit, unit);
    QFETCH(QString, answer);
    QVERIFY(m_device.fault({ { "kind", "pdu" }, { "hex", answer } }));
    m_client->setNumberOfRetries(0);
    m_client->setTimeout(300);
    // Without transaction ids it may be a late answer to another request: it is no answer
    // to this one, which waits on for its own.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Cannot match response")));
    QModbusReply *reply = waitFor(write ? m_client->sendWriteRequest(unit, 1)
                                        : m_client->sendReadRequest(unit, 1));
    QVERIFY(reply->isFinished());
    QVERIFY(!reply->result().isValid());
    QCOMPARE(reply->error(), QModbusDevice::TimeoutError);
    QCOMPARE(reply->intermediateErrors(),
             QList<QModbusDevice::IntermediateError> { QModbusDevice::ResponseRequestMismatch });
}

// A device that answers every request later than the time-out (a slow device, an RS485
// gateway, a radio link), two requests that read as many registers: no answer is taken for
// the other request's, however late, and whatever the resends. A resend is the same request:
// the first send's late answer answers it. What is answered is answered with its own values.
void tst_QModbusRtuSerialClient::lateAnswerAnswersNoOther_data()
{
    QTest::addColumn<int>("retries");
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<int>("leastAnswered");
    QTest::addColumn<bool>("inTurn");
    // The first send's answer comes while its request waits to go again, or is on the line again.
    QTest::newRow("three resends, just past the time-out") << 3 << 205 << 4 << false;
    QTest::newRow("no resend, 1.3 times the time-out") << 0 << 260 << 2 << false;
    QTest::newRow("no resend, 1.7 times the time-out") << 0 << 340 << 2 << false;
    QTest::newRow("one resend, 1.3 times the time-out") << 1 << 260 << 3 << false;
    QTest::newRow("three resends, 1.5 times the time-out") << 3 << 300 << 3 << false;
    // Beyond twice the time-out the first answer comes with the third send; later, after the
    // request was given up. An answer another's answer went before is waited for as long.
    QTest::newRow("three resends, 2.3 times the time-out") << 3 << 460 << 3 << false;
    QTest::newRow("three resends, 3.2 times the time-out") << 3 << 640 << 2 << false;
    QTest::newRow("three resends, 5 times the time-out") << 3 << 1000 << 2 << false;
    // Near the end of the time an unanswered send stays owed: on a busy machine no answer may
    // be taken at all, but none is taken for another's.
    QTest::newRow("one resend, 8 times the time-out") << 1 << 1600 << 0 << false;
    // A device that answers in turn sends the answer of a request's last send more than ten
    // time-outs after it, but the line is never quiet that long before.
    QTest::newRow("three resends, 3.5 times the time-out, in turn") << 3 << 700 << 1 << true;
    QTest::newRow("one resend, 6 times the time-out, in turn") << 1 << 1200 << 0 << true;
}

void tst_QModbusRtuSerialClient::lateAnswerAnswersNoOther()
{
    QFETCH(int, retries);
    QFETCH(int, lateMs);
    QFETCH(int, leastAnswered);
    QFETCH(bool, inTurn);
    // A line of its own: what comes late must not reach another case's client.
    m_client.reset();
    SimDevice device;
    QVERIFY2(device.startPty(), qPrintable(device.errorString()));
    QVERIFY(device.setTable(QStringLiteral("holding"), 0, { 1, 2 }));
    QVERIFY(device.setTable(QStringLiteral("holding"), 10, { 11, 12 }));
    QVERIFY(device.fault({ { "kind", "delay" }, { "delay_ms", lateMs }, { "count", 1000 }, { "queued", inTurn } }));
    QModbusRtuSerialClient client;
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, device.ptyPath());
    client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 19200);
    client.setTimeout(200);
    client.setNumberOfRetries(retries);
    QVERIFY(client.connectDevice());
    QList<QPointer<QModbusReply>> replies;
    for (int i = 0; i < 4; ++i)
        replies.append(client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, i % 2 ? 10 : 0, 2), 1));
    int answered = 0;
    for (int i = 0; i < replies.size(); ++i) {
        QModbusReply *reply = replies.at(i);
        QVERIFY(reply);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 30000);
        const QList<quint16> own = i % 2 ? QList<quint16> { 11, 12 } : QList<quint16> { 1, 2 };
        if (reply->error() == QModbusDevice::NoError) {
            QCOMPARE(reply->result().values(), own);
            ++answered;
        } else {
            QCOMPARE(reply->error(), QModbusDevice::TimeoutError);
            QVERIFY(!reply->result().isValid());
        }
    }
    QVERIFY2(answered >= leastAnswered, qPrintable(QString::number(answered)));
}

// A request given up, the line closed and opened again (a stop, a new exchange): the device
// still answers it, and its answer is no answer to the next request. Both answers are kept
// until the device has heard the next request, then come one behind the other: on a crowded
// machine a late answer timed by the clock could come while the port is closed, and be lost.
void tst_QModbusRtuSerialClient::lateAnswerAfterReopenAnswersNoOther()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 1, 2 }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 11, 12 }));
    QVERIFY(m_device.fault({ { "kind", "park" }, { "count", 2 } }));
    m_client->setTimeout(200);
    m_client->setNumberOfRetries(0);
    QModbusReply *first = waitFor(m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1));
    QCOMPARE(first->error(), QModbusDevice::TimeoutError);
    m_client->disconnectDevice();
    QVERIFY(m_client->connectDevice());
    QModbusReply *next = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, 2), 1);
    QVERIFY(next);
    QTRY_COMPARE_WITH_TIMEOUT(m_device.requests().size(), 2, 5000);
    QVERIFY(m_device.command({ { "cmd", "release" } }).value(QStringLiteral("ok")).toBool());
    waitFor(next);
    QCOMPARE(next->error(), QModbusDevice::NoError);
    QCOMPARE(next->result().values(), (QList<quint16> { 11, 12 }));
}

// Another request's late answer of another length comes first: it is passed over, and
// the request's own answer behind it is taken.
void tst_QModbusRtuSerialClient::ownAnswerBehindMismatch()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 1, 2, 3 }));
    QByteArray late = adu("0103060009000800077777");
    late.chop(2);
    const quint16 crc = qModbusCrc16(late);
    late.append(char(crc & 0xFF));
    late.append(char(crc >> 8));
    QVERIFY(m_device.fault({ { "kind", "prefix" }, { "hex", QString::fromLatin1(late.toHex()) }, { "pause_ms", 0 } }));
    QModbusReply *reply = waitFor(m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values(), (QList<quint16> { 1, 2 }));
    QCOMPARE(reply->intermediateErrors(),
             QList<QModbusDevice::IntermediateError> { QModbusDevice::ResponseRequestMismatch });
    QCOMPARE(m_device.requests().size(), 1);
}

// A device that lost both sends of a request (noise, a restart). One known to answer promptly
// answers nothing of them later: the request that looks like it goes at once, and is
// answered with its own values. Of one never heard before, an answer may be of any send it
// was given, late: the look-alike's first answers are passed over, none is taken for
// another's, and it is read with its own values once those sends are accounted for.
void tst_QModbusRtuSerialClient::lookAlikeWaitsForAnswersDue_data()
{
    QTest::addColumn<bool>("heardBefore");
    QTest::addColumn<bool>("otherBetween");
    QTest::newRow("heard before, nothing answered since") << true << false;
    QTest::newRow("heard before, a later request answered") << true << true;
    QTest::newRow("never heard before") << false << false;
}

void tst_QModbusRtuSerialClient::lookAlikeWaitsForAnswersDue()
{
    QFETCH(bool, heardBefore);
    QFETCH(bool, otherBetween);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 1 }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 11, 12 }));
    m_client->setTimeout(100);
    m_client->setNumberOfRetries(heardBefore ? 1 : 3);
    if (heardBefore) {
        QModbusReply *first = waitFor(m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 1), 1));
        QCOMPARE(first->error(), QModbusDevice::NoError);
    }
    const qsizetype before = m_device.requests().size();
    QVERIFY(m_device.fault({ { "kind", "silence" }, { "count", heardBefore ? 2 : 4 } }));
    QModbusReply *silent = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 1), 1);
    QModbusReply *alike = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, 1), 1);
    QModbusReply *other = otherBetween
            ? m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, 2), 1)
            : nullptr;
    waitFor(silent);
    QCOMPARE(silent->error(), QModbusDevice::TimeoutError);
    if (other) {
        waitFor(other);
        QCOMPARE(other->error(), QModbusDevice::NoError);
        QCOMPARE(other->result().values(), (QList<quint16> { 11, 12 }));
    }
    QTRY_VERIFY_WITH_TIMEOUT(alike->isFinished(), 5000);
    if (!heardBefore) {
        // Asked again as a page polls it: answered with its own values, once the sends before
        // it are accounted for (at most twice ten time-outs), and never with another's.
        QElapsedTimer clock;
        clock.start();
        QModbusReply *again = alike;
        while (again->error() != QModbusDevice::NoError && clock.elapsed() < 25 * 100) {
            QCOMPARE(again->error(), QModbusDevice::TimeoutError);
            again = waitFor(m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 10, 1), 1));
        }
        QCOMPARE(again->error(), QModbusDevice::NoError);
        QCOMPARE(again->result().values(), QList<quint16> { 11 });
        return;
    }
    QCOMPARE(alike->error(), QModbusDevice::NoError);
    QCOMPARE(alike->result().values(), QList<quint16> { 11 });
    // In the order asked, the look-alike right after the silent request's last time-out.
    const QList<QPair<double, QByteArray>> requests = m_device.timedRequests().mid(before);
    QCOMPARE(requests.size(), other ? 4 : 3);
    QCOMPARE(requests.at(2).second.mid(2, 4), QByteArray::fromHex("000a0001"));
    const double wait = requests.at(2).first - requests.at(1).first;
    QVERIFY2(wait < 3 * 100, qPrintable(QString::number(wait)));
}

void tst_QModbusRtuSerialClient::strayBytesBeforeAnswer_data()
{
    QTest::addColumn<QString>("stray");
    QTest::addColumn<int>("pauseMs");
    QTest::addColumn<bool>("block"); // a read of the devices' own block of ten registers
    QTest::newRow("00, pause") << "00" << 30 << false;
    QTest::newRow("ff, pause") << "ff" << 30 << false;
    QTest::newRow("random bytes, pause") << "a55a3c" << 30 << false;
    QTest::newRow("the server's address, pause") << "01" << 30 << false;
    QTest::newRow("00, no pause") << "00" << 0 << false;
    QTest::newRow("ff, no pause") << "ff" << 0 << false;
    // Read from the stray byte on, the frame claims to be longer than all that comes.
    QTest::newRow("00, no pause, block") << "00" << 0 << true;
    QTest::newRow("ff, no pause, block") << "ff" << 0 << true;
    QTest::newRow("00, pause, block") << "00" << 30 << true;
}

void tst_QModbusRtuSerialClient::strayBytesBeforeAnswer()
{
    QFETCH(QString, stray);
    QFETCH(int, pauseMs);
    QFETCH(bool, block);
    const QByteArray blockBytes = QByteArray::fromHex("0c45ca73469600000000000000000000000400020001");
    QVERIFY(m_device.setTable(QStringLiteral("input"), 10, { 42, 43, 44 }));
    QVERIFY(m_device.setBlock(0x50, blockBytes.left(20)));
    QVERIFY(m_device.fault({ { "kind", "prefix" }, { "hex", stray }, { "pause_ms", pauseMs },
                             { "count", 3 } }));
    m_client->setNumberOfRetries(0);
    // Every answer is taken when it comes, none waits for a resend.
    for (int i = 0; i < 3; ++i) {
        if (block) {
            QModbusReply *reply = waitFor(m_client->sendRawRequest(
                    QModbusRequest(QModbusPdu::ReadBlock, quint16(0x50), quint16(10)), 1));
            QCOMPARE(reply->error(), QModbusDevice::NoError);
            QCOMPARE(reply->rawResult().data(), char(20) + blockBytes.left(20));
        } else {
            QModbusReply *reply = waitFor(m_client->sendReadRequest(
                    QModbusDataUnit(QModbusDataUnit::InputRegisters, 10, 3), 1));
            QCOMPARE(reply->error(), QModbusDevice::NoError);
            QCOMPARE(reply->result().values(), (QList<quint16> { 42, 43, 44 }));
        }
    }
    QCOMPARE(m_device.requests().size(), 3);
}

void tst_QModbusRtuSerialClient::twoFramesInOneArrival()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 1, 2 }));
    QVERIFY(m_device.fault({ { "kind", "extra" }, { "duplicate", true } }));
    QModbusReply *first = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1));
    QCOMPARE(first->error(), QModbusDevice::NoError);
    // The copy is dropped with the next send; it must not answer the next request.
    QModbusReply *second = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 1, 1), 1));
    QCOMPARE(second->error(), QModbusDevice::NoError);
    QCOMPARE(second->result().values(), QList<quint16> { 2 });
    QVERIFY(second->intermediateErrors().isEmpty());
}

void tst_QModbusRtuSerialClient::answerBehindStrayFrame()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 5, 6 }));
    // The coil answer is held back and goes out in one write in front of the register answer.
    QVERIFY(m_device.fault({ { "kind", "hold" }, { "order", "keep" }, { "function", 1 } }));
    m_client->setNumberOfRetries(0);
    m_client->setTimeout(300);
    QModbusReply *coils = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::Coils, 0, 8), 1));
    QCOMPARE(coils->error(), QModbusDevice::TimeoutError);

    m_client->setTimeout(1000);
    QModbusReply *registers = m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1);
    QElapsedTimer elapsed;
    elapsed.start();
    waitFor(registers);
    QCOMPARE(registers->error(), QModbusDevice::NoError);
    QCOMPARE(registers->result().values(), (QList<quint16> { 5, 6 }));
    QCOMPARE(registers->intermediateErrors(),
             QList<QModbusDevice::IntermediateError> { QModbusDevice::ResponseRequestMismatch });
    // Answered by the first arrival, not after a time-out.
    QVERIFY2(elapsed.elapsed() < 1000, qPrintable(QString::number(elapsed.elapsed())));
    QCOMPARE(m_device.requests().size(), 2);
}

void tst_QModbusRtuSerialClient::frameBeforeSendIsNoAnswer()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 0, { 1, 2 }));
    // What looks like server 1's answer to the queued read comes while the line
    // rests after a broadcast, before that read is sent.
    QByteArray stray = adu("01030400070008");
    const quint16 crc = qModbusCrc16(stray);
    stray.append(char(crc & 0xFF));
    stray.append(char(crc >> 8));
    QVERIFY(m_device.fault({ { "kind", "adu" }, { "hex", QString::fromLatin1(stray.toHex()) },
                             { "function", 6 } }));
    QModbusReply *broadcast = m_client->sendWriteRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, QList<quint16> { 9 }), 0);
    QModbusReply *read = waitFor(m_client->sendReadRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1));
    QCOMPARE(broadcast->error(), QModbusDevice::NoError);
    QCOMPARE(read->error(), QModbusDevice::NoError);
    QCOMPARE(read->result().values(), (QList<quint16> { 9, 2 }));
    QCOMPARE(m_device.requests().size(), 2);
}

void tst_QModbusRtuSerialClient::broadcast()
{
    QCOMPARE(m_client->turnaroundDelay(), 100);
    QModbusReply *broadcast = m_client->sendWriteRequest(
            QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 20, QList<quint16> { 99 }), 0);
    QCOMPARE(broadcast->type(), QModbusReply::Broadcast);
    QModbusReply *next = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 20, 1), 1);
    QElapsedTimer clock;
    waitFor(broadcast);
    clock.start();
    QCOMPARE(broadcast->error(), QModbusDevice::NoError);
    QVERIFY(!broadcast->result().isValid());
    waitFor(next);
    QCOMPARE(next->error(), QModbusDevice::NoError);
    QCOMPARE(next->result().values(), QList<quint16> { 99 });
    QVERIFY2(clock.elapsed() >= 90, qPrintable(QString::number(clock.elapsed())));
}

void tst_QModbusRtuSerialClient::longFileRead()
{
    QByteArray content(0x1200, '\0');
    for (int i = 0; i < content.size(); ++i)
        content[i] = char(i * 7);
    QVERIFY(m_device.setFile(QStringLiteral("res/ui.json"), content));
    QModbusReply *reply = waitFor(m_client->sendRawRequest(fileRead("res/ui.json"), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    const QModbusResponse answer = reply->rawResult();
    QCOMPARE(answer.dataSize(), 5 + 0x1000);
    QCOMPARE(answer.data().mid(5), content.left(0x1000));
    QCOMPARE(answer.data().mid(1, 2).toHex(), QByteArray("1000")); // not the last block
    QVERIFY(!reply->result().isValid());
}

void tst_QModbusRtuSerialClient::diagnosticsEcho()
{
    const QModbusRequest echo(QModbusPdu::Diagnostics, quint16(0), QByteArray::fromHex("a1b2c3d4e5"));
    QModbusReply *reply = waitFor(m_client->sendRawRequest(echo, 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->rawResult().data(), echo.data());
}

void tst_QModbusRtuSerialClient::closeAbortsQueued()
{
    QList<QPointer<QModbusReply>> replies;
    for (int i = 0; i < 3; ++i)
        replies.append(m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::Coils, i, 1), 1));
    QTest::ignoreMessage(QtDebugMsg, "(RTU client) Aborted replies: 3");
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus.lowlevel.debug=true"));
    m_client->disconnectDevice();
    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(m_client->state(), QModbusDevice::UnconnectedState);
    for (const auto &reply : replies) {
        QVERIFY(reply->isFinished());
        QCOMPARE(reply->error(), QModbusDevice::ReplyAbortedError);
        QCOMPARE(reply->errorString(), QStringLiteral("Reply aborted due to connection closure."));
    }
}

void tst_QModbusRtuSerialClient::destroyedReplyIsSkipped()
{
    QModbusReply *first = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 1, 1), 1);
    QModbusReply *second = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 2, 1), 1);
    QModbusReply *third = m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 3, 1), 1);
    delete second;
    waitFor(first);
    waitFor(third);
    QCOMPARE(third->error(), QModbusDevice::NoError);
    const QList<QByteArray> requests = m_device.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(0).mid(2, 2), adu("0001"));
    QCOMPARE(requests.at(1).mid(2, 2), adu("0003"));
}

void tst_QModbusRtuSerialClient::interFrameDelay_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("delay");
    QTest::newRow("1200") << 1200 << 33;
    QTest::newRow("2400") << 2400 << 17;
    QTest::newRow("4800") << 4800 << 9;
    QTest::newRow("9600") << 9600 << 5;
    QTest::newRow("14400") << 14400 << 3;
    QTest::newRow("19200") << 19200 << 2;
    QTest::newRow("115200") << 115200 << 2;
}

void tst_QModbusRtuSerialClient::interFrameDelay()
{
    QFETCH(int, baud);
    QFETCH(int, delay);
    m_client.reset();
    auto client = newClient(baud);
    QVERIFY(client->connectDevice());
    QCOMPARE(client->interFrameDelay(), delay);
}

void tst_QModbusRtuSerialClient::interFrameDelayNeverShrinks()
{
    m_client->disconnectDevice();
    m_client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 1200);
    QVERIFY(m_client->connectDevice());
    m_client->disconnectDevice();
    m_client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 115200);
    QVERIFY(m_client->connectDevice());
    QCOMPARE(m_client->interFrameDelay(), 33);
    // Still answers at the new speed (a pty has none to speak of).
    QModbusReply *reply = waitFor(m_client->sendReadRequest(QModbusDataUnit(QModbusDataUnit::Coils, 0, 1), 1));
    QCOMPARE(reply->error(), QModbusDevice::NoError);
}

void tst_QModbusRtuSerialClient::openFailure()
{
    m_client.reset();
    QModbusRtuSerialClient client;
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                  QStringLiteral("/nonexistent/quorvel-tty"));
    QSignalSpy errors(&client, &QModbusDevice::errorOccurred);
    QVERIFY(!client.connectDevice());
    QCOMPARE(client.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(client.error(), QModbusDevice::ConnectionError);
    QVERIFY(!errors.isEmpty());
    QCOMPARE(client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::Coils, 0, 1), 1), nullptr);
    QCOMPARE(client.errorString(), QStringLiteral("Device not connected."));
}

// The response time runs from the hand-over to the port, whether or not the driver
// ever says the bytes went out; the requests behind it get their turn.
void tst_QModbusRtuSerialClient::unwrittenRequestTimesOut()
{
    m_client.reset();
    PortedClient client;
    client.usePort(new WedgedPort);
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_pty.first());
    client.setTimeout(100);
    client.setNumberOfRetries(1);
    QVERIFY(client.connectDevice());

    QList<QPointer<QModbusReply>> replies;
    for (int address : { 0, 1 })
        replies.append(client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, 1), 1));
    // A broadcast waits for the bytes to be written before it counts as done; it too ends.
    replies.append(client.sendWriteRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 2, QList<quint16> { 5 }), 0));
    for (const auto &reply : std::as_const(replies)) {
        QVERIFY(reply);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QCOMPARE(reply->error(), QModbusDevice::TimeoutError);
        QCOMPARE(reply->errorString(), QStringLiteral("Request timeout."));
    }
    QVERIFY(m_device.requests().isEmpty());
}

// The device's end of the line goes away with a request on it and two queued: all three
// end at once with the port's error, the port is closed, and nothing goes on reporting.
void tst_QModbusRtuSerialClient::vanishedPortFailsEveryRequest()
{
    m_client.reset();
    auto device = std::make_unique<SimDevice>();
    QVERIFY2(device->startPty(QString(), { QStringLiteral("--any-unit") }), qPrintable(device->errorString()));
    // The client knows the line by a name of the test's own, gone with the device: the
    // pty's number serves the next pty made on the machine (another suite's, run beside
    // this one) as soon as the client lets go of it, and opening that would take its line.
    QTemporaryDir names;
    QVERIFY(names.isValid());
    const QString port = names.filePath(QStringLiteral("vanishing"));
    const QString pty = device->ptyPath();
    QVERIFY(QFile::link(pty, port));
    QModbusRtuSerialClient client;
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, port);
    // Long enough that only the port's failure can end them within the test.
    client.setTimeout(20000);
    client.setNumberOfRetries(3);
    QVERIFY(client.connectDevice());
    QVERIFY(device->fault({ { "kind", "silence" } }));

    QList<QPointer<QModbusReply>> replies;
    for (int address : { 0, 1, 2 })
        replies.append(client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, address, 1), 1));
    QTRY_COMPARE_WITH_TIMEOUT(device->requests().size(), 1, 10000);
    QSignalSpy errors(&client, &QModbusDevice::errorOccurred);
    QElapsedTimer clock;
    clock.start();
    device.reset();
    QVERIFY(QFile::remove(port));

    for (const auto &reply : std::as_const(replies)) {
        QVERIFY(reply);
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 10000);
        QVERIFY(reply->error() != QModbusDevice::NoError);
        QVERIFY(reply->error() != QModbusDevice::TimeoutError);
        QVERIFY2(reply->errorString().contains(port), qPrintable(reply->errorString()));
    }
    QVERIFY2(clock.elapsed() < 10000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(client.state(), QModbusDevice::UnconnectedState);
    // A dead handle left open reports its error on every turn of the event loop.
    const qsizetype reported = errors.count();
    QTest::qWait(300);
    QVERIFY2(errors.count() == reported && reported <= 3, qPrintable(QString::number(errors.count())));

    // Nothing is sent on a closed port; the next open says why it cannot be made, even
    // with the device's pty number serving another program's pty by now (the lowest free
    // number goes to the next pty made: ptys are made here until one has it).
    QCOMPARE(client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 1), 1), nullptr);
    std::vector<int> others;
    const auto closeOthers = qScopeGuard([&others] {
        for (int other : others)
            ::close(other);
    });
    while (others.size() < 64) {
        const int other = ::posix_openpt(O_RDWR | O_NOCTTY);
        QVERIFY(other >= 0);
        others.push_back(other);
        QVERIFY(::grantpt(other) == 0 && ::unlockpt(other) == 0);
        if (QString::fromLocal8Bit(::ptsname(other)) == pty)
            break;
    }
    QVERIFY(!client.connectDevice());
    QCOMPARE(client.error(), QModbusDevice::ConnectionError);
}

// The rest of an answer reaches the port while the client handles its first bytes (a USB
// adapter hands a frame over in pieces): the port reads it without telling again, and the
// client takes it before it does anything else, or the answer would wait for bytes that came.
void tst_QModbusRtuSerialClient::restOfFrameWhileReading()
{
    m_client.reset();
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const QString slave = QString::fromLocal8Bit(::ptsname(master));
    PortedClient client;
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, slave);
    client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 19200);
    client.setTimeout(1000);
    client.setNumberOfRetries(0);
    QVERIFY(client.connectDevice());
    QByteArray answer = adu("010304000b000c");
    const quint16 crc = qModbusCrc16(answer);
    answer.append(char(crc & 0xFF));
    answer.append(char(crc >> 8));
    int pieces = 0;
    connect(&client, &QModbusRtuSerialClient::bytesReceived, this, [&] {
        if (pieces++ != 0)
            return;
        const QByteArray rest = answer.mid(4);
        QCOMPARE(::write(master, rest.constData(), size_t(rest.size())), ssize_t(rest.size()));
        QVERIFY(readable(client.portHandle(), 5000));
    });
    QModbusReply *reply = client.sendReadRequest(QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1);
    QVERIFY(reply);
    QTRY_VERIFY_WITH_TIMEOUT(readable(master, 0), 5000);
    char request[64];
    QCOMPARE(::read(master, request, sizeof request), ssize_t(8));
    QCOMPARE(::write(master, answer.constData(), 4), ssize_t(4));
    QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
    QCOMPARE(reply->error(), QModbusDevice::NoError);
    QCOMPARE(reply->result().values(), (QList<quint16> { 11, 12 }));
    delete reply;
}

void tst_QModbusRtuSerialClient::promptDeviceNeverLeftWaiting_data()
{
    QTest::addColumn<int>("baud");
    QTest::newRow("115200") << 115200;
    QTest::newRow("9600") << 9600;
}

// A prompt device polled in two blocks every second, as the transport polls, by a client
// whose thread shares its core with a busy one (it loses the processor between any two
// readings of its clock): the device hears requests in every 5 s to the end, and every reply
// ends. It runs as a suite of its own, where QUORVEL_RTU_STEADY_S sets the length of the run.
void tst_QModbusRtuSerialClient::promptDeviceNeverLeftWaiting()
{
    QFETCH(int, baud);
    const int seconds = qEnvironmentVariableIntValue("QUORVEL_RTU_STEADY_S");
    if (seconds < 5)
        QSKIP("set QUORVEL_RTU_STEADY_S to the seconds of the run");
    m_client = newClient(baud);
    QVERIFY(m_client->connectDevice());

    // On one core with a thread that never rests.
    cpu_set_t before;
    QCOMPARE(sched_getaffinity(0, sizeof before, &before), 0);
    cpu_set_t one;
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &before)) {
            CPU_SET(cpu, &one);
            break;
        }
    }
    QCOMPARE(sched_setaffinity(0, sizeof one, &one), 0);
    std::atomic<bool> stop { false };
    std::thread busy([&stop, one] {
        sched_setaffinity(0, sizeof one, &one);
        volatile quint64 spin = 0;
        while (!stop.load(std::memory_order_relaxed))
            spin = spin + 1;
    });
    const auto release = qScopeGuard([&] {
        stop = true;
        busy.join();
        sched_setaffinity(0, sizeof before, &before);
    });

    const int firstRequest = int(m_device.timedRequests().size());
    const QList<QModbusDataUnit> blocks { QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 32),
                                          QModbusDataUnit(QModbusDataUnit::InputRegisters, 100, 16) };
    QList<QPointer<QModbusReply>> pending(blocks.size());
    QList<qint64> sentAt(blocks.size(), -1);
    int answered = 0;
    int failed = 0;
    QElapsedTimer clock;
    clock.start();
    QTimer poll;
    poll.setInterval(10);
    connect(&poll, &QTimer::timeout, this, [&] {
        for (int i = 0; i < blocks.size(); ++i) {
            if (pending.at(i) || (sentAt.at(i) >= 0 && clock.elapsed() - sentAt.at(i) < 1000))
                continue;
            sentAt[i] = clock.elapsed();
            QModbusReply *reply = m_client->sendReadRequest(blocks.at(i), 1);
            QVERIFY(reply);
            pending[i] = reply;
            connect(reply, &QModbusReply::finished, this, [&, reply] {
                ++(reply->error() == QModbusDevice::NoError ? answered : failed);
                reply->deleteLater();
            });
        }
    });
    poll.start();
    QVERIFY(QTest::qWaitFor([&] { return clock.elapsed() >= seconds * 1000; }, seconds * 1000 + 1000));
    poll.stop();
    for (const QPointer<QModbusReply> &reply : std::as_const(pending))
        QTRY_VERIFY_WITH_TIMEOUT(!reply || reply->isFinished(), 10000);

    // Counted on the device's side, from its first request of the run.
    const QList<QPair<double, QByteArray>> requests = m_device.timedRequests().mid(firstRequest);
    QVERIFY(!requests.isEmpty());
    const double start = requests.first().first;
    QList<int> windows(seconds / 5, 0);
    for (const auto &request : requests) {
        const int window = int((request.first - start) / 5000);
        if (window < windows.size())
            ++windows[window];
    }
    const QString seen = QStringLiteral("%1 answered, %2 failed, requests per 5 s: %3")
                                 .arg(answered)
                                 .arg(failed)
                                 .arg([&] {
                                     QStringList each;
                                     for (int count : std::as_const(windows))
                                         each.append(QString::number(count));
                                     return each.join(QLatin1Char(' '));
                                 }());
    qInfo("%s", qPrintable(seen));
    // Every whole window: two blocks a second, on a machine that may fall behind now and then.
    for (int count : std::as_const(windows))
        QVERIFY2(count >= 5, qPrintable(seen));
    QVERIFY2(answered >= seconds, qPrintable(seen));
}

QTEST_GUILESS_MAIN(tst_QModbusRtuSerialClient)
#include "tst_qmodbusrtuserialclient.moc"
