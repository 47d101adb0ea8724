/*
 * Answers Modbus RTU requests arriving on a serial port. Bytes read on readyRead collect in
 * requestBuffer until they have the length their function code calls for; the CRC and address are
 * then checked, processRequest() makes the response, and it is wrapped and written back within the
 * same call. Diagnostic counters and the communication event log are updated along the way, so the
 * order of checks decides what is counted. A long enough pause between reads, not a timer firing,
 * separates frames. Processing a request can destroy the server or close its port, so both are
 * checked again before anything is written.
 */
#include "qmodbusrtuserialserver.h"

#include "qmodbusrtu_p.h"
#include "qmodbusrtuserialserver_p.h"

#include <QPointer>
#include <QtEndian>

QModbusRtuSerialServer::QModbusRtuSerialServer(QObject *parent)
    : QModbusServer(*new QModbusRtuSerialServerPrivate, parent)
{
    d_func()->setup();
}

QModbusRtuSerialServer::~QModbusRtuSerialServer()
{
    Q_D(QModbusRtuSerialServer);
    // Closed while the port object still exists, since close() dereferences it; the port is
    // deleted only after that.
    close();
    // The port would otherwise report its own closing to a half-destroyed server.
    d->serialPort->disconnect(this);
    delete d->serialPort;
    d->serialPort = nullptr;
}

bool QModbusRtuSerialServer::processesBroadcast() const
{
    return d_func()->processesBroadcast;
}

bool QModbusRtuSerialServer::open()
{
    Q_D(QModbusRtuSerialServer);
    if (state() == ConnectedState)
        return true;

    QSerialPort *port = d->serialPort;
    QModbusRtu::applySerialSettings(port, *d);
    // A fragment left from an earlier connection would otherwise be put in front of the first new
    // request and spoil its length and CRC.
    d->requestBuffer.clear();
    if (port->open(QIODevice::ReadWrite)) {
        setState(ConnectedState);
        // Drops what the driver had buffered before the opening; QSerialPort can only be cleared
        // once it is open.
        port->clear();
    } else {
        setError(port->errorString(), ConnectionError);
    }
    return state() == ConnectedState;
}

void QModbusRtuSerialServer::close()
{
    Q_D(QModbusRtuSerialServer);
    if (state() == UnconnectedState)
        return;
    if (d->serialPort->isOpen())
        d->serialPort->close();
    setState(UnconnectedState);
}

QModbusResponse QModbusRtuSerialServer::processRequest(const QModbusPdu &request)
{
    // Encapsulated CANopen has no meaning on this line.
    if (request.functionCode() == QModbusPdu::EncapsulatedInterfaceTransport
        && request.dataSize() >= 1 && quint8(request.data().at(0)) == 0x0D) {
        // Other encapsulated transport types go on to the base class. The size is tested before
        // the first data byte is read, as the data may be empty.
        return QModbusExceptionResponse(request.functionCode(), QModbusPdu::IllegalFunction);
    }
    return QModbusServer::processRequest(request);
}

void QModbusRtuSerialServerPrivate::setup()
{
    Q_Q(QModbusRtuSerialServer);
    serialPort = new QSerialPort(q);
    QObject::connect(serialPort, &QSerialPort::readyRead, q, [this] { onReadyRead(); });
    QObject::connect(serialPort, &QSerialPort::errorOccurred, q,
                     [this](QSerialPort::SerialPortError error) { onError(error); });
    QObject::connect(serialPort, &QSerialPort::aboutToClose, q, [this] { onAboutToClose(); });
}

void QModbusRtuSerialServerPrivate::onAboutToClose()
{
    Q_Q(QModbusRtuSerialServer);
    // A port that closes by itself, not through disconnectDevice().
    if (q->state() != QModbusDevice::ClosingState)
        q->setState(QModbusDevice::UnconnectedState);
}

void QModbusRtuSerialServerPrivate::onReadyRead()
{
    // A pause longer than 3.5 characters ends a frame: what came before is stale.
    if (interFrameTimer.isValid() && interFrameTimer.elapsed() > interFrameDelayMilliseconds
        && !requestBuffer.isEmpty()) {
        qCDebug(QT_MODBUS_LOW) << "(RTU server) Dropping older ADU fragments due to larger than 3.5 "
                                  "char delay (expected:"
                               << interFrameDelayMilliseconds << ", max:" << interFrameTimer.elapsed()
                               << ")";
        requestBuffer.clear();
    }
    // Restarted on each notification, so the pause is measured from the previous read and not from
    // the start of the frame. With a delay of 2 ms, a gap of 2 keeps the fragment and a gap of 3
    // drops it.
    interFrameTimer.start();
    const QByteArray arrived = serialPort->readAll();
    if (arrived.isEmpty())
        return;
    requestBuffer += arrived;
    processRequestBuffer();
}

void QModbusRtuSerialServerPrivate::processRequestBuffer()
{
    Q_Q(QModbusRtuSerialServer);
    const QByteArray adu = requestBuffer;
    qCDebug(QT_MODBUS_LOW) << "(RTU server) Received ADU:" << adu.toHex();

    quint8 receiveEvent = ReceiveEvent::Base;
    if (listenOnly())
        receiveEvent |= ReceiveEvent::CurrentlyInListenOnlyMode;

    // Short or oversized frames stay: more bytes may complete them, a pause drops them.
    if (adu.size() < 4) {
        qCWarning(QT_MODBUS) << "(RTU server) Incomplete ADU received, ignoring";
        incrementCounter(BusCommunicationError);
        storeModbusCommEvent(receiveEvent | ReceiveEvent::CommunicationError);
        return;
    }
    const quint8 address = quint8(adu.at(0));
    // Set before the accessor below reads it, and kept until the next frame of at least 4 bytes,
    // so it still describes this request while it is processed and when the answer is decided.
    processesBroadcast = address == 0;
    if (q->processesBroadcast())
        receiveEvent |= ReceiveEvent::BroadcastReceived;

    QModbusRequest request;
    request.setReceivedCode(quint8(adu.at(1)));
    // Leaves out the address and function code in front and the two CRC bytes behind: an 8-byte
    // frame gives 4 data bytes.
    request.setData(adu.mid(2, adu.size() - 4));
    const int dataSize = QModbusRequest::calculateDataSize(request);
    // A register read has 4 data bytes, so its frame is 4 + 4 = 8. With 6 bytes arrived the sizes
    // differ and the buffer is kept for the next read to complete; a negative size is treated the
    // same way.
    if (dataSize < 0 || 4 + dataSize != adu.size()) {
        qCWarning(QT_MODBUS) << "(RTU server) ADU does not match expected size, ignoring";
        incrementCounter(BusCharacterOverrun);
        storeModbusCommEvent(receiveEvent | ReceiveEvent::CharacterOverrun);
        // No more bytes can make this a frame; a line that never pauses must
        // not grow the buffer without end.
        if (requestBuffer.size() > MaximumRequestAduSize)
            requestBuffer.clear();
        return;
    }
    // The frame lives on in the local copy. Emptied here, the buffer starts clean for the next
    // request whichever way the rest of the function returns.
    requestBuffer.clear();

    const quint16 received = QModbusRtu::receivedCrc(adu);
    const quint16 calculated = QModbusRtu::calculatedCrc(adu);
    if (received != calculated) {
        // Shown in the order the bytes travel.
        qCWarning(QT_MODBUS) << "(RTU server) Discarding request with wrong CRC, received:"
                             << qbswap(received) << ", calculated CRC:" << qbswap(calculated);
        incrementCounter(BusCommunicationError);
        storeModbusCommEvent(receiveEvent | ReceiveEvent::CommunicationError);
        return;
    }
    // Counts each frame with a good CRC, also those for other servers on the line; ServerMessage
    // further down counts only those handed to processRequest().
    incrementCounter(BusMessage);

    if (!q->processesBroadcast() && address != serverAddress) {
        qCDebug(QT_MODBUS) << "(RTU server) Wrong server address, expected" << serverAddress
                           << "got" << address;
        // No answer and no event: on a shared line the addressed server is the one to reply.
        return;
    }
    storeModbusCommEvent(receiveEvent);
    qCDebug(QT_MODBUS) << "(RTU server) Request PDU:" << request;

    // Processing may end with the server destroyed, and this private object with it, so no member
    // may be touched after that call until the guard is checked.
    const QPointer<QModbusRtuSerialServer> guard(q);
    QModbusResponse response;
    bool busyCounted = false;
    if (busyStatus() == 0xFFFF) {
        response = QModbusExceptionResponse(request.functionCode(), QModbusPdu::ServerDeviceBusy);
        incrementCounter(ServerBusy);
        // Remembers that this busy answer is already counted, so that the exception switch below
        // counts only a busy exception that came from processRequest().
        busyCounted = true;
    } else {
        incrementCounter(ServerMessage);
        response = q->processRequest(request);
        if (!guard)
            return;
    }
    qCDebug(QT_MODBUS) << "(RTU server) Response PDU:" << response;

    // Listen-only mode is asked again instead of reusing the earlier result, because the request
    // just processed may have changed it.
    quint8 sendEvent = SendEvent::Base;
    if (listenOnly())
        sendEvent |= SendEvent::CurrentlyInListenOnlyMode;

    // A broadcast is carried out but not answered, as several servers would reply at once.
    if (!response.isValid() || q->processesBroadcast() || listenOnly()) {
        incrementCounter(ServerNoResponse);
        storeModbusCommEvent(sendEvent);
        return;
    }

    const QByteArray answer = QModbusRtu::wrapAdu(serverAddress, response);
    qCDebug(QT_MODBUS_LOW) << "(RTU server) Response ADU:" << answer.toHex();
    // The guard only shows that the server still exists; the port may have been closed during
    // processing.
    if (!serialPort->isOpen()) {
        qCDebug(QT_MODBUS) << "(RTU server) Requesting serial port has closed.";
        incrementCounter(ServerNoResponse);
        storeModbusCommEvent(sendEvent);
        q->setError(QModbusRtuSerialServer::tr("Requesting serial port is closed"),
                    QModbusDevice::WriteError);
        return;
    }
    const qint64 written = serialPort->write(answer);
    if (written == -1 || written < answer.size()) {
        qCDebug(QT_MODBUS) << "(RTU server) Cannot write requested response to serial port.";
        incrementCounter(ServerNoResponse);
        storeModbusCommEvent(sendEvent);
        // After a partial write the rest of the answer is dropped, so that a piece of it does not
        // go out ahead of a later one.
        serialPort->clear(QSerialPort::Output);
        q->setError(QModbusRtuSerialServer::tr("Could not write response to client"),
                    QModbusDevice::WriteError);
        return;
    }

    if (response.isException()) {
        switch (response.exceptionCode()) {
        case QModbusPdu::IllegalFunction:
        case QModbusPdu::IllegalDataAddress:
        case QModbusPdu::IllegalDataValue:
            sendEvent |= SendEvent::ReadExceptionSent;
            break;
        case QModbusPdu::ServerDeviceFailure:
            sendEvent |= SendEvent::ServerAbortExceptionSent;
            break;
        case QModbusPdu::ServerDeviceBusy:
            sendEvent |= SendEvent::ServerBusyExceptionSent;
            if (!busyCounted)
                incrementCounter(ServerBusy);
            break;
        case QModbusPdu::NegativeAcknowledge:
            sendEvent |= SendEvent::ServerProgramNAKExceptionSent;
            incrementCounter(ServerNAK);
            break;
        default:
            break;
        }
        // Reached for every exception code, also those that add no event flag. Returning here
        // keeps exceptions out of the CommEvent count.
        incrementCounter(BusExceptionError);
        storeModbusCommEvent(sendEvent);
        return;
    }

    // Polls of the counter itself do not count as events.
    switch (int(request.functionCode())) {
    case 0x0A:
    case QModbusPdu::GetCommEventCounter:
    case 0x0E:
        break;
    default:
        incrementCounter(CommEvent);
        break;
    }
    // Polls are logged here as well; the switch above only spares them the CommEvent count.
    storeModbusCommEvent(sendEvent);
}

void QModbusRtuSerialServerPrivate::onError(QSerialPort::SerialPortError error)
{
    Q_Q(QModbusRtuSerialServer);
    if (error == QSerialPort::NoError)
        return;
    qCDebug(QT_MODBUS) << "(RTU server) QSerialPort error:" << error
                       << (serialPort ? serialPort->errorString() : QString());
    const auto fault = QModbusRtu::serialFault(error);
    if (!fault) {
        qCDebug(QT_MODBUS) << "(RTU server) Unhandled QSerialPort error" << error;
        return;
    }
    // A dead port is closed, and the error told once; errors of an open that failed are
    // reported by open() itself.
    if (QModbusRtu::portIsDead(error) && q->state() == QModbusDevice::ConnectedState) {
        qCWarning(QT_MODBUS).noquote() << "(RTU server) Serial port"
                                       << q->connectionParameter(QModbusDevice::SerialPortNameParameter).toString()
                                       << "failed, closing it:" << serialPort->errorString();
        // The state change in close() can reach code that destroys the server, so the error is set
        // only if it is still there. Closing first lets whoever hears of the error find the server
        // unconnected.
        const QPointer<QModbusRtuSerialServer> guard(q);
        q->close();
        if (!guard)
            return;
    }
    // Also reached for faults that do not kill the port; the server then stays connected and only
    // reports the error.
    q->setError(QModbusDevice::tr(fault->text), fault->error);
}
