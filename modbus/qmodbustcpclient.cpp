#include "qmodbustcpclient.h"

#include "qmodbustcp_p.h"
#include "qmodbustcpclient_p.h"
#include "qmodbusreply_p.h"

#include <QAbstractEventDispatcher>
#include <QDataStream>
#include <QVarLengthArray>

#include <limits>

QModbusTcpClient::QModbusTcpClient(QObject *parent)
    : QModbusClient(*new QModbusTcpClientPrivate, parent)
{
    d_func()->setup();
}

QModbusTcpClient::~QModbusTcpClient()
{
    Q_D(QModbusTcpClient);
    // Closed here, synchronously: the socket must not report to a half-destroyed client.
    if (d->socket->state() != QAbstractSocket::UnconnectedState)
        d->socket->abort();
    d->cleanupTransactionStore();
    d->socket->disconnect(this);
    delete d->socket;
    d->socket = nullptr;
}

QAbstractSocket::SocketError QModbusTcpClient::socketError() const
{
    Q_D(const QModbusTcpClient);
    return d->socket ? d->socket->error() : QAbstractSocket::UnknownSocketError;
}

bool QModbusTcpClient::isOpen() const
{
    Q_D(const QModbusTcpClient);
    return d->socket && d->socket->isOpen();
}

bool QModbusTcpClient::open()
{
    Q_D(QModbusTcpClient);
    if (state() == ConnectedState)
        return true;
    if (d->socket->state() != QAbstractSocket::UnconnectedState)
        return false;

    const QUrl url = QModbusTcp::connectionUrl(d->networkAddress, d->networkPort);
    if (!QModbusTcp::isUsable(url)) {
        setError(tr("Invalid connection settings for TCP communication specified."),
                 ConnectionError);
        qCWarning(QT_MODBUS) << "(TCP client) Invalid host:" << url.host()
                             << "or port:" << url.port();
        return false;
    }
    // Unbuffered: a request goes straight to the kernel, without the write
    // notifier's round through the event loop.
    d->socket->connectToHost(url.host(), quint16(url.port()),
                             QIODevice::ReadWrite | QIODevice::Unbuffered,
                             QAbstractSocket::AnyIPProtocol);
    // A host that drops the handshake would hold everyone waiting on this
    // attempt for minutes; no one waits longer than one request may take.
    if (d->socket->state() != QAbstractSocket::UnconnectedState) {
        const qint64 limit = qint64(d->responseTimeoutDuration) * (qint64(d->numberOfRetries) + 1);
        d->connectTimer->start(int(qMin<qint64>(limit, std::numeric_limits<int>::max())));
    }
    return true;
}

void QModbusTcpClient::close()
{
    Q_D(QModbusTcpClient);
    if (state() == UnconnectedState)
        return;
    d->connectTimer->stop();
    d->socket->disconnectFromHost();
    // A connection attempt that is given up closes without a disconnected signal.
    if (d->socket->state() == QAbstractSocket::UnconnectedState && state() != UnconnectedState) {
        setState(UnconnectedState);
        d->cleanupTransactionStore();
    }
}

QModbusReply *QModbusTcpClient::enqueueRequest(const QModbusRequest &request, int serverAddress,
                                               const QModbusDataUnit &unit,
                                               QModbusReply::ReplyType type)
{
    Q_D(QModbusTcpClient);
    // After a wrap the next identifier may still be in flight: its answer would
    // go to the new request, and the old one would never end.
    if (d->transactionStore.size() > std::numeric_limits<quint16>::max()) {
        qCWarning(QT_MODBUS) << "(TCP client) Every transaction identifier is in flight.";
        setError(tr("Could not write request to socket."), WriteError);
        return nullptr;
    }
    quint16 tId = d->transactionId;
    while (d->transactionStore.contains(tId))
        ++tId;
    if (!d->writeToSocket(tId, request, serverAddress))
        return nullptr;
    QModbusReply *reply = d->storeTransaction(tId, request, serverAddress, unit, type);
    d->transactionId = quint16(tId + 1);
    return reply;
}

void QModbusTcpClientPrivate::setup()
{
    Q_Q(QModbusTcpClient);
    socket = new QTcpSocket(q);
    connectTimer = new QTimer(q);
    connectTimer->setSingleShot(true);
    QObject::connect(connectTimer, &QTimer::timeout, q, [this] { onConnectTimeout(); });
    flushTimer = new QTimer(q);
    flushTimer->setSingleShot(true);
    flushTimer->setInterval(0);
    QObject::connect(flushTimer, &QTimer::timeout, q, [this] { flushPendingWrites(); });
    transactionTimer = new QTimer(q);
    transactionTimer->setSingleShot(true);
    QObject::connect(transactionTimer, &QTimer::timeout, q, [this] { onTransactionTimer(); });
    QObject::connect(q, &QModbusClient::timeoutChanged, q,
                     [this](int newTimeout) { onTimeoutChanged(newTimeout); });
    clock.start();
    // Requests held back while answers are handed out leave before any event loop, nested
    // ones included, waits or works; a timer per request would cost more than the request.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(q->thread())) {
        loopHooked = true;
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, q, [this] {
            ++loopTurns;
            if (!pendingWrites.isEmpty())
                flushPendingWrites();
        });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, q, [this] {
            if (!pendingWrites.isEmpty())
                flushPendingWrites();
        });
    }
    QObject::connect(socket, &QTcpSocket::connected, q, [this] { onConnected(); });
    QObject::connect(socket, &QTcpSocket::disconnected, q, [this] { onDisconnected(); });
    QObject::connect(socket, &QTcpSocket::errorOccurred, q,
                     [this](QAbstractSocket::SocketError error) { onSocketError(error); });
    QObject::connect(socket, &QTcpSocket::readyRead, q, [this] { onReadyRead(); });
}

void QModbusTcpClientPrivate::onConnected()
{
    Q_Q(QModbusTcpClient);
    connectTimer->stop();
    qCDebug(QT_MODBUS) << "(TCP client) Connected to" << socket->peerAddress() << "on port"
                       << socket->peerPort();
    responseBuffer.clear();
    pendingWrites.clear();
    // Requests are small and each waits for its answer: Nagle's algorithm would only hold
    // a request back while an earlier one is unacknowledged.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    q->setState(QModbusDevice::ConnectedState);
}

void QModbusTcpClientPrivate::onDisconnected()
{
    Q_Q(QModbusTcpClient);
    qCDebug(QT_MODBUS) << "(TCP client) Connection closed.";
    connectTimer->stop();
    const QPointer<QModbusTcpClient> guard(q);
    q->setState(QModbusDevice::UnconnectedState);
    if (guard)
        cleanupTransactionStore();
}

void QModbusTcpClientPrivate::onSocketError(QAbstractSocket::SocketError)
{
    Q_Q(QModbusTcpClient);
    const QPointer<QModbusTcpClient> guard(q);
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        connectTimer->stop();
        cleanupTransactionStore();
        if (!guard)
            return;
        q->setState(QModbusDevice::UnconnectedState);
        if (!guard)
            return;
    }
    q->setError(QModbusTcpClient::tr("TCP socket error (%1).").arg(socket->errorString()),
                QModbusDevice::ConnectionError);
}

void QModbusTcpClientPrivate::onPeerClosed()
{
    const QString reason = socket->errorString();
    qCDebug(QT_MODBUS) << "(TCP client) Connection closed:" << reason;
    abortConnection(reason);
}

// Every step may end in a handler that deletes the client, so each is guarded.
void QModbusTcpClientPrivate::abortConnection(const QString &reason)
{
    Q_Q(QModbusTcpClient);
    const QPointer<QModbusTcpClient> guard(q);
    socket->abort();
    if (!guard)
        return;
    cleanupTransactionStore();
    if (!guard)
        return;
    q->setState(QModbusDevice::UnconnectedState);
    if (!guard)
        return;
    q->setError(QModbusTcpClient::tr("TCP socket error (%1).").arg(reason),
                QModbusDevice::ConnectionError);
}

void QModbusTcpClientPrivate::onConnectTimeout()
{
    if (socket->state() == QAbstractSocket::ConnectedState
        || socket->state() == QAbstractSocket::UnconnectedState) {
        return;
    }
    qCDebug(QT_MODBUS) << "(TCP client) Connection attempt timed out after"
                       << connectTimer->interval() << "ms";
    // Ended as the kernel ends an unanswered handshake, only sooner.
    abortConnection(QModbusTcpClient::tr("Connection timed out"));
}

bool QModbusTcpClientPrivate::writeToSocket(quint16 tId, const QModbusRequest &request,
                                            int serverAddress)
{
    Q_Q(QModbusTcpClient);
    const QByteArray adu = QModbusTcp::wrapAdu(tId, 0, quint8(serverAddress), request);

    if (corked && socket->state() == QAbstractSocket::ConnectedState) {
        // Without the event loop's notices, the timer covers a handler that waits in an
        // event loop of its own.
        if (pendingWrites.isEmpty() && !loopHooked)
            flushTimer->start();
        pendingWrites += adu;
        qCDebug(QT_MODBUS_LOW) << "(TCP client) Sent TCP ADU:" << adu.toHex();
        qCDebug(QT_MODBUS) << "(TCP client) Sent TCP PDU:" << request << "with tId:" << Qt::hex << tId;
        return true;
    }
    const qint64 written = socket->write(adu);
    if (written == -1 || written < adu.size()) {
        qCDebug(QT_MODBUS) << "(TCP client) Cannot write request to socket.";
        q->setError(QModbusTcpClient::tr("Could not write request to socket."),
                    QModbusDevice::WriteError);
        endResetConnection();
        return false;
    }
    qCDebug(QT_MODBUS_LOW) << "(TCP client) Sent TCP ADU:" << adu.toHex();
    qCDebug(QT_MODBUS) << "(TCP client) Sent TCP PDU:" << request << "with tId:" << Qt::hex << tId;
    return true;
}

void QModbusTcpClientPrivate::flushPendingWrites()
{
    Q_Q(QModbusTcpClient);
    if (pendingWrites.isEmpty())
        return;
    flushTimer->stop();
    const QByteArray out = std::exchange(pendingWrites, {});
    const qint64 written = socket->write(out);
    if (written == -1 || written < out.size()) {
        // Their replies end by time-out, or with the connection.
        qCDebug(QT_MODBUS) << "(TCP client) Cannot write requests to socket.";
        q->setError(QModbusTcpClient::tr("Could not write request to socket."),
                    QModbusDevice::WriteError);
        endResetConnection();
    }
}

void QModbusTcpClientPrivate::endResetConnection()
{
    Q_Q(QModbusTcpClient);
    // A write into a connection the peer has reset closes the socket without a signal, and
    // with no read left to tell of it the client would stay connected for good, every
    // request failing. It is ended from the event loop: the writer may be amid a loop of
    // sends, or may destroy the client on hearing of it.
    if (socket->isValid() || q->state() != QModbusDevice::ConnectedState)
        return;
    QMetaObject::invokeMethod(q, [this] {
        Q_Q(QModbusTcpClient);
        if (!socket->isValid() && q->state() == QModbusDevice::ConnectedState)
            abortConnection(socket->errorString());
    }, Qt::QueuedConnection);
}

QModbusReply *QModbusTcpClientPrivate::storeTransaction(quint16 tId, const QModbusRequest &request,
                                                        int serverAddress,
                                                        const QModbusDataUnit &unit,
                                                        QModbusReply::ReplyType type)
{
    Q_Q(QModbusTcpClient);
    auto *reply = new QModbusReply(type, serverAddress, q);
    QModbusQueueElement element(reply, request, unit, numberOfRetries);
    element.deadline = clock.elapsed() + responseTimeoutDuration;
    transactionStore.insert(tId, std::move(element));

    // Whatever takes the element out of the store first clears this, so that it finds the
    // reply's own element.
    QModbusReplyPrivate::get(reply)->aboutToDestroy = [this, tId] { transactionStore.remove(tId); };
    // Every deadline so far is earlier than this one: a running timer stays as it is.
    if (!transactionTimer->isActive())
        transactionTimer->start(responseTimeoutDuration);
    return reply;
}

void QModbusTcpClientPrivate::release(const QModbusQueueElement &element)
{
    if (element.reply)
        QModbusReplyPrivate::get(element.reply)->aboutToDestroy = nullptr;
}

void QModbusTcpClientPrivate::onTransactionTimer()
{
    Q_Q(QModbusTcpClient);
    const qint64 now = clock.elapsed();
    QVarLengthArray<quint16, 16> expired;
    for (auto it = transactionStore.cbegin(); it != transactionStore.cend(); ++it) {
        if (it->deadline <= now)
            expired.append(it.key());
    }
    const QPointer<QModbusTcpClient> guard(q);
    for (quint16 tId : expired) {
        onTransactionTimeout(tId);
        if (!guard)
            return;
    }
    armTransactionTimer();
}

void QModbusTcpClientPrivate::armTransactionTimer()
{
    if (transactionStore.isEmpty()) {
        transactionTimer->stop();
        return;
    }
    qint64 earliest = std::numeric_limits<qint64>::max();
    for (const QModbusQueueElement &element : std::as_const(transactionStore))
        earliest = qMin(earliest, element.deadline);
    transactionTimer->start(int(qBound<qint64>(0, earliest - clock.elapsed(),
                                               qint64(std::numeric_limits<int>::max()))));
}

void QModbusTcpClientPrivate::onTimeoutChanged(int newTimeout)
{
    // Pending requests wait the new time from now on.
    const qint64 deadline = clock.elapsed() + newTimeout;
    for (QModbusQueueElement &element : transactionStore)
        element.deadline = deadline;
    if (!transactionStore.isEmpty())
        transactionTimer->start(newTimeout);
}

void QModbusTcpClientPrivate::onTransactionTimeout(quint16 tId)
{
    if (!transactionStore.contains(tId))
        return;
    QModbusQueueElement element = transactionStore.take(tId);
    dropUnfinishedFrame(tId);
    if (!element.reply)
        return;

    if (element.numberOfRetries <= 0) {
        release(element);
        qCDebug(QT_MODBUS) << "(TCP client) Timeout of request with tId:" << Qt::hex << tId;
        element.reply->setError(QModbusDevice::TimeoutError,
                                QModbusTcpClient::tr("Request timeout."));
        return;
    }
    --element.numberOfRetries;
    if (!writeToSocket(tId, element.requestPdu, element.reply->serverAddress())) {
        release(element);
        if (element.reply)
            element.reply->setError(QModbusDevice::WriteError,
                                    QModbusTcpClient::tr("Could not write request to socket."));
        return;
    }
    element.deadline = clock.elapsed() + responseTimeoutDuration;
    transactionStore.insert(tId, std::move(element));
    qCDebug(QT_MODBUS) << "(TCP client) Resend request with tId:" << Qt::hex << tId;
}

void QModbusTcpClientPrivate::dropUnfinishedFrame(quint16 timedOut)
{
    if (responseBuffer.isEmpty())
        return;
    // Whole frames wait for a handler's own event loop to end; only a frame cut short is stale.
    QModbusTcp::MbapHeader header;
    if (QModbusTcp::readHeader(responseBuffer, &header)
        && responseBuffer.size() >= QModbusTcp::MbapHeaderSize - 1 + header.length)
        return;
    // The answer of a transaction that is still waiting, on its way: its own time-out judges it.
    if (responseBuffer.size() >= 2) {
        const quint16 owner = quint16(quint8(responseBuffer.at(0)) << 8 | quint8(responseBuffer.at(1)));
        if (owner != timedOut && transactionStore.contains(owner))
            return;
    }
    // Its rest is not coming: what comes next belongs to another answer, and the two must
    // not make one frame. Should the rest come after all, it is no header and ends the link.
    qCDebug(QT_MODBUS) << "(TCP client) Dropping" << responseBuffer.size()
                       << "bytes of an answer that was never finished";
    responseBuffer.clear();
}

bool QModbusTcpClientPrivate::startsWithAnswers(const char *bytes, qsizetype size) const
{
    qsizetype at = 0;
    bool whole = false;
    while (size - at >= QModbusTcp::MbapHeaderSize) {
        const char *header = bytes + at;
        const quint16 tId = quint16(quint8(header[0]) << 8 | quint8(header[1]));
        const quint16 protocol = quint16(quint8(header[2]) << 8 | quint8(header[3]));
        const quint16 length = quint16(quint8(header[4]) << 8 | quint8(header[5]));
        if (protocol != 0 || length < 2 || !transactionStore.contains(tId))
            return false;
        at += 6 + length;
        if (at > size)
            return whole;
        whole = true;
    }
    return whole && (at == size || size - at < QModbusTcp::MbapHeaderSize);
}

void QModbusTcpClientPrivate::onReadyRead()
{
    Q_Q(QModbusTcpClient);
    const QPointer<QModbusTcpClient> guard(q);
    for (;;) {
        // The start of an answer that an earlier arrival left unfinished.
        const qsizetype carried = responseBuffer.size();
        // A read that leaves room took all there was; what comes later wakes the
        // event loop anew. Reading on until the kernel says so costs a call per arrival.
        constexpr qint64 Chunk = 16384;
        for (;;) {
            const qsizetype held = responseBuffer.size();
            responseBuffer.resize(held + Chunk);
            const qint64 got = socket->read(responseBuffer.data() + held, Chunk);
            responseBuffer.resize(held + qMax<qint64>(0, got));
            if (got < Chunk)
                break;
        }
        // A device that stopped in the middle of an answer and then answers anew: when what
        // came now is whole answers of waiting requests, the rest of the old one is not
        // among it, and the old start must not take the new answer's bytes as its own.
        if (carried > 0 && responseBuffer.size() > carried
            && startsWithAnswers(responseBuffer.constData() + carried, responseBuffer.size() - carried)) {
            qCDebug(QT_MODBUS) << "(TCP client) Dropping" << carried
                               << "bytes of an answer that was never finished";
            responseBuffer.remove(0, carried);
        }
        // Unbuffered, the socket notes the peer's close on a read, and says no more.
        const bool closed = socket->state() != QAbstractSocket::ConnectedState;
        qCDebug(QT_MODBUS_LOW) << "(TCP client) Response buffer:" << responseBuffer.toHex();

        // Requests that the handlers of these answers send leave in one write.
        const quint64 turns = loopTurns;
        corked = true;
        processResponseBuffer();
        if (!guard)
            return;
        corked = false;
        flushPendingWrites();
        if (closed) {
            onPeerClosed();
            return;
        }
        // A handler that ran an event loop of its own kept the socket from
        // telling of what came meanwhile, and it will not tell again unasked.
        if (turns == loopTurns)
            return;
    }
}

bool QModbusTcpClientPrivate::findBrokenHeader(QModbusTcp::MbapHeader *broken) const
{
    const char *bytes = responseBuffer.constData();
    const qsizetype size = responseBuffer.size();
    qsizetype at = 0;
    while (size - at >= 4) {
        const char *header = bytes + at;
        broken->transactionId = quint16(quint8(header[0]) << 8 | quint8(header[1]));
        broken->protocolId = quint16(quint8(header[2]) << 8 | quint8(header[3]));
        broken->length = size - at >= 6 ? quint16(quint8(header[4]) << 8 | quint8(header[5])) : 2;
        if (broken->protocolId != 0 || broken->length < 2)
            return true;
        at += 6 + broken->length;
    }
    return false;
}

void QModbusTcpClientPrivate::processResponseBuffer()
{
    Q_Q(QModbusTcpClient);
    // An answer that stopped short and was completed by the next one leaves bytes behind
    // that are no header. Then no frame of these bytes can be trusted, the first least.
    QModbusTcp::MbapHeader broken;
    if (findBrokenHeader(&broken)) {
        abortOnProtocolError(broken);
        return;
    }
    const QPointer<QModbusTcpClient> guard(q);
    while (guard && !responseBuffer.isEmpty()) {
        QModbusTcp::MbapHeader header;
        if (!QModbusTcp::readHeader(responseBuffer, &header)) {
            qCDebug(QT_MODBUS_LOW) << "(TCP client) MBPA header too short. Waiting for more data.";
            return;
        }
        const quint16 tId = header.transactionId;
        const quint16 length = header.length;
        qCDebug(QT_MODBUS) << "(TCP client) tid:" << Qt::hex << tId << "size:" << length
                           << "server address:" << header.unitId;

        // The length counts the unit identifier and at least the function code. A protocol
        // other than Modbus answers nothing of ours: the bytes are no header, and framing is lost.
        if (length < 2 || header.protocolId != 0) {
            abortOnProtocolError(header);
            return;
        }
        const int pduLength = length - 1;
        const int frameLength = QModbusTcp::MbapHeaderSize + pduLength;
        if (responseBuffer.size() < frameLength) {
            // The transaction's timer keeps running until the whole frame is in.
            qCDebug(QT_MODBUS) << "(TCP client) PDU too short. Waiting for more data";
            return;
        }

        const QModbusResponse response =
                readResponse(responseBuffer.constData() + QModbusTcp::MbapHeaderSize, pduLength);
        responseBuffer.remove(0, frameLength);
        qCDebug(QT_MODBUS) << "(TCP client) Received PDU:" << response.functionCode()
                           << response.data().toHex();

        const auto it = transactionStore.find(tId);
        if (it == transactionStore.end()) {
            qCDebug(QT_MODBUS) << "(TCP client) No pending request for response with given "
                                  "transaction ID, ignoring response message.";
            continue;
        }
        // An answered transaction leaves the store: a second answer finds nothing.
        const QModbusQueueElement element = std::move(*it);
        transactionStore.erase(it);
        release(element);
        processQueueElement(response, element);
    }
}

QModbusResponse QModbusTcpClientPrivate::readResponse(const char *pdu, int length)
{
    const quint8 code = quint8(pdu[0]);
    const char *data = pdu + 1;
    const int available = length - 1;
    QModbusResponse response;
    if (code == QModbusPdu::EncapsulatedInterfaceTransport || code == QModbusPdu::Diagnostics) {
        // These size themselves by what they carry: the stream reader knows how.
        QDataStream input(QByteArray::fromRawData(pdu, length));
        input >> response;
    } else if (code != 0) {
        // The size rules, read in place: a stream per answer costs more than the answer.
        response.setReceivedCode(code);
        response.setData(QByteArray::fromRawData(data, qMin(available, int(QModbusPdu::MaximumDataSize))));
        const int size = QModbusResponse::calculateDataSize(response);
        if (size >= 0 && size <= available) {
            response.setData(QByteArray(data, size));
            return response;
        }
        response = QModbusResponse();
    }
    if (response.codeByte() == 0 && response.dataSize() == 0) {
        // The size rules could not read it: the MBAP length tells what it is.
        response.setReceivedCode(code);
        response.setData(QByteArray(data, available));
    }
    return response;
}

void QModbusTcpClientPrivate::abortOnProtocolError(const QModbusTcp::MbapHeader &header)
{
    Q_Q(QModbusTcpClient);
    if (header.protocolId != 0)
        qCWarning(QT_MODBUS) << "(TCP client) Invalid MBAP protocol identifier:" << header.protocolId
                             << ", dropping the connection";
    else
        qCWarning(QT_MODBUS) << "(TCP client) Invalid MBAP length:" << header.length
                             << ", dropping the connection";
    // Framing is lost: nothing after this header can be trusted.
    responseBuffer.clear();
    const QPointer<QModbusTcpClient> guard(q);
    q->setError(QModbusTcpClient::tr("Invalid Modbus TCP frame received."),
                QModbusDevice::ProtocolError);
    if (!guard)
        return;
    socket->abort();
    if (!guard)
        return;
    cleanupTransactionStore();
    if (guard && q->state() != QModbusDevice::UnconnectedState)
        q->setState(QModbusDevice::UnconnectedState);
}

void QModbusTcpClientPrivate::cleanupTransactionStore()
{
    Q_Q(QModbusTcpClient);
    if (transactionStore.isEmpty())
        return;
    qCDebug(QT_MODBUS) << "(TCP client) Cleanup of pending requests";
    // Taken out first: a reply's handler may send anew or close the client.
    const QHash<quint16, QModbusQueueElement> pending = std::exchange(transactionStore, {});
    for (const QModbusQueueElement &element : pending)
        release(element);
    transactionTimer->stop();
    pendingWrites.clear();
    flushTimer->stop();
    const QPointer<QModbusTcpClient> guard(q);
    for (const QModbusQueueElement &element : pending) {
        if (element.reply && guard) {
            element.reply->setError(QModbusDevice::ReplyAbortedError,
                                    QModbusTcpClient::tr("Reply aborted due to connection closure."));
        }
    }
}
