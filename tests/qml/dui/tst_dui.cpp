#include "duisetup.h"
#include "recordingtransport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

void DuiSetup::setupContext(QQmlEngine *engine)
{
    auto *log = new TransportLog(engine);
    auto *data = new DataSource(engine);
    RecordingTransport::install(data, {QStringLiteral("modbus")}, log->storage());
    auto *device = new Device(QString(), engine);
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("LOG"), log);
    context->setContextProperty(QStringLiteral("DATA"), data);
    // Shown to the engine before any description is handed over, or its triggers never run.
    context->setContextProperty(QStringLiteral("DEVICE"), device);
    engine->newQObject(device);
    device->setDataSource(data);
    context->setContextProperty(QStringLiteral("DeviceDriver"), new DeviceDriver(device, engine));
    context->setContextProperty(QStringLiteral("GROUP"), new GroupStandIn(engine));
}

QUICK_TEST_MAIN_WITH_SETUP(dui, DuiSetup)

#include "tst_dui.moc"
