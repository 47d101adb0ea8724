// Reading a controller's DUI description, with a local cache keyed by the digest the
// controller keeps beside the file.
#include "loadprojectctrl.h"

#include "loadfilefuture.h"
#include "mbfileread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString LoadProjectCtrl::duiCacheFilePath(const QByteArray &digest)
{
    const QString name = QStringLiteral("ui")
            + QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".json");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return QDir::tempPath() + QLatin1Char('/') + name;
    return dir + QLatin1Char('/')
            + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
}

void LoadProjectCtrl::readDeviceFile(const QString &name)
{
    auto *future = new LoadFileFuture(this);
    connect(future, &LoadFileFuture::complited, this, [this, future] { onDeviceFileRead(future); });

    auto *read = new MBFileRead(this, m_client, name);
    read->setAutoDelete(true);
    read->setDigestFirst(true);
    // A serial controller takes address 0 as a broadcast and never answers it.
    read->setServerAddress(m_serverAddress);

    connect(read, &MBFileRead::hashMd5Ready, this, [future](const QByteArray &digest, bool *mustReadContent) {
        // The digest is kept as hex text, which gives the 16 bytes back exactly.
        future->setDigest(QString::fromLatin1(digest.toHex()));
        QFile cache(duiCacheFilePath(digest));
        if (cache.open(QIODevice::ReadOnly)) {
            future->setData(cache.readAll());
            if (!future->data().isEmpty())
                *mustReadContent = false;
        }
    }, Qt::DirectConnection);

    connect(read, &MBFileRead::complete, this, [this, read, future] {
        if (m_stopped)
            return;
        future->setErrorString(read->errorString());
        if (read->fileName().startsWith(QLatin1String("res")) && !read->errorString().isEmpty()) {
            readDeviceFile(read->fileName().mid(3));
            future->deleteLater();
            return;
        }
        if (read->errorString().isEmpty() && !read->data().isEmpty()) {
            future->setData(read->data());
            QFile cache(duiCacheFilePath(QByteArray::fromHex(future->digest().toLatin1())));
            if (cache.open(QIODevice::WriteOnly | QIODevice::Truncate))
                cache.write(read->data());
        }
        future->setComplete();
    });
    read->sendNext();
}

void LoadProjectCtrl::onDeviceFileRead(LoadFileFuture *future)
{
    future->deleteLater();
    if (m_stopped)
        return;
    if (!future->errorString().isEmpty()) {
        reportError({ { QStringLiteral("errorDetail"), future->errorString() } });
        return;
    }
    reportEnd(QString::fromUtf8(qUncompress(future->data())));
}
