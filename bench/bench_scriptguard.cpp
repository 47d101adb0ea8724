// What the script guard costs honest script: the same function of a description, evaluated
// plain and compiled by the guard, in the same engine, timed in the GUI thread's processor
// time, side by side, with the targets beside the figures. The last column is the guard's
// fallback, where it does not write the scripts' flags (on a Qt it was not built against, or
// where its start check failed) and the script counts its checks: within twice plain. Then a
// task step of about 0.75 s of plain script, run under the guard's own limit, in each: it
// must finish.
//
// Each round compiles the text anew, as a task step is; the best of the rounds counts.
//   bench_scriptguard [rounds]
// The long check of the fallback's honest timer: a timer of 100 ms whose every run does what
// plain script does in 40 ms of the clock at that moment, on a core a busy loop shares, in
// the fallback, for `seconds`, `runs` times; each run must end without a stop.
//   bench_scriptguard timer [seconds] [runs]

#include "processstatus.h"
#include "scriptguard.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QQmlEngine>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#if defined(Q_OS_LINUX)
#include <sched.h>
#endif

namespace {

struct Workload
{
    const char *name;
    double target;
    const char *code;
};

const Workload workloads[] = {
    { "tight loop, 30 million rounds", 1.3,
      "() => { let s = 0; for (let i = 0; i < 30000000; i++) s = (s * 31 + i) | 0; return s }" },
    { "recursion, fib(27)", 2.0,
      "() => { function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } return fib(27) }" },
    { "recursion of an arrow, fib(27)", 2.0,
      "() => { const fib = n => n < 2 ? n : fib(n - 1) + fib(n - 2); return fib(27) }" },
    { "map, filter, sort with callbacks", 1.3,
      "() => { const a = []; for (let i = 0; i < 200000; i++) a.push((i * 7919) % 100003); let r = 0;"
      " for (let k = 0; k < 5; k++) r += a.map(x => x * 2).filter(x => x % 3).sort((x, y) => x - y).length;"
      " return r }" },
    { "small calls in a loop", 1.3,
      "() => { function add(a, b) { return a + b } let s = 0; for (let i = 0; i < 10000000; i++) s = add(s, i) | 0;"
      " return s }" },
    { "small method calls in a loop", 1.3,
      "() => { const o = { add(a, b) { return a + b } }; let s = 0; for (let i = 0; i < 10000000; i++) s = o.add(s, i) | 0;"
      " return s }" },
};

const char *timerWork = "function work(rounds) { const o = { add(a, b) { return a + b } }; let s = 0;"
                        " for (let i = 0; i < rounds; i++) s = o.add(s * 31, i) | 0; return s }";

// One run of the long check: the stops the guard made.
int fallbackTimer(int seconds)
{
    ScriptGuard::setStartCheck(QStringLiteral("0.0.0"), 0);
    QQmlEngine engine;
    ScriptGuard *guard = ScriptGuard::of(&engine);
    ScriptGuard::setStartCheck(QString(), 0);
    ScriptGuard::setLimit(-1);
    const QJSValue plain = engine.evaluate(QStringLiteral("(function () { %1 return work })()").arg(QLatin1String(timerWork)));
    QObject relay;
    const QJSValue handler = guard->compile(
            QStringLiteral("(rounds) => { %1 work(rounds) }").arg(QLatin1String(timerWork)), QStringLiteral("timer"));
    // Ten milliseconds of plain script by the processor's clock (longer than the slices a
    // shared core is given in), then by the wall's at each tick.
    double sample = 10000;
    for (double at = threadCpuMs(); plain.call({ sample }), threadCpuMs() - at < 10; at = threadCpuMs())
        sample *= 2;
    int runs = 0;
    QTimer ticks;
    ticks.setInterval(100);
    QObject::connect(&ticks, &QTimer::timeout, &relay, [&] {
        QElapsedTimer wall;
        wall.start();
        plain.call({ sample });
        const double rounds = sample * 40e6 / double(std::max<qint64>(1, wall.nsecsElapsed()));
        // As the engine calls a timer's handler: through the guard, from the event loop.
        guard->call(handler, { rounds }, QStringLiteral("timer"));
        ++runs;
    });
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    ticks.start();
    loop.exec();
    std::printf("  %d runs, %d stopped, counting cost %.2f\n", runs, guard->stops(), guard->countingCost());
    std::fflush(stdout);
    return guard->stops();
}

int timerCheck(int seconds, int runs)
{
    std::atomic<bool> busy { true };
    std::thread rival;
#if defined(Q_OS_LINUX)
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(sched_getcpu(), &one);
    sched_setaffinity(0, sizeof(one), &one);
    rival = std::thread([&busy, one] {
        sched_setaffinity(0, sizeof(one), &one);
        while (busy.load(std::memory_order_relaxed)) { }
    });
#endif
    std::printf("the fallback's honest timer, 100 ms doing 40 ms of plain script, %d s, on a busy core:\n", seconds);
    int stopped = 0;
    for (int i = 0; i < runs; ++i)
        stopped += fallbackTimer(seconds) > 0 ? 1 : 0;
    busy = false;
    if (rival.joinable())
        rival.join();
    std::printf("%d of %d runs stopped: %s\n", stopped, runs, stopped ? "STOPPED" : "ok");
    return stopped ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "timer")
        return timerCheck(argc > 2 ? std::max(1, atoi(argv[2])) : 30, argc > 3 ? std::max(1, atoi(argv[3])) : 5);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QQmlEngine engine;
    ScriptGuard *guard = ScriptGuard::of(&engine);
    // A guard whose start check failed: the script counts.
    ScriptGuard::setStartCheck(QStringLiteral("0.0.0"), 0);
    QQmlEngine upEngine;
    ScriptGuard *upGuard = ScriptGuard::of(&upEngine);
    ScriptGuard::setStartCheck(QString(), 0);
    if (!guard->writesFlags() || upGuard->writesFlags()) {
        std::printf("the guard does not write its flags here: the figures would be the other ones\n");
        return 1;
    }
    // The figures, not the bound: no round may be stopped.
    ScriptGuard::setLimit(600000);

    const double fallbackTarget = 2.0;
    std::printf("%-34s %10s %10s %7s %7s %10s %7s %7s\n", "processor time, best of rounds (ms)", "plain", "guarded",
                "ratio", "target", "fallback", "ratio", "target");
    bool met = true;
    for (const Workload &workload : workloads) {
        const QString code = QString::fromLatin1(workload.code);
        double plain = 1e12;
        double guarded = 1e12;
        double up = 1e12;
        QString plainValue;
        QString guardedValue;
        QString upValue;
        // Processor time of one call, and its value.
        const auto timed = [](const std::function<QJSValue()> &call, double &best, QString &value) {
            const double at = threadCpuMs();
            value = call().toString();
            best = std::min(best, threadCpuMs() - at);
        };
        for (int round = 0; round < rounds; ++round) {
            const QJSValue plainFunction = engine.evaluate(code);
            timed([&] { return plainFunction.call(); }, plain, plainValue);
            const QJSValue guardedFunction = guard->compile(code, QStringLiteral("bench"));
            timed([&] { return guard->call(guardedFunction, {}, QStringLiteral("bench")); }, guarded, guardedValue);
            const QJSValue upFunction = upGuard->compile(code, QStringLiteral("bench"));
            timed([&] { return upGuard->call(upFunction, {}, QStringLiteral("bench")); }, up, upValue);
        }
        const double ratio = guarded / plain;
        const bool same = plainValue == guardedValue && plainValue == upValue;
        const bool ok = ratio <= workload.target && up / plain <= fallbackTarget && same;
        met = met && ok;
        std::printf("%-34s %10.1f %10.1f %6.2fx %6.1fx %10.1f %6.2fx %6.1fx %s\n", workload.name, plain, guarded, ratio,
                    workload.target, up, up / plain, fallbackTarget, !same ? "DIFFERENT VALUE" : ok ? "ok" : "OVER");
        std::fflush(stdout);
    }

    // A step of about 0.75 s of plain script, under the program's own limit.
    ScriptGuard::setLimit(-1);
    const QString step = QStringLiteral(
            "() => { let s = 0; for (let i = 0; i < %1; i++) s = (s * 31 + i) | 0; return 'done' }");
    double at = threadCpuMs();
    engine.evaluate(step.arg(1000000)).call();
    const double perMillion = std::max(0.01, threadCpuMs() - at);
    const int millions = std::max(1, int(750.0 / perMillion));
    at = threadCpuMs();
    engine.evaluate(step.arg(qint64(millions) * 1000000)).call();
    const double plainStep = threadCpuMs() - at;
    std::printf("the fallback's measured counting cost: %.2fx\n", upGuard->countingCost());
    std::printf("a step of %.2f s of plain script, limit %d ms:", plainStep / 1000.0, ScriptGuard::limit());
    for (ScriptGuard *each : { guard, upGuard }) {
        const int stops = each->stops();
        at = threadCpuMs();
        const QJSValue result = each->call(each->compile(step.arg(qint64(millions) * 1000000), QStringLiteral("step")),
                                           {}, QStringLiteral("step"));
        const double guardedStep = threadCpuMs() - at;
        const bool finished = result.toString() == QLatin1String("done") && each->stops() == stops;
        met = met && finished;
        std::printf(" %s %.2f s, %s;", each == guard ? "guarded" : "fallback", guardedStep / 1000.0,
                    finished ? "finished" : "STOPPED");
    }
    std::printf("\n");
    return met ? 0 : 1;
}
