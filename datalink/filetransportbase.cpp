/*
 * Supplies the steps from which a file sync is built: ask for a path, then write it, or read,
 * parse and apply it. The steps share the chosen path and the error text, so chooseFile has to run
 * first. A helper that returns false has already ended the sync, and its caller must return at
 * once; after applyEntries the caller still has to end it.
 */
#include "filetransportbase.h"

#include "datalinklogging.h"
#include "datasource.h"
#include "wholewrite.h"

#include <QFile>
#include <QSaveFile>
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
    // Cleared before the dialog, so that a cancel, which sets no text of its own, does not show
    // the reason of an earlier failure.
    setErrorString(QString());
    m_filePath = FileChooser::choose(mode, caption, m_filePath, filter);
    // Emitted even when the answer equals the old path, since presetFilePath may have changed it
    // without notice.
    Q_EMIT lastPathChanged();
}

void FileTransportBase::writeAndEnd(const QByteArray &bytes)
{
    // The old configuration stays whole until the new one is: a full disk or a crash
    // mid-write must not leave half a file in its place.
    QSaveFile file(m_filePath);
    // QSaveFile opens without a name too: a cancelled dialog is caught here.
    if (m_filePath.isEmpty()) {
        qCWarning(lcDataLink) << "Couldn't open save file.";
        // A cancel ends as failed but with an empty error text, which is how it differs from a
        // real failure.
        endSync(false);
        return;
    }
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcDataLink) << "Couldn't open save file.";
        setErrorString(tr("Не удалось сохранить файл %1: %2").arg(m_filePath, file.errorString()));
        endSync(false);
        return;
    }
    // Qt 6.4's commit() misses a failure of its own final flush, so flush first.
    if (!writeWhole(file, bytes) || !file.commit()) {
        qCWarning(lcDataLink).noquote() << "Couldn't write save file." << m_filePath
                                        << file.errorString();
        setErrorString(tr("Не удалось сохранить файл %1: %2").arg(m_filePath, file.errorString()));
        file.cancelWriting();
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
        // An empty path means the dialog was cancelled: QFile does not open without a name, and
        // there is no failure to explain.
        if (!m_filePath.isEmpty())
            setErrorString(tr("Не удалось прочитать файл %1: %2").arg(m_filePath, file.errorString()));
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
    // An empty file also lands here, as it is not valid JSON.
    if (error.error != QJsonParseError::NoError) {
        qCWarning(lcDataLink).noquote() << "Couldn't parse loaded file. " + error.errorString();
        setErrorString(tr("Не удалось разобрать файл %1: %2").arg(m_filePath, error.errorString()));
        endSync(false);
        return false;
    }
    return true;
}

void FileTransportBase::applyEntries(const QJsonArray &entries)
{
    // Entries are applied in file order, so of two with the same name the later one wins. An entry
    // that is not an object yields an empty name and is skipped, as is a name the data source does
    // not know. The "group" is not compared.
    for (const QJsonValue &entry : entries) {
        const QJsonObject object = entry.toObject();
        const QString name = object.value(QLatin1String("name")).toString();
        if (name.isEmpty())
            continue;
        if (Variable *variable = dataSource() ? dataSource()->variable(name) : nullptr)
            variable->setValue(object.value(QLatin1String("value")).toVariant());
    }
}

void FileTransportBase::failAndEnd(Failure failure)
{
    switch (failure) {
    case Failure::Unread:
        qCWarning(lcDataLink).noquote() << "No values in the loaded file" << m_filePath;
        setErrorString(tr("Не удалось разобрать файл %1: %2").arg(m_filePath, tr("в нём нет значений настроек")));
        break;
    case Failure::NothingToSave:
        setErrorString(tr("Не удалось сохранить конфигурацию: описание устройства не содержит значений настроек"));
        break;
    case Failure::NothingToRead:
        setErrorString(tr("Не удалось прочитать конфигурацию: описание устройства не загружено"));
        break;
    }
    endSync(false);
}
