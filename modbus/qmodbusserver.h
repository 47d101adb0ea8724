#pragma once

#include "qmodbusdataunit.h"
#include "qmodbusdevice.h"
#include "qmodbusrequest.h"
#include "qmodbusresponse.h"

#include <QVariant>

class QModbusServerPrivate;

// The transport-independent half of a Modbus server: its data tables, address,
// options, diagnostic counters and event log, and the answer to one request.
// The RTU and TCP servers cut requests out of their byte streams and call
// processRequest().
class QModbusServer : public QModbusDevice
{
    Q_OBJECT
public:
    enum Option {
        DiagnosticRegister,
        ExceptionStatusOffset,
        DeviceBusy,
        AsciiInputDelimiter,
        ListenOnlyMode,
        ServerIdentifier,
        RunIndicatorStatus,
        AdditionalData,
        DeviceIdentification,
        // Options of a host application start here; 9 to 255 are reserved.
        UserOption = 0x100,
    };
    Q_ENUM(Option)

    ~QModbusServer() override;

    int serverAddress() const;
    void setServerAddress(int serverAddress);

    virtual bool setMap(const QModbusDataUnitMap &map);
    // Whether the request in hand was sent to everyone; no answer goes back then.
    virtual bool processesBroadcast() const;

    // The stored value of an option, or its default.
    virtual QVariant value(int option) const;
    // Stores the value when the option accepts it; false changes nothing.
    virtual bool setValue(int option, const QVariant &value);

    bool setData(QModbusDataUnit::RegisterType table, quint16 address, quint16 data);
    bool setData(const QModbusDataUnit &unit);
    bool data(QModbusDataUnit::RegisterType table, quint16 address, quint16 *data) const;
    bool data(QModbusDataUnit *unit) const;

Q_SIGNALS:
    // Values in the tables changed, through a request or setData().
    void dataWritten(QModbusDataUnit::RegisterType table, int address, int size);

protected:
    QModbusServer(QModbusServerPrivate &dd, QObject *parent);

    // Request processing reads and writes the tables only through these two.
    virtual bool writeData(const QModbusDataUnit &unit);
    virtual bool readData(QModbusDataUnit *unit) const;

    // The answer to one request; an invalid response means nothing is sent.
    virtual QModbusResponse processRequest(const QModbusPdu &request);
    // Function codes processRequest() does not serve; the base refuses them.
    virtual QModbusResponse processPrivateRequest(const QModbusPdu &request);

private:
    Q_DISABLE_COPY(QModbusServer)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusServer)
};

Q_DECLARE_METATYPE(QModbusServer::Option)
