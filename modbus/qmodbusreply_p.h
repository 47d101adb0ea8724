#pragma once

#include "qmodbusreply.h"

#include <functional>

class QModbusReplyPrivate
{
public:
    static QModbusReplyPrivate *get(QModbusReply *reply) { return reply->d.get(); }

    QModbusDataUnit unit;
    int serverAddress = 1;
    bool finished = false;
    QModbusDevice::Error error = QModbusDevice::NoError;
    QString errorText;
    QModbusResponse response;
    QModbusReply::ReplyType type = QModbusReply::Raw;
    QList<QModbusDevice::IntermediateError> intermediateErrors;
    // Told first thing when the reply is destroyed, while a transport still keeps it: a
    // connection to its destroyed signal would cost more than the whole request.
    std::function<void()> aboutToDestroy;
};
