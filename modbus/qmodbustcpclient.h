#pragma once

#include "qmodbusclient.h"

#include <QAbstractSocket>

class QModbusTcpClientPrivate;

// Modbus TCP client: every request is written at once under its own
// transaction identifier, with its own time-out and resends.
class QModbusTcpClient : public QModbusClient
{
    Q_OBJECT
public:
    explicit QModbusTcpClient(QObject *parent = nullptr);
    ~QModbusTcpClient() override;

    // The kind of the connection's last failure, for a caller that tells it in words of
    // its own (errorString() holds the system's).
    QAbstractSocket::SocketError socketError() const;

protected:
    bool open() override;
    void close() override;

    QModbusReply *enqueueRequest(const QModbusRequest &request, int serverAddress,
                                 const QModbusDataUnit &unit,
                                 QModbusReply::ReplyType type) override;
    bool isOpen() const override;

private:
    Q_DISABLE_COPY(QModbusTcpClient)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusTcpClient)
};
