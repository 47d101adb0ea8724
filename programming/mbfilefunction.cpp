/*
 * Runs a file operation as a chain of requests: sendNext() asks the subclass for a request and
 * sends it, onReplyFinished() hands the answer to processReply() and calls sendNext() again. An
 * invalid request ends the chain normally; a failed send, a bad answer or the deadline ends it
 * with an error text. These ways out meet in finish(), which restores the client's time-out and
 * emits complete() once.
 */
#include "mbfilefunction.h"

#include "qmodbusreply.h"
#include "qmodbusrtuserialclient.h"

#include <QCoreApplication>

#include <QDebug>
#include <QTimer>

#include <limits>

MBFileFunction::MBFileFunction(QObject *parent, QModbusClient *client) : QObject(parent), m_client(client) { }

void MBFileFunction::onRequestSent() { }

bool MBFileFunction::processReply(const QByteArray &data)
{
    Q_UNUSED(data);
    return true;
}

void MBFileFunction::onFinishing() { }

QString MBFileFunction::errorString() const
{
    return m_errorString;
}

void MBFileFunction::setErrorString(const QString &text)
{
    m_errorString = text;
    qDebug() << "QMBFunction::setErrorString" << text;
}

int MBFileFunction::longestAnswerSize() const
{
    return -1;
}

void MBFileFunction::fitTimeoutToLine(const QModbusRequest &request)
{
    // The cast yields null for a client that is not serial and for one already destroyed; both
    // keep their time-out.
    auto *serial = qobject_cast<QModbusRtuSerialClient *>(m_client.data());
    const int answerData = longestAnswerSize();
    if (!serial || answerData < 0)
        return;
    // Saved on the first request only. Later the client already holds a stretched value, and
    // reading it again would make the time-out grow with each block.
    if (m_clientTimeout < 0)
        m_clientTimeout = serial->timeout();
    const int baudRate = serial->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt();
    // Address, code, data, CRC. A block of 4 KiB takes 4.7 s at 9600 baud, longer than
    // any answer time a client is given.
    const int requestAdu = 2 + int(request.dataSize()) + 2;
    const int answerAdu = 2 + answerData + 2;
    serial->setTimeout(QModbusRtuSerialClient::responseTimeout(baudRate, requestAdu, answerAdu, m_clientTimeout));
}

// May be called again: the one timer is restarted with the new deadline and text, and a deadline
// that lasts forever stops it.
void MBFileFunction::setDeadline(const QDeadlineTimer &deadline, const QString &text)
{
    m_deadlineText = text;
    if (!m_deadlineTimer) {
        m_deadlineTimer = new QTimer(this);
        m_deadlineTimer->setSingleShot(true);
        connect(m_deadlineTimer, &QTimer::timeout, this, &MBFileFunction::onDeadline);
    }
    if (deadline.isForever()) {
        m_deadlineTimer->stop();
        return;
    }
    // QTimer takes an int, so the remaining time is clamped: a deadline already past gives 0 and
    // fires from the event loop, not inside this call.
    m_deadlineTimer->start(int(qBound(qint64(0), deadline.remainingTime(), qint64(std::numeric_limits<int>::max()))));
}

void MBFileFunction::onDeadline()
{
    if (m_ended)
        return;
    // The answer in flight, if it ever comes, is nobody's business any more.
    if (QModbusReply *reply = m_reply) {
        // Cleared first because an onReplyFinished() queued by sendNext() is not undone by the
        // disconnect; it then finds null and returns.
        m_reply = nullptr;
        disconnect(reply, nullptr, this, nullptr);
        if (reply->isFinished())
            reply->deleteLater();
        else
            connect(reply, &QModbusReply::finished, reply, &QObject::deleteLater);
    }
    m_stoppedByLimit = true;
    setErrorString(m_deadlineText);
    onFinishing();
    finish();
}

void MBFileFunction::finish()
{
    if (m_ended)
        return;
    // Set before complete() is emitted, so a receiver that leads back here cannot end the
    // operation twice. The time-out is restored before the signal too, leaving the client ready
    // for a next operation.
    m_ended = true;
    if (m_deadlineTimer)
        m_deadlineTimer->stop();
    if (m_clientTimeout >= 0 && m_client)
        m_client->setTimeout(m_clientTimeout);
    Q_EMIT complete();
    if (m_autoDelete)
        deleteLater();
}

void MBFileFunction::sendNext()
{
    if (!m_client) {
        setErrorString(QStringLiteral("Closed port"));
        finish();
        return;
    }
    // request() is subclass code, so the client is checked again after it.
    const QModbusRequest next = request();
    if (!next.isValid() || !m_client) {
        finish();
        return;
    }
    fitTimeoutToLine(next);
    m_reply = m_client->sendRawRequest(next, m_serverAddress);
    if (!m_reply) {
        // No reply object means no handler would ever run: end the read here.
        m_errorCode = m_client->error();
        setErrorString(m_client->errorString());
        onFinishing();
        finish();
        return;
    }
    // A reply that has already finished will not signal again, so its handler is queued;
    // onRequestSent() thus still runs before the answer is handled.
    if (m_reply->isFinished())
        QTimer::singleShot(0, this, &MBFileFunction::onReplyFinished);
    else
        connect(m_reply, &QModbusReply::finished, this, &MBFileFunction::onReplyFinished);
    onRequestSent();
}

void MBFileFunction::onReplyFinished()
{
    QModbusReply *reply = m_reply;
    m_reply = nullptr;
    if (!reply)
        return;
    const QByteArray data = reply->rawResult().data();
    if (reply->error() != QModbusDevice::NoError || !processReply(data)) {
        // When the subclass rejected an otherwise good answer, the reply has no text of its own
        // and the one set in processReply() stays.
        if (!reply->errorString().isEmpty()) {
            m_errorCode = reply->error();
            QString text = reply->errorString();
            if (reply->error() == QModbusDevice::ProtocolError) {
                // The first exception byte is read as signed, so 0x02 shows as 2 and 0xFE as -2;
                // 255 stands in when there is none.
                const int code = reply->rawResult().isException() && !data.isEmpty() ? int(qint8(data.at(0))) : 255;
                text = QCoreApplication::translate("MBFileFunction", "Устройство вернуло ошибку %1").arg(code);
            }
            setErrorString(text);
        }
        onFinishing();
        reply->deleteLater();
        finish();
        return;
    }
    reply->deleteLater();
    sendNext();
}
