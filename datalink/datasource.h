#pragma once

#include "commandsbatchfuture.h"
#include "loadfilefuture.h"
#include "transport.h"
#include "uploadfilefuture.h"
#include "variable.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QVariant>
#include <functional>

// Binds named device variables to the pages and to the device links (context property DATA).
// It keeps the variables of one data description, makes one transport per transport name
// their sources mention, and runs synchronisations, stops and file requests through them.
class DataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap vars READ vars)
    Q_PROPERTY(QVariantList varList READ varList)
    Q_PROPERTY(bool isSuspend READ isSuspend WRITE setIsSuspend NOTIFY suspendChanged)
    // The name of the transport whose end syncEnd announces now; empty outside such an
    // announcement. syncEnd itself says nothing of who ended: a page that waits for the
    // end of a file transfer must not take the end of a Modbus exchange for it.
    Q_PROPERTY(QString endingTransport READ endingTransport)

public:
    // Makes a transport whose parent is the given data source.
    using TransportFactory = std::function<Transport *(DataSource *)>;

    explicit DataSource(QObject *parent = nullptr);

    QVariantMap vars() const;
    QVariantList varList() const;
    QList<Variable *> variables() const { return m_variables; }

    bool isSuspend() const { return m_isSuspend; }
    QString endingTransport() const { return m_endingTransport; }

    // Announces the end of a transport's synchronisation: syncEnd(ok), with endingTransport
    // naming it meanwhile.
    void announceEnd(Transport *transport, bool ok);
    void announceEnd(const QString &sourceId, bool ok);
    void setIsSuspend(bool suspended);

    // The "dui" transport lives with the device registry it reads, in the library above this
    // one; that library installs its maker here. Until then a "dui" source makes no transport.
    static void setDuiTransportFactory(const TransportFactory &factory);

    // Seam: replaces or adds the factory of one transport name (an empty factory removes it).
    void setTransportFactory(const QString &name, const TransportFactory &factory);
    Transport *transport(const QString &name) const { return m_transports.value(name); }

    Q_INVOKABLE Variable *variable(const QString &name) const;
    Q_INVOKABLE void clear();
    Q_INVOKABLE bool appendFromObj(const QVariantMap &obj);
    Q_INVOKABLE bool loadFromObj(const QVariantMap &obj);
    Q_INVOKABLE void removeFromObj(const QVariantMap &obj);

    Q_INVOKABLE QString calcHash(const QVariant &groupOrVarNames = QVariant()) const;
    // Why the named variables (all when none are named) cannot be written: the first of them
    // whose last value given was refused, "name: reason"; empty when none was. Sent, such a
    // variable would carry its old value.
    Q_INVOKABLE QString refusal(const QVariant &groupOrVarNames = QVariant()) const;

    // Each transport named ends the synchronisation with syncEnd; one that is missing ends
    // it at once as failed, and the result is false.
    Q_INVOKABLE bool sync(const QString &direction = QStringLiteral("from"),
                          const QVariant &sourceIds = QVariant(),
                          const QVariant &groupOrVarNames = QVariant());
    Q_INVOKABLE bool syncTo(const QVariant &sourceIds = QVariant(),
                            const QVariant &groupOrVarNames = QVariant());
    Q_INVOKABLE bool syncFrom(const QVariant &sourceIds = QVariant(),
                              const QVariant &groupOrVarNames = QVariant());
    Q_INVOKABLE void syncStop(const QVariant &sourceIds = QVariant());
    Q_INVOKABLE void suspend();
    Q_INVOKABLE void resume();
    // The variables that the transport of that name reads again and again now, so that a
    // page that stopped its polling can start the same reads again.
    Q_INVOKABLE QStringList polledNames(const QString &sourceId) const;
    // Milliseconds within which the synchronisation asked of these transports (all when
    // absent) ends at the latest; the longest of theirs.
    Q_INVOKABLE int endLimit(const QVariant &sourceIds = QVariant()) const;
    // Ends now, as failed, the synchronisation of these transports (all when absent) that
    // did not end within limitMs: each is stopped, so that no end of it comes later for
    // someone else, its error text says why, and syncEnd(false) is announced for it.
    Q_INVOKABLE void endOverdue(const QVariant &sourceIds, int limitMs);
    // What became of each request of the last write through that transport since its last
    // stop (Transport::writeReport): the pages say from it what the device took.
    Q_INVOKABLE QVariantList writeReport(const QString &sourceId) const;

    Q_INVOKABLE QVariant getTransport(const QString &sourceId) const;

    Q_INVOKABLE LoadFileFuture *loadFile(const QVariantMap &source);
    Q_INVOKABLE UploadFileFuture *uploadFile(const QVariantMap &source,
                                             const QByteArray &data = QByteArray());
    Q_INVOKABLE CommandsBatchFuture *commandsBatch(const QVariantMap &source,
                                                   const QVariantList &batch = QVariantList());

Q_SIGNALS:
    void dataChanged(const QString &varId, const QVariant &newValue);
    void syncEnd(bool ok);
    // A transport's synchronisation was stopped (syncStop, suspend, clear): what it had
    // not finished ends without a syncEnd.
    void syncStopped(const QString &sourceId);
    // A write of the variable failed: also while polling, when no syncEnd tells of it.
    // Unconfirmed: it went out, and the device may have taken it without a word.
    void writeFailed(const QString &varId, const QString &errorText, bool unconfirmed);
    void suspendChanged();

private:
    QStringList transportIds(const QVariant &sourceIds) const;
    QStringList selectNames(const QVariant &groupOrVarNames, bool textOnly) const;
    // The transport that the first key of source names, or none after completing future
    // with the reason.
    Transport *requestTransport(const QVariantMap &source, CompletionFuture *future,
                                const char *request) const;
    void ensureTransports(const Variable *variable);
    void sortVariables();

    QMap<QString, TransportFactory> m_factories;
    QList<Variable *> m_variables;
    QMap<QString, Transport *> m_transports;
    bool m_isSuspend = false;
    QString m_endingTransport;
};
