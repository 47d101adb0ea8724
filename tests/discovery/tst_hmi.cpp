// The HMI of the device object: its state and watchdog, screens and the values they wait
// for, the heartbeat, and the trigger expressions evaluated in the pages' engine.
#include "device.h"
#include "fakeduitransport.h"
#include "scriptguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

namespace {
// Returns the whole file. A missing file aborts the program, because an empty result would look
// like an empty description and make later checks fail for the wrong reason. DUI_FIXTURES has to
// be a string literal, since it is joined with "/" at compile time.
QByteArray fixture(const QString &name)
{
    QFile file(QStringLiteral(DUI_FIXTURES "/") + name);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return file.readAll();
}

// Reaches setHmiState by name through the meta-object system, so that method must stay a slot or
// invokable with this argument type. In the same thread the call is direct and the state is set on
// return. A failed QVERIFY leaves just this helper; the calling test is marked as failed but goes
// on.
void setState(Device *device, Device::HMIState state)
{
    QVERIFY(QMetaObject::invokeMethod(device, "setHmiState", Q_ARG(Device::HMIState, state)));
}

// Finds the watchdog as the one QTimer directly below the device and gives null for none or
// several. A second direct timer child in Device would therefore break the tests that use this;
// timers of nested objects do not count.
QTimer *watchdogOf(Device *device)
{
    const auto timers = device->findChildren<QTimer *>(QString(), Qt::FindDirectChildrenOnly);
    return timers.size() == 1 ? timers.first() : nullptr;
}

// What a transport does when a value arrives from the device.
void arrive(Device *device, const QString &name, const QVariant &value)
{
    // An unknown name stops here, before the null variable is used.
    Variable *variable = device->hmiVariable(name);
    QVERIFY2(variable, qPrintable(name));
    // The value is stored before the signal goes out, because listeners such as triggers read it
    // back from the variable.
    variable->setValue(value);
    Q_EMIT variable->valueChange(value);
}
} // namespace

class tst_Hmi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void watchdogIntervals_data();
    void watchdogIntervals();
    void sameStateKeepsTheWatchdog();
    void readyAgainStopsTheWatchdog();
    void everyChangeEmitsBoth();
    void watchdogGivesConnectTimeout_data();
    void watchdogGivesConnectTimeout();
    void screens();
    void preview();
    void heartbeat_data();
    void heartbeat();

    void triggers();
    void triggerFollowsItsEntry();
    void triggerBindsInPages();
    void triggerWithoutEngine();
    void busyTriggersAreInterrupted();
    void newDescriptionReleasesTriggers();

private:
    // A device shown to a pages' engine, with the fixture's entry 1 loaded.
    Device *shownDevice(QQmlEngine *engine);
};

// Builds the device in the order the triggers depend on: first the link to the engine, then the
// description, then the entry. The device belongs to the test object and not to the engine, so
// each test deletes it itself while its local engine still exists.
Device *tst_Hmi::shownDevice(QQmlEngine *engine)
{
    auto *device = new Device(QStringLiteral("dev-1"), this);
    // Keeps the JavaScript garbage collector from deleting an object that the test owns.
    QQmlEngine::setObjectOwnership(device, QQmlEngine::CppOwnership);
    engine->rootContext()->setContextProperty(QStringLiteral("device"), device);
    // A global that exists in this engine alone. A trigger that can read it has been evaluated in
    // the pages' engine and not in a private one.
    engine->globalObject().setProperty(QStringLiteral("pageMarker"), QStringLiteral("the pages' engine"));
    // The returned wrapper is not needed; making it ties the device to this engine.
    // triggerWithoutEngine() shows what a trigger gives when this step is left out.
    engine->newQObject(device);
    // Loading the description already compiles and runs its triggers, so the engine must be known
    // by now.
    device->setDUIProject(fixture(QStringLiteral("solution.json")));
    device->writeHmiIndex(1);
    return device;
}

void tst_Hmi::watchdogIntervals_data()
{
    QTest::addColumn<Device::HMIState>("state");
    QTest::addColumn<int>("interval");
    // Intervals are in milliseconds. Just the two states that wait for the device have one; -1
    // marks states in which the watchdog must stand still.
    QTest::newRow("Connecting") << Device::Connecting << 16000;
    QTest::newRow("Loading") << Device::Loading << 121000;
    QTest::newRow("ConnectTimeout") << Device::ConnectTimeout << -1;
    QTest::newRow("Ready") << Device::Ready << -1;
    QTest::newRow("ReadyButEmpty") << Device::ReadyButEmpty << -1;
    QTest::newRow("RepairedRequired") << Device::RepairedRequired << -1;
}

void tst_Hmi::watchdogIntervals()
{
    QFETCH(Device::HMIState, state);
    QFETCH(int, interval);
    Device device;
    QTimer *watchdog = watchdogOf(&device);
    QVERIFY(watchdog);
    QVERIFY(watchdog->isSingleShot());
    QVERIFY(!watchdog->isActive());

    setState(&device, state);
    QCOMPARE(device.hmiState(), state);
    // Entering a state with an interval starts the timer, and any other state must leave it
    // stopped.
    QCOMPARE(watchdog->isActive(), interval > 0);
    if (interval > 0)
        QCOMPARE(watchdog->interval(), interval);
}

void tst_Hmi::sameStateKeepsTheWatchdog()
{
    Device device;
    // The first number is for Connecting, the second for Loading.
    device.setWatchdogIntervals({ 1000, 20000 });
    QTimer *watchdog = watchdogOf(&device);
    QSignalSpy states(&device, &Device::hmiStateChanged);
    setState(&device, Device::Connecting);
    QElapsedTimer elapsed;
    elapsed.start();
    // Lets the event loop run for 300 ms so that the watchdog has visibly counted down.
    QTRY_VERIFY(elapsed.elapsed() >= 300);

    setState(&device, Device::Connecting);
    // Setting the current state again emits nothing and must not extend the deadline, or a device
    // that keeps reporting Connecting would never time out.
    QCOMPARE(states.count(), 1);
    // After 300 of 1000 ms about 700 remain, or 750 if the coarse timer runs 5% long. A restarted
    // timer would show about 1000, so the limit of 850 separates the two cases.
    QVERIFY(watchdog->isActive());
    // Not restarted: clearly less than the whole interval (with its coarse slack) is left.
    QVERIFY2(watchdog->remainingTime() < 850, qPrintable(QString::number(watchdog->remainingTime())));
}

void tst_Hmi::readyAgainStopsTheWatchdog()
{
    Device device;
    setState(&device, Device::Ready);
    QTimer *watchdog = watchdogOf(&device);
    // Started by hand, since the Ready state leaves the watchdog off. Setting Ready once more must
    // stop it although the state does not change and no signal is sent, so the check for an equal
    // state cannot simply return at the top.
    watchdog->start(5000);
    QSignalSpy states(&device, &Device::hmiStateChanged);
    QSignalSpy online(&device, &Device::onlineChanged);
    setState(&device, Device::Ready);
    QVERIFY(!watchdog->isActive());
    QCOMPARE(states.count(), 0);
    QCOMPARE(online.count(), 0);
}

void tst_Hmi::everyChangeEmitsBoth()
{
    Device device;
    QStringList order;
    connect(&device, &Device::hmiStateChanged, this, [&] { order << QStringLiteral("state"); });
    connect(&device, &Device::onlineChanged, this, [&] { order << QStringLiteral("online"); });
    // Each state differs from the one before it, so five changes with two signals each give the 10
    // entries checked below.
    for (Device::HMIState state : { Device::Connecting, Device::Loading, Device::Ready, Device::ConnectTimeout,
                                    Device::InitializationRequired })
        setState(&device, state);
    QCOMPARE(order.size(), 10);
    // The pairs show the order: hmiStateChanged first, then onlineChanged, and that for every
    // change, whether or not the device was online before.
    for (int i = 0; i < order.size(); i += 2)
        QCOMPARE(order.mid(i, 2), (QStringList{ QStringLiteral("state"), QStringLiteral("online") }));
}

void tst_Hmi::watchdogGivesConnectTimeout_data()
{
    QTest::addColumn<Device::HMIState>("state");
    QTest::newRow("Connecting") << Device::Connecting;
    QTest::newRow("Loading") << Device::Loading;
}

void tst_Hmi::watchdogGivesConnectTimeout()
{
    QFETCH(Device::HMIState, state);
    Device device;
    // 40 ms for Connecting and 60 ms for Loading, so the real 16 and 121 seconds need not pass.
    device.setWatchdogIntervals({ 40, 60 });
    setState(&device, state);
    QTRY_COMPARE(device.hmiState(), Device::ConnectTimeout);
}

void tst_Hmi::screens()
{
    QQmlEngine engine;
    Device *device = shownDevice(&engine);
    QSignalSpy waiting(device, &Device::hmiScreenWaitingValuesChanged);

    // Opening a screen returns its description and at the same time sets the list of variables
    // that have no value yet.
    const QJsonObject screen = device->openHMIScreen(QStringLiteral("main"));
    QCOMPARE(screen.value(QLatin1String("caption")).toString(), QStringLiteral("Главный"));
    QCOMPARE(screen.value(QLatin1String("footer")).toArray().size(), 1);
    QCOMPARE(device->hmiScreenWaitingValues(),
             (QJsonArray{ QStringLiteral("a0"), QStringLiteral("b1"), QStringLiteral("missing") }));
    // The complete list is announced once, not name by name.
    QCOMPARE(waiting.count(), 1);

    // Names leave the list as their variables become valid; a name the source lacks stays.
    arrive(device, QStringLiteral("a0"), 1);
    QCOMPARE(device->hmiScreenWaitingValues(), (QJsonArray{ QStringLiteral("b1"), QStringLiteral("missing") }));
    // Temp is not on the list, so its value changes nothing: the count of 2 is the opening plus
    // the arrival of a0.
    arrive(device, QStringLiteral("Temp"), 1);
    QCOMPARE(waiting.count(), 2);
    arrive(device, QStringLiteral("b1"), 1);
    QCOMPARE(device->hmiScreenWaitingValues(), (QJsonArray{ QStringLiteral("missing") }));

    // The new screen replaces the list. This one waits for nothing, so what was left over from the
    // main screen must be gone.
    QVERIFY(device->openHMIScreen(QStringLiteral("plain")).contains(QLatin1String("caption")));
    QVERIFY(device->hmiScreenWaitingValues().isEmpty());
    QVERIFY(device->openHMIScreen(QStringLiteral("nowhere")).isEmpty());

    // Opened again once everything arrived, the main screen waits only for the missing one.
    QCOMPARE(device->openHMIScreen(QStringLiteral("main")).value(QLatin1String("caption")).toString(),
             QStringLiteral("Главный"));
    QCOMPARE(device->hmiScreenWaitingValues(), (QJsonArray{ QStringLiteral("missing") }));

    // Screens belong to the entry shown.
    device->writeHmiIndex(2);
    QVERIFY(device->openHMIScreen(QStringLiteral("main")).isEmpty());
    delete device;
}

void tst_Hmi::preview()
{
    QQmlEngine engine;
    Device *device = shownDevice(&engine);
    QCOMPARE(device->hmiPreview().value(QLatin1String("content")).toArray().size(), 3);
    // The preview has its own waiting list, filled without any screen being opened. It shrinks on
    // arrivals in the same way, in whatever order they come.
    QCOMPARE(device->hmiPreviewWaitingValues(), (QJsonArray{ QStringLiteral("a0"), QStringLiteral("b1") }));
    QSignalSpy previews(device, &Device::hmiPreviewWaitingValuesChanged);
    arrive(device, QStringLiteral("b1"), 7);
    QCOMPARE(device->hmiPreviewWaitingValues(), (QJsonArray{ QStringLiteral("a0") }));
    arrive(device, QStringLiteral("a0"), 7);
    QVERIFY(device->hmiPreviewWaitingValues().isEmpty());
    QCOMPARE(previews.count(), 2);
    delete device;
}

void tst_Hmi::heartbeat_data()
{
    QTest::addColumn<Device::HMIState>("state");
    QTest::addColumn<QString>("connectionUid");
    QTest::addColumn<bool>("viable");
    QTest::addColumn<QString>("type");
    // The states seen during the heartbeat, in order. An empty list means that the state must not
    // move at all.
    QTest::addColumn<QList<int>>("states");

    const QString uid = QStringLiteral("dev-1");
    const QString wifi = QStringLiteral("wifi");
    // A heartbeat for another device is ignored: neither the loss nor the connection type is taken
    // over.
    QTest::newRow("other uid") << Device::Ready << QStringLiteral("dev-2") << false << QString() << QList<int>{};
    QTest::newRow("viable") << Device::Ready << uid << true << wifi << QList<int>{};
    // Losing the connection in Ready, Loading or ReadyButEmpty restarts the device, which without
    // an answering program ends in ConnectTimeout.
    QTest::newRow("lost in Ready") << Device::Ready << uid << false << wifi
                                   << QList<int>{ Device::InitializationRequired, Device::ConnectTimeout };
    QTest::newRow("lost in Loading") << Device::Loading << uid << false << wifi
                                     << QList<int>{ Device::InitializationRequired, Device::ConnectTimeout };
    QTest::newRow("lost in ReadyButEmpty") << Device::ReadyButEmpty << uid << false << wifi
                                           << QList<int>{ Device::InitializationRequired, Device::ConnectTimeout };
    // While connecting, or after a time-out, there is nothing to restart. The connection type is
    // stored all the same.
    QTest::newRow("lost in Connecting") << Device::Connecting << uid << false << wifi << QList<int>{};
    QTest::newRow("lost in ConnectTimeout") << Device::ConnectTimeout << uid << false << wifi << QList<int>{};
}

void tst_Hmi::heartbeat()
{
    QFETCH(Device::HMIState, state);
    QFETCH(QString, connectionUid);
    QFETCH(bool, viable);
    QFETCH(QString, type);
    QFETCH(QList<int>, states);

    Device device(QStringLiteral("dev-1"));
    // A device that never tells its program: the restart alone is seen.
    FakeDuiScript script;
    FakeDuiTransport::install(device.dataSource(), &script);
    // Set before the recorder is connected, so the starting state does not show up in the list.
    setState(&device, state);
    QList<int> seen;
    connect(&device, &Device::hmiStateChanged, this, [&] { seen << device.hmiState(); });
    // Announced for this one row alone, because an expected message that does not come fails the
    // test.
    if (connectionUid != device.uid())
        QTest::ignoreMessage(QtWarningMsg, "Device::onHeartbeat not equals uids dev-2 dev-1");
    // The type sent is "wifi" in every row; the column holds what the device should report
    // afterwards.
    QVERIFY(QMetaObject::invokeMethod(&device, "onHeartbeat", Q_ARG(QString, connectionUid), Q_ARG(bool, viable),
                                      Q_ARG(QString, QStringLiteral("wifi"))));
    QCOMPARE(device.connectionType(), type);
    QCOMPARE(seen, states);
}

void tst_Hmi::triggers()
{
    QQmlEngine engine;
    // Must be announced before the device is set up, since the broken expression is compiled while
    // the description loads.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ошибка компиляции кода javascript 1 : SyntaxError")));
    Device *device = shownDevice(&engine);

    HmiTrigger *bit = device->hmiTrigger(QStringLiteral("expressions/1"));
    HmiTrigger *twice = device->hmiTrigger(QStringLiteral("expressions/2"));
    HmiTrigger *capital = device->hmiTrigger(QStringLiteral("expressions/3"));
    HmiTrigger *empty = device->hmiTrigger(QStringLiteral("expressions/4"));
    HmiTrigger *broken = device->hmiTrigger(QStringLiteral("expressions/5"));
    HmiTrigger *throwing = device->hmiTrigger(QStringLiteral("expressions/6"));
    HmiTrigger *quoted = device->hmiTrigger(QStringLiteral("expressions/7"));
    HmiTrigger *page = device->hmiTrigger(QStringLiteral("expressions/8"));
    for (HmiTrigger *trigger : { bit, twice, capital, empty, broken, throwing, quoted, page })
        QVERIFY(trigger);
    QCOMPARE(bit->parent(), device);
    // An unknown key gives null, not an empty trigger.
    QVERIFY(!device->hmiTrigger(QStringLiteral("expressions/9")));

    QCOMPARE(empty->result().toInt(), 0);
    // The two failures stay distinguishable: an expression that does not compile has an undefined
    // result, while one that throws at run time yields an error value.
    QVERIFY(broken->result().isUndefined());
    QVERIFY(throwing->result().isError());
    // Only DATA.variable with double quotes becomes a read of the device.
    QVERIFY(quoted->result().isError());
    QCOMPARE(page->result().toString(), QStringLiteral("the pages' engine"));
    QCOMPARE(bit->result().toBool(), false);

    QSignalSpy bitChanges(bit, &HmiTrigger::resultChanged);
    QSignalSpy twiceChanges(twice, &HmiTrigger::resultChanged);
    QSignalSpy capitalChanges(capital, &HmiTrigger::resultChanged);
    arrive(device, QStringLiteral("a0"), 3);
    QCOMPARE(bit->result().toBool(), true);
    QCOMPARE(bitChanges.count(), 1);
    QCOMPARE(twice->result().toInt(), 6);
    // One arrival is announced twice here, so a listener on resultChanged must cope with repeated
    // signals that carry the same value.
    QCOMPARE(twiceChanges.count(), 2);

    // A name outside 0-9, a-f is read but not followed: the result waits for a calculation.
    arrive(device, QStringLiteral("Temp"), 21);
    QCOMPARE(capitalChanges.count(), 0);
    QVERIFY(capital->result().isNull() || capital->result().toInt() == 0);
    // calculate() returns the trigger itself, so the result can be read in one expression. With
    // Temp at 21 that is 42.
    QCOMPARE(capital->calculate(), capital);
    QCOMPARE(capital->result().toInt(), 42);
    QCOMPARE(capitalChanges.count(), 1);

    // A calculation with an unchanged result is announced all the same.
    bit->calculate();
    QCOMPARE(bitChanges.count(), 2);
    QVERIFY(broken->calculate()->result().isUndefined());

    // A trigger made from text is calculated at once, sees the same context as the pages and
    // belongs to the device.
    HmiTrigger *made = device->createHmiTrigger(QStringLiteral("device.uid + '!'"));
    QCOMPARE(made->result().toString(), QStringLiteral("dev-1!"));
    QCOMPARE(made->parent(), device);
    QCOMPARE(device->createHmiTrigger(QString())->result().toInt(), 0);
    delete device;
}

void tst_Hmi::triggerFollowsItsEntry()
{
    QQmlEngine engine;
    Device *device = shownDevice(&engine);
    HmiTrigger *first = device->hmiTrigger(QStringLiteral("expressions/1"));
    device->writeHmiIndex(2);
    // The same key names a different trigger in each entry, so a pointer fetched before
    // writeHmiIndex() must be fetched again afterwards.
    HmiTrigger *second = device->hmiTrigger(QStringLiteral("expressions/1"));
    QVERIFY(second && second != first);
    QCOMPARE(second->result().toString(), QStringLiteral("entry 2"));
    // The key exists in entry 1 only; triggers of the entry left behind are no longer found.
    QVERIFY(!device->hmiTrigger(QStringLiteral("expressions/2")));

    // Back on entry 1 its triggers are made anew under the same keys.
    device->writeHmiIndex(1);
    HmiTrigger *again = device->hmiTrigger(QStringLiteral("expressions/1"));
    // The first trigger still exists, so its address cannot have been reused and the comparison is
    // meaningful. It is let go when a new description is loaded, as
    // newDescriptionReleasesTriggers() shows.
    QVERIFY(again && again != first);
    // The replaced ones stay children of the device.
    QCOMPARE(first->parent(), device);
    delete device;
}

void tst_Hmi::triggerBindsInPages()
{
    QQmlEngine engine;
    Device *device = shownDevice(&engine);
    // Registered without the possibility to create one, just so that the page can use the enum
    // value CloudDevice.Ready.
    qmlRegisterUncreatableType<Device>("Brantel", 1, 0, "CloudDevice", QString());
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Brantel\n"
                      "QtObject {\n"
                      "    property var bit: device.hmiTrigger(\"expressions/1\").result\n"
                      "    property int state: device.hmiState\n"
                      "    property bool ready: device.hmiState === CloudDevice.Ready\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> page(component.create());
    QVERIFY2(page, qPrintable(component.errorString()));
    QCOMPARE(page->property("bit").toBool(), false);
    QCOMPARE(page->property("state").toInt(), int(Device::Ready));
    // The odd 5 gives true and the even 4 gives false again, so the binding follows resultChanged
    // in both directions without asking for a calculation.
    arrive(device, QStringLiteral("a0"), 5);
    QCOMPARE(page->property("bit").toBool(), true);
    arrive(device, QStringLiteral("a0"), 4);
    QCOMPARE(page->property("bit").toBool(), false);
    // The page goes first, so that no binding is left to read a device that has been deleted.
    page.reset();
    delete device;
}

void tst_Hmi::triggerWithoutEngine()
{
    Device device;
    QTest::ignoreMessage(QtWarningMsg, "Ошибка связки с JS engine");
    // Without an engine the trigger is still created and merely has an undefined result, so
    // callers need no null check.
    HmiTrigger *trigger = device.createHmiTrigger(QStringLiteral("1 + 1"));
    QVERIFY(trigger->result().isUndefined());
}

// A trigger that never ends is stopped after the limit and logged by its id; the device,
// its other triggers and the engine go on.
void tst_Hmi::busyTriggersAreInterrupted()
{
    QQmlEngine engine;
    auto *device = new Device(QStringLiteral("dev-1"), this);
    QQmlEngine::setObjectOwnership(device, QQmlEngine::CppOwnership);
    engine.newQObject(device);
    // Accepts either of the two looping triggers, because the order in which they run is left
    // open. It is announced twice, once for each.
    const QRegularExpression interrupted(
            QStringLiteral("^Script stopped: one run kept the program busy for 1500 ms: trigger expressions/(atonce|escape)$"));
    QTest::ignoreMessage(QtWarningMsg, interrupted);
    QTest::ignoreMessage(QtWarningMsg, interrupted);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ошибка компиляции кода javascript")));
    QElapsedTimer clock;
    clock.start();
    // The clock covers the loading alone. Two runs of 1500 ms must take at least 2800 ms with 100
    // ms of tolerance each; the upper bound of 30 s catches a limit that does not work.
    device->setDUIProject(fixture(QStringLiteral("busyscripts.json")));
    // Two runs of the real limit each, a second or two.
    QVERIFY2(clock.elapsed() >= 2 * 1400 && clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(device->hmiState(), Device::Ready);
    // An interrupted run leaves an error value. The device still reaches Ready, and the trigger
    // next to it is calculated as usual.
    QVERIFY(device->hmiTrigger(QStringLiteral("expressions/atonce"))->result().isError());
    QCOMPARE(device->hmiTrigger(QStringLiteral("expressions/sum"))->result().toInt(), 2);
    HmiTrigger *later = device->hmiTrigger(QStringLiteral("expressions/later"));
    QCOMPARE(later->result().toInt(), 0);

    // A run that starts looping on a later value is interrupted in its turn.
    ScriptGuard::setLimit(200);
    // It names a0 twice, so it runs twice on each change.
    QTest::ignoreMessage(QtWarningMsg, "Script stopped: one run kept the program busy for 200 ms: trigger expressions/later");
    QTest::ignoreMessage(QtWarningMsg, "Script stopped: one run kept the program busy for 200 ms: trigger expressions/later");
    arrive(device, QStringLiteral("a0"), 7);
    QVERIFY(later->result().isError());
    // The same trigger recovers: 7 sends it into the loop, and 3 lets it finish with the result 3.
    arrive(device, QStringLiteral("a0"), 3);
    // The limit is not tied to this device, so 200 ms would carry over into later tests. It is
    // reset after the last arrival.
    ScriptGuard::setLimit(-1);
    QCOMPARE(later->result().toInt(), 3);
    // An engine that was still marked as interrupted would return an error here instead of 42.
    QCOMPARE(engine.evaluate(QStringLiteral("6 * 7")).toInt(), 42);
    delete device;
}

// Every description brings its triggers; those of the one before are let go, so that a
// long session of opened files does not recalculate ever more of them.
void tst_Hmi::newDescriptionReleasesTriggers()
{
    QQmlEngine engine;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Ошибка компиляции кода javascript")));
    Device *device = shownDevice(&engine);
    // A QPointer, because the object is expected to disappear during the test.
    QPointer<HmiTrigger> old = device->hmiTrigger(QStringLiteral("expressions/1"));
    QVERIFY(old);
    QSignalSpy oldChanges(old.data(), &HmiTrigger::resultChanged);
    const QByteArray other = "{\"version\": 1, \"hmi\": {\"-2\": {\"ui\": {\"triggers\": "
                             "{\"expressions/1\": {\"expression\": \"DATA.variable(\\\"a0\\\").value * 10\"}}}}}}";
    // Twenty loads in a row, so triggers that pile up would be plain to see in the count at the
    // end.
    for (int i = 0; i < 20; ++i)
        device->setDUIProject(other);
    // Nothing of the first description answers any more.
    arrive(device, QStringLiteral("a0"), 5);
    // The old trigger is cut off from its variable as soon as the new description is there, even
    // before it is deleted.
    QCOMPARE(oldChanges.count(), 0);
    // 5 * 10 from the new expression under the old key.
    QCOMPARE(device->hmiTrigger(QStringLiteral("expressions/1"))->result().toInt(), 50);
    // No event loop runs inside the test, so the deferred deletions are carried out by hand.
    // Without this the old triggers would still count as children.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!old);
    // Of all the descriptions loaded, just the one trigger of the last is left.
    QCOMPARE(device->findChildren<HmiTrigger *>().size(), 1);
    delete device;
}

// A QCoreApplication is enough for the QML engine used here, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_Hmi)
#include "tst_hmi.moc"
