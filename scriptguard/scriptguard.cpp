#include "scriptguard.h"

#include "privateqt.h"
#include "scriptguardlogging.h"
#include "scriptinstrument.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMutexLocker>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <functional>

// The engine's contexts, functions and heap have no public face.
#include <private/qjsvalue_p.h>
#include <private/qv4context_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4executablecompilationunit_p.h>
#include <private/qv4function_p.h>
#include <private/qv4functionobject_p.h>
#include <private/qv4identifiertable_p.h>
#include <private/qv4mm_p.h>
#include <private/qv4persistent_p.h>
#include <private/qv4stackframe_p.h>
// What the hold-back reads of the page a function was made in (scriptguard/check/framelayout.cpp).
#if QUORVEL_GUARD_HOLD_BACK
#include <private/qqmlcontextdata_p.h>
#include <private/qv4qmlcontext_p.h>
#endif

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <qt_windows.h>
#include <psapi.h>
#endif

namespace {
// A trigger takes microseconds and a task step a few milliseconds of its own; a second and a
// half is far beyond anything a description needs and short enough to go unnoticed.
const int defaultLimitMs = 1500;
std::atomic<int> g_limitMs { defaultLimitMs };
// Counts the limit's settings: each begins the window anew.
std::atomic<int> g_limits { 0 };
// Far beyond what the pages' script allocates, far below what a desktop has.
const qint64 defaultMemoryLimit = qint64(256) << 20;
std::atomic<qint64> g_memoryLimit { defaultMemoryLimit };

// The watcher raises the flags this often while a run goes on: a stop comes this late.
const int samplePeriodMs = 1;
// The watcher's weight on Linux, the highest: it wakes each sample period and sleeps again
// within microseconds, so it takes no one's time.
const int watcherNice = -20;
const qint64 samplePeriodNs = samplePeriodMs * 1000000LL;
// A look this much later than asked for: the watcher waited for a core.
const qint64 starvedGapNs = 4 * samplePeriodMs * 1000000LL;
// A wait for a core this long at a stretch, inside a run, was no turn on a shared core: the
// machine took the thread for something weightier. It counts as the thread's own time, as a
// sleep the machine ends late does, and as none of the description's: else the runs that fell
// due meanwhile (a timer's) follow at once, and the thread's sleep is gone from the window.
const qint64 stallNs = 50 * 1000000LL;
// The window of many runs, in limits (1.5 s gives 10 s), cut in this many slices (50 ms of
// 10 s): the last few tell the description's recent share.
const qint64 windowPerLimit = 20;
const qint64 windowDivisor = 3;
const int windowSlices = 200;
// Past its half of the window, the description's runs still get this part of the limit each
// (10 ms of 1.5 s): a short step or trigger goes on, and the thread turns between runs.
const qint64 windowGrace = 150;
// Once the description was past its half, or a run of it was stopped by that rule while none
// that its events began ended on its own, for a window or until one of them ends on its own
// (a light run, honest again, lets the hold go), each of its runs has a slice of this
// part of the limit (15 ms of 1.5 s); past it, the run goes on while the description has had
// less than half of the thread's last 100 ms or so (whole slices of the window, the run's own
// time and collections among them), up to 30 ms in all. A light run (a chart drawn in 20 ms
// every 100 ms) goes on whole; one of a description that takes all it gets ends within 30 ms,
// and the window's input waits no longer than that and its unwinding.
const qint64 heldSlicePart = 100;
const qint64 recentNs = 100 * 1000000LL;
const qint64 heldRunNs = 30 * 1000000LL;
// After a run stopped by the share rules, the description's events wait this many times as
// long as it ran: one that takes all it gets keeps about a third of the thread, whatever its
// runs leave out of the window (the collections of its garbage).
const qint64 stoppedRest = 2;
#if QUORVEL_GUARD_HOLD_BACK
// Runs held back at most; one more is refused (its promise rejected), so that a description
// whose handlers are called faster than it may run piles up nothing.
const int maxHeld = 256;
#endif
// Description units kept listed, the oldest let go first (each compiled step makes one).
const int maxUnits = 2048;
const int maxCachedSources = 256;
// Where the script counts: the checks it lets go by at most, between two calls of the guard.
const int maxChecks = 1 << 20;
// Flags kept raised by the watcher; one let go is raised for good, until its script calls
// the guard again.
const int maxFlags = 512;
const qint64 flagIdleNs = 30 * 1000000000LL;

const quint64 raised = QV4::Value::fromInt32(1).rawValue();
const quint64 lowered = QV4::Value::fromInt32(0).rawValue();

// Where the script counts its checks, its time counts divided by what counting costs it (the
// same work plain and counted, measured once; 0: not yet), up to this: a description that
// runs within the bounds where the flags are written runs within them there, and one past its
// half still has three quarters of the thread at most.
const double maxCountingCost = 1.5;
double g_countingCost = 0;

// The start check's seams (setStartCheck), and the reasons for a fallback already logged.
QBasicMutex g_startMutex;
QString g_pretendedQt;
int g_slotShift = 0;
QSet<QString> g_toldFallbacks;

void store(quint64 *slot, quint64 value)
{
    *static_cast<volatile quint64 *>(slot) = value;
}

#if defined(Q_OS_LINUX)
// The first two numbers of a small file under /proc; false where it cannot be read.
bool firstTwoNumbers(const char *path, unsigned long long &first, unsigned long long &second)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (length <= 0)
        return false;
    text[length] = '\0';
    return sscanf(text, "%llu %llu", &first, &second) == 2;
}
#endif

// The program's resident memory in bytes, -1 where the system does not tell.
qint64 residentBytes()
{
#if defined(Q_OS_LINUX)
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (!firstTwoNumbers("/proc/self/statm", size, resident))
        return -1;
    return qint64(resident) * qint64(sysconf(_SC_PAGESIZE));
#elif defined(Q_OS_WIN)
    PROCESS_MEMORY_COUNTERS counters;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof(counters)))
        return -1;
    return qint64(counters.WorkingSetSize);
#else
    return -1;
#endif
}

QString jsQuoted(const QString &text)
{
    const QByteArray quoted = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
}

} // namespace


// What the rewritten script holds of the guard, and nothing else: checks, and the entry and
// end of a run that one of its functions begins. None of them can end a run it did not begin.
class ScriptCounters : public QObject
{
    Q_OBJECT
public:
    explicit ScriptCounters(ScriptGuard *guard) : QObject(guard), m_guard(guard) { }

    // The flag was up, or the script's count ran out: count, and stop when the run has had its
    // bound. What it gives is the count a counting script lets go by before it calls again.
    Q_INVOKABLE double t() { return m_guard->onCheck(); }
    // The same at the entry of a function the program may call: outside any run it begins
    // one, and the number it gives is that run's, for l().
    Q_INVOKABLE double e() { return m_guard->onEnter(); }
    Q_INVOKABLE void l(double token) { m_guard->onLeave(token); }
    // In a catch block: a stop passes.
    Q_INVOKABLE void c() { m_guard->onCatch(); }
    // Text for a direct eval, rewritten.
    Q_INVOKABLE QJSValue i(const QJSValue &text) { return m_guard->rewritten(text); }
    // A counting text's setter of its flag.
    Q_INVOKABLE void w(const QJSValue &set) { m_guard->onSetter(set); }
    // eval called other than directly: the text rewritten, run in the global scope.
    Q_INVOKABLE QJSValue eval(const QJSValue &text) { return m_guard->evaluateGlobal(text); }
    // What a function held back gives back in its stead (e() gave a negative number).
    Q_INVOKABLE QJSValue h() { return m_guard->onHeld(); }

private:
    ScriptGuard *m_guard;
};

// The handle of the guard's proof of its flag write: the proof's script calls p() at each of
// its steps, with the flag's variable set as the step expects (see proveFlagWrite).
class FlagProof : public QObject
{
    Q_OBJECT
public:
    explicit FlagProof(std::function<bool(int)> step) : m_step(std::move(step)) { }

    bool failed = false;
    Q_INVOKABLE void p(int step) { failed = failed || !m_step(step); }

private:
    std::function<bool(int)> m_step;
};

ScriptGuard *ScriptGuard::of(QJSEngine *engine)
{
    if (!engine)
        return nullptr;
    if (auto *guard = engine->findChild<ScriptGuard *>(QString(), Qt::FindDirectChildrenOnly))
        return guard;
    return new ScriptGuard(engine);
}

int ScriptGuard::limit()
{
    return g_limitMs.load();
}

void ScriptGuard::setLimit(int ms)
{
    g_limitMs = ms < 0 ? defaultLimitMs : ms;
    ++g_limits;
}

qint64 ScriptGuard::memoryLimit()
{
    return g_memoryLimit.load();
}

void ScriptGuard::setMemoryLimit(qint64 bytes)
{
    g_memoryLimit = bytes < 0 ? defaultMemoryLimit : bytes;
}

void ScriptGuard::setStartCheck(const QString &qtVersion, int slotShift)
{
    QMutexLocker locker(&g_startMutex);
    g_pretendedQt = qtVersion;
    g_slotShift = slotShift;
    g_toldFallbacks.clear();
}

ScriptGuard::ScriptGuard(QJSEngine *engine) : QObject(engine), m_engine(engine), m_v4(engine->handle())
{
    m_clock.start();
    m_slices.assign(windowSlices, 0);
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_counters = new ScriptCounters(this);
    QJSEngine::setObjectOwnership(m_counters, QJSEngine::CppOwnership);
    m_handle = engine->newQObject(m_counters);
    m_promiseMaker = engine->evaluate(QStringLiteral(
            "(function () { const made = {}; made.promise = new Promise((resolve, reject) => {"
            " made.resolve = resolve; made.reject = reject }); return made })"));
    // How this engine takes eval called in parentheses: the rewriting keeps its meaning. Qt 6.4's
    // makes it direct, and its text sees the names the caller keeps in a context (those a
    // closure keeps; all of them where the caller also calls eval directly).
    const QJSValue parenthesized = engine->evaluate(QStringLiteral(
            "(function () { var seenByEval = 1; function keep() { return seenByEval }"
            " try { return (eval)('seenByEval') === keep() } catch (e) { return false } })()"));
    m_parenthesizedEval = parenthesized.toBool() ? ScriptInstrument::ParenthesizedEval::Direct
                                                 : ScriptInstrument::ParenthesizedEval::Indirect;
    m_release = new QTimer(this);
    m_release->setSingleShot(true);
    connect(m_release, &QTimer::timeout, this, &ScriptGuard::releaseHeld);

#if defined(Q_OS_LINUX)
    clockid_t clock;
    m_threadClock = pthread_getcpuclockid(pthread_self(), &clock) == 0;
    m_cpuClock = long(clock);
#elif defined(Q_OS_WIN)
    m_threadHandle = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
    m_threadClock = m_threadHandle != nullptr;
#endif
#if defined(Q_OS_LINUX)
    m_schedStat = ::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC);
#endif
    m_lastCpu = cpuNs();

    // The flags and units are the engine's, which die before the engine's children do: only
    // an engine that says when it goes holds them. A QML engine's root context goes first.
    if (auto *qmlEngine = qobject_cast<QQmlEngine *>(engine)) {
        m_attached = true;
        m_manager = m_v4->memoryManager;
        connect(qmlEngine->rootContext(), &QObject::destroyed, this, &ScriptGuard::detach);
    }
    startCheck();
    // Where the thread waits for events, no script of a run is left: one that lost its end
    // ends there. The time it then sleeps is its own, for the window.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread())) {
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
            settle();
            if (m_threadClock) {
                m_blockedCpu = cpuNs();
                m_blockedAt = m_clock.nsecsElapsed();
            }
        });
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] {
            if (m_blockedAt >= 0)
                woke(cpuNs());
        });
    }

    // Which script, if any, runs the event loop that delivers each event: a function of the
    // description's entered right from it is a run the event started (see holdBack).
    if (QCoreApplication *application = QCoreApplication::instance(); application && application->thread() == thread())
        application->installEventFilter(this);

    m_thread = QThread::create([this] { watch(); });
    m_thread->setObjectName(QStringLiteral("ScriptGuard"));
    // The watcher raises the flags that end a run: a busy machine must not keep it from a core
    // while the script it should stop runs on.
    m_thread->start(QThread::TimeCriticalPriority);
    if (!m_writes)
        m_countingCost = measureCountingCost();
}

// What counting its checks costs a description's script against plain script: rounds of a loop
// with a call in each, as a description's work is, plain and counted, in the thread's processor
// time, the best of three of each. Measured once; the window forgets the runs it took.
double ScriptGuard::measureCountingCost()
{
    {
        QMutexLocker locker(&g_startMutex);
        if (g_countingCost > 0)
            return g_countingCost;
    }
    const QString work = QStringLiteral("(rounds) => { const o = { add(a, b) { return a + b } }; let s = 0;"
                                        " for (let i = 0; i < rounds; i++) s = o.add(s * 31, i) | 0; return s }");
    const QJSValue plain = m_engine->evaluate(work);
    const QJSValue counted = compile(work, QString());
    if (!plain.isCallable() || !counted.isCallable())
        return 1;
    const int limit = g_limitMs.load();
    double rounds = 20000;
    for (qint64 at = cpuNs(); plain.call({ rounds }), cpuNs() - at < 2000000 && rounds < 1e8; at = cpuNs())
        rounds *= 2;
    qint64 plainNs = LLONG_MAX;
    qint64 countedNs = LLONG_MAX;
    for (int i = 0; i < 3; ++i) {
        qint64 at = cpuNs();
        plain.call({ rounds });
        plainNs = std::min(plainNs, cpuNs() - at);
        at = cpuNs();
        invoke(counted, QJSValue(), { rounds }, QString());
        countedNs = std::min(countedNs, cpuNs() - at);
    }
    std::fill(m_slices.begin(), m_slices.end(), 0);
    if (m_stops > 0 || g_limitMs.load() != limit)
        return 1;
    const double cost = std::clamp(double(countedNs) / double(std::max<qint64>(1, plainNs)), 1.0, maxCountingCost);
    QMutexLocker locker(&g_startMutex);
    g_countingCost = cost;
    return cost;
}

// Whether the watcher may write the scripts' flags: the build verified Qt's private layout, the
// Qt in use is the one built against, and the write proves itself. Whether the guard may hold
// runs back, which reads the engine's frames: the build verified them, the Qt in use is the one
// built against, and the proof of the layout, where there was one, held. Why not is logged once.
void ScriptGuard::startCheck()
{
    QString running;
    {
        QMutexLocker locker(&g_startMutex);
        running = g_pretendedQt.isEmpty() ? PrivateQt::versionInUse() : g_pretendedQt;
    }
    const bool sameQt = running == QLatin1String(QT_VERSION_STR);
    QString why;
    if (!QUORVEL_GUARD_FLAG_WRITE)
        why = QStringLiteral("it was built where Qt's private layout was not verified");
    else if (!sameQt)
        why = QStringLiteral("it runs on Qt %1, and was built against Qt %2").arg(running, QLatin1String(QT_VERSION_STR));
    else if (m_attached && !proveFlagWrite())
        why = QStringLiteral("a script of its own did not read what it wrote");
    m_writes = m_attached && why.isEmpty();
    m_holdsBack = QUORVEL_GUARD_HOLD_BACK && sameQt && (why.isEmpty() || !QUORVEL_GUARD_FLAG_WRITE);
    QStringList fallbacks;
    if (m_attached && !m_writes)
        fallbacks.append(QStringLiteral("descriptions' scripts count their rounds and calls instead"));
    if (!m_holdsBack) {
        fallbacks.append(QStringLiteral("a description past its half is not held back"));
        if (why.isEmpty())
            why = QStringLiteral("it was built where the engine's frames were not verified");
    }
    if (fallbacks.isEmpty())
        return;
    const QString said = QStringLiteral("Script guard: %1; %2").arg(why, fallbacks.join(QStringLiteral(", and ")));
    QMutexLocker locker(&g_startMutex);
    if (!g_toldFallbacks.contains(said)) {
        g_toldFallbacks.insert(said);
        qCWarning(lcScriptGuard).noquote() << said;
    }
}

// A script of the guard's own, shaped as a rewritten one: its flag in the context of its outer
// arrow. The guard finds the flag where it would find a description's, and reads two values the
// script set before it writes anything; then it writes the flag up and down, and the script
// reads each. Nothing is written unless both reads were right.
bool ScriptGuard::proveFlagWrite()
{
    const qint64 first = 0x5EED;
    const qint64 second = 0x0D15EA5E;
    int shift = 0;
    {
        QMutexLocker locker(&g_startMutex);
        shift = g_slotShift;
    }
    bool readBack = false;
    FlagProof proof([&](int step) {
        const void *owner = nullptr;
        quint64 *slot = flagSlot(&owner);
        if (!slot)
            return false;
        slot += shift;
        switch (step) {
        case 0:
            return *slot == QV4::Value::fromInt32(int(first)).rawValue();
        case 1:
            readBack = *slot == QV4::Value::fromInt32(int(second)).rawValue();
            return readBack;
        case 2:
            if (readBack)
                store(slot, raised);
            return readBack;
        default:
            if (readBack)
                store(slot, lowered);
            return readBack;
        }
    });
    QJSEngine::setObjectOwnership(&proof, QJSEngine::CppOwnership);
    const QString flag = ScriptInstrument::flagName();
    const QString handle = ScriptInstrument::handleName();
    const QString text = QStringLiteral("((%2)=>{var %1=1;return function(){const seen=[];"
                                        "%1=%3;%2.p(0);%1=%4;%2.p(1);%2.p(2);seen.push(%1);%2.p(3);seen.push(%1);"
                                        "return seen.join()}})")
                                 .arg(flag, handle)
                                 .arg(first)
                                 .arg(second);
    const QJSValue maker = m_engine->evaluate(text);
    const QJSValue script = maker.isCallable() ? maker.call({ m_engine->newQObject(&proof) }) : QJSValue();
    const QJSValue result = script.isCallable() ? script.call() : QJSValue();
    return !proof.failed && result.toString() == QLatin1String("1,0");
}

ScriptGuard::~ScriptGuard()
{
    detach();
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
#if defined(Q_OS_LINUX)
    if (m_schedStat >= 0)
        ::close(m_schedStat);
#endif
#if defined(Q_OS_WIN)
    if (m_threadHandle)
        CloseHandle(m_threadHandle);
#endif
}

void ScriptGuard::detach()
{
    if (!m_attached)
        return;
    m_attached = false;
    {
        QMutexLocker locker(&m_mutex);
        m_manager = nullptr;
    }
    // While the engine still lives.
    m_release->stop();
    m_held.clear();
    m_heldValue = QJSValue();
    m_setters.clear();
    forgetFlags(0);
    for (void *unit : std::as_const(m_units))
        static_cast<QV4::ExecutableCompilationUnit *>(unit)->release();
    m_units.clear();
    m_unitSet.clear();
    m_functions.clear();
}

qint64 ScriptGuard::cpuNs() const
{
#if defined(Q_OS_LINUX)
    timespec time;
    if (m_threadClock && clock_gettime(clockid_t(m_cpuClock), &time) == 0)
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
#elif defined(Q_OS_WIN)
    FILETIME creation, exit, kernel, user;
    if (m_threadHandle && GetThreadTimes(HANDLE(m_threadHandle), &creation, &exit, &kernel, &user)) {
        const auto ticks = [](const FILETIME &t) { return (qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return (ticks(kernel) + ticks(user)) * 100;
    }
#endif
    return m_clock.nsecsElapsed();
}

// What the engine holds: the blocks of its heap and the text and buffers its objects keep
// outside it. Long arrays and typed arrays are not in it; the resident size shows them.
qint64 ScriptGuard::engineBytes() const
{
    const QV4::MemoryManager *manager = m_v4 ? m_v4->memoryManager : nullptr;
    if (!manager)
        return -1;
    const qint64 chunks = qint64(manager->blockAllocator.chunks.size() + manager->icAllocator.chunks.size());
    return qint64(manager->unmanagedHeapSize) + chunks * qint64(QV4::Chunk::DataSize);
}

// What the engine's last full sweep left: it changes with every collection.
std::size_t ScriptGuard::sweptSlots() const
{
    return m_manager ? *static_cast<const volatile std::size_t *>(&m_manager->usedSlotsAfterLastFullSweep) : 0;
}

// --- The watcher: it raises the flags while a run goes on, and reads the resident size.

void ScriptGuard::watch()
{
#if defined(Q_OS_LINUX)
    // A thread's priority means nothing to Linux's ordinary scheduling, its weight does, where
    // the user may raise it: a weightier process on its core kept it away for most of a second
    // while a run went on unchecked.
    setpriority(PRIO_PROCESS, id_t(gettid()), watcherNice);
#endif
    QMutexLocker locker(&m_mutex);
    qint64 lastResident = 0;
    qint64 lastCpu = cpuNs();
    QElapsedTimer clock;
    clock.start();
    qint64 lastLook = 0;
    std::size_t lastSweep = sweptSlots();
    while (!m_quit) {
        if (!m_active.load()) {
            m_idle = true;
            // Checked after saying so: a run that begins now wakes us.
            if (!m_active.load())
                m_wake.wait(&m_mutex);
            m_idle = false;
            lastResident = 0;
            lastCpu = cpuNs();
            lastLook = clock.nsecsElapsed();
            lastSweep = sweptSlots();
            continue;
        }
        m_wake.wait(&m_mutex, QDeadlineTimer(samplePeriodMs));
        if (m_quit || !m_active.load())
            continue;
        // The engine blocks its collector while it collects: the thread's time since the last
        // look was the collector's. A plain read of a flag the GUI thread writes. On a busy
        // machine this thread may wait for a core through a whole collection: a sweep that
        // ended meanwhile tells of it, and the long gap is taken for the collector's (the
        // excuse a run gets is bounded all the same).
        const qint64 cpu = cpuNs();
        const qint64 look = clock.nsecsElapsed();
        const std::size_t sweep = sweptSlots();
        const bool collecting = m_manager && *static_cast<const volatile bool *>(&m_manager->gcBlocked);
        if (collecting || (sweep != lastSweep && look - lastLook > starvedGapNs))
            m_collectedNs += cpu - lastCpu;
        lastCpu = cpu;
        lastLook = look;
        lastSweep = sweep;
        for (const Flag &flag : std::as_const(m_flags))
            store(flag.slot, raised);
        const qint64 now = clock.nsecsElapsed();
        if (lastResident == 0 || now - lastResident >= 5 * 1000000LL) {
            lastResident = now;
            m_resident = residentBytes();
            m_residentAt = m_clock.nsecsElapsed();
        }
    }
}

// --- The GUI thread's side

void ScriptGuard::note(QV4::Function *function)
{
    if (!function || !m_attached)
        return;
    QV4::ExecutableCompilationUnit *unit = function->executableCompilationUnit();
    if (!unit || m_unitSet.contains(unit))
        return;
    unit->addref();
    for (QV4::Function *each : std::as_const(unit->runtimeFunctions))
        m_functions.insert(each);
    m_units.append(unit);
    m_unitSet.insert(unit);
    while (m_units.size() > maxUnits) {
        auto *old = static_cast<QV4::ExecutableCompilationUnit *>(m_units.takeFirst());
        m_unitSet.remove(old);
        for (QV4::Function *each : std::as_const(old->runtimeFunctions))
            m_functions.remove(each);
        old->release();
    }
}

bool ScriptGuard::isDescription(const QV4::Function *function) const
{
    return function && m_functions.contains(function);
}

// The frame of the rewritten script that called the guard.
QV4::CppStackFrame *ScriptGuard::scriptFrame() const
{
    return m_v4->currentStackFrame;
}

// The function that called the guard was called by the description's code, not the program's.
bool ScriptGuard::calledByDescription() const
{
    const QV4::CppStackFrame *frame = scriptFrame();
    const QV4::CppStackFrame *caller = frame ? frame->parentFrame() : nullptr;
    return caller && isDescription(caller->v4Function);
}

// Where the flag of the script that called the guard lives: its variable in the nearest
// context that holds it (`owner`), or null.
quint64 *ScriptGuard::flagSlot(const void **owner) const
{
    if (!m_v4->currentStackFrame)
        return nullptr;
    const QV4::PropertyKey key = m_v4->identifierTable->asPropertyKey(ScriptInstrument::flagName());
    for (QV4::Heap::ExecutionContext *context = m_v4->currentContext()->d(); context; context = context->outer) {
        if (context->type != QV4::Heap::ExecutionContext::Type_CallContext
            && context->type != QV4::Heap::ExecutionContext::Type_BlockContext)
            continue;
        auto *call = static_cast<QV4::Heap::CallContext *>(context);
        const QV4::InternalClassEntry entry = call->internalClass->find(key);
        if (entry.index == UINT_MAX || entry.index >= call->locals.size)
            continue;
        *owner = call;
        return reinterpret_cast<quint64 *>(call->locals.values + entry.index);
    }
    return nullptr;
}

// The flag of the script that called: registered, so that the watcher raises it.
void ScriptGuard::seen()
{
    if (!m_writes || !m_attached)
        return;
    const void *owner = nullptr;
    quint64 *slot = flagSlot(&owner);
    if (!slot)
        return;
    const qint64 now = m_clock.nsecsElapsed();
    const auto found = m_flagIndex.constFind(owner);
    if (found != m_flagIndex.constEnd()) {
        QMutexLocker locker(&m_mutex);
        m_flags[found.value()].seenAt = now;
        return;
    }
    Flag flag;
    flag.context = new QV4::PersistentValue(
            m_v4, QV4::Value::fromHeapObject(static_cast<QV4::Heap::CallContext *>(const_cast<void *>(owner))));
    flag.key = owner;
    flag.slot = slot;
    flag.seenAt = now;
    {
        QMutexLocker locker(&m_mutex);
        m_flagIndex.insert(owner, m_flags.size());
        m_flags.append(flag);
    }
    if (m_flags.size() > maxFlags)
        forgetFlags(maxFlags / 2);
}

// Keeps the `keep` flags seen last; the others are raised for good and let go.
void ScriptGuard::forgetFlags(qsizetype keep)
{
    if (m_flags.size() <= keep)
        return;
    QList<Flag> flags = m_flags;
    std::stable_sort(flags.begin(), flags.end(), [](const Flag &a, const Flag &b) { return a.seenAt > b.seenAt; });
    QList<Flag> gone = flags.mid(keep);
    flags.resize(keep);
    {
        QMutexLocker locker(&m_mutex);
        for (const Flag &flag : std::as_const(gone))
            store(flag.slot, raised);
        m_flags = flags;
        m_flagIndex.clear();
        for (qsizetype i = 0; i < m_flags.size(); ++i)
            m_flagIndex.insert(m_flags.at(i).key, i);
    }
    for (const Flag &flag : std::as_const(gone))
        delete flag.context;
}

void ScriptGuard::raiseFlags()
{
    if (m_raised)
        return;
    m_raised = true;
    if (!m_writes) {
        setFlags(true);
        return;
    }
    QMutexLocker locker(&m_mutex);
    for (const Flag &flag : std::as_const(m_flags))
        store(flag.slot, raised);
}

// `spent`: the checks let through since the last lowering all went by (else it began a run).
void ScriptGuard::lowerFlags(bool spent)
{
    const bool wasRaised = m_raised;
    m_raised = false;
    if (!m_writes) {
        // A run begins: its rounds may be slow ones, each a call into the program, so the
        // script calls again at its next check. Then as many checks go by as take about a
        // sample period.
        const qint64 now = m_clock.nsecsElapsed();
        if (wasRaised) {
            m_checks = 1;
            setFlags(false);
        } else if (spent) {
            const qint64 took = now - m_lastLook;
            if (took < samplePeriodNs / 2)
                m_checks = std::min(m_checks * 2, maxChecks);
            else if (took > 2 * samplePeriodNs)
                m_checks = std::max(m_checks / 2, 1);
        }
        m_lastLook = now;
        return;
    }
    QMutexLocker locker(&m_mutex);
    for (const Flag &flag : std::as_const(m_flags))
        store(flag.slot, lowered);
}

// Where the script counts: its texts' flags, set through their own setters, which also empty
// their counts.
void ScriptGuard::setFlags(bool up)
{
    const QJSValueList value { QJSValue(up ? 1 : 0) };
    for (const QJSValue &setter : std::as_const(m_setters))
        setter.call(value);
}

// A counting text hands its flag's setter as it is made: set as the others are. One let go
// stays up for good: its entries call the guard each time, slower and bounded all the same.
void ScriptGuard::onSetter(const QJSValue &set)
{
    if (m_writes || !set.isCallable())
        return;
    set.call({ QJSValue(m_raised ? 1 : 0) });
    m_setters.append(set);
    if (m_setters.size() > maxFlags) {
        const QJSValueList up { QJSValue(1) };
        for (qsizetype i = 0; i < maxFlags / 2; ++i)
            m_setters.at(i).call(up);
        m_setters.remove(0, maxFlags / 2);
    }
}

bool ScriptGuard::counting() const
{
    return !m_contexts.isEmpty() && m_contexts.constLast().kind != Context::Build;
}

qint64 ScriptGuard::windowNs() const
{
    return qint64(g_limitMs.load()) * 1000000 * windowPerLimit / windowDivisor;
}

// The description's time in the window, as of the last account(). The window runs on the
// thread's own time: its processor time and the time it slept waiting for events. On a machine
// so busy that the thread gets a part of a core, a description that takes all of that part
// still takes the whole window.
qint64 ScriptGuard::windowUsed()
{
    const qint64 sliceNs = std::max<qint64>(1, windowNs() / windowSlices);
    const qint64 at = ownNs() / sliceNs;
    // A new limit begins a new window.
    if (m_limits != g_limits.load()) {
        m_limits = g_limits.load();
        std::fill(m_slices.begin(), m_slices.end(), 0);
        m_sliceAt = at;
        m_pastHalfAt = -1;
        m_heldAt = -1;
        m_wholeAt = -1;
    }
    for (qint64 i = std::max(m_sliceAt + 1, at - windowSlices + 1); i <= at; ++i)
        m_slices[size_t(i % windowSlices)] = 0;
    m_sliceAt = std::max(m_sliceAt, at);
    qint64 sum = 0;
    for (const qint64 slice : m_slices)
        sum += slice;
    return sum;
}

// The thread's own time, as of the last account(): its processor time, its sleep and its long
// waits for a core inside runs.
qint64 ScriptGuard::ownNs() const
{
    return m_threadClock ? m_lastCpu + m_sleptNs + m_stalledNs : m_clock.nsecsElapsed();
}

// The description is held while it is past its half, and only then: however long its single
// runs are, it is free again once its share is under the half. For a window after, or until a
// run its events began ends on its own, its runs have short slices, judged by its recent share
// (m_heldAt).
bool ScriptGuard::pastHalf()
{
    if (windowUsed() * 2 <= windowNs())
        return false;
    m_heldAt = ownNs();
    return true;
}

// The description's share of the last few slices of the window, the one going on included,
// with `extra` of the run going on that the slices leave out.
bool ScriptGuard::recentPastHalf(qint64 extra)
{
    windowUsed();
    const qint64 sliceNs = std::max<qint64>(1, windowNs() / windowSlices);
    const qint64 whole = std::min<qint64>(windowSlices - 1, std::max<qint64>(1, (recentNs + sliceNs - 1) / sliceNs));
    qint64 sum = extra;
    for (qint64 i = 0; i <= whole; ++i)
        sum += m_slices[size_t(((m_sliceAt - i) % windowSlices + windowSlices) % windowSlices)];
    return sum * 2 > whole * sliceNs + ownNs() % sliceNs;
}

// The thread runs again since it began to wait for events (`cpu`: its clock now): the wall
// time since then, less what it ran meanwhile (the dispatcher says it is awake only after the
// events it woke for), was its sleep.
void ScriptGuard::woke(qint64 cpu)
{
    if (m_blockedAt < 0)
        return;
    m_sleptNs += std::max<qint64>(0, m_clock.nsecsElapsed() - m_blockedAt - (cpu - m_blockedCpu));
    m_blockedAt = -1;
}

// The thread's wait for a core since the last look, where the system tells it: one of stallNs
// or more a turn, inside a run that did not wait for events meanwhile (`inRun`), is the
// thread's own time (see stallNs).
void ScriptGuard::stalled(bool inRun)
{
#if defined(Q_OS_LINUX)
    if (m_schedStat < 0)
        return;
    // The thread's processor time, its wait for a core and how many turns it had, in ns.
    char text[96];
    const ssize_t length = ::pread(m_schedStat, text, sizeof(text) - 1, 0);
    unsigned long long ran = 0;
    unsigned long long waited = 0;
    unsigned long long turns = 0;
    if (length <= 0)
        return;
    text[length] = '\0';
    if (sscanf(text, "%llu %llu %llu", &ran, &waited, &turns) != 3)
        return;
    const qint64 wait = qint64(waited) - m_lastWaited;
    const qint64 turnsSince = std::max<qint64>(1, qint64(turns) - m_lastTurns);
    if (inRun && m_lastWaited >= 0 && wait >= stallNs * turnsSince)
        m_stalledNs += wait;
    m_lastWaited = qint64(waited);
    m_lastTurns = qint64(turns);
#else
    Q_UNUSED(inRun);
#endif
}

// The processor time since the last look goes to the description when a run counts, but for
// the engine's collections of its garbage, which sweep what the whole program left (a screen
// closed long ago): the watcher tells their time.
void ScriptGuard::account()
{
    const qint64 now = cpuNs();
    const bool slept = m_blockedAt >= 0;
    woke(now);
    stalled(m_counting && !slept);
    const qint64 collected = m_collectedNs.load();
    const qint64 collecting = collected - m_lastCollected;
    m_lastCollected = collected;
    const qint64 spent = now - m_lastCpu;
    m_lastCpu = now;
    if (m_counting && spent > 0) {
        const qint64 excused = std::clamp<qint64>(collecting, 0, spent);
        m_excused += excused;
        const qint64 counted = m_countingCost > 1 ? qint64(double(spent - excused) / m_countingCost) : spent - excused;
        m_used += counted;
        windowUsed();
        m_slices[size_t(m_sliceAt % windowSlices)] += counted;
    }
}

void ScriptGuard::settleFlags()
{
    m_counting = counting();
    m_active = m_counting;
    if (m_counting && m_idle.load()) {
        QMutexLocker locker(&m_mutex);
        m_wake.wakeAll();
    }
    // Outside a run, and while a stop stands, every script calls the guard at its next read.
    if (!m_counting || m_contexts.constLast().stopped)
        raiseFlags();
}

void ScriptGuard::push(Context context)
{
    account();
    context.usedFrom = m_used;
    context.windowFrom = windowUsed();
    context.excusedFrom = m_excused;
    context.heapFrom = engineBytes();
    context.pushedAt = m_clock.nsecsElapsed();
    context.cpuFrom = m_lastCpu;
    context.fromEvent = context.fromEvent || m_releasing;
    // A run that waited has short slices only until a run its events began ends on its own, as
    // one begun outright: a chart's tick that fell in the rest after a drawing let go is honest.
    context.held = context.kind != Context::Build && m_wholeAt < m_heldAt
            && (m_releasing || (m_heldAt >= 0 && ownNs() - m_heldAt < windowNs()));
    // The watcher's look at the resident size from before the run, when it is fresh.
    const qint64 residentAt = m_residentAt.load();
    context.residentFrom = residentAt > 0 && context.pushedAt - residentAt < 10 * 1000000LL ? m_resident.load() : -1;
    m_contexts.append(context);
    settleFlags();
}

void ScriptGuard::popTo(qsizetype size)
{
    if (m_contexts.size() <= size)
        return;
    account();
    while (m_contexts.size() > size) {
        const Context context = m_contexts.takeLast();
        // What the description did while a page was built is no part of the runs below.
        if (context.kind == Context::Build) {
            const qint64 inside = m_used - context.usedFrom;
            const qint64 excused = m_excused - context.excusedFrom;
            for (Context &below : m_contexts) {
                below.usedFrom += inside;
                below.excusedFrom += excused;
            }
        }
        if (context.announce)
            tell(context.stopped, label(context));
        // A run stopped by the share rules took all it was given: the thread rests twice as
        // long as it ran before the description's events begin another. Unless runs its events
        // began ended on their own within the window (honest work on a crowded machine), its
        // runs keep short slices.
        if (context.root && context.stopped == ShareStop) {
            m_stoppedRestUntil = std::max(m_stoppedRestUntil, m_clock.nsecsElapsed() + stoppedRest * std::max<qint64>(0, m_lastCpu - context.cpuFrom));
            m_restUntil = std::max(m_restUntil, m_stoppedRestUntil);
            if (m_wholeAt < 0 || ownNs() - m_wholeAt >= windowNs())
                m_heldAt = ownNs();
        }
        if (m_contexts.isEmpty() && context.fromEvent && !context.stopped)
            m_wholeAt = ownNs();
    }
    settleFlags();
}

// Once the frames of the run are gone: what a stopped run held can go, and the pages say so.
void ScriptGuard::tell(int reason, const QString &what)
{
    const double figure = bound(reason);
    QMetaObject::invokeMethod(
            this,
            [this, reason, figure, what] {
                if (reason == MemoryStop)
                    m_engine->collectGarbage();
                Q_EMIT stopped(reason, figure, what);
            },
            Qt::QueuedConnection);
}

QString ScriptGuard::label(const Context &context) const
{
    if (!context.what.isEmpty())
        return context.what;
    if (!context.entry || !m_unitSet.contains(context.unit) || !context.entry->compiledFunction)
        return QStringLiteral("script");
    QString name;
    if (QV4::Heap::String *text = context.entry->name())
        name = text->toQString();
    const quint32 line = context.entry->compiledFunction->location.line();
    return (name.isEmpty() ? QStringLiteral("function") : QStringLiteral("function ") + name)
            + QStringLiteral(" at line %1").arg(line);
}

// A rule, with its figure, as the log and the stop's error say it.
QString ScriptGuard::rule(int reason) const
{
    switch (reason) {
    case MemoryStop:
        return QStringLiteral("the program's memory grew by more than %1 MiB").arg(bound(reason));
    case ShareStop:
        return QStringLiteral("its runs took more than half of the program's time over %1 s").arg(bound(reason));
    default:
        return QStringLiteral("one run kept the program busy for %1 ms").arg(bound(reason));
    }
}

// The figure of a rule, as the stop tells it: the limit in ms, the window in seconds (to a
// tenth), the memory limit in MiB.
double ScriptGuard::bound(int reason) const
{
    switch (reason) {
    case MemoryStop:
        return double(g_memoryLimit.load() >> 20);
    case ShareStop:
        return std::round(double(windowNs()) / 1e8) / 10.0;
    default:
        return double(g_limitMs.load());
    }
}

// Whether the run on top is stopped now. The runs above the last page build share the budget
// of the lowest of them that is not stopped yet.
bool ScriptGuard::check()
{
    account();
    if (m_contexts.isEmpty())
        return false;
    qsizetype lowest = -1;
    for (qsizetype i = m_contexts.size() - 1; i >= 0; --i) {
        const Context &context = m_contexts.at(i);
        if (context.kind == Context::Build)
            break;
        if (!context.stopped)
            lowest = i;
    }
    if (lowest >= 0) {
        Context &context = m_contexts[lowest];
        const qint64 limitNs = qint64(g_limitMs.load()) * 1000000;
        const qint64 memoryLimit = g_memoryLimit.load();
        const qint64 heap = engineBytes();
        if (context.residentFrom < 0 && m_residentAt.load() > context.pushedAt)
            context.residentFrom = m_resident.load();
        const qint64 resident = m_resident.load();
        // The collections a run is excused are as much again as its limit at most: a run that
        // does nothing but ask for them is stopped too.
        const qint64 used = m_used - context.usedFrom + std::max<qint64>(0, m_excused - context.excusedFrom - limitNs);
        // A short slice is the thread's turn: the collections in it take their part.
        const qint64 collected = std::clamp<qint64>(m_excused - context.excusedFrom, 0, limitNs);
        // Counted against the window as it was when the run began: while the run goes on, the
        // window's oldest slices go, and the description's own old runs with them.
        if (used >= limitNs)
            stop(lowest, TimeStop);
        else if (used >= limitNs / windowGrace && (context.windowFrom + used) * 2 > windowNs())
            stop(lowest, ShareStop);
        else if (context.held && used + collected >= limitNs / heldSlicePart
                 && (used + collected >= heldRunNs || recentPastHalf(collected)))
            stop(lowest, ShareStop);
        else if (heap >= 0 && context.heapFrom >= 0 && heap - context.heapFrom > memoryLimit)
            stop(lowest, MemoryStop);
        // Other threads take memory meanwhile too: the resident size gets more room.
        else if (resident >= 0 && context.residentFrom >= 0 && resident - context.residentFrom > 2 * memoryLimit)
            stop(lowest, MemoryStop);
    }
    return m_contexts.constLast().stopped != 0;
}

// The description is past its half (a run stopped by it, or one held back): whether to tell the
// user, which happens once while the description stays there, that is unless a whole window
// went by since it last was.
bool ScriptGuard::shareEvent()
{
    const qint64 own = ownNs();
    const bool tell = m_pastHalfAt < 0 || own - m_pastHalfAt > windowNs();
    m_pastHalfAt = own;
    return tell;
}

void ScriptGuard::stop(qsizetype from, int reason)
{
    for (qsizetype i = from; i < m_contexts.size(); ++i)
        m_contexts[i].stopped = reason;
    Context &context = m_contexts[from];
    context.root = true;
    context.announce = reason != ShareStop || shareEvent();
    ++m_stops;
    const QString message = QStringLiteral("Script stopped: ") + rule(reason);
    qCWarning(lcScriptGuard).noquote() << message + QStringLiteral(": ") + label(context);
    m_token = m_engine->newErrorObject(QJSValue::GenericError, message);
    settleFlags();
}

void ScriptGuard::throwStop()
{
    m_engine->throwError(m_token);
}

double ScriptGuard::onCheck()
{
    QV4::CppStackFrame *frame = scriptFrame();
    if (frame)
        note(frame->v4Function);
    seen();
    if (!counting()) {
        // The description's script runs outside any run the guard heard begin (a generator
        // the program drives): it is a run until the thread is back at its events.
        Context context;
        context.kind = Context::Loose;
        context.entry = frame ? frame->v4Function : nullptr;
        context.unit = context.entry ? context.entry->executableCompilationUnit() : nullptr;
        push(context);
        QMetaObject::invokeMethod(this, &ScriptGuard::endLoose, Qt::QueuedConnection);
    }
    if (m_contexts.constLast().stopped || check()) {
        throwStop();
        return 0;
    }
    lowerFlags(true);
    return m_checks;
}

double ScriptGuard::onEnter()
{
    QV4::CppStackFrame *frame = scriptFrame();
    if (frame)
        note(frame->v4Function);
    seen();
    if (counting()) {
        if (!m_contexts.constLast().stopped) {
            // Part of the run that goes on.
            if (check())
                throwStop();
            else
                lowerFlags(true);
            return 0;
        }
        // Called by the stopped run's own frames (a handler its own write calls, say), it
        // gives back nothing at once: no error for the engine to report at each of a deep
        // recursion's levels, and the frames above end at their own next check. Called by the
        // program (a catch that reports the error, the next step), it is a run of its own, but
        // not inside two stopped runs: a description that starts itself again from there ends.
        if (calledByDescription()) {
            m_heldValue = QJSValue();
            return -1;
        }
        const auto roots =
                std::count_if(m_contexts.cbegin(), m_contexts.cend(), [](const Context &c) { return c.root; });
        if (roots >= 2) {
            throwStop();
            return 0;
        }
    } else if (frame && frame->parentFrame() == m_eventFrame && holdBack(frame)) {
        return -1;
    }
    Context context;
    context.kind = Context::Run;
    context.fromEvent = !counting() && frame && frame->parentFrame() == m_eventFrame;
    context.token = ++m_nextToken;
    context.entry = frame ? frame->v4Function : nullptr;
    context.unit = context.entry ? context.entry->executableCompilationUnit() : nullptr;
    push(context);
    lowerFlags();
    return context.token;
}

void ScriptGuard::onLeave(double token)
{
    for (qsizetype i = m_contexts.size() - 1; i >= 0; --i) {
        const Context &context = m_contexts.at(i);
        if (context.kind == Context::Run && context.token == token) {
            popTo(i);
            return;
        }
    }
}

void ScriptGuard::onCatch()
{
    if (counting() && m_contexts.constLast().stopped) {
        throwStop();
        return;
    }
    onCheck();
}

bool ScriptGuard::eventFilter(QObject *, QEvent *)
{
    m_eventFrame = m_v4->currentStackFrame;
    return false;
}

QJSValue ScriptGuard::onHeld()
{
    const QJSValue value = m_heldValue;
    m_heldValue = QJSValue();
    return value;
}

// A function of the description's that an event entered (no script between it and the loop
// that delivers the event, no run on: a timer, a deferred call, a signal, a promise reaction)
// while the description is past its half: it waits. One that waits already with the same
// `this` and arguments (a timer that fired again) is not held twice.
bool ScriptGuard::holdBack(QV4::CppStackFrame *frame)
{
#if QUORVEL_GUARD_HOLD_BACK
    if (!m_holdsBack || !frame->isJSTypesFrame())
        return false;
    account();
    // Under its half, the rest after a run let go spaces only those that wait already: a new
    // one joins them, but with none waiting it goes at once (else a timer that keeps falling in
    // those rests on a crowded machine would wait for ever after).
    const qint64 now = m_clock.nsecsElapsed();
    if (!pastHalf() && now >= m_stoppedRestUntil && (now >= m_restUntil || m_held.isEmpty()))
        return false;
    auto *js = static_cast<QV4::JSTypesStackFrame *>(frame);
    // A constructor has to give its object now.
    if (!js->jsFrame->newTarget.isUndefined())
        return false;
    Held held;
    held.function = QJSValuePrivate::fromReturnedValue(js->jsFrame->function.asReturnedValue());
    held.self = QJSValuePrivate::fromReturnedValue(js->thisObject());
    for (int i = 0; i < js->argc(); ++i)
        held.arguments.append(QJSValuePrivate::fromReturnedValue(js->argv()[i].asReturnedValue()));
    for (const Held &waiting : std::as_const(m_held)) {
        if (!waiting.function.strictlyEquals(held.function) || !waiting.self.strictlyEquals(held.self)
            || waiting.arguments.size() != held.arguments.size())
            continue;
        bool same = true;
        for (qsizetype i = 0; i < held.arguments.size() && same; ++i)
            same = waiting.arguments.at(i).strictlyEquals(held.arguments.at(i));
        if (same) {
            m_heldValue = waiting.promise;
            return true;
        }
    }
    const auto *function = static_cast<const QV4::Value &>(js->jsFrame->function).as<QV4::FunctionObject>();
    for (QV4::Heap::ExecutionContext *scope = function ? function->scope() : nullptr; scope; scope = scope->outer) {
        if (scope->type == QV4::Heap::ExecutionContext::Type_QmlContext) {
            QQmlContextData *page = static_cast<QV4::Heap::QmlContext *>(scope)->qml()->context;
            held.page = page ? page->asQQmlContext() : nullptr;
            held.paged = true;
            break;
        }
    }
    Context context;
    context.entry = frame->v4Function;
    context.unit = context.entry ? context.entry->executableCompilationUnit() : nullptr;
    held.what = label(context);
    if (shareEvent()) {
        qCWarning(lcScriptGuard).noquote()
                << QStringLiteral("Script held back: ") + rule(ShareStop) + QStringLiteral(": ") + held.what;
        tell(ShareStop, held.what);
    }
    const QJSValue made = m_promiseMaker.call();
    if (m_held.size() >= maxHeld) {
        // Refused: what it gives back says so.
        const QString why = QStringLiteral("Script held back: %1 runs wait already").arg(maxHeld);
        made.property(QStringLiteral("reject")).call({ m_engine->newErrorObject(QJSValue::GenericError, why) });
        m_heldValue = made.property(QStringLiteral("promise"));
        return true;
    }
    held.promise = made.property(QStringLiteral("promise"));
    held.resolve = made.property(QStringLiteral("resolve"));
    held.reject = made.property(QStringLiteral("reject"));
    m_heldValue = held.promise;
    m_held.append(held);
    scheduleRelease();
    return true;
#else
    Q_UNUSED(frame);
    return false;
#endif
}

// Past its half, the held runs wait at least until the oldest slice of the window goes: until
// then the description's share cannot fall. Else the next goes once the thread has rested as
// long as the run before it took.
void ScriptGuard::scheduleRelease()
{
    if (m_release->isActive() || m_held.isEmpty())
        return;
    account();
    if (pastHalf()) {
        const qint64 sliceNs = std::max<qint64>(1, windowNs() / windowSlices);
        m_release->start(int((sliceNs - ownNs() % sliceNs) / 1000000) + 1);
        return;
    }
    const qint64 rest = std::max<qint64>(0, m_restUntil - m_clock.nsecsElapsed());
    m_release->start(int((rest + 999999) / 1000000));
}

// One at a time, as a run of its own, while the description stays under its half: the
// events that came meanwhile (the user's among them) are served before the next. The rest is
// looked at again here: a run an event began outright, once the last rest was over, may have
// been stopped since the timer was set, and its own rest holds the next one too.
void ScriptGuard::releaseHeld()
{
    if (!m_held.isEmpty() && m_contexts.isEmpty() && m_clock.nsecsElapsed() >= m_restUntil) {
        account();
        if (!pastHalf()) {
            Held held = m_held.takeFirst();
            // A run of a page that is gone is dropped.
            while (held.paged && (!held.page || !held.page->isValid()) && !m_held.isEmpty())
                held = m_held.takeFirst();
            if (!held.paged || (held.page && held.page->isValid())) {
                const qint64 from = cpuNs();
                m_releasing = true;
                const QJSValue value = invoke(held.function, held.self, held.arguments, held.what);
                m_releasing = false;
                m_restUntil = std::max(m_restUntil, m_clock.nsecsElapsed() + std::max<qint64>(0, cpuNs() - from));
                if (value.isError() && !value.strictlyEquals(m_token))
                    qCWarning(lcScriptGuard).noquote() << held.what + QStringLiteral(": ") + value.toString();
                (value.isError() ? held.reject : held.resolve).call({ value });
            }
        }
    }
    scheduleRelease();
}

void ScriptGuard::endLoose()
{
    qsizetype size = m_contexts.size();
    while (size > 0 && m_contexts.at(size - 1).kind == Context::Loose)
        --size;
    popTo(size);
}

// The thread is about to wait for events: no script of a run is on the stack. A run that lost
// its end ends here, and flags not seen for long are let go.
void ScriptGuard::settle()
{
    qsizetype size = m_contexts.size();
    while (size > 0 && (m_contexts.at(size - 1).kind == Context::Loose || m_contexts.at(size - 1).kind == Context::Run))
        --size;
    popTo(size);
    if (m_contexts.isEmpty() && !m_flags.isEmpty()) {
        const qint64 now = m_clock.nsecsElapsed();
        qsizetype fresh = 0;
        for (const Flag &flag : std::as_const(m_flags))
            fresh += now - flag.seenAt < flagIdleNs ? 1 : 0;
        if (fresh < m_flags.size())
            forgetFlags(fresh);
    }
}

QJSValue ScriptGuard::call(const QJSValue &function, const QJSValueList &arguments, const QString &what)
{
    return invoke(function, QJSValue(), arguments, what);
}

// The program calls the description: a run, whose stop ends here. The result is then the
// stop's error.
QJSValue ScriptGuard::invoke(const QJSValue &function, const QJSValue &self, const QJSValueList &arguments,
                             const QString &what)
{
    if (!function.isCallable())
        return QJSValue();
    Context context;
    context.kind = Context::Boundary;
    context.what = what;
    push(context);
    const qsizetype at = m_contexts.size() - 1;
    QJSValue result = self.isUndefined() ? function.call(arguments) : function.callWithInstance(self, arguments);
    const bool stopped = m_contexts.size() > at && m_contexts.at(at).stopped;
    // The frames of the call are gone, and with them any run they began.
    popTo(at);
    if (stopped && result.isError())
        result = m_token;
    return result;
}

QJSValue ScriptGuard::run(const QJSValue &body, const QString &what)
{
    return call(body, {}, what);
}

QJSValue ScriptGuard::build(const QJSValue &body)
{
    if (!body.isCallable())
        return QJSValue();
    Context context;
    context.kind = Context::Build;
    push(context);
    const qsizetype at = m_contexts.size() - 1;
    const QJSValue result = body.call();
    popTo(at);
    if (result.isError()) {
        m_engine->throwError(result);
        return QJSValue();
    }
    return result;
}

QString ScriptGuard::cachedSource(const QString &text, int mode)
{
    const QString key = QString::number(mode) + QLatin1Char(':') + text;
    const auto found = m_sources.constFind(key);
    if (found != m_sources.constEnd())
        return found.value();
    const ScriptInstrument::Result result = ScriptInstrument::instrument(text, ScriptInstrument::Mode(mode), checks(), m_parenthesizedEval);
    // A text that cannot be guarded throws what the engine would throw: it never runs unguarded.
    QString source;
    if (result.ok())
        source = result.text;
    else if (ScriptInstrument::Mode(mode) == ScriptInstrument::Mode::Nested)
        source = QStringLiteral("throw new SyntaxError(%1)").arg(jsQuoted(result.error));
    else
        source = QStringLiteral("((__$gq)=>{throw new SyntaxError(%1)})").arg(jsQuoted(result.error));
    if (m_sources.size() >= maxCachedSources)
        m_sources.clear();
    m_sources.insert(key, source);
    return source;
}

ScriptInstrument::Checks ScriptGuard::checks() const
{
    return m_writes ? ScriptInstrument::Checks::Flag : ScriptInstrument::Checks::Counted;
}

QJSValue ScriptGuard::rewritten(const QJSValue &text)
{
    if (!text.isString())
        return text;
    return QJSValue(cachedSource(text.toString(), int(ScriptInstrument::Mode::Nested)));
}

void ScriptGuard::noteValue(const QJSValue &value)
{
    if (const auto *function = QJSValuePrivate::asManagedType<QV4::FunctionObject>(&value))
        note(function->d()->function);
}

// The maker a rewritten text gives, called with the handle: the text's value. What the text
// throws is thrown to the caller.
QJSValue ScriptGuard::made(const QJSValue &maker)
{
    noteValue(maker);
    if (maker.isError() || !maker.isCallable()) {
        m_engine->throwError(maker.isError() ? maker : m_engine->newErrorObject(QJSValue::SyntaxError, maker.toString()));
        return QJSValue();
    }
    const QJSValue value = maker.call({ m_handle });
    if (value.isError()) {
        m_engine->throwError(value);
        return QJSValue();
    }
    return value;
}

QJSValue ScriptGuard::evaluateGlobal(const QJSValue &text)
{
    if (!text.isString())
        return text;
    return made(m_engine->evaluate(cachedSource(text.toString(), int(ScriptInstrument::Mode::Expression))));
}

QJSValue ScriptGuard::source(const QJSValue &text)
{
    if (!text.isString())
        return text;
    return QJSValue(cachedSource(text.toString(), int(ScriptInstrument::Mode::Expression)));
}

QJSValue ScriptGuard::bind(const QJSValue &made)
{
    if (!made.isCallable())
        return made;
    // Only what source() wrote takes the handle: a function of one parameter of the reserved
    // name, which no guarded script can write.
    const auto *object = QJSValuePrivate::asManagedType<QV4::FunctionObject>(&made);
    const QV4::Function *function = object ? object->d()->function : nullptr;
    const QV4::CompiledData::Function *compiled = function ? function->compiledFunction : nullptr;
    if (!compiled || compiled->nFormals != 1
        || function->runtimeString(compiled->formalsTable()[0].nameIndex)->toQString() != ScriptInstrument::handleName()) {
        m_engine->throwError(QJSValue::TypeError, QStringLiteral("ScriptGuard.bind takes what ScriptGuard.source gives"));
        return QJSValue();
    }
    return this->made(made);
}

QJSValue ScriptGuard::compile(const QString &code, const QString &what)
{
    const ScriptInstrument::Result result = ScriptInstrument::instrument(code, ScriptInstrument::Mode::Expression, checks(), m_parenthesizedEval);
    if (!result.ok()) {
        QJSValue error = m_engine->newErrorObject(QJSValue::SyntaxError, result.error);
        error.setProperty(QStringLiteral("lineNumber"), result.errorLine);
        return error;
    }
    const QJSValue maker = m_engine->evaluate(result.text, QString(), 1);
    if (!maker.isCallable())
        return maker;
    noteValue(maker);
    // An expression can run code of its own as it is evaluated: that is a run too.
    return call(maker, { m_handle }, what);
}

#include "scriptguard.moc"
