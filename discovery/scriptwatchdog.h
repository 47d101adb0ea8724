#pragma once

#include <QDeadlineTimer>
#include <QJSValue>
#include <QMutex>
#include <QObject>
#include <QWaitCondition>

#include <functional>

class QJSEngine;
class QThread;

// Runs script that came with a device's description with a time limit. Everything runs on
// the GUI thread, so a busy loop in a trigger or a task step would stop the program from
// ever drawing again: a thread of the watchdog's own interrupts the engine once a run
// outlasts the limit. Runs started from inside a run share its deadline.
class ScriptWatchdog : public QObject
{
    Q_OBJECT
public:
    // The watchdog of an engine, made on first use; it goes with the engine.
    static ScriptWatchdog *of(QJSEngine *engine);

    // How long one run may take, in milliseconds; a negative value restores the default.
    static int limit();
    static void setLimit(int ms);

    // The result of script(), or an error value when the run was interrupted; `what`
    // names the trigger or task in the log.
    QJSValue run(const std::function<QJSValue()> &script, const QString &what);

    ~ScriptWatchdog() override;

private:
    explicit ScriptWatchdog(QJSEngine *engine);
    void watch();

    QJSEngine *m_engine;
    QThread *m_thread = nullptr;
    QMutex m_mutex;
    QWaitCondition m_wake;
    // Under m_mutex.
    bool m_quit = false;
    bool m_armed = false;
    bool m_fired = false;
    QDeadlineTimer m_deadline;
    // GUI thread only.
    int m_depth = 0;
};
