/*
 * Narrows a list of names to those a QML document declares as properties. declared asks
 * propertiesOf, which answers from m_known or starts creating the document with a PropertyProbe
 * and keeps the names it saw. A null answer means they could not be learned; nothing is kept then,
 * so the next call tries again.
 */
#include "pageproperties.h"

#include <QMetaProperty>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlIncubator>

namespace {
// Takes the property names of the object as soon as it exists and drops it there: the
// incubation ends before its bindings and completion handlers would run.
class PropertyProbe : public QQmlIncubator
{
public:
    PropertyProbe() : QQmlIncubator(Synchronous) { }

    QSet<QString> names;
    bool seen = false;

protected:
    void setInitialState(QObject *object) override
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i)
            names.insert(QString::fromLatin1(meta->property(i).name()));
        seen = true;
        clear();
    }
};
} // namespace

PageProperties::PageProperties(QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine)
{
}

QStringList PageProperties::declared(const QString &url, const QStringList &names)
{
    const QSet<QString> *known = propertiesOf(QUrl(url));
    if (!known)
        return names;
    // Order and duplicates stay the caller's: b, x, b on a page that has only b gives b, b.
    QStringList result;
    for (const QString &name : names) {
        if (known->contains(name))
            result.append(name);
    }
    return result;
}

const QSet<QString> *PageProperties::propertiesOf(const QUrl &url)
{
    if (!m_engine || url.isRelative())
        return nullptr;
    const auto found = m_known.constFind(url);
    if (found != m_known.constEnd())
        return &found.value();
    QQmlComponent component(m_engine, url, QQmlComponent::PreferSynchronous);
    // A document still loading counts as unknown, like one with errors: nothing waits here.
    if (!component.isReady())
        return nullptr;
    PropertyProbe probe;
    component.create(probe, m_engine->rootContext());
    // Creation can fail before setInitialState runs; without this test an empty set would be kept
    // for good.
    if (!probe.seen)
        return nullptr;
    // Points into m_known, so it holds only until the next insertion; callers must not store it.
    return &m_known.insert(url, probe.names).value();
}
