#pragma once

#include <QDeadlineTimer>
#include <QJSValue>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <atomic>
#include <functional>

class QJSEngine;
class QThread;

namespace QV4 {
struct EngineBase;
}

// Bounds the script of a device's description. Everything runs on the GUI thread, so a busy
// loop would stop the program from ever drawing again: a thread of the watchdog's own
// interrupts the engine
// - when a run (a trigger, a task step) outlasts the limit; runs started from inside a run
//   share its deadline;
// - for a QML engine on the GUI thread, whenever script has kept that thread from its event
//   loop for longer than the limit, or has made the program's memory grow by more than the
//   memory limit meanwhile, however it was started: timers, Qt.callLater, promise reactions,
//   callbacks of requests. The interrupt ends the script that runs since the thread last
//   left its event loop; the engine runs script again once that has unwound. Its time is
//   the thread's processor time, so that a waiting native call (a dialog, a blocking read)
//   and a loaded machine stop nothing.
class ScriptWatchdog : public QObject
{
    Q_OBJECT
public:
    // The watchdog of an engine, made on first use; it goes with the engine.
    static ScriptWatchdog *of(QJSEngine *engine);

    // How long script may run, in milliseconds; a negative value restores the default.
    static int limit();
    static void setLimit(int ms);
    // How far the program's resident memory may grow while script keeps the GUI thread, in
    // bytes; a negative value restores the default.
    static qint64 memoryLimit();
    static void setMemoryLimit(qint64 bytes);

    // Puts the watch in the way of the GUI thread's events. Call once before the application
    // is made, while no other thread delivers events; of() does it when nobody did.
    static void prepare();

    // The result of script(), or an error value when the run was interrupted; `what`
    // names the trigger or task in the log.
    QJSValue run(const std::function<QJSValue()> &script, const QString &what);

    // Scripts stopped outside a run so far.
    int stops() const { return m_stops.load(); }

    ~ScriptWatchdog() override;

private:
    enum class Stop { None, Time, Memory };

    explicit ScriptWatchdog(QJSEngine *engine);
    void watch();
    void detach();
    // The watcher's look at the GUI thread, under m_mutex.
    struct Stretch;
    void sample(Stretch &stretch);
    bool scriptOnStack() const;
    qint64 engineBytes() const;

    // On the GUI thread: the interrupt of a stop is lifted once the script it ended has
    // unwound.
    void release();
    void finishStop(Stop stop, qint64 bound);
    friend struct GuiThreadWatch;

    QJSEngine *m_engine;
    QThread *m_thread = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wake;
    // Under m_mutex.
    bool m_quit = false;
    bool m_armed = false;
    bool m_fired = false;
    QDeadlineTimer m_deadline;
    // The engine's own state, read by the watcher; null for an engine that is not watched
    // outside runs, and once the engine is on its way out. Set on the GUI thread.
    QV4::EngineBase *m_base = nullptr;
    Stop m_stopped = Stop::None;
    // The limit the stop was made under, milliseconds or bytes.
    qint64 m_stopBound = 0;
    quint64 m_runs = 0;
    // Either thread.
    std::atomic<bool> m_stopPending { false };
    std::atomic<int> m_stops { 0 };
    // GUI thread only.
    int m_depth = 0;
};
