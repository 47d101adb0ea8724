/*
 * Drives VCloud::getSnapshot() against a scripted local service and checks the requests it sends,
 * the signals it emits and the telemetry it ends up with. A snapshot takes two batches:
 * getSnapshot asks for the profile and the groups, and a well-formed reply leads to
 * getGroupsSnapshot, which asks for the resources and members of those groups. A test scripts the
 * service first, then seeds the telemetry where it needs a token, attaches its observers, starts
 * the snapshot and waits in the event loop for the outcome. The fake service and the data
 * directory are shared by the tests, so init() resets both before each run.
 */
#include "cachemanager.h"
#include "cloudrequest.h"
#include "cloudtest.h"
#include "fakecloud.h"
#include "vcloud.h"

#include <QDir>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Orvix;
using namespace CloudTest;

namespace {
// A loopback address, so the requests of these tests stay on this machine.
const QString ServiceAddress = QStringLiteral("127.0.0.31");

// Makes inherited members callable from the tests, so that a session can be seeded through
// setTelemetry() without signing in.
class TestCloud : public VCloud
{
public:
    using VCloud::clearSession;
    using VCloud::setTelemetry;
};

// A service that answers both batches: the groups, and per group its resources
// and members by the call's parameters.
const char *Service = R"([
    {"match": {"call": "groups"}, "batch": {
        "getProfile": {"result": {"id": 44, "name": "Анна"}},
        "groups": {"result": {"groups": [{"id": 5, "name": "Цех", "rights": "Admin"},
                                         {"id": 9, "name": "Склад", "rights": "Newbie"}]}}}},
    {"match": {"call": "groupMembers"}, "batch": {
        "resourcesList": [
            {"params": {"group": 5}, "result": {"resources": [{"id": 1, "name": "plan", "hash": "h", "tm": 3}]}},
            {"params": {"group": 9}, "result": {"resources": []}},
            {"params": {"group": -1}, "result": {"resources": [{"id": 2, "name": "by group"}]}},
            {"params": {}, "result": {"resources": [{"id": 3, "name": "without group"}]}}],
        "groupMembers": [
            {"params": {"group": 5}, "result": {"members": [{"id": 44, "rights": "Admin"}, {"id": 45}]}},
            {"params": {"group": 9}, "result": {"members": [{"id": 44, "rights": "Newbie"}]}},
            {"params": {"group": -1}, "result": {"members": []}}]}}
])";

// The telemetry expected once Service has answered both batches for a session with this token and
// "other". Each group carries its own resources and members, and a group with id -1 is appended
// for the personal ones.
const char *Completed = R"({"token": "tok", "other": "kept", "profile": {"id": 44, "name": "Анна"}, "groups": [
    {"id": 5, "name": "Цех", "rights": "Admin",
     "resources": [{"id": 1, "name": "plan", "hash": "h", "tm": 3}],
     "members": [{"id": 44, "rights": "Admin"}, {"id": 45}]},
    {"id": 9, "name": "Склад", "rights": "Newbie", "resources": [], "members": [{"id": 44, "rights": "Newbie"}]},
    {"id": -1, "name": "private", "rights": "Owner",
     "resources": [{"id": 3, "name": "without group"}], "members": []}]})";

// The service, with a rule of the test before its own.
QByteArray serviceAfter(const QByteArray &rule)
{
    // mid(1) drops the opening bracket of Service, so the rule becomes the first element of the
    // same array. It must therefore be passed as a bare object without brackets. A rule with
    // "times": 1 serves one request, and later ones fall through to the rules of Service.
    return "[" + rule + "," + QByteArray(Service).mid(1);
}

// "name({params})" for each call of a batch.
QStringList calls(const QJsonArray &batch)
{
    QStringList list;
    for (const QJsonValue &call : batch) {
        const QJsonObject method = call["method"].toObject();
        // The method object has the call's name as its only key and the parameters as its value:
        // {"resourcesList": {"group": 5}} becomes resourcesList({"group":5}). Compact output has
        // no spaces, so the expected strings must have none either.
        list << method.constBegin().key() + QLatin1Char('(')
                        + QString::fromUtf8(QJsonDocument(method.constBegin()->toObject()).toJson(QJsonDocument::Compact))
                        + QLatin1Char(')');
    }
    return list;
}

// Each call key is its prefix and a fresh 32-digit key.
bool keysFit(const QJsonArray &batch, const QStringList &prefixes)
{
    // Equal sizes are checked first because the loop below indexes prefixes by the position in the
    // batch.
    if (batch.size() != prefixes.size())
        return false;
    for (int i = 0; i < batch.size(); ++i) {
        // The prefix is escaped to match literally, and both ends are anchored, so extra text
        // before the prefix or after the 32 digits fails the match.
        const QRegularExpression key(QLatin1Char('^') + QRegularExpression::escape(prefixes.at(i))
                                     + QStringLiteral("[0-9a-f]{32}$"));
        if (!key.match(batch.at(i)["key"].toString()).hasMatch())
            return false;
    }
    return true;
}

// Signals handed to SignalLog by tests in which the groups change; the exact lists those tests
// expect name none of them.
const QStringList Quiet{ "groupsChanged", "groupInvated", "groupEntered", "groupExiled" };
} // namespace

class tst_VCloudSnapshot : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void secondBatch_data();
    void secondBatch();
    void completed();
    void firstReplyOfWrongSize_data();
    void firstReplyOfWrongSize();
    void answersByKey();
    void twoQuickSnapshots();
    void newSnapshotDuringSecondBatch();
    void failedBatches_data();
    void failedBatches();
    void signedOut();
    void logoutDuringSecondBatch();

private:
    // Lives as long as the test object and so outlasts every test; its destructor removes the
    // directory.
    QTemporaryDir m_home;
    FakeCloud m_fake;
};

void tst_VCloudSnapshot::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Must be set before the first QStandardPaths lookup of the tests. init() deletes the
    // application data directory recursively, and without this redirection that would be a
    // directory in the user's real home.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_vcloudsnapshot"));
    QString error;
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_fake.start(ServiceAddress), qPrintable(m_fake.errorString()));
    // The server can be asked for its address only after start(), and this has to happen before a
    // test sends its first request.
    setCloudServer(m_fake.server());
}

// Runs before each test and each data row. Clearing the requests lets a test count from zero and
// take at(0) as its own first request; removing the data directory drops the telemetry that an
// earlier snapshot cached.
void tst_VCloudSnapshot::init()
{
    QVERIFY(m_fake.setScript(QByteArray("[]")));
    m_fake.clearRequests();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

void tst_VCloudSnapshot::secondBatch_data()
{
    QTest::addColumn<QByteArray>("groups");
    QTest::addColumn<QStringList>("expected");
    // Runs parallel to "expected": the key prefix at an index belongs to the call at the same
    // index.
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("no groups") << QByteArray("[]")
                               << QStringList{ R"(resourcesList({"group":-1}))", R"(groupMembers({"group":-1}))",
                                               "resourcesList({})" }
                               << QStringList{ "resources/-1/", "members/-1/", "resources/-1/" };
    // Each group adds a resources call and a members call in the order of the groups, followed by
    // three fixed calls for the personal group: 2 * 2 + 3 = 7 here. The last call has no group
    // parameter, yet its key also starts with resources/-1/.
    QTest::newRow("5 and 9") << QByteArray(R"([{"id": 5}, {"id": 9, "rights": "Newbie"}])")
                             << QStringList{ R"(resourcesList({"group":5}))", R"(groupMembers({"group":5}))",
                                             R"(resourcesList({"group":9}))", R"(groupMembers({"group":9}))",
                                             R"(resourcesList({"group":-1}))", R"(groupMembers({"group":-1}))",
                                             "resourcesList({})" }
                             << QStringList{ "resources/5/", "members/5/", "resources/9/", "members/9/",
                                             "resources/-1/", "members/-1/", "resources/-1/" };
    // A group without an id is still asked for, as group 0.
    QTest::newRow("group without id") << QByteArray(R"([{"name": "x"}])")
                                      << QStringList{ R"(resourcesList({"group":0}))", R"(groupMembers({"group":0}))",
                                                      R"(resourcesList({"group":-1}))", R"(groupMembers({"group":-1}))",
                                                      "resourcesList({})" }
                                      << QStringList{ "resources/0/", "members/0/", "resources/-1/", "members/-1/",
                                                      "resources/-1/" };
}

void tst_VCloudSnapshot::secondBatch()
{
    QFETCH(QByteArray, groups);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, keys);
    QVERIFY(m_fake.setScript(R"([{"match": {"call": "groups"}, "batch": {"getProfile": {"result": {"id": 1}},
                                 "groups": {"result": {"groups": )" + groups + R"(}}}}])"));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "tok"})"));
    ReplyWatcher watcher;
    // The second batch fails here (no rule): the telemetry stays.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ContentNotFoundError 404 getGroupsSnapshot")));
    cloud.getSnapshot();
    // The second batch is built from the first reply, so it goes out only once the event loop has
    // delivered that reply.
    QTRY_COMPARE(watcher.sent, (QStringList{ "getSnapshot", "getGroupsSnapshot" }));
    QVERIFY(m_fake.waitForRequests(2));
    const FakeCloud::Request first = m_fake.requests().at(0);
    QVERIFY(keysFit(first.json().array(), { "getProfile/", "groups/" }));
    const FakeCloud::Request second = m_fake.requests().at(1);
    QCOMPARE(second.path, QStringLiteral("/api/v.0.1/"));
    QCOMPARE(second.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(second.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QCOMPARE(calls(second.json().array()), expected);
    QVERIFY(keysFit(second.json().array(), keys));
    // Waits until the failed second reply has been handled too; otherwise the comparison below
    // could run before that reply had a chance to touch the telemetry.
    QTRY_COMPARE(watcher.handled.size(), 2);
    QCOMPARE(cloud.telemetry(), object(R"({"token": "tok"})"));
}

void tst_VCloudSnapshot::completed()
{
    QVERIFY(m_fake.setScript(QByteArray(Service)));
    TestCloud cloud;
    // The seeded profile id 1 differs from the 44 the service returns, which is what makes
    // profileChanged appear. "other" is a key the service never sends, and it has to survive the
    // merge.
    cloud.setTelemetry(object(R"({"token": "tok", "other": "kept", "profile": {"id": 1}})"));
    // Attached after setTelemetry(), so the log starts with the signals of the snapshot itself.
    SignalLog log(&cloud, Quiet);
    ReplyWatcher watcher;
    cloud.getSnapshot();
    QTRY_COMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    QCOMPARE(watcher.handled, (QStringList{ "getSnapshot", "getGroupsSnapshot" }));
    // The personal resources asked for without a group win over those by group.
    QCOMPARE(cloud.telemetry(), object(Completed));
    QCOMPARE(cloud.profileId(), 44);
    QCOMPARE(cloud.groups().size(), 3);

    // The cache holds the snapshot as indented JSON: the next run resumes it.
    const TReadResult stored = CacheManager().read(-1, QStringLiteral("lastSessionTelemetry"), -1);
    QCOMPARE(stored.timestamp, -1);
    QCOMPARE(stored.data, QJsonDocument(object(Completed)).toJson(QJsonDocument::Indented));
    // A separate object that has made no request: all it knows comes from the cache written above.
    VCloud nextRun;
    QVERIFY(nextRun.restore());
    QCOMPARE(nextRun.telemetry(), object(Completed));
    QCOMPARE(nextRun.groups().size(), 3);

    // The same snapshot again changes nothing but is announced.
    log.names.clear();
    // The rules of Service have no "times" limit, so both batches are answered again with equal
    // data. Equal telemetry emits neither telemetryChanged nor profileChanged.
    cloud.getSnapshot();
    QTRY_COMPARE(log.names, QStringList{ "snapshoted" });
}

// The first batch holds two calls, so only an array of two answers lets the snapshot go on. The
// last row does contain groups, but in an object instead of an array.
void tst_VCloudSnapshot::firstReplyOfWrongSize_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::newRow("one element") << QByteArray(R"([{"result": {"id": 1}}])");
    QTest::newRow("three elements")
            << QByteArray(R"([{"result": {"id": 1}}, {"result": {"groups": []}}, {"result": {}}])");
    QTest::newRow("no array") << QByteArray(R"({"result": {"groups": []}})");
}

void tst_VCloudSnapshot::firstReplyOfWrongSize()
{
    QFETCH(QByteArray, answer);
    QVERIFY(m_fake.setScript(R"([{"match": {"call": "groups"}, "json": )" + answer + "}]"));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "tok"})"));
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    cloud.getSnapshot();
    QTRY_COMPARE(watcher.handled, QStringList{ "getSnapshot" });
    QCOMPARE(watcher.sent, QStringList{ "getSnapshot" });
    // The snapshot stops without any signal, not even networkOperationError.
    QCOMPARE(log.names, QStringList());
    QCOMPARE(cloud.telemetry(), object(R"({"token": "tok"})"));
}

// The second reply has ten elements for nine calls (two for each of three groups, plus three), so
// unlike the first reply it isn't rejected for its size.
void tst_VCloudSnapshot::answersByKey()
{
    // Answers are matched by the pattern of their keys, not by the keys sent.
    QVERIFY(m_fake.setScript(QByteArray(R"([
        {"match": {"call": "groups"}, "batch": {"getProfile": {"result": {"id": 1}},
            "groups": {"result": {"groups": [{"id": 5}, {"id": 0, "name": "zero"}, {"id": 6}]}}}},
        {"match": {"call": "groupMembers"}, "json": [
            {"key": "members/5/anything", "result": {"members": [{"id": 1}]}},
            {"key": "members/abc/x", "result": {"members": [{"id": 2}]}},
            {"key": "members/6/x"},
            {"key": "resources/6/x", "result": {"other": []}},
            {"key": "resources/77/x", "result": {"resources": [{"name": "lost"}]}},
            {"key": "resources/5", "result": {"resources": [{"name": "no tail"}]}},
            {"key": "resources/5/x", "result": {"resources": {"name": "no array"}}},
            {"result": {"members": [{"id": 3}]}},
            "not an object",
            {"key": "members/5/later", "result": {"members": [{"id": 4}]}}
        ]}
    ])")));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "tok"})"));
    SignalLog log(&cloud, Quiet);
    cloud.getSnapshot();
    QTRY_COMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    // Group 5 ends with member 4 because the later answer replaces the earlier one, and its
    // resources are empty because the result is no array. "abc" is no number and counts as 0, so
    // member 2 lands in group "zero". Group 6 gets empty resources from a result without that
    // list, but no members key, since that answer has no result. Group 77 doesn't exist and is
    // dropped. The private group got no answers and so has neither list.
    QCOMPARE(cloud.telemetry().value("groups").toArray(), array(R"([
        {"id": 5, "members": [{"id": 4}], "resources": []},
        {"id": 0, "name": "zero", "members": [{"id": 2}]},
        {"id": 6, "resources": []},
        {"id": -1, "name": "private", "rights": "Owner"}])"));
}

void tst_VCloudSnapshot::twoQuickSnapshots()
{
    // The held answer is well formed and carries profile id 99, so it would show up in the
    // telemetry if the superseded request were still processed.
    QVERIFY(m_fake.setScript(serviceAfter(R"({"match": {"call": "groups"}, "times": 1, "hold": "first",
                                               "json": [{"result": {"id": 99}}, {"result": {"groups": []}}]})")));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "tok", "other": "kept"})"));
    SignalLog log(&cloud, Quiet);
    ReplyWatcher watcher;
    cloud.getSnapshot();
    // Makes sure the first request has used up the one-time held rule; otherwise the second
    // snapshot could be the one that hangs.
    QVERIFY(m_fake.waitForRequests(1));
    cloud.getSnapshot();
    // The first request ends at once and silently.
    QTRY_COMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    QVERIFY(m_fake.release(QStringLiteral("first")));
    // Three replies: the superseded getSnapshot and the two batches of the newer one. The signals
    // are compared again afterwards to show that the late release adds nothing.
    QTRY_COMPARE(watcher.handled.size(), 3);
    QCOMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    QCOMPARE(cloud.telemetry(), object(Completed));
}

void tst_VCloudSnapshot::newSnapshotDuringSecondBatch()
{
    QVERIFY(m_fake.setScript(
            serviceAfter(R"({"match": {"call": "groupMembers"}, "times": 1, "hold": "second", "json": []})")));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "tok", "other": "kept"})"));
    SignalLog log(&cloud, Quiet);
    ReplyWatcher watcher;
    cloud.getSnapshot();
    // Two requests mean that the first snapshot is now held in its second batch, the state this
    // test needs before it starts another.
    QVERIFY(m_fake.waitForRequests(2));
    cloud.getSnapshot();
    QTRY_COMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    QVERIFY(m_fake.release(QStringLiteral("second")));
    // Both snapshots sent both batches, so four replies are handled although only one snapshot is
    // announced.
    QTRY_COMPARE(watcher.handled.size(), 4);
    QCOMPARE(log.names, (QStringList{ "telemetryChanged", "profileChanged", "snapshoted" }));
    QCOMPARE(cloud.telemetry(), object(Completed));
}

// Each rule fails one request only ("times": 1), which lets the second snapshot in the same test
// succeed. A 401 is reported as authenticationRequired and comes without a warning, hence the
// empty text in that row.
void tst_VCloudSnapshot::failedBatches_data()
{
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("warning");

    QTest::newRow("first, 500") << QByteArray(R"({"match": {"call": "groups"}, "times": 1, "status": 500})")
                                << QStringList{ "networkOperationError(getSnapshot,InternalServerError)" }
                                << "InternalServerError 500 getSnapshot";
    QTest::newRow("second, 500") << QByteArray(R"({"match": {"call": "groupMembers"}, "times": 1, "status": 500})")
                                 << QStringList{ "networkOperationError(getGroupsSnapshot,InternalServerError)" }
                                 << "InternalServerError 500 getGroupsSnapshot";
    QTest::newRow("second, 401") << QByteArray(R"({"match": {"call": "groupMembers"}, "times": 1, "status": 401})")
                                 << QStringList{ "authenticationRequired" } << "";
}

void tst_VCloudSnapshot::failedBatches()
{
    QFETCH(QByteArray, rule);
    QFETCH(QStringList, emitted);
    QFETCH(QString, warning);
    QVERIFY(m_fake.setScript(serviceAfter(rule)));
    TestCloud cloud;
    const QJsonObject before = object(R"({"token": "tok", "other": "kept"})");
    cloud.setTelemetry(before);
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    // Qt Test fails a test whose announced message never arrives, so nothing may be announced for
    // the row without a warning.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    cloud.getSnapshot();
    QTRY_COMPARE(log.names, emitted);
    QCOMPARE(cloud.telemetry(), before);

    // A stalled snapshot starts over with the next one.
    log.names.clear();
    cloud.getSnapshot();
    // This log also records the group signals, as it isn't given Quiet, so the test looks for
    // snapshoted instead of comparing the whole list.
    QTRY_VERIFY(log.names.contains(QStringLiteral("snapshoted")));
    QCOMPARE(cloud.telemetry(), object(Completed));
}

// Without a token the request is still sent, with a fixed bearer value, and the 401 leads to
// authenticationRequired. The rule has no "match" and so isn't tied to a particular call.
void tst_VCloudSnapshot::signedOut()
{
    QVERIFY(m_fake.setScript(QByteArray(R"([{"status": 401}])")));
    VCloud cloud;
    SignalLog log(&cloud);
    cloud.getSnapshot();
    QTRY_COMPARE(log.names, QStringList{ "authenticationRequired" });
    QCOMPARE(m_fake.requests().at(0).header("Authorization"), QByteArray("Bearer ytziwfq_xytdg"));
}

void tst_VCloudSnapshot::logoutDuringSecondBatch()
{
    QVERIFY(m_fake.setScript(serviceAfter(R"({"match": {"call": "groupMembers"}, "hold": "second", "json": []})")));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "tok"})"));
    SignalLog log(&cloud);
    ReplyWatcher watcher;
    cloud.getSnapshot();
    QVERIFY(m_fake.waitForRequests(2));
    cloud.logout();
    // The held request counts as handled before its answer is released, so logout() ends it
    // without waiting for the service.
    QTRY_COMPARE(watcher.handled, (QStringList{ "getSnapshot", "getGroupsSnapshot" }));
    QVERIFY(m_fake.release(QStringLiteral("second")));
    // A single authenticationRequired and no networkOperationError: the interrupted batch isn't
    // reported as a failure.
    QCOMPARE(log.names, QStringList{ "authenticationRequired" });
    QVERIFY(cloud.telemetry().isEmpty());
}

// Provides a QCoreApplication without a GUI, whose event loop the network replies and the QTRY_
// macros need. The moc file is included below because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_GUILESS_MAIN(tst_VCloudSnapshot)
#include "tst_vcloudsnapshot.moc"
