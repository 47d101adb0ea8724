#include "qmlfileio.h"

#include "decryptconfig.h"
#include "shelllogging.h"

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

void QMLFileIo::writeFile(const QString &text, QIODevice::OpenMode mode)
{
    QFile file(m_path);
    if (!file.open(mode))
        return;
    file.write(text.toUtf8());
}

void QMLFileIo::write(const QString &text)
{
    // Written aside and renamed over the file: a write that fails half-way (disk
    // full) leaves the previous content instead of a truncated file.
    QSaveFile file(m_path);
    // Where the folder is not writable but the file is, write in place as before.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return;
    // A short write sets no error of its own and commit() does not see a failed
    // flush: compare the count and flush here.
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qCWarning(lcShell).noquote() << "Can't write" << m_path << file.errorString();
        file.cancelWriting();
        return;
    }
    if (!file.commit())
        qCWarning(lcShell).noquote() << "Can't write" << m_path << file.errorString();
}

void QMLFileIo::append(const QString &text)
{
    writeFile(text, QIODevice::WriteOnly | QIODevice::Append);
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
