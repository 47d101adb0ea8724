// How long a project load takes to its success over Modbus TCP, at the program's own time
// limits, against the simulated controller that restarts after it is sent back to working
// mode, as a real one does.
//
// usage: bench_load [runs per row, default 5]
//
// Rows: the working mode's answer comes before the restart; it is cut by the restart, and
// the question of the controller's mode after the echo is answered (working mode), refused
// with exception 1 or 2, or never answered. Run it beside the same program built from
// another commit to see what the final check costs a load that went in.

#include "loadproject.h"
#include "projectgen.h"
#include "qmodbusresponse.h"
#include "simdevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// The load dials port 502; the controller has an address of its own.
const char *const host = "127.0.0.47";
const int restartMs = 1500;

struct Row
{
    const char *name;
    bool cut; // the working mode's answer is cut by the restart
    QJsonObject modeRead; // the fault of the mode read; empty: answered
};

struct Outcome
{
    double ms = -1;
    QString text;
};

Outcome load(const QString &project, const Row &row)
{
    SimDevice device;
    if (!device.startTcp(QString::fromLatin1(host), { QStringLiteral("--any-unit"), QStringLiteral("--answer-unit-zero") },
                         502)) {
        return { -1, QStringLiteral("the simulated controller did not start: ") + device.errorString() };
    }
    device.command({ { QStringLiteral("cmd"), QStringLiteral("restart") }, { QStringLiteral("ms"), restartMs } });
    if (row.cut)
        device.fault({ { QStringLiteral("kind"), QStringLiteral("drop") }, { QStringLiteral("prefix"), QStringLiteral("4f00070002") } });
    if (!row.modeRead.isEmpty()) {
        QJsonObject fault = row.modeRead;
        fault.insert(QStringLiteral("prefix"), QStringLiteral("4500070001"));
        fault.insert(QStringLiteral("count"), 1000000);
        device.fault(fault);
    }

    LoadProject loader(nullptr);
    QEventLoop loop;
    Outcome outcome;
    bool ok = false;
    QObject::connect(&loader, &LoadProject::onEndLoad, &loop, [&](const QVariant &text) {
        ok = true;
        outcome.text = text.toString();
        loop.quit();
    });
    QObject::connect(&loader, &LoadProject::onError, &loop, [&](const QVariant &error) {
        outcome.text = error.toMap().value(QStringLiteral("errorDetail")).toString();
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    QElapsedTimer clock;
    clock.start();
    loader.startLoad({ { QStringLiteral("binFilePath"), project },
                       { QStringLiteral("connection"), QVariantMap { { QStringLiteral("protocol"), QStringLiteral("Ethernet") },
                                                                     { QStringLiteral("devIP"), QString::fromLatin1(host) } } },
                       { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("uid"), QStringLiteral("b1") } } } });
    loop.exec();
    if (ok)
        outcome.ms = clock.nsecsElapsed() / 1e6;
    return outcome;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false\n*.warning=false"));
    const int runs = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 5;
    // As start-up does before any client exists.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);

    QTemporaryDir dir;
    QByteArray code(12666, Qt::Uninitialized);
    for (int i = 0; i < code.size(); ++i)
        code[i] = char((i * 7 + 1) & 0xFF);
    const QString project = dir.filePath(QStringLiteral("p.bin"));
    QFile file(project);
    if (!file.open(QIODevice::WriteOnly) || file.write(ProjectGen::projectBytes(ProjectGen::document(0, code))) <= 0) {
        std::fprintf(stderr, "cannot write the project\n");
        return 1;
    }
    file.close();

    const Row rows[] = {
        { "working mode answered", false, {} },
        { "answer cut by the restart, mode read answered", true, {} },
        { "answer cut, mode read refused (exception 1)", true,
          { { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("code"), 1 } } },
        { "answer cut, mode read refused (exception 2)", true,
          { { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("code"), 2 } } },
        { "answer cut, mode read not answered", true, { { QStringLiteral("kind"), QStringLiteral("silence") } } },
    };
    std::printf("time to success of a load over TCP, %d runs, restart %d ms: min / median / max, ms\n", runs, restartMs);
    for (const Row &row : rows) {
        QList<double> times;
        QString failure;
        for (int i = 0; i < runs; ++i) {
            const Outcome outcome = load(project, row);
            if (outcome.ms < 0) {
                failure = outcome.text;
                break;
            }
            times.append(outcome.ms);
        }
        if (!failure.isEmpty()) {
            std::printf("%-50s failed: %s\n", row.name, qPrintable(failure));
            continue;
        }
        std::sort(times.begin(), times.end());
        std::printf("%-50s %7.0f / %7.0f / %7.0f\n", row.name, times.first(), times.at(times.size() / 2), times.last());
    }
    return 0;
}
