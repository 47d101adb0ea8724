/*
 * Checks the data source from taking in descriptions to synchronising, stopping and removing.
 * Descriptions given as JSON create variables and the transports their sources name;
 * RecordingTransport takes the place of real transports and logs what the source asks, so the
 * tests compare whole call sequences. It also ends a synchronisation inside the call, so no event
 * loop is needed, and syncEnd handlers run before sync() returns. Factories have to be installed
 * before a description is appended. Expected warnings are registered ahead of the call that logs
 * them, and a warning that does not come fails the test.
 */
#include "datasource.h"
#include "recordingtransport.h"

#include <QCryptographicHash>
#include <QJSEngine>
#include <QJsonDocument>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

namespace {
// Aborts on bad JSON: a slip in a test's own text would otherwise give an empty description, which
// the source refuses, and a test that expects a refusal would pass for the wrong reason.
QVariantMap json(const QByteArray &text)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", qPrintable(error.errorString()));
    return document.object().toVariantMap();
}

// Names of the variables in the order the source lists them; a name that joined twice appears
// twice.
QStringList names(const DataSource &source)
{
    QStringList list;
    for (const QVariant &v : source.varList())
        list.append(v.value<QObject *>()->objectName());
    return list;
}

// Lower-case hex MD5 of the UTF-8 text, the form in which calcHash() returns its digest.
QString md5(const QString &text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex());
}

// Carries out pending deleteLater() calls. These tests run no event loop, which would normally do
// it; the null receiver means the objects of the whole thread.
void flushDeferredDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Variables for the selection tests: "Main" is a group and also the name of a variable of
// another group, so a selection of "Main" takes three variables.
const QByteArray kSelection = R"({"data": [
    {"name": "a", "group": "Main", "type": "ushort", "value": 1, "source": {"modbus": {}, "File": {}}},
    {"name": "Main", "group": "Other", "type": "ushort", "value": 2, "source": {"modbus": {}}},
    {"name": "b", "group": "Main", "type": "QString", "value": "x", "source": {"modbus": {}}},
    {"name": "5", "group": "Aux", "type": "float", "value": 0.5, "source": {"modbus": {}}}
]})";
} // namespace

// Each test builds its own source and log as locals. The log is declared first so that it outlives
// the transports writing to it.
class tst_DataSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void appendRefusesMalformedDescriptions_data();
    void appendRefusesMalformedDescriptions();
    void faultyEntriesJoin();
    void firstDefinitionWins();
    void transportsByLoweredSourceKey();
    void sortOrder();
    void lookups();
    void initialValuesAreAnnounced();
    void valueChangeBecomesDataChanged();
    void sync_data();
    void sync();
    void syncWithoutTransportsEnds();
    void overdueSynchronisationEnds_data();
    void overdueSynchronisationEnds();
    void syncStop_data();
    void syncStop();
    void suspendAndResume();
    void endNamesItsTransport();
    void stopsAreAnnounced_data();
    void stopsAreAnnounced();
    void calcHash_data();
    void calcHash();
    void refusal_data();
    void refusal();
    void removeFromObj();
    void clearStopsAndRemovesEverything();
    void loadFromObjReplaces();
    void pagesCallFromScript();
};

// Each row breaks one rule: a non-empty "data" array of objects, each with a non-empty name, a
// type and a source.
void tst_DataSource::appendRefusesMalformedDescriptions_data()
{
    QTest::addColumn<QByteArray>("description");

    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("no data") << QByteArray(R"({"info": 1})");
    QTest::newRow("data not an array") << QByteArray(R"({"data": {"name": "n"}})");
    QTest::newRow("data empty") << QByteArray(R"({"data": []})");
    QTest::newRow("element not an object") << QByteArray(R"({"data": [5]})");
    QTest::newRow("element empty") << QByteArray(R"({"data": [{}]})");
    QTest::newRow("no name") << QByteArray(R"({"data": [{"type": "ushort", "source": {"modbus": {}}}]})");
    QTest::newRow("empty name")
            << QByteArray(R"({"data": [{"name": "", "type": "ushort", "source": {"modbus": {}}}]})");
    QTest::newRow("no source") << QByteArray(R"({"data": [{"name": "n", "type": "ushort"}]})");
    QTest::newRow("no type") << QByteArray(R"({"data": [{"name": "n", "source": {"modbus": {}}}]})");
    // The first two entries are good and would create transports as well, but the third has no
    // source; a description is taken whole or not at all.
    QTest::newRow("bad element after good ones") << QByteArray(R"({"data": [
            {"name": "n", "type": "ushort", "value": 1, "source": {"modbus": {}}},
            {"name": "m", "type": "float", "value": 2, "source": {"File": {}, "constructorfile": {}}},
            {"name": "o", "type": "ushort"}]})");
}

// Appends a bad description to a source that already has a variable and checks that nothing
// changed: no variable, no child object, no announcement and no transport.
void tst_DataSource::appendRefusesMalformedDescriptions()
{
    QFETCH(QByteArray, description);

    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "keep", "type": "ushort", "source": {"dui": {}}}]})")));
    // Compared as a whole afterwards, so even a half-built variable or transport left under the
    // source would be noticed.
    const QObjectList childrenBefore = source.children();
    QSignalSpy changes(&source, &DataSource::dataChanged);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Data description refused")));
    QVERIFY(!source.appendFromObj(json(description)));

    QCOMPARE(names(source), QStringList { "keep" });
    QCOMPARE(source.children(), childrenBefore);
    QCOMPARE(changes.count(), 0);
    // Several rows name these transports in entries that look fine, yet none may be created when
    // the description is refused.
    QVERIFY(!source.getTransport(QStringLiteral("modbus")).isValid());
    QVERIFY(!source.getTransport(QStringLiteral("file")).isValid());
}

// One faulty entry does not cost the rest of the description: it joins with a warning that
// names it.
void tst_DataSource::faultyEntriesJoin()
{
    DataSource source;
    QSignalSpy changes(&source, &DataSource::dataChanged);
    // Elements are counted from 0, so element 1 is the second entry. The type is reported in lower
    // case, as it is stored: "Word" becomes "word".
    QTest::ignoreMessage(QtWarningMsg, "Data description: element 1 \"typo\": unknown type \"word\"; "
                                       "the variable never holds a value");
    QTest::ignoreMessage(QtWarningMsg, "Data description: element 3 \"n\": the name is given twice in one "
                                       "description; both join");
    QVERIFY(source.appendFromObj(json(R"({"data": [
            {"name": "n", "type": "ushort", "value": 1, "source": {"File": {}}},
            {"name": "typo", "type": "Word", "value": 5, "source": {"File": {}}},
            {"name": "m", "type": "float", "value": 2.5, "source": {"File": {}}},
            {"name": "n", "type": "short", "value": -3, "source": {"File": {}}}]})")));

    QCOMPARE(source.varList().size(), 4);
    QCOMPARE(source.variable(QStringLiteral("m"))->value(), QVariant(2.5f));
    Variable *typo = source.variable(QStringLiteral("typo"));
    QVERIFY(typo);
    // Type 0 marks a type that was not recognised. Such a variable can be found by name but stays
    // without a value, even after setValue().
    QCOMPARE(typo->dataType(), 0);
    QCOMPARE(typo->getProperty(QStringLiteral("type")).toString(), QStringLiteral("word"));
    QVERIFY(!typo->valid());
    QVERIFY(!typo->value().isValid());
    typo->setValue(7);
    QVERIFY(!typo->valid());

    // Both of n joined; vars holds the later one in list order.
    QList<Variable *> ns;
    for (const QVariant &v : source.varList()) {
        if (auto *variable = qobject_cast<Variable *>(v.value<QObject *>()); variable->objectName() == QLatin1String("n"))
            ns.append(variable);
    }
    QCOMPARE(ns.size(), 2);
    // Compared as a set, because the order of two variables with the same group and name is left
    // open; 36 and 33 are the type numbers of ushort and short.
    QCOMPARE(QSet<int>({ ns.at(0)->dataType(), ns.at(1)->dataType() }), QSet<int>({ 36, 33 }));
    // With a name given twice the two lookups differ: vars() holds the later entry of the list,
    // variable() returns the first.
    QCOMPARE(source.vars().value(QStringLiteral("n")).value<QObject *>(), ns.at(1));
    QCOMPARE(source.variable(QStringLiteral("n")), ns.at(0));
    // The initial values are announced, the typo's too.
    QCOMPARE(changes.count(), 4);
}

// Definitions of a name across two descriptions: the variable that is already there stays, unlike
// two equal names inside one description, which both join.
void tst_DataSource::firstDefinitionWins()
{
    DataSource source;
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "A", "type": "ushort", "value": 1, "source": {"File": {}}}]})")));
    // A later definition of A is skipped, even one that would be refused on its own.
    QVERIFY(source.appendFromObj(json(R"({"data": [
            {"name": "A", "type": "short", "value": 2, "source": {"File": {}}},
            {"name": "A"},
            {"name": "B", "type": "ushort", "source": {"File": {}}}]})")));
    QCOMPARE(names(source), (QStringList { "A", "B" }));
    QCOMPARE(source.variable(QStringLiteral("A"))->value(), QVariant::fromValue<ushort>(1));
    // The type is still ushort and not the short of the second description, so nothing of the
    // later definition was merged in.
    QCOMPARE(source.variable(QStringLiteral("A"))->dataType(), 36);
}

// "Modbus" and "modbus" in the sources lead to a single transport, stored under the lower-case
// key. A lookup takes the key as given, so asking for "Modbus" finds nothing.
void tst_DataSource::transportsByLoweredSourceKey()
{
    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [
            {"name": "a", "type": "ushort", "source": {"Modbus": {"register": 1}, "File": {"path": ""}}},
            {"name": "b", "type": "ushort", "source": {"modbus": {}, "nothing": {}}}]})")));

    QVERIFY(!source.getTransport(QStringLiteral("Modbus")).isValid());
    QVERIFY(!source.getTransport(QStringLiteral("nothing")).isValid());
    QVERIFY(!source.getTransport(QStringLiteral("constructorfile")).isValid());
    auto *modbus = qobject_cast<Transport *>(source.getTransport(QStringLiteral("modbus")).value<QObject *>());
    QVERIFY(modbus);
    QCOMPARE(modbus->dataSource(), &source);
    QCOMPARE(modbus->parent(), &source);
    auto *file = source.transport(QStringLiteral("file"));
    QVERIFY(file);
    // Only "modbus" was replaced by a recording factory; "file" is still made by the source's own
    // one.
    QCOMPARE(file->metaObject()->className(), "FileTransport");
    QCOMPARE(file->dataSource(), &source);
    // The transports keep the spelling of the pages in the variables' sources.
    QVERIFY(source.variable(QStringLiteral("a"))->getProperty(QStringLiteral("source")).toMap().contains(QStringLiteral("Modbus")));
}

// Variables are ordered by group, then by name, by character code and not by alphabet: group "A"
// comes before "a", and "Ä" after "n". No group sorts first. The order holds across both
// descriptions, not within each.
void tst_DataSource::sortOrder()
{
    DataSource source;
    QVERIFY(source.appendFromObj(json(R"({"data": [
            {"name": "x2", "group": "b", "type": "ushort", "source": {"File": {}}},
            {"name": "X1", "group": "b", "type": "ushort", "source": {"File": {}}},
            {"name": "n", "group": "a", "type": "ushort", "source": {"File": {}}}]})")));
    QVERIFY(source.appendFromObj(json(R"({"data": [
            {"name": "m", "group": "A", "type": "ushort", "source": {"File": {}}},
            {"name": "none", "type": "ushort", "source": {"File": {}}},
            {"name": "Ä", "group": "a", "type": "ushort", "source": {"File": {}}},
            {"name": "b1", "group": "a", "type": "ushort", "source": {"File": {}}}]})")));
    QCOMPARE(names(source), (QStringList { "none", "m", "b1", "n", "Ä", "X1", "x2" }));
}

void tst_DataSource::lookups()
{
    DataSource source;
    QVERIFY(source.appendFromObj(json(kSelection)));
    QCOMPARE(source.variables().size(), 4);
    Variable *main = source.variable(QStringLiteral("Main"));
    QVERIFY(main);
    QCOMPARE(main->parent(), &source);
    // Names are matched with their case, so "main" does not find "Main".
    QVERIFY(!source.variable(QStringLiteral("main")));
    const QVariantMap vars = source.vars();
    // The keys of the map are ordered by name alone: "5", then capitals, then small letters.
    // varList() would start with the groups instead.
    QCOMPARE(vars.keys(), (QStringList { "5", "Main", "a", "b" }));
    QCOMPARE(vars.value(QStringLiteral("Main")).value<QObject *>(), main);
}

// Covers which entries of a new description are announced and when. An entry without "value" is
// passed over, while an explicit null counts as a value given and is announced.
void tst_DataSource::initialValuesAreAnnounced()
{
    DataSource source;
    QSignalSpy changes(&source, &DataSource::dataChanged);
    QStringList seen;
    // Handlers find every variable of the description already in the source.
    connect(&source, &DataSource::dataChanged, this, [&](const QString &name) {
        seen.append(name + QLatin1Char(':') + QString::number(source.variables().size()));
    });
    // The null of "a" cannot become a ushort (type 36); the attempt is logged and leaves the
    // variable without a value.
    QTest::ignoreMessage(QtDebugMsg, "Невозможно преобразовать std::nullptr_t в тип данных 36");
    QVERIFY(source.appendFromObj(json(R"({"data": [
            {"name": "b", "type": "ushort", "value": "7", "source": {"File": {}}},
            {"name": "nothing", "type": "ushort", "source": {"File": {}}},
            {"name": "a", "type": "ushort", "value": null, "source": {"File": {}}}]})")));

    // The order is that of the description, b before a, not the sorted one. The count is 3 from
    // the first announcement on, so a handler may look up variables that come later.
    QCOMPARE(seen, (QStringList { "b:3", "a:3" }));
    // The text "7" has been converted to the variable's type by the time it is announced.
    QCOMPARE(changes.at(0).at(1), QVariant::fromValue<ushort>(7));
    // A value that does not convert is still announced, with the value held: none.
    QVERIFY(!changes.at(1).at(1).isValid());
    QVERIFY(!source.variable(QStringLiteral("a"))->valid());
}

// Separates the two ways a value changes: a plain setValue() stays quiet, while the variable's
// valueChange signal is passed on by the source as dataChanged, with the name of the variable.
void tst_DataSource::valueChangeBecomesDataChanged()
{
    DataSource source;
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"File": {}}}]})")));
    Variable *a = source.variable(QStringLiteral("a"));
    QSignalSpy changes(&source, &DataSource::dataChanged);

    a->setValue(3); // a page's assignment is not announced
    QCOMPARE(changes.count(), 0);
    Q_EMIT a->valueChange(99); // the value held is announced, not the signal's argument
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.at(0).at(0), QVariant(QStringLiteral("a")));
    QCOMPARE(changes.at(0).at(1), QVariant::fromValue<ushort>(3));
}

// Rows run on kSelection, whose sorted order is 5, a, b, Main (groups Aux, Main, Main, Other). The
// names a transport receives follow that order.
void tst_DataSource::sync_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QVariant>("sourceIds");
    QTest::addColumn<QVariant>("groupOrVarNames");
    QTest::addColumn<QStringList>("expected");

    const QVariant absent;
    const QVariant null = QVariant::fromValue(nullptr);
    // Leaving out the sources takes every transport, in the order of their keys: file before
    // modbus.
    QTest::newRow("everything") << "from" << absent << absent
                                << QStringList { "file sync from 5,a,b,Main", "modbus sync from 5,a,b,Main" };
    QTest::newRow("null is everything") << "to" << null << null
                                        << QStringList { "file sync to 5,a,b,Main", "modbus sync to 5,a,b,Main" };
    // Only the exact text "to" writes; anything else, even "TO", reads from the device.
    QTest::newRow("TO reads") << "TO" << QVariant(QStringLiteral("modbus")) << QVariant(QStringLiteral("b"))
                              << QStringList { "modbus sync from b" };
    // "Main" takes a and b through their group and the variable Main through its name.
    QTest::newRow("group and name alike")
            << "to" << QVariant(QStringLiteral("modbus")) << QVariant(QStringLiteral("Main"))
            << QStringList { "modbus sync to a,b,Main" };
    // Each element selects on its own: "a" gives a, then "Main" gives a, b and Main. The repeated
    // a is not removed.
    QTest::newRow("taken once per element")
            << "from" << QVariant(QStringList { "modbus" }) << QVariant(QVariantList { "a", "Main" })
            << QStringList { "modbus sync from a,a,b,Main" };
    // The number 5 inside a list matches nothing; the text "5" selects the variable of that name.
    QTest::newRow("only text elements match")
            << "from" << QVariant(QStringLiteral("modbus")) << QVariant(QVariantList { 5, "5" })
            << QStringList { "modbus sync from 5" };
    // An empty list is not the same as no selection: the transport is still called, with no names,
    // and still ends its synchronisation.
    QTest::newRow("empty list selects nothing")
            << "from" << QVariant(QStringLiteral("modbus")) << QVariant(QVariantList())
            << QStringList { "modbus sync from " };
    // The unknown "nothing" makes the call return false, but the sources before and after it are
    // still served, in the order given.
    QTest::newRow("sources in the given order")
            << "to" << QVariant(QVariantList { "modbus", "nothing", "file" }) << QVariant(QStringLiteral("Aux"))
            << QStringList { "modbus sync to 5", "file sync to 5" };
    QTest::newRow("no such source") << "from" << QVariant(QStringLiteral("Modbus")) << absent << QStringList();
}

// Runs one selection and checks three things together: which transports were called with which
// names, who ended in which order, and the result, which is false as soon as one source id names
// no transport.
void tst_DataSource::sync()
{
    QFETCH(QString, direction);
    QFETCH(QVariant, sourceIds);
    QFETCH(QVariant, groupOrVarNames);
    QFETCH(QStringList, expected);

    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus"), QStringLiteral("file") }, &log);
    QVERIFY(source.appendFromObj(json(kSelection)));
    QStringList enders;
    connect(&source, &DataSource::syncEnd, this, [&](bool ok) {
        enders.append(source.endingTransport() + (ok ? QStringLiteral(" ok") : QStringLiteral(" failed")));
    });

    // An invalid or null variant turns into an empty list, which stands for every transport; a
    // single text turns into a list of one.
    const QStringList ids = sourceIds.toStringList();
    QStringList missing;
    for (const QString &id : ids) {
        if (id != QLatin1String("modbus") && id != QLatin1String("file")) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Visitor with name " + id + "doesn't exist"));
            missing.append(id);
        }
    }
    QCOMPARE(source.sync(direction, sourceIds, groupOrVarNames), missing.isEmpty());
    QCOMPARE(log, expected);
    // Each transport called ends its own sync; one that is missing ends at once, failed,
    // in its place among the others.
    QStringList ended;
    // No ids means both transports in key order, the same rule the source applies.
    for (const QString &id : ids.isEmpty() ? QStringList { "file", "modbus" } : ids)
        ended.append(id + (missing.contains(id) ? QStringLiteral(" failed") : QStringLiteral(" ok")));
    QCOMPARE(enders, ended);

    log.clear();
    // syncTo() must do the same as sync() with "to", so the writing rows are run again through it.
    // The log was cleared to hold the second run alone.
    if (direction == QLatin1String("to")) {
        for (const QString &id : std::as_const(missing))
            QTest::ignoreMessage(QtWarningMsg, qPrintable("Visitor with name " + id + "doesn't exist"));
        QCOMPARE(source.syncTo(sourceIds, groupOrVarNames), missing.isEmpty());
        QCOMPARE(log, expected);
    }
}

// Nothing to synchronise with: whoever waits hears a failed end at once.
void tst_DataSource::syncWithoutTransportsEnds()
{
    DataSource source;
    QSignalSpy ends(&source, &DataSource::syncEnd);
    QTest::ignoreMessage(QtWarningMsg, "No transport to synchronise");
    QVERIFY(!source.sync(QStringLiteral("from")));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0).toBool(), false);
}

// A synchronisation that its transport does not end within the limit is ended by the
// source: the transport is stopped, so that its end cannot come later for another, and it
// says why.
void tst_DataSource::overdueSynchronisationEnds_data()
{
    QTest::addColumn<QVariant>("sourceIds");
    QTest::addColumn<QStringList>("enders");
    QTest::newRow("its transport") << QVariant(QStringLiteral("modbus")) << QStringList { "modbus failed" };
    // When the end stands for all the transports together, there is none to name, so
    // endingTransport() is empty.
    QTest::newRow("every transport") << QVariant() << QStringList { " failed" };
}

void tst_DataSource::overdueSynchronisationEnds()
{
    QFETCH(QVariant, sourceIds);
    QFETCH(QStringList, enders);
    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"modbus": {}}}]})")));
    QStringList heard;
    connect(&source, &DataSource::syncEnd, this, [&](bool ok) {
        heard.append(source.endingTransport() + (ok ? QStringLiteral(" ok") : QStringLiteral(" failed")));
    });
    QSignalSpy stops(&source, &DataSource::syncStopped);
    // The warning gives the limit in milliseconds as passed, while the text for the user below
    // gives whole seconds: 1500 ms is told as 2.
    QTest::ignoreMessage(QtWarningMsg, "Synchronisation of modbus did not end within 1500 ms; it is stopped");
    // Called directly instead of waiting for the limit to run out, as the recording transport
    // would have ended a real synchronisation at once.
    source.endOverdue(sourceIds, 1500);
    QCOMPARE(heard, enders);
    QCOMPARE(log, QStringList { "modbus syncStop" });
    QCOMPARE(source.transport(QStringLiteral("modbus"))->errorString(),
             QStringLiteral("Обмен с устройством не завершился за 2 с"));
    // Its end is the one announced: no stop is told besides.
    QCOMPARE(stops.count(), 0);
    // The 1500 ms belonged to that one call; the source's own limit is still the default.
    QCOMPARE(source.endLimit(), Transport::DefaultEndLimit);
}

void tst_DataSource::syncStop_data()
{
    QTest::addColumn<QVariant>("sourceIds");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("warning");

    QTest::newRow("every transport") << QVariant() << QStringList { "constructorfile syncStop", "modbus syncStop" }
                                     << QString();
    QTest::newRow("one") << QVariant(QStringLiteral("modbus")) << QStringList { "modbus syncStop" } << QString();
    // A source id without a transport costs a warning only, and the ids after it are still
    // stopped.
    QTest::newRow("unknown is logged")
            << QVariant(QVariantList { "file", "modbus" }) << QStringList { "modbus syncStop" }
            << "Visitor with name filedoesn't exist";
}

// Without ids the transports are stopped in key order, constructorfile before modbus, whatever
// order they were installed in.
void tst_DataSource::syncStop()
{
    QFETCH(QVariant, sourceIds);
    QFETCH(QStringList, expected);
    QFETCH(QString, warning);

    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus"), QStringLiteral("constructorfile") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"modbus": {}, "constructorfile": {}}}]})")));
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    source.syncStop(sourceIds);
    QCOMPARE(log, expected);
}

// Covers the order of calls and the flag. All transports are stopped before the first one is
// suspended, so none is still exchanging data while another is already suspended.
void tst_DataSource::suspendAndResume()
{
    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus"), QStringLiteral("dui") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"modbus": {}, "dui": {}}}]})")));
    QSignalSpy changed(&source, &DataSource::suspendChanged);

    source.suspend();
    QVERIFY(source.isSuspend());
    QCOMPARE(log, (QStringList { "dui syncStop", "modbus syncStop", "dui suspend", "modbus suspend" }));
    log.clear();
    // Suspending again repeats the calls to the transports, but the state does not change, so
    // suspendChanged is not emitted a second time.
    source.suspend();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(log, (QStringList { "dui syncStop", "modbus syncStop", "dui suspend", "modbus suspend" }));

    log.clear();
    source.resume();
    QVERIFY(!source.isSuspend());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(log, (QStringList { "dui resume", "modbus resume" }));

    // The property alone is a flag: the transports are not touched.
    log.clear();
    source.setProperty("isSuspend", true);
    // The same value set twice counts as one change: the total goes from 2 to 3.
    source.setProperty("isSuspend", true);
    QCOMPARE(changed.count(), 3);
    QVERIFY(log.isEmpty());
}

// Who ended is told while syncEnd is announced, and only then; an end emitted by hand
// names no transport.
void tst_DataSource::endNamesItsTransport()
{
    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus"), QStringLiteral("file") }, &log);
    QVERIFY(source.appendFromObj(json(kSelection)));
    QStringList enders;
    connect(&source, &DataSource::syncEnd, this, [&](bool ok) {
        enders.append(source.endingTransport() + (ok ? QStringLiteral(" ok") : QStringLiteral(" failed")));
        // An end handler that starts another exchange hears that one's transport inside it.
        if (source.endingTransport() == QLatin1String("file")) {
            source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
            enders.append(QStringLiteral("after it ") + source.endingTransport());
        }
    });

    source.syncTo(QStringLiteral("file"), QStringLiteral("a"));
    // The modbus exchange runs completely inside the handler for file. Afterwards the name is
    // "file" again, so the source has to restore the outer name after a nested end and not just
    // clear it.
    QCOMPARE(enders, (QStringList { "file ok", "modbus ok", "after it file" }));
    QCOMPARE(source.endingTransport(), QString());
    QCOMPARE(source.property("endingTransport"), QVariant(QString()));

    enders.clear();
    // Emitted without a transport behind it, the signal must not carry a name left over from the
    // earlier exchanges.
    Q_EMIT source.syncEnd(false);
    QCOMPARE(enders, QStringList { " failed" });
}

// The first column is a small command that the test takes apart: the text after "syncStop " is the
// source id, and the other words name the method to call.
void tst_DataSource::stopsAreAnnounced_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("stopped");

    QTest::newRow("syncStop of all") << "syncStop" << QStringList { "dui", "modbus" };
    QTest::newRow("syncStop of one") << "syncStop modbus" << QStringList { "modbus" };
    // An id without a transport stops nothing, so no stop is announced for it.
    QTest::newRow("syncStop of none there") << "syncStop file" << QStringList();
    QTest::newRow("suspend") << "suspend" << QStringList { "dui", "modbus" };
    QTest::newRow("clear") << "clear" << QStringList { "dui", "modbus" };
    // The transports told are those of the old description, dui among them, although the new one
    // names modbus alone.
    QTest::newRow("a new description") << "loadFromObj" << QStringList { "dui", "modbus" };
}

// Whatever a stopped transport had not finished ends without syncEnd: the stop is told.
void tst_DataSource::stopsAreAnnounced()
{
    QFETCH(QString, how);
    QFETCH(QStringList, stopped);

    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus"), QStringLiteral("dui") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"modbus": {}, "dui": {}}}]})")));
    QStringList heard;
    connect(&source, &DataSource::syncStopped, this, [&](const QString &id) {
        // Told once every transport named is stopped.
        QCOMPARE(log.filter(QStringLiteral("syncStop")).size(), stopped.size());
        heard.append(id);
    });
    QSignalSpy ends(&source, &DataSource::syncEnd);

    if (how == QLatin1String("syncStop"))
        source.syncStop();
    else if (how.startsWith(QLatin1String("syncStop "))) {
        if (how.endsWith(QLatin1String("file")))
            QTest::ignoreMessage(QtWarningMsg, "Visitor with name filedoesn't exist");
        // "syncStop " has 9 characters, so mid(9) leaves the source id.
        source.syncStop(how.mid(9));
    } else if (how == QLatin1String("suspend"))
        source.suspend();
    else if (how == QLatin1String("clear"))
        source.clear();
    else
        QVERIFY(source.loadFromObj(json(R"({"data": [{"name": "b", "type": "ushort", "source": {"modbus": {}}}]})")));
    QCOMPARE(heard, stopped);
    // A stop is not an end: whoever waits for syncEnd has to listen to syncStopped as well.
    QCOMPARE(ends.count(), 0);
}

// The second column is the text that gets hashed: the values of the selected variables joined
// without separators, in sorted order. For everything that is 0.5, 1, x and 2, hence "0.51x2".
void tst_DataSource::calcHash_data()
{
    QTest::addColumn<QVariant>("groupOrVarNames");
    QTest::addColumn<QString>("text");

    QTest::newRow("everything") << QVariant() << "0.51x2";
    // Selects nothing, so the digest is that of an empty text, not of all the values.
    QTest::newRow("empty list") << QVariant(QVariantList()) << "";
    QTest::newRow("group and name") << QVariant(QStringLiteral("Main")) << "1x2";
    // A lone number is taken by its text, so 5 selects the variable "5", whose value is 0.5. A
    // number inside a list passed to sync() selects nothing.
    QTest::newRow("a number's text") << QVariant(5) << "0.5";
    // Naming a variable twice puts its value in twice: 1 and 1 give "11".
    QTest::newRow("twice") << QVariant(QStringList { "a", "a" }) << "11";
    QTest::newRow("nothing matches") << QVariant(QStringLiteral("z")) << "";
}

void tst_DataSource::calcHash()
{
    QFETCH(QVariant, groupOrVarNames);
    QFETCH(QString, text);

    DataSource source;
    QVERIFY(source.appendFromObj(json(kSelection)));
    const QString digest = md5(text);
    // The digest is also written to the debug output, so the expected line can be worked out
    // before the call.
    QTest::ignoreMessage(QtDebugMsg, qPrintable("DataSource::calcHash " + digest));
    QCOMPARE(source.calcHash(groupOrVarNames), digest);
}

// The variables a write would send, as a sync selects them, asked whether one of them was
// given a value it could not hold.
void tst_DataSource::refusal_data()
{
    QTest::addColumn<QVariant>("groupOrVarNames");
    QTest::addColumn<QString>("refusal");

    // 70000 lies above 65535, the largest ushort. The text names the variable, the value refused
    // and the range allowed.
    const QString why = QStringLiteral("a: 70000 не помещается в тип ushort: допустимо от 0 до 65535");
    QTest::newRow("everything") << QVariant() << why;
    QTest::newRow("its group") << QVariant(QStringLiteral("Main")) << why;
    QTest::newRow("its name in a list") << QVariant(QStringList { "5", "a" }) << why;
    // Variable a is in group Main, so a write of Aux would not send it and has nothing to complain
    // of.
    QTest::newRow("another group") << QVariant(QStringLiteral("Aux")) << QString();
    QTest::newRow("nothing matches") << QVariant(QStringLiteral("z")) << QString();
}

void tst_DataSource::refusal()
{
    QFETCH(QVariant, groupOrVarNames);
    QFETCH(QString, refusal);

    DataSource source;
    QVERIFY(source.appendFromObj(json(kSelection)));
    QCOMPARE(source.refusal(groupOrVarNames), QString());
    QTest::ignoreMessage(QtWarningMsg, "Variable a refuses the value 70000 outside its type ushort");
    source.variable(QStringLiteral("a"))->setValue(70000);
    // The refusal is remembered after setValue() returns, so a page can ask for it just before it
    // writes.
    QCOMPARE(source.refusal(groupOrVarNames), refusal);
    // A value that fits takes the refusal away again.
    source.variable(QStringLiteral("a"))->setValue(7);
    QCOMPARE(source.refusal(groupOrVarNames), QString());
}

// Removal goes by name alone, so entries need neither type nor source. Unknown or empty names and
// elements that are no objects are passed over instead of refusing the whole call.
void tst_DataSource::removeFromObj()
{
    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus") }, &log);
    QVERIFY(source.appendFromObj(json(kSelection)));
    QPointer<Variable> a = source.variable(QStringLiteral("a"));
    QSignalSpy changes(&source, &DataSource::dataChanged);
    QSignalSpy aValue(a.data(), &Variable::valueChangeSignal);

    // Neither an empty object nor an empty array means "everything"; clear() does that.
    source.removeFromObj({});
    source.removeFromObj(json(R"({"data": []})"));
    QCOMPARE(source.variables().size(), 4);

    source.removeFromObj(json(R"({"data": [{"name": "a"}, {"name": "missing"}, {"name": ""}, 3, {}]})"));
    QCOMPARE(names(source), (QStringList { "5", "b", "Main" }));
    // The variable is out of the source at once but is deleted later, so code that still holds it
    // does not crash within the same call.
    QVERIFY(a);
    // In the time until its deletion the variable must be cut off: neither the source nor a
    // listener on the variable itself hears of a change.
    Q_EMIT a->valueChange(1);
    a->setValue(42);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(aValue.count(), 0);
    flushDeferredDeletes();
    QVERIFY(!a);
    // The variables left still use modbus, so the transport has to survive the removal of a.
    QVERIFY(source.getTransport(QStringLiteral("modbus")).isValid());
}

// Transports are stopped first, then the source forgets them and the variables.
void tst_DataSource::clearStopsAndRemovesEverything()
{
    QStringList log;
    DataSource source;
    RecordingTransport::install(&source, { QStringLiteral("modbus"), QStringLiteral("dui") }, &log);
    QVERIFY(source.appendFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"modbus": {}, "dui": {}}}]})")));
    // QPointer turns null when its object is deleted, which shows below that the objects are
    // really gone and not just out of the lists.
    QPointer<QObject> modbus = source.getTransport(QStringLiteral("modbus")).value<QObject *>();
    QPointer<Variable> a = source.variable(QStringLiteral("a"));

    source.clear();
    QCOMPARE(log, (QStringList { "dui syncStop", "modbus syncStop" }));
    QVERIFY(source.variables().isEmpty());
    QVERIFY(!source.getTransport(QStringLiteral("modbus")).isValid());
    // Lookups already fail before this point; the objects themselves are sure to be gone only
    // after the pending deletions have run.
    flushDeferredDeletes();
    QVERIFY(!modbus);
    QVERIFY(!a);
}

// Loading replaces where appending adds: the old variables go, and the transport under the same
// key is a new object, so no state of the old one carries over.
void tst_DataSource::loadFromObjReplaces()
{
    DataSource source;
    QVERIFY(source.loadFromObj(json(R"({"data": [{"name": "a", "type": "ushort", "source": {"File": {}}}]})")));
    QObject *firstFile = source.transport(QStringLiteral("file"));
    QVERIFY(source.loadFromObj(json(R"({"data": [{"name": "b", "type": "ushort", "source": {"File": {}}}]})")));
    QCOMPARE(names(source), QStringList { "b" });
    QVERIFY(source.transport(QStringLiteral("file")) != firstFile);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Data description refused")));
    // Entry c has neither type nor source. The refusal comes after the old content was cleared, so
    // a failed load leaves the source empty and does not bring b back.
    QVERIFY(!source.loadFromObj(json(R"({"data": [{"name": "c"}]})")));
    QVERIFY(source.variables().isEmpty());
    QVERIFY(!source.getTransport(QStringLiteral("file")).isValid());
}

// The pages hand over script objects and arrays; the same rules hold for them.
void tst_DataSource::pagesCallFromScript()
{
    QStringList log;
    QJSEngine engine;
    // With a parent, the object belongs to C++ and the script engine's garbage collector leaves it
    // alone. The log is declared before the engine, so it is still there when the engine destroys
    // the source and its transports.
    auto *source = new DataSource(&engine);
    RecordingTransport::install(source, { QStringLiteral("modbus") }, &log);
    engine.globalObject().setProperty(QStringLiteral("DATA"), engine.newQObject(source));

    const QJSValue result = engine.evaluate(QStringLiteral(R"(
        var ok = DATA.loadFromObj({info: {}, data: [
            {name: "t", group: "Main", type: "float", value: 21.5, min: -40, source: {modbus: {register: 1}}},
            {name: "n", group: "Main", type: "ushort", value: 3, source: {modbus: {}}}]});
        var ends = 0;
        DATA.syncEnd.connect(function(ok) { ends++; });
        DATA.syncFrom(["modbus"], ["Main"]);
        DATA.syncTo("modbus", "t");
        DATA.vars.n.value = 7.6;
        [ok, ends, DATA.varList.length, DATA.getTransport("Modbus") === undefined,
         DATA.variable("t").getRangeValue().min, DATA.variable("n").value,
         DATA.calcHash([]), DATA.variable("missing") === null,
         DATA.variable("t").getProperty("nothing") === undefined]
    )"));
    // An exception in the script would otherwise show up only as odd values in the comparisons
    // below.
    QVERIFY2(!result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.property(0).toBool(), true);
    // Both synchronisations ended inside their calls, so the script has counted them by the time
    // it builds its result.
    QCOMPARE(result.property(1).toInt(), 2);
    QCOMPARE(result.property(2).toInt(), 2);
    // An unknown transport reaches the script as undefined, since it is an invalid variant, while
    // an unknown variable, a null pointer, arrives as null.
    QCOMPARE(result.property(3).toBool(), true);
    QCOMPARE(result.property(4).toNumber(), -40.0);
    // The page assigned 7.6 to a ushort, and the value is rounded to 8, not cut to 7.
    QCOMPARE(result.property(5).toInt(), 8);
    QCOMPARE(result.property(6).toString(), md5(QString()));
    QCOMPARE(result.property(7).toBool(), true);
    QCOMPARE(result.property(8).toBool(), true);
    // The names come sorted, n before t, although the description gave t first. Script arrays and
    // plain texts select in the same way.
    QCOMPARE(log, (QStringList { "modbus sync from n,t", "modbus sync to t" }));
}

QTEST_GUILESS_MAIN(tst_DataSource)
#include "tst_datasource.moc"
