#pragma once

#include <QObject>
#include <QPointer>

#include "qmodbusclient.h"
#include "qmodbusrequest.h"

class QModbusReply;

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

    bool autoDelete() const { return m_autoDelete; }
    void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
    int serverAddress() const { return m_serverAddress; }
    void setServerAddress(int address) { m_serverAddress = address; }
    int errorCode() const { return m_errorCode; }

    void sendNext();

Q_SIGNALS:
    void complete();

private:
    void onReplyFinished();
    void finish();

    bool m_autoDelete = false;
    QPointer<QModbusClient> m_client;
    int m_serverAddress = 0;
    QModbusReply *m_reply = nullptr;
    QString m_errorString;
    int m_errorCode = 0;
};
