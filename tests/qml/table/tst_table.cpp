#include "devicesuitesetup.h"

#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "ip4validator.h"
#include "loadproject.h"
#include "modbustransport.h"
#include "personalization.h"
#include "qmlfileio.h"
#include "registerrecorder.h"
#include "serialportmng.h"
#include "simdevice.h"
#include "simhandle.h"
#include "tcpportmng.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

namespace {

// Chooses DATA's Modbus link for the next description, and runs the simulated device
// behind the real one on a pty of its own.
class ModbusLink : public SimHandle
{
    Q_OBJECT

public:
    ModbusLink(DataSource *data, RegisterRecorder *recorder, QObject *parent)
        : SimHandle(parent), m_data(data), m_recorder(recorder)
    {
    }

    Q_INVOKABLE void useRecorder() { m_recorder->install(m_data); }

    // Short time-outs, so that a silent device fails within the test's patience.
    Q_INVOKABLE void useModbus()
    {
        m_data->setTransportFactory(QStringLiteral("modbus"), [](DataSource *source) -> Transport * {
            auto *transport = new ModbusTransport(source);
            transport->setLinkTiming(150, 300, 0);
            return transport;
        });
    }

    // A device already running stays: the tests start it once per case.
    Q_INVOKABLE bool start() { return m_device ? true : SimHandle::start(); }

    // Server addresses the device answers.
    Q_INVOKABLE bool setUnits(const QVariantList &units)
    {
        return m_device->command({ { QStringLiteral("cmd"), QStringLiteral("units") },
                                   { QStringLiteral("units"), QJsonArray::fromVariantList(units) } })
                .value(QStringLiteral("ok")).toBool();
    }

private:
    DataSource *m_data;
    RegisterRecorder *m_recorder;
};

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
    }
};

} // namespace

QUICK_TEST_MAIN_WITH_SETUP(table, TableSetup)

#include "tst_table.moc"
