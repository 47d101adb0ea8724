#include "datasource.h"
#include "qmlsuitesetup.h"
#include "simhandle.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

namespace {

class DeviceLinkSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        // The main window keeps its geometry in the suite's own store.
        useOwnSettings(QStringLiteral("tst_devicelink"));
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("DATA"), new DataSource(engine));
        context->setContextProperty(QStringLiteral("SIM"), new SimHandle(engine));
        // The pages run in the main window.
        publishWindowContext(engine);
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(devicelink, DeviceLinkSetup)

#include "tst_devicelink.moc"
