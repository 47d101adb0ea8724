#include "qmodbusrtuserialclient.h"

#include "heldports.h"
#include "qmodbusrtu_p.h"
#include "qmodbusrtuserialclient_p.h"

#include <algorithm>
#include <limits>

QModbusRtuSerialClient::QModbusRtuSerialClient(QObject *parent)
    : QModbusClient(*new QModbusRtuSerialClientPrivate, parent)
{
    d_func()->setup();
}

QModbusRtuSerialClient::~QModbusRtuSerialClient()
{
    Q_D(QModbusRtuSerialClient);
    close();
    // The port would otherwise report its own closing to a half-destroyed client.
    d->serialPort->disconnect(this);
    delete d->serialPort;
    d->serialPort = nullptr;
}

int QModbusRtuSerialClient::interFrameDelay() const
{
    return d_func()->interFrameDelayMilliseconds;
}

int QModbusRtuSerialClient::turnaroundDelay() const
{
    return d_func()->turnaroundDelay;
}

bool QModbusRtuSerialClient::isOpen() const
{
    Q_D(const QModbusRtuSerialClient);
    return d->serialPort && d->serialPort->isOpen();
}

bool QModbusRtuSerialClient::open()
{
    Q_D(QModbusRtuSerialClient);
    if (state() == ConnectedState)
        return true;

    QSerialPort *port = d->serialPort;
    QModbusRtu::applySerialSettings(port, *d);
    d->responseBuffer.clear();
    d->onLine.reset();
    // Opened again on the same line with the same settings, the devices there may still
    // answer what they were sent; on another, nothing sent before is answered.
    const QString line = QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(port->portName())
                                 .arg(port->baudRate())
                                 .arg(port->parity())
                                 .arg(port->dataBits())
                                 .arg(port->stopBits());
    if (line != d->line) {
        d->requests.clear();
        d->servers.clear();
    }
    d->line = line;

    if (port->open(QIODevice::ReadWrite)) {
        HeldPorts::hold(this, connectionParameter(SerialPortNameParameter).toString());
        setState(ConnectedState);
        port->clear();
    } else {
        setError(port->errorString(), ConnectionError);
    }
    return state() == ConnectedState;
}

void QModbusRtuSerialClient::close()
{
    Q_D(QModbusRtuSerialClient);
    if (state() == UnconnectedState)
        return;
    setState(ClosingState);
    d->wakeTimer->stop();
    d->onLine.reset();
    if (d->serialPort->isOpen())
        d->serialPort->close();
    HeldPorts::release(this);

    // What went out stays remembered while its answers are due.
    int aborted = 0;
    const QList<QModbusRtuSerialClientPrivate::RequestPointer> requests = d->requests;
    for (const auto &request : requests) {
        if (request->done)
            continue;
        request->done = true;
        if (!request->due())
            d->requests.removeOne(request);
        if (QModbusReply *reply = request->element.reply.data()) {
            reply->setError(ReplyAbortedError, tr("Reply aborted due to connection closure."));
            ++aborted;
        }
    }
    if (aborted > 0)
        qCDebug(QT_MODBUS_LOW) << "(RTU client) Aborted replies:" << aborted;
    setState(UnconnectedState);
}

QModbusReply *QModbusRtuSerialClient::enqueueRequest(const QModbusRequest &request,
                                                     int serverAddress,
                                                     const QModbusDataUnit &unit,
                                                     QModbusReply::ReplyType type)
{
    Q_D(QModbusRtuSerialClient);
    auto *reply = new QModbusReply(serverAddress == 0 ? QModbusReply::Broadcast : type,
                                   serverAddress, this);
    auto taken = std::make_shared<QModbusRtuSerialClientPrivate::Request>();
    taken->element = QModbusQueueElement(reply, request, unit, d->numberOfRetries + 1);
    taken->server = serverAddress;
    taken->timeout = d->responseTimeoutDuration;
    taken->adu = QModbusRtu::wrapAdu(serverAddress, request);
    d->requests.append(taken);
    if (!d->onLine)
        d->restUntil = qMax(d->restUntil, d->clock.elapsed() + d->interFrameDelayMilliseconds);
    d->wakeTimer->start(0);
    return reply;
}

void QModbusRtuSerialClientPrivate::setup()
{
    Q_Q(QModbusRtuSerialClient);
    clock.start();
    wakeTimer = new QTimer(q);
    wakeTimer->setSingleShot(true);
    wakeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(wakeTimer, &QTimer::timeout, q, [this] { advance(); });
    setSerialPort(new QSerialPort(q));
}

void QModbusRtuSerialClientPrivate::setSerialPort(QSerialPort *port)
{
    Q_Q(QModbusRtuSerialClient);
    if (serialPort) {
        serialPort->disconnect(q);
        delete serialPort;
    }
    serialPort = port;
    serialPort->setParent(q);
    QObject::connect(serialPort, &QSerialPort::readyRead, q, [this] { onReadyRead(); });
    QObject::connect(serialPort, &QSerialPort::bytesWritten, q,
                     [this](qint64 bytes) { onBytesWritten(bytes); });
    QObject::connect(serialPort, &QSerialPort::errorOccurred, q,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

qint64 QModbusRtuSerialClientPrivate::lateSpan(qint64 lateness, int timeout)
{
    return qBound<qint64>(timeout, lateness + timeout / 2, qint64(QModbusRtuSerialClient::LongestWaitTimeouts) * timeout);
}

qint64 QModbusRtuSerialClientPrivate::waitSpan(const Request &request) const
{
    return lateSpan(servers.value(request.server).waitLateness, request.timeout);
}

qint64 QModbusRtuSerialClientPrivate::dueUntil(const Request &request) const
{
    if (request.sentAt.isEmpty())
        return 0;
    if (request.lastAnswer < 0)
        return request.sentAt.last() + qint64(QModbusRtuSerialClient::LongestWaitTimeouts) * request.timeout;
    // As late as the server's latest answer or its own, whichever was later.
    const qint64 lateness = qMax(servers.value(request.server).lateness, request.lateness);
    return qMax(request.sentAt.last(), request.lastAnswer) + lateSpan(lateness, request.timeout);
}

bool QModbusRtuSerialClientPrivate::hasDue(const Request &request, qint64 now) const
{
    return request.due() > 0 && now < dueUntil(request);
}

bool QModbusRtuSerialClientPrivate::lookAlike(const Request &a, const Request &b)
{
    return a.server == b.server && a.element.requestPdu.functionCode() == b.element.requestPdu.functionCode()
            && answerKey(a.element.requestPdu) == answerKey(b.element.requestPdu);
}

void QModbusRtuSerialClientPrivate::forgetPast(qint64 now)
{
    const QList<RequestPointer> all = requests;
    for (const RequestPointer &request : all) {
        // A reply destroyed before its turn is skipped; one destroyed after a send still had it.
        if (!request->done && !request->element.reply) {
            request->done = true;
            if (request->sentAt.isEmpty())
                qCDebug(QT_MODBUS) << "(RTU client) Skipping a request whose reply is gone:"
                                   << request->element.requestPdu;
        }
        if (!request->done)
            continue;
        if (request->due() > 0 && now < dueUntil(*request))
            continue;
        if (request->due() > 0)
            qCDebug(QT_MODBUS) << "(RTU client) Answers due did not come:" << request->due() << "to"
                               << request->element.requestPdu;
        requests.removeOne(request);
    }
}

void QModbusRtuSerialClientPrivate::advance()
{
    Q_Q(QModbusRtuSerialClient);
    const QPointer<QModbusRtuSerialClient> guard(q);
    for (;;) {
        const qint64 now = clock.elapsed();
        if (onLine && now >= onLineUntil) {
            qCDebug(QT_MODBUS) << "(RTU client) Receive timeout:" << onLine->element.requestPdu;
            onLine.reset();
            restUntil = now + interFrameDelayMilliseconds;
        }
        forgetPast(now);
        // One at a time: whoever hears of it may do anything with the client.
        RequestPointer givenUp;
        for (const RequestPointer &request : std::as_const(requests)) {
            if (!request->done && request != onLine && !request->sentAt.isEmpty()
                && request->element.numberOfRetries <= 0 && now >= request->sentAt.last() + waitSpan(*request)) {
                givenUp = request;
                break;
            }
        }
        if (!givenUp)
            break;
        givenUp->done = true;
        if (!givenUp->due())
            requests.removeOne(givenUp);
        if (QModbusReply *reply = givenUp->element.reply.data()) {
            reply->setError(QModbusDevice::TimeoutError, QModbusRtuSerialClient::tr("Request timeout."));
            if (!guard)
                return;
        }
    }
    if (!serialPort->isOpen() || q->state() != QModbusDevice::ConnectedState) {
        wakeTimer->stop();
        return;
    }

    qint64 now = clock.elapsed();
    if (!onLine && now >= restUntil) {
        // The first in the queue that may go: no other of its class has answers due, none
        // earlier of its class waits, and its own wait is over.
        QList<const Request *> earlier;
        RequestPointer next;
        for (const RequestPointer &request : std::as_const(requests)) {
            if (request->done)
                continue;
            const bool behind = std::any_of(earlier.cbegin(), earlier.cend(),
                                            [&](const Request *other) { return lookAlike(*other, *request); });
            earlier.append(request.get());
            if (behind || request->element.numberOfRetries <= 0
                || (!request->sentAt.isEmpty() && now < request->sentAt.last() + waitSpan(*request))) {
                continue;
            }
            // The same request again (a block polled anew) is no other: any answer of either
            // answers both.
            const bool held = std::any_of(requests.cbegin(), requests.cend(), [&](const RequestPointer &other) {
                return other->adu != request->adu && lookAlike(*other, *request) && hasDue(*other, now);
            });
            if (!held) {
                next = request;
                break;
            }
        }
        if (next) {
            send(next);
            if (!guard)
                return;
            now = clock.elapsed();
        }
    }

    // Asleep until the next thing is due: the line's time-out, its rest, a wait that ends, or
    // answers due that are past.
    qint64 wake = std::numeric_limits<qint64>::max();
    const auto consider = [&wake, now](qint64 at) {
        if (at > now)
            wake = qMin(wake, at);
    };
    if (onLine)
        consider(onLineUntil);
    for (const RequestPointer &request : std::as_const(requests)) {
        if (!request->done) {
            if (!onLine)
                consider(restUntil);
            if (!request->sentAt.isEmpty())
                consider(request->sentAt.last() + waitSpan(*request));
        }
        if (request->due() > 0)
            consider(dueUntil(*request));
    }
    if (wake == std::numeric_limits<qint64>::max())
        wakeTimer->stop();
    else
        wakeTimer->start(int(qMin<qint64>(wake - now, std::numeric_limits<int>::max())));
}

void QModbusRtuSerialClientPrivate::send(const RequestPointer &request)
{
    const qint64 now = clock.elapsed();
    request->bytesWritten = 0;
    --request->element.numberOfRetries;
    if (serialPort->write(request->adu) != request->adu.size()) {
        qCWarning(QT_MODBUS) << "(RTU client) Cannot write request to serial port.";
        request->done = true;
        if (!request->due())
            requests.removeOne(request);
        restUntil = now + interFrameDelayMilliseconds;
        wakeTimer->start(0);
        if (QModbusReply *reply = request->element.reply.data())
            reply->setError(QModbusDevice::WriteError, QModbusRtuSerialClient::tr("Write error."));
        return;
    }
    request->sentAt.append(now);
    // Counted from the hand-over: a driver that never reports the bytes written (a held
    // handshake line, a wedged adapter) must not hold this request and all behind it.
    onLine = request;
    onLineUntil = now + request->timeout;
    qCDebug(QT_MODBUS) << "(RTU client) Sent Serial PDU:" << request->element.requestPdu;
    qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Sent Serial ADU: 0x" + request->adu.toHex();
}

void QModbusRtuSerialClientPrivate::onBytesWritten(qint64 bytes)
{
    if (!onLine)
        return;
    const RequestPointer request = onLine;
    request->bytesWritten += bytes;
    if (request->bytesWritten < request->adu.size())
        return;
    qCDebug(QT_MODBUS) << "(RTU client) Send successful:" << request->element.requestPdu;
    const qint64 now = clock.elapsed();
    wakeTimer->start(0);
    if (request->server != 0) {
        // Counted again from here, so that a slow write does not eat into the answer's time.
        onLineUntil = now + request->timeout;
        return;
    }
    // Nobody answers a broadcast: give the servers time to act on it.
    onLine.reset();
    request->done = true;
    requests.removeOne(request);
    restUntil = now + turnaroundDelay;
    processQueueElement(QModbusResponse(), request->element);
}

void QModbusRtuSerialClientPrivate::onReadyRead()
{
    Q_Q(QModbusRtuSerialClient);
    const QByteArray arrived = serialPort->read(serialPort->bytesAvailable());
    if (arrived.isEmpty())
        return;
    const QPointer<QModbusRtuSerialClient> guard(q);
    Q_EMIT q->bytesReceived(arrived);
    if (!guard)
        return;
    responseBuffer += arrived;
    qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Response buffer:" << responseBuffer.toHex();
    processResponseBuffer();
}

bool QModbusRtuSerialClientPrivate::awaitedAt(qsizetype at) const
{
    const int server = quint8(responseBuffer.at(at));
    const int code = at + 1 < responseBuffer.size() ? quint8(responseBuffer.at(at + 1)) & 0x7F : -1;
    return std::any_of(requests.cbegin(), requests.cend(), [&](const RequestPointer &request) {
        return request->due() > 0 && request->server == server
                && (code < 0 || request->element.requestPdu.functionCode() == code);
    });
}

qsizetype QModbusRtuSerialClientPrivate::frameLengthAt(qsizetype at) const
{
    const qsizetype size = responseBuffer.size() - at;
    if (size < 2)
        return -1;
    // The rest of the buffer as a tentative frame: address, code, data, two CRC bytes.
    QModbusResponse tentative;
    tentative.setReceivedCode(quint8(responseBuffer.at(at + 1)));
    tentative.setData(size == 3 ? responseBuffer.mid(at + 2, 1) : responseBuffer.mid(at + 2, size - 4));
    const int dataSize = QModbusResponse::calculateDataSize(tentative);
    if (dataSize < 0) {
        qCDebug(QT_MODBUS) << "(RTU client) Cannot calculate PDU size for function code:"
                           << tentative.functionCode() << ", delaying pending frame";
        return -1;
    }
    // Return Query Data echoes the request's data, whatever its length.
    if (tentative.functionCode() == QModbusPdu::Diagnostics && !tentative.isException() && size >= 4
        && responseBuffer.mid(at + 2, 2) == QByteArray(2, '\0')) {
        const int server = quint8(responseBuffer.at(at));
        for (const RequestPointer &request : requests) {
            const QModbusRequest &pdu = request->element.requestPdu;
            if (request->due() > 0 && request->server == server && pdu.functionCode() == QModbusPdu::Diagnostics
                && pdu.data().startsWith(QByteArray(2, '\0'))) {
                return pdu.dataSize() + 4;
            }
        }
    }
    return dataSize + 4;
}

void QModbusRtuSerialClientPrivate::processResponseBuffer()
{
    Q_Q(QModbusRtuSerialClient);
    const QPointer<QModbusRtuSerialClient> guard(q);
    bool crcNoted = false;
    while (guard) {
        // A frame starts at the front, or behind bytes that are none (a driver switching on,
        // noise, a frame cut short) where an answer on its way may start. What may still
        // become such an answer is kept; the rest answers nothing.
        qsizetype found = -1;
        qsizetype length = 0;
        qsizetype keep = responseBuffer.size();
        for (qsizetype at = 0; at < responseBuffer.size(); ++at) {
            const bool awaited = awaitedAt(at);
            if (at > 0 && !awaited)
                continue;
            length = frameLengthAt(at);
            if (length < 0 || at + length > responseBuffer.size()) {
                if (awaited)
                    keep = qMin(keep, at);
                continue;
            }
            const QByteArray adu = responseBuffer.mid(at, length);
            const quint16 received = QModbusRtu::receivedCrc(adu);
            const quint16 calculated = QModbusRtu::calculatedCrc(adu);
            if (received == calculated) {
                found = at;
                break;
            }
            if (awaited && !crcNoted) {
                crcNoted = true;
                qCWarning(QT_MODBUS) << "(RTU client) Discarding response with wrong CRC, received:" << received
                                     << ", calculated CRC:" << calculated;
                noteOnLine(QModbusDevice::ResponseCrcError);
                if (!guard)
                    return;
            }
        }
        if (found < 0) {
            if (keep > 0) {
                qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Dropping bytes that answer nothing:"
                                                 << responseBuffer.left(keep).toHex();
                responseBuffer.remove(0, keep);
            }
            return;
        }
        if (found > 0)
            qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Dropping bytes before a frame:"
                                             << responseBuffer.left(found).toHex();
        const QByteArray adu = responseBuffer.mid(found, length);
        responseBuffer.remove(0, found + length);
        if (QT_MODBUS().isDebugEnabled() && !responseBuffer.isEmpty())
            qCDebug(QT_MODBUS_LOW) << "(RTU client) Pending buffer:" << responseBuffer.toHex();
        takeFrame(adu);
    }
}

QModbusRtuSerialClientPrivate::RequestPointer
QModbusRtuSerialClientPrivate::answeredBy(int server, const QModbusResponse &response, qint64 now,
                                          qint64 *earliest) const
{
    const bool echo = response.functionCode() == QModbusPdu::Diagnostics && !response.isException()
            && response.data().startsWith(QByteArray(2, '\0'));
    RequestPointer taker;
    for (const RequestPointer &request : requests) {
        const QModbusRequest &pdu = request->element.requestPdu;
        if (request->server != server || pdu.functionCode() != response.functionCode() || !hasDue(*request, now)
            || !fitsRequest(pdu, response) || (echo && response.data() != pdu.data())) {
            continue;
        }
        const qint64 oldest = request->sentAt.at(request->settled);
        if (!taker || oldest < *earliest)
            *earliest = oldest;
        // Several fit only where they are the same request, or where the frame is an
        // exception: one still waiting has it, else the oldest send unsettled, as a device
        // answers in turn.
        if (!taker || (taker->done && !request->done)
            || (taker->done == request->done && oldest < taker->sentAt.at(taker->settled))) {
            taker = request;
        }
    }
    return taker;
}

void QModbusRtuSerialClientPrivate::credit(Request &request, qint64 now, qint64 earliest)
{
    const int dueBefore = request.due();
    request.lateness = now - request.sentAt.at(request.settled);
    ++request.settled;
    request.lastAnswer = now;
    Server &seen = servers[request.server];
    seen.lateness = request.lateness;
    seen.waitLateness = request.done || dueBefore == 1 ? request.lateness : now - request.sentAt.last();
    for (const RequestPointer &other : std::as_const(requests)) {
        if (other->server != request.server)
            continue;
        while (other->settled < other->sentAt.size() && other->sentAt.at(other->settled) < earliest)
            ++other->settled;
    }
}

void QModbusRtuSerialClientPrivate::noteOnLine(QModbusDevice::IntermediateError error)
{
    if (onLine) {
        if (QModbusReply *reply = onLine->element.reply.data())
            reply->addIntermediateError(error);
    }
}

void QModbusRtuSerialClientPrivate::takeFrame(const QByteArray &adu)
{
    Q_Q(QModbusRtuSerialClient);
    qCDebug(QT_MODBUS) << "(RTU client) Received ADU:" << adu.toHex();
    const int server = quint8(adu.at(0));
    QModbusResponse response;
    response.setReceivedCode(quint8(adu.at(1)));
    response.setData(adu.mid(2, adu.size() - 4));
    const qint64 now = clock.elapsed();
    qint64 earliest = 0;
    const RequestPointer request = answeredBy(server, response, now, &earliest);
    const QPointer<QModbusRtuSerialClient> guard(q);
    if (!request) {
        if (onLine) {
            qCWarning(QT_MODBUS) << "(RTU client) Cannot match response with open request, ignoring";
            noteOnLine(QModbusDevice::ResponseRequestMismatch);
        } else {
            qCDebug(QT_MODBUS) << "(RTU client) Dropping a frame that answers no request";
        }
        return;
    }
    if (request != onLine) {
        noteOnLine(QModbusDevice::ResponseRequestMismatch);
        if (!guard)
            return;
    }
    const bool over = request->done;
    credit(*request, now, earliest);
    wakeTimer->start(0);
    if (over) {
        qCDebug(QT_MODBUS).noquote() << "(RTU client) Dropping a late answer to a request that is over:"
                                     << adu.toHex();
        return;
    }
    request->done = true;
    if (request == onLine) {
        onLine.reset();
        restUntil = now + interFrameDelayMilliseconds;
    }
    if (!request->due())
        requests.removeOne(request);
    processQueueElement(response, request->element);
}

void QModbusRtuSerialClientPrivate::onError(QSerialPort::SerialPortError error)
{
    Q_Q(QModbusRtuSerialClient);
    if (error == QSerialPort::NoError)
        return;
    qCDebug(QT_MODBUS) << "(RTU client) QSerialPort error:" << error
                       << (serialPort ? serialPort->errorString() : QString());

    const auto fault = QModbusRtu::serialFault(error);
    if (!fault) {
        qCDebug(QT_MODBUS) << "(RTU client) Unhandled QSerialPort error" << error;
        return;
    }
    const QString text = QModbusRtuSerialClient::tr(fault->text);
    q->setError(text, fault->error);

    // A dead port fails what it carries; errors of an open that failed are reported by
    // open() itself.
    if (QModbusRtu::portIsDead(error) && q->state() == QModbusDevice::ConnectedState)
        failOnPortError(fault->error, text);
}

void QModbusRtuSerialClientPrivate::failOnPortError(QModbusDevice::Error error, const QString &text)
{
    Q_Q(QModbusRtuSerialClient);
    const QString port = q->connectionParameter(QModbusDevice::SerialPortNameParameter).toString();
    const QString detail = QModbusRtuSerialClient::tr("Serial port %1: %2").arg(port, text);
    qCWarning(QT_MODBUS).noquote() << "(RTU client)" << detail << "- closing the port";

    QList<QPointer<QModbusReply>> failed;
    const QList<RequestPointer> all = requests;
    for (const RequestPointer &request : all) {
        if (request->done)
            continue;
        request->done = true;
        if (!request->due())
            requests.removeOne(request);
        failed.append(request->element.reply);
    }
    const QPointer<QModbusRtuSerialClient> guard(q);
    // Closed first, so that whoever hears of a failed request finds the link down.
    q->close();
    for (const QPointer<QModbusReply> &reply : std::as_const(failed)) {
        if (!guard)
            return;
        if (reply)
            reply->setError(error, detail);
    }
}

QSerialPort::SerialPortError QModbusRtuSerialClient::portError() const
{
    Q_D(const QModbusRtuSerialClient);
    return d->serialPort ? d->serialPort->error() : QSerialPort::NoError;
}

int QModbusRtuSerialClient::responseTimeout(int baudRate, int requestAduBytes, int answerAduBytes, int answerTimeMs)
{
    // Start, 8 data bits, parity or a second stop bit, stop.
    constexpr qint64 bitsPerCharacter = 11;
    if (baudRate <= 0)
        return answerTimeMs;
    const qint64 bits = qint64(requestAduBytes + answerAduBytes) * bitsPerCharacter;
    return answerTimeMs + int((bits * 1000 + baudRate - 1) / baudRate);
}
