#include "vdownloader.h"

#include "programminglogging.h"

#include <QAuthenticator>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QUrl>

namespace {
int g_transferTimeout = 60000;
}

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

void VDownloader::applyProxySettings()
{
    QSettings settings;
    m_proxyMode = settings.value(QStringLiteral("proxyMode"), 0).toInt();
    m_proxyHost = settings.value(QStringLiteral("ipProxy")).toString();
    m_proxyPort = settings.value(QStringLiteral("portProxy"), 0).toInt();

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
    connect(reply, &QNetworkReply::finished, this, &VDownloader::downloadFinished);
    connect(reply, &QNetworkReply::readyRead, this, &VDownloader::downloadReadyRead);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect(this, &VDownloader::finished, &loop, &QEventLoop::quit);

    Q_EMIT downloadName(address.fileName(QUrl::FullyDecoded));
    // A reply that ended before the loop runs (a refused proxy, say) has no finished left to quit it.
    if (!reply->isFinished())
        loop.exec();
    m_reply = nullptr;
    return m_success;
}

void VDownloader::downloadReadyRead()
{
    if (m_reply)
        m_buffer.write(m_reply->readAll());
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
    if (reply->error() != QNetworkReply::NoError) {
        m_errorString = reply->errorString();
        m_success = false;
    } else {
        m_buffer.write(reply->readAll());
        m_success = true;
    }
    reply->deleteLater();
}

void VDownloader::authentication()
{
    m_errorString = tr("Необходима аутентификация в прокси");
}

void VDownloader::abort()
{
    if (m_reply)
        m_reply->abort();
    Q_EMIT finished();
}
