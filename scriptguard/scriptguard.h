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

class QJSEngine;
class QThread;

namespace QV4 {
struct CppStackFrame;
struct EngineBase;
struct ExecutionEngine;
struct Function;
}

// Bounds the script of a device's description, and only that. Everything runs on the GUI
// thread, so a description that loops would stop the window from ever drawing again.
//
// The description's script is rewritten before it runs (ScriptInstrument): it counts ticks as
// it goes and tells the guard where its frames begin and end. A thread of the guard's own
// looks at the GUI thread every millisecond while such frames are on the stack, and counts
// the thread's processor time as the description's when the script running at that moment is
// the description's own and has ticked just before: the program's bindings, functions and
// screen building, also those the description calls, and native calls that do not come back
// to it, count nothing. When a run has had its limit, or the program's memory has grown by
// more than the memory limit while it ran, the next tick throws a stop: an ordinary script
// exception, which the description's own catch blocks let through and the program's frames on
// the way handle as any other error (their finally blocks run). The stop stands for the frames
// of the run that was stopped; the description's code that the program calls afterwards (an
// error callback, the next step) runs with a budget of its own.
//
// A run is what happens from the moment the description's code is entered from the program's
// (a trigger, a task step, a timer, Qt.callLater, a promise reaction, a device callback, a
// signal handler) until it returns; runs entered inside a run share its budget.
class ScriptGuard : public QObject
{
    Q_OBJECT
public:
    enum Reason { TimeStop = 1, MemoryStop = 2 };
    Q_ENUM(Reason)

    // The guard of an engine, made on first use on the engine's thread; it goes with the engine.
    static ScriptGuard *of(QJSEngine *engine);

    // How much processor time a run may take, in milliseconds; a negative value restores the
    // default.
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

    // For the pages: calls body(__qs) under the guard, where the body evaluates step texts
    // given by source() with a direct eval, so that they see the page's scope.
    Q_INVOKABLE QJSValue run(const QJSValue &body, const QString &what);
    // A step's text, rewritten for that eval; text that is no string is given back as it is.
    Q_INVOKABLE QJSValue source(const QJSValue &text);

    // Stops so far.
    int stops() const { return m_stops; }

    // Called by the rewritten script only.
    Q_INVOKABLE void enter();
    Q_INVOKABLE void leave();
    Q_INVOKABLE void tick();
    Q_INVOKABLE QJSValue inner(const QJSValue &text);

    ~ScriptGuard() override;

Q_SIGNALS:
    // Once the frames of a stopped run are gone; `bound` is the limit it had, in milliseconds
    // for TimeStop and MiB for MemoryStop.
    void stopped(int reason, double bound, const QString &what);

private:
    struct Context
    {
        enum Kind { Boundary, Run, Loose };
        Kind kind = Run;
        // The depth of the description's frames below the run's first one.
        int base = 0;
        qint64 creditFrom = 0;
        qint64 heapFrom = -1;
        qint64 residentFrom = -1;
        qint64 pushedAt = 0;
        int stopped = 0;
        bool announce = false;
        QString what;
        // The run's first function, and its unit: the function is read only while the guard
        // still holds the unit.
        QV4::Function *entry = nullptr;
        const void *unit = nullptr;
    };

    explicit ScriptGuard(QJSEngine *engine);
    void detach();
    void watch();

    // GUI thread.
    void push(Context context);
    void pop();
    void sync();
    void publish();
    void checkStop();
    void stop(qsizetype from, int reason);
    void throwStop();
    void endLoose();
    void settle();
    QString label(const Context &context) const;
    QString cachedSource(const QString &text, int mode);
    void note(QV4::Function *function);
    bool isDescription(const QV4::Function *function) const;
    qint64 engineBytes() const;
    qint64 cpuNs() const;
    int depth() const;

    QJSEngine *m_engine;
    QV4::ExecutionEngine *m_v4;
    QJSValue m_q;
    QJSValue m_token;
    QList<Context> m_contexts;
    // The description's compilation units, the oldest first, each held (a reference of ours)
    // while its functions are listed: a unit let go could leave its address to another.
    QList<void *> m_units;
    QSet<const void *> m_unitSet;
    QHash<QString, QString> m_sources;
    qint64 m_lastTick = 0;
    int m_k = 1;
    int m_stops = 0;
    QElapsedTimer m_clock;

    // The watcher.
    QThread *m_thread = nullptr;
    mutable QMutex m_mutex;
    QWaitCondition m_wake;
    // Under m_mutex: what the watcher reads of the GUI thread.
    bool m_quit = false;
    QV4::EngineBase *m_base = nullptr;
    QSet<const QV4::Function *> m_functions;
    // Either thread.
    std::atomic<bool> m_active { false };
    std::atomic<bool> m_idle { false };
    std::atomic<qint64> m_credit { 0 };
    std::atomic<qint64> m_resident { -1 };
    std::atomic<qint64> m_residentAt { 0 };
    std::atomic<const void *> m_tickFrame { nullptr };
    std::atomic<qint64> m_tickAt { 0 };
    // The GUI thread's stack and processor clock.
    quintptr m_stackLow = 0;
    quintptr m_stackHigh = 0;
#if defined(Q_OS_WIN)
    void *m_threadHandle = nullptr;
#else
    long m_cpuClock = 0;
    bool m_hasCpuClock = false;
#endif
};
