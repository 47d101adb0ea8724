/*
 * Runs QML tests with types registered once, before any engine exists, and the resource import
 * path added to each engine.
 */
#include "crashtrace.h"
#include "qmlregistration.h"

#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// The registrations start-up makes before the first page loads.
class Setup : public QObject
{
    Q_OBJECT
public:
    // The macro below constructs this before the application object exists.
    Setup() { installCrashTrace(); }

public Q_SLOTS:
    // Quick Test calls both slots by name, so a renamed one is silently skipped.
    void applicationAvailable()
    {
        registerOrvixPlaceholders();
        registerCloudDevice();
        registerBrantelSingletons();
        registerPageProperties();
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/vcontrol"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(qmlmodules, Setup)
#include "tst_qmlmodules.moc"
