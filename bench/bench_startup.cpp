// Start of the program to the first frame of its main window, with the pages'
// compiled units in use and with them turned off (the engine then compiles every
// page from its source), and the resident memory once the window has been idle
// for a while. Each run starts the real program with a probe page in place of its
// main page and a settings store of its own.
//
// usage: bench_startup [runs] [idle-ms]

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {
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
    program.start(QStringLiteral(BENCH_PROGRAM), {});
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

qint64 median(QList<qint64> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? -1 : values.at(values.size() / 2);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const int idleMs = argc > 2 ? qMax(0, atoi(argv[2])) : 3000;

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
        std::printf("%s: median first frame %lld ms, median resident at idle %lld kB\n",
                    compiled ? "compiled pages" : "pages from source",
                    static_cast<long long>(median(frames)), static_cast<long long>(median(memory)));
    }
    return 0;
}
