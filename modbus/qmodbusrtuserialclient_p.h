#pragma once

#include "qmodbusclient_p.h"
#include "qmodbusrtuserialclient.h"
#include "timer_p.h"

#include <QElapsedTimer>
#include <QQueue>
#include <QSerialPort>
#include <QTimer>

class QModbusRtuSerialClientPrivate : public QModbusClientPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusRtuSerialClient)

    enum TransferState {
        Idle,
        Waiting,    // a send is scheduled or a request is on the line
        Processing, // an answer or a broadcast completion is being delivered
    };

    void setup();
    // The port the client talks through, made its child and listened to; tests hand in a
    // stand-in that behaves like a wedged driver.
    void setSerialPort(QSerialPort *port);
    void scheduleNextRequest(int delay);
    void processQueue();

    // The head's time-out: the client's, or longer while an answer of it is due later.
    void startResponseTimer(QModbusQueueElement &head);
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    // Looks for one complete answer frame at the start of the response buffer.
    void processResponseBuffer();
    void onResponseTimeout(int timerId);
    void onError(QSerialPort::SerialPortError error);
    // The port is gone or broken: every request ends at once with the port's error, and
    // the port is closed, so that a dead handle neither holds the queue nor spins.
    void failOnPortError(QModbusDevice::Error error, const QString &text);

    bool canMatchRequestAndResponse(const QModbusResponse &response, int sendingServer) const;

    // The element is over, answered or given up: its sends that no answer was taken for
    // are owed their answers; `answered` of them (the oldest) had theirs.
    void owe(const QModbusQueueElement &element, int answered);
    // The oldest owed send that the frame could answer (its server, its function, an
    // answer that fits it), or -1.
    int owedIndexFor(const QModbusResponse &response, int server);
    // The owed send at index had its answer; those sent before it to the same server
    // never will, as a device answers in turn.
    void takeOwed(int index);
    // Forgets owed sends older than the memory of the line, once it has been as quiet.
    void forgetOldOwed();
    // Bytes that arrive while no request is on the line: the frames among them are late
    // answers of owed sends, and are dropped.
    void takeLateBytes(const QByteArray &bytes);
    void forgetOwed();
    // Whether the buffer starts as the head's answer would: its server, its code.
    bool beginsHeadAnswer() const;

    TransferState transferState = Idle;
    QModbusRtu::Timer *responseTimer = nullptr;
    QTimer *sendTimer = nullptr;
    QByteArray responseBuffer;
    QElapsedTimer lastArrival; // bytes before a pause belong to no frame after it
    QQueue<QModbusQueueElement> queue;
    QSerialPort *serialPort = nullptr;
    int turnaroundDelay = 100;

    // A device with no transaction ids: an answer that comes after its request was given up,
    // or after a resend went out, looks like the answer of the request on the line. Every
    // send that went unanswered is owed its answer until the line has been quiet for ten
    // time-outs after it: a device that queues its late answers sends the last of them long
    // after its send, but never falls silent before. A frame is taken for the oldest owed send
    // it could answer, and only a frame that no owed send of another request could have
    // brought answers the request on the line. Its own earlier sends' answers are as good as
    // its own.
    static constexpr int OwedMemoryTimeouts = 10;
    // A line that never falls quiet (a dead server polled beside a live one) holds no more.
    static constexpr qsizetype OwedMostSends = 256;
    struct OwedSend
    {
        QByteArray adu;         // the request as sent
        QModbusRequest request; // its PDU
        qint64 at = 0;          // on `clock`: when it went on the line
    };
    QList<OwedSend> owed; // oldest first
    qint64 heardAt = -1;  // on `clock`: when bytes last came
    QByteArray lateBuffer;
    // The line and settings the owed sends went out on: a client opened again on them still
    // owes them.
    QString owedLine;
    QElapsedTimer clock;
};
