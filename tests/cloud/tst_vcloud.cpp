/*
 * Runs the VCloud client against a local fake server and checks what it sends, which signals it
 * emits and what it keeps. A test gives the server a script of JSON rules, attaches a SignalLog
 * and often a ReplyWatcher, starts an operation, and then waits with QTRY_COMPARE while the event
 * loop delivers the reply. The log holds signal names in the order of emission, the watcher the
 * tags of the replies already handled. The fake server and the cache directory are shared by all
 * tests, so init() empties both before each row. Waiting for handled replies keeps a late request
 * from being counted in the next row.
 */
#include "cachemanager.h"
#include "cloudrequest.h"
#include "cloudtest.h"
#include "fakecloud.h"
#include "vcloud.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Orvix;
using namespace CloudTest;

namespace {
// Each role has an address of its own, so the main server, the one with the untrusted certificate
// and the dead end can exist side by side.
const QString TrustedAddress = QStringLiteral("127.0.0.21");
const QString UntrustedAddress = QStringLiteral("127.0.0.22");
const QString SilentAddress = QStringLiteral("127.0.0.23"); // nothing listens there

// Starts one of the client's operations by name, with fixed arguments.
bool start(VCloud &cloud, const QString &operation)
{
    // Operations that need arguments are listed here; other names go to the meta-object, which
    // finds only slots and invokable methods and returns false for an unknown name.
    if (operation == QLatin1String("authentication"))
        cloud.authentication(QStringLiteral("a@b.ru"), QStringLiteral("секрет"));
    else if (operation == QLatin1String("registration"))
        cloud.registration(object(R"({"email": "a@b.ru"})"));
    else if (operation == QLatin1String("reset"))
        cloud.reset(QStringLiteral("a@b.ru"));
    else if (operation == QLatin1String("updateProfile"))
        cloud.updateProfile(object(R"({"name": "N"})"));
    else if (operation == QLatin1String("changePassword"))
        cloud.changePassword(QStringLiteral("old"), QStringLiteral("new"));
    else if (operation == QLatin1String("createGroup"))
        cloud.createGroup(QStringLiteral("G"));
    else
        return QMetaObject::invokeMethod(&cloud, operation.toLatin1());
    // True means only that the operation was started. Its outcome arrives later through signals.
    return true;
}

// Opens the protected operations to the test.
class TestCloud : public VCloud
{
public:
    using VCloud::VCloud;
    using VCloud::clearSession;
    using VCloud::req;
    using VCloud::setTelemetry;
};
} // namespace

// One object serves all test functions, so its members live through the whole run; init() and
// cleanup() frame each data row.
class tst_VCloud : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void construction();
    void requestFormat_data();
    void requestFormat();
    void anonymousToken();
    void jsonValueBodies();
    void signIn();
    void wrongPassword();
    void unreachable();
    void untrustedCertificate();
    void failures_data();
    void failures();
    void rejectedTokenKeepsSession();
    void registrationBody_data();
    void registrationBody();
    void resetKeepsPlus();
    void profile_data();
    void profile();
    void updateProfileDefaults();
    void changePassword_data();
    void changePassword();
    void deleteProfile();
    void restoreAndLogout();
    void restoreNoObject();
    void setTelemetrySignals_data();
    void setTelemetrySignals();
    void newerSnapshotDropsOlder();
    void logoutDropsSnapshot();
    void destroyedWithOpenSnapshot();

private:
    // Returns whether the server accepted the rules, so callers wrap it in QVERIFY; otherwise a
    // typo in the JSON would surface as a puzzling timeout.
    bool script(const char *rules);
    QJsonObject storedTelemetry(const QString &cacheName);
    void storeTelemetry(const QString &cacheName, const QJsonObject &telemetry);

    // Holds the cache of the whole run; the directory disappears with the test object.
    QTemporaryDir m_home;
    FakeCloud m_fake;
};

bool tst_VCloud::script(const char *rules)
{
    return m_fake.setScript(QByteArray(rules));
}

QJsonObject tst_VCloud::storedTelemetry(const QString &cacheName)
{
    // A separate CacheManager reads what is really stored, not what the client holds in memory. A
    // missing entry or another timestamp returns a marker object, so that "no entry" cannot pass
    // for the empty object which a cleared session stores.
    CacheManager cache;
    const TReadResult stored = cache.read(-1, cacheName, -1);
    if (stored.status != CacheManager::Success || stored.timestamp != -1)
        return object(R"({"unexpected": true})");
    return QJsonDocument::fromJson(stored.data).object();
}

void tst_VCloud::storeTelemetry(const QString &cacheName, const QJsonObject &telemetry)
{
    CacheManager cache;
    // A failed QCOMPARE returns only from this helper. The test is marked as failed, but its
    // caller carries on with the next statement.
    QCOMPARE(cache.write(-1, cacheName, -1, QJsonDocument(telemetry).toJson(), -1).status,
             CacheManager::Success);
}

void tst_VCloud::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The data path is redirected before the first cache access. Together with the two application
    // names it determines AppDataLocation, the directory that init() deletes recursively, so that
    // deletion stays inside the temporary home.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_vcloud"));
    QString error;
    // The test authority has to be accepted before a client connects; without it the main server's
    // certificate would be refused just like the one in untrustedCertificate().
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_fake.start(TrustedAddress), qPrintable(m_fake.errorString()));
}

void tst_VCloud::init()
{
    setCloudServer(m_fake.server());
    // An empty rule list replaces the rules of the previous row, and clearing the requests makes
    // at(0) the first request of the current row.
    QVERIFY(script("[]"));
    m_fake.clearRequests();
    // Without this, a session stored by an earlier row would be found by restore(), and the tests
    // that expect no directory at all would fail.
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

void tst_VCloud::cleanup()
{
    setCloudServer(QString());
}

void tst_VCloud::construction()
{
    VCloud cloud;
    QCOMPARE(cloud.parent(), nullptr);
    QVERIFY(cloud.telemetry().isEmpty());
    QVERIFY(cloud.profile().isEmpty());
    // With no token in the telemetry, token() returns this fixed text and not an empty string;
    // anonymousToken() finds the same text in the header.
    QCOMPARE(cloud.token(), QStringLiteral("ytziwfq_xytdg"));
    QCOMPARE(cloud.profileId(), -1);
    const QMetaObject &meta = VCloud::staticMetaObject;
    // The QML name is read from the class info that Qt's registration macros leave behind, so no
    // QML engine is needed.
    QCOMPARE(QByteArray(meta.classInfo(meta.indexOfClassInfo("QML.Element")).value()),
             QByteArray("Cloud"));

    // Nothing is read or written before it is asked for.
    TestCloud named(nullptr, QStringLiteral("otherSession"));
    QVERIFY(!QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).exists());
    named.clearSession();
    // The empty object proves that clearSession() wrote an entry under the name given to the
    // constructor. Had it written nothing, the helper would return its marker object.
    QCOMPARE(storedTelemetry(QStringLiteral("otherSession")), QJsonObject());
}

void tst_VCloud::requestFormat_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("path");
    // Three operations must go out without a token even though requestFormat() sets one before
    // each row.
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<QByteArray>("contentType");

    const QByteArray json("application/json; charset=utf-8");
    const QByteArray form("application/x-www-form-urlencoded");
    QTest::newRow("auth") << "authentication" << "/auth/" << false << json;
    QTest::newRow("registration") << "registration" << "/registration/confirm/" << false << form;
    QTest::newRow("reset") << "reset" << "/passreset/" << false << form;
    QTest::newRow("deleteProfile") << "deleteProfile" << "/deleteProfile/" << true << json;
    QTest::newRow("getProfile") << "getProfile" << "/api/v.0.1/" << true << json;
    QTest::newRow("updateProfile") << "updateProfile" << "/api/v.0.1/" << true << json;
    QTest::newRow("changePassword") << "changePassword" << "/api/v.0.1/" << true << json;
    QTest::newRow("getSnapshot") << "getSnapshot" << "/api/v.0.1/" << true << json;
    QTest::newRow("createGroup") << "createGroup" << "/api/v.0.1/" << true << json;
}

void tst_VCloud::requestFormat()
{
    QFETCH(QString, operation);
    QFETCH(QString, path);
    QFETCH(bool, authorised);
    QFETCH(QByteArray, contentType);

    // Every request is answered with 401, which ends the operation after its first reply. A
    // successful sign-in would go on to ask for the snapshot and add requests.
    QVERIFY(script(R"([{"status": 401}])"));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "T0K"})"));
    ReplyWatcher watcher;
    QVERIFY(start(cloud, operation));
    QVERIFY(m_fake.waitForRequests(1));
    // The request has already arrived, but its reply has to be handled too before the client goes
    // out of scope.
    QTRY_COMPARE(watcher.handled.size(), 1);

    const FakeCloud::Request request = m_fake.requests().at(0);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, path);
    QCOMPARE(request.hasHeader("Authorization"), authorised);
    if (authorised)
        QCOMPARE(request.header("Authorization"), QByteArray("Bearer T0K"));
    QCOMPARE(request.header("Content-Type"), contentType);

    const QRegularExpression key(QStringLiteral("^[0-9a-f]{32}$"));
    // Both helpers take the index of a call within the batch array. A missing element or member
    // yields an empty string or object, so a short batch fails a comparison and does not crash.
    auto callKey = [&request](int i) { return request.json().array().at(i)["key"].toString(); };
    auto call = [&request](int i) { return request.json().array().at(i)["method"].toObject(); };
    // The form bodies of registration and reset are checked in registrationBody() and
    // resetKeepsPlus().
    if (operation == QLatin1String("authentication")) {
        QCOMPARE(request.body, QByteArray("{\n    \"email\": \"a@b.ru\",\n"
                                          "    \"password\": \"секрет\"\n}\n"));
    } else if (operation == QLatin1String("deleteProfile")) {
        // The body is empty although the content type still says JSON.
        QCOMPARE(request.body, QByteArray());
    } else if (operation == QLatin1String("getProfile")) {
        QCOMPARE(request.json().array().size(), 1);
        QVERIFY(callKey(0).startsWith(QLatin1String("getProfile/")));
        // 11 is the length of "getProfile/"; what follows must be the 32 generated digits and
        // nothing else.
        QVERIFY(key.match(callKey(0).mid(11)).hasMatch());
        QCOMPARE(call(0), object(R"({"getProfile": {}})"));
        QVERIFY(request.body.contains("\n    ")); // indented
    } else if (operation == QLatin1String("updateProfile")) {
        // The order of the two calls matters: the client takes the profile from the last element
        // of the reply, so getProfile has to come after the update and then returns the new state.
        QCOMPARE(request.json().array().size(), 2);
        QVERIFY(callKey(0).startsWith(QLatin1String("updateProfile/")));
        QCOMPARE(call(0), object(R"({"updateProfile": {"name": "N"}})"));
        QVERIFY(callKey(1).startsWith(QLatin1String("getProfile/")));
        QCOMPARE(call(1), object(R"({"getProfile": {}})"));
    } else if (operation == QLatin1String("changePassword")) {
        QCOMPARE(request.json().array().size(), 1);
        QVERIFY(callKey(0).startsWith(QLatin1String("changePassword/")));
        QCOMPARE(call(0), object(R"({"changePassword": {"current": "old", "new": "new"}})"));
    } else if (operation == QLatin1String("getSnapshot")) {
        QCOMPARE(request.json().array().size(), 2);
        QVERIFY(callKey(0).startsWith(QLatin1String("getProfile/")));
        QCOMPARE(call(0), object(R"({"getProfile": {}})"));
        QVERIFY(callKey(1).startsWith(QLatin1String("groups/")));
        QCOMPARE(call(1), object(R"({"groups": {}})"));
        // 7 is the length of "groups/".
        QVERIFY(key.match(callKey(1).mid(7)).hasMatch());
    }
}

void tst_VCloud::anonymousToken()
{
    QVERIFY(script(R"([{"status": 401}])"));
    VCloud cloud;
    ReplyWatcher watcher;
    cloud.getProfile();
    QVERIFY(m_fake.waitForRequests(1));
    // A client that has not signed in still sends an Authorization header for protected
    // operations, filled with the default token.
    QCOMPARE(m_fake.requests().at(0).header("Authorization"), QByteArray("Bearer ytziwfq_xytdg"));
    QTRY_COMPARE(watcher.handled.size(), 1);
}

void tst_VCloud::jsonValueBodies()
{
    QVERIFY(script(R"([{"status": 401}])"));
    TestCloud cloud;
    ReplyWatcher watcher;
    cloud.req(QStringLiteral("x/"), QStringLiteral("x"), QJsonValue(QStringLiteral("text")),
              makeKey(QString()));
    cloud.req(QStringLiteral("y/"), QStringLiteral("y"), QJsonValue(12), makeKey(QString()));
    cloud.req(QStringLiteral("z/"), QStringLiteral("z"), QJsonValue(object(R"({"a": 1})")),
              makeKey(QString()));
    // Three requests are under way at once and may arrive in any order. The loop below therefore
    // picks the expected body by path, not by index.
    QVERIFY(m_fake.waitForRequests(3));
    QTRY_COMPARE(watcher.handled.size(), 3);
    for (const FakeCloud::Request &request : m_fake.requests()) {
        const QByteArray expected = request.path == QLatin1String("/z/")
                ? QByteArray("{\n    \"a\": 1\n}\n")
                : QByteArray();
        QCOMPARE(request.body, expected);
    }
}

void tst_VCloud::signIn()
{
    // The token is the whole body, line break included.
    QVERIFY(script(R"([
        {"match": {"path": "/auth/"}, "body": "tok-1\n"},
        {"match": {"call": "groups"}, "batch": {"getProfile": {"result": {"id": 7}}, "groups": {"result": {"groups": []}}}},
        {"match": {"call": "resourcesList"}, "batch": {"resourcesList": {"result": {"resources": []}}, "groupMembers": {"result": {"members": []}}}}
    ])"));
    VCloud cloud;
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    cloud.authentication(QStringLiteral("user@example.com"), QStringLiteral("pw"));
    // The token is stored before success is announced, so a handler of authenticationSuccess can
    // already use it. There is no profileChanged, as the telemetry holds only the token at this
    // point.
    QTRY_COMPARE(log.names, (QStringList{ "telemetryChanged", "authenticationSuccess" }));
    QCOMPARE(cloud.telemetry(), object(R"({"token": "tok-1\n"})"));
    QCOMPARE(cloud.token(), QStringLiteral("tok-1\n"));

    // The snapshot is asked for with the new token.
    QVERIFY(m_fake.waitForRequests(2));
    // Request 0 is the sign-in itself; request 1 is the snapshot that the client asks for on its
    // own afterwards.
    const FakeCloud::Request snapshot = m_fake.requests().at(1);
    QCOMPARE(snapshot.path, QStringLiteral("/api/v.0.1/"));
    QCOMPARE(snapshot.json().array().at(1)["method"].toObject(), object(R"({"groups": {}})"));
    // The line break stays in the telemetry but never reaches a header.
    QCOMPARE(snapshot.header("Authorization"), QByteArray("Bearer tok-1"));
    QCOMPARE(snapshot.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    // The groups' snapshot follows; a request of this row still on its way would be counted
    // as the next row's.
    QVERIFY(m_fake.waitForRequests(3));
    QTRY_COMPARE(watcher.handled, (QStringList{ "auth", "getSnapshot", "getGroupsSnapshot" }));
}

void tst_VCloud::wrongPassword()
{
    QVERIFY(script(R"([{"match": {"path": "/auth/"}, "status": 401, "body": "wrong password"}])"));
    // The pattern matches any warning that has text, so a refused password must not leave a line
    // in the log.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "old", "profile": {"id": 3}})"));
    SignalLog log(&cloud);
    cloud.authentication(QStringLiteral("user@example.com"), QStringLiteral("bad"));
    // A 401 on sign-in gives two signals, the operation's own failure first. For the other
    // operations a 401 gives authenticationRequired alone, as failures_data() lists.
    QTRY_COMPARE(log.names, (QStringList{ "authenticationFailed", "authenticationRequired" }));
    // Every sign-in starts from an empty session, also in the cache.
    QVERIFY(cloud.telemetry().isEmpty());
    QCOMPARE(storedTelemetry(QStringLiteral("lastSessionTelemetry")), QJsonObject());
    // The requests are collected as text so that a failure message names the surplus ones. Just
    // one is allowed: a refused sign-in must not go on to ask for a snapshot.
    QStringList asked;
    for (const FakeCloud::Request &request : m_fake.requests())
        asked << request.method + QLatin1Char(' ') + request.path + QLatin1Char(' ') + QString::fromUtf8(request.header("Authorization"));
    QVERIFY2(asked.size() == 1, qPrintable(asked.join(QLatin1String("; "))));
}

void tst_VCloud::unreachable()
{
    setCloudServer(QStringLiteral("https://") + SilentAddress);
    VCloud cloud;
    SignalLog log(&cloud);
    // ignoreMessage() also demands the message: the test fails if it does not appear. The line
    // holds the URL, the error name, HTTP status 0 because no reply came, the tag, the key and the
    // profile id, which is -1 without a session.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QStringLiteral(
                                 "onReplyFailed.*https://127\\.0\\.0\\.23:5081/auth/ "
                                 "ConnectionRefusedError 0 auth [0-9a-f]{32} -1")));
    cloud.authentication(QStringLiteral("user@example.com"), QStringLiteral("pw"));
    // A network error is reported as the operation's own failure followed by the general signal
    // with tag and error name. No authenticationRequired follows, since no server refused the
    // token.
    QTRY_COMPARE(log.names, (QStringList{ "authenticationFailed",
                                          "networkOperationError(auth,ConnectionRefusedError)" }));
    QVERIFY(cloud.telemetry().isEmpty());
}

void tst_VCloud::untrustedCertificate()
{
    FakeCloud impostor;
    QVERIFY2(impostor.start(UntrustedAddress, FakeCloud::Certificate::Untrusted),
             qPrintable(impostor.errorString()));
    // The client is pointed at the second server only now, after it has started; init() had set
    // the main one.
    setCloudServer(impostor.server());
    VCloud cloud;
    SignalLog log(&cloud);
    // Two lines are expected for one failure: a critical one with the certificate errors, and a
    // warning once the reply has failed.
    QTest::ignoreMessage(QtCriticalMsg,
                         QRegularExpression(QStringLiteral(
                                 "onHttpReplySSLErrors.*https://127\\.0\\.0\\.22:5081/auth/.*"
                                 "certificate")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("SslHandshakeFailedError")));
    cloud.authentication(QStringLiteral("user@example.com"), QStringLiteral("pw"));
    QTRY_COMPARE(log.names, (QStringList{ "authenticationFailed",
                                          "networkOperationError(auth,SslHandshakeFailedError)" }));
    // The server notices the broken handshake in its own time, hence the wait.
    QTRY_VERIFY(impostor.handshakeFailures() > 0);
    // The connection ends during the handshake, so neither address nor password has left the
    // client.
    QVERIFY(impostor.requests().isEmpty());
}

void tst_VCloud::failures_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QStringList>("emitted");

    const QByteArray status500(R"({"status": 500, "body": "oops"})");
    const QByteArray status404(R"({"status": 404})");
    const QByteArray status401(R"({"status": 401})");
    const QByteArray aborted(R"({"abort": true})");
    const QString error = QStringLiteral("networkOperationError(%1,%2)");

    // The tag is the short name used in signals and log lines and can differ from the method name,
    // as "reg" does. A null failure means that the operation has no failure signal of its own.
    struct Method { const char *operation; const char *tag; const char *failure; };
    // Eight operations with four replies each give 32 rows.
    const Method methods[] = {
        { "registration", "reg", "registrationFailed" },
        { "reset", "reset", "passwordResetFailed" },
        { "changePassword", "changePassword", "passwordChangedFailed" },
        { "createGroup", "createGroup", "groupCreateFailed" },
        { "getProfile", "getProfile", nullptr },
        { "updateProfile", "updateProfile", nullptr },
        { "deleteProfile", "deleteProfile", nullptr },
        { "getSnapshot", "getSnapshot", nullptr },
    };
    for (const Method &m : methods) {
        QStringList failed;
        if (m.failure)
            failed << QString::fromLatin1(m.failure);
        // For registration this expects registrationFailed and then
        // networkOperationError(reg,InternalServerError); for getProfile only the second, with its
        // own tag.
        QTest::addRow("%s 500", m.tag) << m.operation << status500
                                       << failed + QStringList{ error.arg(m.tag, "InternalServerError") };
        QTest::addRow("%s 404", m.tag) << m.operation << status404
                                       << failed + QStringList{ error.arg(m.tag, "ContentNotFoundError") };
        QTest::addRow("%s aborted", m.tag) << m.operation << aborted
                                           << failed + QStringList{ error.arg(m.tag, "RemoteHostClosedError") };
        // The list of own failures is left out on purpose: a 401 reports only that a new sign-in
        // is required, even for operations that do have a failure signal.
        QTest::addRow("%s 401", m.tag) << m.operation << status401
                                       << QStringList{ "authenticationRequired" };
    }
}

void tst_VCloud::failures()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, rule);
    QFETCH(QStringList, emitted);

    QVERIFY(m_fake.setScript("[" + rule + "]"));
    TestCloud cloud;
    // The id 1 reappears at the end of the expected log line.
    const QJsonObject session = object(R"({"token": "t", "profile": {"id": 1}})");
    cloud.setTelemetry(session);
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    // A rejected token is no failure worth a line; anything else leaves one.
    const QString method = emitted.constLast().section(QLatin1Char('('), 1).section(QLatin1Char(','), 0, 0);
    // The tag is cut out of the last expected signal:
    // "networkOperationError(reg,InternalServerError)" gives "reg". "authenticationRequired" has
    // no bracket, so the result is empty and marks the 401 rows.
    if (method.isEmpty()) {
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    } else {
        // The error name is the part after the comma without its closing bracket. The pattern then
        // reads: path, error name, status, tag, key, profile id.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("onReplyFailed.*/ %1 \\d+ %2 [0-9a-f]{32} 1 ")
                                                        .arg(emitted.constLast().section(QLatin1Char(','), 1).chopped(1),
                                                             method)));
    }
    QVERIFY(start(cloud, operation));
    // Waiting for the handled reply and not for the signals lets the exact comparison below catch
    // a surplus signal too.
    QTRY_COMPARE(watcher.handled.size(), 1);
    QCOMPARE(log.names, emitted);
    // No failure of these operations, a 401 included, may alter the session.
    QCOMPARE(cloud.telemetry(), session);
}

void tst_VCloud::rejectedTokenKeepsSession()
{
    QVERIFY(script(R"([{"status": 401}])"));
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    TestCloud cloud;
    const QJsonObject session = object(R"({"token": "t", "profile": {"id": 4}, "groups": []})");
    cloud.setTelemetry(session);
    SignalLog log(&cloud);
    cloud.getProfile();
    QTRY_COMPARE(log.names, QStringList{ "authenticationRequired" });
    // Only authentication() and logout() start from or leave an empty session. A 401 on a read
    // asks for a new sign-in but keeps token, profile and groups as they were.
    QCOMPARE(cloud.telemetry(), session);
    QCOMPARE(cloud.profileId(), 4);
}

void tst_VCloud::registrationBody_data()
{
    QTest::addColumn<QJsonObject>("data");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("number and blank") << object(R"({"b": "x y", "a": 1})") << QByteArray("a=1&b=x%20y");
    // The pairs follow the sorted keys, email, name, password, whatever order the caller used. The
    // "&", "=" and "+" inside the password are escaped, so it stays one value.
    QTest::newRow("address, name, password")
            << object(R"({"password": "p&q=r+s", "email": "a+b@example.com", "name": "Иван Петров"})")
            << QByteArray("email=a%2Bb%40example.com&name=%D0%98%D0%B2%D0%B0%D0%BD%20"
                          "%D0%9F%D0%B5%D1%82%D1%80%D0%BE%D0%B2&password=p%26q%3Dr%2Bs");
    // A value that is an object has no text form. Its key is kept, without an equals sign.
    QTest::newRow("nested value gives empty text") << object(R"({"x": {"y": 1}, "z": 2.5})")
                                                   << QByteArray("x&z=2.5");
}

void tst_VCloud::registrationBody()
{
    QFETCH(QJsonObject, data);
    QFETCH(QByteArray, body);
    QVERIFY(script(R"([{"match": {"path": "/registration/confirm/"}, "body": "sent"}])"));
    VCloud cloud;
    SignalLog log(&cloud);
    cloud.registration(data);
    QTRY_COMPARE(log.names, QStringList{ "registrationConfirmRequired" });
    // A confirmed registration does not lead to a further request.
    QCOMPARE(m_fake.requests().size(), 1);
    QCOMPARE(m_fake.requests().at(0).body, body);
}

void tst_VCloud::resetKeepsPlus()
{
    // An empty body counts as success; the status decides, not the content.
    QVERIFY(script(R"([{"match": {"path": "/passreset/"}, "body": ""}])"));
    VCloud cloud;
    SignalLog log(&cloud);
    cloud.reset(QStringLiteral("a+b@example.com"));
    QTRY_COMPARE(log.names, QStringList{ "passwordResetSuccess" });
    QCOMPARE(m_fake.requests().at(0).body, QByteArray("email=a%2Bb%40example.com"));
}

void tst_VCloud::profile_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QJsonObject>("profile");
    QTest::addColumn<QStringList>("emitted");

    // This is the profile that profile() puts into the session, so rows expecting it say that the
    // reply changed nothing.
    const QJsonObject old = object(R"({"id": 4, "name": "old"})");
    const QJsonObject fresh = object(R"({"id": 4, "name": "new", "firm": "F"})");
    QTest::newRow("getProfile, new profile")
            << "getProfile"
            << QByteArray(R"({"batch": {"getProfile": {"result": {"id": 4, "name": "new", "firm": "F"}}}})")
            << fresh << QStringList{ "telemetryChanged", "profileChanged" };
    // Signals depend on a real change: a reply equal to the stored profile emits none.
    QTest::newRow("getProfile, same profile")
            << "getProfile" << QByteArray(R"({"batch": {"getProfile": {"result": {"id": 4, "name": "old"}}}})")
            << old << QStringList();
    QTest::newRow("getProfile, no result")
            << "getProfile" << QByteArray(R"({"batch": {"getProfile": {"error": "x"}}})") << old
            << QStringList();
    // An empty result is treated like a missing one, so it cannot wipe the stored profile.
    QTest::newRow("getProfile, empty result")
            << "getProfile" << QByteArray(R"({"batch": {"getProfile": {"result": {}}}})") << old
            << QStringList();
    QTest::newRow("getProfile, no array") << "getProfile" << QByteArray(R"({"json": {"result": {"id": 9}}})")
                                          << old << QStringList();
    // The id 99 sits in the answer to the update and must be ignored; the profile comes from the
    // getProfile answer behind it.
    QTest::newRow("updateProfile reads the last element")
            << "updateProfile"
            << QByteArray(R"({"batch": {"updateProfile": {"result": {"id": 99}},
                                        "getProfile": {"result": {"id": 4, "name": "new", "firm": "F"}}}})")
            << fresh << QStringList{ "telemetryChanged", "profileChanged" };
    // If the last element has no result, the client does not fall back to an earlier one, and the
    // old profile stays.
    QTest::newRow("updateProfile, last element without result")
            << "updateProfile"
            << QByteArray(R"({"batch": {"updateProfile": {"result": {"id": 99}}, "getProfile": {}}})")
            << old << QStringList();
}

void tst_VCloud::profile()
{
    QFETCH(QString, operation);
    QFETCH(QByteArray, rule);
    QFETCH(QJsonObject, profile);
    QFETCH(QStringList, emitted);

    QVERIFY(m_fake.setScript("[" + rule + "]"));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "t", "profile": {"id": 4, "name": "old"}, "extra": 1})"));
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    if (operation == QLatin1String("updateProfile"))
        cloud.updateProfile(object(R"({"name": "new"})"));
    else
        cloud.getProfile();
    // Rows that expect no signals have nothing else to wait for; without this the checks would run
    // before the reply arrived.
    QTRY_COMPARE(watcher.handled.size(), 1);
    QCOMPARE(log.names, emitted);
    QCOMPARE(cloud.profile(), profile);
    // Only the profile branch is replaced. Other members, such as this one and the token, have to
    // survive.
    QCOMPARE(cloud.telemetry().value("extra"), QJsonValue(1));
    QCOMPARE(cloud.token(), QStringLiteral("t"));
    // A profile read does not rewrite the cache entry.
    QVERIFY(!QFile::exists(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
}

void tst_VCloud::updateProfileDefaults()
{
    QVERIFY(script(R"([{"status": 401}])"));
    VCloud cloud;
    ReplyWatcher watcher;
    cloud.updateProfile();
    QVERIFY(m_fake.waitForRequests(1));
    const QJsonArray calls = m_fake.requests().at(0).json().array();
    QCOMPARE(calls.size(), 2);
    // Called without an argument, the update sends these three fields as empty strings and not an
    // empty object.
    QCOMPARE(calls.at(0)["method"].toObject(),
             object(R"({"updateProfile": {"name": "", "firm": "", "phone": ""}})"));
    QCOMPARE(calls.at(1)["method"].toObject(), object(R"({"getProfile": {}})"));
    // A value that is no object is sent as an empty one.
    cloud.updateProfile(QJsonValue(QStringLiteral("text")));
    QVERIFY(m_fake.waitForRequests(2));
    QCOMPARE(m_fake.requests().at(1).json().array().at(0)["method"].toObject(),
             object(R"({"updateProfile": {}})"));
    QTRY_COMPARE(watcher.handled.size(), 2);
}

void tst_VCloud::changePassword_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QStringList>("emitted");

    QTest::newRow("result") << QByteArray(R"({"batch": {"changePassword": {"result": true}}})")
                            << QStringList{ "passwordChangedSuccess" };
    // The presence of "result" decides, not its value, so null is a success as well.
    QTest::newRow("null result counts") << QByteArray(R"({"batch": {"changePassword": {"result": null}}})")
                                        << QStringList{ "passwordChangedSuccess" };
    QTest::newRow("no result") << QByteArray(R"({"batch": {"changePassword": {"error": "wrong"}}})")
                               << QStringList{ "passwordChangedFailed" };
    // With no element there is no result, and the change counts as failed although the HTTP
    // request itself went through.
    QTest::newRow("empty array") << QByteArray(R"({"json": []})") << QStringList{ "passwordChangedFailed" };
    QTest::newRow("not JSON") << QByteArray(R"({"body": "<html>"})") << QStringList{ "passwordChangedFailed" };
}

void tst_VCloud::changePassword()
{
    QFETCH(QByteArray, rule);
    QFETCH(QStringList, emitted);
    QVERIFY(m_fake.setScript("[" + rule + "]"));
    VCloud cloud;
    SignalLog log(&cloud);
    cloud.changePassword(QStringLiteral("old"), QStringLiteral("new"));
    // A refusal inside a successful reply gives only the operation's own signal, without
    // networkOperationError.
    QTRY_COMPARE(log.names, emitted);
}

void tst_VCloud::deleteProfile()
{
    QVERIFY(script(R"([{"match": {"path": "/deleteProfile/"}, "body": "deleted"}])"));
    TestCloud cloud;
    const QJsonObject session = object(R"({"token": "t", "profile": {"id": 4}})");
    cloud.setTelemetry(session);
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    cloud.deleteProfile();
    // Success emits no signal, so the handled reply is the only thing to wait for.
    QTRY_COMPARE(watcher.handled, QStringList{ "deleteProfile" });
    QCOMPARE(log.names, QStringList());
    // Token and profile stay in place after the deletion; the client does not log out by itself.
    QCOMPARE(cloud.telemetry(), session);
}

void tst_VCloud::restoreAndLogout()
{
    // The name under which a client stores its session when the constructor is given none.
    const QString name = QStringLiteral("lastSessionTelemetry");
    VCloud cloud;
    SignalLog log(&cloud);

    // No entry yet.
    QVERIFY(!cloud.restore());
    QCOMPARE(log.names, QStringList{ "authenticationRequired" });

    // A stored session resumes; a second restore finds nothing new but resumes again.
    const QJsonObject session =
            object(R"({"token": "t", "profile": {"id": 4}, "groups": [], "other": "kept"})");
    storeTelemetry(name, session);
    log.names.clear();
    QVERIFY(cloud.restore());
    // The data signals come first, so the session is complete by the time snapshoted is emitted.
    QCOMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    QCOMPARE(cloud.telemetry(), session);
    QCOMPARE(cloud.profileId(), 4);
    log.names.clear();
    QVERIFY(cloud.restore());
    // The stored telemetry equals the current one, so the change signals are left out, but
    // snapshoted still follows.
    QCOMPARE(log.names, QStringList{ "snapshoted" });
    // Restoring works from the cache alone and sends nothing.
    QVERIFY(m_fake.requests().isEmpty());

    // Logging out empties the session and its entry, so restore finds none.
    log.names.clear();
    cloud.logout();
    // Logging out empties the telemetry without emitting telemetryChanged; authenticationRequired
    // is the only notice.
    QCOMPARE(log.names, QStringList{ "authenticationRequired" });
    QVERIFY(cloud.telemetry().isEmpty());
    QCOMPARE(storedTelemetry(name), QJsonObject());
    // The entry is the telemetry as indented JSON text.
    QCOMPARE(CacheManager().read(-1, name, -1).data, QByteArray("{\n}\n"));
    // A second client with the same default name reads the emptied entry. An empty session counts
    // as none, so restore() fails just as it does without an entry.
    VCloud nextRun;
    SignalLog nextLog(&nextRun);
    QVERIFY(!nextRun.restore());
    QCOMPARE(nextLog.names, QStringList{ "authenticationRequired" });
    QVERIFY(nextRun.telemetry().isEmpty());
    log.names.clear();
    QVERIFY(!cloud.restore());
    QCOMPARE(log.names, QStringList{ "authenticationRequired" });
}

void tst_VCloud::restoreNoObject()
{
    // Content that is no object counts as an empty session.
    CacheManager cache;
    // The text is valid JSON but an array, so this covers the type of the content and not a parse
    // error.
    QCOMPARE(cache.write(-1, QStringLiteral("odd"), -1, "[1, 2]", -1).status, CacheManager::Success);
    TestCloud cloud(nullptr, QStringLiteral("odd"));
    // A session is set first so that its replacement by the empty one is a visible change and
    // emits telemetryChanged.
    cloud.setTelemetry(object(R"({"token": "t"})"));
    SignalLog log(&cloud);
    QVERIFY(!cloud.restore());
    QCOMPARE(log.names, (QStringList{ "telemetryChanged", "authenticationRequired" }));
    QVERIFY(cloud.telemetry().isEmpty());
}

void tst_VCloud::setTelemetrySignals_data()
{
    QTest::addColumn<QJsonObject>("before");
    QTest::addColumn<QJsonObject>("after");
    QTest::addColumn<QStringList>("emitted");

    // The members are written in a different order; the objects are equal, so nothing is emitted.
    QTest::newRow("equal") << object(R"({"token": "t", "profile": {"id": 1}})")
                           << object(R"({"profile": {"id": 1}, "token": "t"})") << QStringList();
    // The whole profile object is compared, so a change in a field that the client does not know
    // by name counts too.
    QTest::newRow("profile field only the service knows")
            << object(R"({"profile": {"id": 1, "x": 1}})") << object(R"({"profile": {"id": 1, "x": 2}})")
            << QStringList{ "telemetryChanged", "profileChanged" };
    // profileChanged is emitted only for a new profile with content. A profile that vanishes or
    // becomes empty shows up as telemetryChanged alone.
    QTest::newRow("profile gone") << object(R"({"token": "t", "profile": {"id": 1}})")
                                  << object(R"({"token": "t"})") << QStringList{ "telemetryChanged" };
    QTest::newRow("profile emptied") << object(R"({"profile": {"id": 1}})") << object(R"({"profile": {}})")
                                     << QStringList{ "telemetryChanged" };
    QTest::newRow("other key") << object(R"({"token": "t", "profile": {"id": 1}})")
                               << object(R"({"token": "u", "profile": {"id": 1}})")
                               << QStringList{ "telemetryChanged" };
    QTest::newRow("first profile") << QJsonObject() << object(R"({"profile": {"id": 2}})")
                                   << QStringList{ "telemetryChanged", "profileChanged" };
}

void tst_VCloud::setTelemetrySignals()
{
    QFETCH(QJsonObject, before);
    QFETCH(QJsonObject, after);
    QFETCH(QStringList, emitted);

    TestCloud cloud;
    cloud.setTelemetry(before);
    // Attached after the first call, so the signals for the starting state stay out of the log.
    SignalLog log(&cloud);
    cloud.setTelemetry(after);
    QCOMPARE(log.names, emitted);
    QCOMPARE(cloud.telemetry(), after);

    // The path form merges into the telemetry.
    log.names.clear();
    // No row has a "name", so this is a change in each of them. Where the profile is missing, the
    // path creates it.
    cloud.setTelemetry(QStringList{ "profile", "name" }, QJsonValue(QStringLiteral("N")));
    QCOMPARE(cloud.profile().value("name"), QJsonValue(QStringLiteral("N")));
    QCOMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged" }));
}

void tst_VCloud::newerSnapshotDropsOlder()
{
    QVERIFY(script(R"([
        {"match": {"call": "groups"}, "times": 1, "delay_ms": 3000, "json": []},
        {"match": {"call": "groups"}, "status": 500}
    ])"));
    // The first rule serves one request and holds its answer back for three seconds; the second
    // request falls through to the rule with status 500.
    VCloud cloud;
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("InternalServerError 500 getSnapshot")));
    cloud.getSnapshot();
    // The first request must have reached the server before the second is sent; otherwise the
    // second could take the rule that applies only once.
    QVERIFY(m_fake.waitForRequests(1));
    cloud.getSnapshot();
    // The older request ends at once and silently; only the newer one reports.
    QTRY_COMPARE(watcher.handled.size(), 2);
    QCOMPARE(log.names, QStringList{ "networkOperationError(getSnapshot,InternalServerError)" });
    // Both requests did go out, so the silence of the older one comes from being dropped and not
    // from never being sent.
    QCOMPARE(m_fake.requests().size(), 2);
}

void tst_VCloud::logoutDropsSnapshot()
{
    QVERIFY(script(R"([{"match": {"call": "groups"}, "delay_ms": 3000, "json": []}])"));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "t"})"));
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    cloud.getSnapshot();
    // Logging out makes sense here only once the request is open on the server, which holds the
    // answer back for three seconds.
    QVERIFY(m_fake.waitForRequests(1));
    cloud.logout();
    // Checked without waiting: logout() emits its signal before it returns.
    QCOMPARE(log.names, QStringList{ "authenticationRequired" });
    QTRY_COMPARE(watcher.handled, QStringList{ "getSnapshot" });
    // Compared a second time after the dropped reply was handled, to show that its end adds no
    // signal, neither an error nor snapshoted.
    QCOMPARE(log.names, QStringList{ "authenticationRequired" });
}

void tst_VCloud::destroyedWithOpenSnapshot()
{
    QVERIFY(script(R"([{"match": {"call": "groups"}, "delay_ms": 3000, "json": []},
                       {"match": {"path": "/passreset/"}, "body": ""}])"));
    // Created on the heap so that the client can be destroyed at a chosen moment, while its
    // snapshot request is still unanswered.
    auto *cloud = new VCloud;
    cloud->getSnapshot();
    cloud->getProfile();
    QVERIFY(m_fake.waitForRequests(2));
    delete cloud;

    // The event loop runs on with another client; nothing reaches the dead one.
    VCloud other;
    SignalLog log(&other);
    other.reset(QStringLiteral("a@b"));
    // The wait also runs the event loop, which gives leftover callbacks of the deleted client
    // their chance to fire and be noticed.
    QTRY_COMPARE(log.names, QStringList{ "passwordResetSuccess" });
}

QTEST_GUILESS_MAIN(tst_VCloud)
#include "tst_vcloud.moc"
