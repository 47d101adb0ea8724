// Reading a controller's DUI description, with a local cache keyed by the digest the
// controller keeps beside the file. The file comes from whatever answers at the device's
// address: it is checked against its digest and unpacked within limits before it is kept
// or shown.
#include "loadprojectctrl.h"

#include "devicefilecheck.h"
#include "loadfilefuture.h"
#include "mbfileread.h"
#include "programminglogging.h"
#include "wholewrite.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {
// The whole read, the fall-back to the root file included. A large description over a slow
// serial line takes minutes; a device that trickles blocks for ever must not hold the page.
const int deviceFileDeadlineMs = 10 * 60 * 1000;
int g_deviceFileDeadlineMs = deviceFileDeadlineMs;
} // namespace

void LoadProjectCtrl::setDeviceFileDeadline(int ms)
{
    g_deviceFileDeadlineMs = ms < 0 ? deviceFileDeadlineMs : ms;
}

QString LoadProjectCtrl::duiCacheFilePath(const QByteArray &digest)
{
    const QString name = QStringLiteral("ui")
            + QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".json");
    // Without a folder of the program's own there is no cache: a shared temporary folder
    // would let anyone on the machine plant a description.
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty())
        return QString();
    return dir + QLatin1Char('/')
            + QString::fromLatin1(QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool LoadProjectCtrl::readCachedFile(const QString &name, const QByteArray &digest)
{
    const QString path = duiCacheFilePath(digest);
    if (path.isEmpty())
        return false;
    QFile cache(path);
    if (!cache.exists())
        return false;
    QString problem;
    if (cache.size() > DeviceFile::sizeLimit) {
        problem = QStringLiteral("too large");
    } else if (!cache.open(QIODevice::ReadOnly)) {
        qCWarning(lcProgramming).noquote() << "DUI cache" << path << "does not open:" << cache.errorString();
        return false;
    } else {
        QByteArray text;
        problem = DeviceFile::check(name, cache.readAll(), digest, &text);
        if (problem.isEmpty()) {
            m_deviceFileText = text;
            m_deviceFileCached = true;
            return true;
        }
        cache.close();
    }
    // Half a file from a crash, a full disk or a foreign hand: the device is asked instead.
    qCWarning(lcProgramming).noquote() << "DUI cache" << path << "removed:" << problem;
    if (!cache.remove())
        qCWarning(lcProgramming).noquote() << "DUI cache" << path << "not removed:" << cache.errorString();
    return false;
}

void LoadProjectCtrl::writeCachedFile(const QByteArray &content, const QByteArray &digest)
{
    const QString path = duiCacheFilePath(digest);
    if (path.isEmpty())
        return;
    if (!QDir().mkpath(QFileInfo(path).path())) {
        qCWarning(lcProgramming).noquote() << "DUI cache folder" << QFileInfo(path).path() << "not made";
        return;
    }
    // The entry appears whole or not at all.
    QSaveFile cache(path);
    if (!cache.open(QIODevice::WriteOnly) || !writeWhole(cache, content) || !cache.commit()) {
        qCWarning(lcProgramming).noquote() << "DUI cache" << path << "not written:" << cache.errorString();
        cache.cancelWriting();
    }
}

void LoadProjectCtrl::readDeviceDescription()
{
    m_deviceFileDeadline = QDeadlineTimer(g_deviceFileDeadlineMs);
    m_firstReadError.clear();
    readDeviceFile(QStringLiteral("res/ui.json"));
}

void LoadProjectCtrl::readDeviceFile(const QString &name)
{
    m_deviceFileCached = false;
    m_deviceFileText.clear();
    auto *future = new LoadFileFuture(this);
    connect(future, &LoadFileFuture::complited, this, [this, future] { onDeviceFileRead(future); });

    auto *read = new MBFileRead(this, m_client, name);
    read->setAutoDelete(true);
    read->setDigestFirst(true);
    read->setSizeLimit(DeviceFile::sizeLimit);
    if (!m_deviceFileDeadline.isForever())
        read->setDeadline(m_deviceFileDeadline, MBFileRead::tr("Превышено время чтения файла %1").arg(name));
    // A serial controller takes address 0 as a broadcast and never answers it.
    read->setServerAddress(m_serverAddress);

    connect(read, &MBFileRead::hashMd5Ready, this, [this, name, future](const QByteArray &digest, bool *mustReadContent) {
        // The digest is kept as hex text, which gives the 16 bytes back exactly.
        future->setDigest(QString::fromLatin1(digest.toHex()));
        if (readCachedFile(name, digest))
            *mustReadContent = false;
    }, Qt::DirectConnection);

    connect(read, &MBFileRead::complete, this, [this, read, name, future] {
        if (over())
            return;
        QString error = read->errorString();
        // Only a file the device does not have sends the read to the root file; a file
        // that broke a limit would do the same there.
        if (name.startsWith(QLatin1String("res")) && !error.isEmpty() && !read->stoppedByLimit()) {
            m_firstReadError = error;
            readDeviceFile(name.mid(3));
            future->deleteLater();
            return;
        }
        // The root file is only where older controllers keep it: when the device has none,
        // what stopped the first read (a time-out, a broken answer) is what went wrong.
        if (!error.isEmpty() && !m_firstReadError.isEmpty() && read->errorCode() == QModbusDevice::ProtocolError)
            error = m_firstReadError;
        const bool fromDevice = error.isEmpty() && !m_deviceFileCached;
        if (fromDevice) {
            const QByteArray digest = QByteArray::fromHex(future->digest().toLatin1());
            QByteArray text;
            error = DeviceFile::check(name, read->data(), digest, &text);
            if (error.isEmpty()) {
                m_deviceFileText = text;
                future->setData(read->data());
                writeCachedFile(read->data(), digest);
            } else {
                qCWarning(lcProgramming).noquote() << "Device file" << name << "refused:" << error;
            }
        }
        future->setErrorString(error);
        future->setComplete();
    });
    read->sendNext();
}

void LoadProjectCtrl::onDeviceFileRead(LoadFileFuture *future)
{
    future->deleteLater();
    if (over())
        return;
    if (!future->errorString().isEmpty()) {
        reportError({ { QStringLiteral("errorDetail"), future->errorString() } });
        return;
    }
    reportEnd(QString::fromUtf8(m_deviceFileText));
}
