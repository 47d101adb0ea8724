#include "processstatus.h"
#include "scriptguard.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QCoreApplication>
#include <QLoggingCategory>
#include <QQmlEngine>
#include <QSignalSpy>
#include <QThread>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#if defined(Q_OS_LINUX)
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// A "kB" line of /proc/self/status, in MiB.
double statusMiB(const char *key)
{
    return double(processStatusKiB(key)) / 1024.0;
}

// How long the thread has waited for a core, in milliseconds (the kernel's run delay; 0 where
// it is not told).
double waitedMs()
{
    QFile stat(QStringLiteral("/proc/thread-self/schedstat"));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = stat.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields.at(1).toDouble() / 1e6 : 0;
}

// The thread's own time in milliseconds, as the guard's window counts it: the clock's, less
// what the thread waited for a core.
double ownMs(const QElapsedTimer &wall)
{
    return double(wall.nsecsElapsed()) / 1e6 - waitedMs();
}

// What a row that bounds a run's length says where it fails: a machine that kept the thread
// from its core for long inside the runs moved the guard's window on (such waits count as the
// thread's own time), which the bound does not allow for.
QString runOf(double ms, double waitedFrom)
{
    return QStringLiteral("a run of %1 ms; the thread waited %2 ms for a core meanwhile")
            .arg(ms)
            .arg(waitedMs() - waitedFrom);
}

// A row of a table whose rows run twice, the second time where the guard does not write the
// flags and the script counts its checks.
QTestData &newRow(const char *tag, bool counted)
{
    return QTest::newRow(counted ? qPrintable(QStringLiteral("%1, counted").arg(QLatin1String(tag))) : tag);
}

#if defined(Q_OS_LINUX)
// Holds the calling thread to the core it runs on, for threads that are to share that core
// with it (`share`), and lets it go at the end of its scope.
class OneCore
{
public:
    OneCore()
    {
        CPU_ZERO(&m_core);
        CPU_SET(sched_getcpu(), &m_core);
        m_held = sched_getaffinity(0, sizeof(m_before), &m_before) == 0
                && sched_setaffinity(0, sizeof(m_core), &m_core) == 0;
    }
    ~OneCore()
    {
        if (m_held)
            sched_setaffinity(0, sizeof(m_before), &m_before);
    }
    OneCore(const OneCore &) = delete;
    OneCore &operator=(const OneCore &) = delete;
    bool held() const { return m_held; }
    // Called on another thread: puts it on the same core.
    void share() const { sched_setaffinity(0, sizeof(m_core), &m_core); }

private:
    cpu_set_t m_before;
    cpu_set_t m_core;
    bool m_held = false;
};
#endif

} // namespace

// What the description's script reaches of the program in these tests: the program's own
// work, native waits, signals, and the guard's calls as a trigger makes them.
class Probe : public QObject
{
    Q_OBJECT
public:
    explicit Probe(ScriptGuard *guard) : m_guard(guard) { }

    QJSValue kept;
    QStringList notes;
    int calls = 0;

    Q_INVOKABLE double cpuMs() const { return threadCpuMs(); }
    // A steady clock, for honest work that waits on the clock.
    Q_INVOKABLE double clockMs() const { return steadyMs(); }
    Q_INVOKABLE void sleep(int ms) const { QThread::msleep(ulong(ms)); }
    // Native work of this many milliseconds of processor time, as a page being built is.
    Q_INVOKABLE void work(int ms) const
    {
        const double end = threadCpuMs() + ms;
        while (threadCpuMs() < end) {
        }
    }
    Q_INVOKABLE void keep(const QJSValue &value) { kept = value; }
    Q_INVOKABLE void note(const QJSValue &value) { notes.append(value.toString()); }
    // As a variable the description writes recalculates a trigger.
    Q_INVOKABLE QJSValue trigger(const QJSValue &function)
    {
        ++calls;
        return m_guard->call(function, {}, QStringLiteral("trigger"));
    }
    Q_INVOKABLE void fire() { Q_EMIT fired(); }
    // A note once the thread is back at its events, with the processor time then.
    Q_INVOKABLE void noteLater(const QString &text)
    {
        QTimer::singleShot(0, this, [this, text] { notes.append(QStringLiteral("%1 %2").arg(text).arg(threadCpuMs())); });
    }
    Q_INVOKABLE void tell(const QJSValue &value) { Q_EMIT told(value); }
    // A run of the description's begins: what the test does then.
    std::function<void()> onMark;
    Q_INVOKABLE void mark() const
    {
        if (onMark)
            onMark();
    }

Q_SIGNALS:
    void fired();
    void told(const QJSValue &value);

private:
    ScriptGuard *m_guard;
};

class tst_ScriptGuard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void startCheck_data();
    void startCheck();
    void runawaysStop_data();
    void runawaysStop();
    void wholeTimeCounts_data();
    void wholeTimeCounts();
    void honestWorkInTheFallback_data();
    void honestWorkInTheFallback();
    void runsInARow_data();
    void runsInARow();
    void collectionsDoNotCount();
    void rewritingKeepsMeaning_data();
    void rewritingKeepsMeaning();
    void handleOutOfReach();
    void processorTimeNotWallClock();
    void stopEndsWhereTheRunBegan();
    void handlersAfterAStoppedOne();
    void looseGenerator();
    void nestedRunsShareTheBudget();
    void runsHaveBudgetsOfTheirOwn();
    void restartFromTheErrorCallback();
    void heldRunsWaitInTurn();
    void heldRunsTakeShortSlices();
    void heldRunRestsAfterOneBegunOutright();
    void runsNotHeldBackStayShort();
    void honestAgainRunsWhole_data();
    void honestAgainRunsWhole();
    void waitedRunWholeAfterALightOne();
    void runawayKeepsAThird_data();
    void runawayKeepsAThird();
    void machineTakesTheThread_data();
    void machineTakesTheThread();
    void watcherOnABusyCore();
    void memory_data();
    void memory();

private:
    // A new engine and guard, after the start check's seams are set so.
    void makeEngine(const QString &qtVersion = QString(), int slotShift = 0);
    // The guard's words where it does not write the flags, as the start check said them.
    void expectFlagsUp(const QString &qtVersion, int slotShift);
    // Runs the events for `ms` as the program's loop does, sleeping while there are none.
    void idle(int ms);
    // The same until `done` holds, for `ms` at most: whether it held.
    bool idleUntil(const std::function<bool()> &done, int ms);
    // The description's function from its text, compiled by the guard.
    QJSValue description(const QString &code);
    // The program's own script: plain, as the pages are.
    QJSValue program(const QString &code);
    QJSValue run(const QJSValue &function, const QString &what = QStringLiteral("probe"));
    // Runaways until one is stopped as the description goes past its half (30 at most).
    bool spinPastHalf();
    void expectStop(const QString &what, const char *why = "one run kept the program busy for 100 ms");

    QScopedPointer<QQmlEngine> m_engine;
    ScriptGuard *m_guard = nullptr;
    Probe *m_probe = nullptr;
    QJSValue m_programHelpers;
};

void tst_ScriptGuard::init()
{
    makeEngine();
}

void tst_ScriptGuard::makeEngine(const QString &qtVersion, int slotShift)
{
    ScriptGuard::setStartCheck(qtVersion, slotShift);
    m_programHelpers = QJSValue();
    delete m_probe;
    m_probe = nullptr;
    m_engine.reset();
    m_engine.reset(new QQmlEngine);
    m_guard = ScriptGuard::of(m_engine.data());
    QVERIFY(m_guard);
    QCOMPARE(ScriptGuard::of(m_engine.data()), m_guard);
    ScriptGuard::setLimit(100);
    ScriptGuard::setMemoryLimit(-1);
    m_probe = new Probe(m_guard);
    QJSEngine::setObjectOwnership(m_probe, QJSEngine::CppOwnership);
    m_programHelpers = program(QStringLiteral(
            "({"
            "  burn(probe, ms) { const end = probe.cpuMs() + ms; while (probe.cpuMs() < end) {} return 'burnt' },"
            "  read(object) { return object.x },"
            "  drain(generator) { let n = 0; for (const x of generator()) ++n; return n },"
            "  guarded(spin, onError) {"
            "    const log = [];"
            "    try { spin() } catch (e) { log.push('caught ' + e.message); log.push('reported ' + onError(e)) }"
            "    finally { log.push('finally') }"
            "    return log },"
            "  each(probe, n, callback) { let sum = 0; for (let i = 0; i < n; ++i) { this.burn(probe, 10); sum += callback(i) } return sum },"
            "  stored: null,"
            "  store(generator) { this.stored = generator },"
            "  runStored() { for (const x of this.stored()) {} return 'ended' },"
            "  handled: 0,"
            "  handle() { ++this.handled },"
            "  build(guard, probe, ms) { return guard.build(() => { probe.work(ms); return 'built' }) }"
            "})"));
    QVERIFY(m_programHelpers.isObject());
}

void tst_ScriptGuard::expectFlagsUp(const QString &qtVersion, int slotShift)
{
    const QString why = slotShift != 0
            ? QStringLiteral("a script of its own did not read what it wrote")
            : QStringLiteral("it runs on Qt %1, and was built against Qt %2").arg(qtVersion, QLatin1String(QT_VERSION_STR));
    const QString said = QStringLiteral("Script guard: %1; descriptions' scripts count their rounds and calls instead,"
                                        " and a description past its half is not held back")
                                 .arg(why);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(said));
}

void tst_ScriptGuard::idle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

bool tst_ScriptGuard::idleUntil(const std::function<bool()> &done, int ms)
{
    QElapsedTimer wall;
    wall.start();
    while (!done()) {
        if (wall.elapsed() > ms)
            return false;
        idle(10);
    }
    return true;
}

void tst_ScriptGuard::cleanup()
{
    ScriptGuard::setStartCheck(QString(), 0);
    ScriptGuard::setLimit(-1);
    ScriptGuard::setMemoryLimit(-1);
    delete m_probe;
    m_probe = nullptr;
    m_engine.reset();
}

QJSValue tst_ScriptGuard::description(const QString &code)
{
    const QJSValue function = m_guard->compile(code, QStringLiteral("compile"));
    Q_ASSERT(function.isCallable());
    return function;
}

QJSValue tst_ScriptGuard::program(const QString &code)
{
    return m_engine->evaluate(code);
}

QJSValue tst_ScriptGuard::run(const QJSValue &function, const QString &what)
{
    return m_guard->call(function, { m_engine->newQObject(m_probe), m_programHelpers, m_engine->newQObject(m_guard) }, what);
}

bool tst_ScriptGuard::spinPastHalf()
{
    const QJSValue spin = description(QStringLiteral("() => { for (;;) {} }"));
    bool half = false;
    for (int i = 0; i < 30 && !half; ++i)
        half = run(spin).property(QStringLiteral("message")).toString().contains(QStringLiteral("more than half"));
    return half;
}

void tst_ScriptGuard::expectStop(const QString &what, const char *why)
{
    QTest::ignoreMessage(QtWarningMsg,
                         qPrintable(QStringLiteral("Script stopped: %1: %2").arg(QLatin1String(why), what)));
}

void tst_ScriptGuard::startCheck_data()
{
    QTest::addColumn<QString>("qtVersion");
    QTest::addColumn<int>("slotShift");
    QTest::addColumn<bool>("writes");
    QTest::newRow("the Qt built against") << QString() << 0 << true;
    QTest::newRow("another Qt") << QStringLiteral("6.4.3") << 0 << false;
    // As a Qt of another layout would place the flag: the proof reads before it writes.
    QTest::newRow("the flag a value further") << QString() << 1 << false;
    QTest::newRow("the flag a value nearer") << QString() << -1 << false;
}

// The watcher writes the scripts' flags only on the Qt the guard was built against, and only
// once a script of the guard's own read what it wrote; else it says why, once, and the script
// counts its checks: a runaway still stops, and honest work still ends.
void tst_ScriptGuard::startCheck()
{
    QFETCH(QString, qtVersion);
    QFETCH(int, slotShift);
    QFETCH(bool, writes);
    if (!writes)
        expectFlagsUp(qtVersion, slotShift);
    makeEngine(qtVersion, slotShift);
    QCOMPARE(m_guard->writesFlags(), writes);
    // The hold-back reads the engine's frames: only where the flag write proved the layout.
    QCOMPARE(m_guard->holdsBack(), writes);
    // Said once: the next engine's guard says nothing.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("^Script guard: ")));
    QQmlEngine second;
    QCOMPARE(ScriptGuard::of(&second)->writesFlags(), writes);

    expectStop(QStringLiteral("probe"));
    QVERIFY(run(description(QStringLiteral("() => { for (;;) {} }"))).isError());
    expectStop(QStringLiteral("probe"));
    QVERIFY(run(description(QStringLiteral("() => { const a = n => n <= 0 ? 0 : a(n - 1) + a(n - 1); return a(60) }")))
                    .isError());
    QCOMPARE(run(description(QStringLiteral(
                     "(probe) => { const end = probe.cpuMs() + 50; const o = { add(a, b) { return a + b } }; let s = 0;"
                     " while (probe.cpuMs() < end) for (let i = 0; i < 1000; ++i) s = o.add(s, i) | 0; return 'done' }")))
                     .toString(),
             QStringLiteral("done"));
}

void tst_ScriptGuard::runawaysStop_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("qt");
    // Each row twice: the second time on a Qt other than the one built against, where the
    // script counts its checks.
    for (const QString &qt : { QString(), QStringLiteral("6.4.3") }) {
        const auto row = [&qt](const char *tag) -> QTestData & { return newRow(tag, !qt.isEmpty()); };
        row("while") << "() => { while (true) {} }" << qt;
        row("for") << "() => { for (;;) {} }" << qt;
        row("do") << "() => { do {} while (true) }" << qt;
        row("calls without a loop") << "() => { const a = n => n <= 0 ? 0 : a(n - 1) + a(n - 1); return a(60) }" << qt;
        row("caught and looped again") << "() => { for (;;) { try { for (;;) {} } catch (e) {} } }" << qt;
        row("a finally that loops") << "() => { try { for (;;) {} } finally { for (;;) {} } }" << qt;
        row("text given to eval") << "() => eval('while (true) {}')" << qt;
        row("eval inside eval") << "() => eval('eval(\"for (;;) {}\")')" << qt;
        row("a comparator") << "() => [3, 2, 1].sort(() => { for (;;) {} })" << qt;
        row("a getter the program reads") << "(probe, program) => program.read({ get x() { for (;;) {} } })" << qt;
        row("a generator the program drains") << "(probe, program) => program.drain(function* () { for (;;) {} })" << qt;
        row("between the program's work")
                << "(probe, program) => program.each(probe, 1000000, i => { for (let j = 0; j < 1e6; ++j) {} return 1 })" << qt;
        row("a function only called by name") << "() => { function spin() { for (;;) {} } spin() }" << qt;
        row("recursion only called by name")
                << "() => { function a(n) { return n <= 0 ? 0 : a(n - 1) + a(n - 1) } return a(60) }" << qt;
        row("eval in parentheses") << "() => (eval)('while (true) {}')" << qt;
        row("eval optionally called") << "() => eval?.('for (;;) {}')" << qt;
        row("eval under another name") << "() => { const run = eval; return run('for (;;) {}') }" << qt;
        row("a function text given to eval") << "() => eval('(function () { for (;;) {} })')()" << qt;
        // The time goes to the program: each call is short, the loop is not.
        row("the program's script in a loop") << "(probe, program) => { for (;;) program.burn(probe, 10) }" << qt;
        row("short native calls in a loop") << "(probe) => { for (;;) probe.work(10) }" << qt;
        row("cheap native calls in a loop") << "(probe) => { for (;;) probe.cpuMs() }" << qt;
    }
}

// The description's code that never ends is stopped once it has taken its limit of the
// thread's time, with an error of its own; the engine and the next run go on.
void tst_ScriptGuard::runawaysStop()
{
    QFETCH(QString, code);
    QFETCH(QString, qt);
    if (!qt.isEmpty()) {
        expectFlagsUp(qt, 0);
        makeEngine(qt, 0);
        QVERIFY(!m_guard->writesFlags());
    }
    QSignalSpy stopped(m_guard, &ScriptGuard::stopped);
    const int stops = m_guard->stops();
    expectStop(QStringLiteral("probe"));
    const double cpu = threadCpuMs();
    const QJSValue result = run(description(code));
    const double used = threadCpuMs() - cpu;
    QVERIFY2(result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.property(QStringLiteral("message")).toString(),
             QStringLiteral("Script stopped: one run kept the program busy for 100 ms"));
    QVERIFY2(used >= 90 && used < 3000, qPrintable(QString::number(used)));
    QCOMPARE(m_guard->stops(), stops + 1);
    // Said once the run is gone, not from inside it.
    QCOMPARE(stopped.count(), 0);
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toInt(), int(ScriptGuard::TimeStop));
    QCOMPARE(stopped.at(0).at(1).toDouble(), 100.0);
    QCOMPARE(stopped.at(0).at(2).toString(), QStringLiteral("probe"));

    QCOMPARE(run(description(QStringLiteral("() => 6 * 7"))).toInt(), 42);
    QCOMPARE(m_engine->evaluate(QStringLiteral("6 * 7")).toInt(), 42);
}

void tst_ScriptGuard::wholeTimeCounts_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("slotShift");
    // Each row twice: the second time where the guard's proof of its flag write read the word
    // after the flag's, and the script counts its checks.
    for (const int shift : { 0, 1 }) {
        const auto row = [shift](const char *tag) -> QTestData & { return newRow(tag, shift != 0); };
        // Within the limit of 100 ms, as a slow PC sees an honest step.
        row("a native wait") << "(probe) => { probe.sleep(500); return 'slept' }" << "slept" << shift;
        row("many short native calls")
                << "(probe) => { for (let i = 0; i < 40; ++i) probe.work(1); return 'worked' }" << "worked" << shift;
        row("the program's script between short callbacks")
                << "(probe, program) => program.each(probe, 4, i => i)" << "6" << shift;
        row("a page the program builds") << "(probe, program, guard) => program.build(guard, probe, 500)" << "built" << shift;
        row("pages built one after another")
                << "(probe, program, guard) => { for (let i = 0; i < 5; ++i) program.build(guard, probe, 100); return 'built' }"
                << "built" << shift;
        // Its own script for about half the limit, checking as it goes.
        row("its own loop for 50 ms")
                << "(probe) => { const end = probe.cpuMs() + 50; let s = 0;"
                   " while (probe.cpuMs() < end) for (let i = 0; i < 1000; ++i) s = (s * 31 + i) | 0; return 'looped' }"
                << "looped" << shift;
        // Past it: the same calls, more of them.
        row("40 native calls of 10 ms")
                << "(probe) => { for (let i = 0; i < 40; ++i) probe.work(10); return 'worked' }" << "" << shift;
        row("the program's script for 500 ms, then the description's")
                << "(probe, program) => { program.burn(probe, 500); for (let i = 0; i < 3; ++i) {} return 'after' }" << ""
                << shift;
        row("a page built, then a spin")
                << "(probe, program, guard) => { program.build(guard, probe, 50); for (;;) {} }" << "" << shift;
    }
}

// A run's whole processor time counts, whatever it calls, but for the pages the program
// builds; waiting counts nothing. An empty result: the run is stopped.
void tst_ScriptGuard::wholeTimeCounts()
{
    QFETCH(QString, code);
    QFETCH(QString, result);
    QFETCH(int, slotShift);
    if (slotShift != 0) {
        expectFlagsUp(QString(), slotShift);
        makeEngine(QString(), slotShift);
        QVERIFY(!m_guard->writesFlags());
    }
    const int stops = m_guard->stops();
    if (result.isEmpty())
        expectStop(QStringLiteral("probe"));
    const QJSValue value = run(description(code));
    if (result.isEmpty()) {
        QVERIFY2(value.isError(), qPrintable(value.toString()));
        QCOMPARE(m_guard->stops(), stops + 1);
    } else {
        QCOMPARE(value.toString(), result);
        QCOMPARE(m_guard->stops(), stops);
    }
}

void tst_ScriptGuard::honestWorkInTheFallback_data()
{
    QTest::addColumn<int>("slotShift");
    QTest::addColumn<int>("timerMs");
    QTest::newRow("a timer of 100 ms doing 16 ms") << 0 << 16;
    QTest::newRow("a timer of 100 ms doing 16 ms, counted") << 1 << 16;
    // 40 % of the thread as plain script takes it: where the script counts, its runs take
    // longer, and count as long as plain script's. (With the flag written, the table suite's
    // row of the same times its work by the clock.)
    QTest::newRow("a timer of 100 ms doing 40 ms, counted") << 1 << 40;
    QTest::newRow("a step of 0.27 s") << 0 << 0;
    QTest::newRow("a step of 0.27 s, counted") << 1 << 0;
}

// Where the guard cannot write the flags, the script counts its checks: honest work costs
// little more than with the flags written, so that what runs within the bounds there runs
// within them here. Timed as plain script takes it on this machine at the moment: a timer's
// work by the clock just before each run, so that a thread that gets part of a core does less.
void tst_ScriptGuard::honestWorkInTheFallback()
{
    QFETCH(int, slotShift);
    QFETCH(int, timerMs);
    const bool timer = timerMs > 0;
    if (slotShift != 0) {
        expectFlagsUp(QString(), slotShift);
        makeEngine(QString(), slotShift);
        QVERIFY(!m_guard->writesFlags());
    }
    // Plain script: rounds of a loop with a call in each, as a description's work is.
    const QString work = QStringLiteral(
            "function work(rounds) { const o = { add(a, b) { return a + b } }; let s = 0;"
            " for (let i = 0; i < rounds; i++) s = o.add(s * 31, i) | 0; return s }");
    const QJSValue plainWork = program(QStringLiteral("(function () { %1 return work })()").arg(work));
    const auto roundsFor = [&](double ms) {
        double rounds = 10000;
        for (;;) {
            const double at = threadCpuMs();
            plainWork.call({ rounds });
            const double took = threadCpuMs() - at;
            if (took > 20)
                return rounds * ms / took;
            rounds *= 4;
        }
    };
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    if (!timer) {
        // The program's own limit: a step of less than a fifth of it.
        ScriptGuard::setLimit(-1);
        const QJSValue step = description(QStringLiteral("(rounds) => { %1 work(rounds); return 'done' }").arg(work));
        QCOMPARE(m_guard->call(step, { roundsFor(270) }, QStringLiteral("step")).toString(), QStringLiteral("done"));
        QCOMPARE(m_guard->stops(), 0);
        return;
    }
    // A window of 2 s.
    ScriptGuard::setLimit(300);
    QVERIFY(run(description(QStringLiteral("(probe) => { %1 probe.told.connect(rounds => { work(rounds); probe.note('ran') }) }")
                                    .arg(work)))
                    .isUndefined());
    // Each tick, plain script's pace at that moment: ten milliseconds of it by the processor's
    // clock (longer than the slices a shared core is given in), then by the wall's, tell the
    // rounds of the run. A shorter sample that a busy core happened to leave alone gives a run
    // of a whole core's pace, which such a core then takes twice as long to make.
    const double sample = roundsFor(10);
    QTimer ticks;
    ticks.setInterval(100);
    connect(&ticks, &QTimer::timeout, m_probe, [&] {
        QElapsedTimer wall;
        wall.start();
        plainWork.call({ sample });
        m_probe->tell(sample * timerMs * 1e6 / double(std::max<qint64>(1, wall.nsecsElapsed())));
    });
    ticks.start();
    // 30 runs, a window and a half, however long the crowded machine makes them.
    const bool ran = idleUntil([this] { return m_probe->notes.size() >= 30 || m_guard->stops() > 0; }, 30000);
    ticks.stop();
    QVERIFY2(ran, qPrintable(QString::number(m_probe->notes.size())));
    QCOMPARE(m_guard->stops(), 0);
    QCOMPARE(m_guard->waiting(), 0);
    QCOMPARE(told.count(), 0);
}

// Runs each under the limit, one right after another: the description gets no more than half
// of the thread's time over the window (ten times the limit), and the thread is back soon.
void tst_ScriptGuard::runsInARow_data()
{
    QTest::addColumn<bool>("crowded");
    QTest::newRow("a core of its own") << false;
    // The thread gets about half of a core: the window counts the thread's own time.
    QTest::newRow("a core shared with a busy loop") << true;
}

void tst_ScriptGuard::runsInARow()
{
    QFETCH(bool, crowded);
    std::atomic<bool> busy { crowded };
    std::optional<OneCore> one;
    std::thread rival;
    if (crowded) {
        one.emplace();
        QVERIFY(one->held());
        rival = std::thread([&busy, &one] {
            one->share();
            while (busy.load(std::memory_order_relaxed)) { }
        });
    }
    const auto calm = qScopeGuard([&] {
        busy = false;
        if (rival.joinable())
            rival.join();
    });
    const QJSValue spin = description(QStringLiteral(
            "(probe) => { const end = probe.cpuMs() + 80; while (probe.cpuMs() < end) {} return 'done' }"));
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    QElapsedTimer wall;
    wall.start();
    const double cpu = threadCpuMs();
    int done = 0;
    int stopped = 0;
    QJSValue last;
    for (int i = 0; i < 30; ++i) {
        const QJSValue result = run(spin);
        done += result.toString() == QLatin1String("done") ? 1 : 0;
        stopped += result.isError() ? 1 : 0;
        last = result.isError() ? result : last;
    }
    const double used = threadCpuMs() - cpu;
    QVERIFY2(done >= 3 && stopped >= 1, qPrintable(QStringLiteral("%1 done, %2 stopped").arg(done).arg(stopped)));
    // Stopped by the rule of many runs, with its figure, and told once.
    QCOMPARE(last.property(QStringLiteral("message")).toString(),
             QStringLiteral("Script stopped: its runs took more than half of the program's time over 0.7 s"));
    QTRY_COMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toInt(), int(ScriptGuard::ShareStop));
    QCOMPARE(told.at(0).at(1).toDouble(), 0.7);
    // 30 runs of 80 ms would take 2.4 s; the window of 667 ms lets a third of a second through
    // for each of its lengths the loop took, more on a crowded machine, where the loop takes longer.
    const double bound = qMax(1200.0, (double(wall.elapsed()) / 667.0 + 1) * 333.0 + 80);
    QVERIFY2(used < bound, qPrintable(QStringLiteral("%1 ms of %2").arg(used).arg(bound)));
    QVERIFY2(done * 80.0 <= (double(wall.elapsed()) / 667.0 + 1) * 333.0 + 80, qPrintable(QString::number(done)));
}

// A collection of the engine's garbage sweeps what the whole program left: it is no run's, up
// to as much again as the limit.
void tst_ScriptGuard::collectionsDoNotCount()
{
    // Garbage of the program's, as a big screen leaves when it closes; the time its collection
    // takes here.
    const QJSValue litter = program(QStringLiteral(
            "(function () { let all = []; for (let i = 0; i < 400000; ++i) all.push({ i: i, t: 'x' + i }); return all.length })"));
    litter.call();
    double at = threadCpuMs();
    m_engine->collectGarbage();
    const double collection = threadCpuMs() - at;
    if (collection < 20)
        QSKIP("The collection was too quick to tell");
    // A limit the collection alone would pass. On a busy machine one collection of the same
    // garbage can take twice as long as the one before: an attempt whose collection went past
    // the excuse (as much again as the limit) or stayed under the limit tells nothing, and the
    // limit is set again from it.
    int limit = int(collection * 0.8);
    const QJSValue collect = description(QStringLiteral(
            "() => { gc(); let n = 0; for (let i = 0; i < 3; ++i) ++n; return 'collected' }"));
    bool told = false;
    int stopsToldNothing = 0;
    for (int attempt = 0; attempt < 6 && !told; ++attempt) {
        ScriptGuard::setLimit(limit);
        litter.call();
        at = threadCpuMs();
        const QJSValue result = run(collect);
        const double spent = threadCpuMs() - at;
        if (result.toString() == QStringLiteral("collected")) {
            told = spent > limit;
        } else {
            // Stopped: a fault unless the run's time went past the limit and its excuse.
            QVERIFY2(spent > 1.8 * limit, qPrintable(QStringLiteral("stopped after %1 ms with a limit of %2 ms: %3")
                                                             .arg(spent).arg(limit).arg(result.toString())));
            ++stopsToldNothing;
        }
        limit = std::max(10, int(spent * 0.8));
    }
    if (!told)
        QSKIP("The machine was too busy for the collections to tell");
    QCOMPARE(m_guard->stops(), stopsToldNothing);
    limit = ScriptGuard::limit();

    // Nothing but collections, again and again: stopped all the same.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Script stopped: ")));
    at = threadCpuMs();
    QVERIFY(run(description(QStringLiteral("() => { for (;;) gc() }"))).isError());
    QVERIFY2(threadCpuMs() - at < 3 * limit + 200, qPrintable(QString::number(threadCpuMs() - at)));
}

void tst_ScriptGuard::rewritingKeepsMeaning_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("eval optionally called") << "eval?.('var s = 0; for (let i = 0; i < 3; i++) s++; s')";
    QTest::newRow("a function given to eval optionally called") << "eval?.('(function (a) { return a + 1 })')(2)";
    QTest::newRow("eval in parentheses, as the engine takes it")
            << "(function () { var secret = 3; try { return (eval)('secret * 2') } catch (e) { return e.name } })()";
    // The engine makes it direct, seeing the names it keeps in a context: all of a function that
    // also calls eval directly, those a closure keeps.
    QTest::newRow("eval in parentheses beside a direct one")
            << "(function () { const local = 5; eval('0'); return (eval)('local') })()";
    QTest::newRow("eval in parentheses seeing what a closure keeps")
            << "(function () { var kept = 1; function f() { return kept } return (eval)('kept + f()') })()";
    QTest::newRow("eval in parentheses at the top, looping")
            << "var n = 0; (eval)('for (let i = 0; i < 3; i++) n += i'); n";
    QTest::newRow("eval in parentheses as the whole text") << "(eval)('let s = 0; for (let i = 0; i < 3; i++) s += i; s')";
    QTest::newRow("eval in parentheses, declaring")
            << "(function () { const o = 2; eval(''); (eval)('var made = o * 4'); return made })()";
    QTest::newRow("eval under another name") << "(function () { const run = eval; return run('[1, 2].map(x => x * 3)') })()";
    QTest::newRow("eval of what is no text") << "eval?.(42)";
    QTest::newRow("direct eval sees the function's names")
            << "(function () { var secret = 3; return eval('for (var i = 0; i < 2; i++) secret++; secret') })()";
    QTest::newRow("a strict text") << "'use strict'; (function () { return this === undefined })()";
    QTest::newRow("a strict text refuses what sloppy takes")
            << "'use strict'; (function () { try { undeclared = 1; return 'assigned' } catch (e) { return e.name } })()";
    QTest::newRow("a parameter declared again") << "(function f(x) { let x; return 1 })(0)";
    QTest::newRow("a name that begins like the guard's") << "(function () { var __quota = 2, __q = 3, $g = 4; return __quota * __q * $g })()";
    QTest::newRow("a syntax error") << "(function () { return 1 +; })()";
    // A loop body the parser ends with a semicolon of its own, in front of the next line's
    // prefix operator.
    QTest::newRow("a loop body ended by the parser")
            << "(function () { var s = 5, n = 0; for (var i = 0; i < 3; i++)\n\n--s;"
               " while (n++ < 2) if (n > 5)\n\n--s; l: while (n < 9) break l\n\n++n;"
               " while (n < 4) do n++\nwhile (n < 0)\n\n--s; return [s, n] })()";
    QTest::newRow("a loop body ended by the parser after return and throw")
            << "(function () { var s = 1; try { (function () { for (;;) throw 'e'\n\n--s })() } catch (e) { s += 10 }"
               " return (function () { for (;;) return s\n\n--s })() })()";
}

// What the rewriting changes: nothing the description could see. The same text, evaluated as
// it is and compiled by the guard: the same value, or the same error.
void tst_ScriptGuard::rewritingKeepsMeaning()
{
    QFETCH(QString, code);
    const QJSValue plain = m_engine->evaluate(code);
    const QJSValue guarded = m_guard->compile(code, QStringLiteral("compile"));
    const auto shown = [this](const QJSValue &value) {
        if (value.isError())
            return value.property(QStringLiteral("name")).toString() + QStringLiteral(": ")
                    + value.property(QStringLiteral("message")).toString();
        return m_engine->evaluate(QStringLiteral("(v) => JSON.stringify(v)")).call({ value }).toString();
    };
    QCOMPARE(shown(guarded), shown(plain));
    QCOMPARE(m_guard->stops(), 0);
}

// The guard's counters are the rewritten script's alone: the pages' face of the guard has no
// way to them, and a description's script has nothing in reach to take its handle from.
void tst_ScriptGuard::handleOutOfReach()
{
    QCOMPARE(run(description(QStringLiteral(
                     "(probe, program, guard) => ['t', 'e', 'l', 'c', 'i', 'enter', 'leave', 'tick', 'inner']"
                     ".filter(name => guard[name] !== undefined).join()")))
                     .toString(),
             QString());
    QCOMPARE(run(description(QStringLiteral(
                     "(probe, program, guard) => { try { guard.bind(handle => handle); return 'bound' }"
                     " catch (e) { return e.name } }")))
                     .toString(),
             QStringLiteral("TypeError"));
    // A step as a page evaluates it: in a function of no arguments, bound by the guard.
    const QJSValue page = program(QStringLiteral(
            "(function (guard, text) { return guard.run(function () { return guard.bind(eval(guard.source(text)))() }, 'step') })"));
    QCOMPARE(page.call({ m_engine->newQObject(m_guard), QStringLiteral("() => [typeof arguments, arguments.length].join()") })
                     .toString(),
             QStringLiteral("object,0"));
    QCOMPARE(page.call({ m_engine->newQObject(m_guard), QStringLiteral("() => 6 * 7") }).toInt(), 42);
    // A strict step stays strict.
    QCOMPARE(page.call({ m_engine->newQObject(m_guard),
                         QStringLiteral("'use strict'; () => (function () { return this === undefined })()") })
                     .toBool(),
             true);
}

// The limit is the description's processor time, whatever the machine does besides: a step
// that takes half of it on a core shared with three busy loops runs to its end, and a spin
// there still stops.
void tst_ScriptGuard::processorTimeNotWallClock()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Needs the thread's affinity");
#else
    const OneCore one;
    QVERIFY(one.held());
    std::atomic<bool> busy { true };
    std::vector<std::thread> loops;
    for (int i = 0; i < 3; ++i) {
        loops.emplace_back([&busy, &one] {
            one.share();
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
    }
    const auto restore = qScopeGuard([&] {
        busy = false;
        for (std::thread &loop : loops)
            loop.join();
    });

    QElapsedTimer wall;
    wall.start();
    const QJSValue honest = run(description(QStringLiteral(
            "(probe) => { const end = probe.cpuMs() + 50; let turns = 0; while (probe.cpuMs() < end) ++turns; return 'done' }")));
    const qint64 took = wall.elapsed();
    QCOMPARE(honest.toString(), QStringLiteral("done"));
    if (took <= 100)
        QSKIP("The core was not shared after all");

    expectStop(QStringLiteral("probe"));
    QVERIFY(run(description(QStringLiteral("() => { for (;;) {} }"))).isError());
#endif
}

// A stop unwinds the stopped run's frames only: the program's frames on the way handle it
// as an error (their finally blocks run), the description's code the program calls then (its
// error callback) runs with a budget of its own, and the run's own frames stop when the
// program gives back to them.
void tst_ScriptGuard::stopEndsWhereTheRunBegan()
{
    QSignalSpy stopped(m_guard, &ScriptGuard::stopped);
    expectStop(QStringLiteral("probe"));
    const QJSValue result = run(description(QStringLiteral(
            "(probe, program) => {"
            "  const log = program.guarded(() => { for (;;) {} },"
            "                              e => { let n = 0; for (let i = 0; i < 100000; i++) n++; return n });"
            "  probe.keep(log);"
            "  for (;;) {}"
            "}")));
    QVERIFY(result.isError());
    QCOMPARE(m_probe->kept.toVariant().toStringList(),
             QStringList({ QStringLiteral("caught Script stopped: one run kept the program busy for 100 ms"),
                           QStringLiteral("reported 100000"), QStringLiteral("finally") }));
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(m_guard->stops(), 1);
}

// Other handlers of the same signal run on after a handler of the description's is stopped.
void tst_ScriptGuard::handlersAfterAStoppedOne()
{
    QVERIFY(run(description(QStringLiteral(
            "(probe, program) => { probe.fired.connect(function spinner() { for (;;) {} });"
            " probe.fired.connect(program, program.handle) }"))).isUndefined());
    for (int fired = 1; fired <= 2; ++fired) {
        expectStop(QStringLiteral("function spinner at line 1"));
        // The engine's word on the handler's exception.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(": Error: Script stopped: one run kept the program busy for 100 ms$")));
        m_probe->fire();
        QCOMPARE(m_programHelpers.property(QStringLiteral("handled")).toInt(), fired);
    }
}

// The description's generator that the program drives outside any run is a run of its own
// until the thread is back at its events.
void tst_ScriptGuard::looseGenerator()
{
    QVERIFY(run(description(QStringLiteral("(probe, program) => program.store(function* () { for (;;) {} })")))
                    .isUndefined());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Script stopped: one run kept the program busy for 100 ms: ")));
    const QJSValue result = m_programHelpers.property(QStringLiteral("runStored")).callWithInstance(m_programHelpers);
    QVERIFY(result.isError());
    QCoreApplication::processEvents();
    QCOMPARE(run(description(QStringLiteral("() => 'next'"))).toString(), QStringLiteral("next"));
}

// A trigger recalculated again and again by what the description does counts for the
// description's run: the run stops though each trigger is short.
void tst_ScriptGuard::nestedRunsShareTheBudget()
{
    expectStop(QStringLiteral("probe"));
    const QJSValue result = run(description(QStringLiteral(
            "(probe) => { for (;;) probe.trigger(() => { for (let i = 0; i < 100000; ++i) {} }) }")));
    QVERIFY(result.isError());
    QVERIFY(m_probe->calls > 1);
}

// Each run has its limit: two runs of two thirds of it each both end.
void tst_ScriptGuard::runsHaveBudgetsOfTheirOwn()
{
    const QJSValue step = description(QStringLiteral(
            "(probe) => { const end = probe.cpuMs() + 66; while (probe.cpuMs() < end) {} return 'done' }"));
    QCOMPARE(run(step).toString(), QStringLiteral("done"));
    QCOMPARE(run(step).toString(), QStringLiteral("done"));
    QCOMPARE(m_guard->stops(), 0);
}

// A description that starts itself again from its error callback: the callback runs with a
// budget of its own, once; called back inside two stopped runs, the script stops at once.
void tst_ScriptGuard::restartFromTheErrorCallback()
{
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Script stopped: one run kept the program busy for 100 ms: ")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Script stopped: one run kept the program busy for 100 ms: ")));
    const double cpu = threadCpuMs();
    const QJSValue result = run(description(QStringLiteral(
            "(probe, program) => { function go() { probe.note('go'); program.guarded(() => { for (;;) {} }, e => go()) }"
            " go() }")));
    const double used = threadCpuMs() - cpu;
    QVERIFY(result.isError());
    QCOMPARE(m_guard->stops(), 2);
    QCOMPARE(m_probe->notes, QStringList({ QStringLiteral("go"), QStringLiteral("go") }));
    QVERIFY2(used < 250, qPrintable(QString::number(used)));
    QTRY_COMPARE(told.count(), 2);
}

// Past its half, the description's runs that events begin (a signal, a promise reaction)
// wait, each once with its arguments, and are made in turn once it is under its half again,
// as the thread sleeps; a reaction's value reaches the promise that waited on it.
void tst_ScriptGuard::heldRunsWaitInTurn()
{
    // A window of 2 s: the runs below leave the description just past its half, and a crowded
    // machine's long waits for a core inside them count as the thread's own time, which moves
    // the window on. A short window could leave their start behind before the events come.
    ScriptGuard::setLimit(300);
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    QVERIFY(run(description(QStringLiteral("(probe) => { probe.told.connect(v => probe.note(v)) }"))).isUndefined());
    // Three runs of the limit and one to the half of the window.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const QJSValue spin = description(QStringLiteral("() => { for (;;) {} }"));
    for (int i = 0; i < 4; ++i)
        QVERIFY(run(spin).isError());
    const QJSValue chain = description(QStringLiteral(
            "(probe) => { Promise.resolve(5).then(x => x * 2).then(v => probe.note('then ' + v)) }"));
    QVERIFY(run(chain).isUndefined());
    for (const int value : { 1, 2, 2, 3 })
        m_probe->tell(value);
    QCoreApplication::processEvents();
    QCOMPARE(m_probe->notes, QStringList());
    // The second 2 is the same run as the first: one waits for both.
    QCOMPARE(m_guard->waiting(), 4);
    // The promise's second reaction is begun only by its first: none may be waiting between them.
    QVERIFY2(idleUntil([this] { return m_guard->waiting() == 0 && m_probe->notes.size() >= 4; }, 20000),
             qPrintable(QString::number(m_guard->waiting())));
    // The reaction waited first, and its value settles the promise that the next one waits on.
    QCOMPARE(m_probe->notes,
             QStringList({ QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("then 10") }));
    // Three runs stopped at the limit, the fourth at the half of the window; then told no
    // more while it goes on.
    QTRY_COMPARE(told.count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(told.at(i).at(0).toInt(), int(i < 3 ? ScriptGuard::TimeStop : ScriptGuard::ShareStop));

    // No more than 256 wait. The hold ends as soon as the description is under its half: a run
    // before each keeps it past.
    for (int i = 0; i < 400; ++i) {
        run(spin);
        m_probe->tell(i);
    }
    QCOMPARE(m_guard->waiting(), 256);
}

// A held run, let go, has a short slice (a 100th of the limit), then goes on while the
// description has had less than half of the thread's last 100 ms or so, and the thread is back
// at its events before the next is let go: what came meanwhile (the user's input) waits no
// longer than about 50 ms, however many runs wait.
void tst_ScriptGuard::heldRunsTakeShortSlices()
{
    ScriptGuard::setLimit(300);
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // Its handler notes its start, asks for a note once the thread is back at its events, and
    // spins.
    QVERIFY(run(description(QStringLiteral(
                    "(probe) => { probe.told.connect(v => { probe.note('run ' + probe.cpuMs()); probe.noteLater('served');"
                    " for (;;) {} }) }")))
                    .isUndefined());
    // Past its half of the window of 2 s.
    const QJSValue spin = description(QStringLiteral("() => { for (;;) {} }"));
    for (int i = 0; i < 4; ++i)
        QVERIFY(run(spin).isError());
    const int runs = 20;
    const double waited = waitedMs();
    for (int value = 0; value < runs; ++value)
        m_probe->tell(value);
    QCOMPARE(m_guard->waiting(), runs);
    QVERIFY2(idleUntil([this] { return m_guard->waiting() == 0 && m_probe->notes.size() == 2 * runs; }, 60000),
             qPrintable(m_probe->notes.join(QStringLiteral("; "))));
    // Each let go alone, and the thread served its events after it, before the next.
    double longest = 0;
    for (int i = 0; i < 2 * runs; ++i) {
        const QStringList words = m_probe->notes.at(i).split(QLatin1Char(' '));
        QCOMPARE(words.first(), i % 2 ? QStringLiteral("served") : QStringLiteral("run"));
        if (i % 2) {
            const double took = words.at(1).toDouble() - m_probe->notes.at(i - 1).split(QLatin1Char(' ')).at(1).toDouble();
            longest = std::max(longest, took);
        }
    }
    // A run that spins has about half of the last 100 ms, and the stop's way out; one given
    // all the window leaves it takes longer each time, as the rest before it frees more.
    QVERIFY2(longest < 45, qPrintable(runOf(longest, waited)));
    // Four stops at the limit, then the half, said once.
    QTRY_COMPARE(told.count(), 4);
    QCOMPARE(m_guard->stops(), 4 + runs);
}

// A run waits while the description is past its half. Once it is under its half and its rest
// is over, an event's run begins outright and is stopped at its short slice: the run that
// waited, though its timer is long due, still waits the rest that stop begins, and the window
// serves its input between the two.
void tst_ScriptGuard::heldRunRestsAfterOneBegunOutright()
{
    if (!m_guard->holdsBack())
        QSKIP("The guard holds nothing back on this Qt");
    ScriptGuard::setLimit(300);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false\nqt.qml*.warning=false\njs.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QElapsedTimer wall;
    wall.start();
    QList<double> begun;
    double begunCpu = 0;
    m_probe->onMark = [&] {
        begun.append(double(wall.nsecsElapsed()) / 1e6);
        begunCpu = threadCpuMs();
    };
    const auto unmark = qScopeGuard([this] { m_probe->onMark = nullptr; });
    QVERIFY(run(description(QStringLiteral("(probe) => { probe.told.connect(v => { probe.mark(); probe.note(v); for (;;) {} }) }")))
                    .isUndefined());
    QVERIFY2(spinPastHalf(), "never past its half");
    m_probe->tell(1);
    QCOMPARE(m_guard->waiting(), 1);
    // The program's own work, outside any run, until the oldest of those runaways has left the
    // window of 2 s: the description is under its half, its rest long over, and the timer that
    // lets the waiting run go is due.
    m_probe->work(1300);
    m_probe->tell(2);
    const double ran = threadCpuMs() - begunCpu;
    const double outright = double(wall.nsecsElapsed()) / 1e6;
    QCOMPARE(m_probe->notes, QStringList({ QStringLiteral("2") }));
    QCOMPARE(begun.size(), 1);
    QCOMPARE(m_guard->waiting(), 1);
    QVERIFY(idleUntil([this] { return m_guard->waiting() == 0 && m_probe->notes.size() == 2; }, 30000));
    QCOMPARE(m_probe->notes.last(), QStringLiteral("1"));
    // Its rest is twice as long as it ran, in processor time: half of it is a lower bound on
    // the clock, which a crowded machine only lengthens.
    QVERIFY2(begun.at(1) - outright >= ran,
             qPrintable(QStringLiteral("the run that waited began %1 ms after one of %2 ms").arg(begun.at(1) - outright).arg(ran)));
}

// Where the guard may not read the engine's frames (another Qt), it holds nothing back: a
// description past its half runs when its events come, but each of its runs has the same short
// slice.
void tst_ScriptGuard::runsNotHeldBackStayShort()
{
    expectFlagsUp(QStringLiteral("6.4.3"), 0);
    makeEngine(QStringLiteral("6.4.3"), 0);
    QVERIFY(!m_guard->holdsBack());
    ScriptGuard::setLimit(300);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QVERIFY(run(description(QStringLiteral(
                    "(probe) => { probe.told.connect(v => { probe.note('run ' + probe.cpuMs()); for (;;) {} }) }")))
                    .isUndefined());
    // Runaways until one is stopped at the half of the window: the fourth, where the machine
    // leaves the thread alone; a later one where it takes the thread for long inside them,
    // since those waits count as the thread's own time and move the window on.
    const QJSValue spin = description(QStringLiteral("() => { for (;;) {} }"));
    const double spinsWaited = waitedMs();
    int spins = 0;
    bool half = false;
    while (!half && spins < 30) {
        const QJSValue stop = run(spin);
        ++spins;
        QVERIFY(stop.isError());
        half = stop.property(QStringLiteral("message")).toString().contains(QStringLiteral("more than half"));
    }
    QVERIFY2(half, qPrintable(QStringLiteral("never past its half; the thread waited %1 ms for a core meanwhile")
                                            .arg(waitedMs() - spinsWaited)));
    const double waited = waitedMs();
    QList<double> ended;
    for (int value = 0; value < 5; ++value) {
        // A collection of the engine's garbage inside a run counts in its slice: one that fell
        // as the run began (a crowded machine makes it longer) could take the whole slice
        // before the first statement. The heap is swept first, outside any run.
        m_engine->collectGarbage();
        // The engine's word on the handler's stop.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(": Error: Script stopped: ")));
        m_probe->tell(value);
        ended.append(threadCpuMs());
        QCOMPARE(m_guard->waiting(), 0);
        QCOMPARE(m_probe->notes.size(), value + 1);
    }
    // From each run's first statement until the signal is back with its sender.
    for (int i = 0; i < 5; ++i) {
        const double from = m_probe->notes.at(i).split(QLatin1Char(' ')).at(1).toDouble();
        QVERIFY2(ended.at(i) - from < 40, qPrintable(runOf(ended.at(i) - from, waited)));
    }
    QCOMPARE(m_guard->stops(), spins + 5);
}

void tst_ScriptGuard::honestAgainRunsWhole_data()
{
    QTest::addColumn<bool>("burst");
    QTest::addColumn<int>("longEvery");
    QTest::addColumn<QString>("qt");
    for (const QString &qt : { QString(), QStringLiteral("6.4.3") }) {
        // Its timer's runs take 70 ms of 100 for longer than a window (90 where the script
        // counts), then 20.
        newRow("a burst past its half, then light runs", !qt.isEmpty()) << true << 0 << qt;
        // Long steps at open (a large table), then a chart drawn every 100 ms.
        newRow("a heavy open, then a chart", !qt.isEmpty()) << false << 0 << qt;
        // The same chart on a slower PC, or with more to draw now and then: every third
        // drawing takes 40 ms.
        newRow("a heavy open, then a chart that now and then takes longer", !qt.isEmpty()) << false << 3 << qt;
    }
}

// A description that went past its half and is light again gets all its runs made whole
// within a window, however long each of them is: the hold lets go, with or without runs held
// back.
void tst_ScriptGuard::honestAgainRunsWhole()
{
    QFETCH(bool, burst);
    QFETCH(int, longEvery);
    QFETCH(QString, qt);
    if (!qt.isEmpty()) {
        expectFlagsUp(qt, 0);
        makeEngine(qt, 0);
    }
    // A window of 2 s, standing for 10 s.
    ScriptGuard::setLimit(300);
    const qint64 windowMs = 2000;
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // Where the script counts, its time counts as plain script's, which does the same in less.
    m_probe->setObjectName(burst ? QString::number(qt.isEmpty() ? 70 : 90) : QString());
    QVERIFY(run(description(QStringLiteral(
                    "(probe) => { let drawn = 0; probe.fired.connect(() => { probe.note('begun');"
                    " const more = %1 > 0 && ++drawn % %1 === 0;"
                    " for (let i = more ? 40 : Number(probe.objectName) || 20; i > 0; --i) probe.work(1); probe.note('done') }) }")
                                    .arg(longEvery)))
                    .isUndefined());
    QTimer ticks;
    ticks.setInterval(100);
    connect(&ticks, &QTimer::timeout, m_probe, &Probe::fire);
    ticks.start();
    QElapsedTimer wall;
    wall.start();
    if (burst) {
        // Until it is past its half (a run held back or stopped), however long a crowded
        // machine takes to give it that much, and for half a window more.
        QVERIFY2(idleUntil([this] { return m_guard->stops() > 0 || m_guard->waiting() > 0; }, 30000),
                 "never past its half");
        idle(int(windowMs / 2));
        m_probe->setObjectName(QString());
    } else {
        const QJSValue step = description(
                QStringLiteral("(probe) => { for (let i = 0; i < 270; ++i) probe.work(1) }"));
        for (int i = 0; i < 8; ++i)
            run(step);
    }
    QVERIFY2(m_guard->stops() > 0, "never past its half");
    const double light = ownMs(wall);
    // The notes from when it is light again: each run begun is done before the next begins.
    const qsizetype from = m_probe->notes.size();
    const auto streak = [this, from](qsizetype *first) {
        qsizetype count = 0;
        for (qsizetype i = from; i + 1 < m_probe->notes.size(); ++i) {
            if (m_probe->notes.at(i) != QLatin1String("begun"))
                continue;
            if (m_probe->notes.at(i + 1) == QLatin1String("done")) {
                if (count++ == 0)
                    *first = i;
            } else {
                count = 0;
            }
        }
        return count;
    };
    // When the streak that holds began, as the loop saw it.
    qsizetype first = -1;
    qsizetype seenFirst = -1;
    double begun = -1;
    const bool whole = idleUntil(
            [&] {
                const qsizetype count = streak(&first);
                if (count > 0 && first != seenFirst) {
                    seenFirst = first;
                    begun = ownMs(wall);
                }
                return count >= 15;
            },
            int(windowMs * 4));
    QVERIFY2(whole, qPrintable(QStringLiteral("%1 runs whole in a row").arg(streak(&first))));
    // In the thread's own time, as the window goes: a crowded machine stretches the clock's.
    QVERIFY2(begun - light < windowMs, qPrintable(QStringLiteral("whole again after %1 ms of its own").arg(begun - light)));
    // And it stays so.
    const int stops = m_guard->stops();
    idle(500);
    ticks.stop();
    QCOMPARE(m_guard->stops(), stops);
    QCOMPARE(m_guard->waiting(), 0);
}

// Runs that waited while the description was past its half are let go one at a time once it is
// under its half, each after a rest as long as the one before took. Once one of them has ended
// on its own, the next that waited (a chart's tick that fell in that rest) is as light as the
// rest: it goes on whole, though it takes longer than the 30 ms a run with short slices has.
// With none waiting any more, a tick that falls in the rest after the last goes at once: on a
// crowded machine every tick may fall in the rest after the one before.
void tst_ScriptGuard::waitedRunWholeAfterALightOne()
{
    if (!m_guard->holdsBack())
        QSKIP("The guard holds nothing back on this Qt");
    ScriptGuard::setLimit(300);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // Its handler draws for as many milliseconds as it is told.
    QVERIFY(run(description(QStringLiteral(
                    "(probe) => { probe.told.connect(ms => { probe.note('begun ' + ms);"
                    " for (let i = 0; i < ms; ++i) probe.work(1); probe.note('done ' + ms);"
                    " if (ms === 40) probe.mark() }) }")))
                    .isUndefined());
    QVERIFY2(spinPastHalf(), "never past its half");
    // Once the thread is back at its events after the last drawing that waited, as its rest
    // begins, another tick.
    qsizetype notesAtTick = -1;
    int waitingAtTick = -1;
    m_probe->onMark = [this, &notesAtTick, &waitingAtTick] {
        QTimer::singleShot(0, m_probe, [this, &notesAtTick, &waitingAtTick] {
            m_probe->tell(10);
            notesAtTick = m_probe->notes.size();
            waitingAtTick = m_guard->waiting();
        });
    };
    const auto unmark = qScopeGuard([this] { m_probe->onMark = nullptr; });
    // A light drawing, then one that takes a little longer: both wait.
    m_probe->tell(20);
    m_probe->tell(40);
    QCOMPARE(m_guard->waiting(), 2);
    // The program's own work, outside any run, until the oldest of those runaways have left the
    // window of 2 s: the description is well under its half, and stays so with both drawings.
    m_probe->work(1300);
    const int stops = m_guard->stops();
    QVERIFY(idleUntil([&] { return m_guard->waiting() == 0 && notesAtTick >= 0; }, 30000));
    QCOMPARE(m_probe->notes,
             QStringList({ QStringLiteral("begun 20"), QStringLiteral("done 20"), QStringLiteral("begun 40"),
                           QStringLiteral("done 40"), QStringLiteral("begun 10"), QStringLiteral("done 10") }));
    QCOMPARE(waitingAtTick, 0);
    QCOMPARE(notesAtTick, 6);
    QCOMPARE(m_guard->stops(), stops);
}

void tst_ScriptGuard::runawayKeepsAThird_data()
{
    QTest::addColumn<QString>("handler");
    QTest::newRow("a timer's handler that spins") << QStringLiteral("() => { for (;;) {} }");
    // Each write calls it again, deeper and deeper, and its catch goes on writing: its garbage
    // is collected in its runs, over and over.
    QTest::newRow("a handler that calls itself through its own property")
            << QStringLiteral("(() => { const o = Qt.createQmlObject('import QtQml; QtObject { property int n: 0 }', probe, 'reentry');"
                              " function bump() { try { o.n = o.n + 1 } catch (e) {} o.n = o.n + 1 } o.nChanged.connect(bump);"
                              " return bump })()");
}

// A description that takes all it gets, its timer firing every 10 ms: once it was past its half,
// each of its runs stopped is followed by a rest twice as long, and its runs keep short slices
// while none of them ends on its own, so that it keeps about a third of the thread's own time,
// collections of its garbage included, and no run of it keeps the thread for long.
void tst_ScriptGuard::runawayKeepsAThird()
{
    QFETCH(QString, handler);
    // A window of 2 s.
    ScriptGuard::setLimit(300);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false\nqt.qml*.warning=false\njs.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    QVERIFY(run(description(QStringLiteral("(probe) => { probe.fired.connect(%1) }").arg(handler))).isUndefined());
    QTimer ticks;
    ticks.setInterval(10);
    connect(&ticks, &QTimer::timeout, m_probe, &Probe::fire);
    ticks.start();
    // Until it is past its half as the guard counts it (a run stopped by that rule, or one held
    // back): before, its runs rightly go on to the limit, and a crowded machine can take longer
    // than any fixed time to give it that much.
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    const auto past = [&] {
        return m_guard->waiting() > 0 || std::any_of(told.cbegin(), told.cend(), [](const QList<QVariant> &said) {
                   return said.at(0).toInt() == ScriptGuard::ShareStop;
               });
    };
    QVERIFY2(idleUntil(past, 60000), "never past its half");
    // A window more of the thread's own time, then two: the thread's processor time against its
    // own time (the clock's, less what it waited for a core), and the longest stretch between
    // two turns of a timer of 5 ms, standing for the user's presses.
    QElapsedTimer settling;
    settling.start();
    const double settlingFrom = ownMs(settling);
    QVERIFY(idleUntil([&] { return ownMs(settling) - settlingFrom >= 2000; }, 60000));
    const int stops = m_guard->stops();
    QElapsedTimer wall;
    wall.start();
    const double ownFrom = ownMs(wall);
    const double cpu = threadCpuMs();
    const double waited = waitedMs();
    QTimer presses;
    presses.setInterval(5);
    double last = cpu;
    double longest = 0;
    connect(&presses, &QTimer::timeout, this, [&] {
        const double now = threadCpuMs();
        longest = std::max(longest, now - last);
        last = now;
    });
    presses.start();
    // Two windows of the thread's own time: a crowded machine gives it less of the clock's.
    QVERIFY(idleUntil([&] { return ownMs(wall) - ownFrom >= 4000; }, 60000));
    presses.stop();
    const double share = (threadCpuMs() - cpu) / (ownMs(wall) - ownFrom);
    ticks.stop();
    // Held back, not shut out.
    QVERIFY2(m_guard->stops() - stops >= 10, qPrintable(QString::number(m_guard->stops() - stops)));
    // Its runs, their rests and what the thread does between them: about a third, well under
    // the share it took while each of its runs stopped only once it went past the half.
    QVERIFY2(share < 0.6, qPrintable(QString::number(share)));
    QVERIFY2(longest < 100, qPrintable(runOf(longest, waited)));
}

void tst_ScriptGuard::machineTakesTheThread_data()
{
    QTest::addColumn<QString>("handler");
    QTest::addColumn<bool>("honest");
    // 40 ms of the clock every 100 ms, in rounds of what plain script does in a millisecond.
    QTest::newRow("a timer of 100 ms doing 40 ms")
            << QStringLiteral("() => { probe.mark(); const end = probe.clockMs() + 40; do work(rounds); while (probe.clockMs() < end);"
                              " probe.note('ran') }")
            << true;
    QTest::newRow("a timer's handler that spins") << QStringLiteral("() => { probe.mark(); for (;;) {} }") << false;
}

// A process weightier than the program takes the thread's core for a quarter of a second in the
// midst of every third run of a description's timer (a busy PC's scheduler does so now and then):
// the runs that fell due meanwhile follow at once. The description that works for 40 % of the
// clock is still not stopped, one that takes all it gets is still held to its half.
void tst_ScriptGuard::machineTakesTheThread()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Needs the thread's affinity and a weightier thread");
#else
    QFETCH(QString, handler);
    QFETCH(bool, honest);
    const OneCore one;
    QVERIFY(one.held());
    std::mutex mutex;
    std::condition_variable wake;
    int bursts = 0;
    bool quit = false;
    // 1 once the rival is weightier than the program, -1 where it may not be.
    std::atomic<int> weighty { 0 };
    std::thread rival([&] {
        one.share();
        weighty = setpriority(PRIO_PROCESS, pid_t(gettid()), -20) == 0 ? 1 : -1;
        std::unique_lock<std::mutex> lock(mutex);
        for (;;) {
            wake.wait(lock, [&] { return quit || bursts > 0; });
            if (quit)
                return;
            --bursts;
            lock.unlock();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            QElapsedTimer burst;
            burst.start();
            while (burst.elapsed() < 275) {
            }
            lock.lock();
        }
    });
    const auto restore = qScopeGuard([&] {
        {
            std::lock_guard<std::mutex> lock(mutex);
            quit = true;
        }
        wake.notify_all();
        rival.join();
        m_probe->onMark = nullptr;
    });
    QTRY_VERIFY(weighty.load() != 0);
    if (weighty.load() < 0)
        QSKIP("A thread may not be made weightier here");
    int marks = 0;
    m_probe->onMark = [&] {
        if (++marks % 4 == 1) {
            {
                std::lock_guard<std::mutex> lock(mutex);
                ++bursts;
            }
            wake.notify_all();
        }
    };
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false\nqt.qml*.warning=false\njs.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    // The rounds plain script does in a millisecond of the thread's processor time.
    const QString work = QStringLiteral(
            "function work(rounds) { const o = { add(a, b) { return a + b } }; let s = 0;"
            " for (let i = 0; i < rounds; i++) s = o.add(s * 31, i) | 0; return s }");
    const QJSValue plainWork = program(QStringLiteral("(function () { %1 return work })()").arg(work));
    double rounds = 10000;
    for (;;) {
        const double at = threadCpuMs();
        plainWork.call({ rounds });
        const double took = threadCpuMs() - at;
        if (took > 20) {
            rounds = rounds / took;
            break;
        }
        rounds *= 4;
    }
    // A window of 1 s.
    ScriptGuard::setLimit(150);
    QSignalSpy told(m_guard, &ScriptGuard::stopped);
    QVERIFY(run(description(QStringLiteral("(probe) => { %1 const rounds = %2; probe.fired.connect(%3) }")
                                    .arg(work)
                                    .arg(qRound(rounds))
                                    .arg(handler)))
                    .isUndefined());
    // Each tick at its time, as a description's timer: one that fell due while the thread was
    // away comes at once.
    QTimer ticks;
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(100);
    connect(&ticks, &QTimer::timeout, m_probe, &Probe::fire);
    ticks.start();
    if (honest) {
        // 40 runs, a quarter of them taken in the midst, four windows and more.
        const bool ran = idleUntil([this] { return m_probe->notes.size() >= 40 || m_guard->stops() > 0; }, 60000);
        ticks.stop();
        QVERIFY2(ran, qPrintable(QString::number(m_probe->notes.size())));
        QCOMPARE(m_guard->stops(), 0);
        QCOMPARE(m_guard->waiting(), 0);
        QCOMPARE(told.count(), 0);
    } else {
        // Its first run is stopped at the limit; then it is past its half.
        const auto held = [&told] {
            return std::any_of(told.cbegin(), told.cend(),
                               [](const QList<QVariant> &said) { return said.at(0).toInt() == ScriptGuard::ShareStop; });
        };
        const bool past = idleUntil(held, 30000);
        ticks.stop();
        QVERIFY2(past, "never past its half");
    }
#endif
}

// A process weightier than the program keeps the core the guard's watcher runs on busy, the
// script's thread has a core of its own: a runaway is still stopped at its limit, not once the
// machine happens to give the watcher a turn.
void tst_ScriptGuard::watcherOnABusyCore()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Needs the threads' affinity and weights");
#else
    // The guard's watcher, by its name, once it runs.
    std::vector<pid_t> watchers;
    const auto find = [&watchers] {
        watchers.clear();
        const QDir tasks(QStringLiteral("/proc/self/task"));
        for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "ScriptGuard")
                watchers.push_back(pid_t(task.toInt()));
        }
        return !watchers.empty();
    };
    QTRY_VERIFY(find());
    const OneCore one;
    QVERIFY(one.held());
    cpu_set_t all;
    QVERIFY(sched_getaffinity(pid_t(watchers.front()), sizeof(all), &all) == 0);
    int other = -1;
    for (int cpu = 0; cpu < CPU_SETSIZE && other < 0; ++cpu) {
        if (CPU_ISSET(cpu, &all) && cpu != sched_getcpu())
            other = cpu;
    }
    if (other < 0)
        QSKIP("Needs two cores");
    cpu_set_t busyCore;
    CPU_ZERO(&busyCore);
    CPU_SET(other, &busyCore);
    for (const pid_t watcher : watchers)
        QVERIFY(sched_setaffinity(watcher, sizeof(busyCore), &busyCore) == 0);
    std::atomic<bool> busy { true };
    std::atomic<int> weighty { 0 };
    std::vector<std::thread> rivals;
    for (int i = 0; i < 2; ++i) {
        rivals.emplace_back([&busy, &busyCore, &weighty] {
            sched_setaffinity(0, sizeof(busyCore), &busyCore);
            if (setpriority(PRIO_PROCESS, id_t(gettid()), -20) == 0)
                ++weighty;
            else
                weighty = -10;
            while (busy.load(std::memory_order_relaxed)) {
            }
        });
    }
    const auto restore = qScopeGuard([&] {
        busy = false;
        for (std::thread &rival : rivals)
            rival.join();
        for (const pid_t watcher : watchers)
            sched_setaffinity(watcher, sizeof(all), &all);
    });
    QTRY_VERIFY(weighty.load() == 2 || weighty.load() < 0);
    if (weighty.load() < 0)
        QSKIP("A thread may not be made weightier here");
    ScriptGuard::setLimit(100);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.scriptguard.warning=false"));
    const auto loud = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const QJSValue spin = description(QStringLiteral("() => { for (;;) {} }"));
    double longest = 0;
    for (int i = 0; i < 10; ++i) {
        const double from = threadCpuMs();
        QVERIFY(run(spin).isError());
        longest = std::max(longest, threadCpuMs() - from);
        // A new window, for the next run to go to its limit too.
        ScriptGuard::setLimit(100);
    }
    QVERIFY2(longest < 150, qPrintable(QStringLiteral("a run of %1 ms of the processor").arg(longest)));
#endif
}

void tst_ScriptGuard::memory_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("text") << "() => { const all = []; while (all.length < 1024) all.push('x'.repeat(1 << 20)); return all.length }";
    QTest::newRow("an array") << "() => { const all = []; while (all.length < 1e9) all.push(all.length); return all.length }";
    QTest::newRow("typed arrays") << "() => { const all = []; while (all.length < 64) all.push(new Uint8Array(32 << 20)); return all.length }";
    QTest::newRow("array buffers")
            << "() => { const all = []; while (all.length < 64) { const b = new ArrayBuffer(32 << 20); new Int32Array(b).fill(7); all.push(b) } return all.length }";
}

// Memory the description piles up is bounded too, typed arrays and array buffers included,
// and what a stopped run held is given back.
void tst_ScriptGuard::memory()
{
#if !defined(Q_OS_LINUX)
    QSKIP("Reads the process's memory from /proc");
#else
    QFETCH(QString, code);
    ScriptGuard::setMemoryLimit(qint64(64) << 20);
    ScriptGuard::setLimit(60000);
    m_engine->collectGarbage();
    QCoreApplication::processEvents();
    const double start = statusMiB("VmRSS:");
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    if (refs.open(QIODevice::WriteOnly))
        refs.write("5");
    refs.close();
    QSignalSpy stopped(m_guard, &ScriptGuard::stopped);
    expectStop(QStringLiteral("probe"), "the program's memory grew by more than 64 MiB");
    const QJSValue result = run(description(code));
    QVERIFY2(result.isError(), qPrintable(result.toString()));
    QCOMPARE(result.property(QStringLiteral("message")).toString(),
             QStringLiteral("Script stopped: the program's memory grew by more than 64 MiB"));
    const double peak = statusMiB("VmHWM:") - start;
    QVERIFY2(peak < 400, qPrintable(QString::number(peak)));
    QTRY_COMPARE(stopped.count(), 1);
    QCOMPARE(stopped.at(0).at(0).toInt(), int(ScriptGuard::MemoryStop));
    QCOMPARE(stopped.at(0).at(1).toDouble(), 64.0);
    // The guard collected what the run held once it was gone.
    QTRY_VERIFY2(statusMiB("VmRSS:") - start < 100, qPrintable(QString::number(statusMiB("VmRSS:") - start)));
#endif
}

QTEST_GUILESS_MAIN(tst_ScriptGuard)

#include "tst_scriptguard.moc"
