/*
 * Keeps a link's state, last error and parameters in the private object and announces changes of
 * state and errors by signal. connectDevice() and disconnectDevice() move the state around the
 * subclass's open() and close(), which do the actual work.
 */
#include "qmodbusdevice.h"

#include "qmodbusdevice_p.h"

Q_LOGGING_CATEGORY(QT_MODBUS, "qt.modbus")
Q_LOGGING_CATEGORY(QT_MODBUS_LOW, "qt.modbus.lowlevel")

QModbusDevice::QModbusDevice(QModbusDevicePrivate &dd, QObject *parent)
    : QObject(parent), d_modbus(&dd)
{
    // The private object is owned from here on and needs the way back for its Q_Q uses.
    d_modbus->q_ptr = this;
}

// Defined here because unique_ptr needs the complete private class to delete it.
QModbusDevice::~QModbusDevice() = default;

QVariant QModbusDevice::connectionParameter(ConnectionParameter parameter) const
{
    Q_D(const QModbusDevice);
    switch (parameter) {
    case SerialPortNameParameter:
        return d->serialPortName;
    case SerialParityParameter:
        return d->parity;
    case SerialBaudRateParameter:
        return d->baudRate;
    case SerialDataBitsParameter:
        return d->dataBits;
    case SerialStopBitsParameter:
        return d->stopBits;
    case NetworkPortParameter:
        return d->networkPort;
    case NetworkAddressParameter:
        return d->networkAddress;
    }
    // Reached only by a value outside the enumeration.
    return QVariant();
}

// Only stores the value, converted to the field's type; a text that is no number becomes 0.
void QModbusDevice::setConnectionParameter(ConnectionParameter parameter, const QVariant &value)
{
    Q_D(QModbusDevice);
    switch (parameter) {
    case SerialPortNameParameter:
        d->serialPortName = value.toString();
        break;
    case SerialParityParameter:
        d->parity = value.toInt();
        break;
    case SerialBaudRateParameter:
        d->baudRate = value.toInt();
        break;
    case SerialDataBitsParameter:
        d->dataBits = value.toInt();
        break;
    case SerialStopBitsParameter:
        d->stopBits = value.toInt();
        break;
    case NetworkPortParameter:
        d->networkPort = value.toInt();
        break;
    case NetworkAddressParameter:
        d->networkAddress = value.toString();
        break;
    }
}

// True means that opening has begun, not that the link is up: ConnectedState is not set here.
bool QModbusDevice::connectDevice()
{
    Q_D(QModbusDevice);
    if (d->state != UnconnectedState)
        return false;
    // Set before open(), so that open() can itself move the state on.
    setState(ConnectingState);
    if (!open()) {
        setState(UnconnectedState);
        return false;
    }
    return true;
}

void QModbusDevice::disconnectDevice()
{
    if (state() == UnconnectedState)
        return;
    // UnconnectedState is not set here after close().
    setState(ClosingState);
    close();
}

QModbusDevice::State QModbusDevice::state() const
{
    return d_func()->state;
}

QModbusDevice::Error QModbusDevice::error() const
{
    return d_func()->error;
}

QString QModbusDevice::errorString() const
{
    return d_func()->errorString;
}

// Stored before the signal, so that slots asking state() see the new one.
void QModbusDevice::setState(State newState)
{
    Q_D(QModbusDevice);
    if (d->state == newState)
        return;
    d->state = newState;
    Q_EMIT stateChanged(newState);
}

// Unlike setState(), signals even when the same error comes again.
void QModbusDevice::setError(const QString &errorText, Error error)
{
    Q_D(QModbusDevice);
    d->error = error;
    d->errorString = errorText;
    Q_EMIT errorOccurred(error);
}
