/*
 * Gives a link its fallback behaviour: a concrete transport has to supply only sync(), while
 * stopping, suspending and resuming do nothing here, and the polled names and the write report
 * come back empty. File and batch requests end at once through refuse(). The end of a
 * synchronisation goes to the data source directly, a failed write through the event loop.
 */
#include "transport.h"

#include "commandsbatchfuture.h"
#include "datasource.h"
#include "loadfilefuture.h"
#include "uploadfilefuture.h"

Transport::Transport(QObject *parent) : QObject(parent) { }

void Transport::syncStop() { }

void Transport::loadFile(const QJsonObject &, LoadFileFuture *future)
{
    refuse(future);
}

void Transport::uploadFile(const QJsonObject &, const QByteArray &, UploadFileFuture *future)
{
    refuse(future);
}

void Transport::commandsBatch(const QJsonObject &, const QJsonArray &, CommandsBatchFuture *future)
{
    refuse(future);
}

void Transport::suspend() { }

void Transport::resume() { }

QStringList Transport::polledNames() const
{
    return {};
}

int Transport::endLimit() const
{
    return DefaultEndLimit;
}

QVariantList Transport::writeReport() const
{
    return {};
}

void Transport::endSync(bool ok)
{
    if (m_dataSource)
        m_dataSource->announceEnd(this, ok);
}

void Transport::reportWriteFailed(const QString &name, const QString &errorText, bool unconfirmed)
{
    // Told once the transport has done with the failure: a page that hears of it may
    // synchronise anew.
    QMetaObject::invokeMethod(
            this,
            [source = m_dataSource, name, errorText, unconfirmed] {
                // source is a guarded pointer, null if the data source was destroyed before this
                // turn.
                if (source)
                    Q_EMIT source->writeFailed(name, errorText, unconfirmed);
            },
            Qt::QueuedConnection);
}

void Transport::refuse(CompletionFuture *future)
{
    if (!future)
        return;
    future->setErrorString(tr("Транспорт не поддерживает эту операцию"));
    future->setComplete();
}
