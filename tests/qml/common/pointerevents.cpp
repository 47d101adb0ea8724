/*
 * Sends a press and then a double click event straight to the item's window, both at the same
 * scene position, so the window's own delivery finds the receiver.
 */
#include "pointerevents.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest/qtestspontaneevent.h>

void PointerEvents::secondPress(QQuickItem *item, qreal x, qreal y)
{
    // A null item, or one not in a window, gets no events.
    QQuickWindow *window = item ? item->window() : nullptr;
    if (!window)
        return;
    const QPointF at = item->mapToScene(QPointF(x, y));
    const QPointF global = window->mapToGlobal(at);
    for (QEvent::Type type : { QEvent::MouseButtonPress, QEvent::MouseButtonDblClick }) {
        QMouseEvent event(type, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QCoreApplication::sendEvent(window, &event);
    }
}
