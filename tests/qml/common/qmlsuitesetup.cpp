#include "qmlsuitesetup.h"

#include "buidinfo.h"
#include "externalurlfilter.h"
#include "qmlregistration.h"
#include "scriptsandbox.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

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

void QmlSuiteSetup::useOwnSettings(const QString &application)
{
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(application);
    QSettings().clear();
}

BuidInfo *QmlSuiteSetup::publishInfo(QQmlEngine *engine)
{
    auto *info = new BuidInfo(engine);
    QObject::connect(info, &BuidInfo::changeTranslator, engine, &QQmlEngine::retranslate);
    engine->rootContext()->setContextProperty(QStringLiteral("INFO"), info);
    return info;
}

void QmlSuiteSetup::applicationAvailable()
{
    QLocale::setDefault(QLocale::c());
    QQuickStyle::setStyle(QStringLiteral("Universal"));
    registerOrvixPlaceholders();
    registerCloudDevice();
    registerBrantelSingletons();
    registerScriptSandbox();
    ExternalUrlFilter::install();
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
