#include "scriptwatchdog.h"

#include "discoverylogging.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QList>
#include <QMutexLocker>
#include <QPointer>
#include <QQmlContext>
#include <QQmlEngine>
#include <QThread>

#include <algorithm>
#include <cstdio>

// The engine's stack and the hook in front of the GUI thread's events have no public face.
#include <private/qcoreapplication_p.h>
#include <private/qv4engine_p.h>
#include <private/qv4mm_p.h>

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
// A trigger takes microseconds and a task step a few milliseconds; a second and a half
// is far beyond anything a description needs and short enough to go unnoticed.
const int defaultLimitMs = 1500;
std::atomic<int> g_limitMs { defaultLimitMs };
// Far beyond what the pages' script allocates, far below what a desktop has.
const qint64 defaultMemoryLimit = qint64(256) << 20;
std::atomic<qint64> g_memoryLimit { defaultMemoryLimit };

// The program's resident memory in bytes, -1 where the system does not tell.
qint64 residentBytes()
{
#if defined(Q_OS_LINUX)
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    char text[128];
    const ssize_t length = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (length <= 0)
        return -1;
    text[length] = '\0';
    unsigned long long size = 0;
    unsigned long long resident = 0;
    if (sscanf(text, "%llu %llu", &size, &resident) != 2)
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

// A plain read of a word the GUI thread writes: the watcher only asks whether script is on
// the stack, and a value a moment old answers that as well.
const void *peek(const void *const *where)
{
    return *static_cast<const void *const volatile *>(where);
}

size_t peekSize(const size_t *where)
{
    return *static_cast<const volatile size_t *>(where);
}

// The length of a list the GUI thread may be growing: two equal reads, else -1.
qint64 chunkCount(const std::vector<QV4::Chunk *> &chunks)
{
    const size_t first = chunks.size();
    std::atomic_thread_fence(std::memory_order_seq_cst);
    const size_t second = chunks.size();
    return first == second && first < (size_t(1) << 24) ? qint64(first) : -1;
}

int samplePeriodMs()
{
    return std::clamp(g_limitMs.load() / 20, 5, 50);
}

} // namespace

// The GUI thread as the watchers see it, and what it does for them: it counts the times it is
// back at its event loop (each turn of a loop and each event a loop hands out), and lifts a
// stop once the script it ended has unwound. Events sent from inside script do not count.
struct GuiThreadWatch
{
    static GuiThreadWatch *instance();
    // The watch of the calling thread, if it is the GUI thread.
    static GuiThreadWatch *current();

    // Any thread: the GUI thread's processor time in nanoseconds.
    qint64 cpuNs() const;

    // An event's delivery: whether a loop handed it out, and the stops made before it began.
    struct Delivery
    {
        bool dispatched;
        quint64 stopsBefore;
    };

    // GUI thread only.
    void add(ScriptWatchdog *watchdog);
    void remove(ScriptWatchdog *watchdog);
    void loopTurns();
    Delivery eventStarts();
    void eventEnds(const Delivery &delivery);

    std::atomic<quint64> beats { 0 };
    // Stops the watchers made; they count it up.
    std::atomic<quint64> stops { 0 };

private:
    GuiThreadWatch();
    bool stopPending() const;
    bool scriptOnStack() const;
    void releaseStops();

    // Events being delivered, and how many were when a loop last turned.
    int m_depth = 0;
    int m_loopDepth = 0;
    QList<ScriptWatchdog *> m_watchdogs;
    QPointer<QAbstractEventDispatcher> m_dispatcher;
#if defined(Q_OS_LINUX)
    clockid_t m_clock = 0;
    bool m_hasClock = false;
#elif defined(Q_OS_WIN)
    HANDLE m_thread = nullptr;
#endif
    QElapsedTimer m_wall;
};

namespace {

GuiThreadWatch *g_guiWatch = nullptr;
thread_local bool t_isGui = false;
// An event this thread takes over is sent again; its second pass goes through untouched.
thread_local bool t_passThrough = false;
thread_local bool t_spontaneous = false;

struct EventScope
{
    explicit EventScope(GuiThreadWatch *watch) : watch(watch), delivery(watch->eventStarts()) { }
    ~EventScope() { watch->eventEnds(delivery); }
    GuiThreadWatch *watch;
    GuiThreadWatch::Delivery delivery;
};

// Qt asks this before it delivers any event of any thread. On the GUI thread the event is
// delivered from here, so that the watch sees where its delivery ends.
bool watchEvent(void **data)
{
    GuiThreadWatch *watch = GuiThreadWatch::current();
    if (!watch)
        return false;
    auto *event = static_cast<QEvent *>(data[1]);
    if (t_passThrough) {
        t_passThrough = false;
        QCoreApplicationPrivate::setEventSpontaneous(event, t_spontaneous);
        return false;
    }
    auto *receiver = static_cast<QObject *>(data[0]);
    EventScope scope(watch);
    t_passThrough = true;
    t_spontaneous = event->spontaneous();
    const bool result = QCoreApplication::sendEvent(receiver, event);
    t_passThrough = false;
    *static_cast<bool *>(data[2]) = result;
    return true;
}

} // namespace

GuiThreadWatch::GuiThreadWatch()
{
    m_wall.start();
#if defined(Q_OS_LINUX)
    m_hasClock = pthread_getcpuclockid(pthread_self(), &m_clock) == 0;
#elif defined(Q_OS_WIN)
    m_thread = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
#endif
}

GuiThreadWatch *GuiThreadWatch::instance()
{
    if (!g_guiWatch) {
        g_guiWatch = new GuiThreadWatch;
        t_isGui = true;
    }
    return g_guiWatch;
}

GuiThreadWatch *GuiThreadWatch::current()
{
    return t_isGui ? g_guiWatch : nullptr;
}

qint64 GuiThreadWatch::cpuNs() const
{
#if defined(Q_OS_LINUX)
    timespec time;
    if (m_hasClock && clock_gettime(m_clock, &time) == 0)
        return qint64(time.tv_sec) * 1000000000 + time.tv_nsec;
#elif defined(Q_OS_WIN)
    FILETIME creation, exit, kernel, user;
    if (m_thread && GetThreadTimes(m_thread, &creation, &exit, &kernel, &user)) {
        const auto ticks = [](const FILETIME &t) { return (qint64(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
        return (ticks(kernel) + ticks(user)) * 100;
    }
#endif
    return m_wall.nsecsElapsed();
}

void GuiThreadWatch::add(ScriptWatchdog *watchdog)
{
    if (!m_watchdogs.contains(watchdog))
        m_watchdogs.append(watchdog);
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    if (dispatcher && dispatcher != m_dispatcher) {
        m_dispatcher = dispatcher;
        // Each turn of a loop begins with one of these, the last that waits with both.
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher, [this] { loopTurns(); });
        QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [this] { loopTurns(); });
    }
}

void GuiThreadWatch::remove(ScriptWatchdog *watchdog)
{
    m_watchdogs.removeAll(watchdog);
}

// A stop is lifted where the script it ended can no longer be unwinding: when a loop turns,
// when the event whose delivery ran that script has been delivered, or when no script is left
// on the stack at all. Lifted earlier, a catch or finally block on the way out would run as if
// nothing had happened.
void GuiThreadWatch::loopTurns()
{
    m_loopDepth = m_depth;
    beats.fetch_add(1, std::memory_order_relaxed);
    if (stopPending())
        releaseStops();
}

GuiThreadWatch::Delivery GuiThreadWatch::eventStarts()
{
    // Handed out by a loop, not sent from inside script.
    const Delivery delivery { m_depth == m_loopDepth, stops.load() };
    if (delivery.dispatched)
        beats.fetch_add(1, std::memory_order_relaxed);
    if (stopPending() && !scriptOnStack())
        releaseStops();
    ++m_depth;
    return delivery;
}

void GuiThreadWatch::eventEnds(const Delivery &delivery)
{
    --m_depth;
    // A loop that turned deeper has ended with the event that ran it.
    m_loopDepth = std::min(m_loopDepth, m_depth);
    if (!stopPending())
        return;
    if ((delivery.dispatched && stops.load() != delivery.stopsBefore) || !scriptOnStack())
        releaseStops();
}

bool GuiThreadWatch::stopPending() const
{
    for (const ScriptWatchdog *watchdog : m_watchdogs) {
        if (watchdog->m_stopPending.load(std::memory_order_relaxed))
            return true;
    }
    return false;
}

bool GuiThreadWatch::scriptOnStack() const
{
    for (const ScriptWatchdog *watchdog : m_watchdogs) {
        if (watchdog->m_base && watchdog->m_base->currentStackFrame)
            return true;
    }
    return false;
}

void GuiThreadWatch::releaseStops()
{
    for (qsizetype i = 0; i < m_watchdogs.size(); ++i) {
        ScriptWatchdog *watchdog = m_watchdogs.at(i);
        if (watchdog->m_stopPending.load(std::memory_order_relaxed))
            watchdog->release();
    }
}

// --- the watchdog

struct ScriptWatchdog::Stretch
{
    quint64 beats = 0;
    quint64 runs = 0;
    bool started = false;
    qint64 cpuNs = 0;
    qint64 resident = -1;
    qint64 engine = 0;
};

ScriptWatchdog *ScriptWatchdog::of(QJSEngine *engine)
{
    if (!engine)
        return nullptr;
    if (auto *watchdog = engine->findChild<ScriptWatchdog *>(QString(), Qt::FindDirectChildrenOnly))
        return watchdog;
    return new ScriptWatchdog(engine);
}

int ScriptWatchdog::limit()
{
    return g_limitMs.load();
}

void ScriptWatchdog::setLimit(int ms)
{
    g_limitMs = ms < 0 ? defaultLimitMs : ms;
}

qint64 ScriptWatchdog::memoryLimit()
{
    return g_memoryLimit.load();
}

void ScriptWatchdog::setMemoryLimit(qint64 bytes)
{
    g_memoryLimit = bytes < 0 ? defaultMemoryLimit : bytes;
}

void ScriptWatchdog::prepare()
{
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;
    QInternal::registerCallback(QInternal::EventNotifyCallback, watchEvent);
}

ScriptWatchdog::ScriptWatchdog(QJSEngine *engine) : QObject(engine), m_engine(engine)
{
    // The watch outside runs needs the GUI thread's events and an engine that says when it
    // goes: the state read here dies before the engine's children do.
    auto *qmlEngine = qobject_cast<QQmlEngine *>(engine);
    const QCoreApplication *application = QCoreApplication::instance();
    const bool guiThread = application && QThread::currentThread() == application->thread()
            && engine->thread() == application->thread();
    if (qmlEngine && guiThread) {
        prepare();
        m_base = engine->handle();
        GuiThreadWatch::instance()->add(this);
        connect(qmlEngine->rootContext(), &QObject::destroyed, this, &ScriptWatchdog::detach);
    }
    m_thread = QThread::create([this] { watch(); });
    m_thread->setObjectName(QStringLiteral("ScriptWatchdog"));
    m_thread->start();
}

ScriptWatchdog::~ScriptWatchdog()
{
    detach();
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
}

void ScriptWatchdog::detach()
{
    {
        QMutexLocker locker(&m_mutex);
        m_base = nullptr;
        m_stopped = Stop::None;
        m_stopPending = false;
        m_wake.wakeAll();
    }
    if (GuiThreadWatch *watch = GuiThreadWatch::current())
        watch->remove(this);
}

// What the engine holds: the blocks of its heap and the text and buffers its objects keep
// outside it. Unlike the resident size, this grows when script takes memory freed before,
// and not when another thread takes some. Its large items (long arrays) are not counted: only
// the resident size shows them.
qint64 ScriptWatchdog::engineBytes() const
{
    const QV4::MemoryManager *manager = m_base ? m_base->memoryManager : nullptr;
    if (!manager)
        return -1;
    const qint64 blocks = chunkCount(manager->blockAllocator.chunks);
    const qint64 classes = chunkCount(manager->icAllocator.chunks);
    if (blocks < 0 || classes < 0)
        return -1;
    return qint64(peekSize(&manager->unmanagedHeapSize)) + (blocks + classes) * qint64(QV4::Chunk::DataSize);
}

bool ScriptWatchdog::scriptOnStack() const
{
    return m_base && peek(reinterpret_cast<const void *const *>(&m_base->currentStackFrame));
}

void ScriptWatchdog::watch()
{
    QMutexLocker locker(&m_mutex);
    Stretch stretch;
    while (!m_quit) {
        // While a script runs, memory can grow by hundreds of MiB between two slow looks.
        const int period = stretch.started ? std::min(samplePeriodMs(), 5) : samplePeriodMs();
        QDeadlineTimer next = m_base ? QDeadlineTimer(period) : QDeadlineTimer(QDeadlineTimer::Forever);
        if (m_armed && !m_fired && m_deadline < next)
            next = m_deadline;
        if (!next.hasExpired())
            m_wake.wait(&m_mutex, next);
        if (m_quit)
            break;
        if (m_armed && !m_fired && m_deadline.hasExpired()) {
            // Thread-safe: the engine aborts whatever script it runs at its next step.
            m_engine->setInterrupted(true);
            m_fired = true;
        }
        if (m_base)
            sample(stretch);
    }
}

void ScriptWatchdog::sample(Stretch &stretch)
{
    const quint64 beats = g_guiWatch ? g_guiWatch->beats.load(std::memory_order_relaxed) : 0;
    const qint64 cpu = g_guiWatch ? g_guiWatch->cpuNs() : 0;
    const qint64 engine = engineBytes();
    // A new stretch when the thread was back at its loop, a run began or ended, or no script
    // is on its stack. The sample before it is its start for the engine's memory: what a
    // stretch takes before the watcher next looks counts too.
    if (m_fired || m_stopped != Stop::None || beats != stretch.beats || m_runs != stretch.runs
        || !scriptOnStack()) {
        stretch.beats = beats;
        stretch.runs = m_runs;
        stretch.started = false;
        stretch.engine = engine;
        return;
    }
    const qint64 resident = residentBytes();
    if (!stretch.started) {
        // Its time from now on: the thread may have waited until now.
        stretch.started = true;
        stretch.cpuNs = cpu;
        stretch.resident = resident;
        return;
    }
    const qint64 limitMs = g_limitMs.load();
    const qint64 memoryLimit = g_memoryLimit.load();
    Stop stop = Stop::None;
    if (cpu - stretch.cpuNs >= limitMs * 1000000) {
        stop = Stop::Time;
        m_stopBound = limitMs;
    } else if ((engine >= 0 && stretch.engine >= 0 && engine - stretch.engine > memoryLimit)
               // Other threads take memory meanwhile too: the resident size gets more room.
               || (resident >= 0 && stretch.resident >= 0 && resident - stretch.resident > 2 * memoryLimit)) {
        stop = Stop::Memory;
        m_stopBound = memoryLimit;
    }
    // Still the same stretch, looked at a moment ago: the thread may have moved on since.
    if (stop == Stop::None || !scriptOnStack() || g_guiWatch->beats.load() != stretch.beats || m_runs != stretch.runs)
        return;
    m_engine->setInterrupted(true);
    m_stopped = stop;
    m_stopPending = true;
    g_guiWatch->stops.fetch_add(1);
    stretch.started = false;
}

void ScriptWatchdog::release()
{
    Stop stop = Stop::None;
    qint64 bound = 0;
    {
        QMutexLocker locker(&m_mutex);
        m_stopPending = false;
        stop = m_stopped;
        bound = m_stopBound;
        m_stopped = Stop::None;
        // A run's own interrupt goes on until the run returns.
        if (stop != Stop::None && !m_fired)
            m_engine->setInterrupted(false);
    }
    if (stop != Stop::None)
        finishStop(stop, bound);
}

void ScriptWatchdog::finishStop(Stop stop, qint64 bound)
{
    ++m_stops;
    if (stop == Stop::Memory) {
        qCWarning(lcDiscovery).noquote() << "Script stopped: the program's memory grew by more than"
                                         << (bound >> 20) << "MiB while it ran";
        // What it piled up is garbage now; the engine would keep it until its next collection.
        m_engine->collectGarbage();
    } else {
        qCWarning(lcDiscovery).noquote() << "Script stopped: it kept the program busy for" << bound << "ms";
    }
}

QJSValue ScriptWatchdog::run(const std::function<QJSValue()> &script, const QString &what)
{
    if (m_depth == 0) {
        QMutexLocker locker(&m_mutex);
        m_armed = true;
        m_fired = false;
        m_deadline = QDeadlineTimer(g_limitMs.load());
        ++m_runs;
        m_wake.wakeAll();
    }
    ++m_depth;
    QJSValue result = script();
    --m_depth;

    bool interrupted = false;
    Stop stopped = Stop::None;
    qint64 bound = 0;
    if (m_depth == 0) {
        QMutexLocker locker(&m_mutex);
        m_armed = false;
        ++m_runs;
        stopped = m_stopped;
        bound = m_stopBound;
        interrupted = m_fired || stopped != Stop::None;
        if (interrupted) {
            m_fired = false;
            m_stopped = Stop::None;
            m_stopPending = false;
            m_engine->setInterrupted(false);
        }
    } else {
        // The outer run goes on being interrupted until it returns.
        interrupted = m_engine->isInterrupted();
    }
    if (!interrupted)
        return result;
    if (stopped == Stop::Memory) {
        m_engine->collectGarbage();
        qCWarning(lcDiscovery).noquote() << "Script stopped: the program's memory grew by more than"
                                         << (bound >> 20) << "MiB:" << what;
        return m_engine->newErrorObject(QJSValue::GenericError,
                                        QStringLiteral("Stopped: memory grew by more than %1 MiB: %2")
                                                .arg(bound >> 20)
                                                .arg(what));
    }
    if (m_depth == 0)
        qCWarning(lcDiscovery).noquote() << "Script interrupted after" << g_limitMs.load() << "ms:" << what;
    return m_engine->newErrorObject(QJSValue::GenericError,
                                    QStringLiteral("Interrupted after %1 ms: %2").arg(g_limitMs.load()).arg(what));
}
