/*
 * Runs one GET request to its end inside download() and collects the body in m_buffer. Arriving
 * bytes go through downloadReadyRead(), which holds them to the size limit, and downloadFinished()
 * settles m_success and m_errorString before the loop quits. Limits broken on the way go through
 * stop(), which leaves its text in m_stopText for downloadFinished() to prefer over the reply's
 * own error. The timeouts are shared by all objects and are read when a download starts.
 */
#include "vdownloader.h"

#include "programminglogging.h"

#include <QAuthenticator>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrl>

namespace {
int g_transferTimeout = 60000;
// Project and update files are a few megabytes; a slow link moves them in a minute or two.
const int defaultDeadline = 5 * 60 * 1000;
int g_deadline = defaultDeadline;
// 67108864 bytes; a body of exactly this size still passes, since the checks use a strict
// comparison.
const qint64 bodyLimit = 64 * 1024 * 1024;
} // namespace

VDownloader::VDownloader(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this))
{
    connect(m_manager, &QNetworkAccessManager::proxyAuthenticationRequired, this, &VDownloader::authentication);
    applyProxySettings();
}

int VDownloader::transferTimeout()
{
    return g_transferTimeout;
}

void VDownloader::setTransferTimeout(int ms)
{
    g_transferTimeout = ms;
}

int VDownloader::deadline()
{
    return g_deadline;
}

void VDownloader::setDeadline(int ms)
{
    // Zero is kept, not replaced: the deadline then fires as soon as the loop runs.
    g_deadline = ms < 0 ? defaultDeadline : ms;
}

qint64 VDownloader::sizeLimit()
{
    return bodyLimit;
}

void VDownloader::applyProxySettings()
{
    QSettings settings;
    m_proxyMode = settings.value(QStringLiteral("proxyMode"), 0).toInt();
    m_proxyHost = settings.value(QStringLiteral("ipProxy")).toString();
    m_proxyPort = settings.value(QStringLiteral("portProxy"), 0).toInt();

    // Modes other than 1 and 2 keep this direct connection.
    QNetworkProxy proxy(QNetworkProxy::NoProxy);
    if (m_proxyMode == 1)
        proxy = QNetworkProxy(QNetworkProxy::DefaultProxy);
    else if (m_proxyMode == 2)
        proxy = QNetworkProxy(QNetworkProxy::Socks5Proxy, m_proxyHost, quint16(m_proxyPort & 0xFFFF));
    m_manager->setProxy(proxy);
}

QNetworkProxy VDownloader::proxy() const
{
    return m_manager->proxy();
}

bool VDownloader::download(const QString &url)
{
    m_success = false;
    m_stopText.clear();
    const QUrl address(url, QUrl::TolerantMode);
    if (!address.scheme().startsWith(QLatin1String("http"))) {
        m_errorString = tr("Ошибка адреса url. Необходимо использовать протокол http(s)");
        return false;
    }
    m_buffer.open(QIODevice::ReadWrite);

    QEventLoop loop;
    QNetworkRequest request(address);
    request.setTransferTimeout(g_transferTimeout);
    QNetworkReply *reply = m_manager->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::downloadProgress, this, &VDownloader::downloadProgress);
    // Connected before the loop's quit: slots run in connection order, so the result is settled
    // when exec() returns.
    connect(reply, &QNetworkReply::finished, this, &VDownloader::downloadFinished);
    connect(reply, &QNetworkReply::readyRead, this, &VDownloader::downloadReadyRead);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(this, &VDownloader::finished, &loop, &QEventLoop::quit);
    // A declared length over the limit ends the transfer before the body is collected; without
    // one, downloadReadyRead() does the counting.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && declared > bodyLimit)
            stop(tr("Файл слишком большой"));
    });
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { stop(tr("Превышено время загрузки файла")); });
    deadline.start(g_deadline);

    Q_EMIT downloadName(address.fileName(QUrl::FullyDecoded));
    // A reply that ended before the loop runs (a refused proxy, say) has no finished left to quit it.
    if (!reply->isFinished())
        loop.exec();
    // From here a late abort() finds no reply to act on.
    m_reply = nullptr;
    return m_success;
}

void VDownloader::downloadReadyRead()
{
    if (!m_reply)
        return;
    // Counted before writing: with 60 MiB stored and 5 MiB waiting, the transfer stops and the
    // buffer stays at 60 MiB.
    if (m_buffer.size() + m_reply->bytesAvailable() > bodyLimit) {
        stop(tr("Файл слишком большой"));
        return;
    }
    m_buffer.write(m_reply->readAll());
}

void VDownloader::stop(const QString &text)
{
    // The first reason wins; a later one does not replace its text.
    if (!m_reply || !m_stopText.isEmpty())
        return;
    // Set before the abort, which emits the reply's finished at once and so runs
    // downloadFinished() inside this call.
    m_stopText = text;
    m_reply->abort();
}

void VDownloader::downloadProgress(qint64 bytesReceived, qint64 bytesTotal)
{
    qDebug() << "downloadProgress" << bytesReceived << bytesTotal;
    Q_EMIT progress(bytesReceived, bytesTotal);
}

void VDownloader::downloadFinished()
{
    qDebug() << "downloadFinished";
    Q_EMIT progress(0, 0);
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        reply = m_reply;
    if (!reply)
        return;
    // A cancelled or stalled transfer holds only part of the file: never a success.
    if (m_stopText.isEmpty() && reply->error() == QNetworkReply::NoError
        && m_buffer.size() + reply->bytesAvailable() > bodyLimit)
        m_stopText = tr("Файл слишком большой");
    if (!m_stopText.isEmpty()) {
        m_errorString = m_stopText;
        m_success = false;
        // QBuffer refuses setData() while open, so it is closed first.
        m_buffer.close();
        m_buffer.setData(QByteArray());
    } else if (reply->error() != QNetworkReply::NoError) {
        m_errorString = reply->errorString();
        m_success = false;
    } else {
        // Takes what arrived after the last readyRead; the size check above has already counted
        // it.
        m_buffer.write(reply->readAll());
        m_success = true;
    }
    // Deferred, because the reply may still be emitting the signal that led here.
    reply->deleteLater();
}

void VDownloader::authentication()
{
    m_errorString = tr("Необходима аутентификация в прокси");
}

void VDownloader::abort()
{
    // m_stopText stays empty here, so the error shown is the reply's own text for a cancelled
    // operation.
    if (m_reply)
        m_reply->abort();
    Q_EMIT finished();
}
