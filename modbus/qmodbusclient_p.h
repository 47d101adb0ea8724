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
    qint64 deadline = 0;          // TCP: when the current send times out, on the client's clock
};

class QModbusClientPrivate : public QModbusDevicePrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusClient)

    // Finishes the element's reply with the answer: exception, raw or data unit.
    void processQueueElement(const QModbusResponse &response, const QModbusQueueElement &element);

    // Whether a well-formed answer of the request's function fits the request: its answer
    // key is the request's. Exceptions fit.
    static bool fitsRequest(const QModbusRequest &request, const QModbusResponse &response);
    // What of an answer tells it from the answers to other requests of its function: the
    // byte count of a read, the echoed address (and count) of a write. The devices' own
    // functions and the rest have none: all their answers look alike.
    static QByteArray answerKey(const QModbusRequest &request);
    static QByteArray answerKey(const QModbusResponse &response);

    int numberOfRetries = 3;
    int responseTimeoutDuration = 1000;
};
