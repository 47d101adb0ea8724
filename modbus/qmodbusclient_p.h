#pragma once

#include "qmodbusclient.h"
#include "qmodbusdevice_p.h"

#include <QPointer>

#include <limits>

// One pending request as a transport keeps it.
struct QModbusQueueElement
{
    QModbusQueueElement() = default;
    QModbusQueueElement(QModbusReply *r, const QModbusRequest &req, const QModbusDataUnit &u,
                        int retries)
        : reply(r), requestPdu(req), unit(u), numberOfRetries(retries)
    {
    }

    QPointer<QModbusReply> reply;
    QModbusRequest requestPdu;
    QModbusDataUnit unit;
    int numberOfRetries = 0;
    qint64 deadline = 0;          // when the current send times out, on the client's clock
    QByteArray adu;               // RTU only
    qint64 bytesWritten = 0;      // RTU only
    QList<qint64> sentAt;         // RTU only: when it went on the line, on the client's clock
    qint64 answerDue = 0;         // RTU only: no time-out before this, on the client's clock
    int timerId = std::numeric_limits<int>::min(); // RTU only: none running
};

class QModbusClientPrivate : public QModbusDevicePrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusClient)

    // Finishes the element's reply with the answer: exception, raw or data unit.
    void processQueueElement(const QModbusResponse &response, const QModbusQueueElement &element);

    // Whether a well-formed answer of the request's function fits the request: as many
    // values as were asked for, a write echo of the same address (and count). Exceptions
    // and the devices' own functions fit.
    static bool fitsRequest(const QModbusRequest &request, const QModbusResponse &response);

    int numberOfRetries = 3;
    int responseTimeoutDuration = 1000;
};
