/*
 * Declares the base of the Modbus links: callers set parameters and connect, while subclasses
 * supply the transport through open() and close() and report back through setState() and
 * setError(). All data sits in a private object that subclasses can extend.
 */
#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>

class QModbusDevicePrivate;

// Connection state, last error and connection parameters shared by every
// Modbus link, client or server.
class QModbusDevice : public QObject
{
    Q_OBJECT
public:
    enum Error {
        NoError,
        ReadError,
        WriteError,
        ConnectionError,
        ConfigurationError,
        TimeoutError,
        ProtocolError,
        ReplyAbortedError,
        UnknownError,
        InvalidResponseError,
    };
    Q_ENUM(Error)

    enum State {
        UnconnectedState,
        ConnectingState,
        ConnectedState,
        ClosingState,
    };
    Q_ENUM(State)

    enum ConnectionParameter {
        SerialPortNameParameter,
        SerialParityParameter,
        SerialBaudRateParameter,
        SerialDataBitsParameter,
        SerialStopBitsParameter,
        NetworkPortParameter,
        NetworkAddressParameter,
    };
    Q_ENUM(ConnectionParameter)

    enum IntermediateError {
        ResponseCrcError,
        ResponseRequestMismatch,
    };
    Q_ENUM(IntermediateError)

    ~QModbusDevice() override;

    QVariant connectionParameter(ConnectionParameter parameter) const;
    void setConnectionParameter(ConnectionParameter parameter, const QVariant &value);

    // Returns false unless the device was unconnected and open() succeeded.
    bool connectDevice();
    void disconnectDevice();

    State state() const;
    Error error() const;
    QString errorString() const;

Q_SIGNALS:
    void errorOccurred(QModbusDevice::Error error);
    void stateChanged(QModbusDevice::State state);

protected:
    // Takes ownership of dd, so it has to come from new and be given to one device only.
    QModbusDevice(QModbusDevicePrivate &dd, QObject *parent);

    void setState(QModbusDevice::State newState);
    void setError(const QString &errorText, QModbusDevice::Error error);

    // Called in ConnectingState; returning false puts the state back to UnconnectedState.
    virtual bool open() = 0;
    // Called in ClosingState, and not at all when already unconnected.
    virtual void close() = 0;

    // The one private object for the whole class chain; each class's d_func() casts it to its own
    // type.
    std::unique_ptr<QModbusDevicePrivate> d_modbus;

private:
    Q_DISABLE_COPY(QModbusDevice)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusDevice)
};

Q_DECLARE_METATYPE(QModbusDevice::Error)
Q_DECLARE_METATYPE(QModbusDevice::State)
Q_DECLARE_METATYPE(QModbusDevice::IntermediateError)
