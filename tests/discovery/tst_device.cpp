// The device object: construction, the program identity, the choice of its DUI
// description, the HMI index selection, setDUIProject and the data source it holds.
#include "device.h"
#include "fakeduitransport.h"

#include "processglobals.h"

#include <QFile>
#include <QJsonDocument>
#include <QMetaProperty>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

namespace {
const QString CatalogueUid = QStringLiteral("aabbccddeeff00112233445566778899");

QVariantList identity(const QString &uid, int major, int minor)
{
    QVariantList bytes;
    for (int i = 0; i < 16; ++i)
        bytes.append(uid.mid(2 * i, 2).toInt(nullptr, 16));
    bytes << (major & 0xFF) << (major >> 8) << (minor & 0xFF) << (minor >> 8);
    return bytes;
}

QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(DUI_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

QByteArray description(int version, const QString &initial)
{
    QJsonObject object{ { QStringLiteral("hmi"),
                          QJsonObject{ { QStringLiteral("1"),
                                         QJsonObject{ { QStringLiteral("ui"),
                                                        QJsonObject{ { QStringLiteral("initial"), initial } } } } } } } };
    if (version != 0)
        object.insert(QStringLiteral("version"), version);
    return QJsonDocument(object).toJson();
}

QJsonObject modbusSourceOf(Variable *variable)
{
    return QJsonObject::fromVariantMap(variable->property("source").toMap());
}
} // namespace

class tst_Device : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();

    void defaults();
    void initHmiRunsOnlyFromItsState();
    void identityVariable();
    void versionChoice_data();
    void versionChoice();
    void accessErrorKeepsTheSolution();
    void laterLoadIgnoredWhileRepairRequired();
    void identityValueMend_data();
    void identityValueMend();
    void sameProjectDoesNotReload();
    void descriptionWithoutData();
    void indexWaitsForTheDevice();
    void indexWithInitialValue();
    void duiProject();
    void duiProjectTwiceReloads();
    void badDescriptions_data();
    void badDescriptions();
    void badLoadedDescription();
    void dataSourceOwnership();
    void withoutDataSource();
    void jsonForm();

private:
    // A device with the fake "dui" transport, started and answered with the identity.
    Device *startedDevice(FakeDuiScript *script, const QVariant &identityValue);
};

void tst_Device::initTestCase()
{
    // The first device fills the process-wide catalogue; its broken file is named.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("Solution \"?broken.json\"? does not parse")));
    Device first;
}

Device *tst_Device::startedDevice(FakeDuiScript *script, const QVariant &identityValue)
{
    auto *device = new Device(QStringLiteral("dev-1"), this);
    FakeDuiTransport::install(device->dataSource(), script);
    script->identity = identityValue;
    device->initHMI();
    return device;
}

void tst_Device::defaults()
{
    Device device(QStringLiteral("abc"));
    QCOMPARE(device.uid(), QStringLiteral("abc"));
    QCOMPARE(device.code(), QString());
    QCOMPARE(device.name(), QString());
    QCOMPARE(device.host(), QStringLiteral("cloud.brantel.example"));
    QCOMPARE(device.port(), quint16(443));
    QCOMPARE(device.address(), 0);
    QCOMPARE(device.transportPass(), quint64(0));
    QCOMPARE(device.pairedState(), Device::Undetermited);
    QCOMPARE(device.project(), QStringLiteral("-0-0"));
    QCOMPARE(device.hmiIndex(), -1);
    QCOMPARE(device.hmiState(), Device::InitializationRequired);
    QVERIFY(device.configs().isEmpty());
    QVERIFY(device.solution().isEmpty());
    QVERIFY(device.duiFile().isEmpty());
    QVERIFY(device.dataSource());
    QCOMPARE(device.dataSource()->parent(), &device);
    QCOMPARE(sharedNetworkAccessManager()->transferTimeout(), 5000);

    // The enumerations the pages read through CloudDevice.
    const QMetaObject &meta = Device::staticMetaObject;
    QCOMPARE(meta.enumerator(meta.indexOfEnumerator("HMIState")).keyToValue("Ready"), 6);
    QCOMPARE(meta.enumerator(meta.indexOfEnumerator("PairedState")).keyToValue("Undetermited"), -1);

    // The name follows the settings document while it has one.
    QSignalSpy names(&device, &Device::nameChanged);
    device.setName(QStringLiteral("stored"));
    QCOMPARE(device.name(), QStringLiteral("stored"));
    device.setConfigs(QJsonObject{ { QStringLiteral("network"),
                                     QJsonObject{ { QStringLiteral("networkName"), QStringLiteral("net") } } } });
    QCOMPARE(device.name(), QStringLiteral("net"));
    QCOMPARE(names.count(), 2);
}

void tst_Device::initHmiRunsOnlyFromItsState()
{
    FakeDuiScript script;
    Device device(QStringLiteral("dev-1"));
    FakeDuiTransport::install(device.dataSource(), &script);
    QSignalSpy states(&device, &Device::hmiStateChanged);

    device.initHMI(true);
    QCOMPARE(states.count(), 0);
    QVERIFY(script.syncs.isEmpty());

    device.initHMI();
    QCOMPARE(device.hmiState(), Device::Connecting);
    QCOMPARE(script.syncs.count(), 1);

    device.initHMI();
    QCOMPARE(states.count(), 1);
    QCOMPARE(script.syncs.count(), 1);

    QList<int> seen;
    connect(&device, &Device::hmiStateChanged, this, [&] { seen << device.hmiState(); });
    device.initHMI(true, Device::ConnectTimeout);
    QCOMPARE(seen, (QList<int>{ Device::InitializationRequired, Device::ConnectTimeout }));
    QCOMPARE(script.syncs.count(), 2);
}

void tst_Device::identityVariable()
{
    FakeDuiScript script;
    Device device(QStringLiteral("dev-7"));
    device.setAddress(12);
    FakeDuiTransport::install(device.dataSource(), &script);
    device.initHMI();

    Variable *variable = device.hmiVariable(QStringLiteral("GUIDSWVer"));
    QVERIFY(variable);
    QCOMPARE(variable->value().toList().size(), 20);
    const QJsonObject dui = modbusSourceOf(variable).value(QLatin1String("dui")).toObject();
    const QJsonObject expected{ { QStringLiteral("uid"), QStringLiteral("dev-7") },
                                { QStringLiteral("address"), 12 },
                                { QStringLiteral("host"), QStringLiteral("cloud.brantel.example") },
                                { QStringLiteral("port"), 443 },
                                { QStringLiteral("transportPassword"), 0 },
                                { QStringLiteral("regType"), 69 },
                                { QStringLiteral("period"), 5000 },
                                { QStringLiteral("register"), 80 },
                                { QStringLiteral("byteorder"), 0 },
                                { QStringLiteral("lenght"), 20 },
                                { QStringLiteral("type"), QStringLiteral("uchar") } };
    QCOMPARE(dui, expected);
    // A read of everything the source holds: the identity alone.
    QCOMPARE(script.syncs, (QList<QStringList>{ { QStringLiteral("GUIDSWVer") } }));
}

void tst_Device::versionChoice_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<int>("minor");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<QByteArray>("loaded");
    QTest::addColumn<QString>("loadError");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("initial");

    const QString other = QStringLiteral("0123456789abcdef0123456789abcdef");
    QTest::newRow("loaded 3 over catalogue 2") << 1 << 2 << CatalogueUid << description(3, QStringLiteral("loaded"))
                                               << QString() << int(Device::Ready) << QStringLiteral("loaded");
    QTest::newRow("catalogue 5 over loaded 2") << 1 << 9 << CatalogueUid << description(2, QStringLiteral("loaded"))
                                               << QString() << int(Device::Ready) << QStringLiteral("catalogue-major");
    QTest::newRow("loaded 2 equals catalogue 2") << 1 << 2 << CatalogueUid << description(2, QStringLiteral("loaded"))
                                                 << QString() << int(Device::Ready) << QStringLiteral("loaded");
    QTest::newRow("any major key") << 7 << 0 << CatalogueUid << description(0, QStringLiteral("loaded"))
                                   << QString() << int(Device::Ready) << QStringLiteral("catalogue-any");
    QTest::newRow("both without version") << 1 << 0 << other << description(0, QStringLiteral("loaded")) << QString()
                                          << int(Device::ReadyButEmpty) << QString();
    QTest::newRow("load error, catalogue used") << 1 << 2 << CatalogueUid << QByteArray()
                                                << QStringLiteral("Нет ответа") << int(Device::Ready)
                                                << QStringLiteral("catalogue-exact");
    QTest::newRow("load error, nothing") << 1 << 2 << other << QByteArray() << QStringLiteral("Нет ответа")
                                         << int(Device::ReadyButEmpty) << QString();
    QTest::newRow("version beyond int, nothing") << 1 << 2 << other << QByteArray("{\"version\": 1e30}")
                                                 << QString() << int(Device::ReadyButEmpty) << QString();
    QTest::newRow("negative version, nothing") << 1 << 2 << other << description(-4, QStringLiteral("loaded"))
                                               << QString() << int(Device::ReadyButEmpty) << QString();
}

void tst_Device::versionChoice()
{
    QFETCH(int, major);
    QFETCH(int, minor);
    QFETCH(QString, uid);
    QFETCH(QByteArray, loaded);
    QFETCH(QString, loadError);
    QFETCH(int, state);
    QFETCH(QString, initial);

    FakeDuiScript script;
    if (loadError.isEmpty())
        script.files.insert(QStringLiteral("/ui.json"), loaded);
    else
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^loadFile error ")));
    script.loadError = loadError;
    Device *device = startedDevice(&script, identity(uid, major, minor));

    QCOMPARE(device->project(), QStringLiteral("%1-%2-%3").arg(uid).arg(major).arg(minor));
    QCOMPARE(script.loadsOf(QStringLiteral("/ui.json")), 1);
    const QJsonObject source = script.loadSources.first().value(QLatin1String("dui")).toObject();
    QCOMPARE(source.value(QLatin1String("path")).toString(), QStringLiteral("/ui.json"));
    QCOMPARE(source.value(QLatin1String("uid")).toString(), QStringLiteral("dev-1"));
    QVERIFY(source.contains(QLatin1String("transportPass")));
    QCOMPARE(int(device->hmiState()), state);
    QCOMPARE(device->hmiInitialScreenId(), initial);
    QCOMPARE(device->hmiIndex(), 1);
    delete device;
}

void tst_Device::accessErrorKeepsTheSolution()
{
    FakeDuiScript script;
    script.loadError = QStringLiteral("Доступ запрещен, требуется сопряжение");
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^loadFile error ")));
    Device *device = startedDevice(&script, identity(CatalogueUid, 1, 2));
    QCOMPARE(device->hmiState(), Device::RepairedRequired);
    QVERIFY(device->solution().isEmpty());
    QCOMPARE(device->hmiIndex(), -1);
    delete device;
}

void tst_Device::laterLoadIgnoredWhileRepairRequired()
{
    FakeDuiScript script;
    script.completeAtOnce = false;
    Device *device = startedDevice(&script, identity(CatalogueUid, 1, 2));
    Variable *variable = device->hmiVariable(QStringLiteral("GUIDSWVer"));
    variable->setValue(identity(CatalogueUid, 1, 3));
    // The first description, the settings, the second description.
    QCOMPARE(script.pendingLoads.count(), 3);
    QCOMPARE(script.loadsOf(QStringLiteral("/ui.json")), 2);
    QCOMPARE(device->hmiState(), Device::Loading);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^loadFile error ")));
    script.loadError = QStringLiteral("Доступ запрещен, требуется сопряжение");
    script.completeLoad(script.pendingLoads.at(2), QStringLiteral("/ui.json"));
    QCOMPARE(device->hmiState(), Device::RepairedRequired);

    script.files.insert(QStringLiteral("/ui.json"), description(9, QStringLiteral("late")));
    script.completeLoad(script.pendingLoads.at(0), QStringLiteral("/ui.json"));
    QCOMPARE(device->hmiState(), Device::RepairedRequired);
    QVERIFY(device->solution().isEmpty());
    QCOMPARE(device->hmiIndex(), -1);
    // Handled futures are released from the event loop.
    QTRY_VERIFY(script.pendingLoads.at(0).isNull() && script.pendingLoads.at(2).isNull());
    delete device;
}

void tst_Device::identityValueMend_data()
{
    QTest::addColumn<QVariant>("value");
    QVariantList nineteen = identity(CatalogueUid, 1, 2);
    nineteen.removeLast();
    QVariantList twentyOne = identity(CatalogueUid, 1, 2);
    twentyOne.append(0);
    QVariantList text = identity(CatalogueUid, 1, 2);
    text[3] = QStringLiteral("x");
    QVariantList tooBig = identity(CatalogueUid, 1, 2);
    tooBig[0] = 256;
    QVariantList negative = identity(CatalogueUid, 1, 2);
    negative[5] = -1;
    QVariantList fraction = identity(CatalogueUid, 1, 2);
    fraction[17] = 1.5;
    QTest::newRow("19 items") << QVariant(nineteen);
    QTest::newRow("21 items") << QVariant(twentyOne);
    QTest::newRow("empty list") << QVariant(QVariantList());
    QTest::newRow("text item") << QVariant(text);
    QTest::newRow("item above a byte") << QVariant(tooBig);
    QTest::newRow("negative item") << QVariant(negative);
    QTest::newRow("fraction") << QVariant(fraction);
    QTest::newRow("text") << QVariant(QStringLiteral("aabb"));
    QTest::newRow("number") << QVariant(7);
    QTest::newRow("invalid") << QVariant();
}

void tst_Device::identityValueMend()
{
    QFETCH(QVariant, value);
    FakeDuiScript script;
    Device *device = startedDevice(&script, identity(CatalogueUid, 1, 2));
    const QString before = device->project();
    QSignalSpy projects(device, &Device::projectChanged);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignores a program identity")));
    QVERIFY(QMetaObject::invokeMethod(device, "setProject", Q_ARG(QVariant, value)));
    QCOMPARE(device->project(), before);
    QCOMPARE(projects.count(), 0);
    QCOMPARE(script.loadsOf(QStringLiteral("/ui.json")), 1);
    delete device;
}

void tst_Device::sameProjectDoesNotReload()
{
    FakeDuiScript script;
    Device *device = startedDevice(&script, identity(CatalogueUid, 1, 2));
    QCOMPARE(script.loadsOf(QStringLiteral("/ui.json")), 1);
    QSignalSpy projects(device, &Device::projectChanged);
    QVERIFY(QMetaObject::invokeMethod(device, "setProject", Q_ARG(QVariant, identity(CatalogueUid, 1, 2))));
    QCOMPARE(script.loadsOf(QStringLiteral("/ui.json")), 1);
    QCOMPARE(projects.count(), 0);

    // Major and minor are little-endian pairs.
    QVERIFY(QMetaObject::invokeMethod(device, "setProject", Q_ARG(QVariant, identity(CatalogueUid, 0x0102, 0x0304))));
    QCOMPARE(device->project(), CatalogueUid + QStringLiteral("-258-772"));
    QCOMPARE(script.loadsOf(QStringLiteral("/ui.json")), 2);
    QCOMPARE(projects.count(), 1);
    delete device;
}

void tst_Device::descriptionWithoutData()
{
    FakeDuiScript script;
    QJsonObject loaded = QJsonDocument::fromJson(fixture(QStringLiteral("solution.json"))).object();
    loaded.remove(QStringLiteral("data"));
    script.files.insert(QStringLiteral("/ui.json"), QJsonDocument(loaded).toJson());
    Device *device = startedDevice(&script, identity(CatalogueUid, 1, 2));
    QCOMPARE(device->hmiIndex(), 1);
    QCOMPARE(device->hmiState(), Device::Ready);
    QCOMPARE(device->hmiInitialScreenId(), QStringLiteral("main"));
    delete device;
}

void tst_Device::indexWaitsForTheDevice()
{
    FakeDuiScript script;
    script.files.insert(QStringLiteral("/ui.json"), fixture(QStringLiteral("solution.json")));
    Device *device = startedDevice(&script, identity(CatalogueUid, 1, 2));
    QCOMPARE(device->solution().value(QLatin1String("version")).toInt(), 3);
    // Until the device tells its HMI index, nothing is shown.
    QCOMPARE(device->hmiIndex(), -1);
    QCOMPARE(device->hmiState(), Device::Loading);

    Variable *index = device->hmiVariable(QStringLiteral("IndexHMI"));
    QVERIFY(index);
    const QJsonObject modbus = modbusSourceOf(index).value(QLatin1String("modbus")).toObject();
    QCOMPARE(modbus.value(QLatin1String("register")).toInt(), 65488);
    QCOMPARE(modbus.value(QLatin1String("uid")).toString(), QStringLiteral("dev-1"));

    index->setValue(2);
    QCOMPARE(device->hmiIndex(), 2);
    QCOMPARE(device->hmiState(), Device::Ready);
    QCOMPARE(device->hmiInitialScreenId(), QStringLiteral("second"));

    index->setValue(1);
    QCOMPARE(device->hmiInitialScreenId(), QStringLiteral("main"));
    QVERIFY(device->hmiVariable(QStringLiteral("a0")));
    QCOMPARE(device->hmiResource().value(QLatin1String("images/logo")).toObject().value(QLatin1String("type")).toString(),
             QStringLiteral("image"));
    delete device;
}

void tst_Device::indexWithInitialValue()
{
    FakeDuiScript script;
    script.files.insert(QStringLiteral("/ui.json"), fixture(QStringLiteral("indexzero.json")));
    QList<int> indexes;
    auto *device = new Device(QStringLiteral("dev-1"), this);
    connect(device, &Device::hmiIndexChanged, this, [&] { indexes << device->hmiIndex(); });
    FakeDuiTransport::install(device->dataSource(), &script);
    script.identity = identity(QStringLiteral("0123456789abcdef0123456789abcdef"), 1, 2);
    device->initHMI();

    // Entry "0" first, which the description lacks: an empty HMI, but Ready.
    QCOMPARE(indexes, QList<int>{ 0 });
    QCOMPARE(device->hmiState(), Device::Ready);
    QCOMPARE(device->hmiInitialScreenId(), QString());

    device->hmiVariable(QStringLiteral("IndexHMI"))->setValue(3);
    QCOMPARE(device->hmiIndex(), 3);
    QCOMPARE(device->hmiInitialScreenId(), QStringLiteral("three"));
    delete device;
}

void tst_Device::duiProject()
{
    Device device;
    device.setAddress(5);
    QSignalSpy files(&device, &Device::duiFileChanged);
    const QByteArray text = fixture(QStringLiteral("solution.json"));
    device.setDUIProject(text);

    QCOMPARE(device.duiFile(), text);
    QCOMPARE(files.count(), 1);
    QCOMPARE(device.project(), QStringLiteral("-0-0"));
    QCOMPARE(device.hmiIndex(), -2);
    QCOMPARE(device.hmiState(), Device::Ready);
    QCOMPARE(device.hmiInitialScreenId(), QStringLiteral("config"));

    Variable *speed = device.hmiVariable(QStringLiteral("cfgspeed"));
    QVERIFY(speed);
    QCOMPARE(speed->value().toInt(), 3);
    const QJsonObject source = modbusSourceOf(speed);
    const QJsonObject modbus = source.value(QLatin1String("modbus")).toObject();
    QCOMPARE(modbus.value(QLatin1String("register")).toInt(), 100);
    QCOMPARE(modbus.value(QLatin1String("address")).toInt(), 5);
    QCOMPARE(modbus.value(QLatin1String("uid")).toString(), QString());
    QCOMPARE(modbus.value(QLatin1String("host")).toString(), QStringLiteral("cloud.brantel.example"));
    QCOMPARE(modbus.value(QLatin1String("port")).toInt(), 443);
    QCOMPARE(modbus.value(QLatin1String("transportPassword")).toInt(), 0);
    QCOMPARE(source.value(QLatin1String("constructorfile")).toObject(),
             (QJsonObject{ { QStringLiteral("path"), QString() } }));
    // The other entries' variables stay out until their entry is shown.
    QVERIFY(!device.hmiVariable(QStringLiteral("a0")));
}

void tst_Device::duiProjectTwiceReloads()
{
    Device device;
    QList<int> indexes;
    connect(&device, &Device::hmiIndexChanged, this, [&] { indexes << device.hmiIndex(); });
    const QByteArray text = fixture(QStringLiteral("solution.json"));
    device.setDUIProject(text);
    device.setDUIProject(text);
    QCOMPARE(indexes, (QList<int>{ -2, -1, -2 }));
    QCOMPARE(device.hmiState(), Device::Ready);
}

void tst_Device::badDescriptions_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no JSON") << QByteArray("{ \"hmi\": ") << int(Device::ReadyButEmpty) << QStringLiteral("is no JSON:");
    QTest::newRow("array") << QByteArray("[1, 2]") << int(Device::ReadyButEmpty) << QStringLiteral("is no JSON object");
    QTest::newRow("empty text") << QByteArray() << int(Device::ReadyButEmpty) << QStringLiteral("is no JSON:");
    QTest::newRow("empty object") << QByteArray("{}") << int(Device::ReadyButEmpty) << QString();
    QTest::newRow("hmi no object") << QByteArray("{\"hmi\": 5}") << int(Device::Ready)
                                   << QStringLiteral("description.hmi has the wrong type");
    QTest::newRow("wrong types") << fixture(QStringLiteral("hostile.json")) << int(Device::Ready)
                                 << QStringLiteral("could not load the HMI variables");
}

void tst_Device::badDescriptions()
{
    QFETCH(QByteArray, text);
    QFETCH(int, state);
    QFETCH(QString, warning);

    QQmlEngine engine;
    Device device;
    QQmlEngine::setObjectOwnership(&device, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("device"), engine.newQObject(&device));

    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    device.setDUIProject(text);
    QCOMPARE(int(device.hmiState()), state);
    QCOMPARE(device.duiFile(), text);
    QVERIFY(device.hmiResource().isEmpty());
    QCOMPARE(device.hmiInitialScreenId(), QString());
    QVERIFY(device.hmiPreviewWaitingValues().isEmpty());
    QVERIFY(device.openHMIScreen(QStringLiteral("config")).isEmpty());
    QVERIFY(device.hmiScreenWaitingValues().isEmpty());
}

void tst_Device::badLoadedDescription()
{
    FakeDuiScript script;
    script.files.insert(QStringLiteral("/ui.json"), QByteArray("\x00\xff not json", 11));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("DUI description.*is no JSON")));
    Device *device = startedDevice(&script, identity(QStringLiteral("0123456789abcdef0123456789abcdef"), 1, 0));
    QCOMPARE(device->hmiState(), Device::ReadyButEmpty);
    QVERIFY(device->solution().isEmpty());
    delete device;
}

void tst_Device::dataSourceOwnership()
{
    auto *device = new Device;
    QPointer<DataSource> own = device->dataSource();
    QSignalSpy changes(device, &Device::dataSourceChanged);

    device->setDataSource(own);
    QCOMPARE(changes.count(), 0);

    // The pages' DATA is handed in: the private source goes, later, DATA stays.
    DataSource data;
    device->setDataSource(&data);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(device->dataSource(), &data);
    QVERIFY(own);
    QTRY_VERIFY(own.isNull());

    QPointer<DataSource> other = new DataSource;
    device->setDataSource(other);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(data.parent(), nullptr);
    device->setDataSource(&data);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(other);

    // A source handed in no longer drives the device once replaced.
    FakeDuiScript script;
    FakeDuiTransport::install(&data, &script);
    device->initHMI();
    Variable *identityVariable = data.variable(QStringLiteral("GUIDSWVer"));
    QVERIFY(identityVariable);
    device->setDataSource(other);
    identityVariable->setValue(identity(CatalogueUid, 1, 2));
    QCOMPARE(device->project(), QStringLiteral("-0-0"));

    delete device;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(other);
    delete other.data();
}

void tst_Device::withoutDataSource()
{
    Device device;
    device.setDataSource(nullptr);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("has no data source")));
    device.initHMI();
    QCOMPARE(device.hmiState(), Device::Connecting);
    QVERIFY(!device.hmiVariable(QStringLiteral("GUIDSWVer")));
    device.setDUIProject(fixture(QStringLiteral("indexzero.json")));
    QCOMPARE(device.hmiIndex(), -2);
    QCOMPARE(device.hmiState(), Device::Ready);
    QVERIFY(device.openHMIScreen(QStringLiteral("x")).isEmpty());
}

void tst_Device::jsonForm()
{
    Device device(QStringLiteral("u1"));
    device.setDUIProject(QByteArray("{\"hmi\": {}}"));
    const QJsonObject json = device.toJsonObject();
    QCOMPARE(json.value(QLatin1String("type")).toString(), QStringLiteral("device"));
    QVERIFY(!json.contains(QLatin1String("objectName")));
    const QMetaObject *meta = device.metaObject();
    for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
        QVERIFY2(json.contains(QLatin1String(meta->property(i).name())), meta->property(i).name());
    QCOMPARE(json.size(), meta->propertyCount() - meta->propertyOffset() + 1);
    QCOMPARE(json.value(QLatin1String("uid")).toString(), QStringLiteral("u1"));
    QCOMPARE(json.value(QLatin1String("port")).toInt(), 443);
    QCOMPARE(json.value(QLatin1String("hmiIndex")).toInt(), -2);
    QCOMPARE(json.value(QLatin1String("hmiState")).toInt(), int(Device::Ready));
    QCOMPARE(json.value(QLatin1String("pairedState")).toInt(), -1);
    QCOMPARE(json.value(QLatin1String("duiFile")).toString(), QStringLiteral("{\"hmi\": {}}"));
    QVERIFY(json.value(QLatin1String("dataSource")).isNull());
}

QTEST_GUILESS_MAIN(tst_Device)
#include "tst_device.moc"
