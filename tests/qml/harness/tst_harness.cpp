#include "qmlsuitesetup.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

#include <csignal>

// Makes a page run crash on purpose, to show what the crash trace prints.
class Crasher : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE void segfault() { std::raise(SIGSEGV); }
};

// No Q_OBJECT: the runner reaches the base's slots, which call the override.
class HarnessSetup : public QmlSuiteSetup
{
protected:
    void setupContext(QQmlEngine *engine) override
    {
        engine->rootContext()->setContextProperty(QStringLiteral("CRASHER"), new Crasher(engine));
        // The language switch, for the rule on catalogue texts left in Russian.
        publishInfo(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(harness, HarnessSetup)
#include "tst_harness.moc"
