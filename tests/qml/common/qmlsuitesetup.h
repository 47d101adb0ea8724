#pragma once

#include <QObject>

class BuidInfo;
class QQmlEngine;

// Page moves at a quicker pace than the program's, published to the suites as PACE. A page
// move takes 400 ms in the program, and the suites make thousands of them: most of their
// time went to watching pages slide. A host quickens the stacks it opens; the transitions
// keep their shape, only shorter. Timers keep the program's pace, and with them the window's
// pause after a move, the exchanges' time-outs and the blinking.
class AnimationPace : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    // How many times quicker: QUORVEL_ANIMATION_PACE, 16 when unset; 1 is the program's pace.
    static int factor();
    // Shortens the transitions of a StackView, once.
    Q_INVOKABLE void quicken(QObject *stackView) const;
};

// The setup of every page suite: the registrations start-up makes, the import path
// "qrc:/vcontrol", the Universal style and a pinned C locale, so that a suite sees
// the pages as the program does. A suite that publishes context objects derives from
// it and fills setupContext().
class QmlSuiteSetup : public QObject
{
    Q_OBJECT
public:
    explicit QmlSuiteSetup(QObject *parent = nullptr);

protected:
    virtual void setupContext(QQmlEngine *engine);

    // A settings store of the suite's own, emptied, never the user's.
    static void useOwnSettings(const QString &application);
    // INFO on the root context; its language switch retranslates the pages, as in the program.
    static BuidInfo *publishInfo(QQmlEngine *engine);
    // What the main window (qrc:/main.qml) reaches on start, for the suites that host their
    // pages in it: every service start-up publishes that the suite has not published itself,
    // the real one, idle until a page asks it for something. Called last, in setupContext.
    static void publishWindowContext(QQmlEngine *engine);

public Q_SLOTS:
    void applicationAvailable();
    void qmlEngineAvailable(QQmlEngine *engine);
};

// A suite whose tst_<name>.cpp needs nothing of its own.
#define QUORVEL_QML_SUITE(name) QUICK_TEST_MAIN_WITH_SETUP(name, QmlSuiteSetup)
