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

    // The element is over, answered or given up: the answers still owed to its sends keep
    // the line for themselves until they come or their quiet spell is past.
    void owe(const QModbusQueueElement &element, bool answered);
    // Whether answers are owed, forgetting them once their time is past.
    bool answersOwed();
    // Whether the head must wait for owed answers: another request's, not its own.
    bool heldOff(const QModbusQueueElement &head);
    // Bytes that arrive while answers are owed and nothing else is on the line: the
    // frames among them are the late answers, and are dropped.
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

    // A device with no transaction ids: an answer that comes after its request was given up
    // (or after a resend went out) looks like the next request's answer. After a time-out
    // the line is left quiet for as long again as the time-out, and the answers owed to the
    // sends of requests that are over are waited for and dropped; only the same request
    // may go out meanwhile, as any answer of it is as good as its own.
    struct Owed
    {
        int answers = 0;
        QByteArray adu;     // the request they answer
        qint64 until = 0;   // on `clock`: the end of the last send's quiet spell
    };
    Owed owed;
    QByteArray lateBuffer;
    // The send timer waits for the owed answers, not for the inter-frame delay.
    bool holdingOff = false;
    QElapsedTimer clock;
};
