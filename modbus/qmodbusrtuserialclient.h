#pragma once

#include "qmodbusclient.h"

#include <QSerialPort>

class QModbusRtuSerialClientPrivate;

// Modbus RTU client on a serial line: one request on the line at a time, the end of an
// answer found by the size rules, CRC checked, retries on time-out. Which request an answer
// is taken for is the line's rule (QModbusRtuLine).
class QModbusRtuSerialClient : public QModbusClient
{
    Q_OBJECT
public:
    // The longest a request waits for its answer, in time-outs, where its server answers late.
    static constexpr int LongestWaitTimeouts = 10;

    explicit QModbusRtuSerialClient(QObject *parent = nullptr);
    ~QModbusRtuSerialClient() override;

    // Milliseconds of rest on the line between an answer or time-out and the next send.
    int interFrameDelay() const;
    // Milliseconds after a broadcast before the next send.
    int turnaroundDelay() const;

    // Response time-out of a request on a serial line: the device's own answer time plus the
    // time the request and its longest answer take on the wire at that baud rate, each
    // character 11 bits. At 115200 baud that is within a few milliseconds of the answer time.
    static int responseTimeout(int baudRate, int requestAduBytes, int answerAduBytes, int answerTimeMs);

    // How long a request to `server` now waits for its answer before it goes again or is
    // given up: a time-out, or longer where the server has answered late.
    int answerWait(int server) const;

    // The port's own kind of its last failure (an open refused, a read that failed): the
    // client's error says only that the connection failed.
    QSerialPort::SerialPortError portError() const;

Q_SIGNALS:
    // Every byte read from the line as it comes, whatever becomes of it: a device search
    // watches the line for answers that no request awaits any more.
    void bytesReceived(const QByteArray &bytes);

protected:
    bool open() override;
    void close() override;

    QModbusReply *enqueueRequest(const QModbusRequest &request, int serverAddress,
                                 const QModbusDataUnit &unit,
                                 QModbusReply::ReplyType type) override;
    bool isOpen() const override;

private:
    Q_DISABLE_COPY(QModbusRtuSerialClient)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusRtuSerialClient)
};
