#include "qmlfileio.h"

#include "decryptconfig.h"
#include "shelllogging.h"
#include "wholewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

QMLFileIo::QMLFileIo(QObject *parent) : QObject(parent) { }

void QMLFileIo::setPath(const QString &path)
{
    m_path = path;
    Q_EMIT pathChanged(path);
}

void QMLFileIo::write(const QString &text)
{
    // Written aside and renamed over the file: a write that fails half-way (disk
    // full) leaves the previous content instead of a truncated file.
    QSaveFile file(m_path);
    // Where the folder is not writable but the file is, write in place as before.
    file.setDirectWriteFallback(true);
    // A failed write is told as a failed read is: through error.
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return;
    }
    // commit() does not see a failed flush: writeWhole flushes here.
    if (!writeWhole(file, text.toUtf8()) || !file.commit()) {
        m_error = file.errorString();
        qCWarning(lcShell).noquote() << "Can't write" << m_path << m_error;
        file.cancelWriting();
    }
}

void QMLFileIo::append(const QString &text)
{
    QFile file(m_path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || !writeWhole(file, text.toUtf8()))
        m_error = file.errorString();
}

QString QMLFileIo::readAll()
{
    return QString::fromUtf8(readBinary());
}

QByteArray QMLFileIo::readBinary()
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return QByteArray();
    }
    const QByteArray data = file.readAll();
    // An empty file is a failure for the pages too; its text is then "Unknown error".
    if (data.isEmpty())
        m_error = file.errorString();
    return data;
}

QString QMLFileIo::getFileNameByUrl(const QUrl &url)
{
    return QFileInfo(url.toString()).fileName();
}

void QMLFileIo::openFileNameReady(const QString &fileName)
{
    if (fileName.isEmpty())
        qCDebug(lcShell) << "User did not choose file";
    else
        qCDebug(lcShell).noquote() << "FileName:" << fileName;
}

QStringList QMLFileIo::getFiles(const QString &dir, const QStringList &nameFilters)
{
    // An empty text names no folder, not the working directory.
    const QDir folder(dir);
    if (dir.isEmpty() || !folder.exists())
        return QStringList();
    return folder.entryList(nameFilters, QDir::Files, QDir::Unsorted);
}

QStringList QMLFileIo::getFiles(const QString &dir)
{
    return getFiles(dir, QStringList());
}

QString QMLFileIo::getSuffics() const
{
    const QString name = QFileInfo(m_path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1);
}

QByteArray QMLFileIo::decrypto(const QByteArray &data) const
{
    return decryptConfig(data);
}
