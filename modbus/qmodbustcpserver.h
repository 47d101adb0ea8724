#pragma once

#include "qmodbusserver.h"

class QModbusTcpConnectionObserver;
class QModbusTcpServerPrivate;
class QTcpSocket;

// Modbus TCP server: listens on the network address and port of its connection
// parameters, accepts any number of clients and answers each request on the
// connection it came from, framed by the MBAP header.
class QModbusTcpServer : public QModbusServer
{
    Q_OBJECT
public:
    explicit QModbusTcpServer(QObject *parent = nullptr);
    ~QModbusTcpServer() override;

    // Takes ownership of the observer; an earlier one is deleted.
    void installConnectionObserver(QModbusTcpConnectionObserver *observer);

Q_SIGNALS:
    void modbusClientDisconnected(QTcpSocket *modbusClient);

protected:
    bool open() override;
    void close() override;

    QModbusResponse processRequest(const QModbusPdu &request) override;

private:
    Q_DISABLE_COPY(QModbusTcpServer)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusTcpServer)
};
