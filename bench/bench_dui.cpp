// A device's DUI screen filling, as a service engineer waits on it: the real screen page
// on the real host page, with the pages' compiled units as the program has them, over a
// description of 200 elements (bench/dui/screen200.json). Each run hands the description
// to the device, pushes the screen page as the host does and measures
//   - push to the first frame,
//   - push to the frame after the last element has been built,
//   - the values arriving, all at once as one device read delivers them, to the frame
//     that shows them all.
// Runs with the host's preloads off (as the program opens a description) and on.
//
// usage: bench_dui [runs]

#include "benchframes.h"

#include "datasource.h"
#include "device.h"
#include "qmlregistration.h"
#include "quickrenderer.h"
#include "scriptnetwork.h"
#include "variable.h"

#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>

#include <cstdio>

namespace {

constexpr double ValuesTargetMs = 500;

struct Run
{
    double created = -1;
    double firstFrame = -1;
    double built = -1;
    double valuesShown = -1;
};

QVariant call(QObject *object, const char *method, const QVariant &argument = QVariant())
{
    QVariant result;
    if (argument.isValid())
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

// A value every element can show: small numbers fit every format and every map.
QVariant valueFor(const Variable *variable, int index)
{
    Q_UNUSED(variable);
    return index % 2;
}

// The records the screen builds at its top level: its sections and the journal link
// of the initial screen.
int topLevelRecords(const QByteArray &description)
{
    const QJsonObject screen = QJsonDocument::fromJson(description)
                                       .object()
                                       .value(QLatin1String("hmi")).toObject()
                                       .value(QLatin1String("-2")).toObject()
                                       .value(QLatin1String("ui")).toObject()
                                       .value(QLatin1String("screens")).toObject()
                                       .value(QLatin1String("main")).toObject();
    int count = 1;
    for (const char *section : { "header", "content", "footer" })
        count += int(screen.value(QLatin1String(section)).toArray().size());
    return count;
}

Run runOnce(QQuickWindow *window, const Bench::FrameCounter &frames, DataSource *data,
            const QString &description, int records)
{
    Run run;
    call(window, "reset", description);
    Bench::deleteDeferred();
    Bench::settle(frames);

    QElapsedTimer clock;
    int before = frames.frames();
    clock.start();
    call(window, "push");
    run.created = Bench::ms(clock);
    if (!Bench::waitForFrame(frames, before))
        return run;
    run.firstFrame = Bench::ms(clock);

    if (!Bench::runUntil([&] { return call(window, "built").toInt() >= records; }))
        return run;
    before = frames.frames();
    if (!Bench::waitForFrame(frames, before))
        return run;
    run.built = Bench::ms(clock);
    Bench::settle(frames);

    const QList<Variable *> variables = data->variables();
    before = frames.frames();
    clock.restart();
    for (int i = 0; i < variables.size(); ++i) {
        Variable *variable = variables.at(i);
        variable->setValue(valueFor(variable, i));
        Q_EMIT variable->valueChange(variable->value());
    }
    // The first frame after the arrival that shows every value.
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && Bench::waitForFrame(frames, before, 10000)) {
        before = frames.frames();
        if (call(window, "allShown").toBool()) {
            run.valuesShown = Bench::ms(clock);
            break;
        }
    }
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::useOffscreen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 7;
    Bench::quiet();

    QFile file(QStringLiteral(BENCH_DUI_DIR "/screen200.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
        return 1;
    }
    const QByteArray bytes = file.readAll();
    const QString description = QString::fromUtf8(bytes);
    const int records = topLevelRecords(bytes);

    QQuickStyle::setStyle(QStringLiteral("Universal"));
    QuickRenderer::choose();
    registerProgramTypes();

    QQmlApplicationEngine engine;
    prepareScriptEngine(&engine);
    engine.addImportPath(QStringLiteral("qrc:/vcontrol"));
    auto *data = new DataSource(&engine);
    auto *device = new Device(QString(), &engine);
    engine.rootContext()->setContextProperty(QStringLiteral("DATA"), data);
    engine.rootContext()->setContextProperty(QStringLiteral("DEVICE"), device);
    // Shown to the engine before any description is handed over, or its triggers never run.
    engine.newQObject(device);
    device->setDataSource(data);
    engine.load(QUrl::fromLocalFile(QStringLiteral(BENCH_DUI_DIR "/DuiBench.qml")));
    QQuickWindow *window = Bench::loadedWindow(engine);
    if (!window)
        return 1;
    Bench::FrameCounter frames(window);

    std::printf("DUI screen of 200 elements (%d at the top level), %s, median of %d runs\n",
                records - 1, qgetenv("QT_QPA_PLATFORM").constData(), runs);
    for (bool preloads : { false, true }) {
        QVariant opened;
        QMetaObject::invokeMethod(window, "openHost", Q_RETURN_ARG(QVariant, opened),
                                  Q_ARG(QVariant, description), Q_ARG(QVariant, preloads));
        if (!opened.toBool()) {
            std::fprintf(stderr, "the host page did not open\n");
            return 1;
        }
        // The host before goes now, before it can undo anything of the new one's.
        Bench::deleteDeferred();
        Bench::settle(frames);
        // One run to warm the engine's caches, not counted.
        runOnce(window, frames, data, description, records);
        QList<double> created, first, built, values;
        for (int i = 0; i < runs; ++i) {
            const Run run = runOnce(window, frames, data, description, records);
            if (run.valuesShown < 0) {
                std::fprintf(stderr, "run %d did not finish: first frame %.1f, built %.1f\n", i + 1,
                             run.firstFrame, run.built);
                return 1;
            }
            std::printf("  run %d: first frame %.1f ms, built %.1f ms, values shown %.1f ms\n", i + 1,
                        run.firstFrame, run.built, run.valuesShown);
            std::fflush(stdout);
            created.append(run.created);
            first.append(run.firstFrame);
            built.append(run.built);
            values.append(run.valuesShown);
        }
        const double shown = Bench::median(values);
        std::printf("preloads %s:\n", preloads ? "on " : "off");
        std::printf("  push to first frame            %7.1f ms   (%.1f ms of it in the push)\n",
                    Bench::median(first), Bench::median(created));
        std::printf("  push to all elements built     %7.1f ms\n", Bench::median(built));
        std::printf("  values arrive to frame showing %7.1f ms   target < %.0f ms: %s\n", shown,
                    ValuesTargetMs, shown < ValuesTargetMs ? "met" : "MISSED");
    }
    return 0;
}
