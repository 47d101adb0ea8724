#include "fakeservices.h"
#include "qmlsuitesetup.h"

#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "ip4validator.h"
#include "keystorepeer.h"
#include "personalization.h"
#include "qmlfileio.h"
#include "registerrecorder.h"
#include "tcpportmng.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// The main pages with the real shell, data link and device object; the port managers,
// the programming service and DATA's Modbus link are stand-ins that record what the pages
// ask of them.
class PagesSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        useOwnSettings(QStringLiteral("tst_pages"));
        QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
        publishInfo(engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("SPMNG"), new FakeSerialPortMng(engine));
        context->setContextProperty(QStringLiteral("TCPMNG"), new FakeTcpPortMng(engine));
        context->setContextProperty(QStringLiteral("PERSON"), new Personalization(engine));
        context->setContextProperty(QStringLiteral("LOADER"), new FakeLoadProject(engine));
        // Its Modbus link ends no exchange by itself: the tests end them with DATA.syncEnd.
        auto *data = new DataSource(engine);
        auto *recorder = new RegisterRecorder(engine);
        recorder->setHold(true);
        recorder->install(data);
        context->setContextProperty(QStringLiteral("DATA"), data);
        context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(engine));
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(engine));
        context->setContextProperty(QStringLiteral("DEVICE"), new Device(QString(), engine));
        context->setContextProperty(QStringLiteral("CUSTOMIZATION"), new Customization(engine));
        context->setContextProperty(QStringLiteral("testFiles"), new TestFiles(engine));
        context->setContextProperty(QStringLiteral("KEYSTORE"), new KeyStorePeer(engine));
        // The real firmware list over the program's own resources.
        context->setContextProperty(QStringLiteral("firmwareLister"), new TCPPortMng(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(pages, PagesSetup)
#include "tst_pages.moc"
