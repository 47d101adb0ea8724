#include "qmodbusrtuserialclient.h"

#include "qmodbusrtu_p.h"
#include "qmodbusrtuserialclient_p.h"

#include <utility>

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
    d->transferState = QModbusRtuSerialClientPrivate::Idle;
    // Opened again on the same line with the same settings, the device there may still
    // answer what it was sent.
    const QString line = QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(port->portName())
                                 .arg(port->baudRate())
                                 .arg(port->parity())
                                 .arg(port->dataBits())
                                 .arg(port->stopBits());
    if (line != d->owedLine)
        d->forgetOwed();
    d->owedLine = line;

    if (port->open(QIODevice::ReadWrite)) {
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
    d->sendTimer->stop();
    if (d->serialPort->isOpen())
        d->serialPort->close();

    int aborted = 0;
    while (!d->queue.isEmpty()) {
        const QModbusQueueElement element = d->queue.dequeue();
        d->owe(element, 0);
        if (element.reply) {
            element.reply->setError(ReplyAbortedError,
                                    tr("Reply aborted due to connection closure."));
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
    QModbusQueueElement element(reply, request, unit, d->numberOfRetries + 1);
    element.adu = QModbusRtu::wrapAdu(serverAddress, request);
    d->queue.enqueue(element);
    d->scheduleNextRequest(d->interFrameDelayMilliseconds);
    return reply;
}

void QModbusRtuSerialClientPrivate::setup()
{
    Q_Q(QModbusRtuSerialClient);
    clock.start();
    responseTimer = new QModbusRtu::Timer(q);
    sendTimer = new QTimer(q);
    sendTimer->setSingleShot(true);
    sendTimer->setTimerType(Qt::PreciseTimer);

    QObject::connect(responseTimer, &QModbusRtu::Timer::timeout, q,
                     [this](int timerId) { onResponseTimeout(timerId); });
    QObject::connect(sendTimer, &QTimer::timeout, q, [this] { processQueue(); });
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
    QObject::connect(serialPort, &QSerialPort::aboutToClose, q, [this] { responseTimer->stop(); });
    QObject::connect(serialPort, &QSerialPort::bytesWritten, q,
                     [this](qint64 bytes) { onBytesWritten(bytes); });
    QObject::connect(serialPort, &QSerialPort::errorOccurred, q,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
}

void QModbusRtuSerialClientPrivate::scheduleNextRequest(int delay)
{
    if (transferState != Idle || queue.isEmpty())
        return;
    transferState = Waiting;
    sendTimer->start(delay);
}

void QModbusRtuSerialClientPrivate::processQueue()
{
    Q_Q(QModbusRtuSerialClient);
    if (!serialPort->isOpen()) {
        responseBuffer.clear();
        transferState = Idle;
        return;
    }
    responseBuffer.clear();
    lateBuffer.clear();
    serialPort->clear(QSerialPort::AllDirections);

    if (queue.isEmpty()) {
        transferState = Idle;
        return;
    }
    QModbusQueueElement &head = queue.head();
    if (!head.reply) {
        queue.dequeue();
        transferState = Idle;
        scheduleNextRequest(interFrameDelayMilliseconds);
        return;
    }

    head.bytesWritten = 0;
    --head.numberOfRetries;
    head.sentAt.append(clock.elapsed());
    if (serialPort->write(head.adu) != head.adu.size()) {
        qCWarning(QT_MODBUS) << "(RTU client) Cannot write request to serial port.";
        const QModbusQueueElement element = queue.dequeue();
        const QPointer<QModbusRtuSerialClient> guard(q);
        element.reply->setError(QModbusDevice::WriteError,
                                QModbusRtuSerialClient::tr("Write error."));
        if (!guard)
            return;
        transferState = Idle;
        scheduleNextRequest(interFrameDelayMilliseconds);
        return;
    }
    // Counted from the hand-over: a driver that never reports the bytes written (a held
    // handshake line, a wedged adapter) must not hold this request and all behind it.
    startResponseTimer(head);
    qCDebug(QT_MODBUS) << "(RTU client) Sent Serial PDU:" << head.requestPdu;
    qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Sent Serial ADU: 0x" + head.adu.toHex();
}

void QModbusRtuSerialClientPrivate::startResponseTimer(QModbusQueueElement &head)
{
    const qint64 now = clock.elapsed();
    const qint64 wait = qMax<qint64>(responseTimeoutDuration, head.answerDue - now);
    head.timerId = responseTimer->start(int(qMin<qint64>(wait, std::numeric_limits<int>::max())));
    head.deadline = now + wait;
}

void QModbusRtuSerialClientPrivate::onBytesWritten(qint64 bytes)
{
    Q_Q(QModbusRtuSerialClient);
    if (queue.isEmpty())
        return;
    QModbusQueueElement &head = queue.head();
    head.bytesWritten += bytes;
    if (head.bytesWritten < head.adu.size())
        return;
    qCDebug(QT_MODBUS) << "(RTU client) Send successful:" << head.requestPdu;

    if (head.reply && head.reply->type() == QModbusReply::Broadcast) {
        // Nobody answers a broadcast: give the servers time to act on it.
        responseTimer->stop();
        transferState = Processing;
        const QModbusQueueElement element = queue.dequeue();
        const QPointer<QModbusRtuSerialClient> guard(q);
        processQueueElement(QModbusResponse(), element);
        if (!guard)
            return;
        transferState = Idle;
        scheduleNextRequest(turnaroundDelay);
        return;
    }
    // Counted again from here, so that a slow write does not eat into the answer's time.
    startResponseTimer(head);
}

void QModbusRtuSerialClientPrivate::onReadyRead()
{
    Q_Q(QModbusRtuSerialClient);
    const QByteArray arrived = serialPort->read(serialPort->bytesAvailable());
    if (!arrived.isEmpty()) {
        const QPointer<QModbusRtuSerialClient> guard(q);
        Q_EMIT q->bytesReceived(arrived);
        if (!guard)
            return;
        // The quiet spell these bytes end is the one that counts.
        forgetOldOwed();
        heardAt = clock.elapsed();
    }
    const bool afterPause = lastArrival.isValid() && lastArrival.elapsed() > interFrameDelayMilliseconds;
    lastArrival.start();
    // Bytes that come while nothing is queued, or before the head is sent,
    // answer none: they are not kept, nor taken for the answer to the head.
    if (queue.isEmpty() || sendTimer->isActive()) {
        if (!owed.isEmpty()) {
            takeLateBytes(arrived);
            return;
        }
        qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Dropping unexpected bytes:" << arrived.toHex();
        return;
    }
    // A pause ends a frame: a glitch on the line before the answer must not
    // swallow it. What begins like the awaited answer is kept, though, since
    // USB adapters hand a long answer over in pieces with pauses between.
    if (afterPause && !responseBuffer.isEmpty() && !beginsHeadAnswer()) {
        qCDebug(QT_MODBUS_LOW).noquote()
                << "(RTU client) Dropping bytes older than a pause:" << responseBuffer.toHex();
        responseBuffer.clear();
    }
    responseBuffer += arrived;
    qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Response buffer:" << responseBuffer.toHex();
    processResponseBuffer();
}

void QModbusRtuSerialClientPrivate::processResponseBuffer()
{
    Q_Q(QModbusRtuSerialClient);
    const QPointer<QModbusRtuSerialClient> guard(q);
    bool crcFailed = false;
    // A discarded frame may have the awaited answer right behind it.
    while (guard) {
        if (responseBuffer.size() < 2) {
            qCDebug(QT_MODBUS) << "(RTU client) Modbus ADU not complete";
            return;
        }

        // The whole buffer as a tentative frame: address, code, data, two CRC bytes.
        const int serverAddress = quint8(responseBuffer.at(0));
        QModbusResponse tentative;
        tentative.setReceivedCode(quint8(responseBuffer.at(1)));
        tentative.setData(responseBuffer.size() == 3 ? responseBuffer.mid(2, 1)
                                                     : responseBuffer.mid(2, responseBuffer.size() - 4));

        const int pduDataSize = QModbusResponse::calculateDataSize(tentative);
        if (pduDataSize < 0) {
            qCDebug(QT_MODBUS) << "(RTU client) Cannot calculate PDU size for function code:"
                               << tentative.functionCode() << ", delaying pending frame";
            return;
        }
        qsizetype frameLength = pduDataSize + 4;
        if (responseBuffer.size() < frameLength) {
            qCDebug(QT_MODBUS) << "(RTU client) Incomplete ADU received, ignoring";
            return;
        }
        if (queue.isEmpty())
            return;

        // Return Query Data echoes the request's data, whatever its length.
        const QModbusRequest &request = queue.head().requestPdu;
        if (tentative.functionCode() == QModbusPdu::Diagnostics && !tentative.isException()
            && canMatchRequestAndResponse(tentative, serverAddress) && tentative.dataSize() >= 2
            && tentative.data().startsWith(QByteArray(2, '\0'))) {
            frameLength = request.dataSize() + 4;
            if (responseBuffer.size() < frameLength
                || responseBuffer.mid(2, request.dataSize()) != request.data()) {
                return;
            }
        }

        const QByteArray adu = responseBuffer.left(frameLength);
        const quint16 received = QModbusRtu::receivedCrc(adu);
        const quint16 calculated = QModbusRtu::calculatedCrc(adu);
        if (received != calculated) {
            // Whatever the length said, no frame starts here: a stray byte in
            // front of the answer looks just like this. Try the next byte.
            responseBuffer.remove(0, 1);
            if (crcFailed)
                continue;
            crcFailed = true;
            qCWarning(QT_MODBUS) << "(RTU client) Discarding response with wrong CRC, received:"
                                 << received << ", calculated CRC:" << calculated;
            if (QModbusReply *reply = queue.head().reply.data())
                reply->addIntermediateError(QModbusDevice::ResponseCrcError);
            continue;
        }
        responseBuffer.remove(0, frameLength);
        qCDebug(QT_MODBUS) << "(RTU client) Received ADU:" << adu.toHex();
        if (QT_MODBUS().isDebugEnabled() && !responseBuffer.isEmpty())
            qCDebug(QT_MODBUS_LOW) << "(RTU client) Pending buffer:" << responseBuffer.toHex();

        QModbusResponse response;
        response.setReceivedCode(quint8(adu.at(1)));
        response.setData(adu.mid(2, adu.size() - 4));
        QModbusQueueElement &head = queue.head();
        const int owedAt = owedIndexFor(response, serverAddress);
        if (owedAt >= 0 && owed.at(owedAt).adu != head.adu) {
            qCDebug(QT_MODBUS).noquote() << "(RTU client) Dropping what may be a late answer to another request:"
                                         << adu.toHex();
            // As late as that one, the head's own first answer may yet come: it is waited for,
            // though not past one time-out more than its sends would have taken.
            const qint64 first = head.sentAt.value(0);
            const qint64 due = first + qMin(clock.elapsed() - owed.at(owedAt).at,
                                            qint64(numberOfRetries + 1) * responseTimeoutDuration);
            head.answerDue = qMax(head.answerDue, due + responseTimeoutDuration);
            takeOwed(owedAt);
            if (QModbusReply *reply = head.reply.data())
                reply->addIntermediateError(QModbusDevice::ResponseRequestMismatch);
            // Or the head's own answer was the one taken: unless it is right behind, the head
            // goes out again now, not after its time-out, and without using up a resend. The
            // device's answer paces it, and each time one owed send fewer is left.
            if (responseBuffer.isEmpty() && transferState == Waiting) {
                ++head.numberOfRetries;
                responseTimer->stop();
                head.timerId = std::numeric_limits<int>::min();
                transferState = Idle;
                scheduleNextRequest(interFrameDelayMilliseconds);
                return;
            }
            startResponseTimer(head);
            continue;
        }
        if (!canMatchRequestAndResponse(response, serverAddress)) {
            qCWarning(QT_MODBUS) << "(RTU client) Cannot match response with open request, ignoring";
            if (QModbusReply *reply = queue.head().reply.data())
                reply->addIntermediateError(QModbusDevice::ResponseRequestMismatch);
            continue;
        }

        // An earlier send of the same request answered: all of the head's own are owed.
        int answered = 1;
        if (owedAt >= 0) {
            takeOwed(owedAt);
            answered = 0;
        }
        transferState = Processing;
        responseTimer->stop();
        head.timerId = std::numeric_limits<int>::min();
        const QModbusQueueElement element = queue.dequeue();
        owe(element, answered);
        processQueueElement(response, element);
        if (!guard)
            return;
        transferState = Idle;
        scheduleNextRequest(interFrameDelayMilliseconds);
        return;
    }
}

void QModbusRtuSerialClientPrivate::onResponseTimeout(int timerId)
{
    Q_Q(QModbusRtuSerialClient);
    responseTimer->stop();
    if (transferState != Waiting || queue.isEmpty() || queue.head().timerId != timerId)
        return;
    qCDebug(QT_MODBUS) << "(RTU client) Receive timeout:" << queue.head().requestPdu;

    if (queue.head().numberOfRetries <= 0) {
        const QModbusQueueElement element = queue.dequeue();
        owe(element, 0);
        if (element.reply) {
            const QPointer<QModbusRtuSerialClient> guard(q);
            element.reply->setError(QModbusDevice::TimeoutError,
                                    QModbusRtuSerialClient::tr("Request timeout."));
            if (!guard)
                return;
        }
    }
    transferState = Idle;
    scheduleNextRequest(interFrameDelayMilliseconds);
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

    QQueue<QModbusQueueElement> failed;
    failed.swap(queue);
    responseTimer->stop();
    sendTimer->stop();
    transferState = Idle;
    const QPointer<QModbusRtuSerialClient> guard(q);
    // Closed first, so that whoever hears of a failed request finds the link down.
    q->close();
    for (const QModbusQueueElement &element : std::as_const(failed)) {
        if (!guard)
            return;
        if (element.reply)
            element.reply->setError(error, detail);
    }
}

bool QModbusRtuSerialClientPrivate::canMatchRequestAndResponse(const QModbusResponse &response,
                                                               int sendingServer) const
{
    if (queue.isEmpty())
        return false;
    const QModbusQueueElement &head = queue.head();
    if (!head.reply || head.reply->serverAddress() != sendingServer)
        return false;
    // Without transaction ids, the count and address are all that tell the answer to this
    // request from a late one to another of the same function.
    return head.requestPdu.functionCode() == response.functionCode()
            && fitsRequest(head.requestPdu, response);
}

void QModbusRtuSerialClientPrivate::owe(const QModbusQueueElement &element, int answered)
{
    // Nobody answers a broadcast. A request whose reply is gone still had its sends.
    if (element.adu.isEmpty() || element.adu.at(0) == 0 || element.sentAt.size() <= answered)
        return;
    forgetOldOwed();
    for (qsizetype i = answered; i < element.sentAt.size(); ++i)
        owed.append({ element.adu, element.requestPdu, element.sentAt.at(i) });
    qCDebug(QT_MODBUS) << "(RTU client) Answers owed:" << element.sentAt.size() - answered << "to"
                       << element.requestPdu;
    // What came of the answer before the time-out is the start of a late one.
    const QByteArray pending = std::exchange(responseBuffer, QByteArray());
    lateBuffer.clear();
    if (!pending.isEmpty())
        takeLateBytes(pending);
}

int QModbusRtuSerialClientPrivate::owedIndexFor(const QModbusResponse &response, int server)
{
    forgetOldOwed();
    for (qsizetype i = 0; i < owed.size(); ++i) {
        const OwedSend &send = owed.at(i);
        if (quint8(send.adu.at(0)) == server && send.request.functionCode() == response.functionCode()
            && fitsRequest(send.request, response)) {
            return int(i);
        }
    }
    return -1;
}

void QModbusRtuSerialClientPrivate::takeOwed(int index)
{
    const char server = owed.at(index).adu.at(0);
    for (int i = index; i >= 0; --i) {
        if (owed.at(i).adu.at(0) == server)
            owed.removeAt(i);
    }
    if (owed.isEmpty())
        lateBuffer.clear();
}

void QModbusRtuSerialClientPrivate::forgetOldOwed()
{
    const qint64 now = clock.elapsed();
    const qint64 memory = qint64(OwedMemoryTimeouts) * responseTimeoutDuration;
    qsizetype old = 0;
    if (heardAt < 0 || now - heardAt > memory) {
        while (old < owed.size() && owed.at(old).at < now - memory)
            ++old;
    }
    old = qMax(old, owed.size() - OwedMostSends);
    if (old <= 0)
        return;
    qCDebug(QT_MODBUS) << "(RTU client) Owed answers did not come:" << old;
    owed.remove(0, old);
    if (owed.isEmpty())
        lateBuffer.clear();
}

void QModbusRtuSerialClientPrivate::takeLateBytes(const QByteArray &bytes)
{
    lateBuffer += bytes;
    while (lateBuffer.size() >= 2 && !owed.isEmpty()) {
        QModbusResponse tentative;
        tentative.setReceivedCode(quint8(lateBuffer.at(1)));
        tentative.setData(lateBuffer.size() == 3 ? lateBuffer.mid(2, 1) : lateBuffer.mid(2, lateBuffer.size() - 4));
        const int pduDataSize = QModbusResponse::calculateDataSize(tentative);
        // Not to be framed yet, or ever: what is left goes with the next send.
        if (pduDataSize < 0)
            return;
        const qsizetype frameLength = pduDataSize + 4;
        if (lateBuffer.size() < frameLength)
            return;
        const QByteArray adu = lateBuffer.left(frameLength);
        if (QModbusRtu::receivedCrc(adu) != QModbusRtu::calculatedCrc(adu)) {
            lateBuffer.remove(0, 1);
            continue;
        }
        lateBuffer.remove(0, frameLength);
        QModbusResponse response;
        response.setReceivedCode(quint8(adu.at(1)));
        response.setData(adu.mid(2, adu.size() - 4));
        qCDebug(QT_MODBUS).noquote() << "(RTU client) Dropping late answer:" << adu.toHex();
        const int at = owedIndexFor(response, quint8(adu.at(0)));
        if (at >= 0)
            takeOwed(at);
    }
    if (owed.isEmpty())
        lateBuffer.clear();
}

void QModbusRtuSerialClientPrivate::forgetOwed()
{
    owed.clear();
    heardAt = -1;
    lateBuffer.clear();
}

bool QModbusRtuSerialClientPrivate::beginsHeadAnswer() const
{
    if (queue.isEmpty() || !queue.head().reply || responseBuffer.isEmpty())
        return false;
    if (quint8(responseBuffer.at(0)) != queue.head().reply->serverAddress())
        return false;
    return responseBuffer.size() < 2
            || (quint8(responseBuffer.at(1)) & 0x7F) == queue.head().requestPdu.functionCode();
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
