#pragma once

#include "datasource.h"
#include "transport.h"

#include <QStringList>

// A transport that writes down what its data source asks of it, in one log shared by all
// transports of a test, and ends every sync with syncEnd(true).
class RecordingTransport : public Transport
{
    Q_OBJECT

public:
    RecordingTransport(const QString &name, QStringList *log, QObject *parent)
        : Transport(parent), m_name(name), m_log(log)
    {
    }

    void sync(const QStringList &names, bool toDevice) override
    {
        record(QStringLiteral("sync %1 %2").arg(toDevice ? "to" : "from", names.join(QLatin1Char(','))));
        endSync(true);
    }
    void syncStop() override { record(QStringLiteral("syncStop")); }
    void suspend() override { record(QStringLiteral("suspend")); }
    void resume() override { record(QStringLiteral("resume")); }

    // Installs recording factories under these names in a data source.
    static void install(DataSource *source, const QStringList &names, QStringList *log)
    {
        for (const QString &name : names) {
            source->setTransportFactory(name, [name, log](DataSource *parent) -> Transport * {
                return new RecordingTransport(name, log, parent);
            });
        }
    }

private:
    void record(const QString &what) { m_log->append(m_name + QLatin1Char(' ') + what); }

    QString m_name;
    QStringList *m_log;
};
