#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QWaitCondition>

#include <atomic>
#include <vector>

class QJSEngine;
class QThread;
class ScriptCounters;

namespace QV4 {
struct ExecutionEngine;
struct Function;
struct MemoryManager;
struct PersistentValue;
}

// Bounds the script of a device's description. Everything runs on the GUI thread, so a
// description that loops would stop the window from ever drawing again.
//
// A run is what happens from the moment the program enters the description's code (a trigger,
// a task step, a timer, Qt.callLater, a promise reaction, a device callback, a signal handler)
// until that code returns; runs entered inside a run share its budget. A run's whole processor
// time counts, whatever it calls: its own code, eval, the program's functions and the API.
// Only the program building a page or screen counts nothing (build()), nor the engine
// collecting its garbage (what the whole program left), up to as much again as the limit in
// one run; description code that runs while a screen is built runs with a budget of its own.
//
// A run stops once it has had its limit, or once the program's memory has grown by more than
// the memory limit while it ran. While the description has had more than half of the GUI
// thread's time over the last window (20/3 of the limit in wall time: many short runs in a
// row), each run stops once it has had a 150th of the limit: the thread turns between runs.
//
// The description's script is rewritten before it runs (ScriptInstrument): each loop round
// and each function entry reads a flag of the script's own; a thread of the guard raises it
// about once a millisecond while a run goes on (and tells the time the engine's collector
// took meanwhile, from the flag the engine holds while it collects), and the script then
// calls the guard, which
// counts and, past a bound, throws a stop: an ordinary script exception, which the
// description's own catch blocks let through and the program's frames on the way handle as any
// other error (their finally blocks run). The stop stands for the frames of the run that was
// stopped; the description's code that the program calls afterwards (an error callback, the
// next step) runs with a budget of its own.
class ScriptGuard : public QObject
{
    Q_OBJECT
public:
    enum Reason { TimeStop = 1, MemoryStop = 2 };
    Q_ENUM(Reason)

    // The guard of an engine, made on first use on the engine's thread; it goes with the engine.
    static ScriptGuard *of(QJSEngine *engine);

    // How much processor time a run may take, in milliseconds; a negative value restores the
    // default. The window of many runs is ten times as long, in wall time (20/3 of it, exactly,
    // so that 1.5 s gives 10 s).
    static int limit();
    static void setLimit(int ms);
    // How far the program's memory may grow while a run is on the stack, in bytes; a negative
    // value restores the default.
    static qint64 memoryLimit();
    static void setMemoryLimit(qint64 bytes);

    // A description's expression, compiled and evaluated under the guard: its value (a
    // function, for a trigger), or an error value when it does not compile or is stopped.
    QJSValue compile(const QString &code, const QString &what);
    // Calls a description's function under the guard. A stop ends here: the result is then
    // the stop's error. `what` names the run in the log.
    QJSValue call(const QJSValue &function, const QJSValueList &arguments, const QString &what);

    // For the pages: calls body() as a run; a stop ends here, as with call().
    Q_INVOKABLE QJSValue run(const QJSValue &body, const QString &what);
    // A step's text, rewritten, for the page to evaluate where the step is to see its names;
    // text that is no string is given back as it is. What the eval gives goes to bind(),
    // which hands it the guard's handle and gives the step's value: the page never holds the
    // handle, and the step's text has nothing in reach to take it from.
    Q_INVOKABLE QJSValue source(const QJSValue &text);
    Q_INVOKABLE QJSValue bind(const QJSValue &made);
    // The program builds a page or screen: calls body(), and its time counts for no run.
    Q_INVOKABLE QJSValue build(const QJSValue &body);

    // Stops so far.
    int stops() const { return m_stops; }

    ~ScriptGuard() override;

Q_SIGNALS:
    // Once the frames of a stopped run are gone; `bound` is the limit it had, in milliseconds
    // for TimeStop and MiB for MemoryStop.
    void stopped(int reason, double bound, const QString &what);

private:
    friend class ScriptCounters;

    struct Context
    {
        // Boundary: the program calls the description (call, run); Run: a function of the
        // description entered outside any run, until it returns; Loose: the description's code
        // running outside any run (a generator the program drives), until the thread is back
        // at its events; Build: the program builds a page.
        enum Kind { Boundary, Run, Loose, Build };
        Kind kind = Run;
        qint64 usedFrom = 0;
        qint64 excusedFrom = 0;
        qint64 heapFrom = -1;
        qint64 residentFrom = -1;
        qint64 pushedAt = 0;
        double token = 0;
        int stopped = 0;
        bool announce = false;
        QString what;
        // The run's first function, and its unit: the function is read only while the guard
        // still holds the unit.
        QV4::Function *entry = nullptr;
        const void *unit = nullptr;
    };

    // A flag of a rewritten script: its variable in the context of the script's outer arrow.
    struct Flag
    {
        QV4::PersistentValue *context = nullptr;
        const void *key = nullptr;
        quint64 *slot = nullptr;
        qint64 seenAt = 0;
    };

    explicit ScriptGuard(QJSEngine *engine);
    void detach();
    void watch();
    void noteWaited();
    std::size_t sweptSlots() const;

    // GUI thread.
    void push(Context context);
    void popTo(qsizetype size);
    void account();
    bool counting() const;
    void settleFlags();
    void raiseFlags();
    void lowerFlags();
    void seen();
    void forgetFlags(qsizetype keep);
    bool check();
    void stop(qsizetype from, int reason);
    void throwStop();
    void endLoose();
    void settle();
    qint64 windowUsed();
    QString label(const Context &context) const;
    void note(QV4::Function *function);
    bool isDescription(const QV4::Function *function) const;
    bool calledByDescription() const;
    qint64 engineBytes() const;
    qint64 cpuNs() const;
    QJSValue evaluateGlobal(const QJSValue &text);
    QJSValue rewritten(const QJSValue &text);
    QString cachedSource(const QString &text, int mode);
    void noteValue(const QJSValue &value);
    QJSValue made(const QJSValue &maker);

    // What the rewritten script calls (ScriptCounters).
    void onCheck();
    double onEnter();
    void onLeave(double token);
    void onCatch();

    QJSEngine *m_engine;
    QV4::ExecutionEngine *m_v4;
    ScriptCounters *m_counters = nullptr;
    QJSValue m_handle;
    QJSValue m_token;
    QList<Context> m_contexts;
    // The description's compilation units, the oldest first, each held (a reference of ours)
    // while its functions are listed: a unit let go could leave its address to another.
    QList<void *> m_units;
    QSet<const void *> m_unitSet;
    QSet<const QV4::Function *> m_functions;
    QHash<QString, QString> m_sources;
    int m_stops = 0;
    double m_nextToken = 0;
    QElapsedTimer m_clock;
    // The description's processor time so far, and where the clock stood when last read.
    qint64 m_used = 0;
    qint64 m_lastCpu = 0;
    // The engine's collections' time the runs were excused, and the watcher's count of it.
    qint64 m_excused = 0;
    qint64 m_lastCollected = 0;
    std::atomic<qint64> m_collectedNs { 0 };
    bool m_counting = false;
    bool m_raised = true;
    bool m_attached = false;
    // The description's time per slice of the window, in wall time.
    std::vector<qint64> m_slices;
    qint64 m_sliceAt = 0;
    qint64 m_sliceNs = 0;

    // Under m_mutex: the flags, and whether the watcher goes on.
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    bool m_quit = false;
    QList<Flag> m_flags;
    const QV4::MemoryManager *m_manager = nullptr;
    QHash<const void *, qsizetype> m_flagIndex;
    QThread *m_thread = nullptr;
    // Either thread.
    std::atomic<bool> m_active { false };
    std::atomic<bool> m_idle { false };
    std::atomic<qint64> m_resident { -1 };
    std::atomic<qint64> m_residentAt { 0 };
#if defined(Q_OS_WIN)
    void *m_threadHandle = nullptr;
#else
    long m_cpuClock = 0;
    // The GUI thread's time waiting for a core since the guard began, as the watcher last read it.
    long m_threadId = 0;
    qint64 m_waitedFrom = -1;
    std::atomic<qint64> m_waitedNs { 0 };
    bool m_hasCpuClock = false;
#endif
};
