#pragma once

#include "filechooser.h"
#include "transport.h"

#include <QJsonArray>

class QJsonDocument;

// What the two configuration file transports share: the file chosen last, the dialog that
// asks for the next one, and reading and writing it with the same failure reports. Each of
// them does its whole job inside sync and ends it with syncEnd before sync returns.
class FileTransportBase : public Transport
{
    Q_OBJECT
    Q_PROPERTY(QString filePath READ filePath WRITE setFilePath NOTIFY lastPathChanged)
    // Why the last sync failed, with the file's own error text; empty after a success or a
    // cancelled dialog.
    Q_PROPERTY(QString errorString READ errorString)

public:
    explicit FileTransportBase(QObject *parent = nullptr) : Transport(parent) { }

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path);

Q_SIGNALS:
    void lastPathChanged();

protected:
    // Asks for a file starting at filePath and keeps the answer, empty when cancelled.
    void chooseFile(FileChooser::Mode mode, const QString &caption, const QString &filter);
    // Start path for the next dialog, kept without notice until the dialog answers.
    void presetFilePath(const QString &path) { m_filePath = path; }
    // Replaces the chosen file by bytes and ends the sync either way.
    void writeAndEnd(const QByteArray &bytes);
    // The chosen file's content; false (sync ended) when it does not open.
    bool readOrEnd(QByteArray *bytes);
    // The content as JSON; false (sync ended) when it does not parse.
    bool parseOrEnd(const QByteArray &bytes, QJsonDocument *document);
    // Stores the "value" of every entry whose "name" names a variable of the data source.
    void applyEntries(const QJsonArray &entries);
    // Ends the sync as failed with a reason the pages show. `Unread`: the chosen file holds
    // no values of ours. The others: the page gave nothing to save or to read into.
    enum class Failure { Unread, NothingToSave, NothingToRead };
    void failAndEnd(Failure failure);

private:
    QString m_filePath;
};
