// How the window answers while a description's script that never ends is held to its half of
// the window's thread. The real program opens the DUI host with such a description (a 10 ms
// timer that spins; a handler that re-enters itself through its own property), round after
// round; once it runs held, the benchmark measures the share of a core the window's thread
// takes for three seconds, then presses the window's "Закрыть" as a user does, through the X
// display, and takes the time until the page changed. It prints each press, the share and the
// messages the user was told, and the longest gap of a 500 ms timer of the window's meanwhile,
// beside the targets: every press answered within 100 ms, a share of at most 0.55, one message
// of the rule of the half a run and none while the presses are made.
//
// Run it under a virtual display, as the README says:
//   xvfb-run -a -s "-screen 0 1024x768x24" build/bench/bench_heldpress [rounds] [timer|reentry]
// BENCH_PROGRAM in the environment names another build of the program to measure.

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

QString programPath()
{
    const QString other = qEnvironmentVariable("BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(BENCH_PROGRAM) : other;
}

// The processor time of a thread in nanoseconds, from the scheduler's own count.
qint64 threadCpuNs(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/task/%1/schedstat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return file.readAll().split(' ').value(0).toLongLong();
}

// A press and release of the first button at a point of the screen, delivered as the display
// delivers a user's: to the window under the pointer, moved there first.
class Display
{
public:
    Display()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_clock.start();
    }
    ~Display()
    {
        if (m_connection)
            xcb_disconnect(m_connection);
    }
    bool ok() const { return m_connection && !xcb_connection_has_error(m_connection); }

    bool click(int x, int y)
    {
        xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
        const xcb_window_t root = screen->root;
        xcb_warp_pointer(m_connection, XCB_NONE, root, 0, 0, 0, 0, int16_t(x), int16_t(y));
        xcb_query_pointer_reply_t *pointer =
                xcb_query_pointer_reply(m_connection, xcb_query_pointer(m_connection, root), nullptr);
        const xcb_window_t window = pointer ? pointer->child : XCB_NONE;
        free(pointer);
        if (window == XCB_NONE)
            return false;
        xcb_translate_coordinates_reply_t *local = xcb_translate_coordinates_reply(
                m_connection, xcb_translate_coordinates(m_connection, root, window, int16_t(x), int16_t(y)), nullptr);
        if (!local)
            return false;
        for (const bool press : { true, false }) {
            xcb_button_press_event_t event;
            std::memset(&event, 0, sizeof(event));
            event.response_type = press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE;
            event.detail = 1;
            // A time of its own, later than the last, as the display stamps a user's: the
            // same time each round took the next press for the second of a double click, and
            // the button answered only the first round.
            event.time = xcb_timestamp_t(1 + m_clock.elapsed());
            event.root = root;
            event.event = window;
            event.child = XCB_NONE;
            event.root_x = int16_t(x);
            event.root_y = int16_t(y);
            event.event_x = local->dst_x;
            event.event_y = local->dst_y;
            event.state = press ? 0 : XCB_BUTTON_MASK_1;
            event.same_screen = 1;
            xcb_send_event(m_connection, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char *>(&event));
        }
        free(local);
        xcb_flush(m_connection);
        return true;
    }

private:
    xcb_connection_t *m_connection = nullptr;
    QElapsedTimer m_clock;
};

struct Round
{
    qint64 latencyMs = -1;
    double share = -1;
    qint64 longestBeatMs = -1;
    int messages = 0;
    int shareMessages = 0;
    int otherMessages = 0;
};

// One run of the program on one description: its rounds.
std::vector<Round> runProgram(Display &display, const QString &description, int rounds)
{
    std::vector<Round> done;
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("TMPDIR"), home.path());
    env.insert(QStringLiteral("QUORVEL_MAIN_URL"), QStringLiteral("file://" BENCH_HELD_PROBE));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // The display's core pointer events, which the benchmark's presses are.
    env.insert(QStringLiteral("QT_XCB_NO_XI2"), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qml.debug=false;js.debug=false"));

    // The program's error output goes to a file, read as it grows: a pipe the benchmark left
    // unread while it measures would stop the program at its next line.
    QFile log(home.filePath(QStringLiteral("stderr.log")));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setStandardOutputFile(QProcess::nullDevice());
    program.setStandardErrorFile(log.fileName());
    program.start(programPath(), { QStringLiteral("--held"), description, QStringLiteral("--rounds"),
                                   QString::number(rounds) });
    if (!program.waitForStarted(10000) || !log.open(QIODevice::ReadOnly)) {
        std::printf("the program did not start: %s\n", qPrintable(programPath()));
        return done;
    }
    const qint64 pid = program.processId();
    QByteArray pending;
    qint64 pressedAt = 0;
    Round current;
    QElapsedTimer clock;
    clock.start();
    const auto lines = [&]() {
        QList<QByteArray> complete;
        pending += log.readAll();
        for (int at = int(pending.indexOf('\n')); at >= 0; at = int(pending.indexOf('\n'))) {
            QByteArray line = pending.left(at).trimmed();
            // The pages' console lines begin with their category.
            if (line.startsWith("qml: "))
                line.remove(0, 5);
            complete.append(line);
            pending.remove(0, at + 1);
        }
        return complete;
    };
    bool finished = false;
    while (!finished && program.state() != QProcess::NotRunning && clock.elapsed() < qint64(rounds) * 60000) {
        QThread::msleep(5);
        for (const QByteArray &line : lines()) {
            const QList<QByteArray> words = line.split(' ');
            if (words.value(0) == "done") {
                finished = true;
            } else if (words.value(0) == "held" && words.size() >= 4) {
                // Three seconds of the window's thread while held, then a press at a moment
                // of its own: the slices and the press do not keep step.
                const qint64 cpu = threadCpuNs(pid);
                QElapsedTimer wall;
                wall.start();
                QThread::msleep(3000);
                current = Round();
                current.share = double(threadCpuNs(pid) - cpu) / double(wall.nsecsElapsed());
                QThread::msleep(QRandomGenerator::global()->bounded(0, 100));
                pressedAt = QDateTime::currentMSecsSinceEpoch();
                if (!display.click(words.at(2).toInt(), words.at(3).toInt()))
                    std::printf("the press found no window\n");
            } else if (words.value(0) == "moved" && words.size() >= 5) {
                current.latencyMs = words.at(2).toLongLong() - pressedAt;
                current.longestBeatMs = words.at(3).toLongLong();
                current.messages = words.at(4).toInt();
                current.shareMessages = words.value(5).toInt();
                current.otherMessages = words.value(6).toInt();
                done.push_back(current);
                std::printf("  press %2zu: %5lld ms   share %.2f   longest tick %5lld ms   messages %d\n", done.size(),
                            current.latencyMs, current.share, current.longestBeatMs, current.messages);
                std::fflush(stdout);
            }
        }
    }
    program.kill();
    program.waitForFinished(5000);
    return done;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 16;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    struct Case
    {
        const char *name;
        const char *file;
    };
    const Case cases[] = {
        { "timer", "runawaytimer.json" },
        { "reentry", "runawayreentry.json" },
    };
    // One connection for the whole run: a virtual display ends when its last client goes.
    Display display;
    if (!display.ok()) {
        std::printf("no X display: run it under xvfb-run\n");
        return 1;
    }
    std::printf("program %s\n", qPrintable(programPath()));
    bool met = true;
    for (const Case &each : cases) {
        if (!only.isEmpty() && only != QLatin1String(each.name))
            continue;
        std::printf("%s (%s), %d presses while held:\n", each.name, each.file, rounds);
        std::fflush(stdout);
        const std::vector<Round> done =
                runProgram(display, QStringLiteral(BENCH_DUI_FIXTURES "/") + QLatin1String(each.file), rounds);
        if (int(done.size()) < rounds) {
            std::printf("  only %zu of %d presses were answered\n", done.size(), rounds);
            met = false;
        }
        if (done.empty())
            continue;
        std::vector<qint64> latencies;
        double shareSum = 0;
        double shareMax = 0;
        int messages = 0;
        int shareMessages = 0;
        int otherMessages = 0;
        qint64 beat = 0;
        for (const Round &round : done) {
            latencies.push_back(round.latencyMs);
            shareSum += round.share;
            shareMax = std::max(shareMax, round.share);
            messages += round.messages;
            shareMessages = std::max(shareMessages, round.shareMessages);
            otherMessages = std::max(otherMessages, round.otherMessages);
            beat = std::max(beat, round.longestBeatMs);
        }
        std::sort(latencies.begin(), latencies.end());
        const auto late = std::count_if(latencies.begin(), latencies.end(), [](qint64 ms) { return ms > 100; });
        const auto lost = std::count_if(latencies.begin(), latencies.end(), [](qint64 ms) { return ms > 2000; });
        const double share = shareSum / double(done.size());
        // The message of the rule of the half is said once, before the presses begin; the runs
        // before it is held each tell of their own stop.
        const bool ok = late == 0 && share <= 0.55 && shareMessages <= 1 && messages == 0;
        met = met && ok;
        std::printf("  press to page change: median %lld ms, longest %lld ms, %lld over 100 ms, %lld over 2 s"
                    " (target: none over 100 ms)\n",
                    latencies[latencies.size() / 2], latencies.back(), qint64(late), qint64(lost));
        std::printf("  share of a core: %.2f over all presses (target: at most 0.55), %.2f in the busiest 3 s\n", share, shareMax);
        std::printf("  messages: %d while the presses were made, %d of the rule of the half in the whole run"
                    " (target: at most 1), %d of other stops before it; longest gap of a 500 ms tick: %lld ms\n",
                    messages, shareMessages, otherMessages, beat);
        std::printf("  %s\n", ok ? "ok" : "OVER");
        std::fflush(stdout);
    }
    return met ? 0 : 1;
}
