// Requests of the device object against the simulated network device's HTTP interface,
// and through a stand-in "dui" transport where the device file comes first.
#include "device.h"
#include "devicehttp.h"
#include "fakeduitransport.h"
#include "netnsenvironment.h"
#include "processglobals.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

namespace {
// Goes both to the peer in serveArgs() and to the device in init(); the two must agree or no
// request arrives.
const QString DeviceIp = QStringLiteral("10.231.0.2");
const QString WebPassword = QStringLiteral("secret12");

// Common arguments for the simulated device: UDP and Modbus are switched off, so HTTP is what
// remains to talk to. Options of a single test are appended at the end.
QStringList serveArgs(const QStringList &more = {})
{
    return QStringList{ QStringLiteral("serve"), QStringLiteral("--ip"), DeviceIp, QStringLiteral("--no-udp"),
                        QStringLiteral("--no-modbus"), QStringLiteral("--web-password"), WebPassword }
           + more;
}

// Mixes fields that an HTTP write drops (caption, code, firmware, project, port, login, paired)
// with fields it keeps (timezone, network name, password). That lets applyOverHttp() recognise the
// filtered document and applyThroughTheDeviceFile() the whole one.
QJsonObject settings()
{
    return QJsonObject{
        { QStringLiteral("device"),
          QJsonObject{ { QStringLiteral("caption"), QStringLiteral("Controller") },
                       { QStringLiteral("code"), QStringLiteral("1200") },
                       { QStringLiteral("firmware"), QStringLiteral("3.35") },
                       { QStringLiteral("project"), QString() },
                       { QStringLiteral("timezone"), 180 },
                       { QStringLiteral("port"), QJsonObject{ { QStringLiteral("addr"), 1 } } } } },
        { QStringLiteral("network"), QJsonObject{ { QStringLiteral("networkName"), QStringLiteral("Boiler room") } } },
        { QStringLiteral("identification"),
          QJsonObject{ { QStringLiteral("web"), QJsonObject{ { QStringLiteral("login"), QStringLiteral("admin") },
                                                             { QStringLiteral("password"), WebPassword },
                                                             { QStringLiteral("paired"), true } } } } }
    };
}
} // namespace

// Each test gets a new Device, and a simulated peer only if it calls startPeer(). Outcomes are
// recorded by JavaScript callbacks that push their names into one array, read back through
// calls(). HTTP answers need the event loop, so those tests wait with QTRY_COMPARE; the fake "dui"
// transport answers within the call, so its results are compared at once.
class tst_DeviceRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void blink();
    void pairingCode_data();
    void pairingCode();
    void pairing_data();
    void pairing();
    void wrongPasswordTwice();
    void pairingRestartsAStartedHmi();
    void pairingWithoutAnswer();
    void configsOverHttp();
    void configsThatAreNoJson();
    void configsWithoutAnswer();
    void configsFromTheDeviceFile();
    void applyOverHttp();
    void applyOverHttpWithWrongPassword();
    void applyThroughTheDeviceFile();
    void resetFails();
    void callbacksThatAreNoFunctions();
    void withoutAddress();
    void transferTimeout();
    void answersTooLong_data();
    void answersTooLong();
    void eepromSettings();

private:
    QJSValue callback(const QString &name);
    QStringList calls() const;
    bool startPeer(const QStringList &more = {});

    // Lives as long as the test object, so the callbacks handed to a Device stay valid until
    // cleanup() deletes that Device.
    QJSEngine m_engine;
    // Owned here and null in tests that start no peer; cleanup() relies on that.
    NetDevicePeer *m_peer = nullptr;
    Device *m_device = nullptr;
};

void tst_DeviceRequests::initTestCase()
{
    // A skip in initTestCase() skips all tests of the class, so none of them has to ask again
    // whether the environment is there.
    if (!NetnsEnvironment::available())
        QSKIP(qPrintable(NetnsEnvironment::reason()));
}

void tst_DeviceRequests::init()
{
    // A new array for each test, as the engine is shared and names pushed by the previous test
    // would otherwise be counted again.
    m_engine.globalObject().setProperty(QStringLiteral("calls"), m_engine.newArray());
    m_device = new Device(QStringLiteral("u1"));
    m_device->setIp(DeviceIp);
}

void tst_DeviceRequests::cleanup()
{
    // The device goes before the peer it talks to. Both pointers are reset because cleanup() runs
    // after every test: a test without a peer would otherwise delete the previous one a second
    // time.
    delete m_device;
    m_device = nullptr;
    delete m_peer;
    m_peer = nullptr;
    // The manager is shared by the whole process, and transferTimeout() shortens its limit.
    // Restoring it here also works when that test fails, since a failed check returns from the
    // test at once.
    sharedNetworkAccessManager()->setTransferTimeout(5000);
}

// Builds a function that notes its name when called. The name is pasted into the script between
// single quotes, so it must contain no quote or backslash. "calls" is looked up when the function
// runs, so it finds the array set by init().
QJSValue tst_DeviceRequests::callback(const QString &name)
{
    return m_engine.evaluate(QStringLiteral("(function () { calls.push('%1'); return arguments.length; })").arg(name));
}

// Names in the order the callbacks ran, with repeats kept, so comparing the whole list also
// catches a callback that ran twice or the wrong one that ran as well.
QStringList tst_DeviceRequests::calls() const
{
    return m_engine.globalObject().property(QStringLiteral("calls")).toVariant().toStringList();
}

bool tst_DeviceRequests::startPeer(const QStringList &more)
{
    // Stored before the start, so cleanup() frees the peer even when starting fails. A second call
    // within one test would lose the first pointer.
    m_peer = new NetDevicePeer;
    if (m_peer->start(serveArgs(more)))
        return true;
    // Printed here because the caller's QVERIFY would only report that the start returned false.
    qWarning().noquote() << m_peer->diagnostics();
    return false;
}

void tst_DeviceRequests::blink()
{
    QVERIFY(startPeer());
    m_device->requestBlink(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("success") });
    const QList<QJsonObject> requests = m_peer->events(QStringLiteral("http"));
    // One call of requestBlink() must send one request; a repeat would make the device blink
    // again.
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.first().value(QLatin1String("path")).toString(), QStringLiteral("/blink"));
    // Blink goes out without the application's own User-Agent. A missing header passes too, as a
    // missing JSON value reads as an empty string.
    QVERIFY(requests.first().value(QLatin1String("headers")).toObject().value(QLatin1String("User-Agent")).toString()
            != QStringLiteral("Quorvel"));
}

void tst_DeviceRequests::pairingCode_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("outcome");
    QTest::newRow("shown") << 200 << QStringLiteral("success");
    // The device cannot show it; that is no failure of the request.
    QTest::newRow("204") << 204 << QStringLiteral("success");
    // QNetworkReply reports a 500 status as an error, while 200 and 204 both finish without one.
    QTest::newRow("server error") << 500 << QStringLiteral("failed");
}

void tst_DeviceRequests::pairingCode()
{
    QFETCH(int, status);
    QFETCH(QString, outcome);
    QVERIFY(startPeer({ QStringLiteral("--pairing-status"), QString::number(status) }));
    m_device->requestPairingCode(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // Exactly one callback may run, the one that fits the status.
    QTRY_COMPARE(calls(), QStringList{ outcome });
    QCOMPARE(m_peer->events(QStringLiteral("http")).first().value(QLatin1String("path")).toString(),
             QStringLiteral("/pairing"));
}

// Two results are separate here: "paired" asks whether an admin entry was found, "transportPass"
// whether its password is a usable number. An entry with an unusable password still pairs and
// leaves 0.
void tst_DeviceRequests::pairing_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("peerArgs");
    QTest::addColumn<bool>("paired");
    QTest::addColumn<quint64>("transportPass");

    QTest::newRow("whole number") << WebPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("123456") }
                                  << true << quint64(123456);
    // 8589934593 is 2 to the power of 33 plus 1; cut to 32 bits it would become 1.
    QTest::newRow("above 32 bits") << WebPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("8589934593") }
                                   << true << quint64(8589934593);
    // JSON has one kind of number, so 77.0 counts as whole and gives 77.
    QTest::newRow("written as a float") << WebPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("77.0") }
                                        << true << quint64(77);
    // Unlike DeviceHttp::transportPassword(), which cuts 77.9 to 77, the device object takes no
    // part of a fraction: 12.5 gives 0.
    QTest::newRow("fraction") << WebPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("12.5") }
                              << true << quint64(0);
    QTest::newRow("text") << WebPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("\"777\"") }
                          << true << quint64(0);
    // A plain cast of -5 to quint64 would wrap round to a huge number; 0 is expected instead.
    QTest::newRow("negative") << WebPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("-5") }
                              << true << quint64(0);
    // The first entry has no password and is passed over, the second supplies 9, and the third is
    // no longer considered.
    QTest::newRow("first admin entry") << WebPassword
                                       << QStringList{ QStringLiteral("--access"),
                                                       QStringLiteral(R"([{"login": "admin"}, {"login": "admin", "password": 9}, {"login": "admin", "password": 10}])") }
                                       << true << quint64(9);
    QTest::newRow("Admin is no admin") << WebPassword
                                       << QStringList{ QStringLiteral("--access"),
                                                       QStringLiteral(R"([{"login": "Admin", "password": 9}])") }
                                       << false << quint64(0);
    QTest::newRow("access no array") << WebPassword
                                     << QStringList{ QStringLiteral("--access"), QStringLiteral(R"({"login": "admin", "password": 9})") }
                                     << false << quint64(0);
    // The peer still answers with settings, so this row fails the pairing but does update the
    // configs.
    QTest::newRow("wrong password") << QStringLiteral("guess") << QStringList{} << false << quint64(0);
    QTest::newRow("answer no JSON") << WebPassword << QStringList{ QStringLiteral("--data-body"), QStringLiteral("<html>") }
                                    << false << quint64(0);
}

void tst_DeviceRequests::pairing()
{
    QFETCH(QString, password);
    QFETCH(QStringList, peerArgs);
    QFETCH(bool, paired);
    QFETCH(quint64, transportPass);

    QVERIFY(startPeer(peerArgs));
    // Created before the request, so that a change during the call would be counted as well.
    QSignalSpy configs(m_device, &Device::configsChanged);
    m_device->requestPairing(password, callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // The password is stored as soon as the request is made, before any answer has come.
    QCOMPARE(m_device->masterPass(), password);
    // Waits for the number of calls and compares names afterwards, so a wrong callback fails at
    // once and is named instead of running into the time-out.
    QTRY_COMPARE(calls().size(), 1);
    QCOMPARE(calls(), QStringList{ paired ? QStringLiteral("success") : QStringLiteral("failed") });
    QCOMPARE(m_device->pairedState(), paired ? Device::Paired : Device::Unpaired);
    // A refused pairing clears the password again, so a wrong one is not kept for later requests.
    QCOMPARE(m_device->masterPass(), paired ? password : QString());
    QCOMPARE(m_device->transportPass(), transportPass);

    const QJsonObject request = m_peer->events(QStringLiteral("http")).first();
    // The token travels in the query and is made from the UTF-8 bytes of the password.
    QCOMPARE(request.value(QLatin1String("path")).toString(),
             QStringLiteral("/data.json?token=") + QString::fromLatin1(DeviceHttp::pairingToken(password.toUtf8())));
    // The answer is kept as the settings, whatever the pairing gave.
    QCOMPARE(configs.count(), peerArgs.contains(QStringLiteral("--data-body")) ? 0 : 1);
    // The name comes out of the settings in the answer, so there is none to compare when the body
    // was not JSON.
    if (!peerArgs.contains(QStringLiteral("--data-body")))
        QCOMPARE(m_device->name(), QStringLiteral("Quorvel WiFi"));
}

void tst_DeviceRequests::wrongPasswordTwice()
{
    QVERIFY(startPeer());
    // Both callbacks carry the same name because only the end of the first attempt matters here,
    // not its outcome.
    m_device->requestPairing(QStringLiteral("guess"), callback(QStringLiteral("one")), callback(QStringLiteral("one")));
    QTRY_COMPARE(calls().size(), 1);
    // The spies start after the first refusal, so the change to Unpaired that it caused is not
    // counted.
    QSignalSpy passwords(m_device, &Device::masterPassChanged);
    QSignalSpy states(m_device, &Device::pairedStateChanged);
    m_device->requestPairing(QStringLiteral("guess"), callback(QStringLiteral("two")), callback(QStringLiteral("two")));
    QTRY_COMPARE(calls().size(), 2);
    // Two changes in one attempt: the password is set when the request starts and cleared when it
    // is refused.
    QCOMPARE(passwords.count(), 2);
    // The state stays Unpaired throughout; it must not pass through another value while the second
    // request runs.
    QCOMPARE(states.count(), 0);
    QCOMPARE(m_device->pairedState(), Device::Unpaired);
}

void tst_DeviceRequests::pairingRestartsAStartedHmi()
{
    QVERIFY(startPeer({ QStringLiteral("--transport-password"), QStringLiteral("42") }));
    FakeDuiScript script;
    // Installed before initHMI(), which already loads through this data source.
    FakeDuiTransport::install(m_device->dataSource(), &script);
    m_device->initHMI();
    QCOMPARE(m_device->hmiState(), Device::Connecting);
    QList<int> states;
    // Connected after the start, so the list holds only what the pairing causes and not the first
    // Connecting.
    connect(m_device, &Device::hmiStateChanged, this, [&] { states << m_device->hmiState(); });
    m_device->requestPairing(WebPassword);
    QTRY_COMPARE(m_device->pairedState(), Device::Paired);
    // A restart shows as exactly these two states in this order; one entry more would mean that
    // the HMI was started again.
    QCOMPARE(states, (QList<int>{ Device::InitializationRequired, Device::ConnectTimeout }));

    // The same password again restarts nothing.
    states.clear();
    m_device->requestPairing(WebPassword, callback(QStringLiteral("success")));
    QTRY_COMPARE(calls().size(), 1);
    QVERIFY(states.isEmpty());
}

void tst_DeviceRequests::pairingWithoutAnswer()
{
    // With --no-http nothing answers at the address, so the request ends in a network error and
    // not in a refusal.
    QVERIFY(startPeer({ QStringLiteral("--no-http") }));
    m_device->requestPairing(WebPassword, callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("failed") });
    // A request that never reached the device changes nothing more.
    QCOMPARE(m_device->pairedState(), Device::Undetermited);
    // Kept, in contrast to a refused pairing, because without an answer nothing is known about the
    // password.
    QCOMPARE(m_device->masterPass(), WebPassword);
}

void tst_DeviceRequests::configsOverHttp()
{
    // A Cyrillic name shows that the answer is decoded as UTF-8 on its way into the settings.
    QVERIFY(startPeer({ QStringLiteral("--name"), QStringLiteral("Котельная") }));
    QSignalSpy names(m_device, &Device::nameChanged);
    // No "dui" transport in the device's source: the settings come over HTTP.
    m_device->requestConfigs(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("success") });
    QCOMPARE(m_device->name(), QStringLiteral("Котельная"));
    // One answer must announce the name once, however many settings it brings.
    QCOMPARE(names.count(), 1);
    QCOMPARE(m_peer->events(QStringLiteral("http")).first().value(QLatin1String("path")).toString(),
             QStringLiteral("/data.json"));
    // This read carries no pairing token, and the stored settings hold no access list, the place
    // where a pairing looks for the transport password.
    QVERIFY(!m_device->configs().value(QLatin1String("identification")).toObject().contains(QLatin1String("access")));
}

void tst_DeviceRequests::configsThatAreNoJson()
{
    QVERIFY(startPeer({ QStringLiteral("--data-body"), QStringLiteral("{ broken") }));
    // Settings are put in first, so that finding them empty later proves they were replaced.
    m_device->setConfigs(settings());
    m_device->requestConfigs(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // The request itself went through, so it counts as a success although the body cannot be
    // parsed. The settings become empty here, while a pairing answer that is no JSON leaves them
    // unannounced.
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("success") });
    QVERIFY(m_device->configs().isEmpty());
}

void tst_DeviceRequests::configsWithoutAnswer()
{
    QVERIFY(startPeer({ QStringLiteral("--no-http") }));
    m_device->setConfigs(settings());
    m_device->requestConfigs(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("failed") });
    // A failed request leaves the earlier settings in place; only an answer replaces them.
    QCOMPARE(m_device->configs(), settings());
}

void tst_DeviceRequests::configsFromTheDeviceFile()
{
    FakeDuiScript script;
    FakeDuiTransport::install(m_device->dataSource(), &script);
    m_device->initHMI();
    QByteArray file = QJsonDocument(settings()).toJson(QJsonDocument::Compact);
    // Five zero bytes after the JSON stand for padding in the stored file. QJsonDocument rejects
    // data behind the document, so they must be removed before parsing.
    file.append(QByteArray(5, '\0'));
    // Added after initHMI(), so the settings compared below come from the explicit request and not
    // from the start.
    script.files.insert(QStringLiteral("/private/settings.json"), file);
    // The start may have tried this file already, so the test counts the difference and not the
    // total.
    const int loadsBefore = script.loadsOf(QStringLiteral("/private/settings.json"));

    m_device->requestConfigs(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // No peer runs in this test, so success can only come from the transport, and it comes before
    // requestConfigs() returns.
    QCOMPARE(calls(), QStringList{ QStringLiteral("success") });
    QCOMPARE(m_device->configs(), settings());
    QCOMPARE(script.loadsOf(QStringLiteral("/private/settings.json")), loadsBefore + 1);
    const QJsonObject source = script.loadSources.last().value(QLatin1String("dui")).toObject();
    // The load source must name the device and carry everything needed to reach it: the transport
    // password, host, port and address.
    QCOMPARE(source.value(QLatin1String("uid")).toString(), QStringLiteral("u1"));
    QVERIFY(source.contains(QLatin1String("transportPass")));
    QVERIFY(source.contains(QLatin1String("host")) && source.contains(QLatin1String("port"))
            && source.contains(QLatin1String("address")));
}

void tst_DeviceRequests::applyOverHttp()
{
    QVERIFY(startPeer());
    FakeDuiScript script;
    // The write tries the device file first. This error makes that attempt fail, which sends the
    // settings on to the HTTP interface.
    script.uploadError = QStringLiteral("Нет ответа");
    FakeDuiTransport::install(m_device->dataSource(), &script);
    m_device->initHMI();
    // Pairing gives the device the web password it needs for the Authorization header of the
    // write.
    m_device->requestPairing(WebPassword);
    QTRY_COMPARE(m_device->pairedState(), Device::Paired);
    QList<int> states;
    // Connected only now, because the pairing above may restart the HMI too and its states would
    // mix with those of the write.
    connect(m_device, &Device::hmiStateChanged, this, [&] { states << m_device->hmiState(); });
    // Reads of the settings (the start's, the restarts') come and go; the write's is among them.
    QList<QJsonObject> stored;
    connect(m_device, &Device::configsChanged, this, [&] { stored << m_device->configs(); });

    m_device->applyConfigs(settings(), callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("success") });

    // The peer's report travels apart from the HTTP answer, so it may arrive after the success
    // callback has run.
    QVERIFY(m_peer->waitForEvent(QStringLiteral("control")));
    const QJsonObject control = m_peer->events(QStringLiteral("control")).first();
    const QJsonObject form = control.value(QLatin1String("form")).toObject();
    QCOMPARE(form.value(QLatin1String("CMD")).toString(), QStringLiteral("CFG"));
    // ARGS arrives as text with the form encoding already undone, and is parsed here as a JSON
    // document of its own.
    const QJsonObject written = QJsonDocument::fromJson(form.value(QLatin1String("ARGS")).toString().toUtf8()).object();
    const QJsonObject device = written.value(QLatin1String("device")).toObject();
    // Of the six keys under "device" in settings(), only the time zone may be written.
    QCOMPARE(device.keys(), QStringList{ QStringLiteral("timezone") });
    QCOMPARE(written.value(QLatin1String("identification")).toObject().value(QLatin1String("web")).toObject(),
             (QJsonObject{ { QStringLiteral("password"), WebPassword } }));
    // What the device keeps after the write is the filtered document that was sent, not the one
    // passed to applyConfigs().
    QVERIFY(stored.contains(written));

    QJsonObject post;
    // The log also holds the GET requests of the pairing and of the settings reads, so the write
    // is found by its method and not by its position.
    for (const QJsonObject &request : m_peer->events(QStringLiteral("http"))) {
        if (request.value(QLatin1String("method")).toString() == QLatin1String("POST"))
            post = request;
    }
    QCOMPARE(post.value(QLatin1String("path")).toString(), QStringLiteral("/control"));
    const QJsonObject headers = post.value(QLatin1String("headers")).toObject();
    QCOMPARE(headers.value(QLatin1String("Content-Type")).toString(), QStringLiteral("application/x-www-form-urlencoded"));
    // The header is built from the UTF-8 bytes of the password, as the pairing token is.
    QCOMPARE(headers.value(QLatin1String("Authorization")).toString(),
             QString::fromLatin1(DeviceHttp::basicAuthorization(WebPassword.toUtf8())));
    // A successful write starts the HMI again.
    QCOMPARE(states, (QList<int>{ Device::InitializationRequired, Device::ConnectTimeout }));
}

void tst_DeviceRequests::applyOverHttpWithWrongPassword()
{
    // No pairing comes first, so the device was never given the password that the peer expects.
    QVERIFY(startPeer());
    m_device->setConfigs(settings());
    // Both ways of writing must be tried, the device file first and HTTP second. Qt Test fails the
    // test if either announced message does not appear.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^mb upload file error")));
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("^http upload file error")));
    m_device->applyConfigs(QJsonObject{ { QStringLiteral("network"), QJsonObject() } },
                           callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QTRY_COMPARE(calls(), QStringList{ QStringLiteral("failed") });
    // The rejected document has an empty network, so storing it in spite of the failure would show
    // here.
    QCOMPARE(m_device->configs(), settings());
}

void tst_DeviceRequests::applyThroughTheDeviceFile()
{
    FakeDuiScript script;
    // An empty error text makes the fake transport report success, both for the upload and for the
    // batch that follows it.
    script.uploadError.clear();
    script.batchError.clear();
    FakeDuiTransport::install(m_device->dataSource(), &script);
    m_device->initHMI();
    QList<int> states;
    connect(m_device, &Device::hmiStateChanged, this, [&] { states << m_device->hmiState(); });

    m_device->applyConfigs(settings(), callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QCOMPARE(calls(), QStringList{ QStringLiteral("success") });
    // The file takes the settings whole, so they are stored unfiltered, unlike after an HTTP
    // write.
    QCOMPARE(m_device->configs(), settings());
    QCOMPARE(script.uploads.size(), 1);
    QCOMPARE(script.uploads.first().first.value(QLatin1String("dui")).toObject().value(QLatin1String("path")).toString(),
             QStringLiteral("/private/settings.json"));
    // The upload is the compact form of the full document; the HTTP form is indented and filtered.
    QCOMPARE(script.uploads.first().second, QJsonDocument(settings()).toJson(QJsonDocument::Compact));

    // The reset that follows: programming mode, then back to work.
    QCOMPARE(script.batches.size(), 1);
    // The two commands differ only in their last number, and their order matters: the other way
    // round, the device would end in programming mode.
    const QJsonArray expected{ QJsonObject{ { QStringLiteral("function"), 79 },
                                            { QStringLiteral("data"), QJsonArray{ 0, 7, 0, 1 } } },
                               QJsonObject{ { QStringLiteral("function"), 79 },
                                            { QStringLiteral("data"), QJsonArray{ 0, 7, 0, 2 } } } };
    QCOMPARE(script.batches.first().second, expected);
    const QJsonObject source = script.batches.first().first.value(QLatin1String("dui")).toObject();
    // The batch speaks to the device itself and not to a file, so the path used for the upload
    // must not be left in its source.
    QVERIFY(!source.contains(QLatin1String("path")));
    QVERIFY(source.contains(QLatin1String("transportPass")));
    // The successful reset starts the HMI again, with the same two states as after an HTTP write.
    QCOMPARE(states, (QList<int>{ Device::InitializationRequired, Device::ConnectTimeout }));
}

void tst_DeviceRequests::resetFails()
{
    FakeDuiScript script;
    script.batchError = QStringLiteral("Нет ответа");
    FakeDuiTransport::install(m_device->dataSource(), &script);
    m_device->initHMI();
    m_device->requestReset(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    QCOMPARE(calls(), QStringList{ QStringLiteral("failed") });
    // A failed reset must not restart the HMI, so the state reached by initHMI() remains.
    QCOMPARE(m_device->hmiState(), Device::Connecting);

    // Without a "dui" transport the batch cannot run at all.
    Device plain;
    plain.requestReset(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // The list keeps the entry from the first reset; the second "failed" is the one reported by
    // the device without a transport.
    QCOMPARE(calls(), (QStringList{ QStringLiteral("failed"), QStringLiteral("failed") }));
}

void tst_DeviceRequests::callbacksThatAreNoFunctions()
{
    QVERIFY(startPeer());
    // QML may pass anything as a callback. Numbers, texts, undefined and null must be ignored
    // without stopping the request.
    m_device->requestBlink(QJSValue(5), QJSValue(QStringLiteral("text")));
    m_device->requestPairingCode();
    m_device->requestPairing(WebPassword, QJSValue(), QJSValue(7));
    m_device->requestConfigs(QJSValue(QJSValue::NullValue));
    // One request for each of the four calls above, which shows that a useless callback does not
    // keep the request from being sent.
    QTRY_COMPARE(m_peer->events(QStringLiteral("http")).size(), 4);
    // The pairing still takes effect; callbacks only report the outcome.
    QTRY_COMPARE(m_device->pairedState(), Device::Paired);
    QVERIFY(calls().isEmpty());
}

void tst_DeviceRequests::withoutAddress()
{
    // Takes back the address set by init(); no peer is needed, as no request may leave.
    m_device->setIp(QString());
    m_device->requestBlink(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    m_device->requestConfigs(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // Nothing is sent, so nothing is left running behind the device.
    QVERIFY(m_device->findChildren<QNetworkReply *>().isEmpty());
    // Both requests must still report their failure, so a caller waiting for an outcome is not
    // left hanging. The wait allows the callbacks to come through the event loop.
    QTRY_COMPARE(calls(), (QStringList{ QStringLiteral("failed"), QStringLiteral("failed") }));
}

void tst_DeviceRequests::transferTimeout()
{
    // The peer takes the blink request but does not answer it, so only the time-out can end it.
    QVERIFY(startPeer({ QStringLiteral("--hang"), QStringLiteral("blink") }));
    QCOMPARE(sharedNetworkAccessManager()->transferTimeout(), 5000);
    // The device set 5000 ms; a shorter one keeps the test short.
    sharedNetworkAccessManager()->setTransferTimeout(300);
    m_device->requestBlink(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // The limit of 4000 ms lies below the usual 5000 ms, so the test passes only if the shortened
    // time-out of 300 ms took effect.
    QTRY_COMPARE_WITH_TIMEOUT(calls(), QStringList{ QStringLiteral("failed") }, 4000);
}

// The transfer time-out bounds slow answers; a big one is cut off by its size.
void tst_DeviceRequests::answersTooLong_data()
{
    QTest::addColumn<QStringList>("peerArgs");
    QTest::addColumn<bool>("pairing");
    // Two ways to exceed the limit: a body that does not end, where waiting for the end would not
    // help, and one of 300000 bytes, which ends but lies above 256 KiB, that is 262144 bytes.
    const QStringList endless{ QStringLiteral("--endless"), QStringLiteral("data.json") };
    const QStringList padded{ QStringLiteral("--pad-bytes"), QStringLiteral("300000") };
    QTest::newRow("settings without end") << endless << false;
    QTest::newRow("settings too long") << padded << false;
    QTest::newRow("pairing answer without end") << endless << true;
    QTest::newRow("pairing answer too long") << padded << true;
}

void tst_DeviceRequests::answersTooLong()
{
    QFETCH(QStringList, peerArgs);
    QFETCH(bool, pairing);
    QVERIFY(startPeer(peerArgs));
    m_device->setConfigs(settings());
    // The pattern ends right after the path, so the warning must leave out the query. In the
    // pairing rows that query holds the token, which has no place in a log.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^ответ контроллера длиннее 256 КиБ, приём прерван: "
                                                                         "http://10\\.231\\.0\\.2/data\\.json$")));
    if (pairing)
        m_device->requestPairing(WebPassword, callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    else
        m_device->requestConfigs(callback(QStringLiteral("success")), callback(QStringLiteral("failed")));
    // The time allowed is longer than usual, because the peer has to send more than 256 KiB before
    // the request is cut off.
    QTRY_COMPARE_WITH_TIMEOUT(calls(), QStringList{ QStringLiteral("failed") }, 10000);
    // Nothing of the partial answer may reach the settings.
    QCOMPARE(m_device->configs(), settings());
    // A cut-off answer says nothing about the password, so the state is not Unpaired but the same
    // as when no answer came.
    QCOMPARE(m_device->pairedState(), Device::Undetermited);
}

void tst_DeviceRequests::eepromSettings()
{
    FakeDuiScript script;
    FakeDuiTransport::install(m_device->dataSource(), &script);
    // Set before the request, because the variable's source must carry this address; it is checked
    // below.
    m_device->setAddress(3);
    m_device->requestEepromSettings();
    // The second call must find the variable made by the first and read it again, which gives one
    // variable and two syncs.
    m_device->requestEepromSettings();
    Variable *variable = m_device->hmiVariable(QStringLiteral("RTUPortEeprom"));
    QVERIFY(variable);
    // One value for each of the seven registers asked for.
    QCOMPARE(variable->value().toList().size(), 7);
    QCOMPARE(variable->property("readOnly").toBool(), true);
    // The source is kept as a variant map and turned into JSON here, so that its nested "dui" part
    // can be read by key.
    const QJsonObject dui = QJsonObject::fromVariantMap(variable->property("source").toMap())
                                    .value(QLatin1String("dui"))
                                    .toObject();
    QCOMPARE(dui.value(QLatin1String("register")).toInt(), 32);
    QCOMPARE(dui.value(QLatin1String("lenght")).toInt(), 7);
    QCOMPARE(dui.value(QLatin1String("regType")).toInt(), 69);
    QCOMPARE(dui.value(QLatin1String("type")).toString(), QStringLiteral("qint16"));
    QCOMPARE(dui.value(QLatin1String("address")).toInt(), 3);
    QVERIFY(dui.contains(QLatin1String("transportPassword")));
    QCOMPARE(script.syncs.size(), 2);
    // The sync names only this variable, so asking for the port settings does not read the others
    // again.
    QCOMPARE(script.syncs.last(), QStringList{ QStringLiteral("RTUPortEeprom") });
}

QUORVEL_NETNS_TEST_MAIN(tst_DeviceRequests)
#include "tst_devicerequests.moc"
