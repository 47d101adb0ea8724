/*
 * Registers the program's QML types and singletons, all at version 1.0, with registerProgramTypes
 * running the steps in turn. Most names are first checked with missing, so one already taken is
 * left alone and a repeated call does not register it twice; the two Brantel singletons go without
 * that check. PageProperties and QuickRenderer objects are made later, by their callbacks, when an
 * engine first needs them.
 */
#include "qmlregistration.h"

#include "device.h"
#include "pageproperties.h"
#include "paintedeffect.h"
#include "quickrenderer.h"
#include "scriptsandbox.h"
#include "vcloudmember.h"

#include <QQmlEngine>
#include <QUrl>

namespace {
constexpr const char *OrvixUri = "Orvix";
constexpr const char *BrantelUri = "Brantel";
constexpr const char *QuorvelUri = "Quorvel";

bool missing(const char *module, const char *name)
{
    // The lookup is for 1.0 exactly: a name registered only from 1.1 on would still count as
    // missing.
    return qmlTypeId(module, 1, 0, name) == -1;
}
} // namespace

void registerOrvixPlaceholders()
{
    // Plain objects: pages give them properties and functions of their own.
    if (missing(OrvixUri, "CloudGroup"))
        qmlRegisterType<QObject>(OrvixUri, 1, 0, "CloudGroup");
    if (missing(OrvixUri, "CloudResource"))
        qmlRegisterType<QObject>(OrvixUri, 1, 0, "CloudResource");
    // Only for its Rights enumeration.
    if (missing(OrvixUri, "CloudMember"))
        qmlRegisterUncreatableType<Orvix::VCloudMember>(OrvixUri, 1, 0, "CloudMember", QString());
}

void registerCloudDevice()
{
    // Pages can refer to the type, but writing CloudDevice { } in one is an error.
    if (missing(BrantelUri, "CloudDevice"))
        qmlRegisterUncreatableType<Device>(BrantelUri, 1, 0, "CloudDevice", QString());
}

void registerBrantelSingletons()
{
    // A wrong path does not show here, only once a page uses the singleton.
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/vcontrol/DUI/DUITaskManager.qml")), BrantelUri,
                             1, 0, "DUITaskManager");
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/vcontrol/Api/API.qml")), BrantelUri, 1, 0,
                             "API");
}

void registerPageProperties()
{
    if (missing(QuorvelUri, "PageProperties")) {
        qmlRegisterSingletonType<PageProperties>(QuorvelUri, 1, 0, "PageProperties",
                                                 [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                                     // Made without a parent: the QML engine owns what
                                                     // the callback returns and deletes it. Each engine
                                                     // gets its own object, and so its own set of known
                                                     // pages.
                                                     return new PageProperties(engine);
                                                 });
    }
}

void registerRendering()
{
    if (missing(QuorvelUri, "QuickRenderer")) {
        qmlRegisterSingletonType<QuickRenderer>(QuorvelUri, 1, 0, "QuickRenderer",
                                                [](QQmlEngine *engine, QJSEngine *) -> QObject * {
                                                    // Here engine is the QObject parent, as
                                                    // QuickRenderer has only the constructors it
                                                    // inherits.
                                                    return new QuickRenderer(engine);
                                                });
    }
    if (missing(QuorvelUri, "PaintedEffect"))
        qmlRegisterType<PaintedEffect>(QuorvelUri, 1, 0, "PaintedEffect");
}

void registerProgramTypes()
{
    registerOrvixPlaceholders();
    registerCloudDevice();
    registerBrantelSingletons();
    registerPageProperties();
    registerRendering();
    registerScriptGuardTypes();
}
