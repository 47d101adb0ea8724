/*
 * Builds and checks Modbus RTU frames and prepares the serial port that carries them. wrapAdu()
 * puts the server address before a PDU and the CRC after it; for a received frame, receivedCrc()
 * and calculatedCrc() give the two values to compare. applySerialSettings() copies the device's
 * settings to the port and updates its frame delay, while serialFault() and portIsDead() sort the
 * port's errors.
 */
#include "qmodbusrtu_p.h"

#include "qmodbuscrc.h"
#include "qmodbusdevice_p.h"

#include <QtMath>

namespace QModbusRtu {

QByteArray wrapAdu(int serverAddress, const QModbusPdu &pdu)
{
    QByteArray adu;
    adu.reserve(pdu.dataSize() + 4);
    adu.append(char(serverAddress));
    adu.append(char(pdu.codeByte()));
    adu.append(pdu.data());
    const quint16 crc = qModbusCrc16(adu);
    // The CRC goes low byte first, the reverse of register values; receivedCrc() puts it together
    // in the same order.
    adu.append(char(crc & 0xFF));
    adu.append(char(crc >> 8));
    return adu;
}

quint16 receivedCrc(const QByteArray &adu)
{
    if (adu.size() < 2)
        return 0;
    return quint16(quint8(adu.at(adu.size() - 2)) | quint8(adu.at(adu.size() - 1)) << 8);
}

quint16 calculatedCrc(const QByteArray &adu)
{
    // The last two bytes are the received CRC and stay out; the clamp keeps the length from going
    // negative for a frame under two bytes.
    return qModbusCrc16(adu.constData(), qMax<qsizetype>(0, adu.size() - 2));
}

void applySerialSettings(QSerialPort *port, QModbusDevicePrivate &device)
{
    port->setPortName(device.serialPortName);
    port->setParity(QSerialPort::Parity(device.parity));
    port->setBaudRate(device.baudRate);
    port->setDataBits(QSerialPort::DataBits(device.dataBits));
    port->setStopBits(QSerialPort::StopBits(device.stopBits));
    // The stored delay is both input and output, so a longer one that was configured is kept.
    device.interFrameDelayMilliseconds =
            interFrameDelay(device.baudRate, device.interFrameDelayMilliseconds);
}

int interFrameDelay(int baudRate, int currentDelay)
{
    int delay = 2;
    // Below 19200 baud the pause is 3.5 characters of 11 bits, in milliseconds: at 9600 baud, 3500
    // / 872.7 is about 4.01, rounded up to 5.
    if (baudRate > 0 && baudRate < 19200)
        delay = qCeil(3500.0 / (baudRate / 11.0));
    return qMax(currentDelay, delay);
}

std::optional<SerialFault> serialFault(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
        return SerialFault { QModbusDevice::ConnectionError,
                             "Referenced serial device does not exist." };
    case QSerialPort::PermissionError:
        return SerialFault { QModbusDevice::ConnectionError,
                             "Cannot open serial device due to permissions." };
    case QSerialPort::OpenError:
    case QSerialPort::NotOpenError:
        return SerialFault { QModbusDevice::ConnectionError, "Cannot open serial device." };
    case QSerialPort::WriteError:
        return SerialFault { QModbusDevice::WriteError, "Write error." };
    case QSerialPort::ReadError:
        return SerialFault { QModbusDevice::ReadError, "Read error." };
    case QSerialPort::ResourceError:
        return SerialFault { QModbusDevice::ConnectionError, "Resource error." };
    case QSerialPort::UnsupportedOperationError:
        return SerialFault { QModbusDevice::ConfigurationError,
                             "Device operation is not supported error." };
    case QSerialPort::UnknownError:
        return SerialFault { QModbusDevice::UnknownError, "Unknown error." };
    case QSerialPort::TimeoutError:
        return SerialFault { QModbusDevice::TimeoutError, "Timeout error." };
    default:
        // NoError also ends up here, so an empty result means there is no fault to report.
        return std::nullopt;
    }
}

// Timeouts, unsupported operations and OpenError, among others, do not count as the end of the
// port.
bool portIsDead(QSerialPort::SerialPortError error)
{
    switch (error) {
    case QSerialPort::DeviceNotFoundError:
    case QSerialPort::PermissionError:
    case QSerialPort::ReadError:
    case QSerialPort::WriteError:
    case QSerialPort::ResourceError:
        return true;
    default:
        return false;
    }
}

} // namespace QModbusRtu
