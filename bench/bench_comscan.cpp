// How long the COM-port scan takes on a silent port: 24 pairs of baud rate and
// parity, each one try and three retries of 100 ms plus the time the probe and its
// answer (8 and 7 bytes of 11 bits) take on the line at that speed. The port is a pty
// that nobody answers on. Prints each scan's time against the budget that the
// time-outs and retries add up to (9600 ms and the wire times, 12948 ms), and against
// the limit that adds what the line itself asks: the RTU pause of 3.5 characters
// before every try (2 ms from 19200 baud on) and an allowance for opening the port
// (default 10 ms a pair). Exits 1 when a scan goes over that limit.
//
// usage: bench_comscan [scans] [allowance-ms-per-pair]

#include "qmodbusresponse.h"
#include "serialportmng.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int scans = argc > 1 ? qMax(1, atoi(argv[1])) : 3;
    const int allowance = argc > 2 ? qMax(0, atoi(argv[2])) : 10;

    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);

    int master = -1, slave = -1;
    char name[256] = {};
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        perror("openpty");
        return 2;
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);

    constexpr int pairs = 24, tries = 4, timeoutMs = 100, probeBits = (8 + 7) * 11;
    qint64 budget = 0;
    double pauses = 0;
    for (int rate : SerialPortMng::baudRates()) {
        budget += 3 * tries * (timeoutMs + (probeBits * 1000 + rate - 1) / rate);
        pauses += 3 * tries * (rate < 19200 ? 3.5 * 11 * 1000 / rate : 2.0);
    }
    const qint64 limit = budget + qint64(pauses + 0.5) + qint64(pairs) * allowance;
    std::printf("silent-port scan of %s: budget %lld ms (24 pairs x 4 tries x 100 ms and the wire time), "
                "line pauses %.0f ms, limit %lld ms\n",
                name, static_cast<long long>(budget), pauses, static_cast<long long>(limit));

    bool over = false;
    for (int i = 0; i < scans; ++i) {
        SerialPortMng mng;
        mng.resetCallbacks();
        QEventLoop loop;
        QVariantMap outcome;
        int progress = 0;
        QList<qint64> starts;
        QElapsedTimer clock;
        QObject::connect(&mng, &DeviceFinder::progressSearch, [&] {
            ++progress;
            starts.append(clock.elapsed());
        });
        QObject::connect(&mng, &DeviceFinder::foundDevice, &loop, [&](const QVariant &record) {
            outcome = record.toMap();
            loop.quit();
        });
        QTimer::singleShot(limit * 3, &loop, &QEventLoop::quit);

        clock.start();
        mng.mbFastSearch(QString::fromLocal8Bit(name), 9600, 0);
        loop.exec();
        const qint64 elapsed = clock.elapsed();
        // Whatever the client wrote to the line is dropped: nobody answers.
        char sink[4096];
        while (::read(master, sink, sizeof sink) > 0) { }

        const bool ok = outcome.value(QStringLiteral("errorDetail")).toString() == QStringLiteral("Не найден.")
                        && progress == pairs;
        std::printf("scan %d: %lld ms, %+lld ms over budget (%.1f ms a pair)%s\n", i + 1,
                    static_cast<long long>(elapsed), static_cast<long long>(elapsed - budget),
                    double(elapsed - budget) / pairs, ok ? "" : "  [scan did not end with \"Не найден.\"]");
        over = over || !ok || elapsed > limit;
        if (i == 0) {
            std::printf("  ms per pair:");
            starts.append(elapsed);
            for (int p = 1; p < starts.size(); ++p)
                std::printf(" %lld", static_cast<long long>(starts.at(p) - starts.at(p - 1)));
            std::printf("\n");
        }
    }
    ::close(slave);
    ::close(master);
    std::printf("%s\n", over ? "OVER LIMIT" : "within limit");
    return over ? 1 : 0;
}
