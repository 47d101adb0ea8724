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
};
