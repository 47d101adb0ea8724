// Forward to the first frame of the new page, for each main page and for the first page of
// each device page set, in the program's main window with the pages' compiled units.
// The services are stood in as the page suites do: the port managers and the programming
// service record what they are asked (tests/qml/pages/fakeservices.h), and DATA reads and
// writes a register memory through the recording Modbus transport. For each page: the
// time inside Forward (the page created, bound and activated) and from there to the first
// frame that shows it (layout and drawing).
//
// usage: bench_pages [runs] [page]   (a page name measures that page alone, for a profiler)

#include "benchframes.h"

#include "buidinfo.h"
#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "fakeservices.h"
#include "ip4validator.h"
#include "personalization.h"
#include "qmlfileio.h"
#include "qmlregistration.h"
#include "quickrenderer.h"
#include "scriptnetwork.h"
#include "registerrecorder.h"

#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQuickStyle>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

constexpr double TargetMs = 100;

QVariant call(QObject *object, const char *method, const QVariant &argument = QVariant())
{
    QVariant result;
    if (argument.isValid())
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result), Q_ARG(QVariant, argument));
    else
        QMetaObject::invokeMethod(object, method, Q_RETURN_ARG(QVariant, result));
    return result;
}

struct Run
{
    double inForward = -1;
    double firstFrame = -1;
};

Run runOnce(QObject *driver, const Bench::FrameCounter &frames, int index)
{
    Run run;
    call(driver, "prepare", index);
    Bench::deleteDeferred();
    Bench::runUntil([&] { return !call(driver, "busy").toBool(); }, 5000);
    Bench::settle(frames, 100, 1000);

    QElapsedTimer clock;
    const int before = frames.frames();
    clock.start();
    call(driver, "forward");
    run.inForward = Bench::ms(clock);
    if (!call(driver, "arrived", index).toBool())
        return run;
    if (Bench::waitForFrame(frames, before, 10000))
        run.firstFrame = Bench::ms(clock);
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    Bench::useOffscreen();
    QApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    Bench::quiet();

    // A settings store of the benchmark's own, never the user's.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelBench"));
    QCoreApplication::setApplicationName(QStringLiteral("bench_pages"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.2.3"));
    QSettings().clear();

    QQuickStyle::setStyle(QStringLiteral("Universal"));
    QuickRenderer::choose();
    registerProgramTypes();

    QQmlApplicationEngine engine;
    prepareScriptEngine(&engine);
    engine.addImportPath(QStringLiteral("qrc:/vcontrol"));
    QQmlContext *context = engine.rootContext();
    auto *info = new BuidInfo(&engine);
    QObject::connect(info, &BuidInfo::changeTranslator, &engine, &QQmlEngine::retranslate);
    context->setContextProperty(QStringLiteral("INFO"), info);
    context->setContextProperty(QStringLiteral("SPMNG"), new FakeSerialPortMng(&engine));
    context->setContextProperty(QStringLiteral("TCPMNG"), new FakeTcpPortMng(&engine));
    auto *person = new Personalization(&engine);
    context->setContextProperty(QStringLiteral("PERSON"), person);
    context->setContextProperty(QStringLiteral("LOADER"), new FakeLoadProject(&engine));
    auto *data = new DataSource(&engine);
    auto *recorder = new RegisterRecorder(&engine);
    recorder->install(data);
    context->setContextProperty(QStringLiteral("DATA"), data);
    context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(&engine));
    context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(&engine));
    auto *device = new Device(QString(), &engine);
    context->setContextProperty(QStringLiteral("DEVICE"), device);
    engine.newQObject(device);
    context->setContextProperty(QStringLiteral("CUSTOMIZATION"), new Customization(&engine));

    engine.load(QUrl(QStringLiteral("qrc:/main.qml")));
    QQuickWindow *window = Bench::loadedWindow(engine);
    if (!window)
        return 1;
    Bench::FrameCounter frames(window);
    Bench::waitForFrame(frames, 0);

    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(BENCH_PAGES_DIR "/PagesBench.qml")));
    QObject *driver = component.createWithInitialProperties({ { QStringLiteral("window"),
                                                                QVariant::fromValue<QObject *>(window) } });
    if (!driver) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }

    std::printf("Forward to the first frame of the new page, offscreen, median of %d runs; target < %.0f ms\n",
                runs, TargetMs);
    std::printf("  %-20s %9s %9s %9s\n", "page", "forward", "drawing", "total");
    const int count = call(driver, "count").toInt();
    QString slowest;
    double slowestTotal = -1, slowestForward = 0;
    int missed = 0;
    for (int index = 0; index < count; ++index) {
        const QString name = call(driver, "nameOf", index).toString();
        if (!only.isEmpty() && name != only)
            continue;
        // One run to load the page's compiled unit and its imports, not counted.
        runOnce(driver, frames, index);
        QList<double> forward, total;
        for (int i = 0; i < runs; ++i) {
            const Run run = runOnce(driver, frames, index);
            if (run.firstFrame < 0) {
                std::fprintf(stderr, "%s: no frame of the page after Forward\n", qPrintable(name));
                return 1;
            }
            forward.append(run.inForward);
            total.append(run.firstFrame);
        }
        const double f = Bench::median(forward);
        const double t = Bench::median(total);
        if (t >= TargetMs)
            ++missed;
        if (t > slowestTotal) {
            slowestTotal = t;
            slowestForward = f;
            slowest = name;
        }
        std::printf("  %-20s %6.1f ms %6.1f ms %6.1f ms%s\n", qPrintable(name), f, t - f, t,
                    t < TargetMs ? "" : "   MISSED");
    }
    std::printf("slowest: %s, %.1f ms: %.1f ms creating the page in Forward, %.1f ms to its first frame\n",
                qPrintable(slowest), slowestTotal, slowestForward, slowestTotal - slowestForward);
    std::printf("target < %.0f ms each: %s\n", TargetMs, missed ? "MISSED" : "met");
    delete driver;
    return 0;
}
