/*
 * Gives requests a type of their own, so that the size rules and stream reading for requests apply
 * to them.
 */
#pragma once

#include "qmodbuspdu.h"

// A PDU sent to a server.
class QModbusRequest : public QModbusPdu
{
public:
    using CalcFuncPtr = int (*)(const QModbusRequest &);

    QModbusRequest() = default;
    QModbusRequest(const QModbusPdu &pdu) : QModbusPdu(pdu) { }
    // Being no template, this one wins over the variadic constructor for a code alone or with a
    // QByteArray.
    QModbusRequest(FunctionCode code, const QByteArray &newData = QByteArray())
        : QModbusPdu(code, newData)
    {
    }
    template<typename... Args>
    QModbusRequest(FunctionCode code, Args... fields) : QModbusPdu(code, fields...)
    {
    }

    static int minimumDataSize(const QModbusRequest &request);
    static int calculateDataSize(const QModbusRequest &request);
};

QDataStream &operator>>(QDataStream &stream, QModbusRequest &pdu);

Q_DECLARE_METATYPE(QModbusRequest)
