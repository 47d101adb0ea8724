#include "filetransportbase.h"

#include "datalinklogging.h"
#include "datasource.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

void FileTransportBase::setFilePath(const QString &path)
{
    if (m_filePath == path)
        return;
    m_filePath = path;
    Q_EMIT lastPathChanged();
}

void FileTransportBase::chooseFile(FileChooser::Mode mode, const QString &caption,
                                   const QString &filter)
{
    m_filePath = FileChooser::choose(mode, caption, m_filePath, filter);
    Q_EMIT lastPathChanged();
}

void FileTransportBase::writeAndEnd(const QByteArray &bytes)
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcDataLink) << "Couldn't open save file.";
        endSync(false);
        return;
    }
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    // A full disk must not pass for a saved configuration.
    if (!written || file.error() != QFileDevice::NoError) {
        qCWarning(lcDataLink).noquote() << "Couldn't write save file." << m_filePath
                                        << file.errorString();
        endSync(false);
        return;
    }
    endSync(true);
}

bool FileTransportBase::readOrEnd(QByteArray *bytes)
{
    QFile file(m_filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDataLink) << "Could not open file:" << m_filePath << "Error:" << file.errorString();
        endSync(false);
        return false;
    }
    *bytes = file.readAll();
    return true;
}

bool FileTransportBase::parseOrEnd(const QByteArray &bytes, QJsonDocument *document)
{
    QJsonParseError error;
    *document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcDataLink).noquote() << "Couldn't parse loaded file. " + error.errorString();
        endSync(false);
        return false;
    }
    return true;
}

void FileTransportBase::applyEntries(const QJsonArray &entries)
{
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QString name = object.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            continue;
        if (Variable *variable = dataSource() ? dataSource()->variable(name) : nullptr)
            variable->setValue(object.value(QLatin1String("value")).toVariant());
    }
}
