#pragma once

#include <QByteArray>

// Protocol data unit: a function code and its data bytes.
class QModbusPdu
{
public:
    enum FunctionCode {
        Invalid = 0x00,
    };

    QModbusPdu() = default;
    QModbusPdu(FunctionCode code, const QByteArray &data) : m_code(code), m_data(data) { }
    virtual ~QModbusPdu() = default;

    FunctionCode functionCode() const { return FunctionCode(m_code & 0x7F); }
    bool isException() const { return m_code & 0x80; }
    QByteArray data() const { return m_data; }

private:
    int m_code = Invalid;
    QByteArray m_data;
};

class QModbusResponse : public QModbusPdu
{
public:
    using CalcFuncPtr = int (*)(const QModbusResponse &);
    using QModbusPdu::QModbusPdu;

    static void registerDataSizeCalculator(FunctionCode fc, CalcFuncPtr calculator);
    static CalcFuncPtr dataSizeCalculator(FunctionCode fc);
};

// Response sizes of the controllers' own function codes 0x45, 0x47 and 0x64.
int controllerResponseSize(const QModbusResponse &response);
