// How long a save of many registers takes through DATA's Modbus link, against a libmodbus
// server: over Modbus TCP on loopback and over Modbus RTU on a socat pty pair.
//
// usage: bench_save [saves per figure, default 200]
//
// A save goes out as requests of at most 16 registers. Run it beside the same program
// built from another commit to see what the link's order of requests costs an honest save.

#include "datasource.h"
#include "modbustransport.h"
#include "peerprocess.h"
#include "ptypair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {
// The transport dials port 502; the server has an address of its own.
const char *const host = "127.0.0.46";

QVariantMap description(int registers)
{
    QVariantList data;
    for (int i = 0; i < registers; ++i) {
        data.append(QVariantMap { { QStringLiteral("name"), QStringLiteral("r%1").arg(i) },
                                  { QStringLiteral("type"), QStringLiteral("ushort") },
                                  { QStringLiteral("value"), i },
                                  { QStringLiteral("source"),
                                    QVariantMap { { QStringLiteral("modbus"),
                                                    QVariantMap { { QStringLiteral("register"), i },
                                                                  { QStringLiteral("address"), 1 } } } } } });
    }
    return { { QStringLiteral("data"), data } };
}

// Milliseconds of each save; empty when one failed or did not end.
QList<double> saves(const QString &devIP, const QString &port, int registers, int count)
{
    DataSource source;
    if (!source.loadFromObj(description(registers)))
        return {};
    auto *transport = qobject_cast<ModbusTransport *>(source.transport(QStringLiteral("modbus")));
    if (!transport)
        return {};
    transport->setDevIP(devIP);
    transport->setPort(port);
    transport->setBaudrate(115200);
    transport->setParity(0);
    QList<double> times;
    for (int i = 0; i < count; ++i) {
        QEventLoop loop;
        bool ok = false;
        bool ended = false;
        const auto connection = QObject::connect(&source, &DataSource::syncEnd, &loop, [&](bool end) {
            ok = end;
            ended = true;
            loop.quit();
        });
        QTimer::singleShot(10000, &loop, &QEventLoop::quit);
        QElapsedTimer clock;
        clock.start();
        source.syncTo(QStringLiteral("modbus"));
        if (!ended)
            loop.exec();
        const double ms = clock.nsecsElapsed() / 1e6;
        QObject::disconnect(connection);
        if (!ok) {
            std::fprintf(stderr, "save %d failed: %s\n", i, qPrintable(transport->errorString()));
            return {};
        }
        times.append(ms);
    }
    return times;
}

void print(const char *link, int registers, QList<double> times)
{
    if (times.isEmpty()) {
        std::printf("%-4s %3d registers: failed\n", link, registers);
        return;
    }
    std::sort(times.begin(), times.end());
    double sum = 0;
    for (double t : times)
        sum += t;
    std::printf("%-4s %3d registers (%d requests): median %.2f ms, mean %.2f ms, 90th %.2f ms over %d saves\n", link,
                registers, (registers + 15) / 16, times.at(times.size() / 2), sum / times.size(),
                times.at(times.size() * 9 / 10), int(times.size()));
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.*.debug=false"));
    const int count = argc > 1 ? std::max(1, atoi(argv[1])) : 200;

    PeerProcess tcpServer;
    if (!tcpServer.start(QStringLiteral(BENCH_SERVER),
                         { QStringLiteral("tcp"), QString::fromLatin1(host), QStringLiteral("502") })) {
        std::fprintf(stderr, "libmodbus server: %s\n", qPrintable(tcpServer.errorString()));
        return 1;
    }
    PtyPair pty;
    PeerProcess rtuServer;
    if (!pty.open()
        || !rtuServer.start(QStringLiteral(BENCH_SERVER), { QStringLiteral("rtu"), pty.second(), QStringLiteral("115200"),
                                                            QStringLiteral("N"), QStringLiteral("1") })) {
        std::fprintf(stderr, "libmodbus RTU server: %s %s\n", qPrintable(pty.errorString()),
                     qPrintable(rtuServer.errorString()));
        return 1;
    }
    for (int registers : { 16, 56, 96 }) {
        print("TCP", registers, saves(QString::fromLatin1(host), QString(), registers, count));
        print("RTU", registers, saves(QString(), pty.first(), registers, count));
    }
    return 0;
}
