#pragma once

#include "qmodbusdataunit.h"
#include "qmodbusdevice.h"
#include "qmodbusresponse.h"

#include <QObject>

#include <memory>

class QModbusReplyPrivate;

// The outcome of one request: finished once, with an error or with the answer.
class QModbusReply : public QObject
{
    Q_OBJECT
public:
    enum ReplyType {
        Raw,
        Common,
        Broadcast,
    };
    Q_ENUM(ReplyType)

    QModbusReply(ReplyType type, int serverAddress, QObject *parent = nullptr);
    ~QModbusReply() override;

    ReplyType type() const;
    int serverAddress() const;

    bool isFinished() const;

    // The data unit of a Common reply; a broadcast has none.
    QModbusDataUnit result() const;
    QModbusResponse rawResult() const;

    QModbusDevice::Error error() const;
    QString errorString() const;

    QList<QModbusDevice::IntermediateError> intermediateErrors() const;

    // Used by the transports. A reply finishes once: later calls change nothing.
    void setResult(const QModbusDataUnit &unit);
    void setRawResult(const QModbusResponse &unit);
    void setFinished(bool isFinished);
    void setError(QModbusDevice::Error error, const QString &errorText);
    void addIntermediateError(QModbusDevice::IntermediateError error);

Q_SIGNALS:
    void finished();
    void errorOccurred(QModbusDevice::Error error);
    void intermediateErrorOccurred(QModbusDevice::IntermediateError error);

private:
    Q_DISABLE_COPY(QModbusReply)
    friend class QModbusReplyPrivate;
    std::unique_ptr<QModbusReplyPrivate> d;
};

Q_DECLARE_METATYPE(QModbusReply::ReplyType)
