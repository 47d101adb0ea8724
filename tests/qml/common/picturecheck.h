#pragma once

#include <QObject>
#include <QRectF>
#include <QStringList>

class QImage;
class QQmlEngine;
class QQuickItem;

// The pictures of the screenshot runs (context property PICTURES). take() saves what an
// item shows and checks it as a user would look at it:
// - the picture is not blank: the item's area holds more than one colour;
// - no visible text in the area is elided, wider than its own box, or cut by the window
//   or by a container that cannot scroll it into view;
// - no visible control in the area lies partly outside the window;
// - the rows of a list in the area follow each other at its spacing, with no gap or overlap;
//   the rows of a table (a list that carries the property "evenRows" set to true) are of one
//   height, but for the room a refused entry's reason takes under its field;
// - no visible text is a source text of the English catalogue while that catalogue is in use
//   and translates it. The DUI renderer and its host page show Russian in both languages;
//   a picture names the other texts its page keeps in Russian (keptRussian), where the
//   same text has an English line elsewhere.
// A picture that breaks a rule fails the test function, naming each item by its kind,
// its text and the page it belongs to. An item that may elide (a long name in a list
// cell) carries the property "mayElide" set to true, on itself or on the control it is part of.
// A window reads the size it was asked for at once, while its content takes it only when the
// display has answered: take() waits until the content has the window's size and its layout
// has come to rest, and a suite that resizes a window waits with waitForSize() before its next
// picture.
class PictureCheck : public QObject
{
    Q_OBJECT
public:
    PictureCheck(QQmlEngine *engine, const QString &folder, QObject *parent = nullptr);

    // Saves <folder>/<name>.png and checks it; throws into the calling test when a rule is broken.
    Q_INVOKABLE void take(QQuickItem *item, const QString &name, const QStringList &keptRussian = {});
    // The broken rules of an item's area, one line each, without the picture: no blank check.
    Q_INVOKABLE QStringList problems(QQuickItem *item, const QStringList &keptRussian = {}) const;

    // How long a window may take to show a new size: a display on a crowded machine answers late.
    static constexpr int SizeWaitMs = 20000;

    // Waits until the window (or an item's window) and its content are width x height and a
    // frame at that size is drawn; throws into the calling test when that takes longer than
    // timeout ms.
    Q_INVOKABLE bool waitForSize(QObject *target, int width, int height, int timeout = SizeWaitMs);

    // Whether the item's window announces its frames (frameSwapped) on the GUI thread,
    // where a test's waiting for them cannot race the render thread.
    Q_INVOKABLE bool framesOnGuiThread(QQuickItem *item) const;

    static bool isBlank(const QImage &image);

private:
    struct Walk;
    struct Bounds
    {
        QRectF visible;
        QRectF uncut;
        QRectF inWindow;
        QRectF control;
    };
    void visit(QQuickItem *item, Bounds bounds, qreal opacity, Walk &walk) const;
    void checkText(QQuickItem *item, const Bounds &bounds, Walk &walk) const;
    void checkControl(QQuickItem *item, const Bounds &bounds, Walk &walk) const;
    void checkRows(QQuickItem *view, const Bounds &bounds, Walk &walk) const;
    void checkLanguage(QQuickItem *item, const QString &text, const QString &who, Walk &walk) const;

    QQmlEngine *m_engine;
    QString m_folder;
};
