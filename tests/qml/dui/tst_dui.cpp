#include "devicesuitesetup.h"
#include "duisetup.h"
#include "qmlsuitesetup.h"
#include "recordingtransport.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

class DuiSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override;
};

void DuiSetup::setupContext(QQmlEngine *engine)
{
    auto *log = new TransportLog(engine);
    auto *data = new DataSource(engine);
    RecordingTransport::install(data, {QStringLiteral("modbus")}, log->storage());
    publishDuiContext(engine, data);
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("LOG"), log);
    // For the pictures in both languages.
    context->setContextProperty(QStringLiteral("TOOLS"), new DeviceSuiteTools(engine, engine));
}

QUICK_TEST_MAIN_WITH_SETUP(dui, DuiSetup)

#include "tst_dui.moc"
