#pragma once

#include "qmodbusclient_p.h"
#include "qmodbusrtuline.h"
#include "qmodbusrtuserialclient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSerialPort>
#include <QTimer>

// The serial port, one timer and the replies around the line's rule (QModbusRtuLine): what
// the port reads and writes goes to the rule, and what the rule says is done to the port and
// the replies.
class QModbusRtuSerialClientPrivate : public QModbusClientPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusRtuSerialClient)

    void setup();
    // The port the client talks through, made its child and listened to; tests hand in a
    // stand-in that behaves like a wedged driver.
    void setSerialPort(QSerialPort *port);

    // A wake: the line reads what came and does what is due, then the timer sleeps until it
    // says more is.
    void pump();
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    void onError(QSerialPort::SerialPortError error);
    // The port is gone or broken: every request ends at once with the port's error, and
    // the port is closed, so that a dead handle neither holds the queue nor spins.
    void failOnPortError(QModbusDevice::Error error, const QString &text);

    QModbusRtuLine line;
    QHash<QModbusRtuLine::Id, QModbusQueueElement> elements; // the requests not over
    QTimer *wakeTimer = nullptr;
    QSerialPort *serialPort = nullptr;
    int turnaroundDelay = 100;
    // The line and settings the requests went out on: a client opened again on them is
    // still owed their answers.
    QString lineName;
    QElapsedTimer clock;
    bool draining = false;
};
