#include "qmodbusrtuserialclient.h"

#include "heldports.h"
#include "qmodbusrtu_p.h"
#include "qmodbusrtuserialclient_p.h"

#include <QPointer>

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
    d->line.setInterFrameDelay(d->interFrameDelayMilliseconds);
    // Start, 8 data bits, parity or a second stop bit, stop.
    if (port->baudRate() > 0)
        d->line.setByteTime(11 * 1000000 / port->baudRate());
    // Opened again on the same line with the same settings, the devices there may still
    // answer what they were sent; on another, nothing sent before is answered.
    const QString line = QStringLiteral("%1 %2 %3 %4 %5")
                                 .arg(port->portName())
                                 .arg(port->baudRate())
                                 .arg(port->parity())
                                 .arg(port->dataBits())
                                 .arg(port->stopBits());
    d->line.reopen(line == d->lineName);
    d->lineName = line;

    if (port->open(QIODevice::ReadWrite)) {
        HeldPorts::hold(this, connectionParameter(SerialPortNameParameter).toString());
        setState(ConnectedState);
        port->clear();
    } else {
        setError(port->errorString(), ConnectionError);
    }
    d->line.setOpen(state() == ConnectedState);
    d->wakeTimer->start(0);
    return state() == ConnectedState;
}

void QModbusRtuSerialClient::close()
{
    Q_D(QModbusRtuSerialClient);
    if (state() == UnconnectedState)
        return;
    setState(ClosingState);
    d->line.setOpen(false);
    d->wakeTimer->stop();
    if (d->serialPort->isOpen())
        d->serialPort->close();
    HeldPorts::release(this);

    // What went out stays due with the rule.
    int aborted = 0;
    const QList<QModbusRtuLine::Id> ended = d->line.endAll();
    for (QModbusRtuLine::Id id : ended) {
        const QModbusQueueElement element = d->elements.take(id);
        if (QModbusReply *reply = element.reply.data()) {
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
    const QModbusRtuLine::Id id = d->line.enqueue(serverAddress, request, d->responseTimeoutDuration,
                                                  d->numberOfRetries + 1, d->clock.elapsed());
    d->elements.insert(id, QModbusQueueElement(reply, request, unit, d->numberOfRetries + 1));
    // A reply destroyed before its turn is not sent.
    QObject::connect(reply, &QObject::destroyed, this, [d, id] {
        if (d->elements.contains(id)) {
            d->line.cancel(id);
            d->wakeTimer->start(0);
        }
    });
    d->wakeTimer->start(0);
    return reply;
}

void QModbusRtuSerialClientPrivate::setup()
{
    Q_Q(QModbusRtuSerialClient);
    clock.start();
    line.setTurnaroundDelay(turnaroundDelay);
    wakeTimer = new QTimer(q);
    wakeTimer->setSingleShot(true);
    wakeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(wakeTimer, &QTimer::timeout, q, [this] { pump(); });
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

namespace {
// The client as the line's shell: its port, its clock and its replies.
class ClientShell : public QModbusRtuLine::Shell
{
public:
    explicit ClientShell(QModbusRtuSerialClientPrivate *d) : d(d), q(d->q_func()) { }

    qint64 now() override { return d->clock.elapsed(); }
    bool read(QByteArray *bytes) override
    {
        QSerialPort *port = d->serialPort;
        if (!port || !port->isOpen())
            return true;
        // A thread busy for a while wakes to its timer and to the port at once: what came is
        // read before anything goes, as an answer read after the next send went would seem to
        // answer that one.
        if (!d->draining) {
            d->draining = true;
            port->waitForReadyRead(0);
            if (!q)
                return false;
            d->draining = false;
        }
        // Within its own readyRead the port reads without telling again: take what it holds.
        if (d->serialPort && d->serialPort->bytesAvailable() > 0) {
            *bytes = d->serialPort->read(d->serialPort->bytesAvailable());
            Q_EMIT q->bytesReceived(*bytes);
        }
        return alive();
    }
    bool write(const QByteArray &adu) override { return d->serialPort->write(adu) == adu.size(); }
    bool hand(const QModbusRtuLine::Action &action) override
    {
        switch (action.kind) {
        case QModbusRtuLine::Action::Note:
            if (QModbusReply *reply = d->elements.value(action.id).reply.data())
                reply->addIntermediateError(action.note);
            break;
        case QModbusRtuLine::Action::Answer:
            d->processQueueElement(action.response, d->elements.take(action.id));
            break;
        case QModbusRtuLine::Action::Fail: {
            const QModbusQueueElement element = d->elements.take(action.id);
            if (QModbusReply *reply = element.reply.data()) {
                reply->setError(action.error, action.error == QModbusDevice::WriteError
                                        ? QModbusRtuSerialClient::tr("Write error.")
                                        : QModbusRtuSerialClient::tr("Request timeout."));
            }
            break;
        }
        case QModbusRtuLine::Action::None:
        case QModbusRtuLine::Action::Send:
            break;
        }
        // Whoever hears of a reply may do anything with the client, destroy it too.
        return alive();
    }
    bool alive() const { return !q.isNull(); }

private:
    QModbusRtuSerialClientPrivate *d;
    QPointer<QModbusRtuSerialClient> q;
};
} // namespace

void QModbusRtuSerialClientPrivate::pump()
{
    ClientShell shell(this);
    const qint64 wake = line.service(shell);
    if (!shell.alive())
        return;
    if (wake < 0)
        wakeTimer->stop();
    else
        wakeTimer->start(int(qMin<qint64>(wake, std::numeric_limits<int>::max())));
}

void QModbusRtuSerialClientPrivate::onBytesWritten(qint64 bytes)
{
    line.written(bytes, clock.elapsed());
    pump();
}

void QModbusRtuSerialClientPrivate::onReadyRead()
{
    pump();
}

void QModbusRtuSerialClientPrivate::onError(QSerialPort::SerialPortError error)
{
    Q_Q(QModbusRtuSerialClient);
    if (error == QSerialPort::NoError)
        return;
    // Only the look at the port before anything goes waits on it, for nothing: its time-out
    // says that nothing came, not that anything failed.
    if (error == QSerialPort::TimeoutError) {
        if (serialPort)
            serialPort->clearError();
        return;
    }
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
    const QList<QModbusRtuLine::Id> ended = line.endAll();
    for (QModbusRtuLine::Id id : ended)
        failed.append(elements.take(id).reply);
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

int QModbusRtuSerialClient::answerWait(int server) const
{
    Q_D(const QModbusRtuSerialClient);
    return int(qMin<qint64>(d->line.answerWait(server, d->responseTimeoutDuration), std::numeric_limits<int>::max()));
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
