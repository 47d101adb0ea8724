/*
 * Holds a Modbus device's state, last error, and serial and TCP connection settings with their
 * defaults.
 */
#pragma once

#include "qmodbusdevice.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(QT_MODBUS)
Q_DECLARE_LOGGING_CATEGORY(QT_MODBUS_LOW)

class QModbusDevicePrivate
{
public:
    virtual ~QModbusDevicePrivate() = default;

    QModbusDevice *q_ptr = nullptr;

    QModbusDevice::State state = QModbusDevice::UnconnectedState;
    QModbusDevice::Error error = QModbusDevice::NoError;
    QString errorString;

    QString serialPortName;
    int dataBits = 8;
    int parity = 2; // even, as the serial port counts it
    int stopBits = 1;
    int baudRate = 19200;
    // A lower bound: applySerialSettings() passes it to interFrameDelay(), which raises it when
    // the baud rate needs more.
    int interFrameDelayMilliseconds = 2;

    int networkPort = 502;
    QString networkAddress = QStringLiteral("127.0.0.1");
};
