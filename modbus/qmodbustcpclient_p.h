#pragma once

#include "qmodbusclient_p.h"
#include "qmodbustcpclient.h"

#include <QHash>
#include <QTcpSocket>
#include <QTimer>

class QModbusTcpClientPrivate : public QModbusClientPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusTcpClient)

    void setup();
    void onConnected();
    void onDisconnected();
    void onSocketError(QAbstractSocket::SocketError error);
    void onConnectTimeout();
    void onReadyRead();
    // Consumes every complete frame at the start of the response buffer.
    void processResponseBuffer();

    bool writeToSocket(quint16 tId, const QModbusRequest &request, int serverAddress);
    // Keeps a written request under its identifier until it is answered or gives up.
    QModbusReply *storeTransaction(quint16 tId, const QModbusRequest &request, int serverAddress,
                                   const QModbusDataUnit &unit, QModbusReply::ReplyType type);
    void onTransactionTimeout(quint16 tId);
    void cleanupTransactionStore();
    void abortOnProtocolError(quint16 lengthField);

    QTcpSocket *socket = nullptr;
    // Gives up a connection attempt long before the kernel would.
    QTimer *connectTimer = nullptr;
    QByteArray responseBuffer;
    QHash<quint16, QModbusQueueElement> transactionStore;
    quint16 transactionId = 0;
};
