#include "duisetup.h"
#include "qmlsuitesetup.h"
#include "simhandle.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// DATA and DEVICE as start-up makes them; no transport stands in.
class DuiLinkSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        auto *data = new DataSource(engine);
        auto *device = new Device(QString(), engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("DATA"), data);
        // Shown to the engine before any description is handed over, or its triggers never run.
        context->setContextProperty(QStringLiteral("DEVICE"), device);
        engine->newQObject(device);
        device->setDataSource(data);
        context->setContextProperty(QStringLiteral("DeviceDriver"), new DeviceDriver(device, engine));
        context->setContextProperty(QStringLiteral("GROUP"), new GroupStandIn(engine));
        context->setContextProperty(QStringLiteral("SIM"), new SimHandle(engine));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(duilink, DuiLinkSetup)

#include "tst_duilink.moc"
