// The "dui" transport: the Modbus transport that answers the program identity itself and
// serves "/dui.json" from the process's own device registry.
#include "device.h"
#include "devices.h"
#include "simdevice.h"
#include "vftransport.h"

#include <QJSEngine>
#include <QMetaMethod>
#include <QSignalSpy>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

namespace {
// One variable entry for the tests below. The starting value is a list of two zeros, so a list
// size of 2 later means the variable was left alone, while the identity answer has 20 elements.
// The empty "dui" map is enough to bind the variable to that transport.
QVariantMap duiVariable(const QString &name)
{
    return { { QStringLiteral("name"), name },
             { QStringLiteral("type"), QStringLiteral("QVariantList") },
             { QStringLiteral("value"), QVariantList{ 0, 0 } },
             { QStringLiteral("source"), QVariantMap{ { QStringLiteral("dui"), QVariantMap{} } } } };
}

QVariantMap description(const QVariantList &variables)
{
    return { { QStringLiteral("data"), variables } };
}

// The expected identity: 19 zeros followed by a single 1, 20 elements in total.
QVariantList identityAnswer()
{
    QVariantList answer;
    for (int i = 0; i < 19; ++i)
        answer.append(0);
    answer.append(1);
    return answer;
}

// A null path still puts a "path" key into the map, holding an empty string; the "no path" row and
// the batch request use that form.
QVariantMap fileSource(const QString &path)
{
    return { { QStringLiteral("dui"), QVariantMap{ { QStringLiteral("path"), path } } } };
}
} // namespace

// Qt Test runs the slots in the order they are declared, and two places depend on it. The test
// without a transport must come before the first Device is constructed, because the maker then
// stays installed for the whole process. duiDescription() must come before otherFiles(), which
// leaves a description set on device "1" in the shared registry.
class tst_VFTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void noTransportBeforeItsMaker();
    void madeForDuiSources();
    void metaObject();
    void identity_data();
    void identity();
    void identityOnlyAlone();
    void duiDescription();
    void otherFiles_data();
    void otherFiles();
    void uploadsAndBatchesRefused();
    void readsLikeTheModbusTransport();
    void deviceOnItsOwnTransport();
};

void tst_VFTransport::noTransportBeforeItsMaker()
{
    DataSource source;
    // The description loads even though nothing can serve its source yet; it is the lookup of the
    // transport that comes back invalid.
    QVERIFY(source.appendFromObj(description({ duiVariable(QStringLiteral("GUIDSWVer")) })));
    QVERIFY(!source.getTransport(QStringLiteral("dui")).isValid());
    LoadFileFuture *future = source.loadFile(fileSource(QStringLiteral("/dui.json")));
    // The future is already finished when loadFile() returns, so the error can be read without
    // running an event loop.
    QVERIFY(future->complite());
    QCOMPARE(future->errorString(), QStringLiteral("Нет активного транспорта"));
}

void tst_VFTransport::madeForDuiSources()
{
    // Any device installs the maker; the sources made before it profit as well.
    DataSource early;
    { Device device; }
    DataSource source;
    for (DataSource *each : { &early, &source }) {
        QVERIFY(each->appendFromObj(description({ duiVariable(QStringLiteral("x")) })));
        auto *transport = qobject_cast<VFTransport *>(each->transport(QStringLiteral("dui")));
        QVERIFY(transport);
        // The source is the QObject parent, so the transport is destroyed along with it.
        QCOMPARE(transport->parent(), each);
        QCOMPARE(transport->dataSource(), each);
    }
}

void tst_VFTransport::metaObject()
{
    VFTransport transport;
    const QMetaObject *meta = transport.metaObject();
    QCOMPARE(meta->className(), "VFTransport");
    // Comparing the pointers requires direct derivation, with no class in between.
    QCOMPARE(meta->superClass(), &ModbusTransport::staticMetaObject);
    QVERIFY(qobject_cast<ModbusTransport *>(&transport));
    QVERIFY(transport.inherits("ModbusTransport"));
    // Nothing of its own for the pages: the Modbus transport's properties are all it has.
    QCOMPARE(meta->propertyOffset(), meta->propertyCount());
    // An offset equal to the count means the class adds no entries. Methods include signals, slots
    // and invokables, so declaring one of these in VFTransport would fail here.
    QCOMPARE(meta->methodOffset(), meta->methodCount());
}

void tst_VFTransport::identity_data()
{
    // Both directions are expected to end the same way: even a "to" sync leaves the identity in
    // the variable, replacing the two zeros it held.
    QTest::addColumn<QString>("direction");
    QTest::newRow("from") << QStringLiteral("from");
    QTest::newRow("to") << QStringLiteral("to");
}

void tst_VFTransport::identity()
{
    QFETCH(QString, direction);
    { Device device; }
    DataSource source;
    QVERIFY(source.appendFromObj(description({ duiVariable(QStringLiteral("GUIDSWVer")) })));
    Variable *variable = source.variable(QStringLiteral("GUIDSWVer"));
    // Cleared first, so that the valid() check below can succeed only through the sync.
    variable->setValid(false);
    // Attached after the description is loaded, so changes made by loading are not counted. The 20
    // elements must arrive as one change, not one signal per element.
    QSignalSpy values(variable, &Variable::valueChangeSignal);
    source.sync(direction, QVariant(), QStringLiteral("GUIDSWVer"));
    // Answered before the call returns.
    QCOMPARE(variable->value().toList(), identityAnswer());
    QVERIFY(variable->valid());
    QCOMPARE(values.count(), 1);
}

void tst_VFTransport::identityOnlyAlone()
{
    { Device device; }
    DataSource source;
    // The identity is answered only when its variable is requested by itself and under its exact
    // name. A sync of the whole source leaves the value at two elements, and so does a single
    // request for the lower-case name.
    QVERIFY(source.appendFromObj(description({ duiVariable(QStringLiteral("GUIDSWVer")), duiVariable(QStringLiteral("other")),
                                               duiVariable(QStringLiteral("guidswver")) })));
    source.sync(QStringLiteral("from"));
    QCOMPARE(source.variable(QStringLiteral("GUIDSWVer"))->value().toList().size(), 2);
    source.sync(QStringLiteral("from"), QVariant(), QStringLiteral("guidswver"));
    QCOMPARE(source.variable(QStringLiteral("guidswver"))->value().toList().size(), 2);
}

void tst_VFTransport::duiDescription()
{
    { Device device; }
    DataSource source;
    QVERIFY(source.appendFromObj(description({ duiVariable(QStringLiteral("x")) })));

    // With no description set, the file is still answered: empty data and no error, unlike the
    // refused paths in otherFiles().
    LoadFileFuture *empty = source.loadFile(fileSource(QStringLiteral("/dui.json")));
    QVERIFY(empty->complite());
    QVERIFY(empty->errorString().isEmpty());
    QVERIFY(empty->data().isEmpty());

    const QByteArray text("{\"hmi\": {\"-2\": {}}}");
    Device *one = devicesInstance()->getReference(QStringLiteral("1"));
    QCOMPARE(devicesInstance(), devicesInstance());
    // Set on a registry device, not on one the source knows about; the transport finds it through
    // devicesInstance(), and the bytes must come back unchanged.
    one->setDUIProject(text);
    LoadFileFuture *loaded = source.loadFile(fileSource(QStringLiteral("/dui.json")));
    QVERIFY(loaded->complite());
    QVERIFY(loaded->errorString().isEmpty());
    QCOMPARE(loaded->data(), text);
    // The registry outlives this test, so the description is taken back.
    one->setDUIProject(QByteArray());
}

void tst_VFTransport::otherFiles_data()
{
    QTest::addColumn<QString>("path");
    // Paths are compared with regard to letter case, so this is not "/dui.json".
    QTest::newRow("letter case") << QStringLiteral("/DUI.json");
    QTest::newRow("device description") << QStringLiteral("/ui.json");
    QTest::newRow("settings") << QStringLiteral("/private/settings.json");
    QTest::newRow("no path") << QString();
}

void tst_VFTransport::otherFiles()
{
    QFETCH(QString, path);
    { Device device; }
    // A description is available here, so the empty data below results from the path and not from
    // an empty registry.
    devicesInstance()->getReference(QStringLiteral("1"))->setDUIProject("{\"hmi\": {}}");
    DataSource source;
    QVERIFY(source.appendFromObj(description({ duiVariable(QStringLiteral("x")) })));
    LoadFileFuture *future = source.loadFile(fileSource(path));
    QVERIFY(future->complite());
    QVERIFY(future->data().isEmpty());
    // Said, so that nobody takes an empty file for the device's own.
    QCOMPARE(future->errorString(), QStringLiteral("Транспорт не читает файл %1").arg(path));
}

void tst_VFTransport::uploadsAndBatchesRefused()
{
    { Device device; }
    DataSource source;
    QVERIFY(source.appendFromObj(description({ duiVariable(QStringLiteral("x")) })));
    // Both refusals are complete on return and carry some error text; the wording is left open.
    UploadFileFuture *upload = source.uploadFile(fileSource(QStringLiteral("/private/settings.json")), "{}");
    QVERIFY(upload->complite());
    QVERIFY(!upload->errorString().isEmpty());
    CommandsBatchFuture *batch = source.commandsBatch(fileSource(QString()), { QVariantMap() });
    QVERIFY(batch->complite());
    QVERIFY(!batch->errorString().isEmpty());
}

void tst_VFTransport::readsLikeTheModbusTransport()
{
    // The transport dials port 502, so the device has an address of its own.
    const QString host = QStringLiteral("127.0.0.71");
    // A simulated peer answers on the Modbus port, so this test needs that port free on the
    // address above.
    SimDevice peer;
    QVERIFY2(peer.startTcp(host, { QStringLiteral("--any-unit") }, ModbusTransport::NetworkPort),
             qPrintable(peer.errorString()));
    // Registers 10 and 11 are filled; a ushort takes one register, so the variable must read 1234
    // and not touch 4321.
    QVERIFY(peer.setTable(QStringLiteral("holding"), 10, { 1234, 4321 }));

    { Device device; }
    DataSource source;
    // The "dui" key chooses the transport, while the "modbus" key beside it supplies the register
    // and the unit address.
    const QVariantMap dui{ { QStringLiteral("dui"), QVariantMap{} },
                           { QStringLiteral("modbus"), QVariantMap{ { QStringLiteral("register"), 10 },
                                                                    { QStringLiteral("address"), 1 } } } };
    QVERIFY(source.appendFromObj(description({ QVariantMap{ { QStringLiteral("name"), QStringLiteral("t") },
                                                            { QStringLiteral("type"), QStringLiteral("ushort") },
                                                            { QStringLiteral("source"), dui } } })));
    auto *transport = qobject_cast<VFTransport *>(source.transport(QStringLiteral("dui")));
    QVERIFY(transport);
    transport->setDevIP(host);
    // Created before the sync so the end signal cannot be missed. This read goes over the network,
    // hence the waiting comparison below, unlike the identity, which is there on return.
    QSignalSpy ends(&source, &DataSource::syncEnd);
    source.sync(QStringLiteral("from"), QStringLiteral("dui"));
    QTRY_COMPARE(ends.count(), 1);
    QCOMPARE(ends.first().first().toBool(), true);
    QCOMPARE(source.variable(QStringLiteral("t"))->value().toInt(), 1234);
}

void tst_VFTransport::deviceOnItsOwnTransport()
{
    Device device(QStringLiteral("n1"));
    QList<int> states;
    connect(&device, &Device::hmiStateChanged, this, [&] { states << device.hmiState(); });
    // Must be registered before initHMI(). It also acts as a check, since Qt Test fails the test
    // if the expected warning never appears.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^loadFile error Транспорт не читает файл /ui.json")));
    device.initHMI();

    // Every program is the one DUI program, whose description no device file carries.
    QCOMPARE(device.project(), QStringLiteral("00000000000000000000000000000000-0-256"));
    // The refused "/ui.json" ends in ReadyButEmpty. The whole sequence is complete when initHMI()
    // returns, as no event loop runs in between.
    QCOMPARE(states, (QList<int>{ Device::Connecting, Device::Loading, Device::ReadyButEmpty }));
    QCOMPARE(device.hmiIndex(), 1);
    // The null name matches a QTimer of whatever name among the direct children; it must have
    // stopped once the state is settled.
    QVERIFY(!device.findChild<QTimer *>(QString(), Qt::FindDirectChildrenOnly)->isActive());

    // The settings do not come from the transport: the request goes on to HTTP, which fails
    // here without an address, and the settings held stay.
    QJSEngine engine;
    // Both callbacks push into this array, so comparing the full list shows that "failed" ran
    // exactly once and "success" had not run.
    engine.globalObject().setProperty(QStringLiteral("calls"), engine.newArray());
    const QJsonObject held{ { QStringLiteral("network"), QJsonObject{ { QStringLiteral("networkName"), QStringLiteral("held") } } } };
    device.setConfigs(held);
    device.requestConfigs(engine.evaluate(QStringLiteral("(function () { calls.push('success') })")),
                          engine.evaluate(QStringLiteral("(function () { calls.push('failed') })")));
    QTRY_COMPARE(engine.globalObject().property(QStringLiteral("calls")).toVariant().toStringList(),
                 QStringList{ QStringLiteral("failed") });
    QCOMPARE(device.configs(), held);
}

// The network tests need an event loop, which the core application made by this macro provides
// without a GUI.
QTEST_GUILESS_MAIN(tst_VFTransport)
#include "tst_vftransport.moc"
