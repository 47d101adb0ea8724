/*
 * Builds a QML component inside an item of its own, in a context where chosen names are null. A
 * new content or the completion of the sandbox leads to create(), which removes the old item and
 * context, makes new ones and announces the result. The item then follows the sandbox's size.
 */
#include "scriptsandbox.h"

#include "scriptguard.h"
#include "scriptguardlogging.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

ScriptSandbox::ScriptSandbox(QQuickItem *parent) : QQuickItem(parent) { }

QStringList ScriptSandbox::hiddenServices()
{
    return { QStringLiteral("FILEIO"), QStringLiteral("PERSON"), QStringLiteral("LOADER"), QStringLiteral("SPMNG"),
             QStringLiteral("TCPMNG"), QStringLiteral("WF") };
}

void ScriptSandbox::setContent(QQmlComponent *content)
{
    if (m_content == content)
        return;
    m_content = content;
    Q_EMIT contentChanged();
    // Before completion, other properties may still be unset; componentComplete() creates the
    // content then.
    if (isComponentComplete())
        create();
}

void ScriptSandbox::componentComplete()
{
    QQuickItem::componentComplete();
    create();
}

void ScriptSandbox::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (m_item)
        m_item->setSize(newGeometry.size());
}

void ScriptSandbox::create()
{
    if (m_item) {
        // Taken off the screen at once but deleted later, as its own script may be what is
        // running.
        m_item->setParentItem(nullptr);
        m_item->deleteLater();
        m_item = nullptr;
    }
    delete m_context;
    m_context = nullptr;
    if (!m_content) {
        Q_EMIT itemChanged();
        return;
    }
    QQmlContext *outer = m_content->creationContext() ? m_content->creationContext() : qmlContext(this);
    m_context = new QQmlContext(outer, this);
    // Found here, a name goes no further up: the content sees null, not the service.
    for (const QString &name : hiddenServices())
        m_context->setContextProperty(name, static_cast<QObject *>(nullptr));

    QObject *object = m_content->beginCreate(m_context);
    auto *item = qobject_cast<QQuickItem *>(object);
    if (!item) {
        qCWarning(lcScriptGuard).noquote() << "ScriptSandbox: the content is no item:" << m_content->errorString();
        delete object;
        Q_EMIT itemChanged();
        return;
    }
    // Keeps the JavaScript garbage collector from deleting the item, which belongs to the sandbox
    // as its child.
    QQmlEngine::setObjectOwnership(item, QQmlEngine::CppOwnership);
    item->setParent(this);
    item->setParentItem(this);
    item->setSize(size());
    // Bindings and completion handlers run here, so parent and size are set beforehand.
    m_content->completeCreate();
    m_item = item;
    Q_EMIT itemChanged();
}

void registerScriptGuardTypes()
{
    if (qmlTypeId("Quorvel", 1, 0, "ScriptSandbox") == -1)
        qmlRegisterType<ScriptSandbox>("Quorvel", 1, 0, "ScriptSandbox");
    // The guard of the engine that asks: pages run a description's steps through it and show
    // its stops.
    if (qmlTypeId("Quorvel", 1, 0, "ScriptGuard") == -1) {
        qmlRegisterSingletonType<ScriptGuard>("Quorvel", 1, 0, "ScriptGuard", [](QQmlEngine *engine, QJSEngine *) {
            ScriptGuard *guard = ScriptGuard::of(engine);
            // Without this the QML engine would own the singleton and delete it.
            QJSEngine::setObjectOwnership(guard, QJSEngine::CppOwnership);
            return guard;
        });
    }
}
