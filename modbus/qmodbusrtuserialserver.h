#pragma once

#include "qmodbusserver.h"

class QModbusRtuSerialServerPrivate;

// Modbus RTU server on a serial line: cuts one request frame out of the bytes
// that arrive, checks its size, CRC and address, answers it, and keeps the
// diagnostic counters and the communication event log of the line.
class QModbusRtuSerialServer : public QModbusServer
{
    Q_OBJECT
public:
    explicit QModbusRtuSerialServer(QObject *parent = nullptr);
    ~QModbusRtuSerialServer() override;

    bool processesBroadcast() const override;

protected:
    bool open() override;
    void close() override;

    QModbusResponse processRequest(const QModbusPdu &request) override;

private:
    Q_DISABLE_COPY(QModbusRtuSerialServer)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusRtuSerialServer)
};
