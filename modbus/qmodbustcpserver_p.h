#pragma once

#include "qmodbusserver_p.h"
#include "qmodbustcp_p.h"
#include "qmodbustcpconnectionobserver.h"
#include "qmodbustcpserver.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class QModbusTcpServerPrivate : public QModbusServerPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusTcpServer)

    // The most a length field may count: unit identifier, function code and the
    // largest data a request can carry.
    static constexpr int MaximumLength = 2 + QModbusPdu::MaximumDataSize;

    struct Frame
    {
        enum Status {
            Incomplete, // wait for more bytes
            Broken,     // the length field cannot be right: the stream is lost
            Complete,
        };
        QModbusTcp::MbapHeader header;
        QModbusRequest request;
        int size = 0; // bytes to take off the buffer
    };
    // Looks at the front of a connection's buffer; a complete frame always
    // takes at least a header and a function code.
    static Frame::Status readFrame(const QByteArray &buffer, Frame *frame);

    // Answers a client may leave unread before its requests are read no more;
    // past this its own TCP window holds it back, not our memory.
    static constexpr qint64 MaximumPendingAnswers = 64 * 1024;

    struct Connection
    {
        QByteArray buffer; // received, not yet answered
        bool paused = false; // waiting for its answers to drain
    };

    void setup();
    void onNewConnection();
    void onAcceptError(QAbstractSocket::SocketError error);
    // Reads what the socket holds, unless the client is behind with its answers.
    void readConnection(QTcpSocket *socket, Connection &connection);
    // Answers every complete frame at the front of the connection's buffer,
    // until too many answers wait to be sent.
    void processBuffer(QTcpSocket *socket, Connection &connection);
    // The answer to one frame, or nothing when it is for another unit.
    bool answerFrame(const Frame &frame, QByteArray *answer);

    QTcpServer *tcpServer = nullptr;
    std::unique_ptr<QModbusTcpConnectionObserver> observer;
};
