#pragma once

#include "devicesuitesetup.h"
#include "duisetup.h"
#include "qmlsuitesetup.h"
#include "recordingtransport.h"

#include <QQmlContext>
#include <QQmlEngine>

// The renderer's suites: DATA over a log-only "modbus" transport whose lines LOG reads,
// DEVICE with DATA as its data source, the driver, the group and the language tool.
// No Q_OBJECT: the runner reaches the base's slots, which call the override.
class DuiSuiteSetup : public QmlSuiteSetup
{
protected:
    void setupContext(QQmlEngine *engine) override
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
};
