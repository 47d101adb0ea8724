#include "duisetup.h"
#include "qmlsuitesetup.h"
#include "simhandle.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

namespace {

// DATA and DEVICE as start-up makes them; no transport stands in.
class DuiLinkSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        publishDuiContext(engine, new DataSource(engine));
        engine->rootContext()->setContextProperty(QStringLiteral("SIM"), new SimHandle(engine));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(duilink, DuiLinkSetup)

#include "tst_duilink.moc"
