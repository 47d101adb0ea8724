#pragma once

class QTcpSocket;

// Lets a host application decide which clients a Modbus TCP server lets in.
class QModbusTcpConnectionObserver
{
public:
    virtual ~QModbusTcpConnectionObserver() = default;

    // True lets the new connection in; false closes it at once.
    virtual bool acceptNewConnection(QTcpSocket *newClient) = 0;
};
