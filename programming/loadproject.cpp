#include "loadproject.h"

#include "personalization.h"
#include "qmodbusresponse.h"

LoadProject::LoadProject(Personalization *person, QObject *parent)
    : QObject(parent), m_person(person)
{
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x4F), programmingResponseSize);
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x15), programmingResponseSize);
}

int programmingResponseSize(const QModbusResponse &response)
{
    if (response.isException())
        return 1;
    switch (quint8(response.functionCode())) {
    case 0x4F:
        return 4;
    case 0x15:
        return 5;
    default:
        return -1;
    }
}
