#include "devicesuitesetup.h"
#include "duisetup.h"
#include "qmlsuitesetup.h"
#include "registerrecorder.h"
#include "urlrecorder.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

namespace {

// The renderer's suite with DATA over a recording transport whose ends the tests decide
// (RECORDER), and the addresses handed to the operating system (URLS).
class DuiApiSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        auto *recorder = new RegisterRecorder(engine);
        auto *data = new DataSource(engine);
        recorder->install(data);
        publishDuiContext(engine, data);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("RECORDER"), recorder);
        context->setContextProperty(QStringLiteral("URLS"), new UrlRecorder(engine));
        context->setContextProperty(QStringLiteral("TOOLS"), new DeviceSuiteTools(engine, engine));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(duiapi, DuiApiSetup)

#include "tst_duiapi.moc"
