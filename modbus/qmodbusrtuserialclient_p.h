#pragma once

#include "qmodbusclient_p.h"
#include "qmodbusrtuserialclient.h"

#include <QElapsedTimer>
#include <QHash>
#include <QSerialPort>
#include <QTimer>

#include <memory>

// RTU answers carry no transaction id, so what cannot be told apart is never outstanding at
// the same time. Two requests look alike when they go to the same server with the same
// function and the same answer length (QModbusClientPrivate::answerKey). A request's answers
// due are its sends less those settled; a request goes only when no other request of its
// class has answers due and no earlier queued one of its class waits, so a frame is the
// answer of the one request of its class with answers due, or of none. The same request again
// (the same server and bytes, a block polled anew) is no other: any answer of either answers
// both. Answers due last from the later of the request's last send and last answer for the
// server's lateness and half a time-out more, at least one time-out and at most ten; a
// request none of whose sends was answered keeps them for ten. An answer later than that can
// be taken for a look-alike's. A device answers in turn: once it has answered a send, no
// earlier send to it is answered any more.
class QModbusRtuSerialClientPrivate : public QModbusClientPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusRtuSerialClient)

    // A request taken by the client: queued until it is answered or given up, and remembered
    // after that while answers to its sends are due.
    struct Request
    {
        QModbusQueueElement element;
        int server = 0;
        int timeout = 0;          // T, the client's time-out when it was taken
        QByteArray adu;
        qint64 bytesWritten = 0;  // of the current send
        QList<qint64> sentAt;     // on `clock`, oldest first
        int settled = 0;          // sends answered, or passed by the answer to a later one
        qint64 lastAnswer = -1;   // on `clock`
        qint64 lateness = 0;      // its latest answer, counted from its oldest send unanswered then
        bool done = false;        // answered or given up: nothing of it goes out any more

        int due() const { return server == 0 ? 0 : int(sentAt.size()) - settled; }
    };
    using RequestPointer = std::shared_ptr<Request>;

    // What the answers of one server have shown.
    struct Server
    {
        // The latest answer's lateness, counted from the oldest send unanswered then: its
        // answers due are kept as long.
        qint64 lateness = 0;
        // The same where the answer can be told to be that send's: one send was out, or the
        // request had stopped sending. With several out it may be the latest's, the earlier
        // lost (a line that loses every other answer), and the latest's counts: a guess must
        // not lengthen the wait before every resend.
        qint64 waitLateness = 0;
    };

    void setup();
    // The port the client talks through, made its child and listened to; tests hand in a
    // stand-in that behaves like a wedged driver.
    void setSerialPort(QSerialPort *port);

    // Does what is due now: frees the line after its time-out, gives up requests that have
    // waited their last, forgets answers due that are past, and sends the next request that
    // may go; then sleeps until the next of these is due.
    void advance();
    void send(const RequestPointer &request);
    void onBytesWritten(qint64 bytes);
    void onReadyRead();
    // Takes every complete answer frame out of the response buffer.
    void processResponseBuffer();
    // A frame off the line: the answer of the one request of its class with answers due, or
    // of none.
    void takeFrame(const QByteArray &adu);
    void onError(QSerialPort::SerialPortError error);
    // The port is gone or broken: every request ends at once with the port's error, and
    // the port is closed, so that a dead handle neither holds the queue nor spins.
    void failOnPortError(QModbusDevice::Error error, const QString &text);

    // At least T, at most 10 T: the lateness and half a time-out more.
    static qint64 lateSpan(qint64 lateness, int timeout);
    // How long a request waits for an answer before it goes again or is given up.
    qint64 waitSpan(const Request &request) const;
    // Until when its answers due are kept.
    qint64 dueUntil(const Request &request) const;
    bool hasDue(const Request &request, qint64 now) const;
    static bool lookAlike(const Request &a, const Request &b);
    // The request the frame answers, or null; `earliest` gets the earliest send it can answer.
    RequestPointer answeredBy(int server, const QModbusResponse &response, qint64 now, qint64 *earliest) const;
    // The frame length at `at` in the response buffer, or -1 while it cannot be told.
    qsizetype frameLengthAt(qsizetype at) const;
    // Whether an answer of a request on its way may start at `at`: its server and function.
    bool awaitedAt(qsizetype at) const;
    // Takes the frame for the request's oldest send unsettled, and settles every send to the
    // server before `earliest`.
    void credit(Request &request, qint64 now, qint64 earliest);
    void forgetPast(qint64 now);
    void noteOnLine(QModbusDevice::IntermediateError error);

    QList<RequestPointer> requests; // in the order taken: the queue, and those remembered
    RequestPointer onLine;          // sent and within its time-out
    qint64 onLineUntil = 0;
    qint64 restUntil = 0;           // no send before this: the line rests between frames
    QHash<int, Server> servers;
    QTimer *wakeTimer = nullptr;
    QByteArray responseBuffer;
    QSerialPort *serialPort = nullptr;
    int turnaroundDelay = 100;
    // The line and settings the remembered requests went out on: a client opened again on
    // them is still owed their answers.
    QString line;
    QElapsedTimer clock;
};
