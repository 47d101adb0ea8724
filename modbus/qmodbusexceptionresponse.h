#pragma once

#include "qmodbusresponse.h"

// The answer of a server that refuses a request: the function code with bit 0x80
// and one data byte, the exception code.
class QModbusExceptionResponse : public QModbusResponse
{
public:
    QModbusExceptionResponse() = default;
    QModbusExceptionResponse(const QModbusPdu &pdu) : QModbusResponse(pdu) { }
    QModbusExceptionResponse(FunctionCode code, ExceptionCode exception)
        : QModbusResponse(FunctionCode((code & 0xFF) | 0x80), QByteArray(1, char(exception)))
    {
    }

    void setFunctionCode(FunctionCode code) override
    {
        QModbusPdu::setFunctionCode(FunctionCode((code & 0xFF) | 0x80));
    }
    void setExceptionCode(ExceptionCode exception) { setData(QByteArray(1, char(exception))); }
};
