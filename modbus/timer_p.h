#pragma once

#include <QBasicTimer>
#include <QObject>
#include <QTimerEvent>

namespace QModbusRtu {

// One precise timer whose expiry names the run it belongs to, so that an
// expiry of a timer restarted since is told apart and ignored.
class Timer : public QObject
{
    Q_OBJECT
public:
    explicit Timer(QObject *parent = nullptr) : QObject(parent) { }

    int start(int msec)
    {
        m_timer.stop();
        m_timer.start(msec, Qt::PreciseTimer, this);
        return m_timer.timerId();
    }
    void stop() { m_timer.stop(); }
    bool isActive() const { return m_timer.isActive(); }

Q_SIGNALS:
    void timeout(int timerId);

protected:
    void timerEvent(QTimerEvent *event) override
    {
        if (event->timerId() != m_timer.timerId())
            return;
        const int id = m_timer.timerId();
        m_timer.stop();
        Q_EMIT timeout(id);
    }

private:
    QBasicTimer m_timer;
};

} // namespace QModbusRtu
