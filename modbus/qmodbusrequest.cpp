/*
 * Works out how many data bytes a request carries, from its function code and, where the length
 * varies, from a count byte inside the data. The stream operator relies on this through readPdu(),
 * which uses the size to cut one request out of a stream.
 */
#include "qmodbusrequest.h"

#include "qmodbuspdu_p.h"

// A result of -1 marks a code without a rule; calculateDataSize() passes it on, and readPdu() then
// leaves the PDU empty.
int QModbusRequest::minimumDataSize(const QModbusRequest &request)
{
    if (request.isException())
        return 1;
    switch (request.functionCode()) {
    case ReadCoils:
    case ReadDiscreteInputs:
    case ReadHoldingRegisters:
    case ReadInputRegisters:
    case WriteSingleCoil:
    case WriteSingleRegister:
    case Diagnostics:
    case ReadBlock:
    case WriteBlock:
        return 4;
    case ReadExceptionStatus:
    case GetCommEventCounter:
    case GetCommEventLog:
    case ReportServerId:
        return 0;
    case WriteMultipleCoils:
        return 6;
    case WriteMultipleRegisters:
        return 7;
    case ReadFileRecord:
    case FileFunction:
        return 8;
    case WriteFileRecord:
        return 10;
    case MaskWriteRegister:
        return 6;
    case ReadWriteMultipleRegisters:
        return 11;
    case ReadFifoQueue:
    case EncapsulatedInterfaceTransport:
        return 2;
    default:
        return -1;
    }
}

int QModbusRequest::calculateDataSize(const QModbusRequest &request)
{
    if (request.isException())
        return 1;
    const int minimum = minimumDataSize(request);
    if (minimum < 0)
        return -1;

    switch (request.functionCode()) {
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
        // Byte 4 counts what follows it: writing two registers gives a count of 4, so 4 + 1 + 4 =
        // 9 data bytes.
        return QModbusPduRules::headPlusCount(request, 4);
    case ReadFileRecord:
    case WriteFileRecord:
        return QModbusPduRules::byteCountPlusOne(request);
    case ReadWriteMultipleRegisters:
        // Here the count is in byte 8: one register to write gives 8 + 1 + 2 = 11, which is also
        // the minimum.
        return QModbusPduRules::headPlusCount(request, 8);
    case EncapsulatedInterfaceTransport:
        if (request.dataSize() < 2)
            return -1;
        return QModbusPduRules::byteAt(request, 0) == 0x0E ? 3 : 2;
    default:
        return minimum;
    }
}

QDataStream &operator>>(QDataStream &stream, QModbusRequest &pdu)
{
    return QModbusPduRules::readPdu(stream, pdu, false);
}
