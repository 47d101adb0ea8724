// Start of the program to the first frame of its main window, with the pages'
// compiled units in use and with them turned off (the engine then compiles every
// page from its source), and the resident memory once the window has been idle
// for a while. Each run starts the real program with a probe page in place of its
// main page and a settings store of its own.
//
// With --idle: the program's CPU time over a stretch at rest on the start page, the
// device-information page (firmware current; outdated, with its blinking marker; outdated
// and covered by the next page), a DUI screen of 200 elements with its values known, the
// HVAC schema wizard, whose drawing shows the air running, and the Aerix settings page
// (outdated, with its two blinking markers; and covered by the next page), and the busy
// rings of the serial search, the wait page and the DUI screens, each in a window
// of 800 x 600 and of 1920 x 1080; and, without a target, the start page with a page pushed
// and popped each second. Run it as the README says, under Xvfb with Mesa's GL, as a PC
// without a graphics card draws; the table names the renderer the program chose.
//
// usage: bench_startup [runs] [idle-ms]
//        bench_startup --idle [seconds [page [WxH]]]   (page: one of the probe's, idle_probe.qml;
//                                                       WxH: 800x600 or 1920x1080, both without it)
// BENCH_PROGRAM in the environment names another build of the program to measure.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSize>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

namespace {
QString programPath()
{
    const QString other = qEnvironmentVariable("BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(BENCH_PROGRAM) : other;
}

struct Run
{
    qint64 firstFrameMs = -1;
    qint64 rssKb = -1;
};

qint64 residentKb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

Run runOnce(bool compiled, int idleMs)
{
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QUORVEL_MAIN_URL"), QStringLiteral("file://" BENCH_PROBE));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!compiled)
        env.insert(QStringLiteral("QML_DISABLE_DISK_CACHE"), QStringLiteral("1"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    program.start(programPath(), {});
    Run run;
    QByteArray output;
    while (program.state() != QProcess::NotRunning && clock.elapsed() < 30000) {
        program.waitForReadyRead(50);
        output += program.readAll();
        if (output.contains("first-frame")) {
            run.firstFrameMs = clock.elapsed();
            break;
        }
    }
    if (run.firstFrameMs >= 0) {
        QThread::msleep(idleMs);
        run.rssKb = residentKb(program.processId());
    } else {
        std::fprintf(stderr, "no first frame:\n%s\n", output.constData());
    }
    program.kill();
    program.waitForFinished(5000);
    return run;
}

// User and system time of the process, all its threads, in clock ticks.
qint64 cpuTicks(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return fields.at(11).toLongLong() + fields.at(12).toLongLong();
}

QProcessEnvironment programEnvironment(const QTemporaryDir &home, const char *probe)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/config"));
    env.insert(QStringLiteral("QUORVEL_MAIN_URL"), QStringLiteral("file://") + QLatin1String(probe));
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// The share of one core the program spends at rest on `page`, or -1; `shown` gets what the
// probe found on top of the stack, `renderer` what draws the window.
double idleCpu(const QString &page, const QSize &size, int seconds, QByteArray *shown, QByteArray *renderer)
{
    QTemporaryDir home;
    QProcess program;
    program.setProcessEnvironment(programEnvironment(home, BENCH_IDLE_PROBE));
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(programPath(),
                  { QStringLiteral("--idle"), page, QStringLiteral(BENCH_DUI_SCREEN), QStringLiteral("--size"),
                    QStringLiteral("%1x%2").arg(size.width()).arg(size.height()) });
    QElapsedTimer clock;
    clock.start();
    QByteArray output;
    bool ready = false;
    while (program.state() != QProcess::NotRunning && clock.elapsed() < 30000 && !ready) {
        program.waitForReadyRead(50);
        output += program.readAll();
        ready = output.contains("idle-ready");
    }
    double share = -1;
    if (ready) {
        // "idle-ready <page> renderer <name> depth <n> top <page item>[ showing <screen>]"
        const qsizetype at = output.indexOf("idle-ready");
        const qsizetype end = output.indexOf('\n', at);
        const QByteArray line = output.mid(at, end < 0 ? -1 : end - at).trimmed();
        const QList<QByteArray> words = line.split(' ');
        const qsizetype named = words.indexOf("renderer");
        *renderer = named >= 0 && named + 1 < words.size() ? words.at(named + 1) : QByteArray("?");
        const qsizetype top = line.indexOf(" top ");
        *shown = top >= 0 ? line.mid(top + 5) : QByteArray();
        // What the page did on arrival is over by now.
        QThread::msleep(1000);
        const qint64 before = cpuTicks(program.processId());
        QElapsedTimer stretch;
        stretch.start();
        QThread::msleep(seconds * 1000);
        const qint64 after = cpuTicks(program.processId());
        if (before >= 0 && after >= 0)
            share = double(after - before) / sysconf(_SC_CLK_TCK) / (double(stretch.elapsed()) / 1000.0);
    } else {
        std::fprintf(stderr, "%s: the page did not come to rest:\n%s\n", qPrintable(page), output.constData());
    }
    program.kill();
    program.waitForFinished(5000);
    return share;
}

int idleMode(int seconds, const QByteArray &only, const QByteArray &onlySize)
{
    // The targets hold on a PC without a graphics card about half as fast as this one, at every
    // window size up to a full HD screen (the smallest window and the largest are measured): a
    // figure measured here counts twice.
    constexpr double SlowerPc = 2;
    // Where nothing changes; where something moves by design (a blinking marker, the air running
    // along the wizard's drawing); where a busy ring turns all the time it is shown.
    constexpr double StillTarget = 0.01;
    constexpr double MovingTarget = 0.05;
    constexpr double BusyTarget = 0.10;
    const QSize sizes[] = { QSize(800, 600), QSize(1920, 1080) };
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::printf("CPU of the program at rest over %d s, %s; targets on a PC half as fast as this one: < %.0f%% of a "
                "core where nothing changes, < %.0f%% where something moves, < %.0f%% while a busy ring turns, at "
                "every window size; so here < %.1f%%, < %.1f%%, < %.1f%%\n",
                seconds, platform.isEmpty() ? "offscreen" : platform.constData(), StillTarget * 100,
                MovingTarget * 100, BusyTarget * 100, StillTarget * 100 / SlowerPc, MovingTarget * 100 / SlowerPc,
                BusyTarget * 100 / SlowerPc);
    std::printf("  %-40s", "");
    for (const QSize &size : sizes) {
        if (onlySize.isEmpty() || onlySize == QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height()))
            std::printf("  %-22s", qPrintable(QStringLiteral("%1x%2").arg(size.width()).arg(size.height())));
    }
    std::printf("\n");
    bool met = true;
    // Page moves have no target: their figure tells what the renderer costs where the whole
    // window changes.
    enum Kind { Still, Moving, Busy, Told };
    const struct { const char *page; const char *what; Kind kind; } pages[] = {
        { "start", "start page", Still },
        { "device", "device page", Still },
        { "device-covered", "device page, outdated, covered", Still },
        { "dui", "DUI screen, 200 elements", Still },
        { "device-old", "device page, outdated (marker blinks)", Moving },
        { "wizard", "HVAC wizard, air running in the drawing", Moving },
        { "aerix-covered", "Aerix page, outdated, covered", Still },
        { "aerix-old", "Aerix page, outdated (markers blink)", Moving },
        { "search", "serial search (busy ring)", Busy },
        { "wait", "wait page (busy ring)", Busy },
        { "ring", "DUI screen's busy ring, 120 px", Busy },
        { "moves", "a page pushed or popped each second", Told },
    };
    for (const auto &entry : pages) {
        if (!only.isEmpty() && only != entry.page)
            continue;
        const double target = entry.kind == Still ? StillTarget : entry.kind == Moving ? MovingTarget : BusyTarget;
        const double limit = target / SlowerPc;
        std::printf("  %-40s", entry.what);
        std::fflush(stdout);
        QByteArray shown, renderer;
        for (const QSize &size : sizes) {
            const QByteArray name = QByteArray::number(size.width()) + 'x' + QByteArray::number(size.height());
            if (!onlySize.isEmpty() && onlySize != name)
                continue;
            const double share = idleCpu(QString::fromLatin1(entry.page), size, seconds, &shown, &renderer);
            if (share < 0)
                return 1;
            if (entry.kind == Told) {
                std::printf("  %5.1f%%%-15s", share * 100, "");
            } else {
                const bool ok = share < limit;
                met = met && ok;
                std::printf("  %5.1f%% (< %.1f%%)%-6s", share * 100, limit * 100, ok ? "" : " MISSED");
            }
            std::fflush(stdout);
        }
        std::printf("\n  %-40s (drawn by %s; on top: %s)\n", "", renderer.constData(), shown.constData());
        std::fflush(stdout);
    }
    std::printf("targets: %s\n", met ? "met" : "MISSED");
    return 0;
}

void usage(std::FILE *to)
{
    std::fprintf(to,
                 "usage: bench_startup [runs [idle-ms]]\n"
                 "       bench_startup --idle [seconds [page [WxH]]]\n"
                 "       bench_startup --help\n"
                 "\n"
                 "Without an option: the start of the program to its main window's first frame, with the\n"
                 "pages' compiled units and from source, the median of `runs` starts (5), and the resident\n"
                 "memory after `idle-ms` at rest (3000).\n"
                 "--idle   the program's CPU at rest over `seconds` (10) on each page of idle_probe.qml, in\n"
                 "         a window of 800x600 and of 1920x1080; `page` (a name idle_probe.qml knows, such as\n"
                 "         start or wizard) measures one page, `WxH` one size.\n"
                 "         Run it under Xvfb with Mesa's GL.\n"
                 "--help   this text.\n"
                 "BENCH_PROGRAM in the environment names another build of the program to measure.\n");
}

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        usage(stdout);
        return 0;
    }
    // An option it does not know is no count of runs: it runs nothing.
    if (argc > 1 && argv[1][0] == '-' && qstrcmp(argv[1], "--idle") != 0) {
        std::fprintf(stderr, "bench_startup: unknown option %s\n", argv[1]);
        usage(stderr);
        return 2;
    }
    if (argc > 1 && qstrcmp(argv[1], "--idle") == 0)
        return idleMode(argc > 2 ? qMax(1, atoi(argv[2])) : 10, argc > 3 ? QByteArray(argv[3]) : QByteArray(),
                        argc > 4 ? QByteArray(argv[4]) : QByteArray());
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int idleMs = argc > 2 ? qMax(0, atoi(argv[2])) : 3000;

    // The window within a second of the start, as the program runs, and within two with its
    // pages compiled from source (the fallback); its memory at idle within a quarter of a GB.
    constexpr qint64 CompiledTargetMs = 1000;
    constexpr qint64 SourceTargetMs = 2000;
    constexpr qint64 MemoryTargetKb = 256 * 1024;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    std::printf("Start to the main window's first frame, %s, median of %d runs; targets < %lld ms with the "
                "pages compiled, < %lld ms from source; resident memory after %d ms at idle < %lld kB\n",
                platform.isEmpty() ? "offscreen" : platform.constData(), runs,
                static_cast<long long>(CompiledTargetMs), static_cast<long long>(SourceTargetMs), idleMs,
                static_cast<long long>(MemoryTargetKb));
    bool met = true;
    for (bool compiled : { true, false }) {
        QList<qint64> frames, memory;
        for (int i = 0; i < runs; ++i) {
            const Run run = runOnce(compiled, idleMs);
            if (run.firstFrameMs < 0)
                return 1;
            frames.append(run.firstFrameMs);
            memory.append(run.rssKb);
            std::printf("%s run %d: first frame %lld ms, resident %lld kB\n",
                        compiled ? "compiled" : "from source", i + 1,
                        static_cast<long long>(run.firstFrameMs), static_cast<long long>(run.rssKb));
        }
        const qint64 frame = median(frames);
        const qint64 resident = median(memory);
        const qint64 frameTarget = compiled ? CompiledTargetMs : SourceTargetMs;
        const bool ok = frame < frameTarget && resident < MemoryTargetKb;
        met = met && ok;
        std::printf("%s: median first frame %lld ms (< %lld ms), median resident at idle %lld kB (< %lld kB)%s\n",
                    compiled ? "compiled pages" : "pages from source", static_cast<long long>(frame),
                    static_cast<long long>(frameTarget), static_cast<long long>(resident),
                    static_cast<long long>(MemoryTargetKb), ok ? "" : "   MISSED");
    }
    std::printf("targets: %s\n", met ? "met" : "MISSED");
    return 0;
}
