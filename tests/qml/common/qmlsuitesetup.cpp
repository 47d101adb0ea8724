#include "qmlsuitesetup.h"

#include "qmlregistration.h"

#include <QDir>
#include <QLocale>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>

QmlSuiteSetup::QmlSuiteSetup(QObject *parent)
    : QObject(parent)
{
}

void QmlSuiteSetup::setupContext(QQmlEngine *)
{
}

void QmlSuiteSetup::applicationAvailable()
{
    QLocale::setDefault(QLocale::c());
    QQuickStyle::setStyle(QStringLiteral("Universal"));
    registerOrvixPlaceholders();
    registerCloudDevice();
    registerBrantelSingletons();
}

void QmlSuiteSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/vcontrol"));
    // Screenshot runs save their pictures here; empty elsewhere, and then nothing is saved.
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"), shots);
    setupContext(engine);
}
