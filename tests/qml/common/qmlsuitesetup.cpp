#include "qmlsuitesetup.h"

#include "buidinfo.h"
#include "crashtrace.h"
#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "externalurlfilter.h"
#include "ip4validator.h"
#include "loadproject.h"
#include "personalization.h"
#include "picturecheck.h"
#include "pointerevents.h"
#include "qmlfileio.h"
#include "qmlregistration.h"
#include "quickrenderer.h"
#include "retranslation.h"
#include "scriptnetwork.h"
#include "serialportmng.h"
#include "tcpportmng.h"
#include "windowends.h"

#include <QCoreApplication>
#include <QSettings>
#include <QStandardPaths>

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlFileSelector>
#include <QQuickStyle>
#include <qqml.h>

int AnimationPace::factor()
{
    bool ok = false;
    const int factor = qEnvironmentVariableIntValue("QUORVEL_ANIMATION_PACE", &ok);
    return ok && factor >= 1 ? factor : 16;
}

void AnimationPace::quicken(QObject *stackView) const
{
    const int by = factor();
    if (!stackView || by <= 1 || stackView->property("quorvelPace").isValid())
        return;
    stackView->setProperty("quorvelPace", by);
    for (const char *name : { "pushEnter", "pushExit", "popEnter", "popExit", "replaceEnter", "replaceExit" }) {
        QObject *transition = stackView->property(name).value<QObject *>();
        if (!transition)
            continue;
        // The stack makes a transition's animations when it first runs it; made now, they
        // are there to be shortened. They are the transition's children, and a group's
        // animations are the group's.
        qmlExecuteDeferred(transition);
        const QList<QObject *> animations = transition->findChildren<QObject *>();
        for (QObject *animation : animations) {
            const int duration = animation->property("duration").toInt();
            if (duration > 0)
                animation->setProperty("duration", qMax(1, duration / by));
        }
    }
}

QmlSuiteSetup::QmlSuiteSetup(QObject *parent)
    : QObject(parent)
{
    installCrashTrace();
    // waitForRendering() listens to frameSwapped() with a spy that it destroys on the GUI
    // thread; the threaded render loop emits that signal on its own thread, so once in a
    // while it calls into a spy already gone and the run dies. The basic loop renders and
    // signals on the GUI thread. Set before the application, which picks the loop.
    if (!qEnvironmentVariableIsSet("QSG_RENDER_LOOP"))
        qputenv("QSG_RENDER_LOOP", "basic");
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
    QObject::connect(info, &BuidInfo::changeTranslator, engine,
                     [engine, info] { retranslatePages(engine, info->qtLanguage()); });
    engine->rootContext()->setContextProperty(QStringLiteral("INFO"), info);
    return info;
}

void QmlSuiteSetup::publishWindowContext(QQmlEngine *engine)
{
    QQmlContext *context = engine->rootContext();
    const auto publish = [context](const char *name, auto make) {
        const QString key = QString::fromLatin1(name);
        if (!context->contextProperty(key).isValid())
            context->setContextProperty(key, make());
    };
    if (!context->contextProperty(QStringLiteral("INFO")).isValid())
        publishInfo(engine);
    publish("SPMNG", [engine] { return new SerialPortMng(engine); });
    publish("TCPMNG", [engine] { return new TCPPortMng(engine); });
    publish("PERSON", [engine] { return new Personalization(engine); });
    publish("LOADER", [engine, context] {
        auto *person = qobject_cast<Personalization *>(context->contextProperty(QStringLiteral("PERSON"))
                                                               .value<QObject *>());
        return new LoadProject(person, engine);
    });
    publish("DATA", [engine] { return new DataSource(engine); });
    publish("FILEIO", [engine] { return new QMLFileIo(engine); });
    publish("IPValidator", [engine] { return new IP4Validator(engine); });
    publish("DEVICE", [engine] { return new Device(QString(), engine); });
    publish("CUSTOMIZATION", [engine] { return new Customization(engine); });
}

void QmlSuiteSetup::applicationAvailable()
{
    QLocale::setDefault(QLocale::c());
    QQuickStyle::setStyle(QStringLiteral("Universal"));
    registerProgramTypes();
    ExternalUrlFilter::install();
    QuickRenderer::keepFramesWhole();
    // QtTest prints no more than 2000 messages a suite: the line for each attribute of every
    // variable loaded, for each row of the parameter table and on each window's placement used
    // them up early, and a failing row's warnings went unprinted.
    if (!qEnvironmentVariableIsSet("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("quorvel.datalink.attributes.debug=false\n"
                                                        "quorvel.table.rows.debug=false\n"
                                                        "quorvel.window.placement.debug=false"));
}

void QmlSuiteSetup::qmlEngineAvailable(QQmlEngine *engine)
{
    engine->addImportPath(QStringLiteral("qrc:/vcontrol"));
    // The program's engine selects files by the style, as Qt's dialogs do for theirs; a test
    // engine has no selector of its own.
    new QQmlFileSelector(engine, engine);
    engine->rootContext()->setContextProperty(QStringLiteral("PACE"), new AnimationPace(engine));
    prepareScriptEngine(engine);
    // Screenshot runs save their pictures here; empty elsewhere, and then nothing is saved.
    const QString shots = qEnvironmentVariable("QUORVEL_SCREENSHOT_DIR");
    if (!shots.isEmpty())
        QDir().mkpath(shots);
    engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"), shots);
    engine->rootContext()->setContextProperty(QStringLiteral("PICTURES"), new PictureCheck(engine, shots, engine));
    engine->rootContext()->setContextProperty(QStringLiteral("POINTER"), new PointerEvents(engine));
    engine->rootContext()->setContextProperty(QStringLiteral("WINDOWS"), new WindowEnds(engine));
    setupContext(engine);
}
