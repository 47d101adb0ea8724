/*
 * Feeds telemetry documents and scripted server answers to a VCloud and checks the table of
 * VCloudGroup objects that results, along with the signals that announce the changes. Some tests
 * set the telemetry directly through TestCloud::setGroups(), others let a request travel to the
 * local FakeCloud and back. SignalLog collects the cloud's signals as text and ReplyWatcher the
 * calls sent and handled, so both can be compared in order. The fake server and the temporary data
 * folder are shared by the tests, and init() resets them before each one. Where a log is created
 * after the setup telemetry, the signals of that setup stay out of the comparison.
 */
#include "cloudrequest.h"
#include "cloudtest.h"
#include "fakecloud.h"
#include "vcloud.h"

#include <QDir>
#include <QJSEngine>
#include <QJsonArray>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Orvix;
using namespace CloudTest;

namespace {
const QString ServiceAddress = QStringLiteral("127.0.0.32");

// Makes the session setters callable from the tests, so a snapshot can be applied without a
// server.
class TestCloud : public VCloud
{
public:
    using VCloud::clearSession;
    using VCloud::setTelemetry;

    // A session whose groups are given as {"id": rights, ...}; a rights of ""
    // leaves the element without "rights".
    void setGroups(const QList<QPair<int, QString>> &groups, const QString &extra = QString())
    {
        QJsonArray array;
        for (const auto &group : groups) {
            QJsonObject element{ { "id", group.first }, { "name", QStringLiteral("g%1").arg(group.first) } };
            if (!group.second.isEmpty())
                element.insert(QStringLiteral("rights"), group.second);
            array.append(element);
        }
        // The token matters: withoutToken() shows that a document lacking it leaves the groups
        // alone. "extra" lets two documents differ even when their groups are equal.
        setTelemetry(QJsonObject{ { "token", "tok" }, { "groups", array }, { "extra", extra } });
    }
};

// The tests do not rely on the order in which groupsId() returns the ids, so they are sorted
// before a comparison with a fixed list.
QList<int> sortedIds(VCloud &cloud)
{
    QList<int> ids = cloud.groupsId();
    std::sort(ids.begin(), ids.end());
    return ids;
}

// Handed to each SignalLog in this file; none of the expected lists names either of these signals.
const QStringList Quiet{ "telemetryChanged", "profileChanged" };
} // namespace

class tst_VCloudGroupTable : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void metaObject();
    void snapshotsInTurn();
    void withoutToken();
    void sameIdTwice();
    void unknownRights();
    void placeholders();
    void personal();
    void relays();
    void createGroup_data();
    void createGroup();
    void createGroupEmptyName();
    void clearSessionDropsGroups();
    void iterateNative();
    void iterateScript();

private:
    // Stands in for the user's data folder and is deleted together with the test object.
    QTemporaryDir m_home;
    // One server for the whole run, started in initTestCase(). Its script and recorded requests
    // would leak from one test into the next if init() did not reset them.
    FakeCloud m_fake;
};

void tst_VCloudGroupTable::initTestCase()
{
    QVERIFY(m_home.isValid());
    // On Linux, AppDataLocation is built from this variable plus the organization and application
    // names. All three have to be set before init() runs, because init() deletes that folder
    // recursively and would otherwise do so below the real home directory.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_vcloudgrouptable"));
    QString error;
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_fake.start(ServiceAddress), qPrintable(m_fake.errorString()));
    // The address is known once the fake server has started, so this has to follow start().
    setCloudServer(m_fake.server());
}

// Runs before each test function and again before each data row, so the rows of createGroup() also
// start with an empty script, no recorded requests and no stored data.
void tst_VCloudGroupTable::init()
{
    QVERIFY(m_fake.setScript(QByteArray("[]")));
    m_fake.clearRequests();
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// Pins the names and the declaration order of the signals and public slots, since moc numbers
// methods in that order. A signal or public slot added to VCloud after the first compared one has
// to be added to the lists here too.
void tst_VCloudGroupTable::metaObject()
{
    const QMetaObject &meta = VCloud::staticMetaObject;
    QStringList signalNames;
    QStringList slotNames;
    // Starting at methodOffset() skips what QObject itself declares.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(method.name());
        else if (method.methodType() == QMetaMethod::Slot && method.access() == QMetaMethod::Public)
            slotNames << QString::fromLatin1(method.methodSignature());
    }
    // Cuts off the signals declared before "snapshoted"; from there to the end the list must match
    // exactly.
    const QStringList groupSignals = signalNames.mid(signalNames.indexOf(QStringLiteral("snapshoted")));
    QCOMPARE(groupSignals, (QStringList{ "snapshoted", "groupsChanged", "groupCreateSuccess", "groupCreateFailed",
                                         "groupEntered", "groupExiled", "groupInvated", "networkOperationError" }));
    const QStringList groupSlots = slotNames.mid(slotNames.indexOf(QStringLiteral("changePassword(QString,QString)")));
    // "group" appears twice because moc registers one more method for a parameter with a default
    // value: group(int,QString) and the shorter group(int).
    QCOMPARE(groupSlots, (QStringList{ "changePassword(QString,QString)", "createGroup(QString)", "groupsId()",
                                       "group(int,QString)", "group(int)", "personal()", "groups()",
                                       "forEachGroup(QJSValue)", "someGroup(QJSValue)", "getSnapshot()" }));
    QCOMPARE(meta.property(meta.indexOfProperty("groups")).notifySignal().name(), QByteArray("groupsChanged"));
}

// Applies whole snapshots one after another to the same cloud. A group's signal depends on its old
// and new rights, while groupsChanged comes at most once per snapshot, after the group signals.
void tst_VCloudGroupTable::snapshotsInTurn()
{
    TestCloud cloud;
    SignalLog log(&cloud, Quiet);
    struct Step
    {
        const char *what;
        QList<QPair<int, QString>> groups;
        QStringList emitted;
    };
    // Each row gives the complete group list, not a difference. An invitation is announced on
    // reaching Newbie and an entry on leaving Newbie: 9 goes Newbie, User, Admin, and just the
    // first change after the invitation emits groupEntered. Going from User to missing emits
    // groupExiled(5), but coming back from there is silent, and so is an "Exile" sent explicitly.
    // Absent rights count as Newbie, which is why 9 is invited a second time.
    const Step steps[] = {
        { "first snapshot", { { 5, "User" }, { 9, "Newbie" }, { -1, "Owner" } },
          { "groupInvated(9)", "groupsChanged" } },
        { "entered 9", { { 5, "User" }, { 9, "User" }, { -1, "Owner" } }, { "groupEntered(9)" } },
        { "5 gone", { { 9, "User" }, { -1, "Owner" } }, { "groupExiled(5)", "groupsChanged" } },
        { "5 still gone", { { 9, "Admin" }, { -1, "Owner" } }, {} },
        { "5 back", { { 5, "User" }, { 9, "Admin" }, { -1, "Owner" } }, {} },
        { "invited to 9 again, rights absent", { { 5, "User" }, { 9, "" }, { -1, "Owner" } },
          { "groupInvated(9)" } },
        { "5 exiled by the service", { { 5, "Exile" }, { 9, "" }, { -1, "Owner" } }, {} },
        { "5 gone when already exiled", { { 9, "" }, { -1, "Owner" } }, {} },
        { "new group 12, already entered", { { 9, "" }, { -1, "Owner" }, { 12, "Admin" } }, { "groupsChanged" } },
    };
    QPointer<VCloudGroup> five;
    for (const Step &step : steps) {
        // Without this the signals of earlier steps would be compared again.
        log.names.clear();
        cloud.setGroups(step.groups, QString::fromLatin1(step.what));
        QVERIFY2(log.names == step.emitted, qPrintable(QStringLiteral("%1: %2").arg(
                                                    QString::fromLatin1(step.what), log.names.join(QLatin1Char(' ')))));
        if (!five)
            five = cloud.group(5);
        // The same object all along.
        QCOMPARE(cloud.group(5), five.data());
    }
    // 5 is still listed although the last snapshots lack it: a group that disappears is marked as
    // exiled and keeps its object, so pointers to it stay valid during the session.
    QCOMPARE(sortedIds(cloud), (QList<int>{ -1, 5, 9, 12 }));
    QCOMPARE(cloud.groups().size(), 4);
    QCOMPARE(cloud.property("groups").value<QList<VCloudGroup *>>(), cloud.groups());
    QCOMPARE(five->rights(), VCloudMember::Exile);
    // This is the element from the step where the service sent "Exile"; the later snapshots
    // without 5 did not change it.
    QCOMPARE(five->telemetry(), object(R"({"id": 5, "name": "g5", "rights": "Exile"})"));
    // Being children of the cloud, the groups are deleted with it at the latest.
    for (VCloudGroup *group : cloud.groups())
        QCOMPARE(group->parent(), &cloud);
}

// A document changes the table when it has both a token and a "groups" key. The first one here
// lacks the token, so group 7 is not added; the second lacks "groups", which is not read as an
// empty list, so 5 is not exiled.
void tst_VCloudGroupTable::withoutToken()
{
    TestCloud cloud;
    cloud.setGroups({ { 5, "User" } });
    SignalLog log(&cloud, Quiet);
    cloud.setTelemetry(object(R"({"groups": [{"id": 7, "rights": "User"}]})"));
    QCOMPARE(sortedIds(cloud), QList<int>{ 5 });
    QCOMPARE(cloud.group(5)->rights(), VCloudMember::User);
    cloud.setTelemetry(object(R"({"token": "t"})"));
    QCOMPARE(sortedIds(cloud), QList<int>{ 5 });
    QCOMPARE(log.names, QStringList());
}

// Elements are applied in order, so a repeated id acts as an update of the earlier one: 5 is
// invited as Newbie and then enters as User within the same document. An element without "id" gets
// id 0 and, having no rights either, counts as an invitation. The two new ids share one
// groupsChanged at the end.
void tst_VCloudGroupTable::sameIdTwice()
{
    TestCloud cloud;
    SignalLog log(&cloud, Quiet);
    cloud.setTelemetry(object(R"({"token": "t", "groups": [{"id": 5, "rights": "Newbie"}, {"id": 5, "rights": "User", "name": "second"},
                                                       {"name": "no id"}]})"));
    QCOMPARE(sortedIds(cloud), (QList<int>{ 0, 5 }));
    QCOMPARE(cloud.group(5)->name(), QStringLiteral("second"));
    QCOMPARE(log.names, (QStringList{ "groupInvated(5)", "groupEntered(5)", "groupInvated(0)", "groupsChanged" }));
}

void tst_VCloudGroupTable::unknownRights()
{
    TestCloud cloud;
    SignalLog log(&cloud, Quiet);
    cloud.setGroups({ { 5, "Boss" } });
    cloud.setGroups({ { 5, "User" } });
    cloud.setGroups({ { 5, "Boss" } });
    // 5 already counts as exiled at this point, so its absence does not overwrite the telemetry,
    // and the unknown text is still there below.
    cloud.setGroups({});
    // Rights -1 count as an exile: never entered, never exiled again.
    QCOMPARE(log.names, QStringList{ "groupsChanged" });
    QCOMPARE(cloud.group(5)->telemetry().value("rights").toString(), QStringLiteral("Boss"));
}

void tst_VCloudGroupTable::placeholders()
{
    TestCloud cloud;
    SignalLog log(&cloud, Quiet);
    ReplyWatcher watcher;
    QCOMPARE(cloud.group(7), nullptr);
    QCOMPARE(cloud.group(7, QString()), nullptr);
    VCloudGroup *seven = cloud.group(7, QStringLiteral("Семь"));
    QVERIFY(seven);
    QCOMPARE(seven->telemetry(), object(R"({"name": "Семь", "id": 7, "rights": "Exile"})"));
    QCOMPARE(seven->parent(), &cloud);
    QCOMPARE(cloud.group(7), seven);
    // The name serves for creation; for a known id it is ignored and the existing object is
    // returned.
    QCOMPARE(cloud.group(7, QStringLiteral("other")), seven);
    QCOMPARE(cloud.groups(), QList<VCloudGroup *>{ seven });
    QCOMPARE(log.names, QStringList());

    // A later snapshot updates it: no entry, no new group.
    cloud.setGroups({ { 7, "Admin" } });
    QCOMPARE(cloud.group(7), seven);
    QCOMPARE(seven->rights(), VCloudMember::Admin);
    QCOMPARE(log.names, QStringList());

    // It stays unconnected.
    Q_EMIT seven->snapshotRequired();
    Q_EMIT seven->networkOperationError(QStringLiteral("upload"), QNetworkReply::TimeoutError);
    QCOMPARE(watcher.sent, QStringList());
    QCOMPARE(log.names, QStringList());
}

// The answer lists no groups at all, so the group with id -1, named "private" and owned by the
// user, is added by VCloud itself.
void tst_VCloudGroupTable::personal()
{
    QVERIFY(m_fake.setScript(QByteArray(R"([
        {"match": {"call": "groups"}, "batch": {"getProfile": {"result": {"id": 1}}, "groups": {"result": {"groups": []}}}},
        {"match": {"call": "groupMembers"}, "json": []}])")));
    TestCloud cloud;
    QCOMPARE(cloud.personal(), nullptr);
    // Opens a session without groups, so personal() can be filled by the answer to getSnapshot()
    // alone.
    cloud.setTelemetry(object(R"({"token": "t"})"));
    SignalLog log(&cloud, Quiet);
    cloud.getSnapshot();
    // The answer arrives through the event loop, which QTRY_COMPARE keeps running while it waits.
    QTRY_COMPARE(log.names, (QStringList{ "groupsChanged", "snapshoted" }));
    VCloudGroup *personal = cloud.personal();
    QVERIFY(personal);
    QCOMPARE(personal->id(), -1);
    QCOMPARE(personal->name(), QStringLiteral("private"));
    QCOMPARE(personal->rights(), VCloudMember::Owner);
    QCOMPARE(cloud.groupsId(), QList<qint32>{ -1 });
}

void tst_VCloudGroupTable::relays()
{
    // The answer is held back until release() is called with the same name, so the request can be
    // inspected while it is still open.
    QVERIFY(m_fake.setScript(QByteArray(R"([{"match": {"call": "groups"}, "hold": "snapshot", "json": []}])")));
    TestCloud cloud;
    cloud.setGroups({ { 5, "User" } });
    SignalLog log(&cloud, Quiet);
    ReplyWatcher watcher;
    // This group came from a snapshot, so its signals are connected: an error is passed on as the
    // cloud's own signal, and snapshotRequired makes the cloud send getSnapshot.
    VCloudGroup *five = cloud.group(5);
    Q_EMIT five->networkOperationError(QStringLiteral("download"), QNetworkReply::ContentNotFoundError);
    QCOMPARE(log.names, QStringList{ "networkOperationError(download,ContentNotFoundError)" });
    Q_EMIT five->snapshotRequired();
    QCOMPARE(watcher.sent, QStringList{ "getSnapshot" });
    QVERIFY(m_fake.waitForRequests(1));
    QCOMPARE(m_fake.requests().at(0).header("Authorization"), QByteArray("Bearer tok"));
    QVERIFY(m_fake.release(QStringLiteral("snapshot")));
    // Waits for the reply to be handled while the cloud still exists.
    QTRY_COMPARE(watcher.handled, QStringList{ "getSnapshot" });
}

// "answer" is the rest of a script entry, spliced in by createGroup(). An answer without a result
// fails quietly, status 500 also reports a network error and logs a warning, and 401 asks for
// authentication without reporting a failed creation.
void tst_VCloudGroupTable::createGroup_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QString>("warning");

    QTest::newRow("created, invited") << QByteArray(R"({"batch": {"createGroup": {"result": {"id": 12}}}})")
                                      << QStringList{ "groupCreateSuccess(12)", "groupInvated(12)", "groupsChanged",
                                                      "snapshoted" }
                                      << "";
    QTest::newRow("no result") << QByteArray(R"({"batch": {"createGroup": {"error": "name taken"}}})")
                               << QStringList{ "groupCreateFailed" } << "";
    QTest::newRow("500") << QByteArray(R"({"status": 500})")
                         << QStringList{ "groupCreateFailed", "networkOperationError(createGroup,InternalServerError)" }
                         << "InternalServerError 500 createGroup";
    QTest::newRow("401") << QByteArray(R"({"status": 401})") << QStringList{ "authenticationRequired" } << "";
}

void tst_VCloudGroupTable::createGroup()
{
    QFETCH(QByteArray, answer);
    QFETCH(QStringList, emitted);
    QFETCH(QString, warning);
    // mid(1) drops the opening brace of the answer, so its members continue the object begun here:
    // {"status": 500} becomes {"match": {"call": "createGroup"}, "status": 500}. The entries after
    // it serve the snapshot that follows a successful creation.
    QVERIFY(m_fake.setScript(R"([{"match": {"call": "createGroup"}, )" + answer.mid(1) + R"(,
        {"match": {"call": "groups"}, "batch": {"getProfile": {"result": {"id": 1}},
            "groups": {"result": {"groups": [{"id": 5, "rights": "User"}, {"id": 12, "name": "Новая", "rights": "Newbie"}]}}}},
        {"match": {"call": "groupMembers"}, "json": []}])"));
    TestCloud cloud;
    cloud.setGroups({ { 5, "User" } });
    SignalLog log(&cloud, Quiet);
    ReplyWatcher watcher;
    // An ignored message that never appears fails the test, so this is set just for the row that
    // expects a warning.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
    cloud.createGroup(QStringLiteral("Новая"));
    QVERIFY(m_fake.waitForRequests(1));
    const FakeCloud::Request request = m_fake.requests().at(0);
    QCOMPARE(request.path, QStringLiteral("/api/v.0.1/"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer tok"));
    // Even a single call is sent as an array, with its arguments under "method" and a key made of
    // the call name and 32 hexadecimal digits.
    const QJsonArray batch = request.json().array();
    QCOMPARE(batch.size(), 1);
    QCOMPARE(batch.at(0)["method"].toObject(), object(R"({"createGroup": {"name": "Новая"}})"));
    QVERIFY(QRegularExpression(QStringLiteral("^createGroup/[0-9a-f]{32}$")).match(batch.at(0)["key"].toString()).hasMatch());
    QTRY_COMPARE(log.names, emitted);
    if (emitted.contains(QStringLiteral("snapshoted"))) {
        // The test asked for the creation only; the cloud fetched the snapshot on its own, and
        // that snapshot brought group 12 into the table.
        QCOMPARE(watcher.sent, (QStringList{ "createGroup", "getSnapshot", "getGroupsSnapshot" }));
        QCOMPARE(cloud.group(12)->name(), QStringLiteral("Новая"));
        // Announced once: the next snapshot finds it known.
        log.names.clear();
        cloud.getSnapshot();
        QTRY_COMPARE(log.names, QStringList{ "snapshoted" });
    } else {
        // Waiting for the handled reply first gives a follow-up request the chance to appear
        // before the list of sent calls is checked.
        QTRY_COMPARE(watcher.handled, QStringList{ "createGroup" });
        QCOMPARE(watcher.sent, QStringList{ "createGroup" });
    }
}

// An empty name is turned down before anything is sent, so there is no reply to wait for.
void tst_VCloudGroupTable::createGroupEmptyName()
{
    TestCloud cloud;
    ReplyWatcher watcher;
    cloud.createGroup(QString());
    QCOMPARE(watcher.sent, QStringList());
}

// Logs out while the snapshot that follows a creation is still open, to check that neither the
// groups nor the created id survive the session.
void tst_VCloudGroupTable::clearSessionDropsGroups()
{
    QVERIFY(m_fake.setScript(QByteArray(R"([
        {"match": {"call": "createGroup"}, "batch": {"createGroup": {"result": {"id": 12}}}},
        {"match": {"call": "groups"}, "hold": "snapshot", "json": []}])")));
    TestCloud cloud;
    cloud.setGroups({ { 5, "User" } });
    QPointer<VCloudGroup> five = cloud.group(5);
    ReplyWatcher watcher;
    cloud.createGroup(QStringLiteral("x"));
    // Once getSnapshot is sent, the answer with id 12 has been processed, and the held snapshot
    // keeps the session in that state.
    QTRY_COMPARE(watcher.sent, (QStringList{ "createGroup", "getSnapshot" }));
    SignalLog log(&cloud, Quiet);
    cloud.logout();
    // The table is empty at once, while the deletion of the objects may wait for the event loop,
    // hence the QTRY_VERIFY below.
    QCOMPARE(cloud.groups(), QList<VCloudGroup *>());
    QCOMPARE(cloud.personal(), nullptr);
    QTRY_VERIFY(five.isNull());
    QVERIFY(m_fake.release(QStringLiteral("snapshot")));

    // The created id went with the session: a later telemetry with 12 is no creation.
    cloud.setGroups({ { 12, "Owner" } });
    // The new id 12 accounts for the one groupsChanged, so logging out is announced by
    // authenticationRequired alone.
    QCOMPARE(log.names, (QStringList{ "authenticationRequired", "groupsChanged" }));
}

void tst_VCloudGroupTable::iterateNative()
{
    TestCloud cloud;
    cloud.setGroups({ { 5, "User" }, { 9, "Admin" }, { 11, "Owner" } });
    QList<int> seen;
    cloud.forEachGroup([&seen, &cloud](VCloudGroup *group) {
        seen << group->id();
        // The walk is over a copy: new placeholders do not disturb it.
        cloud.group(100 + group->id(), QStringLiteral("p"));
    });
    std::sort(seen.begin(), seen.end());
    QCOMPARE(seen, (QList<int>{ 5, 9, 11 }));
    // The three groups plus the placeholders 105, 109 and 111 made during the walk.
    QCOMPARE(cloud.groups().size(), 6);
    // someGroup() returns the group the function accepts, or null when it accepts none.
    QCOMPARE(cloud.someGroup([](VCloudGroup *group) { return group->rights() == VCloudMember::Admin; })->id(), 9);
    QCOMPARE(cloud.someGroup([](VCloudGroup *) { return false; }), nullptr);
}

void tst_VCloudGroupTable::iterateScript()
{
    TestCloud cloud;
    cloud.setGroups({ { 5, "User" }, { 9, "Admin" }, { 11, "Owner" } });
    QJSEngine engine;
    // The cloud lives on the stack and has no parent, so by default the engine would take
    // ownership of the wrapped object and might delete it.
    QJSEngine::setObjectOwnership(&cloud, QJSEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("cloud"), engine.newQObject(&cloud));
    // Turns a result into text and marks a thrown error with a prefix, so a broken script shows up
    // in the failed comparison instead of passing as a value.
    auto run = [&engine](const char *code) {
        const QJSValue result = engine.evaluate(QString::fromUtf8(code));
        return result.isError() ? QStringLiteral("error: ") + result.toString() : result.toString();
    };
    // Taken from groups() at run time, because the test assumes no fixed order, just that the
    // script walk uses the same one.
    QList<int> order;
    for (VCloudGroup *group : cloud.groups())
        order << group->id();
    const QString inOrder = QStringLiteral("%1,%2,%3").arg(order.at(0)).arg(order.at(1)).arg(order.at(2));

    QCOMPARE(run("var ids = []; cloud.forEachGroup(function (g) { ids.push(g.id); }); ids.join()"), inOrder);
    // An argument that is not a function is ignored without an error, so the script runs on to its
    // last expression.
    QCOMPARE(run("cloud.forEachGroup({}); 'no call'"), QStringLiteral("no call"));

    // A function that throws ends the walk with one warning line.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("forEachGroup.*Error: stop")));
    QCOMPARE(run("var seen = 0; cloud.forEachGroup(function (g) { if (++seen === 2) throw new Error('stop'); }); seen"),
             QStringLiteral("2"));

    QCOMPARE(run("cloud.someGroup(function (g) { return g.rights === 7; }).id"), QStringLiteral("9"));
    // The return value is judged by truthiness: 'yes' selects group 11, and 0 rejects the others.
    QCOMPARE(run("cloud.someGroup(function (g) { return g.id === 11 ? 'yes' : 0; }).name"), QStringLiteral("g11"));
    // From here to the end of the test a warning is a failure. In someGroup() a throwing function
    // therefore has to end in null silently, unlike in forEachGroup() above.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QCOMPARE(run("cloud.someGroup(function (g) { throw new Error('x'); })"), QStringLiteral("null"));
    QCOMPARE(run("cloud.someGroup(function (g) { return false; })"), QStringLiteral("null"));
    QCOMPARE(run("cloud.someGroup(5)"), QStringLiteral("null"));
    QCOMPARE(run("cloud.group(9).privileges['4']"), QStringLiteral("true"));
    QCOMPARE(run("cloud.groups.length"), QStringLiteral("3"));
}

// Creates a QCoreApplication without a GUI; its event loop is what the network replies and the
// QTRY macros need.
QTEST_GUILESS_MAIN(tst_VCloudGroupTable)
#include "tst_vcloudgrouptable.moc"
