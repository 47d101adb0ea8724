/*
 * Runs the kit suite with an engine-owned APPLICATION object, whose language property swaps the
 * English catalogue in or out and retranslates the pages.
 */
#include "applicationstandin.h"
#include "qmlsuitesetup.h"

#include <QQmlContext>
#include <QtQuickTest/quicktest.h>

class KitSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        engine->rootContext()->setContextProperty(QStringLiteral("APPLICATION"),
                                                  new ApplicationStandIn(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(kit, KitSetup)

#include "tst_kit.moc"
