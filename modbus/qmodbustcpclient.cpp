#include "qmodbustcpclient.h"

#include "qmodbustcp_p.h"
#include "qmodbustcpclient_p.h"

#include <QDataStream>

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
    d->socket->connectToHost(url.host(), quint16(url.port()), QIODevice::ReadWrite,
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
    const quint16 tId = d->transactionId;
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

void QModbusTcpClientPrivate::onConnectTimeout()
{
    Q_Q(QModbusTcpClient);
    if (socket->state() == QAbstractSocket::ConnectedState
        || socket->state() == QAbstractSocket::UnconnectedState) {
        return;
    }
    qCDebug(QT_MODBUS) << "(TCP client) Connection attempt timed out after"
                       << connectTimer->interval() << "ms";
    // Ended as the kernel ends an unanswered handshake, only sooner.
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
    q->setError(QModbusTcpClient::tr("TCP socket error (%1).")
                        .arg(QModbusTcpClient::tr("Connection timed out")),
                QModbusDevice::ConnectionError);
}

bool QModbusTcpClientPrivate::writeToSocket(quint16 tId, const QModbusRequest &request,
                                            int serverAddress)
{
    Q_Q(QModbusTcpClient);
    const QByteArray adu = QModbusTcp::wrapAdu(tId, 0, quint8(serverAddress), request);

    const qint64 written = socket->write(adu);
    if (written == -1 || written < adu.size()) {
        qCDebug(QT_MODBUS) << "(TCP client) Cannot write request to socket.";
        q->setError(QModbusTcpClient::tr("Could not write request to socket."),
                    QModbusDevice::WriteError);
        return false;
    }
    qCDebug(QT_MODBUS_LOW) << "(TCP client) Sent TCP ADU:" << adu.toHex();
    qCDebug(QT_MODBUS) << "(TCP client) Sent TCP PDU:" << request << "with tId:" << Qt::hex << tId;
    return true;
}

QModbusReply *QModbusTcpClientPrivate::storeTransaction(quint16 tId, const QModbusRequest &request,
                                                        int serverAddress,
                                                        const QModbusDataUnit &unit,
                                                        QModbusReply::ReplyType type)
{
    Q_Q(QModbusTcpClient);
    auto *reply = new QModbusReply(type, serverAddress, q);
    QModbusQueueElement element(reply, request, unit, numberOfRetries, responseTimeoutDuration);
    transactionStore.insert(tId, element);

    QObject::connect(reply, &QObject::destroyed, q, [this, tId] {
        // By now the element's guarded pointer reads null; a live one belongs to a newer request.
        const auto it = transactionStore.constFind(tId);
        if (it != transactionStore.cend() && it->reply.isNull()) {
            if (it->timer)
                it->timer->stop();
            transactionStore.erase(it);
        }
    });
    QTimer *timer = element.timer.data();
    QObject::connect(q, &QModbusClient::timeoutChanged, timer,
                     [timer](int newTimeout) { timer->setInterval(newTimeout); });
    QObject::connect(timer, &QTimer::timeout, q, [this, tId] { onTransactionTimeout(tId); });
    timer->start();
    return reply;
}

void QModbusTcpClientPrivate::onTransactionTimeout(quint16 tId)
{
    if (!transactionStore.contains(tId))
        return;
    QModbusQueueElement element = transactionStore.take(tId);
    if (!element.reply)
        return;

    if (element.numberOfRetries <= 0) {
        qCDebug(QT_MODBUS) << "(TCP client) Timeout of request with tId:" << Qt::hex << tId;
        element.reply->setError(QModbusDevice::TimeoutError,
                                QModbusTcpClient::tr("Request timeout."));
        return;
    }
    --element.numberOfRetries;
    if (!writeToSocket(tId, element.requestPdu, element.reply->serverAddress())) {
        if (element.reply)
            element.reply->setError(QModbusDevice::WriteError,
                                    QModbusTcpClient::tr("Could not write request to socket."));
        return;
    }
    transactionStore.insert(tId, element);
    element.timer->start();
    qCDebug(QT_MODBUS) << "(TCP client) Resend request with tId:" << Qt::hex << tId;
}

void QModbusTcpClientPrivate::onReadyRead()
{
    responseBuffer += socket->readAll();
    qCDebug(QT_MODBUS_LOW) << "(TCP client) Response buffer:" << responseBuffer.toHex();
    processResponseBuffer();
}

void QModbusTcpClientPrivate::processResponseBuffer()
{
    Q_Q(QModbusTcpClient);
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

        // The length counts the unit identifier and at least the function code.
        if (length < 2) {
            abortOnProtocolError(length);
            return;
        }
        const int pduLength = length - 1;
        const int frameLength = QModbusTcp::MbapHeaderSize + pduLength;
        if (responseBuffer.size() < frameLength) {
            // The transaction's timer keeps running until the whole frame is in.
            qCDebug(QT_MODBUS) << "(TCP client) PDU too short. Waiting for more data";
            return;
        }

        const QByteArray pduBytes = responseBuffer.mid(QModbusTcp::MbapHeaderSize, pduLength);
        responseBuffer.remove(0, frameLength);

        QModbusResponse response;
        QDataStream input(pduBytes);
        input >> response;
        if (response.codeByte() == 0 && response.dataSize() == 0) {
            // The size rules could not read it: the MBAP length tells what it is.
            response.setReceivedCode(quint8(pduBytes.at(0)));
            response.setData(pduBytes.mid(1));
        }
        qCDebug(QT_MODBUS) << "(TCP client) Received PDU:" << response.functionCode()
                           << response.data().toHex();

        const auto it = transactionStore.find(tId);
        if (it == transactionStore.end()) {
            qCDebug(QT_MODBUS) << "(TCP client) No pending request for response with given "
                                  "transaction ID, ignoring response message.";
            continue;
        }
        // An answered transaction leaves the store: a second answer finds nothing.
        const QModbusQueueElement element = *it;
        transactionStore.erase(it);
        if (element.timer)
            element.timer->stop();
        processQueueElement(response, element);
    }
}

void QModbusTcpClientPrivate::abortOnProtocolError(quint16 lengthField)
{
    Q_Q(QModbusTcpClient);
    qCWarning(QT_MODBUS) << "(TCP client) Invalid MBAP length:" << lengthField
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
    const QPointer<QModbusTcpClient> guard(q);
    for (const QModbusQueueElement &element : pending) {
        if (element.timer)
            element.timer->stop();
        if (element.reply && guard) {
            element.reply->setError(QModbusDevice::ReplyAbortedError,
                                    QModbusTcpClient::tr("Reply aborted due to connection closure."));
        }
    }
}
