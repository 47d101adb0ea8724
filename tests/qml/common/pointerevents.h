#pragma once

#include <QObject>

class QQuickItem;

// What a test's own mouse functions cannot give: the second press of a person's double
// click as a separate step, so that what the first click moved is laid out before it lands.
class PointerEvents : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // Presses at (x, y) of `item` and follows with the double click event, as the platform
    // delivers the second press of a double click; the release is the test's mouseRelease().
    Q_INVOKABLE void secondPress(QQuickItem *item, qreal x, qreal y);
};
