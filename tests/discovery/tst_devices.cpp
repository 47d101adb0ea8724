// The device registry: references per uid and tag, the model catalogue, and the network
// search by UDP broadcast and by Modbus TCP against simulated network devices.
#include "device.h"
#include "devices.h"
#include "fakeduitransport.h"
#include "netnsenvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QUdpSocket>

#include <cmath>

namespace {
// Addresses the simulated devices serve on. Nearly all assertions about a particular device find
// its entry by one of these two, because the order of answers is not guaranteed.
const QString DeviceA = QStringLiteral("10.231.0.2");
const QString DeviceB = QStringLiteral("10.231.0.3");

// The extra options follow the fixed "serve --ip <ip>" part, so a caller's list holds nothing but
// what differs from a plain device.
QStringList serveArgs(const QString &ip, const QStringList &more = {})
{
    return QStringList{ QStringLiteral("serve"), QStringLiteral("--ip"), ip } + more;
}

// Looks an entry up by address instead of by position. A missing address gives an empty object, so
// the caller's next comparison fails with readable values instead of reading past the end of the
// array.
QJsonObject entryOf(const QJsonArray &result, const QString &ip)
{
    for (const QJsonValue &value : result) {
        if (value.toObject().value(QLatin1String("ip")).toString() == ip)
            return value.toObject();
    }
    return {};
}

// A Modbus TCP peer that answers every request with the frame it is given, in pieces.
class ScriptedModbusPeer : public QTcpServer
{
public:
    // Sent in list order for every readyRead. An empty list makes a peer that accepts the
    // connection and reads the request but stays silent.
    QList<QByteArray> pieces;
    // Spacing between pieces in milliseconds: piece 0 leaves after 0 ms, piece 1 after 100 ms,
    // piece 2 after 200 ms. The gaps make separate reads on the searching side likely, where
    // back-to-back writes could be merged into one.
    int pauseMs = 100;

    ScriptedModbusPeer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // The returned socket is a child of the server, so it goes away together with the peer
            // at the end of the test.
            QTcpSocket *socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                // The request is drained without being parsed. The whole answer is scheduled per
                // readyRead, so a request that arrived in two parts would be answered twice.
                socket->readAll();
                // Each timer has the socket as its context and carries its own copy of the piece.
                // If the search drops the connection early and the socket is destroyed, the
                // remaining writes are cancelled with it.
                for (int i = 0; i < pieces.size(); ++i)
                    QTimer::singleShot(i * pauseMs, socket, [socket, piece = pieces.at(i)] { socket->write(piece); });
            });
        });
    }
};
} // namespace

// Qt Test runs the private slots in the order they are declared and feeds each test from the slot
// of the same name with _data. Every test builds its own registry, so no references or search
// results carry over from one to the next.
class tst_Devices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void references();
    void referenceFromObject_data();
    void referenceFromObject();
    void newTransportPasswordRestartsStartedDevices();
    void coordinatesWithinTolerance();
    void configsForEveryTag();
    void freeReferences();
    void meta_data();
    void meta();
    void metaModel();
    void captionsAreTranslated();
    void smartConfig();

    void udpSearch();
    void udpSearchKeepsTheFirstOfAUid();
    void udpSearchAddsWithoutClear();
    void udpSearchWithoutAnswers();
    void udpSearchStopsAtAShortDatagram();
    void udpSearchDefaultInterval();
    void tcpSearch_data();
    void tcpSearch();
    void tcpSearchRefused();
    void tcpSearchCollectsTheWholeFrame();
    void tcpSearchEndsAtItsTimeout_data();
    void tcpSearchEndsAtItsTimeout();

private:
    bool needNetwork();
};

// Skips the running test when the network namespace cannot be used. The QSKIP macro would return
// from this helper alone, so the skip is recorded by hand and the result tells the caller to
// leave. Every caller must return at once on false, or it goes on with a test already marked as
// skipped.
bool tst_Devices::needNetwork()
{
    if (NetnsEnvironment::available())
        return true;
    QTest::qSkip(qPrintable(NetnsEnvironment::reason()), __FILE__, __LINE__);
    return false;
}

void tst_Devices::references()
{
    Devices registry;
    Device *a = registry.getReference(QStringLiteral("a"));
    QVERIFY(a);
    // Asking again with the same uid gives back the same object, so separate users of one device
    // share its state and signals.
    QCOMPARE(registry.getReference(QStringLiteral("a")), a);
    // The tag is part of the key: one uid with another tag is a separate Device, and asking for
    // that pair again finds it.
    Device *tagged = registry.getReference(QStringLiteral("a"), QStringLiteral("x"));
    QVERIFY(tagged != a);
    QCOMPARE(registry.getReference(QStringLiteral("a"), QStringLiteral("x")), tagged);
    // The registry is the parent and owns its devices. A caller must not delete them or keep a
    // pointer beyond the registry's life.
    QCOMPARE(a->parent(), &registry);
    QCOMPARE(a->uid(), QStringLiteral("a"));
    // Creating a reference does not start the HMI; that takes initHMI().
    QCOMPARE(a->hmiState(), Device::InitializationRequired);
}

void tst_Devices::referenceFromObject_data()
{
    QTest::addColumn<QJsonObject>("object");
    QTest::addColumn<QJsonObject>("expected");

    // What a device reports when the object says nothing usable. Both the row without keys and the
    // row with wrong types expect exactly these values, so a bad value counts as a missing one.
    const QJsonObject defaults{ { QStringLiteral("uid"), QString() },
                                { QStringLiteral("code"), QStringLiteral("00000000") },
                                { QStringLiteral("name"), QStringLiteral("VUnknowDevice") },
                                { QStringLiteral("ip"), QStringLiteral("192.168.0.1") },
                                { QStringLiteral("longitude"), 0 },
                                { QStringLiteral("latitude"), 0 },
                                { QStringLiteral("masterPass"), QString() },
                                { QStringLiteral("transportPass"), 0 } };
    QTest::newRow("no keys") << QJsonObject() << defaults;
    // No value is converted: the text "30.1" does not become a longitude of 30.1 and the text "12"
    // does not become the password 12; both end as 0.
    QTest::newRow("wrong types") << QJsonObject{ { QStringLiteral("uid"), 5 },
                                                 { QStringLiteral("code"), true },
                                                 { QStringLiteral("name"), QJsonArray{} },
                                                 { QStringLiteral("ip"), 1 },
                                                 { QStringLiteral("longitude"), QStringLiteral("30.1") },
                                                 { QStringLiteral("latitude"), QJsonValue::Null },
                                                 { QStringLiteral("masterPass"), 7 },
                                                 { QStringLiteral("transportPass"), QStringLiteral("12") } }
                                 << defaults;
    const QJsonObject full{ { QStringLiteral("uid"), QStringLiteral("0a0b0c0d0e0f") },
                            { QStringLiteral("code"), QStringLiteral("00000131") },
                            { QStringLiteral("name"), QStringLiteral("Panel") },
                            { QStringLiteral("ip"), QStringLiteral("10.0.0.7") },
                            { QStringLiteral("longitude"), 30.25 },
                            { QStringLiteral("latitude"), 59.5 },
                            { QStringLiteral("masterPass"), QStringLiteral("pw") },
                            { QStringLiteral("transportPass"), 123456 } };
    // The object is its own expectation: every key must come through unchanged.
    QTest::newRow("all keys") << full << full;
    // Beyond 2^53 a double would round the password to another one.
    QJsonObject large = defaults;
    // This is 2^53 + 1, which a double would turn into 9007199254740992. The qint64 cast picks the
    // integer form of QJsonValue, so the test data itself does not lose the last digit.
    large.insert(QStringLiteral("transportPass"), qint64(9007199254740993LL));
    QTest::newRow("large transport password") << large << large;
}

void tst_Devices::referenceFromObject()
{
    QFETCH(QJsonObject, object);
    QFETCH(QJsonObject, expected);
    Devices registry;
    Device *device = registry.getReference(object);
    // The reference made from an object is found again by its uid without a tag, so both overloads
    // share one set of devices.
    QCOMPARE(registry.getReference(expected.value(QLatin1String("uid")).toString()), device);
    QCOMPARE(device->code(), expected.value(QLatin1String("code")).toString());
    QCOMPARE(device->name(), expected.value(QLatin1String("name")).toString());
    QCOMPARE(device->ip(), expected.value(QLatin1String("ip")).toString());
    QCOMPARE(device->longitude(), expected.value(QLatin1String("longitude")).toDouble());
    QCOMPARE(device->latitude(), expected.value(QLatin1String("latitude")).toDouble());
    QCOMPARE(device->masterPass(), expected.value(QLatin1String("masterPass")).toString());
    QCOMPARE(device->transportPass(), quint64(expected.value(QLatin1String("transportPass")).toInteger()));
    QCOMPARE(device->hmiState(), Device::InitializationRequired);
}

void tst_Devices::newTransportPasswordRestartsStartedDevices()
{
    Devices registry;
    const QJsonObject object{ { QStringLiteral("uid"), QStringLiteral("u") },
                              { QStringLiteral("ip"), QString() },
                              { QStringLiteral("transportPass"), 5 } };
    Device *device = registry.getReference(object);
    QCOMPARE(device->transportPass(), quint64(5));
    // Never started: the password changes, nothing starts.
    QCOMPARE(device->hmiState(), Device::InitializationRequired);

    // A device that never tells its program: the restart alone is seen.
    FakeDuiScript script;
    // The fake transport has to be in place before initHMI(), which is what starts to use the data
    // source.
    FakeDuiTransport::install(device->dataSource(), &script);
    device->initHMI();
    QCOMPARE(device->hmiState(), Device::Connecting);
    QList<int> states;
    // Records the state at the moment of each signal. A restart passes through intermediate states
    // that a look at hmiState() afterwards would miss.
    connect(device, &Device::hmiStateChanged, this, [&] { states << device->hmiState(); });
    QSignalSpy passwords(device, &Device::transportPassChanged);
    // The same password 5 again is no change: no signal, and the running connection is left alone.
    // Repeated lookups with the same object therefore cost a started device nothing.
    registry.getReference(object);
    QCOMPARE(passwords.count(), 0);
    QVERIFY(states.isEmpty());

    QJsonObject changed = object;
    changed.insert(QStringLiteral("transportPass"), 6);
    registry.getReference(changed);
    QCOMPARE(passwords.count(), 1);
    // Going from 5 to 6 takes the started device back to InitializationRequired and then to
    // ConnectTimeout, both by the time getReference() returns.
    QCOMPARE(states, (QList<int>{ Device::InitializationRequired, Device::ConnectTimeout }));
}

void tst_Devices::coordinatesWithinTolerance()
{
    Devices registry;
    QJsonObject object{ { QStringLiteral("uid"), QStringLiteral("c") }, { QStringLiteral("longitude"), 30.0 } };
    Device *device = registry.getReference(object);
    QSignalSpy longitudes(device, &Device::longitudeChanged);
    // 30.0 + 1e-12 is a different double from 30.0, so an exact comparison would announce a
    // change. QCOMPARE on doubles is itself tolerant and could not tell the two apart; the signal
    // count of 0 is the real check here.
    object.insert(QStringLiteral("longitude"), 30.0 + 1e-12);
    registry.getReference(object);
    QCOMPARE(longitudes.count(), 0);
    QCOMPARE(device->longitude(), 30.0);
    // A step of 0.001 is far beyond the tolerance, so it is stored and announced once.
    object.insert(QStringLiteral("longitude"), 30.001);
    registry.getReference(object);
    QCOMPARE(longitudes.count(), 1);
    QCOMPARE(device->longitude(), 30.001);
}

void tst_Devices::configsForEveryTag()
{
    Devices registry;
    Device *plain = registry.getReference(QStringLiteral("u"));
    // Same uid under another tag: the update is addressed by uid alone and must reach this object
    // as well.
    Device *tagged = registry.getReference(QStringLiteral("u"), QStringLiteral("search"));
    Device *other = registry.getReference(QStringLiteral("v"));
    const QJsonObject configs{ { QStringLiteral("network"),
                                 QJsonObject{ { QStringLiteral("networkName"), QStringLiteral("Hall") } } } };
    QStringList order;
    connect(plain, &Device::nameChanged, this, [&] { order << QStringLiteral("name"); });
    connect(plain, &Device::configsChanged, this, [&] { order << QStringLiteral("configs"); });
    QSignalSpy otherConfigs(other, &Device::configsChanged);

    registry.updateReferencesConfig(QStringLiteral("u"), configs);
    // The name is taken over from networkName inside the network group of the settings.
    QCOMPARE(plain->name(), QStringLiteral("Hall"));
    QCOMPARE(tagged->configs(), configs);
    // nameChanged comes first, so a listener on configsChanged already sees the new name.
    QCOMPARE(order, (QStringList{ QStringLiteral("name"), QStringLiteral("configs") }));
    QCOMPARE(otherConfigs.count(), 0);

    // Equal settings are dropped without a signal: the list still holds the two entries from the
    // first call.
    registry.updateReferencesConfig(QStringLiteral("u"), configs);
    QCOMPARE(order.size(), 2);
    // No device has this uid; the call just has to get through without one.
    registry.updateReferencesConfig(QStringLiteral("nobody"), configs);
}

void tst_Devices::freeReferences()
{
    Devices registry;
    QPointer<Device> device = registry.getReference(QStringLiteral("u"));
    registry.freeReferences();
    // Freeing does not delete at once. The object is still alive here and goes when the event loop
    // runs, so code that holds the pointer in the current turn can finish.
    QVERIFY(device);
    QTRY_VERIFY(device.isNull());
    // The registry has forgotten the old entry and makes a new device instead of handing out the
    // deleted one.
    Device *fresh = registry.getReference(QStringLiteral("u"));
    QVERIFY(fresh);
}

void tst_Devices::meta_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("image");
    QTest::addColumn<bool>("keyboard");
    const QString pelno = QStringLiteral("qrc:/vcontrol/resources/PNG/pelno-1024x1024.png");
    const QString lumo = QStringLiteral("qrc:/vcontrol/resources/PNG/lumo-1024x1024.png");
    // Short codes are filled up with zeros on the left: "b31" is looked up as "00000b31". The next
    // row shows that letter case does not matter either.
    QTest::newRow("short code") << QStringLiteral("b31") << QStringLiteral("Панель Pelno-11") << pelno << true;
    QTest::newRow("capitals") << QStringLiteral("00000B31") << QStringLiteral("Панель Pelno-11") << pelno << true;
    QTest::newRow("Pelno-01") << QStringLiteral("131") << QStringLiteral("Панель Pelno-01") << pelno << true;
    QTest::newRow("Koral") << QStringLiteral("13") << QStringLiteral("ПЛК Koral")
                           << QStringLiteral("qrc:/vcontrol/resources/PNG/koral-1024x1024.png") << false;
    QTest::newRow("Umbra-05") << QStringLiteral("00000537") << QStringLiteral("Панель Umbra-05")
                              << QStringLiteral("qrc:/vcontrol/resources/PNG/umbro-5co.png") << false;
    // A known model may lack a picture. It then reports no image at all, not the lumo picture that
    // stands for unknown codes.
    QTest::newRow("Aerix without picture") << QStringLiteral("b004") << QStringLiteral("Контроллер Aerix")
                                           << QString() << false;
    // The three rows from here on end at the same fallback: a code that is empty, longer than
    // eight digits, or well formed but not in the catalogue.
    QTest::newRow("empty") << QString() << QStringLiteral("Неизвестный") << lumo << false;
    QTest::newRow("nine digits") << QStringLiteral("123456789") << QStringLiteral("Неизвестный") << lumo << false;
    QTest::newRow("unknown") << QStringLiteral("00009999") << QStringLiteral("Неизвестный") << lumo << false;
}

void tst_Devices::meta()
{
    QFETCH(QString, code);
    QFETCH(QString, name);
    QFETCH(QString, image);
    QFETCH(bool, keyboard);
    Devices registry;
    const QJsonObject row = registry.meta(code);
    QCOMPARE(row.value(QLatin1String("name")).toString(), name);
    QCOMPARE(row.value(QLatin1String("image")).toString(), image);
    QCOMPARE(row.value(QLatin1String("keyboard")).toBool(), keyboard);
    // Exactly name, image and keyboard. The code is not part of this row, unlike the rows of
    // metaModel().
    QCOMPARE(row.size(), 3);
}

void tst_Devices::metaModel()
{
    Devices registry;
    const QJsonArray model = registry.metaModel();
    // The "unknown" row plus 20 models. A model added to the catalogue changes this count.
    QCOMPARE(model.size(), 21);
    QCOMPARE(model.first().toObject().value(QLatin1String("code")).toString(), QString());
    QCOMPARE(model.first().toObject().value(QLatin1String("name")).toString(), QStringLiteral("Неизвестный"));
    QString previous;
    for (int i = 1; i < model.size(); ++i) {
        const QJsonObject row = model.at(i).toObject();
        const QString code = row.value(QLatin1String("code")).toString();
        // Strictly ascending text order, which also rules out duplicate codes. Because previous
        // starts out empty, the check demands a non-empty code in row 1 too, so the "unknown" row
        // can stand nowhere but in front.
        QVERIFY2(code > previous, qPrintable(code));
        previous = code;
        // The list and the single lookup must give the same name for a code.
        QCOMPARE(row.value(QLatin1String("name")), registry.meta(code).value(QLatin1String("name")));
    }
}

void tst_Devices::captionsAreTranslated()
{
    QTranslator translator;
    QVERIFY(translator.load(QStringLiteral(QM_FILE)));
    // Installed before the registry is built. It has to come off again because other tests compare
    // with the Russian names; if a check fails before the last line, the destructor of QTranslator
    // removes it as well.
    QCoreApplication::installTranslator(&translator);
    Devices registry;
    QCOMPARE(registry.meta(QStringLiteral("13")).value(QLatin1String("name")).toString(), QStringLiteral("PLC Koral"));
    QCOMPARE(registry.meta(QString()).value(QLatin1String("name")).toString(), QStringLiteral("Unknown"));
    QCoreApplication::removeTranslator(&translator);
}

void tst_Devices::smartConfig()
{
    Devices registry;
    QSignalSpy states(&registry, &Devices::smartConfigStateChanged);
    registry.smartConfig(QStringLiteral("ap"), QStringLiteral("00:11"), QStringLiteral("pw"));
    registry.smartConfig(QStringLiteral("ap"), QStringLiteral("00:11"), QStringLiteral("pw"));
    // Two equal calls announce one change. The state afterwards does not repeat the arguments, and
    // cancelling leaves it as it is, so the count stays at 1.
    QCOMPARE(states.count(), 1);
    QCOMPARE(registry.smartConfigState(), (QJsonObject{ { QStringLiteral("error"), QString() },
                                                         { QStringLiteral("bssid"), QString() },
                                                         { QStringLiteral("hostAdress"), QString() } }));
    registry.cancelSmartConfig();
    QCOMPARE(states.count(), 1);
}

void tst_Devices::udpSearch()
{
    if (!needNetwork())
        return;
    NetDevicePeer a, b;
    // The id goes in as decimal text and comes back as eight hex digits: 0x0b31 is passed as
    // "2865" and expected as "00000b31". Likewise 400 for the second device is 0x190 and returns
    // as "00000190".
    QVERIFY2(a.start(serveArgs(DeviceA, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus"),
                                          QStringLiteral("--name"), QStringLiteral("Котёл"), QStringLiteral("--id"),
                                          QString::number(0x0b31), QStringLiteral("--with-uid") })),
             qPrintable(a.diagnostics()));
    QVERIFY2(b.start(serveArgs(DeviceB, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus"),
                                          QStringLiteral("--name"), QStringLiteral("Old"), QStringLiteral("--id"),
                                          QStringLiteral("400") })),
             qPrintable(b.diagnostics()));

    Devices registry;
    QSignalSpy searching(&registry, &Devices::inSearchChanged);
    QSignalSpy results(&registry, &Devices::searchResultChanged);
    registry.search(700);
    // The flag is set before search() returns, so a caller can bind to it without waiting for the
    // event loop.
    QVERIFY(registry.inSearch());
    // Both devices answer at least twice during one search, yet the result below holds one entry
    // per device: repeated answers are merged.
    QVERIFY(a.waitForEvent(QStringLiteral("answered"), 2));
    QVERIFY(b.waitForEvent(QStringLiteral("answered"), 2));
    // Answers are listed at the end of the search, not one by one.
    QVERIFY(registry.searchResult().isEmpty());
    QTRY_VERIFY(!registry.inSearch());
    // One change at the start and one at the end, while the complete list is announced a single
    // time.
    QCOMPARE(searching.count(), 2);
    QCOMPARE(results.count(), 1);

    const QJsonArray result = registry.searchResult();
    QCOMPARE(result.size(), 2);
    const QJsonObject first = entryOf(result, DeviceA);
    QCOMPARE(first.value(QLatin1String("name")).toString(), QStringLiteral("Котёл"));
    QCOMPARE(first.value(QLatin1String("type")).toString(), QStringLiteral("device"));
    QCOMPARE(first.value(QLatin1String("code")).toString(), QStringLiteral("00000b31"));
    QCOMPARE(first.value(QLatin1String("uid")).toString(), QStringLiteral("001122334455"));
    // NaN marks coordinates that are not known. A missing key would read as 0 here, so the check
    // also shows that the key is present.
    QVERIFY(std::isnan(first.value(QLatin1String("longitude")).toDouble()));
    QVERIFY(std::isnan(first.value(QLatin1String("latitude")).toDouble()));
    const QJsonObject old = entryOf(result, DeviceB);
    QCOMPARE(old.value(QLatin1String("code")).toString(), QStringLiteral("00000190"));
    // Device B was started without --with-uid, and its answer is listed with a uid of twelve
    // zeros.
    QCOMPARE(old.value(QLatin1String("uid")).toString(), QStringLiteral("000000000000"));
    QCOMPARE(old.value(QLatin1String("name")).toString(), QStringLiteral("Old"));
    // When the search has just ended its socket may still be waiting for deferred deletion, so one
    // is tolerated here. The next line demands that it does go, or each search would leave a
    // socket behind.
    QVERIFY(registry.findChildren<QUdpSocket *>().isEmpty() || registry.findChildren<QUdpSocket *>().size() == 1);
    QTRY_VERIFY(registry.findChildren<QUdpSocket *>().isEmpty());
}

void tst_Devices::udpSearchKeepsTheFirstOfAUid()
{
    if (!needNetwork())
        return;
    // Both old-format devices carry the uid 000000000000; the second answers later.
    NetDevicePeer a, b;
    QVERIFY(a.start(serveArgs(DeviceA, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus") })));
    QVERIFY(b.start(serveArgs(DeviceB, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus"),
                                         QStringLiteral("--delay"), QStringLiteral("0.2") })));
    Devices registry;
    // 800 ms leaves ample room for B's answer, which is held back by 0.2 s.
    registry.search(800);
    QTRY_VERIFY(!registry.inSearch());
    // Shows that B did answer, so the single entry comes from dropping the second device with that
    // uid and not from a silent one.
    QVERIFY(b.waitForEvent(QStringLiteral("answered"), 1));
    QCOMPARE(registry.searchResult().size(), 1);
    QCOMPARE(registry.searchResult().first().toObject().value(QLatin1String("ip")).toString(), DeviceA);
}

void tst_Devices::udpSearchAddsWithoutClear()
{
    if (!needNetwork())
        return;
    Devices registry;
    {
        // The peer lives in this block alone. Once it is destroyed DeviceA no longer answers, and
        // what the list says about A later can only have been kept from this search.
        NetDevicePeer a;
        QVERIFY(a.start(serveArgs(DeviceA, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus"),
                                             QStringLiteral("--with-uid") })));
        registry.search(500);
        QTRY_VERIFY(!registry.inSearch());
        QCOMPARE(registry.searchResult().size(), 1);
    }
    NetDevicePeer b;
    // A uid of its own keeps B from being merged with A. The list shortens the 32 digits to the
    // first twelve, "ffeeddccbbaa".
    QVERIFY(b.start(serveArgs(DeviceB, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus"),
                                         QStringLiteral("--with-uid"), QStringLiteral("--uid"),
                                         QStringLiteral("ffeeddccbbaa99887766554433221100") })));
    registry.search(500, false);
    // With clear set to false the earlier entry stays visible during the search, and the new one
    // joins it at the end.
    QCOMPARE(registry.searchResult().size(), 1);
    QTRY_VERIFY(!registry.inSearch());
    QCOMPARE(registry.searchResult().size(), 2);
    QCOMPARE(entryOf(registry.searchResult(), DeviceB).value(QLatin1String("uid")).toString(),
             QStringLiteral("ffeeddccbbaa"));

    // A cleared search starts from nothing at once.
    QSignalSpy results(&registry, &Devices::searchResultChanged);
    registry.search(500);
    // Clearing a non-empty list is a change in itself and is signalled before search() returns.
    // Afterwards B alone is found, since A is gone.
    QCOMPARE(results.count(), 1);
    QVERIFY(registry.searchResult().isEmpty());
    QTRY_VERIFY(!registry.inSearch());
    QCOMPARE(registry.searchResult().size(), 1);
}

void tst_Devices::udpSearchWithoutAnswers()
{
    if (!needNetwork())
        return;
    Devices registry;
    QSignalSpy searching(&registry, &Devices::inSearchChanged);
    QSignalSpy results(&registry, &Devices::searchResultChanged);
    registry.search(300);
    QTRY_VERIFY(!registry.inSearch());
    QCOMPARE(searching.count(), 2);
    // The list was empty before and stays empty, so neither the clearing at the start nor the end
    // of the search announces it. A page has to watch inSearch to learn that nothing was found.
    QCOMPARE(results.count(), 0);
    QVERIFY(registry.searchResult().isEmpty());
}

void tst_Devices::udpSearchStopsAtAShortDatagram()
{
    if (!needNetwork())
        return;
    NetDevicePeer a;
    // Ten hex digits make a datagram of 5 bytes, too short to describe a device.
    QVERIFY(a.start(serveArgs(DeviceA, { QStringLiteral("--no-http"), QStringLiteral("--no-modbus"),
                                         QStringLiteral("--raw-answer"), QStringLiteral("0800080001"),
                                         QStringLiteral("--answers"), QStringLiteral("1") })));
    Devices registry;
    registry.search(400);
    // Makes sure the datagram was sent before the empty list is judged. The search itself still
    // ends in the usual way and adds no entry.
    QVERIFY(a.waitForEvent(QStringLiteral("answered"), 1));
    QTRY_VERIFY(!registry.inSearch());
    QVERIFY(registry.searchResult().isEmpty());
}

void tst_Devices::udpSearchDefaultInterval()
{
    if (!needNetwork())
        return;
    Devices registry;
    // An interval of 0 selects the default of 3000 ms. The test reads it from the timer instead of
    // waiting, and leaves the running search to be destroyed with the registry.
    registry.search(0);
    const auto sockets = registry.findChildren<QUdpSocket *>();
    QCOMPARE(sockets.size(), 1);
    // The timer is a child of the search socket, so deleting the socket also ends the countdown.
    QTimer *timer = sockets.first()->findChild<QTimer *>();
    QVERIFY(timer && timer->isActive() && timer->isSingleShot());
    QCOMPARE(timer->interval(), 3000);
}

void tst_Devices::tcpSearch_data()
{
    QTest::addColumn<QString>("address");
    QTest::newRow("dotted") << DeviceA;
    // The same host in IPv6 notation. The entry found must still carry the dotted address, so one
    // device does not appear under two spellings.
    QTest::newRow("IPv4-mapped") << QStringLiteral("::ffff:") + DeviceA;
}

void tst_Devices::tcpSearch()
{
    QFETCH(QString, address);
    if (!needNetwork())
        return;
    NetDevicePeer a;
    // 12545 is 0x3101. The code expected below is "00000131", so the two bytes of the hardware
    // type change places on the way. Of the 32 uid digits the first twelve are kept.
    const QString identity = QStringLiteral(R"({"cmd": "identity", "hwType": 12545, "uid": "a1b2c3d4e5f60718293a4b5c6d7e8f90"})");
    QVERIFY2(a.start(serveArgs(DeviceA, { QStringLiteral("--no-udp"), QStringLiteral("--name"), QStringLiteral("Щит 3"),
                                          QStringLiteral("--command"), identity })),
             qPrintable(a.diagnostics()));
    Devices registry;
    QSignalSpy results(&registry, &Devices::searchResultChanged);
    // An address as third argument asks that one host over Modbus TCP. The peer runs with
    // --no-udp, so a broadcast could not produce this result.
    registry.search(5000, true, address);
    QVERIFY(registry.inSearch());
    QTRY_VERIFY_WITH_TIMEOUT(!registry.inSearch(), 5000);
    QCOMPARE(results.count(), 1);

    const QJsonArray result = registry.searchResult();
    QCOMPARE(result.size(), 1);
    const QJsonObject found = result.first().toObject();
    QCOMPARE(found.value(QLatin1String("type")).toString(), QStringLiteral("device"));
    QCOMPARE(found.value(QLatin1String("code")).toString(), QStringLiteral("00000131"));
    QCOMPARE(found.value(QLatin1String("uid")).toString(), QStringLiteral("a1b2c3d4e5f6"));
    QCOMPARE(found.value(QLatin1String("ip")).toString(), DeviceA);
    // The name comes from the device's settings.
    QCOMPARE(found.value(QLatin1String("name")).toString(), QStringLiteral("Щит 3"));
    // The search keeps a Device under the tag "search" and writes the name to it. A reference
    // first created by this call would not know that name.
    QCOMPARE(registry.getReference(QStringLiteral("a1b2c3d4e5f6"), QStringLiteral("search"))->name(),
             QStringLiteral("Щит 3"));
    QVERIFY(!a.events(QStringLiteral("http")).isEmpty());
}

void tst_Devices::tcpSearchRefused()
{
    if (!needNetwork())
        return;
    Devices registry;
    QSignalSpy results(&registry, &Devices::searchResultChanged);
    registry.search(5000, true, DeviceB);
    // The wait of 4 s is shorter than the search time of 5 s, so a refused connection must end the
    // search by itself instead of running into the time-out.
    QTRY_VERIFY_WITH_TIMEOUT(!registry.inSearch(), 4000);
    QCOMPARE(results.count(), 0);

    registry.search(5000, true, QStringLiteral("not an address"));
    // Text that is no address does not leave a search running, not even until the event loop
    // turns. The IPv6 link-local address below is treated the same way.
    QVERIFY(!registry.inSearch());
    // No IPv4 address to ask at.
    registry.search(5000, true, QStringLiteral("fe80::1"));
    QVERIFY(!registry.inSearch());
}

void tst_Devices::tcpSearchCollectsTheWholeFrame()
{
    if (!needNetwork())
        return;
    // A Report Server ID answer of hardware type 0x0b31, split inside the identification.
    const QByteArray frame = QByteArray::fromHex("000100000015" "0011" "12" "afff" "0b31" "0004" "0001" "0002"
                                                 "c0ffee0011223344");
    // The length field counts what follows it: 0x15 is 21 bytes, plus the 6 bytes up to and
    // including the field, 27 in all. This guards the hand-written frame against a typing mistake.
    QCOMPARE(frame.size(), 6 + 0x15);
    ScriptedModbusPeer peer;
    // The cuts fall after byte 9, right behind the byte count, and after byte 21, two bytes into
    // the uid that starts at offset 19. A reader that takes the first chunk for the whole answer
    // finds neither the type nor the uid.
    peer.pieces = { frame.left(9), frame.mid(9, 12), frame.mid(21) };
    // 502 is the standard port of Modbus TCP. Binding a port below 1024 normally needs extra
    // rights on Linux.
    QVERIFY(peer.listen(QHostAddress(QStringLiteral("127.0.0.1")), 502));

    Devices registry;
    // No HTTP interface answers there, so no name comes: the time-out lists the device.
    registry.search(1500, true, QStringLiteral("127.0.0.1"));
    QTRY_VERIFY_WITH_TIMEOUT(!registry.inSearch(), 4000);
    QCOMPARE(registry.searchResult().size(), 1);
    const QJsonObject found = registry.searchResult().first().toObject();
    // The type bytes 0b 31 are swapped to 310b, as in tcpSearch(). The uid is made of the first 6
    // of the 8 bytes sent.
    QCOMPARE(found.value(QLatin1String("code")).toString(), QStringLiteral("0000310b"));
    QCOMPARE(found.value(QLatin1String("uid")).toString(), QStringLiteral("c0ffee001122"));
    QCOMPARE(found.value(QLatin1String("ip")).toString(), QStringLiteral("127.0.0.1"));
}

void tst_Devices::tcpSearchEndsAtItsTimeout_data()
{
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::newRow("no answer") << QList<QByteArray>{};
    // 3 bytes of the 7-byte header, so not even the length is known.
    QTest::newRow("half a header") << QList<QByteArray>{ QByteArray::fromHex("000100") };
    // The header announces 21 bytes after the length field, but just 2 of them follow.
    QTest::newRow("frame never completed") << QList<QByteArray>{ QByteArray::fromHex("0001000000150011") };
    // A complete and valid frame: 0x91 is function 0x11 with the error bit 0x80 set. The device
    // refused the request, so there is nothing to list.
    QTest::newRow("exception answer") << QList<QByteArray>{ QByteArray::fromHex("000100000003009101") };
    // Bytes 2 and 3 are "TP" where a Modbus header has the protocol number 0.
    QTest::newRow("no Modbus") << QList<QByteArray>{ QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n") };
}

void tst_Devices::tcpSearchEndsAtItsTimeout()
{
    QFETCH(QList<QByteArray>, pieces);
    if (!needNetwork())
        return;
    ScriptedModbusPeer peer;
    peer.pieces = pieces;
    QVERIFY(peer.listen(QHostAddress(QStringLiteral("127.0.0.1")), 502));
    Devices registry;
    QSignalSpy results(&registry, &Devices::searchResultChanged);
    // The connection itself succeeds in every row, so the 600 ms limit is what must end the
    // search. No entry and no result signal may come from a partial or foreign answer.
    registry.search(600, true, QStringLiteral("127.0.0.1"));
    QVERIFY(registry.inSearch());
    QTRY_VERIFY_WITH_TIMEOUT(!registry.inSearch(), 3000);
    QCOMPARE(results.count(), 0);
    // As with UDP, the socket may linger for deferred deletion, but no more than one, and it must
    // be gone soon after.
    QVERIFY(registry.findChildren<QTcpSocket *>().size() <= 1);
    QTRY_VERIFY(registry.findChildren<QTcpSocket *>().isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// after it.
QUORVEL_NETNS_TEST_MAIN(tst_Devices)
#include "tst_devices.moc"
