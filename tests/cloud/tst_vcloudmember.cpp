/*
 * Checks how a VCloudMember reads its JSON telemetry: the id, the name and the rights, and the
 * Russian label shown for the rights. Most tests are pairs of a data function that fills a table
 * and a test function that runs once per row. Further tests pin the enum values and the
 * meta-object data that QML relies on, the signals emitted when telemetry is replaced, and the
 * list of rights offered to pages, built both from C++ and from a script.
 */
#include "vcloudgroup.h"
#include "vcloudmember.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QMetaClassInfo>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QTest>

using namespace Orvix;

namespace {
// Text that does not parse gives an empty object without an error, so a typo in a row would
// silently test {}.
QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

// One row of the rights list under the role names "text" and "value".
QVariantMap entry(const QString &text, int value)
{
    return { { QStringLiteral("text"), text }, { QStringLiteral("value"), value } };
}
} // namespace

class tst_VCloudMember : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void enumeration();
    void classInfo();
    void fields_data();
    void fields();
    void rightsLocale_data();
    void rightsLocale();
    void setTelemetry_data();
    void setTelemetry();
    void dataModel_data();
    void dataModel();
    void dataModelFromScript();
};

// Pins the numbers, which scripts also see as plain integers. From Newbie to Owner each value
// contains the bits of the one before: 1, 3, 7, 15. Exile is -1, which has all bits set, so a bit
// test such as (rights & 7) == 7 would accept it; it has to be compared as a value.
void tst_VCloudMember::enumeration()
{
    QCOMPARE(int(VCloudMember::Newbie), 0);
    QCOMPARE(int(VCloudMember::User), 1);
    QCOMPARE(int(VCloudMember::AdvancedUser), 3);
    QCOMPARE(int(VCloudMember::Admin), 7);
    QCOMPARE(int(VCloudMember::Owner), 15);
    QCOMPARE(int(VCloudMember::Exile), -1);
    const QMetaEnum rights = QMetaEnum::fromType<VCloudMember::Rights>();
    // A new enumerator fails here first; the label and list tables below then need a row for it as
    // well.
    QCOMPARE(rights.keyCount(), 6);
    QVERIFY(!rights.isFlag());
}

void tst_VCloudMember::classInfo()
{
    const QMetaObject &meta = VCloudMember::staticMetaObject;
    auto info = [&](const char *name) {
        const int index = meta.indexOfClassInfo(name);
        return index < 0 ? QByteArray("<none>") : QByteArray(meta.classInfo(index).value());
    };
    QCOMPARE(info("QML.Element"), QByteArray("CloudMember"));
    QCOMPARE(info("QML.Creatable"), QByteArray("false"));
    QCOMPARE(info("QML.UncreatableReason"), QByteArray(""));
    // Signals are numbered in declaration order, so this requires rightsChanged to be declared
    // directly after telemetryChanged.
    QCOMPARE(meta.method(meta.indexOfSignal("telemetryChanged()")).methodIndex() + 1,
             meta.indexOfSignal("rightsChanged()"));
}

void tst_VCloudMember::fields_data()
{
    QTest::addColumn<QJsonObject>("telemetry");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("label");

    // Missing rights mean Newbie, whereas a text that is not exactly an enumerator name means
    // Exile; the rows below cover both sides.
    QTest::newRow("no rights") << object(R"({"id": 4, "name": "Анна"})") << 4 << "Анна" << 0
                               << "Приглашенный";
    QTest::newRow("User") << object(R"({"rights": "User"})") << 0 << "" << 1 << "Пользователь";
    QTest::newRow("AdvancedUser") << object(R"({"rights": "AdvancedUser"})") << 0 << "" << 3
                                  << "Опытный пользователь";
    QTest::newRow("Admin") << object(R"({"rights": "Admin"})") << 0 << "" << 7 << "Администратор";
    QTest::newRow("Owner") << object(R"({"rights": "Owner"})") << 0 << "" << 15 << "Владелец";
    QTest::newRow("Newbie") << object(R"({"rights": "Newbie"})") << 0 << "" << 0 << "Приглашенный";
    QTest::newRow("Exile") << object(R"({"rights": "Exile"})") << 0 << "" << -1 << "Исключен";
    // The lookup is exact: another case, a scope prefix or an empty text all miss and give -1.
    QTest::newRow("unknown name") << object(R"({"rights": "Guest"})") << 0 << "" << -1 << "Исключен";
    QTest::newRow("wrong case") << object(R"({"rights": "owner"})") << 0 << "" << -1 << "Исключен";
    QTest::newRow("scoped name") << object(R"({"rights": "VCloudMember::Owner"})") << 0 << "" << -1
                                 << "Исключен";
    QTest::newRow("empty text") << object(R"({"rights": ""})") << 0 << "" << -1 << "Исключен";
    // 15 would be Owner as a number, but rights are read from text only, so a number is treated
    // like missing rights and gives Newbie.
    QTest::newRow("number, not text") << object(R"({"rights": 15})") << 0 << "" << 0
                                      << "Приглашенный";
    // An id has to be a whole JSON number; 2.5 is not rounded and "7" is not converted, and both
    // read as 0.
    QTest::newRow("id not whole") << object(R"({"id": 2.5})") << 0 << "" << 0 << "Приглашенный";
    QTest::newRow("id as text") << object(R"({"id": "7"})") << 0 << "" << 0 << "Приглашенный";
    QTest::newRow("negative id") << object(R"({"id": -3, "name": "x"})") << -3 << "x" << 0
                                 << "Приглашенный";
}

void tst_VCloudMember::fields()
{
    QFETCH(QJsonObject, telemetry);
    QFETCH(int, id);
    QFETCH(QString, name);
    QFETCH(int, rights);
    QFETCH(QString, label);

    VCloudGroup group(nullptr, QJsonObject());
    // Created on the heap because the group is its parent and deletes it when the test function
    // ends.
    auto *member = new VCloudMember(&group, telemetry);
    QCOMPARE(member->parent(), &group);
    QCOMPARE(member->telemetry(), telemetry);
    QCOMPARE(member->id(), id);
    QCOMPARE(member->name(), name);
    QCOMPARE(int(member->rights()), rights);
    QCOMPARE(member->rightsLocaleString(), label);
    // The free function has to apply the same rules to a bare JSON object as the member does.
    QCOMPARE(int(rightsOf(telemetry)), rights);
    // The same through the properties that pages read.
    QCOMPARE(member->property("rights").toInt(), rights);
    QCOMPARE(member->property("rightsLocaleString").toString(), label);
}

// Numbers that match no enumerator get a label of their own here. An unknown rights text never
// gets that far: fields_data() shows it reading as Exile first.
void tst_VCloudMember::rightsLocale_data()
{
    QTest::addColumn<int>("rights");
    QTest::addColumn<QString>("label");

    QTest::newRow("Exile") << -1 << "Исключен";
    QTest::newRow("Newbie") << 0 << "Приглашенный";
    QTest::newRow("User") << 1 << "Пользователь";
    QTest::newRow("AdvancedUser") << 3 << "Опытный пользователь";
    QTest::newRow("Admin") << 7 << "Администратор";
    QTest::newRow("Owner") << 15 << "Владелец";
    QTest::newRow("2 is no right") << 2 << "Неизвестно";
    QTest::newRow("-2 is no right") << -2 << "Неизвестно";
}

void tst_VCloudMember::rightsLocale()
{
    QFETCH(int, rights);
    QFETCH(QString, label);
    // The cast lets the rows pass numbers such as 2 that the enum does not define.
    QCOMPARE(VCloudMember::rightsLocale(static_cast<VCloudMember::Rights>(rights)), label);
}

void tst_VCloudMember::setTelemetry_data()
{
    QTest::addColumn<QJsonObject>("before");
    QTest::addColumn<QJsonObject>("after");
    QTest::addColumn<QStringList>("emitted");

    // The order of keys does not count when JSON objects are compared, so this is no change and
    // nothing is emitted.
    QTest::newRow("equal") << object(R"({"id": 1, "rights": "User"})")
                           << object(R"({"rights": "User", "id": 1})") << QStringList();
    QTest::newRow("name only") << object(R"({"id": 1, "name": "a", "rights": "User"})")
                               << object(R"({"id": 1, "name": "b", "rights": "User"})")
                               << QStringList{ "telemetry" };
    QTest::newRow("User to Admin") << object(R"({"id": 1, "rights": "User"})")
                                   << object(R"({"id": 1, "rights": "Admin"})")
                                   << QStringList{ "telemetry", "rights" };
    // The texts differ although both read as Newbie.
    QTest::newRow("absent to Newbie") << object(R"({"id": 1})")
                                      << object(R"({"id": 1, "rights": "Newbie"})")
                                      << QStringList{ "telemetry", "rights" };
    // Both texts read as -1, yet rightsChanged is emitted, because the comparison is made on the
    // rights text and not on the value read from it.
    QTest::newRow("to an unknown name") << object(R"({"rights": "Exile"})")
                                        << object(R"({"rights": "Gone"})")
                                        << QStringList{ "telemetry", "rights" };
}

void tst_VCloudMember::setTelemetry()
{
    QFETCH(QJsonObject, before);
    QFETCH(QJsonObject, after);
    QFETCH(QStringList, emitted);

    // The group has to be declared before the member: the member is then destroyed first and
    // leaves its parent. The other way round, the group would try to delete an object on the
    // stack.
    VCloudGroup group(nullptr, QJsonObject());
    VCloudMember member(&group, before);
    QStringList seen;
    connect(&member, &VCloudMember::telemetryChanged, this, [&] { seen << "telemetry"; });
    connect(&member, &VCloudMember::rightsChanged, this, [&] { seen << "rights"; });
    // The signals are recorded in the order they arrive, and telemetryChanged is expected before
    // rightsChanged.
    member.setTelemetry(after);
    QCOMPARE(seen, emitted);
    QCOMPARE(member.telemetry(), after);
}

// The list runs by rising value from Exile (-1) to Owner (15), and an exclusion removes entries
// without changing that order.
void tst_VCloudMember::dataModel_data()
{
    using R = VCloudMember::Rights;
    QTest::addColumn<QList<R>>("exclude");
    QTest::addColumn<QString>("textRole");
    QTest::addColumn<QString>("valueRole");
    QTest::addColumn<QVariantList>("model");

    QTest::newRow("all") << QList<R>() << "text"
                         << "value"
                         << QVariantList{ entry("Исключен", -1), entry("Приглашенный", 0),
                                          entry("Пользователь", 1), entry("Опытный пользователь", 3),
                                          entry("Администратор", 7), entry("Владелец", 15) };
    QTest::newRow("without Exile and Newbie")
            << QList<R>{ VCloudMember::Exile, VCloudMember::Newbie } << "text"
            << "value"
            << QVariantList{ entry("Пользователь", 1), entry("Опытный пользователь", 3),
                             entry("Администратор", 7), entry("Владелец", 15) };
    QVariantList valuesOnly;
    for (int value : { -1, 0, 1, 3, 7, 15 })
        valuesOnly << QVariantMap{ { QStringLiteral("r"), value } };
    // With equal role names both entries fall on one key of the map, and the number has to win
    // over the label: the first row is {"r": -1}.
    QTest::newRow("equal role names") << QList<R>() << "r"
                                      << "r" << valuesOnly;
    QTest::newRow("own role names")
            << QList<R>{ VCloudMember::Exile, VCloudMember::Newbie, VCloudMember::User,
                         VCloudMember::AdvancedUser, VCloudMember::Admin }
            << "label"
            << "rights"
            << QVariantList{ QVariantMap{ { "label", "Владелец" }, { "rights", 15 } } };
}

void tst_VCloudMember::dataModel()
{
    QFETCH(QList<VCloudMember::Rights>, exclude);
    QFETCH(QString, textRole);
    QFETCH(QString, valueRole);
    QFETCH(QVariantList, model);
    QCOMPARE(VCloudMember::rightsLocaleDataModel(exclude, textRole, valueRole), model);
}

void tst_VCloudMember::dataModelFromScript()
{
    // Pages call it with a script array and leave out trailing arguments.
    QQmlEngine engine;
    VCloudGroup group(nullptr, QJsonObject());
    auto *member = new VCloudMember(&group, object(R"({"id": 3, "rights": "Admin"})"));
    // The member belongs to the group, so the engine is told not to delete it when collecting
    // garbage.
    QQmlEngine::setObjectOwnership(member, QQmlEngine::CppOwnership);
    engine.globalObject().setProperty(QStringLiteral("member"), engine.newQObject(member));

    // Without arguments nothing is excluded, which leaves all six rights.
    QJSValue all = engine.evaluate(QStringLiteral("member.rightsLocaleDataModel()"));
    QVERIFY2(!all.isError(), qPrintable(all.toString()));
    QCOMPARE(all.property(QStringLiteral("length")).toInt(), 6);

    // The script passes plain numbers for the rights to exclude: -1, 0 and 1 drop Exile, Newbie
    // and User, leaving 3, 7 and 15. Naming just the text role keeps "value" as the name of the
    // other one. Comparing the JSON text checks the names and the order at once.
    QJSValue some = engine.evaluate(
            QStringLiteral("JSON.stringify(member.rightsLocaleDataModel([-1, 0, 1], 'name'))"));
    // evaluate() hands back a thrown error as its result; checking it first puts the script's
    // message in the failure text.
    QVERIFY2(!some.isError(), qPrintable(some.toString()));
    QCOMPARE(some.toString(),
             QStringLiteral(R"([{"name":"Опытный пользователь","value":3},)"
                            R"({"name":"Администратор","value":7},{"name":"Владелец","value":15}])"));

    // To a script the rights are a number, 7 for Admin, and not the name of the enumerator.
    QJSValue rights = engine.evaluate(QStringLiteral("[member.rights, member.rightsLocaleString, member.id]"));
    QCOMPARE(rights.property(0).toInt(), 7);
    QCOMPARE(rights.property(1).toString(), QStringLiteral("Администратор"));
    QCOMPARE(rights.property(2).toInt(), 3);
}

// Provides the application object that the QQmlEngine needs, without requiring a display.
QTEST_GUILESS_MAIN(tst_VCloudMember)
#include "tst_vcloudmember.moc"
