#include "controlexchange.h"

#include "devicefailure.h"
#include "devicehttp.h"
#include "discoverylogging.h"

#include <QHostAddress>
#include <QNetworkProxy>
#include <QRegularExpression>
#include <QTcpSocket>
#include <QTimer>

ControlExchange::ControlExchange(const QString &address, const QByteArray &authorization, const QByteArray &body,
                                 int idleMs, int totalMs, QObject *parent, quint16 port)
    : ControlExchange(address, "POST", "/control",
                      { "Authorization: " + authorization,
                        QByteArray("Content-Type: ") + DeviceHttp::FormContentType },
                      body, idleMs, totalMs, parent, port)
{
    // A status heard before the answer ended still tells what the controller did with the
    // command.
    m_wholeAnswer = false;
    m_what = "control";
}

ControlExchange::ControlExchange(const QString &address, const QByteArray &method, const QByteArray &target,
                                 const QList<QByteArray> &headers, const QByteArray &body, int idleMs, int totalMs,
                                 QObject *parent, quint16 port)
    : QObject(parent), m_address(address), m_port(port), m_socket(new QTcpSocket(this)), m_idle(new QTimer(this)),
      m_total(new QTimer(this)), m_idleMs(idleMs), m_totalMs(totalMs)
{
    m_request = method + ' ' + target + " HTTP/1.1\r\nHost: " + address.toLatin1() + "\r\n";
    for (const QByteArray &line : headers)
        m_request += line + "\r\n";
    if (!body.isEmpty() || method == "POST")
        m_request += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    m_request += "Connection: close\r\n\r\n";
    m_headLength = m_request.size();
    m_what = method + ' ' + target.left(target.indexOf('?'));
    m_bodyLength = body.size();
    m_request += body;
    // A device on the local network is reached directly.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_idle->setSingleShot(true);
    m_total->setSingleShot(true);
    // The reasons end a sentence of the page's ("Запись настроек не подтверждена: ..."): in
    // its case, and in the user's words; the system's own words go to the log.
    connect(m_idle, &QTimer::timeout, this, [this] { giveUp(DeviceFailure::silent(m_idleMs)); });
    connect(m_total, &QTimer::timeout, this, [this] { giveUp(DeviceFailure::overdue(m_totalMs)); });
    connect(m_socket, &QTcpSocket::connected, this, &ControlExchange::send);
    connect(m_socket, &QTcpSocket::bytesWritten, this, [this](qint64 bytes) {
        if (m_done)
            return;
        if (m_idleMs > 0)
            m_idle->start(m_idleMs);
        m_written += bytes;
        if (m_bodyLength > 0)
            Q_EMIT uploadProgress(qBound<qint64>(0, m_written - m_headLength, m_bodyLength), m_bodyLength);
    });
    connect(m_socket, &QTcpSocket::readyRead, this, &ControlExchange::take);
    connect(m_socket, &QTcpSocket::disconnected, this, &ControlExchange::closed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &ControlExchange::socketError);
}

ControlExchange::~ControlExchange() = default;

void ControlExchange::start()
{
    if (m_idleMs > 0)
        m_idle->start(m_idleMs);
    if (m_totalMs > 0)
        m_total->start(m_totalMs);
    // Never ends inside start: its caller has yet to learn which request this is (a name
    // that is no address fails at once).
    QMetaObject::invokeMethod(this, [this] {
        if (!m_done)
            m_socket->connectToHost(m_address, m_port);
    }, Qt::QueuedConnection);
}

void ControlExchange::abort()
{
    m_done = true;
    m_idle->stop();
    m_total->stop();
    m_socket->abort();
}

void ControlExchange::cancel()
{
    giveUp(DeviceFailure::cancelled());
}

QByteArray ControlExchange::header(const QByteArray &name) const
{
    for (const auto &[key, value] : m_headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return QByteArray();
}

void ControlExchange::send()
{
    m_connected = true;
    m_socket->write(m_request);
}

void ControlExchange::take()
{
    if (m_done)
        return;
    if (m_idleMs > 0)
        m_idle->start(m_idleMs);
    if (!takeIn())
        return;
    if (parse())
        end(m_status, m_statusText, QString());
}

bool ControlExchange::parse()
{
    static const QByteArray http("HTTP/");
    for (;;) {
        if (m_status == 0) {
            if (!m_answer.startsWith(http.left(qMin(m_answer.size(), http.size())))) {
                fail(DeviceFailure::notHttp());
                return false;
            }
            const qsizetype eol = m_answer.indexOf('\n');
            if (eol < 0)
                return false;
            static const QRegularExpression statusLine(QStringLiteral("^HTTP/\\d\\.\\d (\\d{3})(?: (.*))?$"));
            const QRegularExpressionMatch match
                    = statusLine.match(QString::fromLatin1(m_answer.left(eol)).trimmed());
            if (!match.hasMatch()) {
                fail(DeviceFailure::notHttp());
                return false;
            }
            m_status = match.captured(1).toInt();
            m_statusText = match.captured(2).trimmed();
        }
        if (m_bodyAt < 0) {
            qsizetype end = m_answer.indexOf("\r\n\r\n");
            qsizetype skip = 4;
            const qsizetype bare = m_answer.indexOf("\n\n");
            if (bare >= 0 && (end < 0 || bare < end)) {
                end = bare;
                skip = 2;
            }
            if (end < 0)
                return false;
            const QList<QByteArray> lines = m_answer.left(end).split('\n');
            m_headers.clear();
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines.at(i).trimmed();
                const qsizetype colon = line.indexOf(':');
                const QByteArray name = line.left(colon).trimmed().toLower();
                m_headers.append({ name, line.mid(colon + 1).trimmed() });
                const QByteArray value = line.mid(colon + 1).trimmed().toLower();
                if (name == "content-length")
                    m_length = value.toLongLong();
                else if (name == "transfer-encoding")
                    m_chunked = value.contains("chunked");
            }
            m_bodyAt = end + skip;
            // An interim answer (100 Continue) comes before the real one.
            if (m_status >= 100 && m_status < 200) {
                m_answer.remove(0, m_bodyAt);
                m_status = 0;
                m_statusText.clear();
                m_bodyAt = -1;
                m_length = -1;
                m_chunked = false;
                continue;
            }
        }
        const qsizetype body = m_answer.size() - m_bodyAt;
        // The last, empty chunk ends a chunked answer; the close ends it anyway.
        if (m_chunked)
            return m_answer.endsWith("\r\n0\r\n\r\n") || m_answer.mid(m_bodyAt) == "0\r\n\r\n";
        return m_length >= 0 && body >= m_length;
    }
}

bool ControlExchange::takeIn()
{
    m_answer += m_socket->readAll();
    if (m_answer.size() <= DeviceHttp::MaxAnswerBytes)
        return true;
    giveUp(DeviceFailure::tooLong(DeviceHttp::MaxAnswerBytes));
    return false;
}

void ControlExchange::closed()
{
    if (m_done)
        return;
    if (!takeIn())
        return;
    if (m_answer.isEmpty()) {
        fail(DeviceFailure::closed(false));
        return;
    }
    // An answer without a length ends with the connection.
    const bool complete = parse();
    if (m_done)
        return;
    // Cut short: its announced length, its last chunk or the end of its header never came.
    const bool cut = !complete && (m_bodyAt < 0 || m_chunked || m_length >= 0);
    if (m_status > 0 && !(m_wholeAnswer && cut))
        end(m_status, m_statusText, QString());
    else
        fail(DeviceFailure::closed(true));
}

void ControlExchange::socketError()
{
    if (m_done)
        return;
    const QAbstractSocket::SocketError error = m_socket->error();
    // Bytes that came before a reset still tell a controller that answered, not by HTTP.
    if (!takeIn())
        return;
    if (m_status == 0 && !m_answer.isEmpty()) {
        parse();
        if (m_done)
            return;
    }
    if (error == QAbstractSocket::RemoteHostClosedError) {
        // Told by closed(), which follows with what came before.
        return;
    }
    qCWarning(lcDiscovery).noquote() << m_what << "at" << m_address << "failed:" << error << m_socket->errorString();
    // What came back so far still tells an answer the controller gave.
    if (!m_wholeAnswer && m_status > 0 && m_bodyAt >= 0 && error != QAbstractSocket::ConnectionRefusedError) {
        end(m_status, m_statusText, QString());
        return;
    }
    fail(DeviceFailure::ofSocket(error, m_connected));
}

void ControlExchange::end(int status, QString statusText, const QString &reason)
{
    if (m_done)
        return;
    m_done = true;
    m_idle->stop();
    m_total->stop();
    // A status heard before a limit ended the answer still tells what the controller did.
    if (!m_wholeAnswer && status == 0 && m_status > 0 && m_bodyAt >= 0) {
        status = m_status;
        statusText = m_statusText;
    }
    if (status == 0)
        qCWarning(lcDiscovery).noquote() << m_what << "at" << m_address << "got no answer:" << reason;
    m_socket->abort();
    const QByteArray answer = m_bodyAt >= 0 ? m_answer.mid(m_bodyAt) : m_answer;
    Q_EMIT finished(status, statusText, status > 0 ? QString() : reason, answer);
}
