#pragma once

#include "scriptinstrument.h"

#include <QElapsedTimer>
#include <QHash>
#include <QJSValue>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWaitCondition>

#include <atomic>
#include <vector>

class QJSEngine;
class QQmlContext;
class QThread;
class QTimer;
class ScriptCounters;

namespace QV4 {
struct ExecutionEngine;
struct CppStackFrame;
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
// Three rules, each a Reason of its own:
// - TimeStop: a run stops once it has had its limit of processor time.
// - ShareStop: the window is the last 20/3 of the limit (10 s for 1.5 s) of the GUI thread's
//   own time: its processor time and the time it slept waiting for events, so that a thread
//   that gets only part of a crowded core still counts a whole window; and, where the system
//   tells it (Linux), the waits for a core of 50 ms or more a turn inside a run, in which the
//   machine took the thread for something weightier and a timer's runs fell due. A run stops
//   once it has had a 150th of the limit and, with the description's time in the window when
//   it began, more than half of the window. The description is held while it is past its half, and only
//   then, however long its single runs are: the runs that events begin then (its timers and
//   deferred calls, its signal handlers and promise reactions) wait, to be made one at a time
//   once it is under its half, each after a rest as long as the run before it took. A run
//   stopped by this rule is followed by a rest twice as long as it took, in which its events'
//   runs wait too. For a window after it was last past its half, or a run of it was stopped by
//   this rule while none that its events began ended on its own within the window, each of its
//   runs has a slice of a 100th of the limit (15 ms of 1.5 s); past it, the run goes on while
//   the description has had less than half of the thread's last 100 ms or so (whole slices of
//   the window), the run's own time and collections among them, up to 30 ms in all. Light runs
//   go on whole once it is under its half; one that takes all it gets has runs of 30 ms at
//   most, between which the thread serves its events, and keeps about a third of the thread.
//   The
//   user is told once while it goes on. The hold-back reads the engine's frames: only where the
//   build verified them (QUORVEL_GUARD_HOLD_BACK) and the Qt in use is the one built against;
//   elsewhere nothing waits, and the runs only have their slices.
//   Where the script counts its checks, its time counts divided by what counting costs it
//   (measured once, at most 1.5 times).
// - MemoryStop: a run stops once the program's memory has grown by more than the memory limit
//   while it ran.
//
// The description's script is rewritten before it runs (ScriptInstrument): each loop round and each
// function entry reads a flag, a variable of the script's own, and calls the guard only while it is
// up. A thread of the guard, at the highest priority, raises it about once a millisecond while a
// run goes on, writing into the script's context at a place taken from the engine's private layout,
// and tells the time the engine's collector took meanwhile. The write is made only where the build
// verified that layout (cmake/QtPrivateChecks.cmake pins the Qt versions), the Qt in use is the
// very one built against, and a small script of the guard's own read back what the guard wrote.
// Else the script counts (ScriptInstrument::Checks::Counted): each round and entry counts down a
// count of its own, and once it is spent calls the guard, which gives the next; the guard sets the
// flag through a function the script hands it, up outside a run and down in one: a little slower,
// and bounded all the same. The guard counts and, past a bound, throws a stop: an ordinary script
// exception, which the description's own catch blocks let through and the program's frames on the
// way handle as any other error (their finally blocks run). The stop stands for the frames of the
// run that was stopped; a function of the description's those frames call afterwards (a handler
// their own write calls) gives back nothing at once, without running. The description's code that
// the program calls afterwards (an error callback, the next step) runs with a budget of its own,
// once: code the program calls inside two stopped runs stops at once, so that a description that
// starts itself again from its error callback ends after two limits.
class ScriptGuard : public QObject
{
    Q_OBJECT
public:
    enum Reason { TimeStop = 1, MemoryStop = 2, ShareStop = 3 };
    Q_ENUM(Reason)

    // The guard of an engine, made on first use on the engine's thread; it goes with the engine.
    static ScriptGuard *of(QJSEngine *engine);

    // How much processor time a run may take, in milliseconds; a negative value restores the
    // default. The window of many runs is 20/3 of it (10 s for 1.5 s), in the thread's own time;
    // a new limit begins it anew.
    static int limit();
    static void setLimit(int ms);
    // How far the program's memory may grow while a run is on the stack, in bytes; a negative
    // value restores the default.
    static qint64 memoryLimit();
    static void setMemoryLimit(qint64 bytes);
    // For tests, as the guards made from now on see it: the Qt version they take for the one in
    // use (empty: the real one), and how many values away from the flag their proof of the
    // write reads (0: at the flag itself).
    static void setStartCheck(const QString &qtVersion, int slotShift);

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
    // Whether its watcher writes the scripts' flags (the start check passed), and runs that
    // wait now (held back).
    bool writesFlags() const { return m_writes; }
    // Whether it holds back the runs of a description past its half (the start check passed).
    bool holdsBack() const { return m_holdsBack; }
    int waiting() const { return int(m_held.size()); }
    // Where the script counts, what counting costs it against plain script, measured: its time
    // counts divided by this (1 where the flags are written).
    double countingCost() const { return m_countingCost; }

    ~ScriptGuard() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

Q_SIGNALS:
    // Once the frames of a stopped run are gone, or a run is held back; `bound` is the rule's
    // figure: milliseconds for TimeStop, the window's seconds for ShareStop, MiB for MemoryStop.
    // ShareStop is said once while the description stays past its half.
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
        // The description's time in the window when the run began.
        qint64 windowFrom = 0;
        qint64 excusedFrom = 0;
        qint64 heapFrom = -1;
        qint64 residentFrom = -1;
        qint64 pushedAt = 0;
        // The thread's processor time when it began.
        qint64 cpuFrom = 0;
        double token = 0;
        int stopped = 0;
        // A run that waited, let go, or one begun within a window of the description's being
        // past its half, until a run its events began ends on its own: past a short slice, it
        // is judged by the description's recent share.
        bool held = false;
        // Begun by an event (a timer, a deferred call, a signal, a promise reaction), or let go
        // after it waited.
        bool fromEvent = false;
        // Where a stop began, and whether it is told once its frames are gone.
        bool root = false;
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

    // A run of the description's that the engine began while the description was past its
    // half: made once it is under its half again, and its value then settles `promise`, which
    // the function gave back in its stead.
    struct Held
    {
        QJSValue function;
        QJSValue self;
        QJSValueList arguments;
        QJSValue promise;
        QJSValue resolve;
        QJSValue reject;
        QString what;
        // The QML context of the page whose script made the function, where there is one: a
        // run of a page that is gone is dropped, as the engine drops its own deferred calls.
        QPointer<QQmlContext> page;
        bool paged = false;
    };

    explicit ScriptGuard(QJSEngine *engine);
    void detach();
    void watch();
    std::size_t sweptSlots() const;
    void startCheck();
    bool proveFlagWrite();
    double measureCountingCost();

    // GUI thread.
    void push(Context context);
    void popTo(qsizetype size);
    void account();
    bool counting() const;
    void settleFlags();
    void raiseFlags();
    void lowerFlags(bool spent = false);
    void setFlags(bool up);
    quint64 *flagSlot(const void **owner) const;
    void seen();
    void forgetFlags(qsizetype keep);
    bool check();
    void stop(qsizetype from, int reason);
    void throwStop();
    void endLoose();
    void settle();
    void woke(qint64 cpu);
    void stalled(bool inRun);
    qint64 ownNs() const;
    qint64 windowNs() const;
    qint64 windowUsed();
    bool pastHalf();
    bool recentPastHalf(qint64 extra);
    bool shareEvent();
    double bound(int reason) const;
    QString rule(int reason) const;
    void tell(int reason, const QString &what);
    bool holdBack(QV4::CppStackFrame *frame);
    void releaseHeld();
    void scheduleRelease();
    QJSValue invoke(const QJSValue &function, const QJSValue &self, const QJSValueList &arguments,
                    const QString &what);
    QString label(const Context &context) const;
    void note(QV4::Function *function);
    bool isDescription(const QV4::Function *function) const;
    QV4::CppStackFrame *scriptFrame() const;
    bool calledByDescription() const;
    qint64 engineBytes() const;
    qint64 cpuNs() const;
    QJSValue evaluateGlobal(const QJSValue &text);
    QJSValue rewritten(const QJSValue &text);
    QString cachedSource(const QString &text, int mode);
    ScriptInstrument::Checks checks() const;
    void noteValue(const QJSValue &value);
    QJSValue made(const QJSValue &maker);

    // What the rewritten script calls (ScriptCounters).
    double onCheck();
    double onEnter();
    void onLeave(double token);
    void onCatch();
    QJSValue onHeld();
    void onSetter(const QJSValue &set);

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
    ScriptInstrument::ParenthesizedEval m_parenthesizedEval = ScriptInstrument::ParenthesizedEval::Indirect;
    int m_stops = 0;
    double m_nextToken = 0;
    QElapsedTimer m_clock;
    // Whether the watcher writes the flags. Else the script counts: it lets m_checks checks go
    // by between two calls of the guard (m_lastLook: when it last called, on m_clock).
    bool m_writes = false;
    bool m_holdsBack = false;
    // Where the script counts: what counting costs it, which its time is divided by.
    double m_countingCost = 1;
    // There, the flags' setters the counting texts handed over, the oldest first.
    QList<QJSValue> m_setters;
    int m_checks = 1;
    qint64 m_lastLook = 0;
    // The description's processor time so far, and where the thread's clock stood when last read.
    qint64 m_used = 0;
    qint64 m_lastCpu = 0;
    // The time the thread slept waiting for events, and since when it waits (-1: it does not),
    // with its clock then.
    qint64 m_sleptNs = 0;
    qint64 m_blockedAt = -1;
    qint64 m_blockedCpu = 0;
    // The long waits for a core inside runs (stalled()), and the system's counts at the last
    // look: the thread's wait for a core and its turns (-1: not read yet).
    qint64 m_stalledNs = 0;
    qint64 m_lastWaited = -1;
    qint64 m_lastTurns = 0;
    // The engine's collections' time the runs were excused, and the watcher's count of it.
    qint64 m_excused = 0;
    qint64 m_lastCollected = 0;
    std::atomic<qint64> m_collectedNs { 0 };
    bool m_counting = false;
    bool m_raised = true;
    bool m_attached = false;
    // The description's time per slice of the window, in the thread's own time.
    std::vector<qint64> m_slices;
    qint64 m_sliceAt = 0;
    int m_limits = -1;
    // The runs held back, the oldest first; what the last one gave back; when the description
    // was last past its half (own time; -1: never).
    QList<Held> m_held;
    QJSValue m_heldValue;
    QJSValue m_promiseMaker;
    QTimer *m_release = nullptr;
    qint64 m_pastHalfAt = -1;
    // When it was last seen past its half (own time; -1: never), when the next run that waits
    // may go (on m_clock), and whether one is let go now.
    qint64 m_heldAt = -1;
    // When a run an event began last ended on its own (own time; -1: never).
    qint64 m_wholeAt = -1;
    qint64 m_restUntil = 0;
    // ... and until when the rest after a stopped run holds every run its events begin.
    qint64 m_stoppedRestUntil = 0;
    bool m_releasing = false;
    // The script frame that was on top when the event being delivered began (null: none).
    QV4::CppStackFrame *m_eventFrame = nullptr;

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
    // The GUI thread's processor clock; without one, its own time is wall time.
    bool m_threadClock = false;
#if defined(Q_OS_WIN)
    void *m_threadHandle = nullptr;
#else
    long m_cpuClock = 0;
#endif
#if defined(Q_OS_LINUX)
    // The GUI thread's scheduling counts (/proc/thread-self/schedstat), -1 where it cannot be read.
    int m_schedStat = -1;
#endif
};
