/*
 * Runs a Modbus RTU server on one end of a pseudo-terminal pair and plays the client on the other
 * end, in raw bytes. Before each test the client end is opened, then a server with a small
 * register map is started. Requests go out through send() and answers come back through receive().
 * Client and server share one thread, so the server works while a test waits in QTRY_COMPARE or
 * qWaitFor(), which run the event loop. Tests then compare the answer bytes with the server's
 * counters, event log and receive buffer; where no answer is due, a follow-up read must be
 * answered first.
 */
#include "ptypair.h"
#include "qmodbuscrc.h"
#include "qmodbusrtuserialserver.h"
#include "qmodbusrtuserialserver_p.h"

#include <QLoggingCategory>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Gives the tests access to the counters, event log, receive buffer and serial port behind the
// public server class, and can disturb a request halfway.
class RtuServer : public QModbusRtuSerialServer
{
public:
    QModbusRtuSerialServerPrivate *d()
    {
        // The static cast checks nothing at run time. It relies on the base class having created
        // its private object as this very type.
        return static_cast<QModbusRtuSerialServerPrivate *>(d_modbus.get());
    }
    // Counter is used directly as an index into the array, so its values have to stay within the
    // array's bounds.
    quint16 counter(QModbusServerPrivate::Counter counter) { return d()->counters[size_t(counter)]; }
    // The log is copied front to back, which is newest event first. The expected lists in the
    // tests are therefore read from right to left in time.
    std::vector<quint8> events() { return { d()->commEventLog.begin(), d()->commEventLog.end() }; }
    int interFrameDelay() { return d()->interFrameDelayMilliseconds; }

    // Closes its own port while it handles a request, as a restart that fails would.
    bool closeWhileProcessing = false;

protected:
    QModbusResponse processRequest(const QModbusPdu &request) override
    {
        // The port closes before the base class sees the request, so the request is still
        // processed but its answer finds no open port.
        if (closeWhileProcessing)
            d()->serialPort->close();
        return QModbusRtuSerialServer::processRequest(request);
    }
};

// An RTU frame around a PDU given as hex, code byte first.
QByteArray frame(int address, const QByteArray &pduHex)
{
    // The address becomes a single leading byte. The checksum below covers it together with the
    // PDU, so it has to be in place first.
    QByteArray adu = char(address) + QByteArray::fromHex(pduHex);
    const quint16 crc = qModbusCrc16(adu);
    // RTU sends the checksum low byte first. The request 01 03 00 00 00 01 has the checksum 0x0A84
    // and so ends in 84 0A.
    adu.append(char(crc & 0xFF));
    adu.append(char(crc >> 8));
    return adu;
}

using C = QModbusServerPrivate;
using U = QModbusDataUnit;
} // namespace

// The RTU server on one end of a socat pty pair; the test writes raw bytes on
// the other end and reads what comes back.
class tst_QModbusRtuSerialServer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void answers_data();
    void answers();
    void countersAndEvents();
    void eventLogOverTheLine();
    void busy();
    void listenOnly();
    void threeByteFrame();
    void twoRequestsInOneWrite();
    void noiseWithoutPauseIsBounded();
    void wrongCrc();
    void pieces_data();
    void pieces();
    void restartReopensThePort();
    void portClosedWhileProcessing();
    void interFrameDelay_data();
    void interFrameDelay();
    void interFrameDelayNeverShrinks();
    void openFailure();
    void portClosingByItself();
    void portThatGoesAwayClosesOnce();

private:
    void startServer(int baud = 19200);
    void send(const QByteArray &bytes);
    // Waits for `count` bytes from the server.
    QByteArray receive(qsizetype count);
    // Sends a read of holding register 0 and checks that its answer is the
    // next thing on the line: whatever was sent before got no answer.
    void expectOnlyProbeAnswer();

    // Opened once in initTestCase() and shared by the tests, while the server and the line below
    // are made anew for each test and data row.
    PtyPair m_pty;
    std::unique_ptr<RtuServer> m_server;
    std::unique_ptr<QSerialPort> m_line;
};

void tst_QModbusRtuSerialServer::initTestCase()
{
    // Many tests provoke errors on purpose; without this rule the library's warnings would fill
    // the test output.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus.warning=false"));
    QVERIFY2(m_pty.open(), qPrintable(m_pty.errorString()));
}

void tst_QModbusRtuSerialServer::init()
{
    // The client end has to exist before startServer(), which clears it as its last step.
    m_line = std::make_unique<QSerialPort>(m_pty.first());
    QVERIFY2(m_line->open(QIODevice::ReadWrite), qPrintable(m_line->errorString()));
    startServer();
}

void tst_QModbusRtuSerialServer::cleanup()
{
    // Torn down in the reverse order of init(): the server goes while the other end of its line is
    // still open.
    m_server.reset();
    m_line.reset();
}

void tst_QModbusRtuSerialServer::startServer(int baud)
{
    // The assignment destroys a server left from init() before connectDevice() below opens the
    // same port again. This lets a test call startServer() a second time with another baud rate.
    m_server = std::make_unique<RtuServer>();
    m_server->setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_pty.second());
    m_server->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, baud);
    QModbusDataUnitMap map;
    map.insert(U::Coils, U(U::Coils, 0, 16));
    // Register i holds 0x100 + i, so a value in an answer tells which register it came from.
    // Register 4 is the first address past the end.
    map.insert(U::HoldingRegisters, U(U::HoldingRegisters, 0, QList<quint16> { 0x100, 0x101, 0x102, 0x103 }));
    m_server->setMap(map);
    QVERIFY(m_server->connectDevice());
    QCOMPARE(m_server->state(), QModbusDevice::ConnectedState);
    // Drops bytes an earlier test may have left on the line, which the next receive() would
    // otherwise take for an answer.
    m_line->clear();
}

void tst_QModbusRtuSerialServer::send(const QByteArray &bytes)
{
    QCOMPARE(m_line->write(bytes), bytes.size());
    // waitForBytesWritten() also returns false when nothing is left to write, so an empty write
    // buffer counts as success too.
    QVERIFY(m_line->waitForBytesWritten(1000) || m_line->bytesToWrite() == 0);
}

QByteArray tst_QModbusRtuSerialServer::receive(qsizetype count)
{
    // The wait has to run the event loop, because the server lives in this thread and could not
    // read the request or write its answer during a blocking wait.
    if (!QTest::qWaitFor([&] { return m_line->bytesAvailable() >= count; }, 3000))
        qWarning() << "waited in vain for" << count << "bytes, have" << m_line->bytesAvailable();
    // Takes at most count bytes and leaves a surplus for the next call. After a timeout the result
    // is short, and the caller's comparison fails showing the bytes that did arrive.
    return m_line->read(count);
}

// Needs register 0 to hold 0x100 still, and no fragment waiting in the server's buffer that the
// probe could be joined to. The probe itself raises the bus message, server message and event
// counters.
void tst_QModbusRtuSerialServer::expectOnlyProbeAnswer()
{
    send(frame(1, "0300000001"));
    // Function 03, two data bytes, value 0x0100.
    const QByteArray expected = frame(1, "03020100");
    QCOMPARE(receive(expected.size()).toHex(), expected.toHex());
}

void tst_QModbusRtuSerialServer::answers_data()
{
    QTest::addColumn<int>("address");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("answer"); // empty: none
    QTest::addColumn<QList<quint16>>("holding");

    const QList<quint16> unchanged { 0x100, 0x101, 0x102, 0x103 };
    QTest::newRow("read") << 1 << QByteArray("0300010002") << QByteArray("030401010102") << unchanged;
    QTest::newRow("write") << 1 << QByteArray("060002beef") << QByteArray("060002beef")
                           << QList<quint16> { 0x100, 0x101, 0xBEEF, 0x103 };
    // Address 4 is one past the four registers. An exception answer sets the top bit of the code,
    // 0x03 to 0x83, and adds the reason, here 02 for a bad address.
    QTest::newRow("exception") << 1 << QByteArray("0300040001") << QByteArray("8302") << unchanged;
    QTest::newRow("canopen refused") << 1 << QByteArray("2b0d00") << QByteArray("ab01") << unchanged;
    QTest::newRow("identification refused") << 1 << QByteArray("2b0e0100") << QByteArray("ab04") << unchanged;
    // The length byte 0x12 is 18: identifier 0x0A, run indicator 0xFF and the 16 characters of the
    // text.
    QTest::newRow("report server id") << 1 << QByteArray("11")
                                      << "11120aff" + QByteArray("Qt Modbus Server").toHex() << unchanged;
    QTest::newRow("other address") << 5 << QByteArray("060002beef") << QByteArray() << unchanged;
    // Address 0 reaches each server on the line, so the write is carried out (registers 2 and 3
    // become 1 and 10) but must stay unanswered.
    QTest::newRow("broadcast write") << 0 << QByteArray("1000020002040001000a") << QByteArray()
                                     << QList<quint16> { 0x100, 0x101, 1, 10 };
}

void tst_QModbusRtuSerialServer::answers()
{
    QFETCH(int, address);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, answer);
    QFETCH(QList<quint16>, holding);

    send(frame(address, request));
    if (!answer.isEmpty()) {
        // Answers carry the server's own address, which is 1 by default.
        const QByteArray expected = frame(1, answer);
        QCOMPARE(receive(expected.size()).toHex(), expected.toHex());
    } else {
        // The probe must come as a frame of its own, after this one was judged.
        QTRY_COMPARE(m_server->counter(C::BusMessage), quint16(1));
        expectOnlyProbeAnswer();
    }
    // Reads the table behind the protocol's back, so that a write without an answer is checked as
    // well.
    U table(U::HoldingRegisters, 0, 4);
    QVERIFY(m_server->data(&table));
    QCOMPARE(table.values(), holding);
}

void tst_QModbusRtuSerialServer::countersAndEvents()
{
    RtuServer &server = *m_server;
    // A read for another address counts as a bus message and nothing else.
    send(frame(5, "0300000001"));
    // Waiting here also keeps the next frame from arriving together with this one and being judged
    // as one piece.
    QTRY_COMPARE(server.counter(C::BusMessage), quint16(1));
    QVERIFY(server.events().empty());
    QCOMPARE(server.counter(C::ServerMessage), quint16(0));

    // A broadcast write is carried out without an answer.
    send(frame(0, "0500030000"));
    QTRY_COMPARE(server.counter(C::ServerNoResponse), quint16(1));
    // Newest first: 0xC0 is a received message (0x80) with the broadcast bit (0x40), then 0x40 is
    // stored for the send side although nothing was sent.
    QCOMPARE(server.events(), (std::vector<quint8> { 0x40, 0xC0 }));

    // Event counter polls do not raise the event counter; reads do.
    expectOnlyProbeAnswer();
    // The probe's read is the one event counted; the broadcast write, which got no answer, did not
    // count.
    QCOMPARE(server.counter(C::CommEvent), quint16(1));
    send(frame(1, "0b"));
    // Eight bytes: address, code, status word 0000, event count 0001 and the checksum.
    QCOMPARE(receive(8).toHex(), frame(1, "0b00000001").toHex());
    QCOMPARE(server.counter(C::CommEvent), quint16(1));

    // Exception answers: bus exception error and the read exception flag.
    send(frame(1, "0300090001"));
    QCOMPARE(receive(5).toHex(), frame(1, "8302").toHex());
    QCOMPARE(server.counter(C::BusExceptionError), quint16(1));
    // 0x41 is the send event 0x40 with bit 0 for the read exception.
    QCOMPARE(server.events().front(), quint8(0x41));

    // The five are the read for address 5, the broadcast, the probe, the event counter poll and
    // the failed read. The first was not for this server, which leaves four server messages.
    QCOMPARE(server.counter(C::BusMessage), quint16(5));
    QCOMPARE(server.counter(C::ServerMessage), quint16(4));
    QCOMPARE(server.counter(C::BusCommunicationError), quint16(0));

    // The counters over the line, through diagnostics.
    send(frame(1, "08000b0000"));
    // 6 and not 5, because the diagnostic request is counted as a bus message before it is
    // answered.
    QCOMPARE(receive(8).toHex(), frame(1, "08000b0006").toHex());
    send(frame(1, "08000d0000"));
    QCOMPARE(receive(8).toHex(), frame(1, "08000d0001").toHex());
    send(frame(1, "08000f0000"));
    // Sub-function 0x0F returns the messages left without an answer: the broadcast.
    QCOMPARE(receive(8).toHex(), frame(1, "08000f0001").toHex());
}

void tst_QModbusRtuSerialServer::eventLogOverTheLine()
{
    send(frame(1, "0300000001"));
    QCOMPARE(receive(7).toHex(), frame(1, "03020100").toHex());
    // This request is logged before its answer is built, hence the 0x80 at the front of the
    // events. The byte count 9 is three words of status and counters plus three events.
    send(frame(1, "0c"));
    // Status ready, event counter 1, bus messages 2, then receive, send, receive.
    const QByteArray expected = frame(1, "0c09" "0000" "0001" "0002" "804080");
    QCOMPARE(receive(expected.size()).toHex(), expected.toHex());
}

void tst_QModbusRtuSerialServer::busy()
{
    RtuServer &server = *m_server;
    QVERIFY(server.setValue(QModbusServer::DeviceBusy, 0xFFFF));
    // The loop runs from 1 so that i is also the count expected after each refusal.
    for (int i = 1; i <= 2; ++i) {
        send(frame(1, "060001abcd"));
        QCOMPARE(receive(5).toHex(), frame(1, "8606").toHex());
        QCOMPARE(server.counter(C::ServerBusy), quint16(i));
        QCOMPARE(server.counter(C::BusExceptionError), quint16(i));
        // A refused request is not counted as a server message.
        QCOMPARE(server.counter(C::ServerMessage), quint16(0));
        // 0x44 is the send event 0x40 with the busy bit 0x04.
        QCOMPARE(server.events().front(), quint8(0x44));
    }
    quint16 value = 0;
    QVERIFY(server.data(U::HoldingRegisters, 1, &value));
    QCOMPARE(value, quint16(0x101)); // not carried out
}

void tst_QModbusRtuSerialServer::listenOnly()
{
    RtuServer &server = *m_server;
    send(frame(1, "0800040000"));
    QTRY_VERIFY(server.value(QModbusServer::ListenOnlyMode).toBool());
    // In order of time: 0x80 received while the mode was still off, 0x04 mode entered, 0x60 the
    // send event 0x40 with the listen-only bit 0x20.
    QCOMPARE(server.events(), (std::vector<quint8> { 0x60, 0x04, 0x80 }));

    // Carried out, not answered.
    send(frame(1, "0600037777"));
    // The request that switched the mode on was the first without an answer, this write is the
    // second.
    QTRY_COMPARE(server.counter(C::ServerNoResponse), quint16(2));
    QCOMPARE(server.events().at(0), quint8(0x60));
    // Receive event 0x80, now with the listen-only bit 0x20.
    QCOMPARE(server.events().at(1), quint8(0xA0));
    quint16 value = 0;
    QVERIFY(server.data(U::HoldingRegisters, 3, &value));
    QCOMPARE(value, quint16(0x7777));

    // A restart ends listen-only mode; its answer is the first thing on the line.
    send(frame(1, "0800010000"));
    QCOMPARE(receive(8).toHex(), frame(1, "0800010000").toHex());
    QVERIFY(!server.value(QModbusServer::ListenOnlyMode).toBool());
    // Exactly one answer came, so neither silent request was answered late.
    QCOMPARE(m_line->bytesAvailable(), 0);
}

void tst_QModbusRtuSerialServer::threeByteFrame()
{
    RtuServer &server = *m_server;
    send(QByteArray::fromHex("010300"));
    // Three bytes are too few for a frame, so they count as a communication error with event 0x82,
    // the receive event plus the error bit 0x02.
    QTRY_COMPARE(server.counter(C::BusCommunicationError), quint16(1));
    QCOMPARE(server.events(), (std::vector<quint8> { 0x82 }));
    // The fragment stays in the buffer, since the rest of the frame may still follow.
    QCOMPARE(server.d()->requestBuffer.toHex(), QByteArray("010300"));

    // After a pause longer than the inter-frame delay the fragment is dropped.
    QTest::qWait(server.interFrameDelay() + 50);
    expectOnlyProbeAnswer();
    // Still 1: dropping the fragment is not counted as a further error.
    QCOMPARE(server.counter(C::BusCommunicationError), quint16(1));
}

void tst_QModbusRtuSerialServer::twoRequestsInOneWrite()
{
    RtuServer &server = *m_server;
    // Without a pause between them the two 8-byte frames are one piece of 16 bytes, which is
    // longer than a write request can be.
    send(frame(1, "0600000001") + frame(1, "0600010002"));
    QTRY_COMPARE(server.counter(C::BusCharacterOverrun), quint16(1));
    // Receive event 0x80 with the overrun bit 0x10.
    QCOMPARE(server.events(), (std::vector<quint8> { 0x90 }));
    QCOMPARE(server.d()->requestBuffer.size(), 16);
    QCOMPARE(server.counter(C::BusMessage), quint16(0));

    QTest::qWait(server.interFrameDelay() + 50);
    expectOnlyProbeAnswer();
    U table(U::HoldingRegisters, 0, 2);
    QVERIFY(server.data(&table));
    QCOMPARE(table.values(), (QList<quint16> { 0x100, 0x101 })); // neither was carried out
}

void tst_QModbusRtuSerialServer::noiseWithoutPauseIsBounded()
{
    RtuServer &server = *m_server;
    // Arrivals straight into the buffer, as from a line that never pauses.
    for (int arrival = 0; arrival < 100; ++arrival) {
        server.d()->requestBuffer += QByteArray(64, char(0x55));
        server.d()->processRequestBuffer();
        QVERIFY2(server.d()->requestBuffer.size() <= QModbusRtuSerialServerPrivate::MaximumRequestAduSize,
                 qPrintable(QString::number(server.d()->requestBuffer.size())));
    }
    // Each of the 100 arrivals is counted once. The 6400 bytes fed in must never add up in the
    // buffer.
    QCOMPARE(server.counter(C::BusCharacterOverrun), quint16(100));
}

void tst_QModbusRtuSerialServer::wrongCrc()
{
    RtuServer &server = *m_server;
    QByteArray bad = frame(1, "0600000001");
    // Flips one bit in the last checksum byte. The length stays right, so the checksum alone is at
    // fault.
    bad[bad.size() - 1] = char(bad.at(bad.size() - 1) ^ 0x01);
    send(bad);
    QTRY_COMPARE(server.counter(C::BusCommunicationError), quint16(1));
    QCOMPARE(server.events(), (std::vector<quint8> { 0x82 }));
    // The frame was complete: it leaves the buffer at once, and the next request is served.
    QVERIFY(server.d()->requestBuffer.isEmpty());
    expectOnlyProbeAnswer();
}

void tst_QModbusRtuSerialServer::pieces_data()
{
    QTest::addColumn<bool>("longPause");
    QTest::newRow("pause shorter than the delay") << false;
    QTest::newRow("pause longer than the delay") << true;
}

void tst_QModbusRtuSerialServer::pieces()
{
    QFETCH(bool, longPause);
    // 300 baud: a delay of 129 ms leaves room for a short pause on a busy machine.
    startServer(300);
    RtuServer &server = *m_server;
    // The value fits 3.5 characters of 11 bits, rounded up: 3500 * 11 / 300 = 128.3 ms, so 129.
    QCOMPARE(server.interFrameDelay(), 129);

    const QByteArray request = frame(1, "0600020042");
    send(request.left(3));
    // Makes sure the first three bytes were judged on their own before the rest is sent.
    QTRY_COMPARE(server.counter(C::BusCommunicationError), quint16(1));
    if (longPause)
        QTest::qWait(server.interFrameDelay() + 50);
    send(request.mid(3));

    if (longPause) {
        // The second piece alone: five bytes that are no frame of their code.
        QTRY_COMPARE(server.counter(C::BusCharacterOverrun), quint16(1));
        QCOMPARE(server.d()->requestBuffer, request.mid(3));
        QTest::qWait(server.interFrameDelay() + 50);
        expectOnlyProbeAnswer();
        quint16 value = 0;
        QVERIFY(server.data(U::HoldingRegisters, 2, &value));
        QCOMPARE(value, quint16(0x102));
    } else {
        // A single register write is answered with a copy of the request, so the request serves as
        // the expected answer.
        QCOMPARE(receive(request.size()).toHex(), request.toHex());
        QCOMPARE(server.counter(C::ServerMessage), quint16(1));
        QCOMPARE(server.counter(C::BusMessage), quint16(1));
    }
}

void tst_QModbusRtuSerialServer::restartReopensThePort()
{
    RtuServer &server = *m_server;
    // Created after init() has connected the server, so it records the state changes of the
    // restart alone.
    QSignalSpy states(&server, &QModbusDevice::stateChanged);
    send(frame(1, "080001ff00"));
    QCOMPARE(receive(8).toHex(), frame(1, "080001ff00").toHex());
    // The restart closes and reopens the port before the answer is written, so the four changes
    // are complete once the answer has arrived.
    QCOMPARE(states.count(), 4);
    QCOMPARE(states.at(0).at(0).value<QModbusDevice::State>(), QModbusDevice::ClosingState);
    QCOMPARE(states.at(1).at(0).value<QModbusDevice::State>(), QModbusDevice::UnconnectedState);
    QCOMPARE(states.at(2).at(0).value<QModbusDevice::State>(), QModbusDevice::ConnectingState);
    QCOMPARE(states.at(3).at(0).value<QModbusDevice::State>(), QModbusDevice::ConnectedState);
    // Cleared log: restart event and the answer that followed.
    QCOMPARE(server.events(), (std::vector<quint8> { 0x40, 0x00 }));
    // The restart also clears the count of the request that asked for it.
    QCOMPARE(server.counter(C::BusMessage), quint16(0));
    expectOnlyProbeAnswer();
}

void tst_QModbusRtuSerialServer::portClosedWhileProcessing()
{
    RtuServer &server = *m_server;
    server.closeWhileProcessing = true;
    QSignalSpy errors(&server, &QModbusDevice::errorOccurred);
    send(frame(1, "0300000001"));
    QTRY_COMPARE(server.counter(C::ServerNoResponse), quint16(1));
    QCOMPARE(server.error(), QModbusDevice::WriteError);
    QCOMPARE(server.errorString(), QStringLiteral("Requesting serial port is closed"));
    QCOMPARE(server.state(), QModbusDevice::UnconnectedState);
    // The send event is stored even though the write failed.
    QCOMPARE(server.events().front(), quint8(0x40));
}

void tst_QModbusRtuSerialServer::interFrameDelay_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("delay");
    // 3500 * 11 / 1200 = 32.1 ms, rounded up to 33; at 9600 baud 4.01 becomes 5.
    QTest::newRow("1200") << 1200 << 33;
    QTest::newRow("9600") << 9600 << 5;
    // At this rate and at 115200 the delay is a fixed 2 ms, where the calculation would give 3 and
    // 1.
    QTest::newRow("19200") << 19200 << 2;
    QTest::newRow("115200") << 115200 << 2;
}

void tst_QModbusRtuSerialServer::interFrameDelay()
{
    QFETCH(int, baud);
    QFETCH(int, delay);
    startServer(baud);
    QCOMPARE(m_server->interFrameDelay(), delay);
}

void tst_QModbusRtuSerialServer::interFrameDelayNeverShrinks()
{
    startServer(1200);
    m_server->disconnectDevice();
    QCOMPARE(m_server->state(), QModbusDevice::UnconnectedState);
    m_server->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, 115200);
    QVERIFY(m_server->connectDevice());
    // A new server at 115200 baud gets 2 ms, but this one was connected at 1200 first and keeps
    // the longer delay.
    QCOMPARE(m_server->interFrameDelay(), 33);
}

void tst_QModbusRtuSerialServer::openFailure()
{
    QModbusRtuSerialServer server;
    server.setConnectionParameter(QModbusDevice::SerialPortNameParameter,
                                  QStringLiteral("/nonexistent/quorvel-tty"));
    QSignalSpy errors(&server, &QModbusDevice::errorOccurred);
    // The failure is reported by the return value at once, with no wait for the event loop.
    QVERIFY(!server.connectDevice());
    QCOMPARE(server.state(), QModbusDevice::UnconnectedState);
    QCOMPARE(server.error(), QModbusDevice::ConnectionError);
    QVERIFY(!server.errorString().isEmpty());
    QVERIFY(errors.count() >= 1);
}

void tst_QModbusRtuSerialServer::portClosingByItself()
{
    m_server->d()->serialPort->close();
    // Compared without waiting: the server must have followed by the time close() returns.
    QCOMPARE(m_server->state(), QModbusDevice::UnconnectedState);
    // Nothing further to close: a later disconnect changes nothing.
    m_server->disconnectDevice();
    QCOMPARE(m_server->state(), QModbusDevice::UnconnectedState);
}

// The line's other end goes away (an adapter pulled): the port fails for good. It is
// closed, and the server says so once, instead of reading the dead handle in a loop.
void tst_QModbusRtuSerialServer::portThatGoesAwayClosesOnce()
{
    // A pair of its own, because the shared one has to survive for the other tests.
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    RtuServer server;
    server.setConnectionParameter(QModbusDevice::SerialPortNameParameter, pty.second());
    QVERIFY(server.connectDevice());
    QCOMPARE(server.state(), QModbusDevice::ConnectedState);
    QSignalSpy errors(&server, &QModbusDevice::errorOccurred);

    pty.close();
    QTRY_COMPARE(server.state(), QModbusDevice::UnconnectedState);
    QVERIFY(!server.d()->serialPort->isOpen());
    // The count is taken after the event loop has run, so repeated reports from the dead port
    // would show here.
    QCOMPARE(errors.count(), 1);
    // Either kind of error is accepted for a lost port.
    QVERIFY2(server.error() == QModbusDevice::ReadError || server.error() == QModbusDevice::ConnectionError,
             qPrintable(server.errorString()));
    QVERIFY(!server.errorString().isEmpty());
}

QTEST_GUILESS_MAIN(tst_QModbusRtuSerialServer)
#include "tst_qmodbusrtuserialserver.moc"
