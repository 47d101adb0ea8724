#pragma once

// What the RTU client and server share: the frame around a PDU, the CRC check,
// the port settings and inter-frame delay, and the meaning of serial port errors.

#include "qmodbusdevice.h"
#include "qmodbuspdu.h"

#include <QByteArray>
#include <QSerialPort>

#include <optional>

class QModbusDevicePrivate;

namespace QModbusRtu {

// Address byte, code byte (with the exception bit), data, CRC low byte first.
QByteArray wrapAdu(int serverAddress, const QModbusPdu &pdu);

// The CRC in the last two bytes of a frame, and the one computed over the rest;
// both as the frame carries them, low byte first.
quint16 receivedCrc(const QByteArray &adu);
quint16 calculatedCrc(const QByteArray &adu);

// Gives the port the device's name, parity, baud rate, data and stop bits, and
// raises the device's inter-frame delay to what the baud rate needs.
void applySerialSettings(QSerialPort *port, QModbusDevicePrivate &device);

// 3.5 character times of 11 bits below 19200 baud, 2 ms from there on; never
// below the current delay, so a later faster open keeps the longer one.
int interFrameDelay(int baudRate, int currentDelay);

struct SerialFault
{
    QModbusDevice::Error error;
    const char *text; // untranslated: each caller translates in its own context
};

// The device error of a serial port error; none for NoError and unknown kinds.
std::optional<SerialFault> serialFault(QSerialPort::SerialPortError error);

// Whether the error, on a port that is open, means the adapter is gone or its handle is
// dead: the port would report it again at every turn of the event loop.
bool portIsDead(QSerialPort::SerialPortError error);

} // namespace QModbusRtu
