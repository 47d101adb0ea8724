#include "qmodbuspdu.h"

#include <QHash>

namespace {
QHash<quint8, QModbusResponse::CalcFuncPtr> &responseCalculators()
{
    static QHash<quint8, QModbusResponse::CalcFuncPtr> registry;
    return registry;
}
} // namespace

void QModbusResponse::registerDataSizeCalculator(FunctionCode fc, CalcFuncPtr calculator)
{
    responseCalculators().insert(quint8(fc), calculator);
}

QModbusResponse::CalcFuncPtr QModbusResponse::dataSizeCalculator(FunctionCode fc)
{
    return responseCalculators().value(quint8(fc), nullptr);
}

int controllerResponseSize(const QModbusResponse &)
{
    return -1;
}
