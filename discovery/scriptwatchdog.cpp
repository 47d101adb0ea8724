#include "scriptwatchdog.h"

#include "discoverylogging.h"

#include <QJSEngine>
#include <QMutexLocker>
#include <QThread>

namespace {
// A trigger takes microseconds and a task step a few milliseconds; a second and a half
// is far beyond anything a description needs and short enough to go unnoticed.
const int defaultLimitMs = 1500;
int g_limitMs = defaultLimitMs;
} // namespace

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
    return g_limitMs;
}

void ScriptWatchdog::setLimit(int ms)
{
    g_limitMs = ms < 0 ? defaultLimitMs : ms;
}

ScriptWatchdog::ScriptWatchdog(QJSEngine *engine) : QObject(engine), m_engine(engine)
{
    m_thread = QThread::create([this] { watch(); });
    m_thread->setObjectName(QStringLiteral("ScriptWatchdog"));
    m_thread->start();
}

ScriptWatchdog::~ScriptWatchdog()
{
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_wake.wakeAll();
    }
    m_thread->wait();
    delete m_thread;
}

void ScriptWatchdog::watch()
{
    QMutexLocker locker(&m_mutex);
    while (!m_quit) {
        if (!m_armed || m_fired) {
            m_wake.wait(&m_mutex);
        } else if (m_deadline.hasExpired()) {
            // Thread-safe: the engine aborts whatever script it runs at its next step.
            m_engine->setInterrupted(true);
            m_fired = true;
        } else {
            m_wake.wait(&m_mutex, m_deadline);
        }
    }
}

QJSValue ScriptWatchdog::run(const std::function<QJSValue()> &script, const QString &what)
{
    if (m_depth == 0) {
        QMutexLocker locker(&m_mutex);
        m_armed = true;
        m_fired = false;
        m_deadline = QDeadlineTimer(g_limitMs);
        m_wake.wakeAll();
    }
    ++m_depth;
    QJSValue result = script();
    --m_depth;

    bool interrupted = false;
    if (m_depth == 0) {
        QMutexLocker locker(&m_mutex);
        m_armed = false;
        interrupted = m_fired;
        if (m_fired) {
            m_fired = false;
            m_engine->setInterrupted(false);
        }
    } else {
        // The outer run goes on being interrupted until it returns.
        interrupted = m_engine->isInterrupted();
    }
    if (!interrupted)
        return result;
    if (m_depth == 0)
        qCWarning(lcDiscovery).noquote() << "Script interrupted after" << g_limitMs << "ms:" << what;
    return m_engine->newErrorObject(QJSValue::GenericError,
                                    QStringLiteral("Interrupted after %1 ms: %2").arg(g_limitMs).arg(what));
}
