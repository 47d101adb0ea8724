#pragma once

// What the page benchmarks share: frames of a window counted as they are shown, the
// event loop run until a condition holds, and medians.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QList>
#include <QLoggingCategory>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <functional>

namespace Bench {

// Counts the frames a window has shown; frameSwapped may come from the render thread.
class FrameCounter
{
public:
    explicit FrameCounter(QQuickWindow *window)
    {
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [this] { ++m_frames; },
                         Qt::DirectConnection);
    }
    int frames() const { return m_frames.load(); }

private:
    std::atomic<int> m_frames { 0 };
};

// Runs the event loop until `done` holds or `timeoutMs` has passed; true when it holds.
inline bool runUntil(const std::function<bool()> &done, int timeoutMs = 20000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
    return true;
}

// Deletes what was handed to deleteLater: pages taken off a stack go that way, and the
// benchmarks never return to the application's own event loop, where that would happen.
// Left alive, they would go on answering every change of the device.
inline void deleteDeferred()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Runs the event loop until a frame after `after` has been shown.
inline bool waitForFrame(const FrameCounter &counter, int after, int timeoutMs = 20000)
{
    return runUntil([&] { return counter.frames() > after; }, timeoutMs);
}

// Lets the window settle: runs the event loop until no frame has come for `quietMs`.
inline void settle(const FrameCounter &counter, int quietMs = 100, int timeoutMs = 5000)
{
    QElapsedTimer total;
    total.start();
    int seen = counter.frames();
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < quietMs && total.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (counter.frames() != seen) {
            seen = counter.frames();
            quiet.restart();
        }
    }
}

// Before the application: offscreen unless the caller names a platform.
inline void useOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The pages' and the data link's chatter would bury the figures.
inline void quiet()
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
}

// The window the engine loaded, or null when the load failed.
inline QQuickWindow *loadedWindow(const QQmlApplicationEngine &engine)
{
    const QList<QObject *> roots = engine.rootObjects();
    return roots.isEmpty() ? nullptr : qobject_cast<QQuickWindow *>(roots.first());
}

inline double median(QList<double> values)
{
    if (values.isEmpty())
        return -1;
    std::sort(values.begin(), values.end());
    const qsizetype mid = values.size() / 2;
    return values.size() % 2 ? values.at(mid) : (values.at(mid - 1) + values.at(mid)) / 2;
}

// Milliseconds since `clock` started, with the fraction.
inline double ms(const QElapsedTimer &clock)
{
    return double(clock.nsecsElapsed()) / 1e6;
}

} // namespace Bench
