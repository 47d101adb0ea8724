/*
 * Keeps the outcome of one request and announces it by signals. A transport fills in results and
 * intermediate errors, then ends the reply with either setFinished(true) or setError(). The
 * finished flag guards the setters, so whatever arrives after that is dropped and the signals are
 * not repeated.
 */
#include "qmodbusreply.h"
#include "qmodbusreply_p.h"

#include <utility>

QModbusReply::QModbusReply(ReplyType type, int serverAddress, QObject *parent)
    : QObject(parent), d(std::make_unique<QModbusReplyPrivate>())
{
    d->type = type;
    d->serverAddress = serverAddress;
}

QModbusReply::~QModbusReply()
{
    // The callback is moved out before it runs, so d no longer holds it during the call.
    if (d->aboutToDestroy)
        std::exchange(d->aboutToDestroy, {})();
}

QModbusReply::ReplyType QModbusReply::type() const
{
    return d->type;
}

int QModbusReply::serverAddress() const
{
    return d->serverAddress;
}

bool QModbusReply::isFinished() const
{
    return d->finished;
}

QModbusDataUnit QModbusReply::result() const
{
    if (d->type == Broadcast)
        return QModbusDataUnit();
    return d->unit;
}

QModbusResponse QModbusReply::rawResult() const
{
    return d->response;
}

QModbusDevice::Error QModbusReply::error() const
{
    return d->error;
}

QString QModbusReply::errorString() const
{
    return d->errorText;
}

QList<QModbusDevice::IntermediateError> QModbusReply::intermediateErrors() const
{
    return d->intermediateErrors;
}

void QModbusReply::setResult(const QModbusDataUnit &unit)
{
    if (!d->finished)
        d->unit = unit;
}

void QModbusReply::setRawResult(const QModbusResponse &response)
{
    if (!d->finished)
        d->response = response;
}

void QModbusReply::setFinished(bool isFinished)
{
    if (d->finished || !isFinished)
        return;
    // Set before the signal, so a slot already sees isFinished() as true and a setter it calls
    // does nothing.
    d->finished = true;
    Q_EMIT finished();
}

void QModbusReply::setError(QModbusDevice::Error error, const QString &errorText)
{
    if (d->finished)
        return;
    d->error = error;
    d->errorText = errorText;
    d->finished = true;
    // An error also finishes the reply, so a listener to finished() alone still has to check
    // error().
    Q_EMIT errorOccurred(error);
    Q_EMIT finished();
}

void QModbusReply::addIntermediateError(QModbusDevice::IntermediateError error)
{
    if (d->finished)
        return;
    d->intermediateErrors.append(error);
    Q_EMIT intermediateErrorOccurred(error);
}
