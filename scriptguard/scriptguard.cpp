#include "scriptguard.h"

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

#include <algorithm>
#include <climits>
#include <cstdio>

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

#if defined(Q_OS_LINUX)
#include <fcntl.h>
#include <pthread.h>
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
// Far beyond what the pages' script allocates, far below what a desktop has.
const qint64 defaultMemoryLimit = qint64(256) << 20;
std::atomic<qint64> g_memoryLimit { defaultMemoryLimit };

// The watcher raises the flags this often while a run goes on: a stop comes this late.
const int samplePeriodMs = 1;
// A look this much later than asked for: the watcher waited for a core.
const qint64 starvedGapNs = 4 * samplePeriodMs * 1000000LL;
// The window of many runs, in limits (1.5 s gives 10 s), cut in this many slices.
const qint64 windowPerLimit = 20;
const qint64 windowDivisor = 3;
const int windowSlices = 20;
// Past its half of the window, the description's runs still get this part of the limit each
// (10 ms of 1.5 s): a short step or trigger goes on, and the thread turns between runs.
const qint64 windowGrace = 150;
// Description units kept listed, the oldest let go first (each compiled step makes one).
const int maxUnits = 2048;
const int maxCachedSources = 256;
// Flags kept raised by the watcher; one let go is raised for good, until its script calls
// the guard again.
const int maxFlags = 512;
const qint64 flagIdleNs = 30 * 1000000000LL;

const quint64 raised = QV4::Value::fromInt32(1).rawValue();
const quint64 lowered = QV4::Value::fromInt32(0).rawValue();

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

// How long a thread of this process has waited for a core, from the scheduler's own count;
// -1 where it cannot be read.
qint64 waitedForACoreNs(long thread)
{
#if defined(Q_OS_LINUX)
    char path[64];
    snprintf(path, sizeof(path), "/proc/self/task/%ld/schedstat", thread);
    unsigned long long running = 0;
    unsigned long long waiting = 0;
    return firstTwoNumbers(path, running, waiting) ? qint64(waiting) : -1;
#else
    Q_UNUSED(thread);
    return -1;
#endif
}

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

    // The flag was up: count, and stop when the run has had its bound.
    Q_INVOKABLE void t() { m_guard->onCheck(); }
    // The same at the entry of a function the program may call: outside any run it begins
    // one, and the number it gives is that run's, for l().
    Q_INVOKABLE double e() { return m_guard->onEnter(); }
    Q_INVOKABLE void l(double token) { m_guard->onLeave(token); }
    // In a catch block: a stop passes.
    Q_INVOKABLE void c() { m_guard->onCatch(); }
    // Text for a direct eval, rewritten.
    Q_INVOKABLE QJSValue i(const QJSValue &text) { return m_guard->rewritten(text); }
    // eval called other than directly: the text rewritten, run in the global scope.
    Q_INVOKABLE QJSValue eval(const QJSValue &text) { return m_guard->evaluateGlobal(text); }

private:
    ScriptGuard *m_guard;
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
}

qint64 ScriptGuard::memoryLimit()
{
    return g_memoryLimit.load();
}

void ScriptGuard::setMemoryLimit(qint64 bytes)
{
    g_memoryLimit = bytes < 0 ? defaultMemoryLimit : bytes;
}

ScriptGuard::ScriptGuard(QJSEngine *engine) : QObject(engine), m_engine(engine), m_v4(engine->handle())
{
    m_clock.start();
    m_slices.assign(windowSlices, 0);
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_counters = new ScriptCounters(this);
    QJSEngine::setObjectOwnership(m_counters, QJSEngine::CppOwnership);
    m_handle = engine->newQObject(m_counters);

#if defined(Q_OS_LINUX)
    clockid_t clock;
    m_hasCpuClock = pthread_getcpuclockid(pthread_self(), &clock) == 0;
    m_cpuClock = long(clock);
    m_threadId = long(gettid());
#elif defined(Q_OS_WIN)
    m_threadHandle = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
#endif
    m_lastCpu = cpuNs();

    // The flags and units are the engine's, which die before the engine's children do: only
    // an engine that says when it goes holds them. A QML engine's root context goes first.
    if (auto *qmlEngine = qobject_cast<QQmlEngine *>(engine)) {
        m_attached = true;
        m_manager = m_v4->memoryManager;
        connect(qmlEngine->rootContext(), &QObject::destroyed, this, &ScriptGuard::detach);
    }
    // Where the thread waits for events, no script of a run is left: one that lost its end
    // ends there.
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &ScriptGuard::settle);

    m_thread = QThread::create([this] { watch(); });
    m_thread->setObjectName(QStringLiteral("ScriptGuard"));
    m_thread->start();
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
    if (m_hasCpuClock && clock_gettime(clockid_t(m_cpuClock), &time) == 0)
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

void ScriptGuard::noteWaited()
{
    const qint64 waited = waitedForACoreNs(m_threadId);
    if (waited < 0)
        return;
    if (m_waitedFrom < 0)
        m_waitedFrom = waited;
    m_waitedNs = waited - m_waitedFrom;
}

void ScriptGuard::watch()
{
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
            noteWaited();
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
            noteWaited();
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

// The function that called the guard was called by the description's code, not the program's.
bool ScriptGuard::calledByDescription() const
{
    const QV4::CppStackFrame *frame = m_v4->currentStackFrame;
    const QV4::CppStackFrame *caller = frame ? frame->parentFrame() : nullptr;
    return caller && isDescription(caller->v4Function);
}

// The flag of the script that called: registered, so that the watcher raises it.
void ScriptGuard::seen()
{
    if (!m_attached || !m_v4->currentStackFrame)
        return;
    const QV4::PropertyKey key = m_v4->identifierTable->asPropertyKey(ScriptInstrument::flagName());
    const qint64 now = m_clock.nsecsElapsed();
    for (QV4::Heap::ExecutionContext *context = m_v4->currentContext()->d(); context; context = context->outer) {
        if (context->type != QV4::Heap::ExecutionContext::Type_CallContext
            && context->type != QV4::Heap::ExecutionContext::Type_BlockContext)
            continue;
        auto *call = static_cast<QV4::Heap::CallContext *>(context);
        const QV4::InternalClassEntry entry = call->internalClass->find(key);
        if (entry.index == UINT_MAX || entry.index >= call->locals.size)
            continue;
        const auto found = m_flagIndex.constFind(call);
        if (found != m_flagIndex.constEnd()) {
            QMutexLocker locker(&m_mutex);
            m_flags[found.value()].seenAt = now;
            return;
        }
        Flag flag;
        flag.context = new QV4::PersistentValue(m_v4, QV4::Value::fromHeapObject(call));
        flag.key = call;
        flag.slot = reinterpret_cast<quint64 *>(call->locals.values + entry.index);
        flag.seenAt = now;
        {
            QMutexLocker locker(&m_mutex);
            m_flagIndex.insert(call, m_flags.size());
            m_flags.append(flag);
        }
        if (m_flags.size() > maxFlags)
            forgetFlags(maxFlags / 2);
        return;
    }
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
    QMutexLocker locker(&m_mutex);
    for (const Flag &flag : std::as_const(m_flags))
        store(flag.slot, raised);
}

void ScriptGuard::lowerFlags()
{
    m_raised = false;
    QMutexLocker locker(&m_mutex);
    for (const Flag &flag : std::as_const(m_flags))
        store(flag.slot, lowered);
}

bool ScriptGuard::counting() const
{
    return !m_contexts.isEmpty() && m_contexts.constLast().kind != Context::Build;
}

qint64 ScriptGuard::windowUsed()
{
    const qint64 windowNs = qint64(g_limitMs.load()) * 1000000 * windowPerLimit / windowDivisor;
    const qint64 sliceNs = std::max<qint64>(1, windowNs / windowSlices);
    if (sliceNs != m_sliceNs) {
        m_sliceNs = sliceNs;
        std::fill(m_slices.begin(), m_slices.end(), 0);
    }
    // The window runs on the thread's own time: wall time less what it waited for a core. On
    // a machine so busy that the thread gets a part of a core, a description that takes all
    // of that part still takes the whole window.
    const qint64 at = std::max<qint64>(0, m_clock.nsecsElapsed() - m_waitedNs.load()) / sliceNs;
    for (qint64 i = std::max(m_sliceAt + 1, at - windowSlices + 1); i <= at; ++i)
        m_slices[size_t(i % windowSlices)] = 0;
    m_sliceAt = std::max(m_sliceAt, at);
    qint64 sum = 0;
    for (const qint64 slice : m_slices)
        sum += slice;
    return sum;
}

// The processor time since the last look goes to the description when a run counts, but for
// the engine's collections of its garbage, which sweep what the whole program left (a screen
// closed long ago): the watcher tells their time.
void ScriptGuard::account()
{
    const qint64 now = cpuNs();
    const qint64 collected = m_collectedNs.load();
    const qint64 collecting = collected - m_lastCollected;
    m_lastCollected = collected;
    if (m_counting && now > m_lastCpu) {
        const qint64 excused = std::clamp<qint64>(collecting, 0, now - m_lastCpu);
        const qint64 spent = now - m_lastCpu - excused;
        m_excused += excused;
        m_used += spent;
        windowUsed();
        m_slices[size_t(m_sliceAt % windowSlices)] += spent;
    }
    m_lastCpu = now;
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
    context.excusedFrom = m_excused;
    context.heapFrom = engineBytes();
    context.pushedAt = m_clock.nsecsElapsed();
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
        if (!context.announce)
            continue;
        // After the frames of the stopped run are gone: what it held can go, and the pages say so.
        const int reason = context.stopped;
        const double bound = reason == MemoryStop ? double(g_memoryLimit.load() >> 20) : double(g_limitMs.load());
        const QString what = label(context);
        QMetaObject::invokeMethod(
                this,
                [this, reason, bound, what] {
                    if (reason == MemoryStop)
                        m_engine->collectGarbage();
                    Q_EMIT stopped(reason, bound, what);
                },
                Qt::QueuedConnection);
    }
    settleFlags();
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
        const qint64 windowNs = limitNs * windowPerLimit / windowDivisor;
        const qint64 heap = engineBytes();
        if (context.residentFrom < 0 && m_residentAt.load() > context.pushedAt)
            context.residentFrom = m_resident.load();
        const qint64 resident = m_resident.load();
        // The collections a run is excused are as much again as its limit at most: a run that
        // does nothing but ask for them is stopped too.
        const qint64 used = m_used - context.usedFrom + std::max<qint64>(0, m_excused - context.excusedFrom - limitNs);
        if (used >= limitNs || (used >= limitNs / windowGrace && windowUsed() * 2 > windowNs))
            stop(lowest, TimeStop);
        else if (heap >= 0 && context.heapFrom >= 0 && heap - context.heapFrom > memoryLimit)
            stop(lowest, MemoryStop);
        // Other threads take memory meanwhile too: the resident size gets more room.
        else if (resident >= 0 && context.residentFrom >= 0 && resident - context.residentFrom > 2 * memoryLimit)
            stop(lowest, MemoryStop);
    }
    return m_contexts.constLast().stopped != 0;
}

void ScriptGuard::stop(qsizetype from, int reason)
{
    for (qsizetype i = from; i < m_contexts.size(); ++i)
        m_contexts[i].stopped = reason;
    m_contexts[from].announce = true;
    ++m_stops;
    QString message;
    if (reason == MemoryStop)
        message = QStringLiteral("Script stopped: the program's memory grew by more than %1 MiB")
                          .arg(g_memoryLimit.load() >> 20);
    else
        message = QStringLiteral("Script stopped: it kept the program busy for %1 ms").arg(g_limitMs.load());
    qCWarning(lcScriptGuard).noquote() << message + QStringLiteral(": ") + label(m_contexts.at(from));
    m_token = m_engine->newErrorObject(QJSValue::GenericError, message);
    settleFlags();
}

void ScriptGuard::throwStop()
{
    m_engine->throwError(m_token);
}

void ScriptGuard::onCheck()
{
    QV4::CppStackFrame *frame = m_v4->currentStackFrame;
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
        return;
    }
    lowerFlags();
}

double ScriptGuard::onEnter()
{
    QV4::CppStackFrame *frame = m_v4->currentStackFrame;
    if (frame)
        note(frame->v4Function);
    seen();
    if (counting()) {
        if (!m_contexts.constLast().stopped) {
            // Part of the run that goes on.
            if (check())
                throwStop();
            else
                lowerFlags();
            return 0;
        }
        // Called by the stopped run's own frames, it stops too; called by the program (a
        // catch that reports the error, the next step), it is a run of its own.
        if (calledByDescription()) {
            throwStop();
            return 0;
        }
    }
    Context context;
    context.kind = Context::Run;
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
    if (!function.isCallable())
        return QJSValue();
    Context context;
    context.kind = Context::Boundary;
    context.what = what;
    push(context);
    const qsizetype at = m_contexts.size() - 1;
    QJSValue result = function.call(arguments);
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
    const ScriptInstrument::Result result = ScriptInstrument::instrument(text, ScriptInstrument::Mode(mode));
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
    const ScriptInstrument::Result result = ScriptInstrument::instrument(code, ScriptInstrument::Mode::Expression);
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
