#include "windowends.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQmlEngine>
#include <QTest>

#include <algorithm>

WindowEnds::WindowEnds(QQmlEngine *engine) : QObject(engine), m_engine(engine) {}

void WindowEnds::drop(QObject *window, int timeout)
{
    dropLater(window);
    settle(timeout);
}

void WindowEnds::dropLater(QObject *window)
{
    if (!window)
        return;
    // A window made by createObject(null) belongs to the collector. Its pages' ends run
    // script while it is deleted, and a collection then takes it, named by nobody, for
    // garbage and ends it a second time, half-way through the first (a crash, where the
    // collection falls as the heap happens to fill).
    QQmlEngine::setObjectOwnership(window, QQmlEngine::CppOwnership);
    m_dropped << window;
    window->deleteLater();
}

void WindowEnds::settle(int timeout)
{
    const auto gone = [this] {
        m_dropped.removeAll(nullptr);
        return m_dropped.isEmpty();
    };
    // Those deleted later at this level: a host ended with its test drops its window then.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!QTest::qWaitFor(gone, timeout)) {
        m_engine->throwError(QStringLiteral("%1 window(s) dropped still stand after %2 ms")
                                     .arg(m_dropped.size()).arg(timeout));
        return;
    }
    // And what their pages' ends left to be deleted later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
