/*
 * Works out the data size of a response, which readPdu() needs to take one response from a stream.
 * calculateDataSize() first asks a calculator registered for the function code, then falls back on
 * the built-in rules: a count in the data, the object list of a device identification, or a fixed
 * size. controllerResponseSize() has the signature of such a calculator and covers ReadBlock,
 * WriteBlock and FileFunction.
 */
#include "qmodbusresponse.h"

#include "qmodbuspdu_p.h"

#include <QGlobalStatic>
#include <QHash>

namespace {
using ResponseRegistry = QHash<quint8, QModbusResponse::CalcFuncPtr>;
Q_GLOBAL_STATIC(ResponseRegistry, responseRegistry)

QModbusResponse::CalcFuncPtr registeredCalculator(quint8 code)
{
    // A lookup must not bring the registry into being.
    if (!responseRegistry.exists())
        return nullptr;
    return responseRegistry->value(code, nullptr);
}

// Device identification objects (MEI type 0x0E): the size follows the objects.
int meiResponseSize(const QModbusResponse &response)
{
    const QByteArray data = response.data();
    if (data.size() < 2)
        return -1;
    if (quint8(data.at(0)) != 0x0E)
        return 2;
    // The sum below needs byte 7, the first object's length, so 8 bytes are asked for until it is
    // there.
    if (data.size() < 8)
        return 8;
    const int objects = quint8(data.at(5));
    const int firstLength = quint8(data.at(7));
    // Two objects of 3 and 4 bytes give 6 + 2 * 2 + 3 = 13 at first, which just takes in the
    // second length byte at index 9 + 3 = 12; once that is read, the size becomes 13 + 4 = 17.
    int size = 6 + 2 * objects + firstLength;
    if (objects != 1) {
        int pos = 9 + firstLength;
        // Lengths that have not arrived are left out, so the result can be a lower bound, which
        // readPdu() raises by calling again after each chunk.
        for (int object = 2; object <= objects && pos < data.size(); ++object) {
            const int length = quint8(data.at(pos));
            size += length;
            pos += length + 2;
        }
    }
    return size;
}
} // namespace

int QModbusResponse::minimumDataSize(const QModbusResponse &response)
{
    if (response.isException())
        return 1;
    switch (response.functionCode()) {
    case ReadCoils:
    case ReadDiscreteInputs:
    case EncapsulatedInterfaceTransport:
        return 2;
    case ReadHoldingRegisters:
    case ReadInputRegisters:
    case ReportServerId:
    case ReadWriteMultipleRegisters:
    case ReadBlock:
        return 3;
    case WriteSingleCoil:
    case WriteSingleRegister:
    case Diagnostics:
    case GetCommEventCounter:
    case WriteMultipleCoils:
    case WriteMultipleRegisters:
    case WriteBlock:
        return 4;
    case ReadExceptionStatus:
    case FileFunction:
        return 1;
    case GetCommEventLog:
        return 8;
    case ReadFileRecord:
        return 5;
    case WriteFileRecord:
        return 10;
    case MaskWriteRegister:
    case ReadFifoQueue:
        return 6;
    default:
        return -1;
    }
}

int QModbusResponse::calculateDataSize(const QModbusResponse &response)
{
    // functionCode() drops the exception bit, so a calculator also gets the exception responses
    // for its code and has to size them itself.
    if (const CalcFuncPtr calculator = registeredCalculator(quint8(response.functionCode())))
        return calculator(response);
    if (response.isException())
        return 1;
    const int minimum = minimumDataSize(response);
    if (minimum < 0)
        return -1;

    switch (response.functionCode()) {
    case ReadCoils:
    case ReadDiscreteInputs:
    case ReadHoldingRegisters:
    case ReadInputRegisters:
    case GetCommEventLog:
    case ReportServerId:
    case ReadFileRecord:
    case WriteFileRecord:
    case ReadWriteMultipleRegisters:
        return QModbusPduRules::byteCountPlusOne(response);
    case ReadFifoQueue: {
        const int high = QModbusPduRules::byteAt(response, 0);
        const int low = QModbusPduRules::byteAt(response, 1);
        // The count is 16 bits, high byte first, and leaves out its own two bytes: 0x00 0x06 gives
        // 6 + 2 = 8.
        return low < 0 ? -1 : (high << 8 | low) + 2;
    }
    case EncapsulatedInterfaceTransport:
        return meiResponseSize(response);
    default:
        return minimum;
    }
}

void QModbusResponse::registerDataSizeCalculator(FunctionCode code, CalcFuncPtr calculator)
{
    responseRegistry->insert(quint8(code), calculator);
}

QDataStream &operator>>(QDataStream &stream, QModbusResponse &pdu)
{
    return QModbusPduRules::readPdu(stream, pdu, true);
}

int controllerResponseSize(const QModbusResponse &response)
{
    if (response.isException())
        return 1;
    const QByteArray data = response.data();
    if (data.isEmpty())
        return -1;

    switch (response.functionCode()) {
    case QModbusPdu::ReadBlock:
        return quint8(data.at(0)) + 1;
    case QModbusPdu::WriteBlock:
        return 4;
    case QModbusPdu::FileFunction:
        switch (quint8(data.at(0))) {
        case 0x11:
            // File read: a 15-bit length with the last-block flag in bit 15.
            if (data.size() < 3)
                return 5;
            // The bytes 0x81 0x00 mean a length of 256 once the flag is masked off, giving 5 + 256
            // = 261.
            return 5 + ((quint8(data.at(1)) & 0x7F) << 8 | quint8(data.at(2)));
        case 0x12:
            return 5;
        case 0x13:
        case 0x14:
            return 3;
        default:
            return quint8(data.at(0)) + 1;
        }
    default:
        return -1;
    }
}
