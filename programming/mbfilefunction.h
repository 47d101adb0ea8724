#pragma once

#include <QDeadlineTimer>
#include <QObject>
#include <QPointer>

#include "qmodbusclient.h"
#include "qmodbusrequest.h"

class QModbusReply;
class QTimer;

// One file operation of function 0x64 as a chain of requests on a Modbus client; the
// subclass builds each request and takes each answer.
class MBFileFunction : public QObject
{
    Q_OBJECT
public:
    MBFileFunction(QObject *parent, QModbusClient *client);

    virtual QModbusRequest request() = 0;
    virtual void onRequestSent();
    virtual bool processReply(const QByteArray &data);
    virtual void onFinishing();
    virtual QString errorString() const;
    virtual void setErrorString(const QString &text);
    // Data bytes of the longest answer a request may get, for the time it takes on a
    // serial line; -1 when the client's own time-out is enough.
    virtual int longestAnswerSize() const;

    bool autoDelete() const { return m_autoDelete; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    int serverAddress() const { return m_serverAddress; }
    void setServerAddress(int address) { m_serverAddress = address; }
    int errorCode() const { return m_errorCode; }

    // Ends the operation with `text` once the deadline passes, a request in flight or not.
    void setDeadline(const QDeadlineTimer &deadline, const QString &text);
    // True when the operation ended at one of its own limits rather than at the device's answer.
    bool stoppedByLimit() const { return m_stoppedByLimit; }

    void sendNext();

Q_SIGNALS:
    void complete();

protected:
    void setStoppedByLimit() { m_stoppedByLimit = true; }

private:
    void onReplyFinished();
    void onDeadline();
    void finish();
    // On a serial client: the client's time-out plus the wire time of the request and its
    // longest answer; the client's own time-out comes back when the operation ends.
    void fitTimeoutToLine(const QModbusRequest &request);

    bool m_autoDelete = false;
    QPointer<QModbusClient> m_client;
    int m_serverAddress = 0;
    QModbusReply *m_reply = nullptr;
    QString m_errorString;
    int m_errorCode = 0;
    QTimer *m_deadlineTimer = nullptr;
    QString m_deadlineText;
    bool m_stoppedByLimit = false;
    bool m_ended = false;
    int m_clientTimeout = -1;
};
