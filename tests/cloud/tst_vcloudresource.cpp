/*
 * Drives VCloudResource against a fake cloud service in the same process and checks reading,
 * writing, removal, caching, access rights and use from scripts. A typical test gives the fake a
 * list of reply rules, builds a TestCloud with one group, takes a resource from the group by name,
 * and compares the callbacks in Calls, the signals in SignalLog and the requests in ReplyWatcher.
 * A rule with "hold" keeps its reply back until release() is called with the same word, which lets
 * a test look at the resource while a request is in flight. The fake and the data folder are
 * shared by the whole run, so init() empties both before a test starts. Checks without a wait
 * matter as much as those with QTRY_COMPARE: they prove that something happened inside the call
 * itself.
 */
#include "cachemanager.h"
#include "cloudrequest.h"
#include "cloudtest.h"
#include "damagedbinaryjson.h"
#include "fakecloud.h"
#include "vcloud.h"
#include "vcloudgroup.h"
#include "vcloudresource.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QtCore5Compat/QBinaryJson>

using namespace Orvix;
using namespace CloudTest;

namespace {
const QString ServiceAddress = QStringLiteral("127.0.0.34");
// Must equal the profile id in TestCloud's telemetry. The tests reach the cache directly under
// this key, so with another number they would look for copies where the resource does not keep
// them.
constexpr int ProfileId = 44;
// Repeated as a plain 12 in several JSON literals and in the expected shared paths; change them
// together.
constexpr int GroupId = 12;

// A client that is already signed in. The token turns up in requests as "Bearer T", and the
// profile id becomes part of the key under which copies are cached.
class TestCloud : public VCloud
{
public:
    TestCloud() { setTelemetry(object(R"({"token": "T", "profile": {"id": 44}})")); }
};

// Gives lower-case hexadecimal, the form in which a listed hash has to arrive to match a cached
// copy. readJoins shows what follows when the form differs.
QString sha256(const QByteArray &data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
}

// Records callbacks as "tag:ok" or "tag:reason", in the order they run.
struct Calls
{
    QStringList log;

    // The callbacks made here and in failed() keep a pointer to this object, so it has to stay
    // alive and in place until they have run or their resource is gone.
    VCloudResource::TSuccessCallback ok(const QString &tag)
    {
        return [this, tag](VCloudResource *) { log << tag + QStringLiteral(":ok"); };
    }
    VCloudResource::TFailCallback failed(const QString &tag)
    {
        // The reason is kept word for word, so a log entry checks the text as well as the outcome:
        // a read that finds nothing gives "read:ContentNotFoundError".
        return [this, tag](VCloudResource *, const QString &reason) {
            log << tag + QLatin1Char(':') + reason;
        };
    }
};

// The signals that tell what a caller learns; the notifications of the
// properties and the cache's complaints are looked at where they matter.
const QStringList Quiet{ "hashChanged", "timestampChanged", "stateChanged", "asJsonValueChanged",
                         "asByteArrayChanged", "cacheOperationError", "downloadProgress",
                         "uploadProgress" };
} // namespace

// Qt Test runs these slots in the order of their declaration. A slot ending in _data fills the
// table for the slot of the same name without the ending, and init() runs again before each row of
// such a table.
class tst_VCloudResource : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void metaObject();
    void stateLabels_data();
    void stateLabels();
    void stateModelFromScript();
    void englishTexts();
    void paths_data();
    void paths();
    void readJoins();
    void readCurrentCopy_data();
    void readCurrentCopy();
    void damagedJsonContent_data();
    void damagedJsonContent();
    void readRemoved();
    void downloadNotFound();
    void staleDownload();
    void writeServersContent();
    void writeNew();
    void writeRace_data();
    void writeRace();
    void writeRaceFirstFails();
    void removeNew();
    void removeOnServer();
    void updateDuringDownload();
    void accessCheck_data();
    void accessCheck();
    void withoutGroup();
    void scriptForms();
    void scriptErrors();
    void cacheFailure();
    void destroyedInFlight();

private:
    // The default rights allow reading, writing and removal, so a test that is not about access
    // gets past the check without naming any.
    VCloudGroup *group(VCloud &cloud, const char *rights = "Admin", int id = GroupId);
    TReadResult cached(const QString &name, int groupId = GroupId);
    // Tells whether the fake took the rules; the tests wrap it in QVERIFY so that a mistyped rule
    // does not pass for a fault of the resource.
    bool script(const char *rules) { return m_fake.setScript(QByteArray(rules)); }

    // Removed from the disk when the test object is destroyed, and with it the cache folder
    // beneath it.
    QTemporaryDir m_home;
    FakeCloud m_fake;
};

// Runs once before the tests. If a check in here fails, Qt Test skips the test functions, which is
// why the messages carry the fake's own error text.
void tst_VCloudResource::initTestCase()
{
    QVERIFY(m_home.isValid());
    // On Linux this moves Qt's data folder into the temporary one. It has to come before the first
    // init(), which deletes that folder with its contents.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    // Qt appends the organization and the application name to the data path, so the folder that
    // init() deletes belongs to this test program alone.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_vcloudresource"));
    QString error;
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_fake.start(ServiceAddress), qPrintable(m_fake.errorString()));
    setCloudServer(m_fake.server());
}

// Without this reset, checks such as requests().at(0) would see the requests of an earlier test,
// and a copy left in the cache could answer a read that is meant to download.
void tst_VCloudResource::init()
{
    // An empty list is a valid script. downloadNotFound relies on it: a request that meets no rule
    // is answered as not found.
    QVERIFY(script("[]"));
    m_fake.clearRequests();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// The group starts without a list of resources, so resource(name) on it yields one that the server
// has not listed: state New, id -1. Tests that need a listed resource pass a list to
// setTelemetry() afterwards. The group belongs to the cloud and is not deleted by the tests.
VCloudGroup *tst_VCloudResource::group(VCloud &cloud, const char *rights, int id)
{
    return new VCloudGroup(&cloud, QJsonObject{ { "id", id }, { "rights", QString::fromLatin1(rights) } });
}

// Opens a cache manager of its own for the lookup, so the test sees what was really stored and not
// what the resource object believes.
TReadResult tst_VCloudResource::cached(const QString &name, int groupId)
{
    CacheManager cache;
    return cache.read(ProfileId, name, groupId);
}

// Pins what QML and scripts depend on by name: the class registration, the state numbers, the set
// of signals and the access to the properties. A harmless-looking rename in the class fails here
// first.
void tst_VCloudResource::metaObject()
{
    const QMetaObject &meta = VCloudResource::staticMetaObject;
    auto info = [&](const char *name) {
        const int index = meta.indexOfClassInfo(name);
        return index < 0 ? QByteArray("<none>") : QByteArray(meta.classInfo(index).value());
    };
    QCOMPARE(info("QML.Element"), QByteArray("CloudResource"));
    QCOMPARE(info("QML.Creatable"), QByteArray("false"));
    QCOMPARE(info("QML.UncreatableReason"), QByteArray(""));

    // Names and numbers are both fixed, since scripts hand states over as plain numbers. A state
    // inserted in the middle would shift the ones after it and change the meaning of existing
    // scripts.
    const QMetaEnum state = QMetaEnum::fromType<VCloudResource::State>();
    const QList<QByteArray> names{ "AwaitSync", "Cached", "Uploading", "Downloading", "Removing", "New", "Removed" };
    QCOMPARE(state.keyCount(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        QCOMPARE(QByteArray(state.key(i)), names.at(i));
        QCOMPARE(state.value(i), i);
    }

    QStringList signalNames;
    // Starting at methodOffset() leaves out what QObject itself declares. The list is compared in
    // order, and moc lists a signal with a default argument once more for its shorter form, so
    // adding such an argument changes the result too.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta.method(i).name());
    }
    QCOMPARE(signalNames,
             (QStringList{ "onReaded", "onWrited", "onRemoved", "onFailed", "downloadProgress",
                           "uploadProgress", "hashChanged", "timestampChanged", "stateChanged",
                           "asJsonValueChanged", "asByteArrayChanged", "cacheOperationError",
                           "networkOperationError", "jsError", "snapshotRequired" }));
    // indexOfProperty() gives -1 for an unknown name, and the empty property that results is
    // neither writable nor constant, so these checks also fail when a property is missing.
    QVERIFY(meta.property(meta.indexOfProperty("asJsonValue")).isWritable());
    QVERIFY(meta.property(meta.indexOfProperty("asByteArray")).isWritable());
    QVERIFY(meta.property(meta.indexOfProperty("id")).isConstant());
    // The label is derived from the state and has no signal of its own; a QML binding to it
    // refreshes through stateChanged.
    QCOMPARE(meta.property(meta.indexOfProperty("stateLocaleString")).notifySignal().name(),
             QByteArray("stateChanged"));
}

// The states are written as numbers so that a reordered enumeration fails here. The last two rows
// lie just outside the valid range of 0 to 6 and must get the fallback label.
void tst_VCloudResource::stateLabels_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("label");
    QTest::newRow("AwaitSync") << 0 << "Ожидание";
    QTest::newRow("Cached") << 1 << "Кеширован";
    QTest::newRow("Uploading") << 2 << "Выгружается на сервер";
    QTest::newRow("Downloading") << 3 << "Загружается с сервера";
    QTest::newRow("Removing") << 4 << "Удаляется на сервере";
    QTest::newRow("New") << 5 << "Новый";
    QTest::newRow("Removed") << 6 << "Удаленный";
    QTest::newRow("7") << 7 << "Неизвестно";
    QTest::newRow("-1") << -1 << "Неизвестно";
}

void tst_VCloudResource::stateLabels()
{
    QFETCH(int, state);
    QFETCH(QString, label);
    QCOMPARE(VCloudResource::stateLocale(VCloudResource::State(state)), label);
    // The two values out of range stop at the check above. The seven real states must give the
    // same label by two more routes, the map and the property.
    if (state >= 0 && state <= 6) {
        QCOMPARE(VCloudResource::stateLocaleMap().value(VCloudResource::State(state)), label);
        // Declared before the resource, so that it is destroyed after the resource that points to
        // it.
        VCloudGroup group(nullptr, QJsonObject());
        VCloudResource resource(&group, -1, QStringLiteral("x"), QString(), -1, VCloudResource::State(state));
        QCOMPARE(resource.property("stateLocaleString").toString(), label);
    }
}

// The first argument lists the states to leave out, the next two name the keys of the entries. Of
// seven states two are excluded here, so five remain, sorted by value whatever the order of the
// exclusions.
void tst_VCloudResource::stateModelFromScript()
{
    auto entry = [](const char *text, int value) {
        return QVariantMap{ { "text", QString::fromUtf8(text) }, { "value", value } };
    };
    QCOMPARE(VCloudResource::stateLocaleDataModel({ VCloudResource::Removed, VCloudResource::Removing }),
             (QVariantList{ entry("Ожидание", 0), entry("Кеширован", 1), entry("Выгружается на сервер", 2),
                            entry("Загружается с сервера", 3), entry("Новый", 5) }));
    // With the same key for text and value, the value is written last and replaces the text. The
    // last entry is therefore just {"v": 6}.
    const QVariantList same = VCloudResource::stateLocaleDataModel({}, QStringLiteral("v"), QStringLiteral("v"));
    QCOMPARE(same.size(), 7);
    QCOMPARE(same.at(6), QVariant(QVariantMap{ { "v", 6 } }));

    QJSEngine engine;
    VCloudGroup group(nullptr, QJsonObject());
    auto *resource = new VCloudResource(&group, -1, QStringLiteral("x"), QString(), -1, VCloudResource::New);
    engine.globalObject().setProperty(QStringLiteral("resource"), engine.newQObject(resource));
    // The script passes the exclusions as bare numbers and names only the text key, so the value
    // key keeps its default. Leaving out 0 to 4 keeps 5 and 6. Turning the result into one JSON
    // string allows a single comparison of keys, labels and order.
    const QJSValue result = engine.evaluate(QStringLiteral(
            "JSON.stringify([resource.stateLocaleDataModel().length,"
            " resource.stateLocaleDataModel([0, 1, 2, 3, 4], 'name')])"));
    // evaluate() returns a script exception as an error value instead of throwing it, so it has to
    // be asked for.
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toString(),
             QStringLiteral(R"([7,[{"name":"Новый","value":5},{"name":"Удаленный","value":6}]])"));
}

// Checks that the texts are looked up at the time of the call, with the translator installed after
// the program started. The source texts are Russian, as the other tests expect them.
void tst_VCloudResource::englishTexts()
{
    QTranslator english;
    QVERIFY(english.load(QStringLiteral(QM_FILE)));
    QVERIFY(QCoreApplication::installTranslator(&english));
    QCOMPARE(VCloudResource::stateLocale(VCloudResource::Removing), QStringLiteral("Being removed on the server"));
    QCOMPARE(VCloudResource::stateLocaleDataModel().at(1).toMap().value("text").toString(), QStringLiteral("Cached"));

    TestCloud cloud;
    // These rights allow reading but no change, so remove() is refused inside the call. That makes
    // it a quick way to get a translated refusal without any request.
    VCloudResource *resource = group(cloud, "User")->resource(QStringLiteral("r"));
    Calls calls;
    resource->remove(calls.ok("remove"), calls.failed("remove"));
    QCOMPARE(calls.log, QStringList{ "remove:Insufficient rights to change the resource, contact the group administrator" });
    // The rights labels and the unknown value stay as they are.
    QCOMPARE(VCloudMember::rightsLocale(VCloudMember::Owner), QStringLiteral("Владелец"));
    QCOMPARE(VCloudResource::stateLocale(VCloudResource::State(9)), QStringLiteral("Неизвестно"));
    // The translator acts on the whole application. Left installed, it would make later tests that
    // compare Russian texts fail. Should a check above fail first, the translator's destructor
    // takes it out.
    QCoreApplication::removeTranslator(&english);
}

// A group id of -1 selects the private address, which has no group parameter; any other id in this
// table goes to the shared one.
void tst_VCloudResource::paths_data()
{
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");

    QTest::newRow("private") << -1 << "navigation" << "/api/resources/private/?name=navigation";
    QTest::newRow("shared") << 12 << "navigation" << "/api/resources/shared/?group=12&name=navigation";
    // Each reserved character in the name has to be escaped: "&" becomes %26, "+" becomes %2B and
    // a space %20. Unescaped, "&" would begin a new parameter and "#" would cut off the rest of
    // the address.
    QTest::newRow("reserved characters") << 12 << "a&b#c+d%e?f g=h/i"
                                         << "/api/resources/shared/?group=12&name=a%26b%23c%2Bd%25e%3Ff%20g%3Dh%2Fi";
    // The name tries to look like a second parameter. Escaped, "&group=5" stays part of the name
    // and the request stays private.
    QTest::newRow("private, another group's name") << -1 << "x&group=5"
                                                   << "/api/resources/private/?name=x%26group%3D5";
    // Letters outside ASCII are sent as their UTF-8 bytes, here two for each letter: the first one
    // becomes %D1%81.
    QTest::newRow("Cyrillic") << -1 << "схема" << "/api/resources/private/?name=%D1%81%D1%85%D0%B5%D0%BC%D0%B0";
}

// Sends an upload and then a removal for each name. Both must use the same path, with the HTTP
// method as the only thing that tells them apart.
void tst_VCloudResource::paths()
{
    QFETCH(int, groupId);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QVERIFY(script(R"([{"store": true}])"));
    TestCloud cloud;
    VCloudResource *resource = group(cloud, "Admin", groupId)->resource(name);
    ReplyWatcher watcher;
    Calls calls;
    // The rule has no "match", so it answers the upload as well as the removal. The removal is
    // started only after the write has ended, which fixes the order of the two requests checked
    // below.
    resource->write(QByteArray("content"), calls.ok("write"), calls.failed("write"));
    QTRY_COMPARE(calls.log, QStringList{ "write:ok" });
    resource->remove(calls.ok("remove"), calls.failed("remove"));
    QTRY_COMPARE(calls.log, (QStringList{ "write:ok", "remove:ok" }));

    QCOMPARE(m_fake.requests().size(), 2);
    const FakeCloud::Request upload = m_fake.requests().at(0);
    QCOMPARE(upload.method, QStringLiteral("POST"));
    QCOMPARE(upload.path, path);
    QCOMPARE(upload.header("Authorization"), QByteArray("Bearer T"));
    // The body is sent byte for byte although the header announces form data; nothing in it is
    // escaped the way the name in the path is.
    QCOMPARE(upload.header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(upload.body, QByteArray("content"));
    const FakeCloud::Request removal = m_fake.requests().at(1);
    QCOMPARE(removal.method, QStringLiteral("DELETE"));
    QCOMPARE(removal.path, path);
    QCOMPARE(watcher.handled, (QStringList{ "upload", "remove" }));
}

// Follows one resource through a download that two readers share, then shows what happens once the
// listed hash can no longer match the stored copy.
void tst_VCloudResource::readJoins()
{
    QVERIFY(script(R"([{"match": {"method": "GET"}, "hold": "get", "body": "payload"}])"));
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    // The service reports hashes in the cache's form: the SHA-256 of the content.
    g->setTelemetry(QJsonObject{ { "id", GroupId }, { "rights", "User" },
                                 { "resources", QJsonArray{ QJsonObject{ { "id", 3 }, { "name", "r" },
                                                                         { "hash", sha256("payload") }, { "tm", 70 } } } } });
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    SignalLog log(resource, Quiet);
    QSignalSpy cacheErrors(resource, &VCloudResource::cacheOperationError);
    QSignalSpy progress(resource, &VCloudResource::downloadProgress);
    ReplyWatcher watcher;
    Calls calls;

    // No copy yet: the cache complains about the file, and one GET goes out.
    resource->read(calls.ok("first"), calls.failed("first"));
    // Checked without a wait: the cache is asked, and the download sent, before read() returns.
    // Argument 1 of the signal is the error text.
    QCOMPARE(cacheErrors.size(), 1);
    QVERIFY(!cacheErrors.at(0).at(1).toString().isEmpty());
    QCOMPARE(watcher.sent, QStringList{ "download" });
    QCOMPARE(resource->state(), VCloudResource::Downloading);
    QVERIFY(m_fake.waitForRequests(1));
    QCOMPARE(m_fake.requests().at(0).method, QStringLiteral("GET"));

    // A second read joins the one in flight.
    resource->read(calls.ok("second"), calls.failed("second"));
    // The second reader is only added to the waiting callbacks. Neither has run yet, because the
    // reply is still held.
    QCOMPARE(watcher.sent, QStringList{ "download" });
    QVERIFY(calls.log.isEmpty());

    QVERIFY(m_fake.release(QStringLiteral("get")));
    QTRY_COMPARE(calls.log, (QStringList{ "first:ok", "second:ok" }));
    // The signal is sent once for the download, not once for each reader, while both callbacks run
    // in the order in which the reads were made.
    QCOMPARE(log.names, QStringList{ "onReaded(3)" });
    QCOMPARE(resource->state(), VCloudResource::Cached);
    QVERIFY(!progress.isEmpty());
    QCOMPARE(m_fake.requests().size(), 1);

    // The copy carries the server's time stamp; it is current by that and by its hash.
    const TReadResult copy = cached(QStringLiteral("r"));
    QCOMPARE(copy.data, QByteArray("payload"));
    // This is the "tm" value of the listing, not the time of the download.
    QCOMPARE(copy.timestamp, 70);
    QCOMPARE(resource->asByteArray(), QByteArray("payload"));
    QCOMPARE(resource->property("asByteArray").toByteArray(), QByteArray("payload"));
    QCOMPARE(resource->asJsonValue(), QJsonValue()); // no binary JSON

    // A hash in another form never matches the copy: every read downloads again.
    resource->update(3, QStringLiteral("other form"), 70);
    QCOMPARE(resource->asByteArray(), QByteArray());
    resource->read(calls.ok("third"), calls.failed("third"));
    QCOMPARE(watcher.sent, (QStringList{ "download", "download" }));
    // The one rule holds the later download too, so it has to be released again under the same
    // word.
    QVERIFY(m_fake.release(QStringLiteral("get")));
    QTRY_COMPARE(calls.log.size(), 3);
    QCOMPARE(cached(QStringLiteral("r")).data, QByteArray("payload"));
    // The read succeeded and the bytes are in the cache, yet the getter stays empty: the new copy
    // again carries 70 and again differs from the listed hash.
    QCOMPARE(resource->asByteArray(), QByteArray());
}

// A copy counts as current if its hash equals the server's or if its time stamp is strictly
// greater. One condition is enough: with equal hashes a copy from 5 is current against 100, and
// with different hashes 101 is current while 100 is not.
void tst_VCloudResource::readCurrentCopy_data()
{
    QTest::addColumn<QString>("hash");
    QTest::addColumn<qint64>("timestamp");
    QTest::addColumn<qint64>("copyTimestamp");
    QTest::addColumn<bool>("current");

    const QString contentHash = sha256("local");
    QTest::newRow("same hash, older copy") << contentHash << qint64(100) << qint64(5) << true;
    QTest::newRow("other hash, newer copy") << "server-hash" << qint64(100) << qint64(101) << true;
    QTest::newRow("other hash, same time") << "server-hash" << qint64(100) << qint64(100) << false;
    QTest::newRow("other hash, older copy") << "server-hash" << qint64(100) << qint64(99) << false;
}

void tst_VCloudResource::readCurrentCopy()
{
    QFETCH(QString, hash);
    QFETCH(qint64, timestamp);
    QFETCH(qint64, copyTimestamp);
    QFETCH(bool, current);
    QVERIFY(script(R"([{"match": {"method": "GET"}, "body": "remote"}])"));
    CacheManager cache;
    // Placed in the cache before the resource exists, with content that differs from what the
    // service would send, so that the result shows where it came from.
    QCOMPARE(cache.write(ProfileId, QStringLiteral("r"), GroupId, "local", copyTimestamp).status,
             CacheManager::Success);

    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    g->setTelemetry(QJsonObject{ { "id", GroupId }, { "rights", "User" },
                                 { "resources", QJsonArray{ QJsonObject{ { "id", 3 }, { "name", "r" },
                                                                         { "hash", hash }, { "tm", timestamp } } } } });
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    // The getter applies the same rule as read() but sends nothing: a copy that is out of date
    // just reads as empty.
    QCOMPARE(resource->asByteArray(), current ? QByteArray("local") : QByteArray());
    SignalLog log(resource, Quiet);
    ReplyWatcher watcher;
    Calls calls;
    resource->read(calls.ok("read"), calls.failed("read"));
    if (current) {
        // Answered at once from the copy.
        QCOMPARE(calls.log, QStringList{ "read:ok" });
        QCOMPARE(log.names, QStringList{ "onReaded(3)" });
        QCOMPARE(resource->state(), VCloudResource::Cached);
        QCOMPARE(watcher.sent, QStringList());
    } else {
        QCOMPARE(watcher.sent, QStringList{ "download" });
        QTRY_COMPARE(calls.log, QStringList{ "read:ok" });
        const TReadResult copy = cached(QStringLiteral("r"));
        QCOMPARE(copy.data, QByteArray("remote"));
        // The replaced copy takes over the server's time stamp, whatever the old copy had.
        QCOMPARE(copy.timestamp, timestamp);
    }
}

void tst_VCloudResource::damagedJsonContent_data()
{
    DamagedBinaryJson::addRows();
    // Without an intact document among the rows, a getter that returned null for any input would
    // pass the test.
    QTest::newRow("sound") << DamagedBinaryJson::sound();
}

void tst_VCloudResource::damagedJsonContent()
{
    QFETCH(QByteArray, document);
    CacheManager cache;
    // The copy's time stamp of 5 is below the server's 100, so it is current by its hash alone.
    // That keeps the test on the decoding and away from the age of the copy.
    QCOMPARE(cache.write(ProfileId, QStringLiteral("r"), GroupId, document, 5).status, CacheManager::Success);
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    g->setTelemetry(QJsonObject{ { "id", GroupId }, { "rights", "User" },
                                 { "resources", QJsonArray{ QJsonObject{ { "id", 3 }, { "name", "r" },
                                                                         { "hash", sha256(document) }, { "tm", 100 } } } } });
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    // The raw bytes are handed out unchanged, damaged or not; only the JSON view turns them down.
    QCOMPARE(resource->asByteArray(), document);
    // A damaged document reads as no document at all.
    const bool sound = QByteArray(QTest::currentDataTag()) == "sound";
    QCOMPARE(resource->asJsonValue(), sound ? QJsonValue(DamagedBinaryJson::soundObject()) : QJsonValue());
}

// The rule for a resource on its way out: reads are refused at once, both while the removal is in
// flight and after it, and further removals join the first.
void tst_VCloudResource::readRemoved()
{
    QVERIFY(script(R"([{"match": {"method": "DELETE"}, "hold": "delete", "body": ""}])"));
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    g->setTelemetry(object(R"({"id": 12, "rights": "Admin", "resources": [{"id": 3, "name": "r", "hash": "h", "tm": 1}]})"));
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    SignalLog log(resource, Quiet);
    ReplyWatcher watcher;
    Calls calls;
    const QString refused = QStringLiteral("Чтение удаленного или удаляемого ресурса не возможно");

    resource->remove(calls.ok("remove"), calls.failed("remove"));
    QCOMPARE(resource->state(), VCloudResource::Removing);
    // Refused inside the call, which is why "while removing" stands first in the log although the
    // removal was asked for earlier.
    resource->read(calls.ok("while removing"), calls.failed("while removing"));
    // A second removal joins the one in flight.
    resource->remove(calls.ok("again"), calls.failed("again"));
    QCOMPARE(watcher.sent, QStringList{ "remove" });
    QVERIFY(m_fake.waitForRequests(1));
    QVERIFY(m_fake.release(QStringLiteral("delete")));
    QTRY_COMPARE(resource->state(), VCloudResource::Removed);
    resource->read(calls.ok("removed"), calls.failed("removed"));
    QCOMPARE(calls.log, (QStringList{ "while removing:" + refused, "remove:ok", "again:ok", "removed:" + refused }));
    // Each refused read sends its own onFailed, whereas two removal callbacks share a single
    // onRemoved. The request to refresh the snapshot follows after that.
    QCOMPARE(log.names, (QStringList{ "onFailed(3," + refused + ")", "onRemoved(3)", "snapshotRequired",
                                      "onFailed(3," + refused + ")" }));
    QCOMPARE(watcher.sent, QStringList{ "remove" });
}

// The script is still the empty one from init(), so the service has nothing for this name.
void tst_VCloudResource::downloadNotFound()
{
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("missing"));
    SignalLog log(resource, Quiet);
    SignalLog groupLog(resource->parent());
    ReplyWatcher watcher;
    Calls calls;
    resource->read(calls.ok("read"), calls.failed("read"));
    QTRY_COMPARE(calls.log, QStringList{ "read:ContentNotFoundError" });
    QCOMPARE(log.names, (QStringList{ "networkOperationError(download,ContentNotFoundError)",
                                      "onFailed(-1,ContentNotFoundError)" }));
    // The failure does not put the state back to New. A caller learns of it from the callback or
    // the signals, not from the state.
    QCOMPARE(resource->state(), VCloudResource::Downloading);
    // Made by name, the resource is not relayed by its group.
    QCOMPARE(groupLog.names, QStringList());
    // Awaited on its own, since the read's callback may run before the watcher notes the reply as
    // handled.
    QTRY_COMPARE(watcher.handled, QStringList{ "download" });

    // The same for a resource the group listed, whose failure the group relays.
    VCloudGroup *listing = group(cloud, "User", 13);
    listing->setTelemetry(object(R"({"id": 13, "rights": "User", "resources": [{"id": 4, "name": "listed"}]})"));
    SignalLog listingLog(listing);
    listing->resource(QStringLiteral("listed"))->read(calls.ok("listed"), calls.failed("listed"));
    QTRY_COMPARE(listingLog.names, QStringList{ "networkOperationError(download,ContentNotFoundError)" });
}

void tst_VCloudResource::staleDownload()
{
    // A download that ends after a write started an upload brings stale data.
    QVERIFY(script(R"([{"match": {"method": "GET"}, "hold": "get", "body": "old"},
                       {"match": {"method": "POST"}, "hold": "post", "body": ""}])"));
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    SignalLog log(resource, Quiet);
    Calls calls;
    resource->read(calls.ok("read"), calls.failed("read"));
    QVERIFY(m_fake.waitForRequests(1));
    // The write does not wait for the download. It stores "new", moves the state to Uploading and
    // sends its request while the reply to the read is still held.
    resource->write(QByteArray("new"), calls.ok("write"), calls.failed("write"));
    QCOMPARE(resource->state(), VCloudResource::Uploading);
    QVERIFY(m_fake.waitForRequests(2));

    QVERIFY(m_fake.release(QStringLiteral("get")));
    // The reply itself was fine, so there is no network error in the log; the reader is told that
    // the data are out of date, and "old" is not stored over "new".
    QTRY_COMPARE(calls.log, QStringList{ "read:Данные не актуальны" });
    // The dropped download still sets the state to Cached, with the upload not yet answered. The
    // step after this one depends on it.
    QCOMPARE(resource->state(), VCloudResource::Cached);
    QCOMPARE(resource->asByteArray(), QByteArray("new"));

    // The upload's callbacks run, but its state before was Cached: no onWrited.
    QVERIFY(m_fake.release(QStringLiteral("post")));
    QTRY_COMPARE(calls.log, (QStringList{ "read:Данные не актуальны", "write:ok" }));
    QCOMPARE(log.names, QStringList{ "onFailed(-1,Данные не актуальны)" });
    QCOMPARE(resource->asByteArray(), QByteArray("new"));
}

// Writing what the server already has needs no upload: the hash of the content equals the listed
// one, so the write succeeds inside the call.
void tst_VCloudResource::writeServersContent()
{
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    const QByteArray content("same");
    g->setTelemetry(QJsonObject{ { "id", GroupId }, { "rights", "Admin" },
                                 { "resources", QJsonArray{ QJsonObject{ { "id", 3 }, { "name", "r" },
                                                                         { "hash", sha256(content) }, { "tm", 50 } } } } });
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    // The notifications of the properties are left in this log on purpose, to see that the new
    // copy is announced before onWrited.
    SignalLog log(resource, { "cacheOperationError" });
    ReplyWatcher watcher;
    Calls calls;
    resource->write(content, calls.ok("write"), calls.failed("write"));
    QCOMPARE(calls.log, QStringList{ "write:ok" });
    QCOMPARE(log.names, (QStringList{ "asByteArrayChanged", "asJsonValueChanged", "onWrited(3)" }));
    QCOMPARE(watcher.sent, QStringList());
    // One above the listed time stamp of 50, so the copy counts as newer than the server's.
    QCOMPARE(cached(QStringLiteral("r")).timestamp, 51);
    // No request was made, so the state remains the one the listing gave.
    QCOMPARE(resource->state(), VCloudResource::AwaitSync);
}

// A first write of a resource the server has not listed, from the immediate cache copy to the end
// of the upload.
void tst_VCloudResource::writeNew()
{
    QVERIFY(script(R"([{"match": {"method": "POST"}, "hold": "post", "store": true}])"));
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    SignalLog log(resource, { "cacheOperationError", "uploadProgress" });
    ReplyWatcher watcher;
    Calls calls;
    resource->write(QByteArray("fresh"), calls.ok("write"), calls.failed("write"));
    // Current at once: one above the server's time stamp.
    QCOMPARE(resource->asByteArray(), QByteArray("fresh"));
    // An unlisted resource has the server time stamp -1, and one above that is 0.
    QCOMPARE(cached(QStringLiteral("r")).timestamp, 0);
    QCOMPARE(resource->state(), VCloudResource::Uploading);
    QCOMPARE(watcher.sent, QStringList{ "upload" });
    QVERIFY(m_fake.waitForRequests(1));
    QVERIFY(m_fake.release(QStringLiteral("post")));
    QTRY_COMPARE(calls.log, QStringList{ "write:ok" });
    // The first stateChanged is the step to Uploading, the second the step to Cached. The id is
    // still -1 afterwards, and a new snapshot is asked for. writeServersContent and removeNew,
    // which send nothing, do not ask for one.
    QCOMPARE(log.names, (QStringList{ "asByteArrayChanged", "asJsonValueChanged", "stateChanged",
                                      "stateChanged", "onWrited(-1)", "snapshotRequired" }));
    QCOMPARE(resource->state(), VCloudResource::Cached);
    QCOMPARE(m_fake.requests().at(0).body, QByteArray("fresh"));
}

void tst_VCloudResource::writeRace_data()
{
    // Writes while the first upload is held; the bodies the service gets; the
    // callbacks of the writes, by number, in the order they run.
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<QStringList>("uploads");
    QTest::addColumn<QStringList>("order");

    // "post 2" is not a callback but a mark set by the test between the two uploads. It shows that
    // writer 1 is answered by the first upload and writer 2 not before the second.
    QTest::newRow("second content follows")
            << QStringList{ "A", "B" } << QStringList{ "A", "B" } << QStringList{ "1:ok", "post 2", "2:ok" };
    // B is replaced by C while A is in flight and is not uploaded at all. Its writer is still told
    // "ok", together with the writer of C, once the newer content has arrived.
    QTest::newRow("newest of several follows")
            << QStringList{ "A", "B", "C" } << QStringList{ "A", "C" }
            << QStringList{ "1:ok", "post 2", "2:ok", "3:ok" };
    QTest::newRow("same content joins")
            << QStringList{ "A", "A" } << QStringList{ "A" } << QStringList{ "1:ok", "2:ok" };
    // The last content equals the one in flight, so the waiting B is dropped and nothing follows.
    // The three writers are answered by the one upload.
    QTest::newRow("back to the first content joins")
            << QStringList{ "A", "B", "A" } << QStringList{ "A" } << QStringList{ "1:ok", "2:ok", "3:ok" };
    // The server's own content must follow too, or the upload in flight replaces it.
    QTest::newRow("back to the server's content")
            << QStringList{ "A", "S" } << QStringList{ "A", "S" } << QStringList{ "1:ok", "post 2", "2:ok" };
}

// Checks that at most one upload is in flight, that the newest content follows it if it differs,
// and that no writer is forgotten.
void tst_VCloudResource::writeRace()
{
    QFETCH(QStringList, writes);
    QFETCH(QStringList, uploads);
    QFETCH(QStringList, order);
    // The first rule serves one POST, the second any later one, each under its own word, so the
    // test can stop between the two. The last rule answers the read at the end from what the
    // uploads stored.
    QVERIFY(script(R"([{"match": {"method": "POST"}, "times": 1, "hold": "first", "store": true},
                       {"match": {"method": "POST"}, "hold": "second", "store": true},
                       {"store": true}])"));
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    g->setTelemetry(QJsonObject{ { "id", GroupId }, { "rights", "Admin" },
                                 { "resources", QJsonArray{ QJsonObject{ { "id", 3 }, { "name", "r" },
                                                                         { "hash", sha256("S") }, { "tm", 10 } } } } });
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    ReplyWatcher watcher;
    Calls calls;
    for (int i = 0; i < writes.size(); ++i) {
        const QString tag = QString::number(i + 1);
        resource->write(writes.at(i).toUtf8(), calls.ok(tag), calls.failed(tag));
        // The newest content is in the cache at once, whatever is in flight.
        QCOMPARE(resource->asByteArray(), writes.at(i).toUtf8());
    }
    // However many writes were made, one upload has gone out; the others wait for its reply.
    QCOMPARE(watcher.sent, QStringList{ "upload" });

    QVERIFY(m_fake.waitForRequests(1));
    QVERIFY(m_fake.release(QStringLiteral("first")));
    // Waits for the handled reply and not for the callbacks, because their number at this point
    // differs from row to row.
    QTRY_COMPARE(watcher.handled.size(), 1);
    if (uploads.size() > 1) {
        QCOMPARE(watcher.sent, (QStringList{ "upload", "upload" }));
        // The second upload is already on its way here but still held, so callbacks logged after
        // the mark can only come from it.
        calls.log << QStringLiteral("post 2");
        QVERIFY(m_fake.waitForRequests(2));
        QVERIFY(m_fake.release(QStringLiteral("second")));
        QTRY_COMPARE(watcher.handled.size(), 2);
    }
    QCOMPARE(calls.log, order);
    QStringList bodies;
    for (const FakeCloud::Request &request : m_fake.requests())
        bodies << QString::fromUtf8(request.body);
    QCOMPARE(bodies, uploads);
    QCOMPARE(resource->state(), VCloudResource::Cached);

    // The service ends with the newest content: a copy made elsewhere reads it.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    TestCloud elsewhere;
    VCloudGroup *otherGroup = group(elsewhere);
    otherGroup->setTelemetry(QJsonObject{
            { "id", GroupId }, { "rights", "User" },
            { "resources", QJsonArray{ QJsonObject{ { "name", "r" }, { "hash", sha256(writes.constLast().toUtf8()) },
                                                    { "tm", 20 } } } } });
    VCloudResource *other = otherGroup->resource(QStringLiteral("r"));
    Calls readCalls;
    other->read(readCalls.ok("read"), readCalls.failed("read"));
    QTRY_COMPARE(readCalls.log, QStringList{ "read:ok" });
    // This getter also proves the match: the listed hash is that of the last write and the copy is
    // no newer than the server's 20, so any other content would read as empty.
    QCOMPARE(other->asByteArray(), writes.constLast().toUtf8());
}

// A failed upload fails only the writer whose content it carried. The content waiting behind it is
// still sent, and its writer gets that second result.
void tst_VCloudResource::writeRaceFirstFails()
{
    QVERIFY(script(R"([{"match": {"method": "POST"}, "times": 1, "hold": "first", "status": 500},
                       {"store": true}])"));
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    SignalLog log(resource, Quiet);
    ReplyWatcher watcher;
    Calls calls;
    resource->write(QByteArray("A"), calls.ok("1"), calls.failed("1"));
    resource->write(QByteArray("B"), calls.ok("2"), calls.failed("2"));
    QVERIFY(m_fake.waitForRequests(1));
    QVERIFY(m_fake.release(QStringLiteral("first")));
    QTRY_COMPARE(calls.log, (QStringList{ "1:InternalServerError", "2:ok" }));
    // The failure of A is reported in full before the success of B. The resource is unlisted,
    // hence -1 as the id in both.
    QCOMPARE(log.names, (QStringList{ "networkOperationError(upload,InternalServerError)",
                                      "onFailed(-1,InternalServerError)", "onWrited(-1)", "snapshotRequired" }));
    QCOMPARE(m_fake.requests().size(), 2);
    QCOMPARE(m_fake.requests().at(1).body, QByteArray("B"));
}

// A resource in state New is unknown to the server, so its removal is settled inside the call
// without a request.
void tst_VCloudResource::removeNew()
{
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    CacheManager cache;
    QCOMPARE(cache.write(ProfileId, QStringLiteral("r"), GroupId, "kept", 0).status, CacheManager::Success);
    SignalLog log(resource, { "cacheOperationError" });
    ReplyWatcher watcher;
    Calls calls;
    resource->remove(calls.ok("remove"), calls.failed("remove"));
    QCOMPARE(calls.log, QStringList{ "remove:ok" });
    QCOMPARE(log.names, (QStringList{ "stateChanged", "onRemoved(-1)" }));
    QCOMPARE(resource->state(), VCloudResource::Removed);
    QCOMPARE(watcher.sent, QStringList());
    // This removal leaves the cached copy where it is.
    QCOMPARE(cached(QStringLiteral("r")).data, QByteArray("kept"));

    // A removed resource can be written again.
    QVERIFY(script(R"([{"store": true}])"));
    resource->write(QByteArray("again"), calls.ok("write"), calls.failed("write"));
    QTRY_COMPARE(calls.log, (QStringList{ "remove:ok", "write:ok" }));
    QCOMPARE(resource->state(), VCloudResource::Cached);
}

// "Not found" counts as a failed removal, even though the resource is then not on the server.
void tst_VCloudResource::removeOnServer()
{
    QVERIFY(script(R"([{"match": {"method": "DELETE"}, "status": 404},
                       {"store": true}])"));
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    g->setTelemetry(object(R"({"id": 12, "rights": "Admin", "resources": [{"id": 3, "name": "r", "hash": "h", "tm": 1}]})"));
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    SignalLog log(resource, Quiet);
    Calls calls;
    resource->remove(calls.ok("remove"), calls.failed("remove"));
    QCOMPARE(resource->state(), VCloudResource::Removing);
    QTRY_COMPARE(calls.log, QStringList{ "remove:ContentNotFoundError" });
    // A failed request leaves the state.
    QCOMPARE(resource->state(), VCloudResource::Removing);
    QCOMPARE(log.names, (QStringList{ "networkOperationError(remove,ContentNotFoundError)",
                                      "onFailed(3,ContentNotFoundError)" }));
}

// A listing that arrives during a download replaces the request if the hash changed and leaves it
// alone if it did not.
void tst_VCloudResource::updateDuringDownload()
{
    QVERIFY(script(R"([{"match": {"method": "GET"}, "times": 1, "hold": "first", "body": "old"},
                       {"match": {"method": "GET"}, "body": "new"}])"));
    TestCloud cloud;
    VCloudGroup *g = group(cloud);
    g->setTelemetry(object(R"({"id": 12, "rights": "User", "resources": [{"id": 3, "name": "r", "hash": "h1", "tm": 1}]})"));
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    SignalLog log(resource, { "cacheOperationError", "downloadProgress", "asByteArrayChanged", "asJsonValueChanged" });
    ReplyWatcher watcher;
    Calls calls;
    resource->read(calls.ok("read"), calls.failed("read"));
    QVERIFY(m_fake.waitForRequests(1));

    // The download in flight asks for the old content: it is replaced.
    g->setTelemetry(QJsonObject{ { "id", GroupId }, { "rights", "User" },
                                 { "resources", QJsonArray{ QJsonObject{ { "id", 3 }, { "name", "r" },
                                                                         { "hash", sha256("new") }, { "tm", 2 } } } } });
    // The second download is sent inside setTelemetry(), with the first one still unanswered.
    QCOMPARE(watcher.sent, (QStringList{ "download", "download" }));
    // The first reply is still held at this point, so the reader's answer can only come from the
    // replacement. The caller need not read again.
    QTRY_COMPARE(calls.log, QStringList{ "read:ok" });
    QCOMPARE(resource->asByteArray(), QByteArray("new"));
    // The state stays Downloading across the exchange, so there are just two changes: one to
    // Downloading and one to Cached.
    QCOMPARE(log.names, (QStringList{ "stateChanged", "hashChanged", "timestampChanged", "stateChanged",
                                      "onReaded(3)" }));
    QCOMPARE(cached(QStringLiteral("r")).timestamp, 2);
    // Lets go of the reply to the replaced request; the last check of the test shows that it did
    // not reach the reader a second time.
    QVERIFY(m_fake.release(QStringLiteral("first")));

    // An update with the same hash leaves a download alone.
    QVERIFY(script(R"([{"match": {"method": "GET"}, "hold": "third", "body": "x"}])"));
    // With the copy gone the next read has to download; otherwise it would be answered at once and
    // there would be nothing in flight to update.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
    resource->read(calls.ok("again"), calls.failed("again"));
    resource->update(3, sha256("new"), 5);
    // Two downloads from above and one for this read. The update changed only the time stamp, to
    // 5, and sent nothing.
    QCOMPARE(watcher.sent.size(), 3);
    QVERIFY(m_fake.release(QStringLiteral("third")));
    QTRY_COMPARE(calls.log, (QStringList{ "read:ok", "again:ok" }));
}

// An empty refusal means that the operation goes through. Reading starts at User and writing at
// AdvancedUser in this table, while in the personal space, group id -1, even Exile may write and
// Newbie may read.
void tst_VCloudResource::accessCheck_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<int>("groupId");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("refusal");

    const QString readText = QStringLiteral("Недостаточно прав для чтения ресурса, обратитесь к администратору группы");
    const QString writeText = QStringLiteral("Недостаточно прав для изменения ресурса, обратитесь к администратору группы");
    QTest::newRow("read, Newbie") << "Newbie" << 12 << "read" << readText;
    QTest::newRow("read, Exile") << "Exile" << 12 << "read" << readText;
    QTest::newRow("write, User") << "User" << 12 << "write" << writeText;
    QTest::newRow("remove, User") << "User" << 12 << "remove" << writeText;
    QTest::newRow("read, User") << "User" << 12 << "read" << "";
    QTest::newRow("write, AdvancedUser") << "AdvancedUser" << 12 << "write" << "";
    QTest::newRow("write, personal Exile") << "Exile" << -1 << "write" << "";
    QTest::newRow("read, personal Newbie") << "Newbie" << -1 << "read" << "";
}

void tst_VCloudResource::accessCheck()
{
    QFETCH(QString, rights);
    QFETCH(int, groupId);
    QFETCH(QString, operation);
    QFETCH(QString, refusal);
    QVERIFY(script(R"([{"store": true}])"));
    TestCloud cloud;
    VCloudGroup *g = group(cloud, rights.toLatin1(), groupId);
    VCloudResource *resource = g->resource(QStringLiteral("r"));
    SignalLog groupLog(g);
    SignalLog log(resource, Quiet);
    ReplyWatcher watcher;
    Calls calls;
    if (operation == QLatin1String("read"))
        resource->read(calls.ok("op"), calls.failed("op"));
    else if (operation == QLatin1String("write"))
        resource->write(QByteArray("x"), calls.ok("op"), calls.failed("op"));
    else
        resource->remove(calls.ok("op"), calls.failed("op"));

    // A refusal is complete when the call returns: the callback and onFailed carry the text, the
    // group reports the missing rights, nothing is sent and the state is untouched.
    if (!refusal.isEmpty()) {
        QCOMPARE(calls.log, QStringList{ "op:" + refusal });
        QCOMPARE(log.names, QStringList{ "onFailed(-1," + refusal + ")" });
        QCOMPARE(groupLog.names, QStringList{ "insufficientAccessRights" });
        QCOMPARE(watcher.sent, QStringList());
        QCOMPARE(resource->state(), VCloudResource::New);
        return;
    }
    QCOMPARE(groupLog.names, QStringList());
    QCOMPARE(watcher.sent.size(), 1);
    // Only the number of answers counts. Whether the service has content for the read does not
    // matter here, just that the request was let through.
    QTRY_COMPARE(calls.log.size(), 1);
    QCOMPARE(m_fake.requests().at(0).header("Authorization"), QByteArray("Bearer T"));
}

// A resource without a group is treated as private: group id -1, the private path and no check of
// rights. It still sends an Authorization header, with a fixed token in place of a client's.
void tst_VCloudResource::withoutGroup()
{
    QVERIFY(script(R"([{"match": {"method": "GET"}, "body": "anonymous"}])"));
    VCloudResource resource(nullptr, 1, QStringLiteral("free"), QString(), -1, VCloudResource::AwaitSync);
    QCOMPARE(resource.parent(), nullptr);
    QCOMPARE(resource.groupId(), -1);
    QCOMPARE(resource.token(), QStringLiteral("ytziwfq_xytdg"));
    Calls calls;
    resource.read(calls.ok("read"), calls.failed("read"));
    QTRY_COMPARE(calls.log, QStringList{ "read:ok" });
    QCOMPARE(m_fake.requests().at(0).header("Authorization"), QByteArray("Bearer ytziwfq_xytdg"));
    QCOMPARE(m_fake.requests().at(0).path, QStringLiteral("/api/resources/private/?name=free"));

    // A group outside a cloud client lends no token either.
    VCloudGroup orphan(nullptr, object(R"({"id": 3, "rights": "Owner"})"));
    QCOMPARE(orphan.resource(QStringLiteral("x"))->token(), QStringLiteral("ytziwfq_xytdg"));
}

// Runs one resource through the argument types a script can pass. The order of the steps matters,
// as each join() also shows that no earlier callback ran twice or late.
void tst_VCloudResource::scriptForms()
{
    QVERIFY(script(R"([{"store": true}])"));
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("resource"), engine.newQObject(resource));
    ReplyWatcher watcher;
    // A script error is printed and not treated as a failure here; it shows up as a mismatch in
    // the comparison that follows.
    auto run = [&engine](const QString &code) {
        const QJSValue result = engine.evaluate(code);
        if (result.isError())
            qWarning().noquote() << result.toString();
        return result;
    };

    // Undefined: nothing at all, not even a callback.
    run(QStringLiteral("var calls = []; resource.write(undefined, function () { calls.push('undefined'); });"));
    QCOMPARE(watcher.sent, QStringList());

    // A script object is stored as a binary JSON document.
    run(QStringLiteral("resource.write({a: 1, b: [true, 'x']}, function (r) { calls.push('object:' + r.name); },"
                       " function (r, reason) { calls.push('failed:' + reason); });"));
    // This also confirms the step before: a callback of the undefined write would have put its
    // word in front.
    QTRY_COMPARE(run(QStringLiteral("calls.join()")).toString(), QStringLiteral("object:r"));
    const QJsonObject expected = object(R"({"a": 1, "b": [true, "x"]})");
    QCOMPARE(m_fake.requests().at(0).body, QBinaryJson::toBinaryData(QJsonDocument(expected)));
    QCOMPARE(resource->asJsonValue(), QJsonValue(expected));
    QCOMPARE(run(QStringLiteral("resource.asJsonValue.b[1]")).toString(), QStringLiteral("x"));

    // An array as well; text as UTF-8; the property setters.
    run(QStringLiteral("resource.write([1, 2], function () { calls.push('array'); });"));
    QTRY_COMPARE(run(QStringLiteral("calls.join()")).toString(), QStringLiteral("object:r,array"));
    QCOMPARE(resource->asJsonValue(), QJsonValue(QJsonArray{ 1, 2 }));
    run(QStringLiteral("resource.write('текст', function () { calls.push('text'); });"));
    QTRY_COMPARE(run(QStringLiteral("calls.join()")).toString(), QStringLiteral("object:r,array,text"));
    QCOMPARE(resource->asByteArray(), QStringLiteral("текст").toUtf8());
    // Plain text is a valid resource but no binary JSON document, so the JSON view is null.
    QCOMPARE(resource->asJsonValue(), QJsonValue());

    // Assigning a property leaves no room for a callback, so the signal is the way to learn that
    // the upload has ended. Made after the earlier writes, the spy counts from the first
    // assignment.
    QSignalSpy written(resource, &VCloudResource::onWrited);
    run(QStringLiteral("resource.asJsonValue = {z: 'y'};"));
    QTRY_COMPARE(written.size(), 1);
    QCOMPARE(resource->asJsonValue(), QJsonValue(object(R"({"z": "y"})")));
    resource->setProperty("asByteArray", QByteArray("raw"));
    QTRY_COMPARE(written.size(), 2);
    QCOMPARE(resource->asByteArray(), QByteArray("raw"));
    QCOMPARE(m_fake.requests().constLast().body, QByteArray("raw"));

    // Reading from a script: the resource comes back as the same object.
    run(QStringLiteral("resource.read(function (r) { calls.push('read:' + (r === resource)); });"));
    // The copy just written is current, so the callback has already run when the script returns.
    QCOMPARE(run(QStringLiteral("calls[calls.length - 1]")).toString(), QStringLiteral("read:true"));
    // Callbacks are optional: read() takes none here, and the read below passes null for success
    // to reach the failure callback.
    run(QStringLiteral("resource.read(); resource.remove(function (r) { calls.push('removed'); });"));
    QTRY_COMPARE(run(QStringLiteral("calls[calls.length - 1]")).toString(), QStringLiteral("removed"));
    QCOMPARE(resource->state(), VCloudResource::Removed);
    run(QStringLiteral("resource.read(null, function (r, reason) { calls.push(reason); });"));
    QCOMPARE(run(QStringLiteral("calls[calls.length - 1]")).toString(),
             QStringLiteral("Чтение удаленного или удаляемого ресурса не возможно"));
}

// An exception in a script callback must reach jsError with its place in the script, without
// stopping the callbacks after it or the signals of the resource.
void tst_VCloudResource::scriptErrors()
{
    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("resource"), engine.newQObject(resource));
    QSignalSpy errors(resource, &VCloudResource::jsError);
    QSignalSpy written(resource, &VCloudResource::onWrited);
    // A callback that throws does not stop the others.
    QVERIFY(script(R"([{"match": {"method": "POST"}, "hold": "post", "store": true}])"));
    // Both writes have the same content, so the second joins the held upload and one reply runs
    // both callbacks. The line breaks in the script matter: they put the throw on its third line,
    // the number expected below.
    const QJSValue result = engine.evaluate(QStringLiteral(
            "var ran = [];\n"
            "resource.write('a', function (r) {\n"
            "    throw new TypeError('first callback');\n"
            "});\n"
            "resource.write('a', function (r) { ran.push('second'); });\n"),
            QStringLiteral("page.js"));
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QVERIFY(m_fake.waitForRequests(1));
    QVERIFY(m_fake.release(QStringLiteral("post")));
    QTRY_COMPARE(written.size(), 1);
    QCOMPARE(engine.evaluate(QStringLiteral("ran.join()")).toString(), QStringLiteral("second"));
    QCOMPARE(errors.size(), 1);
    const QList<QVariant> error = errors.at(0);
    QCOMPARE(error.at(0).toString(), QStringLiteral("TypeError"));
    QCOMPARE(error.at(1).toString(), QStringLiteral("first callback"));
    // Only the end is compared, so a prefix that the engine may put before the file name does no
    // harm.
    QVERIFY2(error.at(2).toString().endsWith(QLatin1String("page.js")), qPrintable(error.at(2).toString()));
    QCOMPARE(error.at(3).toInt(), 3);
    QVERIFY(!error.at(4).toString().isEmpty());

    // A fail callback that throws as well.
    engine.evaluate(QStringLiteral("resource.remove(null, function (r, reason) { throw new Error(reason); });"));
    QTRY_COMPARE(errors.size(), 2);
    QCOMPARE(errors.at(1).at(1).toString(), QStringLiteral("ContentNotFoundError"));
}

void tst_VCloudResource::cacheFailure()
{
    // The cache folder is a file: nothing can be stored.
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // init() may have left no folder at all, and opening a file does not create the folders above
    // it.
    QDir().mkpath(QFileInfo(folder).path());
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    TestCloud cloud;
    VCloudResource *resource = group(cloud)->resource(QStringLiteral("r"));
    SignalLog log(resource, { "cacheOperationError" });
    QSignalSpy cacheErrors(resource, &VCloudResource::cacheOperationError);
    ReplyWatcher watcher;
    Calls calls;
    // A write stores its copy first and gives up if that fails: the callback gets the cache's text
    // inside the call, nothing is uploaded, and the log shows no change of state.
    resource->write(QByteArray("x"), calls.ok("write"), calls.failed("write"));
    QCOMPARE(cacheErrors.size(), 1);
    const QString reason = cacheErrors.at(0).at(1).toString();
    QVERIFY(!reason.isEmpty());
    QCOMPARE(calls.log, QStringList{ "write:" + reason });
    QCOMPARE(log.names, QStringList{ "onFailed(-1," + reason + ")" });
    QCOMPARE(watcher.sent, QStringList());

    // A download that cannot be stored fails with the cache's text, and ends Cached.
    QVERIFY(script(R"([{"match": {"method": "GET"}, "body": "remote"}])"));
    log.names.clear();
    resource->read(calls.ok("read"), calls.failed("read"));
    QTRY_COMPARE(calls.log.size(), 2);
    // The text for a failed store is not compared with that of the write, as the two need not be
    // the same.
    QVERIFY(calls.log.at(1).startsWith(QLatin1String("read:")));
    QVERIFY(calls.log.at(1) != QLatin1String("read:ok"));
    QCOMPARE(resource->state(), VCloudResource::Cached);
    // mid(5) cuts off "read:", five characters, and leaves the reason, which must be the one the
    // signal carried.
    QCOMPARE(log.names.constLast(), QStringLiteral("onFailed(-1,") + calls.log.at(1).mid(5) + QLatin1Char(')'));
    // Has to be done here: init() clears a directory, and QDir does not take a plain file for one,
    // so the blocker would stay for the next test.
    QFile::remove(folder);
}

// Deletes the client while its download is unanswered. The Calls object outlives it, so a callback
// that still ran would leave a trace in the log.
void tst_VCloudResource::destroyedInFlight()
{
    QVERIFY(script(R"([{"match": {"method": "GET"}, "hold": "get", "body": "late"}])"));
    auto *cloud = new TestCloud;
    VCloudResource *resource = group(*cloud)->resource(QStringLiteral("r"));
    Calls calls;
    resource->read(calls.ok("read"), calls.failed("read"));
    QVERIFY(m_fake.waitForRequests(1));
    delete cloud;
    QVERIFY(m_fake.release(QStringLiteral("get")));

    // The event loop runs on; the dead resource's callbacks never do.
    QVERIFY(script(R"([{"match": {"method": "GET"}, "body": "other"}])"));
    // Waiting for a full request of another client keeps the event loop running after the late
    // reply was released, which gives a stray callback the chance to show itself.
    TestCloud other;
    Calls otherCalls;
    group(other)->resource(QStringLiteral("q"))->read(otherCalls.ok("other"), otherCalls.failed("other"));
    QTRY_COMPARE(otherCalls.log, QStringList{ "other:ok" });
    QCOMPARE(calls.log, QStringList());
}

// Provides a QCoreApplication, enough for the network, the script engine and the translator, so
// the test needs no display. The moc output is included below because the class with Q_OBJECT is
// defined in a source file.
QTEST_GUILESS_MAIN(tst_VCloudResource)
#include "tst_vcloudresource.moc"
