#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QQmlEngine;

// The end of the main windows a suite opens, published as WINDOWS. A window deleted later
// goes inside the waits of whatever runs next, its pages' ends meeting a new window, the
// device link it held and the services both share. A window is dropped, and the next one
// opens only once every window dropped before is gone with its pages.
class WindowEnds : public QObject
{
    Q_OBJECT
public:
    explicit WindowEnds(QQmlEngine *engine);

    // Drops the window and waits until it is gone; throws into the caller when it outlives
    // timeout ms.
    Q_INVOKABLE void drop(QObject *window, int timeout = 10000);
    // Drops the window without waiting, where no wait may run (an object's own end); the
    // next settle() waits for it.
    Q_INVOKABLE void dropLater(QObject *window);
    // Runs the ends already due (a host destroyed with its test, which drops its window),
    // then waits until every window dropped is gone; throws when one outlives timeout ms.
    Q_INVOKABLE void settle(int timeout = 10000);

private:
    QQmlEngine *m_engine;
    QList<QPointer<QObject>> m_dropped;
};
