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

// The engine's stack, its functions and its heap have no public face.
#include <private/qv4engine_p.h>
#include <private/qv4executablecompilationunit_p.h>
#include <private/qv4function_p.h>
#include <private/qv4mm_p.h>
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

// The watcher looks this often while the description runs.
const int samplePeriodMs = 1;
// ... and stays awake this long after, so that a burst of short runs wakes it once.
const qint64 lingerNs = 50 * 1000000LL;
// The description's frame at the top counts only when it has ticked this recently: one that
// waits in a native call (a page it pushes being built, a dialog) does not tick.
const qint64 tickedWithinNs = 20 * 1000000LL;
// The script calls the guard about this often; more often costs time, less lets a stop wait.
const qint64 tickTargetNs = 250 * 1000LL;
const int maxTicksBetweenCalls = 4096;
// Description units kept listed, the oldest let go first (each task step's eval makes one).
const int maxUnits = 2048;
const int maxCachedSources = 256;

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

// A plain read of a word the GUI thread writes: a value a moment old only misplaces one
// sample.
template<typename T>
T peek(const T *where)
{
    return *static_cast<const volatile T *>(where);
}

QString jsQuoted(const QString &text)
{
    const QByteArray quoted = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(quoted.mid(1, quoted.size() - 2));
}

} // namespace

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
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
    m_q = engine->newObject();
    m_q.setProperty(QStringLiteral("d"), 0);
    m_q.setProperty(QStringLiteral("m"), 0);
    m_q.setProperty(QStringLiteral("z"), QJSValue(QJSValue::NullValue));
    m_q.setProperty(QStringLiteral("k"), m_k);
    m_q.setProperty(QStringLiteral("n"), 0);
    m_q.setProperty(QStringLiteral("g"), engine->newQObject(this));

#if defined(Q_OS_LINUX)
    clockid_t clock;
    m_hasCpuClock = pthread_getcpuclockid(pthread_self(), &clock) == 0;
    m_cpuClock = long(clock);
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void *low = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &low, &size) == 0) {
            m_stackLow = quintptr(low);
            m_stackHigh = quintptr(low) + size;
        }
        pthread_attr_destroy(&attributes);
    }
#elif defined(Q_OS_WIN)
    m_threadHandle = OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetCurrentThreadId());
    ULONG_PTR low = 0;
    ULONG_PTR high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    m_stackLow = quintptr(low);
    m_stackHigh = quintptr(high);
#endif

    // The watcher reads the engine's state, which dies before the engine's children do; only
    // an engine that says when it goes is watched. A QML engine's root context goes first.
    if (auto *qmlEngine = qobject_cast<QQmlEngine *>(engine)) {
        m_base = m_v4;
        connect(qmlEngine->rootContext(), &QObject::destroyed, this, &ScriptGuard::detach);
    }
    // Where the thread waits for events, no script of a run can be left unless a loop runs
    // inside it; a run that leaked (its frames gone, its end not heard) ends there.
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
    QList<void *> units;
    {
        QMutexLocker locker(&m_mutex);
        if (!m_base)
            return;
        m_base = nullptr;
        m_functions.clear();
        units.swap(m_units);
        m_unitSet.clear();
        m_wake.wakeAll();
    }
    // While the engine still lives.
    for (void *unit : units)
        static_cast<QV4::ExecutableCompilationUnit *>(unit)->release();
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

// --- The watcher

void ScriptGuard::watch()
{
    QMutexLocker locker(&m_mutex);
    qint64 lastCpu = 0;
    qint64 lastActive = 0;
    qint64 lastResident = 0;
    QElapsedTimer clock;
    clock.start();
    bool awake = false;
    while (!m_quit) {
        if (!awake) {
            m_idle = true;
            // Checked after saying so: a run that begins now wakes us.
            if (!m_active.load() || !m_base) {
                m_wake.wait(&m_mutex);
                m_idle = false;
                continue;
            }
            m_idle = false;
            awake = true;
            lastCpu = cpuNs();
            lastActive = clock.nsecsElapsed();
            lastResident = 0;
        }
        m_wake.wait(&m_mutex, QDeadlineTimer(samplePeriodMs));
        if (m_quit || !m_base) {
            awake = false;
            continue;
        }
        const qint64 now = clock.nsecsElapsed();
        const qint64 cpu = cpuNs();
        const qint64 delta = cpu - lastCpu;
        lastCpu = cpu;
        if (!m_active.load()) {
            if (now - lastActive > lingerNs)
                awake = false;
            continue;
        }
        lastActive = now;

        // Whose script is at the top of the GUI thread's stack.
        const auto *frame = static_cast<const QV4::CppStackFrame *>(peek(&m_base->currentStackFrame));
        bool description = false;
        if (frame) {
            const quintptr at = quintptr(frame);
            if (at >= m_stackLow && at + sizeof(QV4::CppStackFrame) <= m_stackHigh)
                description = m_functions.contains(peek(&frame->v4Function));
            else // a generator's frame lives in the heap: only the one that ticked is known
                description = static_cast<const void *>(frame) == m_tickFrame.load();
        }
        if (description && m_clock.nsecsElapsed() - m_tickAt.load() < tickedWithinNs && delta > 0)
            m_credit.fetch_add(delta);

        if (now - lastResident >= 5 * 1000000LL) {
            lastResident = now;
            m_resident = residentBytes();
            m_residentAt = m_clock.nsecsElapsed();
        }
    }
}

// --- The GUI thread's side

int ScriptGuard::depth() const
{
    return m_q.property(QStringLiteral("d")).toInt();
}

void ScriptGuard::note(QV4::Function *function)
{
    if (!function || !m_base)
        return;
    QV4::ExecutableCompilationUnit *unit = function->executableCompilationUnit();
    if (!unit || m_unitSet.contains(unit))
        return;
    unit->addref();
    QList<void *> gone;
    {
        QMutexLocker locker(&m_mutex);
        for (QV4::Function *each : std::as_const(unit->runtimeFunctions))
            m_functions.insert(each);
        m_units.append(unit);
        m_unitSet.insert(unit);
        while (m_units.size() > maxUnits) {
            auto *old = static_cast<QV4::ExecutableCompilationUnit *>(m_units.takeFirst());
            m_unitSet.remove(old);
            for (QV4::Function *each : std::as_const(old->runtimeFunctions))
                m_functions.remove(each);
            gone.append(old);
        }
    }
    for (void *old : gone)
        static_cast<QV4::ExecutableCompilationUnit *>(old)->release();
}

bool ScriptGuard::isDescription(const QV4::Function *function) const
{
    // Written on this thread only: reading here needs no lock.
    return function && m_functions.contains(function);
}

void ScriptGuard::push(Context context)
{
    context.creditFrom = m_credit.load();
    context.heapFrom = engineBytes();
    context.pushedAt = m_clock.nsecsElapsed();
    // The watcher's look at the resident size from before the run, when it is fresh.
    const qint64 residentAt = m_residentAt.load();
    context.residentFrom = residentAt > 0 && context.pushedAt - residentAt < 10 * 1000000LL ? m_resident.load() : -1;
    m_contexts.append(context);
    // A new run is looked at soon.
    m_k = 1;
    publish();
    sync();
}

void ScriptGuard::pop()
{
    if (m_contexts.isEmpty())
        return;
    const Context context = m_contexts.takeLast();
    publish();
    sync();
    if (!context.announce)
        return;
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

void ScriptGuard::publish()
{
    const bool active = !m_contexts.isEmpty();
    if (active == m_active.load())
        return;
    m_active = active;
    if (active && m_idle.load()) {
        QMutexLocker locker(&m_mutex);
        m_wake.wakeAll();
    }
}

// What the rewritten script reads: the base of the run on top (the depth at which its first
// frame returns; -1 when the guard ends it itself), the stop while it stands, and when to
// call next.
void ScriptGuard::sync()
{
    int base = 0;
    bool stopped = false;
    if (!m_contexts.isEmpty()) {
        const Context &top = m_contexts.constLast();
        base = top.kind == Context::Run ? top.base : -1;
        stopped = top.stopped != 0;
    }
    m_q.setProperty(QStringLiteral("m"), base);
    m_q.setProperty(QStringLiteral("z"), stopped ? m_token : QJSValue(QJSValue::NullValue));
    m_q.setProperty(QStringLiteral("k"), stopped ? -1 : m_k);
    m_q.setProperty(QStringLiteral("n"), 0);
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

void ScriptGuard::checkStop()
{
    // The runs not yet stopped share the budget of the lowest of them.
    qsizetype lowest = -1;
    for (qsizetype i = 0; i < m_contexts.size(); ++i) {
        if (!m_contexts.at(i).stopped) {
            lowest = i;
            break;
        }
    }
    if (lowest < 0)
        return;
    Context &context = m_contexts[lowest];
    const qint64 limitNs = qint64(g_limitMs.load()) * 1000000;
    const qint64 memoryLimit = g_memoryLimit.load();
    if (m_credit.load() - context.creditFrom >= limitNs) {
        stop(lowest, TimeStop);
        return;
    }
    const qint64 heap = engineBytes();
    if (heap >= 0 && context.heapFrom >= 0 && heap - context.heapFrom > memoryLimit) {
        stop(lowest, MemoryStop);
        return;
    }
    if (context.residentFrom < 0 && m_residentAt.load() > context.pushedAt)
        context.residentFrom = m_resident.load();
    // Other threads take memory meanwhile too: the resident size gets more room.
    const qint64 resident = m_resident.load();
    if (resident >= 0 && context.residentFrom >= 0 && resident - context.residentFrom > 2 * memoryLimit)
        stop(lowest, MemoryStop);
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
    sync();
}

void ScriptGuard::throwStop()
{
    m_engine->throwError(m_token);
}

void ScriptGuard::enter()
{
    QV4::CppStackFrame *frame = m_v4->currentStackFrame;
    if (!frame)
        return;
    note(frame->v4Function);
    const int before = depth() - 1;
    if (!m_contexts.isEmpty()) {
        const Context &top = m_contexts.constLast();
        if (top.stopped) {
            // Called by the stopped run's own frames: it is part of that run and stops too.
            // Called by the program (a catch that reports the error, the next step): a run
            // of its own.
            QV4::CppStackFrame *caller = frame->parentFrame();
            if (caller && isDescription(caller->v4Function)) {
                throwStop();
                return;
            }
        } else if (top.kind == Context::Run && before <= top.base) {
            // The run on top lost its end; it is over.
            pop();
        } else {
            return;
        }
    }
    Context context;
    context.kind = Context::Run;
    context.base = before;
    context.entry = frame->v4Function;
    context.unit = frame->v4Function ? frame->v4Function->executableCompilationUnit() : nullptr;
    push(context);
}

void ScriptGuard::leave()
{
    if (m_contexts.isEmpty())
        return;
    const Context &top = m_contexts.constLast();
    if (top.kind == Context::Run && top.base >= depth())
        pop();
}

void ScriptGuard::tick()
{
    QV4::CppStackFrame *frame = m_v4->currentStackFrame;
    if (frame)
        note(frame->v4Function);
    const qint64 now = m_clock.nsecsElapsed();
    m_tickFrame = frame;
    m_tickAt = now;
    if (m_contexts.isEmpty()) {
        // The description's script runs outside any run the guard heard begin (a generator
        // the program drives): it is a run until the thread is back at its events.
        Context context;
        context.kind = Context::Loose;
        context.entry = frame ? frame->v4Function : nullptr;
        context.unit = context.entry ? context.entry->executableCompilationUnit() : nullptr;
        push(context);
        QMetaObject::invokeMethod(this, &ScriptGuard::endLoose, Qt::QueuedConnection);
    }
    const qint64 elapsed = now - m_lastTick;
    m_lastTick = now;
    if (elapsed < tickTargetNs / 2)
        m_k = std::min(m_k * 2, maxTicksBetweenCalls);
    else if (elapsed > tickTargetNs * 2)
        m_k = std::max(1, int(qint64(m_k) * tickTargetNs / elapsed));
    if (!m_contexts.constLast().stopped)
        checkStop();
    if (m_contexts.constLast().stopped) {
        sync();
        throwStop();
        return;
    }
    m_q.setProperty(QStringLiteral("k"), m_k);
    m_q.setProperty(QStringLiteral("n"), 0);
}

void ScriptGuard::endLoose()
{
    while (!m_contexts.isEmpty() && m_contexts.constLast().kind == Context::Loose)
        pop();
}

// The thread is about to wait for events. With none of the description's frames left on the
// stack, no run can be going on: one that lost its end is ended here.
void ScriptGuard::settle()
{
    bool any = false;
    for (const Context &context : std::as_const(m_contexts)) {
        if (context.kind != Context::Boundary) {
            any = true;
            break;
        }
    }
    if (!any && depth() == 0)
        return;
    for (QV4::CppStackFrame *frame = m_v4->currentStackFrame; frame; frame = frame->parentFrame()) {
        if (isDescription(frame->v4Function))
            return;
    }
    m_q.setProperty(QStringLiteral("d"), 0);
    while (!m_contexts.isEmpty() && m_contexts.constLast().kind != Context::Boundary)
        pop();
    sync();
}

QJSValue ScriptGuard::call(const QJSValue &function, const QJSValueList &arguments, const QString &what)
{
    if (!function.isCallable())
        return QJSValue();
    Context context;
    context.kind = Context::Boundary;
    context.what = what;
    const int depthBefore = depth();
    push(context);
    const qsizetype at = m_contexts.size() - 1;
    QJSValue result = function.call(arguments);
    // The frames of the call are gone, and with them any run they began.
    if (depth() != depthBefore)
        m_q.setProperty(QStringLiteral("d"), depthBefore);
    while (m_contexts.size() > at + 1)
        pop();
    if (m_contexts.size() == at + 1) {
        if (m_contexts.constLast().stopped && result.isError())
            result = m_token;
        pop();
    }
    return result;
}

QJSValue ScriptGuard::run(const QJSValue &body, const QString &what)
{
    return call(body, { m_q }, what);
}

QString ScriptGuard::cachedSource(const QString &text, int mode)
{
    const QString key = QString::number(mode) + QLatin1Char(':') + text;
    const auto found = m_sources.constFind(key);
    if (found != m_sources.constEnd())
        return found.value();
    const ScriptInstrument::Result result = ScriptInstrument::instrument(text, ScriptInstrument::Mode(mode));
    // The eval throws what the engine would throw: the text as it was never runs unguarded.
    const QString source = result.ok() ? result.text
                                       : QStringLiteral("throw new SyntaxError(%1)").arg(jsQuoted(result.error));
    if (m_sources.size() >= maxCachedSources)
        m_sources.clear();
    m_sources.insert(key, source);
    return source;
}

QJSValue ScriptGuard::source(const QJSValue &text)
{
    if (!text.isString())
        return text;
    return QJSValue(cachedSource(text.toString(), int(ScriptInstrument::Mode::Eval)));
}

QJSValue ScriptGuard::inner(const QJSValue &text)
{
    if (!text.isString())
        return text;
    return QJSValue(cachedSource(text.toString(), int(ScriptInstrument::Mode::Nested)));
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
    // An expression can run code of its own as it is evaluated: that is a run too.
    return call(maker, { m_q }, what);
}
