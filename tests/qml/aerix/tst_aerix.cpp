// The Aerix settings page with the real INFO, WF, TCPMNG and IPValidator; its
// controller is netdevice.py on port 80 of an address of this suite.
#include "qmlsuitesetup.h"

#include "datasource.h"
#include "ip4validator.h"
#include "netnsenvironment.h"
#include "tcpportmng.h"
#include "wifiservice.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

class AerixSetup : public QmlSuiteSetup
{
    Q_OBJECT
public:
    using QmlSuiteSetup::QmlSuiteSetup;

protected:
    void setupContext(QQmlEngine *engine) override
    {
        // The favourites go to the suite's own settings store.
        useOwnSettings(QStringLiteral("tst_aerix"));
        publishInfo(engine);
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("WF"), new WiFiService(engine));
        auto *tcp = new TCPPortMng(engine);
        // A controller that stays silent is given up within seconds.
        TCPPortMng::TimeLimits limits = tcp->timeLimits();
        limits.controlIdleMs = 2000;
        limits.controlTotalMs = 4000;
        tcp->setTimeLimits(limits);
        context->setContextProperty(QStringLiteral("TCPMNG"), tcp);
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(engine));
        context->setContextProperty(QStringLiteral("NETDEV"), new NetDevicePeer(engine));
        // The device host hands it to the page library; this page does not use it.
        context->setContextProperty(QStringLiteral("DATA"), new DataSource(engine));
        // The pages run in the main window.
        publishWindowContext(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(aerix, AerixSetup)

#include "tst_aerix.moc"
