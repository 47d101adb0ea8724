#include "devicesuitesetup.h"

#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "ip4validator.h"
#include "loadproject.h"
#include "modbuslink.h"
#include "personalization.h"
#include "qmlfileio.h"
#include "registerrecorder.h"
#include "serialportmng.h"
#include "simdevice.h"
#include "tcpportmng.h"
#include "urlrecorder.h"
#include "wifiservice.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// Every service start-up publishes, so that the main window can host the pages too.
class TableSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        useOwnSettings(QStringLiteral("tst_table"));

        auto *data = new DataSource(engine);
        auto *recorder = new RegisterRecorder(engine);
        auto *link = new ModbusLink(data, recorder, engine);
        link->useRecorder();
        publishInfo(engine);
        auto *person = new Personalization(engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("SPMNG"), new SerialPortMng(engine));
        context->setContextProperty(QStringLiteral("TCPMNG"), new TCPPortMng(engine));
        context->setContextProperty(QStringLiteral("PERSON"), person);
        context->setContextProperty(QStringLiteral("LOADER"), new LoadProject(person, engine));
        context->setContextProperty(QStringLiteral("DATA"), data);
        context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(engine));
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(engine));
        context->setContextProperty(QStringLiteral("DEVICE"), new Device(QString(), engine));
        context->setContextProperty(QStringLiteral("CUSTOMIZATION"), new Customization(engine));
        context->setContextProperty(QStringLiteral("RECORDER"), recorder);
        context->setContextProperty(QStringLiteral("LINK"), link);
        context->setContextProperty(QStringLiteral("TOOLS"), new DeviceSuiteTools(engine, engine));
        context->setContextProperty(QStringLiteral("WF"), new WiFiService(engine));
        // What reaches the desktop, and the descriptions a device could send.
        context->setContextProperty(QStringLiteral("URLS"), new UrlRecorder(engine));
        context->setContextProperty(QStringLiteral("duiFixtures"), QStringLiteral(DUI_FIXTURES_DIR));
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(table, TableSetup)

#include "tst_table.moc"
