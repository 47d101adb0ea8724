#pragma once

#include "qmodbuspdu.h"

// A PDU received from a server, or built by a server to answer.
class QModbusResponse : public QModbusPdu
{
public:
    // Returns the data size of a response, or -1 while it cannot be told.
    using CalcFuncPtr = int (*)(const QModbusResponse &);

    QModbusResponse() = default;
    QModbusResponse(const QModbusPdu &pdu) : QModbusPdu(pdu) { }
    QModbusResponse(FunctionCode code, const QByteArray &newData = QByteArray())
        : QModbusPdu(code, newData)
    {
    }
    template<typename... Args>
    QModbusResponse(FunctionCode code, Args... fields) : QModbusPdu(code, fields...)
    {
    }

    static int minimumDataSize(const QModbusResponse &response);
    static int calculateDataSize(const QModbusResponse &response);

    // Registers a calculator for a function code, ahead of the built-in rules;
    // it replaces an earlier one for the same code.
    static void registerDataSizeCalculator(FunctionCode code, CalcFuncPtr calculator);
};

QDataStream &operator>>(QDataStream &stream, QModbusResponse &pdu);

// Response sizes of the devices' own functions 0x45, 0x47 and 0x64.
int controllerResponseSize(const QModbusResponse &response);

Q_DECLARE_METATYPE(QModbusResponse)
