#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QStringList>

class QQmlComponent;
class QQmlContext;

// Holds what shows a device's DUI description. Its content is made in a context of its own
// in which the services a screen does not use are null: the file access, the key store, the
// loader and the port managers, so that a screen does not call them by accident. It walls
// nothing off: a description's script still reaches them, through global code, the page
// library or the item tree. The elements, tasks and bindings of the screens made inside it
// reach DATA, the device, `app` and the script API as before.
class ScriptSandbox : public QQuickItem
{
    Q_OBJECT
    Q_PROPERTY(QQmlComponent *content READ content WRITE setContent NOTIFY contentChanged)
    Q_PROPERTY(QQuickItem *item READ item NOTIFY itemChanged)

public:
    explicit ScriptSandbox(QQuickItem *parent = nullptr);

    // The context property names the content sees as null.
    static QStringList hiddenServices();

    QQmlComponent *content() const { return m_content; }
    void setContent(QQmlComponent *content);
    QQuickItem *item() const { return m_item; }

Q_SIGNALS:
    void contentChanged();
    void itemChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void create();

    QPointer<QQmlComponent> m_content;
    QPointer<QQuickItem> m_item;
    QQmlContext *m_context = nullptr;
};

// ScriptSandbox and the singleton ScriptGuard in module Quorvel 1.0, when not there yet.
void registerScriptGuardTypes();
