#pragma once

// A stand-in for the "dui" transport of a device's data source: it answers the program
// identity and the device files from a script the test writes, and records what the device
// asked for. The script outlives the transports, which the device remakes on every start.

#include "commandsbatchfuture.h"
#include "datasource.h"
#include "loadfilefuture.h"
#include "transport.h"
#include "uploadfilefuture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QPointer>

struct FakeDuiScript
{
    // The GUIDSWVer value given on a read of that variable; none when invalid.
    QVariant identity;
    // Loaded bytes by path; a path not listed fails with loadError.
    QMap<QString, QByteArray> files;
    QString loadError = QStringLiteral("Файл не найден");
    QString uploadError;
    QString batchError;
    // When false, loads stay pending until the test completes them.
    bool completeAtOnce = true;

    QList<QJsonObject> loadSources;
    QList<QPair<QJsonObject, QByteArray>> uploads;
    QList<QPair<QJsonObject, QJsonArray>> batches;
    QList<QStringList> syncs;
    QList<QPointer<LoadFileFuture>> pendingLoads;

    int loadsOf(const QString &path) const
    {
        int count = 0;
        for (const QJsonObject &source : loadSources)
            count += source.value(QLatin1String("dui")).toObject().value(QLatin1String("path")).toString() == path;
        return count;
    }

    void completeLoad(LoadFileFuture *future, const QString &path) const
    {
        if (files.contains(path))
            future->setData(files.value(path));
        else
            future->setErrorString(loadError);
        future->setComplete();
    }
};

class FakeDuiTransport : public Transport
{
    Q_OBJECT

public:
    FakeDuiTransport(FakeDuiScript *script, QObject *parent) : Transport(parent), m_script(script) { }

    static void install(DataSource *source, FakeDuiScript *script)
    {
        source->setTransportFactory(QStringLiteral("dui"), [script](DataSource *owner) -> Transport * {
            return new FakeDuiTransport(script, owner);
        });
    }

    void sync(const QStringList &names, bool) override
    {
        m_script->syncs.append(names);
        if (!dataSource())
            return;
        if (names.contains(QStringLiteral("GUIDSWVer")) && m_script->identity.isValid()) {
            if (Variable *variable = dataSource()->variable(QStringLiteral("GUIDSWVer")))
                variable->setValue(m_script->identity);
        }
    }

    void loadFile(const QJsonObject &source, LoadFileFuture *future) override
    {
        m_script->loadSources.append(source);
        if (!m_script->completeAtOnce) {
            m_script->pendingLoads.append(future);
            return;
        }
        m_script->completeLoad(future, source.value(QLatin1String("dui")).toObject().value(QLatin1String("path")).toString());
    }

    void uploadFile(const QJsonObject &source, const QByteArray &data, UploadFileFuture *future) override
    {
        m_script->uploads.append({ source, data });
        future->setErrorString(m_script->uploadError);
        future->setComplete();
    }

    void commandsBatch(const QJsonObject &source, const QJsonArray &batch, CommandsBatchFuture *future) override
    {
        m_script->batches.append({ source, batch });
        future->setErrorString(m_script->batchError);
        future->setComplete();
    }

private:
    FakeDuiScript *m_script;
};
