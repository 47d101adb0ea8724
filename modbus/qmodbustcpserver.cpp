/*
 * Serves Modbus TCP clients: it accepts sockets, cuts their byte streams into frames, has each
 * request processed and writes the answer back to the same socket. Bytes flow from
 * readConnection() into a per-connection buffer, and processBuffer() takes frames off its front
 * with readFrame() and answers them with answerFrame(). A client that leaves too many answers
 * unread is paused, and the bytesWritten handler resumes it once they have drained. Handlers run
 * during a request or an error report may close the socket or destroy the server, so the code
 * checks both before touching them again.
 */
#include "qmodbustcpserver.h"

#include "qmodbustcpserver_p.h"

#include <QDataStream>
#include <QPointer>

#include <memory>

QModbusTcpServer::QModbusTcpServer(QObject *parent)
    : QModbusServer(*new QModbusTcpServerPrivate, parent)
{
    // Registered so that modbusClientDisconnected(), which carries a QTcpSocket pointer, can also
    // be delivered through a queued connection.
    qRegisterMetaType<QTcpSocket *>();
    d_func()->setup();
    // The unit identifier answered by default; answerFrame() drops requests for any other unit
    // without a reply.
    setServerAddress(0xFF);
}

QModbusTcpServer::~QModbusTcpServer()
{
    // The listener is deleted here by hand, not left to the QObject parent: its sockets are its
    // children, and their handlers use the private object, which must still be whole when they go.
    Q_D(QModbusTcpServer);
    close();
    // Connections still closing would otherwise report to a half-destroyed server.
    d->tcpServer->disconnect(this);
    const QList<QTcpSocket *> sockets =
            d->tcpServer->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    for (QTcpSocket *socket : sockets)
        socket->disconnect(this);
    delete d->tcpServer;
    d->tcpServer = nullptr;
}

void QModbusTcpServer::installConnectionObserver(QModbusTcpConnectionObserver *observer)
{
    // A null observer removes the check, and onNewConnection() then lets every client in.
    d_func()->observer.reset(observer);
}

bool QModbusTcpServer::open()
{
    // Succeeds at once when already connected. A listener that runs while the state is anything
    // but connected is refused, since listen() cannot be called on it again.
    Q_D(QModbusTcpServer);
    if (state() == ConnectedState)
        return true;
    if (d->tcpServer->isListening())
        return false;

    const QUrl url = QModbusTcp::connectionUrl(d->networkAddress, d->networkPort);
    // Only an IP address names an interface: a name would listen on all of them.
    const QHostAddress address(url.host());
    if (!QModbusTcp::isUsable(url) || address.isNull()) {
        setError(tr("Invalid connection settings for TCP communication specified."),
                 ConnectionError);
        qCWarning(QT_MODBUS) << "(TCP server) Invalid host:" << url.host()
                             << "or port:" << url.port();
        return false;
    }
    // The state changes only after listen() has succeeded, so the return value below is simply the
    // state reached.
    if (d->tcpServer->listen(address, quint16(url.port())))
        setState(ConnectedState);
    else
        setError(d->tcpServer->errorString(), ConnectionError);
    return state() == ConnectedState;
}

void QModbusTcpServer::close()
{
    Q_D(QModbusTcpServer);
    if (state() == UnconnectedState)
        return;
    // Listening ends first, so that no new client can slip in while the present ones are being
    // disconnected.
    if (d->tcpServer->isListening())
        d->tcpServer->close();
    const QList<QTcpSocket *> sockets =
            d->tcpServer->findChildren<QTcpSocket *>(QString(), Qt::FindDirectChildrenOnly);
    // disconnectFromHost() sends answers still waiting before it closes, so a socket may outlive
    // this call. Each one is deleted by its own disconnected handler through deleteLater(), which
    // also keeps the pointers in this list valid when a socket disconnects at once.
    for (QTcpSocket *socket : sockets)
        socket->disconnectFromHost();
    setState(UnconnectedState);
}

// Answers the serial line function codes with an IllegalFunction exception before the base class
// sees them; every other code goes to the base class unchanged.
QModbusResponse QModbusTcpServer::processRequest(const QModbusPdu &request)
{
    switch (request.functionCode()) {
    // Serial line diagnostics: nothing to count on a TCP connection.
    case QModbusPdu::ReadExceptionStatus:
    case QModbusPdu::Diagnostics:
    case QModbusPdu::GetCommEventCounter:
    case QModbusPdu::GetCommEventLog:
    case QModbusPdu::ReportServerId:
        return QModbusExceptionResponse(request.functionCode(), QModbusPdu::IllegalFunction);
    default:
        return QModbusServer::processRequest(request);
    }
}

void QModbusTcpServerPrivate::setup()
{
    Q_Q(QModbusTcpServer);
    tcpServer = new QTcpServer(q);
    // The public object is the context of these connections, so they end with it and the captured
    // private pointer is not used afterwards.
    QObject::connect(tcpServer, &QTcpServer::newConnection, q, [this] { onNewConnection(); });
    QObject::connect(tcpServer, &QTcpServer::acceptError, q,
                     [this](QAbstractSocket::SocketError error) { onAcceptError(error); });
}

void QModbusTcpServerPrivate::onAcceptError(QAbstractSocket::SocketError)
{
    Q_Q(QModbusTcpServer);
    qCWarning(QT_MODBUS) << "(TCP server) Accept error";
    q->setError(tcpServer->errorString(), QModbusDevice::ConnectionError);
}

void QModbusTcpServerPrivate::onNewConnection()
{
    Q_Q(QModbusTcpServer);
    // One connection is taken for each newConnection signal; a null result means that none is
    // waiting.
    QTcpSocket *socket = tcpServer->nextPendingConnection();
    if (!socket)
        return;
    qCDebug(QT_MODBUS) << "(TCP server) Incoming socket from" << socket->peerAddress()
                       << socket->peerName() << socket->peerPort();

    // The observer is asked before any handler is attached, so a rejected client never causes
    // modbusClientDisconnected().
    if (observer && !observer->acceptNewConnection(socket)) {
        qCDebug(QT_MODBUS) << "(TCP server) Connection rejected by observer";
        socket->close();
        socket->deleteLater();
        return;
    }

    // The buffer lives as long as the connections that capture it, that is the socket.
    auto connection = std::make_shared<Connection>();
    // Unread requests wait in the kernel, where the client's window holds them.
    socket->setReadBufferSize(MaximumPendingAnswers);
    // The signal goes out while the socket still exists; deleteLater() puts off its deletion until
    // control is back in the event loop, so receivers may still read its peer data.
    QObject::connect(socket, &QTcpSocket::disconnected, q, [q, socket] {
        Q_EMIT q->modbusClientDisconnected(socket);
        socket->deleteLater();
    });
    QObject::connect(socket, &QTcpSocket::readyRead, q, [this, socket, connection] {
        const std::shared_ptr<Connection> keep = connection; // a handler may close the socket
        readConnection(socket, *keep);
    });
    // Resumes a paused client once its backlog is down to the limit: with 65537 bytes waiting it
    // stays paused, with 65536 it goes on. No new readyRead may come for requests already
    // buffered, so this handler has to start the reading itself.
    QObject::connect(socket, &QTcpSocket::bytesWritten, q, [this, socket, connection] {
        const std::shared_ptr<Connection> keep = connection;
        if (!keep->paused || socket->bytesToWrite() > MaximumPendingAnswers)
            return;
        qCDebug(QT_MODBUS_LOW) << "(TCP server) Answers drained, reading the client again";
        // Cleared before the call, because readConnection() returns at once while the flag is set.
        keep->paused = false;
        readConnection(socket, *keep);
    });
}

void QModbusTcpServerPrivate::readConnection(QTcpSocket *socket, Connection &connection)
{
    // While paused, the bytes stay in the socket. Its read buffer is limited, so once that is full
    // the client is held back by TCP.
    if (connection.paused)
        return;
    // Read before the state is checked, so that bytes arriving on a closing connection are taken
    // out and dropped. Even an empty read goes on to processBuffer(), which may still find frames
    // left from before a pause.
    const QByteArray arrived = socket->readAll();
    // A connection being dropped for a broken stream reads nothing more.
    if (socket->state() != QAbstractSocket::ConnectedState)
        return;
    connection.buffer += arrived;
    processBuffer(socket, connection);
}

// Reads one frame without changing the buffer; the caller removes frame->size bytes after
// Complete. The size is set only once the length field has been accepted, so it means nothing
// after Broken.
QModbusTcpServerPrivate::Frame::Status QModbusTcpServerPrivate::readFrame(const QByteArray &buffer,
                                                                          Frame *frame)
{
    QModbusTcp::MbapHeader &header = frame->header;
    if (!QModbusTcp::readHeader(buffer, &header)) {
        qCDebug(QT_MODBUS) << "(TCP server) MBPA header too short. Waiting for more data.";
        return Frame::Incomplete;
    }
    qCDebug(QT_MODBUS_LOW) << "(TCP server) Request MBPA:"
                           << "Transaction Id:" << Qt::hex << header.transactionId
                           << "Protocol Id:" << header.protocolId << "PDU bytes:" << header.length
                           << "Unit Id:" << header.unitId;

    // Without a function code, or longer than any request, the length is not a
    // frame's: nothing after it can be found again.
    if (header.length < 2 || header.length > MaximumLength)
        return Frame::Broken;

    // The length field counts the unit identifier, which is also the last byte of the seven-byte
    // header, hence the minus one. A length of 6 makes a frame of 12 bytes, with a PDU of 5 bytes
    // after the header.
    frame->size = QModbusTcp::MbapHeaderSize - 1 + header.length;
    if (buffer.size() < frame->size) {
        qCDebug(QT_MODBUS) << "(TCP server) PDU too short. Waiting for more data";
        return Frame::Incomplete;
    }
    // The request is read from this frame's bytes only, never from the next one's.
    QDataStream input(buffer.mid(QModbusTcp::MbapHeaderSize, header.length - 1));
    input >> frame->request;
    return Frame::Complete;
}

void QModbusTcpServerPrivate::processBuffer(QTcpSocket *socket, Connection &connection)
{
    Q_Q(QModbusTcpServer);
    // Both pointers turn null when a handler destroys the server or the socket. The connection's
    // buffer is kept alive by the caller's shared pointer.
    const QPointer<QModbusTcpServer> guard(q);
    const QPointer<QTcpSocket> client(socket);
    QByteArray &buffer = connection.buffer;
    while (!buffer.isEmpty()) {
        // A client that sends but does not read would otherwise grow its
        // answers without end, and hold up every other client meanwhile.
        if (socket->bytesToWrite() > MaximumPendingAnswers) {
            qCDebug(QT_MODBUS_LOW) << "(TCP server) Client is behind with" << socket->bytesToWrite()
                                   << "bytes of answers, pausing its requests";
            connection.paused = true;
            return;
        }
        qCDebug(QT_MODBUS_LOW).noquote() << "(TCP server) Read buffer: 0x" + buffer.toHex();
        Frame frame;
        const Frame::Status status = readFrame(buffer, &frame);
        if (status == Frame::Incomplete)
            return;
        if (status == Frame::Broken) {
            qCWarning(QT_MODBUS) << "(TCP server) Invalid MBAP length:" << frame.header.length
                                 << ", disconnecting the client";
            // The buffer is emptied and the socket told to close before the error is reported,
            // since a receiver of the error may destroy either object.
            buffer.clear();
            socket->disconnectFromHost();
            q->setError(QModbusTcpServer::tr("Invalid Modbus TCP frame received."),
                        QModbusDevice::ProtocolError);
            return;
        }
        // Taken off before the request is processed, so that a handler which leads back into this
        // function does not find the same frame again. Later frames in the buffer move to the
        // front.
        buffer.remove(0, frame.size);

        QByteArray answer;
        // A frame for another unit gets no answer, and the loop goes on with the next one.
        if (!answerFrame(frame, &answer))
            continue;
        if (!guard || !client)
            return;

        // A handler may have closed the socket without deleting it, which the pointers above do
        // not show.
        if (!socket->isOpen() || socket->state() == QAbstractSocket::UnconnectedState) {
            qCDebug(QT_MODBUS) << "(TCP server) Requesting socket has closed.";
            q->setError(QModbusTcpServer::tr("Requesting socket is closed"),
                        QModbusDevice::WriteError);
            return;
        }
        const qint64 written = socket->write(answer);
        if (written == -1 || written < answer.size()) {
            qCDebug(QT_MODBUS) << "(TCP server) Cannot write requested response to socket.";
            q->setError(QModbusTcpServer::tr("Could not write response to client"),
                        QModbusDevice::WriteError);
            // setError() may have run a handler that destroyed the server or the socket; if both
            // are still there, the loop goes on with the next frame.
            if (!guard || !client)
                return;
        }
    }
}

bool QModbusTcpServerPrivate::answerFrame(const Frame &frame, QByteArray *answer)
{
    Q_Q(QModbusTcpServer);
    const QModbusTcp::MbapHeader &header = frame.header;
    if (header.unitId != serverAddress) {
        qCDebug(QT_MODBUS) << "(TCP server) Wrong server unit identifier address, expected"
                           << serverAddress << "got" << header.unitId;
        return false;
    }
    qCDebug(QT_MODBUS) << "(TCP server) Request PDU:" << frame.request;

    QModbusResponse response;
    // A busy status of 0xFFFF means the device is still at work on an earlier command, so the
    // request is counted and refused instead of processed.
    if (busyStatus() == 0xFFFF) {
        incrementCounter(ServerBusy);
        response = QModbusExceptionResponse(frame.request.functionCode(),
                                            QModbusPdu::ServerDeviceBusy);
    } else {
        response = q->processRequest(frame.request);
    }
    qCDebug(QT_MODBUS) << "(TCP server) Response PDU:" << response;
    *answer = QModbusTcp::wrapAdu(header.transactionId, header.protocolId, header.unitId, response);
    return true;
}
