#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariantList>

class CommandsBatchFuture;
class CompletionFuture;
class DataSource;
class LoadFileFuture;
class UploadFileFuture;

// A link that moves the values of a data source's variables to and from a device or a file.
// A data source makes one per transport name that its variables' sources mention.
class Transport : public QObject
{
    Q_OBJECT

public:
    explicit Transport(QObject *parent = nullptr);

    DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DataSource *dataSource) { m_dataSource = dataSource; }

    QString errorString() const { return m_errorString; }
    void setErrorString(const QString &text) { m_errorString = text; }

    // Reads (toDevice false) or writes the named variables; the end is the data source's
    // syncEnd, emitted by the transport.
    virtual void sync(const QStringList &names, bool toDevice) = 0;
    virtual void syncStop();

    // A transport that cannot serve a request completes its object at once with an error
    // text, so that nobody waits for it for ever.
    virtual void loadFile(const QJsonObject &source, LoadFileFuture *future);
    virtual void uploadFile(const QJsonObject &source, const QByteArray &data, UploadFileFuture *future);
    virtual void commandsBatch(const QJsonObject &source, const QJsonArray &batch,
                               CommandsBatchFuture *future);

    virtual void suspend();
    virtual void resume();

    // The variables it reads again and again now; none when it polls nothing.
    virtual QStringList polledNames() const;

    // Milliseconds within which the synchronisation asked of it now ends, however badly
    // the link behaves; past them nothing is left to wait for.
    virtual int endLimit() const;
    static constexpr int DefaultEndLimit = 60000;

    // What became of each request of the last write since the last stop, in the order they
    // went out: {"kind": "coils" or "registers", "address", "first", "last", "names",
    // "outcome": "written", "refused" (the device said no), "unconfirmed" (sent, and no word
    // of the device says what became of it), "unsent" or "pending", "error"}. Empty where
    // the link writes no requests of its own.
    virtual QVariantList writeReport() const;

protected:
    // Emits the data source's syncEnd(ok).
    void endSync(bool ok);
    // Emits the data source's writeFailed on the next turn of the event loop: the value of
    // the variable did not reach the device, or (unconfirmed) it went out and no word of the
    // device says what became of it.
    void reportWriteFailed(const QString &name, const QString &errorText, bool unconfirmed = false);

private:
    void refuse(CompletionFuture *future);

    QPointer<DataSource> m_dataSource;
    QString m_errorString;
};
