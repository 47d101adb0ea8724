#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

class QQmlEngine;

// The properties a page declares, for the page moves that hand a page its parameters: a
// page is given only the keys it has, so that its creation logs no assignment it refuses.
// Each document is looked at once, through an instance that is built up to its properties
// and dropped before anything of it runs (no binding, no completion handler).
class PageProperties : public QObject
{
    Q_OBJECT

public:
    explicit PageProperties(QQmlEngine *engine, QObject *parent = nullptr);

    // The names among `names` that a page of `url` declares; all of them when `url` is
    // not a document that loads here (the move then reports that itself).
    Q_INVOKABLE QStringList declared(const QString &url, const QStringList &names);

private:
    const QSet<QString> *propertiesOf(const QUrl &url);

    QQmlEngine *m_engine;
    QHash<QUrl, QSet<QString>> m_known;
};
