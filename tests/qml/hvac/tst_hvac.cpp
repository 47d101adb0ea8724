#include "qmlsuitesetup.h"

#include "datasource.h"
#include "modbustransport.h"
#include "scriptguard.h"
#include "serialportmng.h"
#include "simcontroller.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

// The script guard's limit, so that a walk stands for a slower PC (context property GUARD).
class GuardLimit : public QObject
{
    Q_OBJECT
    // Milliseconds a script may run; -1 restores the program's own.
    Q_PROPERTY(int limit READ limit WRITE setLimit)
public:
    explicit GuardLimit(QQmlEngine *engine) : QObject(engine), m_engine(engine) { }
    int limit() const { return ScriptGuard::limit(); }
    void setLimit(int ms) { ScriptGuard::setLimit(ms); }
    Q_INVOKABLE int stops() const { return ScriptGuard::of(m_engine)->stops(); }

private:
    QQmlEngine *m_engine;
};

// The response time-out of DATA's next Modbus links (context property LINKTIMING), so that a
// silent controller fails within a test's patience.
class LinkTiming : public QObject
{
    Q_OBJECT
public:
    LinkTiming(DataSource *data, QObject *parent) : QObject(parent), m_data(data) { }
    // Milliseconds a network answer is awaited, once resent; 0: the program's own.
    Q_INVOKABLE void setNetworkTimeout(int ms)
    {
        m_data->setTransportFactory(QStringLiteral("modbus"), [ms](DataSource *source) -> Transport * {
            auto *transport = new ModbusTransport(source);
            if (ms > 0)
                transport->setLinkTiming(1000, ms, 1);
            return transport;
        });
    }

private:
    DataSource *m_data;
};

// The HVAC pages reach the real data source and serial port manager; the controller
// behind them is the simulated device on a loopback address.
class HvacSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        // The main window keeps its geometry in the suite's own store.
        useOwnSettings(QStringLiteral("tst_hvac"));
        auto *data = new DataSource(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("DATA"), data);
        engine->rootContext()->setContextProperty(QStringLiteral("LINKTIMING"), new LinkTiming(data, engine));
        // The screenshot runs switch the language as the program does.
        publishInfo(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("SPMNG"), new SerialPortMng(engine));
        engine->rootContext()->setContextProperty(
            QStringLiteral("SIM"), new SimController(QStringLiteral("127.0.0.200"), engine));
        // The pages run in the main window.
        publishWindowContext(engine);
        engine->rootContext()->setContextProperty(QStringLiteral("GUARD"), new GuardLimit(engine));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(hvac, HvacSetup)

#include "tst_hvac.moc"
