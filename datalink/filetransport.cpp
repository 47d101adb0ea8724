/*
 * Moves variable values between the data source and a configuration file the user picks, with the
 * direction flag choosing between saving and restoring. Both ways first look for a start path
 * among the variables, then open the dialog, then do the file work. Each branch ends the sync
 * exactly once, either here or inside the base class helpers.
 */
#include "filetransport.h"

#include "datalinklogging.h"
#include "datasource.h"

#include <QJsonDocument>
#include <QJsonObject>

void FileTransport::sync(const QStringList &names, bool toDevice)
{
    if (toDevice)
        save(names);
    else
        restore(names);
}

void FileTransport::save(const QStringList &names)
{
    QJsonArray entries;
    for (const QString &name : names) {
        Variable *variable = dataSource() ? dataSource()->variable(name) : nullptr;
        if (!variable)
            continue;
        entries.append(QJsonObject { { QStringLiteral("group"), variable->group() },
                                     { QStringLiteral("name"), variable->objectName() },
                                     { QStringLiteral("value"), variable->strValue() } });
        // The first path found is offered, and one kept from an earlier sync wins over it. A
        // cancelled dialog leaves the kept path empty, so the next sync asks the variables again.
        if (filePath().isEmpty())
            presetFilePath(sourcePath(name));
    }

    chooseFile(FileChooser::Save, tr("Сохранить конфигурацию"), tr("Конфигурация (*.vcfg)"));
    const QByteArray json = QJsonDocument(entries).toJson(QJsonDocument::Indented);
    // The values themselves stay out of the log.
    qCDebug(lcDataLink).noquote() << "Saving" << entries.size() << "values," << json.size() << "bytes";
    writeAndEnd(json);
}

void FileTransport::restore(const QStringList &names)
{
    for (const QString &name : names) {
        if (!filePath().isEmpty())
            break;
        presetFilePath(sourcePath(name));
    }

    chooseFile(FileChooser::Open, tr("Прочитать конфигурацию"), tr("Конфигурация (*.vcfg)"));
    QByteArray bytes;
    // On false the sync has already ended; ending it here too would announce it twice.
    if (!readOrEnd(&bytes))
        return;
    qCDebug(lcDataLink).noquote() << "Read" << bytes.size() << "bytes";
    QJsonDocument document;
    if (!parseOrEnd(bytes, &document))
        return;
    // A file of another kind that happens to be JSON brings no values: a failure to tell,
    // not a success that changed nothing.
    if (!document.isArray()) {
        failAndEnd(Failure::Unread);
        return;
    }
    // Every entry of the file counts, whatever names the sync was given.
    applyEntries(document.array());
    endSync(true);
}

QString FileTransport::sourcePath(const QString &name) const
{
    Variable *variable = dataSource() ? dataSource()->variable(name) : nullptr;
    if (!variable)
        return QString();
    // A source without "File" or "path" gives an empty string, so the callers' search goes on to
    // the next name.
    const QVariantMap source = variable->property("source").toMap();
    return source.value(QStringLiteral("File")).toMap().value(QStringLiteral("path")).toString();
}
