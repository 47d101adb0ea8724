/*
 * Drives VCloudGroup through its telemetry, its signals and the calls it sends, against a scripted
 * local server that the tests share. Tests of pure state build a group from JSON and compare what
 * its getters, properties and signals say. Tests of network actions follow one path: script the
 * fake, build the group, attach a SignalLog and a ReplyWatcher, start the action, then wait until
 * the reply is handled. The script and the log must be in place before the action, since signals
 * and requests that come earlier would be missed or answered wrongly. The last tests walk the
 * resources from C++ and from a script engine.
 */
#include "cloudrequest.h"
#include "cloudtest.h"
#include "fakecloud.h"
#include "vcloud.h"
#include "vcloudgroup.h"

#include <QJSEngine>
#include <QJsonArray>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace Orvix;
using namespace CloudTest;

namespace {
// The warning pattern in replies() spells out this address with the port and path, so a change
// here has to be made there too.
const QString ServiceAddress = QStringLiteral("127.0.0.33");

// Widens the access of setTelemetry, so that a test can give the cloud a token and a profile
// directly, without a login exchange.
class TestCloud : public VCloud
{
public:
    using VCloud::setTelemetry;
};

// Starts a group action by name: "enter", "leave", "invite 42", "invite a@b.ru",
// "rights 9 7" (user 9, rights value 7), "exile 9".
void act(VCloudGroup &group, const QString &action)
{
    // The words after the verb are read by position with no check of their number, so a row must
    // give each argument, parted by single spaces.
    const QStringList words = action.split(QLatin1Char(' '));
    const QString verb = words.at(0);
    if (verb == QLatin1String("enter")) {
        group.enter();
    } else if (verb == QLatin1String("leave")) {
        group.leave();
    } else if (verb == QLatin1String("invite")) {
        bool number = false;
        const int user = words.at(1).toInt(&number);
        if (number)
            group.invateMember(user);
        else
            group.invateMember(words.at(1));
    } else if (verb == QLatin1String("rights")) {
        // The cast accepts any integer, which lets a row such as "rights 9 2" hand the group a
        // value that is no enumerator.
        group.updateMemberRights(words.at(1).toInt(), VCloudMember::Rights(words.at(2).toInt()));
    } else if (verb == QLatin1String("exile")) {
        group.exileMember(words.at(1).toInt());
    } else {
        // QFAIL marks the test as failed and returns from this function, not from the test that
        // called it.
        QFAIL(qPrintable(QStringLiteral("no action ") + action));
    }
}

// The order of the answers is the order of the columns in privilegeTable_data and of the indexes
// used in privilegeTable, so the three change together. The last value, 3, joins the bits 1 and 2.
QList<bool> privilegeList(const VCloudGroup &group)
{
    QList<bool> list;
    for (int privilege : { -1, 0, 1, 2, 4, 8, 3 })
        list << group.privilegeCheck(VCloudGroup::Privilege(privilege));
    return list;
}
} // namespace

// Qt Test runs the private slots as tests, in the order of declaration. A slot named with _data
// fills the table for the slot of the same name, which then runs once per row. The fixture is
// shared, so init() has to bring the server back to a known state between rows.
class tst_VCloudGroup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void metaObject();
    void fields_data();
    void fields();
    void privilegeTable_data();
    void privilegeTable();
    void setTelemetrySignals_data();
    void setTelemetrySignals();
    void membersStayAsExiles();
    void membersWithoutId();
    void resourcesFromTelemetry();
    void resourceByName();
    void resourceRelays();
    void actions_data();
    void actions();
    void token();
    void replies_data();
    void replies();
    void inviteByEmail_data();
    void inviteByEmail();
    void iterateNative();
    void iterateScript();

private:
    // Holds whatever the code under test writes to its data folder; the folder goes away with the
    // test object.
    QTemporaryDir m_home;
    // Started once in initTestCase() and used by the tests that send requests. They replace its
    // script, and init() empties it again.
    FakeCloud m_fake;
};

void tst_VCloudGroup::initTestCase()
{
    QVERIFY(m_home.isValid());
    // On Unix, QStandardPaths reads this variable each time it is asked for a data folder, and
    // adds the organization and application names set below. Setting the three before the first
    // cloud or group exists keeps the user's own data folder out of the test.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_vcloudgroup"));
    QString error;
    // The service is reached over https, so the authority of the fake has to be trusted before the
    // first request; otherwise the TLS handshake would fail and the tests would see network errors
    // instead of scripted replies.
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_fake.start(ServiceAddress), qPrintable(m_fake.errorString()));
    // Done after the start, when the fake has its server to hand out. From here on the requests of
    // the groups go to it.
    setCloudServer(m_fake.server());
}

void tst_VCloudGroup::init()
{
    // Runs before each row, not just before each test. With the recorded requests gone, counts
    // such as requests().size() and indexes such as at(0) refer to the current row alone.
    QVERIFY(m_fake.setScript(QByteArray("[]")));
    m_fake.clearRequests();
}

void tst_VCloudGroup::metaObject()
{
    const QMetaObject &meta = VCloudGroup::staticMetaObject;
    auto info = [&](const char *name) {
        const int index = meta.indexOfClassInfo(name);
        return index < 0 ? QByteArray("<none>") : QByteArray(meta.classInfo(index).value());
    };
    QCOMPARE(info("QML.Element"), QByteArray("CloudGroup"));
    QCOMPARE(info("QML.Creatable"), QByteArray("false"));
    QCOMPARE(info("QML.UncreatableReason"), QByteArray(""));

    const QMetaEnum privilege = QMetaEnum::fromType<VCloudGroup::Privilege>();
    QCOMPARE(privilege.keyCount(), 6);
    // Names, values and order are pinned. Pages use the names and the privileges map uses the
    // values as keys, so a renamed or renumbered enumerator would break them without a compile
    // error. QCOMPARE compares the const char * names by their text.
    const QList<QPair<const char *, int>> values{ { "Enter", -1 },          { "Leave", 0 },
                                                  { "ResourcesRead", 1 },   { "ResourcesWrite", 2 },
                                                  { "MembersManagment", 4 }, { "OwnershipTransfer", 8 } };
    for (int i = 0; i < values.size(); ++i) {
        QCOMPARE(privilege.key(i), values.at(i).first);
        QCOMPARE(privilege.value(i), values.at(i).second);
    }

    QStringList signalNames;
    // methodOffset() skips what is inherited, so destroyed and objectNameChanged don't show up.
    // The rest come in the order of declaration, and adding or moving a signal means changing the
    // list below.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            signalNames << QString::fromLatin1(meta.method(i).name());
    }
    QCOMPARE(signalNames, (QStringList{ "rightsChanged", "membersChanged", "resourcesChanged",
                                        "telemetryChanged", "insufficientAccessRights",
                                        "networkOperationError", "snapshotRequired" }));
    // A constant property has no notify signal, so a binding to id or name is not evaluated again
    // when later telemetry brings another value.
    QCOMPARE(meta.property(meta.indexOfProperty("id")).isConstant(), true);
    QCOMPARE(meta.property(meta.indexOfProperty("name")).isConstant(), true);
    // The privileges follow from the rights, so one signal serves both.
    QCOMPARE(meta.property(meta.indexOfProperty("privileges")).notifySignal().name(),
             QByteArray("rightsChanged"));
}

void tst_VCloudGroup::fields_data()
{
    QTest::addColumn<QJsonObject>("telemetry");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("label");

    // The unknown key "x" has no getter, but the test compares the whole telemetry, so it must
    // survive unchanged. "Admin" is read as 7, the bits 1, 2 and 4.
    QTest::newRow("full") << object(R"({"id": 12, "name": "Цех", "rights": "Admin", "x": 1})") << 12
                          << "Цех" << 7 << "Администратор";
    QTest::newRow("empty") << QJsonObject() << 0 << "" << 0 << "Приглашенный";
    // QJsonValue::toInt() gives its default for a number with a fraction and for text, so 1.5 and
    // "4" both end as 0, the same as an absent id.
    QTest::newRow("id not whole") << object(R"({"id": 1.5})") << 0 << "" << 0 << "Приглашенный";
    QTest::newRow("id as text") << object(R"({"id": "4"})") << 0 << "" << 0 << "Приглашенный";
    // Key names are matched with case: "admin" is not "Admin" and gives -1. An absent key gives 0
    // instead, so the two cases have different labels.
    QTest::newRow("unknown rights") << object(R"({"rights": "admin"})") << 0 << "" << -1 << "Исключен";
}

void tst_VCloudGroup::fields()
{
    QFETCH(QJsonObject, telemetry);
    // The cloud becomes the parent of the group and both live on the stack. Declared first, it is
    // destroyed last, after the group has left its list of children; the other way round it would
    // delete a stack object.
    TestCloud cloud;
    VCloudGroup group(&cloud, telemetry);
    QCOMPARE(group.parent(), &cloud);
    QCOMPARE(group.telemetry(), telemetry);
    // QTEST compares with the column of the current row. The id is read through the property
    // system, as pages read it.
    QTEST(group.property("id").toInt(), "id");
    QTEST(group.name(), "name");
    QTEST(int(group.rights()), "rights");
    QTEST(group.property("rightsLocaleString").toString(), "label");
    QVERIFY(group.members().isEmpty());
    QVERIFY(group.resources().isEmpty());
}

void tst_VCloudGroup::privilegeTable_data()
{
    QTest::addColumn<QJsonObject>("telemetry");
    // Enter, Leave, ResourcesRead, ResourcesWrite, MembersManagment, OwnershipTransfer,
    // and 3, which is no privilege and goes through the bit test.
    QTest::addColumn<QList<bool>>("allowed");

    const bool T = true, F = false;
    // Id -1 marks the personal group. Its answers don't depend on the rights: reading and writing
    // resources is allowed, the rest refused, even for Owner or Exile.
    QTest::newRow("personal, Owner") << object(R"({"id": -1, "rights": "Owner"})")
                                     << QList<bool>{ F, F, T, T, F, F, F };
    QTest::newRow("personal, no rights") << object(R"({"id": -1})") << QList<bool>{ F, F, T, T, F, F, F };
    QTest::newRow("personal, Exile") << object(R"({"id": -1, "rights": "Exile"})")
                                     << QList<bool>{ F, F, T, T, F, F, F };
    QTest::newRow("Exile") << object(R"({"id": 5, "rights": "Exile"})") << QList<bool>{ F, F, F, F, F, F, F };
    // Rights of 0 allow entering and nothing else. The next two rows show that absent rights, or a
    // number in place of a name, count the same; the 15 is not taken as a rights value.
    QTest::newRow("Newbie") << object(R"({"id": 5, "rights": "Newbie"})") << QList<bool>{ T, F, F, F, F, F, F };
    QTest::newRow("rights absent") << object(R"({"id": 5})") << QList<bool>{ T, F, F, F, F, F, F };
    QTest::newRow("rights not text") << object(R"({"id": 5, "rights": 15})")
                                     << QList<bool>{ T, F, F, F, F, F, F };
    // User holds bit 1 but not bit 2, yet the answer for 3 is true: the test asks for any shared
    // bit (1 & 3 is 1), not for both.
    QTest::newRow("User") << object(R"({"id": 5, "rights": "User"})") << QList<bool>{ F, T, T, F, F, F, T };
    QTest::newRow("AdvancedUser") << object(R"({"id": 5, "rights": "AdvancedUser"})")
                                  << QList<bool>{ F, T, T, T, F, F, T };
    QTest::newRow("Admin") << object(R"({"id": 5, "rights": "Admin"})") << QList<bool>{ F, T, T, T, T, F, T };
    QTest::newRow("Owner") << object(R"({"id": 5, "rights": "Owner"})") << QList<bool>{ F, T, T, T, T, T, T };
    // Names that are no key give -1, which has every bit set, so a bare bit test would grant
    // everything. These rows require a refusal before that.
    QTest::newRow("key name in other case") << object(R"({"id": 5, "rights": "owner"})")
                                            << QList<bool>{ F, F, F, F, F, F, F };
    QTest::newRow("no key name") << object(R"({"id": 5, "rights": "Manager"})")
                                 << QList<bool>{ F, F, F, F, F, F, F };
    // Without an id the group is 0, which is an ordinary group and not the personal one: the
    // answers match the Admin row above.
    QTest::newRow("group 0, Admin") << object(R"({"rights": "Admin"})") << QList<bool>{ F, T, T, T, T, F, T };
}

void tst_VCloudGroup::privilegeTable()
{
    QFETCH(QJsonObject, telemetry);
    QFETCH(QList<bool>, allowed);
    // A group needs no cloud to answer about privileges; a null parent is enough here.
    VCloudGroup group(nullptr, telemetry);
    QCOMPARE(privilegeList(group), allowed);

    // The map that pages read holds the same answers, keyed by value.
    const QVariantMap expected{ { "-1", allowed.at(0) }, { "0", allowed.at(1) }, { "1", allowed.at(2) },
                                { "2", allowed.at(3) },  { "4", allowed.at(4) }, { "8", allowed.at(5) } };
    // Script objects have text keys, hence "-1" rather than -1. The value 3 is left out, as it is
    // no enumerator.
    QCOMPARE(group.property("privileges").toMap(), expected);

    // The slot as pages call it.
    bool viaSlot = !allowed.at(2);
    // The variable starts as the opposite of the expected answer, so a call that succeeds without
    // writing its result fails the comparison below. The enum type is written with its namespace
    // because Q_ARG passes the type on by that name.
    QVERIFY(QMetaObject::invokeMethod(&group, "privilegeCheck", Q_RETURN_ARG(bool, viaSlot),
                                      Q_ARG(Orvix::VCloudGroup::Privilege, VCloudGroup::ResourcesRead)));
    QCOMPARE(viaSlot, allowed.at(2));
}

void tst_VCloudGroup::setTelemetrySignals_data()
{
    QTest::addColumn<QJsonObject>("before");
    QTest::addColumn<QJsonObject>("after");
    QTest::addColumn<QStringList>("emitted");

    // The rows differ from this by one key where possible, so that an extra or missing signal
    // points at the key that caused it.
    const QJsonObject base = object(R"({"id": 5, "name": "a", "rights": "User", "members": [{"id": 1}],
                                        "resources": [{"name": "r", "hash": "h", "tm": 1}]})");
    auto with = [&base](const char *key, const QJsonValue &value) {
        QJsonObject changed = base;
        changed.insert(QString::fromLatin1(key), value);
        return changed;
    };
    QTest::newRow("equal") << base << base << QStringList();
    // A name has no signal of its own; it is reported as a change of the telemetry as a whole,
    // like a key the group does not know.
    QTest::newRow("name only") << base << with("name", QStringLiteral("b")) << QStringList{ "telemetryChanged" };
    QTest::newRow("other key") << base << with("x", 1) << QStringList{ "telemetryChanged" };
    QTest::newRow("rights") << base << with("rights", QStringLiteral("Admin"))
                            << QStringList{ "telemetryChanged", "rightsChanged" };
    QJsonObject withoutRights = base;
    withoutRights.remove(QStringLiteral("rights"));
    // Losing the key is a change as well: the rights go from User to 0.
    QTest::newRow("rights gone") << base << withoutRights
                                 << QStringList{ "telemetryChanged", "rightsChanged" };
    QTest::newRow("members") << base << with("members", array(R"([{"id": 1}, {"id": 2}])"))
                             << QStringList{ "telemetryChanged", "membersChanged" };
    QTest::newRow("resources") << base << with("resources", array(R"([{"name": "r", "hash": "h2", "tm": 2}])"))
                               << QStringList{ "telemetryChanged", "resourcesChanged" };
    // With several changes at once the order counts too: telemetryChanged comes first, then
    // rights, members and resources.
    QTest::newRow("all") << base
                         << object(R"({"id": 5, "rights": "Owner", "members": [], "resources": []})")
                         << QStringList{ "telemetryChanged", "rightsChanged", "membersChanged",
                                         "resourcesChanged" };
    // An object where an array belongs reads as an empty array. That equals the absent key before
    // it, so the telemetry differs but the members don't.
    QTest::newRow("members not an array, none before")
            << object(R"({"id": 5})") << object(R"({"id": 5, "members": {"id": 1}})")
            << QStringList{ "telemetryChanged" };
}

void tst_VCloudGroup::setTelemetrySignals()
{
    QFETCH(QJsonObject, before);
    QFETCH(QJsonObject, after);
    VCloudGroup group(nullptr, before);
    // Attached after the construction, so that the log holds just what setTelemetry() emits.
    SignalLog log(&group);
    group.setTelemetry(after);
    QTEST(log.names, "emitted");
    QCOMPARE(group.telemetry(), after);
}

// A member that disappears from the telemetry keeps its object, so pointers held by pages stay
// valid; it is only given the rights Exile. The test follows member 5 out of the group and back
// in.
void tst_VCloudGroup::membersStayAsExiles()
{
    VCloudGroup group(nullptr, object(R"({"id": 3, "members": [{"id": 5, "name": "a", "rights": "User"},
                                                                  {"id": 7, "rights": "Admin"}]})"));
    QCOMPARE(group.members().size(), 2);
    VCloudMember *five = nullptr;
    VCloudMember *seven = nullptr;
    // Looked up by id, since the test relies on no order of members().
    for (VCloudMember *member : group.members()) {
        QCOMPARE(member->parent(), &group);
        (member->id() == 5 ? five : seven) = member;
    }
    QVERIFY(five && seven);
    SignalLog fiveLog(five);
    SignalLog sevenLog(seven);
    SignalLog groupLog(&group);

    // Member 5 is missing here. Its name survives and only "rights" is rewritten, so it emits its
    // own signals, while member 7, whose entry is equal, emits none.
    group.setTelemetry(object(R"({"id": 3, "members": [{"id": 7, "rights": "Admin"}]})"));
    QCOMPARE(groupLog.names, (QStringList{ "telemetryChanged", "membersChanged" }));
    QCOMPARE(group.members().size(), 2);
    QVERIFY(group.members().contains(five));
    QVERIFY(group.members().contains(seven));
    QCOMPARE(five->telemetry(), object(R"({"id": 5, "name": "a", "rights": "Exile"})"));
    QCOMPARE(fiveLog.names, (QStringList{ "telemetryChanged", "rightsChanged" }));
    QCOMPARE(sevenLog.names, QStringList());

    // Already an exile: nothing more.
    fiveLog.names.clear();
    // The added name makes the telemetry differ from the last one. Equal telemetry would emit
    // nothing and would not show that a second pass leaves the exile alone.
    group.setTelemetry(object(R"({"id": 3, "name": "n", "members": [{"id": 7, "rights": "Admin"}]})"));
    QCOMPARE(fiveLog.names, QStringList());

    // Back again: the same object, with its rights from the telemetry.
    group.setTelemetry(object(R"({"id": 3, "members": [{"id": 5, "rights": "User"}, {"id": 7, "rights": "Admin"}]})"));
    QCOMPARE(group.members().size(), 2);
    QCOMPARE(five->rights(), VCloudMember::User);
}

void tst_VCloudGroup::membersWithoutId()
{
    // An entry with no "id" key is dropped. One whose id is text is kept with its telemetry
    // untouched, but its id() reads 0, not 7.
    VCloudGroup group(nullptr, object(R"({"id": 3, "members": [{"name": "x"}, {"name": "y", "id": "7"}]})"));
    QCOMPARE(group.members().size(), 1);
    VCloudMember *member = group.members().at(0);
    QCOMPARE(member->telemetry(), object(R"({"name": "y", "id": "7"})"));
    QCOMPARE(member->id(), 0);
}

void tst_VCloudGroup::resourcesFromTelemetry()
{
    TestCloud cloud;
    // The resources get their token from here, by way of the group; the loop below expects "t"
    // from each of them.
    cloud.setTelemetry(object(R"({"token": "t", "profile": {"id": 44}})"));
    VCloudGroup group(&cloud, object(R"({"id": 12, "rights": "User", "resources": [
        {"id": 1, "name": "a", "hash": "h1", "tm": 100},
        {"name": "b", "hash": "h2", "tm": "abc"},
        {"id": 3, "name": "c", "tm": "250"},
        {"id": "x", "name": "d", "tm": 2.5}
    ]})"));
    // Sorted because the group promises no order of names. The loop that follows asks for one
    // thing only: resources() and resourcesNames() run in step, index by index.
    QStringList names = group.resourcesNames();
    names.sort();
    QCOMPARE(names, (QStringList{ "a", "b", "c", "d" }));
    QCOMPARE(group.resources().size(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(group.resources().at(i)->name(), group.resourcesNames().at(i));

    struct Expected { int id; const char *hash; qint64 tm; };
    // Unusable ids and timestamps become -1 and a missing hash becomes empty. The timestamp may be
    // a number or whole-number text: "250" gives 250, while "abc" and 2.5 give -1.
    const QHash<QString, Expected> expected{ { "a", { 1, "h1", 100 } },
                                             { "b", { -1, "h2", -1 } },
                                             { "c", { 3, "", 250 } },
                                             { "d", { -1, "", -1 } } };
    VCloudResource *a = nullptr;
    for (VCloudResource *resource : group.resources()) {
        const Expected e = expected.value(resource->name());
        QCOMPARE(resource->id(), e.id);
        QCOMPARE(resource->hash(), QString::fromLatin1(e.hash));
        QCOMPARE(resource->timestamp(), e.tm);
        // A resource listed by the telemetry starts in this state, whereas one first asked for by
        // name starts as New, as resourceByName() checks.
        QCOMPARE(resource->state(), VCloudResource::AwaitSync);
        QCOMPARE(resource->groupId(), 12);
        QCOMPARE(resource->parent(), &group);
        QCOMPARE(resource->token(), QStringLiteral("t"));
        if (resource->name() == QLatin1String("a"))
            a = resource;
    }

    // A known name is updated in place; names the telemetry lost stay as they were.
    SignalLog aLog(a);
    // Only "a" is listed now, so b, c and d must still be there and the count stays 4. The id goes
    // from 1 to 9 without a signal; the hash and the timestamp have one each.
    group.setTelemetry(object(R"({"id": 12, "rights": "User", "resources": [
        {"id": 9, "name": "a", "hash": "h9", "tm": 120}]})"));
    QCOMPARE(group.resources().size(), 4);
    QVERIFY(group.resources().contains(a));
    QCOMPARE(a->id(), 9);
    QCOMPARE(a->hash(), QStringLiteral("h9"));
    QCOMPARE(a->timestamp(), 120);
    QCOMPARE(aLog.names, (QStringList{ "hashChanged", "timestampChanged" }));
}

void tst_VCloudGroup::resourceByName()
{
    VCloudGroup group(nullptr, object(R"({"id": 12, "resources": [{"id": 1, "name": "a", "hash": "h", "tm": 5}]})"));
    SignalLog log(&group);
    VCloudResource *known = group.resource(QStringLiteral("a"));
    QCOMPARE(known->id(), 1);
    QCOMPARE(known->state(), VCloudResource::AwaitSync);

    // An unknown name does not give null: the group creates a resource, keeps it and returns the
    // same object at the next call. It also appears in both lists, yet the group emits nothing, so
    // listeners of resourcesChanged don't hear of it.
    VCloudResource *fresh = group.resource(QStringLiteral("новый"));
    QCOMPARE(fresh->id(), -1);
    QCOMPARE(fresh->hash(), QString());
    QCOMPARE(fresh->timestamp(), -1);
    QCOMPARE(fresh->state(), VCloudResource::New);
    QCOMPARE(fresh->groupId(), 12);
    QCOMPARE(group.resource(QStringLiteral("новый")), fresh);
    QVERIFY(group.resourcesNames().contains(QStringLiteral("новый")));
    QVERIFY(group.resources().contains(fresh));
    QCOMPARE(log.names, QStringList());
}

void tst_VCloudGroup::resourceRelays()
{
    VCloudGroup group(nullptr, object(R"({"id": 12, "resources": [{"name": "listed"}]})"));
    VCloudResource *listed = group.resource(QStringLiteral("listed"));
    // This name is not in the telemetry yet, so the call creates the resource by another way than
    // the listed one, and that decides whether its signals are relayed.
    VCloudResource *asked = group.resource(QStringLiteral("asked"));
    // A later telemetry that lists the asked-for name leaves it unconnected.
    group.setTelemetry(object(R"({"id": 12, "resources": [{"name": "listed"}, {"name": "asked", "hash": "h"}]})"));
    QCOMPARE(asked->hash(), QStringLiteral("h"));

    SignalLog log(&group);
    // The signals are emitted by hand, which needs no server. Both resources send the same two
    // kinds, so what is missing from the log belongs to "asked".
    Q_EMIT listed->snapshotRequired();
    Q_EMIT listed->networkOperationError(QStringLiteral("download"), QNetworkReply::ContentNotFoundError);
    Q_EMIT asked->snapshotRequired();
    Q_EMIT asked->networkOperationError(QStringLiteral("upload"), QNetworkReply::TimeoutError);
    QCOMPARE(log.names, (QStringList{ "snapshotRequired", "networkOperationError(download,ContentNotFoundError)" }));
}

void tst_VCloudGroup::actions_data()
{
    QTest::addColumn<QJsonObject>("telemetry");
    QTest::addColumn<QString>("action");
    // The call sent ("" for none), as {call name: parameters}.
    QTest::addColumn<QJsonObject>("call");
    QTest::addColumn<QStringList>("emitted");

    // A refused action is reported by this signal and sends nothing.
    const QStringList refused{ "insufficientAccessRights" };
    const QJsonObject none;
    const QJsonObject newbie = object(R"({"id": 12, "rights": "Newbie"})");
    const QJsonObject user = object(R"({"id": 12, "rights": "User"})");
    const QJsonObject admin = object(R"({"id": 12, "rights": "Admin"})");
    const QJsonObject personal = object(R"({"id": -1, "rights": "Owner"})");

    QTest::newRow("enter, Newbie") << newbie << "enter" << object(R"({"confirmMember": {"group": 12}})")
                                   << QStringList();
    QTest::newRow("enter, User") << user << "enter" << none << refused;
    QTest::newRow("enter, personal") << personal << "enter" << none << refused;
    QTest::newRow("leave, User") << user << "leave" << object(R"({"leaveGroup": {"group": 12}})")
                                 << QStringList();
    QTest::newRow("leave, Newbie") << newbie << "leave" << none << refused;
    QTest::newRow("leave, personal") << personal << "leave" << none << refused;
    QTest::newRow("invite, Admin") << admin << "invite 42"
                                   << object(R"({"inviteMember": {"user": 42, "group": 12}})") << QStringList();
    QTest::newRow("invite, User") << user << "invite 42" << none << refused;
    // An invitation by address sends the lookup without a check of the rights, so even a Newbie
    // gets this far. The refusal comes after the lookup is answered, as inviteByEmail() shows.
    QTest::newRow("invite by address, Newbie") << newbie << "invite a+b@example.com"
                                               << object(R"({"getUser": {"email": "a+b@example.com"}})")
                                               << QStringList();
    // The value 7 travels as its key name, "Admin", not as a number.
    QTest::newRow("rights, Admin") << admin << "rights 9 7"
                                   << object(R"({"updateGroupMemberRights": {"user": 9, "group": 12, "rights": "Admin"}})")
                                   << QStringList();
    QTest::newRow("rights, User") << user << "rights 9 7" << none << refused;
    // There is no separate call for an exile: it is a change of rights to "Exile".
    QTest::newRow("exile, Admin") << admin << "exile 9"
                                  << object(R"({"updateGroupMemberRights": {"user": 9, "group": 12, "rights": "Exile"}})")
                                  << QStringList();
    // In this and the next rows the action ends silently: a value that is no enumerator, a
    // negative user or the personal group gives neither a call nor a signal. The User rows get no
    // insufficientAccessRights, so these checks come before the one for privileges.
    QTest::newRow("rights no enumerator") << admin << "rights 9 2" << none << QStringList();
    QTest::newRow("rights no enumerator, User") << user << "rights 9 2" << none << QStringList();
    QTest::newRow("rights negative user") << user << "rights -1 1" << none << QStringList();
    QTest::newRow("rights, personal") << personal << "rights 9 1" << none << QStringList();
    QTest::newRow("exile, personal") << personal << "exile 9" << none << QStringList();
}

void tst_VCloudGroup::actions()
{
    QFETCH(QJsonObject, telemetry);
    QFETCH(QString, action);
    QFETCH(QJsonObject, call);

    // An empty array is enough of an answer here, since the test looks at the request. The one
    // rule covers the one call a row may send.
    QVERIFY(m_fake.setScript(QByteArray(R"([{"json": []}])")));
    TestCloud cloud;
    cloud.setTelemetry(object(R"({"token": "T0K"})"));
    VCloudGroup group(&cloud, telemetry);
    SignalLog log(&group);
    ReplyWatcher watcher;
    act(group, action);
    // Compared before the event loop runs again, so only signals emitted within the call count. A
    // successful reply would later add snapshotRequired, which replies() covers.
    QTEST(log.names, "emitted");
    if (call.isEmpty()) {
        QCOMPARE(watcher.sent, QStringList());
        return;
    }
    QCOMPARE(watcher.sent.size(), 1);
    QVERIFY(m_fake.waitForRequests(1));
    const FakeCloud::Request request = m_fake.requests().at(0);
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.path, QStringLiteral("/api/v.0.1/"));
    QCOMPARE(request.header("Authorization"), QByteArray("Bearer T0K"));
    QCOMPARE(request.header("Content-Type"), QByteArray("application/json; charset=utf-8"));
    QVERIFY(request.body.contains("\n    ")); // indented
    const QJsonArray batch = request.json().array();
    QCOMPARE(batch.size(), 1);
    // The body is a batch, an array of calls. Each has "method", an object that maps the call name
    // to its parameters, and a "key".
    QCOMPARE(batch.at(0)["method"].toObject(), call);
    const QString prefix = call.constBegin().key() + QLatin1Char('/');
    // The key is the call name, a slash and 32 lower-case hex digits, as in "leaveGroup/" followed
    // by the digits.
    QVERIFY(QRegularExpression(QLatin1Char('^') + prefix + QStringLiteral("[0-9a-f]{32}$"))
                    .match(batch.at(0)["key"].toString())
                    .hasMatch());
    // Waits for the reply to be handled while the group and the cloud still exist, so that it does
    // not run into the next row.
    QTRY_VERIFY(!watcher.handled.isEmpty());
}

void tst_VCloudGroup::token()
{
    QVERIFY(m_fake.setScript(QByteArray(R"([{"status": 401}])")));
    // Registered before the request, as an expected message has to be known when it is logged. The
    // test also fails if one of the two never comes, so these lines check the warnings as well as
    // hide them.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("AuthenticationRequiredError 401")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^inviteMemberByEmail")));
    VCloudGroup orphan(nullptr, object(R"({"id": 12})"));
    // With no cloud to ask, the group returns this fixed text, and the request below shows that it
    // is sent as the bearer token like a real one.
    QCOMPARE(orphan.token(), QStringLiteral("ytziwfq_xytdg"));
    ReplyWatcher watcher;
    orphan.invateMember(QStringLiteral("a@b.ru"));
    QVERIFY(m_fake.waitForRequests(1));
    QCOMPARE(m_fake.requests().at(0).header("Authorization"), QByteArray("Bearer ytziwfq_xytdg"));
    // The 401 arrives through the event loop; leaving earlier would miss the two expected
    // warnings.
    QTRY_COMPARE(watcher.handled.size(), 1);
}

void tst_VCloudGroup::replies_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QByteArray>("rule");
    QTest::addColumn<QStringList>("emitted");

    const QStringList required{ "snapshotRequired" };
    QTest::newRow("confirm") << "enter" << QByteArray(R"({"json": [{"result": true}]})") << required;
    QTest::newRow("leave") << "leave" << QByteArray(R"({"json": [{"result": true}]})") << required;
    // The content of the answer does not matter: an empty array, and in the next row a body that
    // is not JSON, count as success once the HTTP request itself succeeded.
    QTest::newRow("inviteMember") << "invite 5" << QByteArray(R"({"json": []})") << required;
    QTest::newRow("updateMemberRights, body not JSON") << "rights 5 1" << QByteArray(R"({"body": "<html>"})")
                                                       << required;
    // Failed requests emit no signal on the group, whether the cause is a server error, a refused
    // login or a broken connection. They leave just the warnings that replies() expects.
    QTest::newRow("confirm, 500") << "enter" << QByteArray(R"({"status": 500})") << QStringList();
    QTest::newRow("leave, 401") << "leave" << QByteArray(R"({"status": 401})") << QStringList();
    QTest::newRow("inviteMember, aborted") << "invite 5" << QByteArray(R"({"abort": true})") << QStringList();
}

void tst_VCloudGroup::replies()
{
    QFETCH(QString, action);
    QFETCH(QByteArray, rule);
    QVERIFY(m_fake.setScript("[" + rule + "]"));
    // Newbie for entering, Admin for the rest.
    VCloudGroup group(nullptr, action == QLatin1String("enter") ? object(R"({"id": 12})")
                                                                 : object(R"({"id": 12, "rights": "Admin"})"));
    // Kept for the comparison at the end. A successful action does not edit the telemetry itself;
    // it asks for a fresh snapshot, and the new state comes with that.
    const QJsonObject before = group.telemetry();
    SignalLog log(&group);
    ReplyWatcher watcher;
    QFETCH(QStringList, emitted);
    // Rows that expect no signal are the failing ones, so the same column decides whether warnings
    // are expected.
    if (emitted.isEmpty()) {
        // Two warning lines: the failure, then method, key and the profile tag 0.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(
                                                   "onHttpReplyFinished.*https://127\\.0\\.0\\.33:5081/api/v\\.0\\.1/ \\w+Error")));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^\\w+ [0-9a-f]{32} 0$")));
    }
    act(group, action);
    // The signal log is read after this wait, because the group reacts while the reply is being
    // handled.
    QTRY_COMPARE(watcher.handled.size(), 1);
    QCOMPARE(log.names, emitted);
    QCOMPARE(group.telemetry(), before);
}

void tst_VCloudGroup::inviteByEmail_data()
{
    QTest::addColumn<QString>("rights");
    QTest::addColumn<QByteArray>("lookup");
    // The user id expected in the second request. 0 stands for no second request, while -1 is a
    // real value that is sent.
    QTest::addColumn<int>("invited");
    QTest::addColumn<QStringList>("emitted");

    const QByteArray found(R"({"getUser": {"result": {"id": 42, "name": "x"}}})");
    const QByteArray missing(R"({"getUser": {"error": "no such user"}})");
    QTest::newRow("Admin") << "Admin" << found << 42 << QStringList{ "snapshotRequired" };
    // A lookup that brings an error and no result yields the id -1, and the invitation still goes
    // out with it. The single snapshotRequired comes from the invitation; the lookup alone emits
    // none.
    QTest::newRow("Admin, lookup without result") << "Admin" << missing << -1 << QStringList{ "snapshotRequired" };
    // The rights are checked when the lookup is answered, so the refusal appears after one
    // request, with or without a user found.
    QTest::newRow("Newbie") << "Newbie" << found << 0 << QStringList{ "insufficientAccessRights" };
    QTest::newRow("User, lookup without result") << "User" << missing << 0
                                                 << QStringList{ "insufficientAccessRights" };
}

void tst_VCloudGroup::inviteByEmail()
{
    QFETCH(QString, rights);
    QFETCH(QByteArray, lookup);
    QFETCH(int, invited);
    // The rules are matched by call name, so the lookup and the invitation that follows it get
    // different answers from one script.
    QVERIFY(m_fake.setScript(R"([{"match": {"call": "getUser"}, "batch": )" + lookup + R"(},
                                 {"match": {"call": "inviteMember"}, "json": [{"result": true}]}])"));
    VCloudGroup group(nullptr, QJsonObject{ { "id", 12 }, { "rights", rights } });
    SignalLog log(&group);
    ReplyWatcher watcher;
    group.invateMember(QStringLiteral("a@b.ru"));
    // Any non-zero id counts as true, -1 included, so the Admin rows wait for two handled replies
    // and the others for one.
    QTRY_COMPARE(watcher.handled.size(), invited ? 2 : 1);
    QTEST(log.names, "emitted");
    // The handler goes by another name than the call it answers: the request carries "getUser".
    QCOMPARE(watcher.handled.at(0), QStringLiteral("inviteMemberByEmail"));
    if (invited) {
        QCOMPARE(m_fake.requests().size(), 2);
        QCOMPARE(m_fake.requests().at(1).json().array().at(0)["method"].toObject(),
                 (QJsonObject{ { "inviteMember", QJsonObject{ { "user", invited }, { "group", 12 } } } }));
    } else {
        // Checked after the lookup was handled, the moment at which the invitation would have been
        // sent.
        QCOMPARE(m_fake.requests().size(), 1);
    }
}

void tst_VCloudGroup::iterateNative()
{
    VCloudGroup group(nullptr, object(R"({"id": 12, "resources": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})"));
    QStringList seen;
    group.forEachResource([&seen](VCloudResource *resource) { seen << resource->name(); });
    // The walk visits the resources in the order of resourcesNames(), whatever that order is.
    QCOMPARE(seen, group.resourcesNames());

    QCOMPARE(group.someResource([](VCloudResource *r) { return r->name() == QLatin1String("b"); })->name(),
             QStringLiteral("b"));
    // With no match the result is null, so callers have to check it before use.
    QCOMPARE(group.someResource([](VCloudResource *) { return false; }), nullptr);
}

void tst_VCloudGroup::iterateScript()
{
    TestCloud cloud;
    // The group has a parent, so the script engine does not take ownership of it and its garbage
    // collector leaves it alone. The engine is declared after the cloud and goes first, before the
    // cloud deletes the group.
    auto *group = new VCloudGroup(&cloud, object(R"({"id": 12, "resources": [{"name": "a"}, {"name": "b"}, {"name": "c"}]})"));
    QJSEngine engine;
    engine.globalObject().setProperty(QStringLiteral("group"), engine.newQObject(group));

    // A function that throws on the second resource is called exactly twice.
    QJSValue result = engine.evaluate(QStringLiteral(R"(
        var seen = [];
        group.forEachResource(function (r) {
            seen.push(r.name);
            if (seen.length === 2)
                throw new Error("stop");
        });
        seen.length)"));
    // The error thrown in the callback ends the walk but does not reach the calling script, which
    // goes on and returns the length 2.
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.toInt(), 2);
    // The variable is global in the engine, so it can still be read by a second script.
    result = engine.evaluate(QStringLiteral("seen.join(',')"));
    QCOMPARE(result.toString(), group->resourcesNames().mid(0, 2).join(QLatin1Char(',')));

    // Here the callback runs to the end and gets real resources with their properties. An argument
    // that can't be called is passed over without a script error, so the last line still gives its
    // text.
    result = engine.evaluate(QStringLiteral(R"(
        var all = [];
        group.forEachResource(function (r) { all.push(r.name + ":" + r.groupId); });
        group.forEachResource("not a function");
        all.join(","))"));
    QCOMPARE(result.toString(), QStringLiteral("%1:12,%2:12,%3:12").arg(group->resourcesNames().at(0),
                                                                       group->resourcesNames().at(1),
                                                                       group->resourcesNames().at(2)));

    // A null "found" means that the script has to return null, which is not the same as undefined.
    struct Case { const char *script; const char *found; };
    // The callback's answer is taken by its truth in script terms: 1 accepts and an empty string
    // rejects. A callback that throws, or an argument that is no function, ends as no match and
    // not as an error.
    const Case cases[] = {
        { "group.someResource(function (r) { return r.name === 'b'; })", "b" },
        { "group.someResource(function (r) { return r.name === 'c' ? 1 : ''; })", "c" },
        { "group.someResource(function (r) { return false; })", nullptr },
        { "group.someResource(function (r) { throw new Error('x'); })", nullptr },
        { "group.someResource(42)", nullptr },
    };
    for (const Case &c : cases) {
        result = engine.evaluate(QString::fromLatin1(c.script));
        QVERIFY2(!result.isError(), c.script);
        if (c.found)
            QCOMPARE(result.property(QStringLiteral("name")).toString(), QString::fromLatin1(c.found));
        else
            QVERIFY2(result.isNull(), c.script);
    }
}

// Creates a QCoreApplication, which gives the network code its event loop without needing a
// display. The include below is needed because the Q_OBJECT class is declared in a source file,
// not in a header.
QTEST_GUILESS_MAIN(tst_VCloudGroup)
#include "tst_vcloudgroup.moc"
