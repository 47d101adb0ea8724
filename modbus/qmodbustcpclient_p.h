#pragma once

#include "qmodbusclient_p.h"
#include "qmodbustcp_p.h"
#include "qmodbustcpclient.h"

#include <QElapsedTimer>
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
    void onPeerClosed();
    void abortConnection(const QString &reason);
    void onReadyRead();
    // Consumes every complete frame at the start of the response buffer.
    void processResponseBuffer();
    // The answer PDU of a frame: as far as the size rules read it, or as far
    // as the frame's length says when they cannot.
    static QModbusResponse readResponse(const char *pdu, int length);

    bool writeToSocket(quint16 tId, const QModbusRequest &request, int serverAddress);
    void flushPendingWrites();
    // Ends a connection whose socket closed itself on a failed write.
    void endResetConnection();
    // Keeps a written request under its identifier until it is answered or gives up.
    QModbusReply *storeTransaction(quint16 tId, const QModbusRequest &request, int serverAddress,
                                   const QModbusDataUnit &unit, QModbusReply::ReplyType type);
    void onTransactionTimeout(quint16 tId);
    // One timer serves every transaction: it fires at the earliest deadline,
    // so a request costs no timer of its own.
    void onTransactionTimer();
    void armTransactionTimer();
    void onTimeoutChanged(int newTimeout);
    void cleanupTransactionStore();
    // An element that leaves the store no longer hears of its reply's end.
    static void release(const QModbusQueueElement &element);
    void abortOnProtocolError(const QModbusTcp::MbapHeader &header);
    // Drops the start of an answer when the transaction that timed out may own it.
    void dropUnfinishedFrame(quint16 timedOut);
    // Whether the bytes are one or more whole answers of waiting transactions, perhaps
    // followed by less than a header.
    bool startsWithAnswers(const char *bytes, qsizetype size) const;
    // Walks the frames in the response buffer; true, with the header, at the first one
    // whose protocol is not Modbus or whose length is below 2.
    bool findBrokenHeader(QModbusTcp::MbapHeader *broken) const;

    QTcpSocket *socket = nullptr;
    // Gives up a connection attempt long before the kernel would.
    QTimer *connectTimer = nullptr;
    QTimer *transactionTimer = nullptr;
    // While the answers of one arrival are handed out, the requests their
    // handlers send wait here, to leave in one write.
    bool corked = false;
    QByteArray pendingWrites;
    QTimer *flushTimer = nullptr;
    // The thread's event loop tells of each turn, and held requests leave then.
    bool loopHooked = false;
    quint64 loopTurns = 0; // turns of the thread's event loop, nested ones included
    QElapsedTimer clock;
    QByteArray responseBuffer;
    QHash<quint16, QModbusQueueElement> transactionStore;
    quint16 transactionId = 0;
};
