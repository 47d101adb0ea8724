// Round trips per second of QModbusTcpClient against a libmodbus TCP server on
// loopback, next to libmodbus's own client against the same server.
//
// usage: bench_modbustcp [seconds per figure, default 2]
//        bench_modbustcp --trips N [libmodbus]
//
// Targets: one request in flight at least libmodbus's rate; 16 in flight at least
// 4 x libmodbus's rate. Each of our runs is made as the client sets its socket
// (Nagle's algorithm off, as libmodbus sets it too) and with Nagle's algorithm on.
// The machine may be shared: the clients take turns in short slices, so that each
// figure sees the same load.
//
// With --trips, one client (ours, or libmodbus's) makes N round trips with one request
// in flight and nothing else, for counting instructions per round trip with
// valgrind --tool=callgrind --toggle-collect='*roundTrips*'.

#include "qmodbustcpclient.h"

#include <modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {
const char *const host = "127.0.0.44";
const int registers = 10;
const int slices = 10;

struct Tally
{
    long count = 0;
    qint64 nsecs = 0;
    bool failed = false;

    void add(const Tally &slice)
    {
        count += slice.count;
        nsecs += slice.nsecs;
        failed = failed || slice.failed;
    }
    double rate() const { return failed || nsecs == 0 ? 0 : count / (nsecs / 1e9); }
};

modbus_t *libmodbusConnect(int port)
{
    modbus_t *ctx = modbus_new_tcp(host, port);
    if (!ctx || modbus_connect(ctx) < 0) {
        std::fprintf(stderr, "libmodbus client: %s\n", modbus_strerror(errno));
        if (ctx)
            modbus_free(ctx);
        return nullptr;
    }
    return ctx;
}

Tally libmodbusSlice(int port, double seconds)
{
    Tally tally;
    modbus_t *ctx = libmodbusConnect(port);
    if (!ctx) {
        tally.failed = true;
        return tally;
    }
    uint16_t values[registers];
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < seconds * 1000) {
        if (modbus_read_registers(ctx, 0, registers, values) != registers) {
            std::fprintf(stderr, "libmodbus client: %s\n", modbus_strerror(errno));
            tally.failed = true;
            break;
        }
        ++tally.count;
    }
    tally.nsecs = clock.nsecsElapsed();
    modbus_close(ctx);
    modbus_free(ctx);
    return tally;
}

// A connected client, or false.
bool connectClient(QModbusTcpClient &client, int port, bool noDelay)
{
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, QString::fromLatin1(host));
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    QEventLoop loop;
    QObject::connect(&client, &QModbusDevice::stateChanged, &loop, [&loop](QModbusDevice::State state) {
        if (state == QModbusDevice::ConnectedState || state == QModbusDevice::UnconnectedState)
            loop.quit();
    });
    if (!client.connectDevice())
        return false;
    loop.exec();
    if (client.state() != QModbusDevice::ConnectedState)
        return false;
    if (!noDelay) {
        if (auto *socket = client.findChild<QTcpSocket *>())
            socket->setSocketOption(QAbstractSocket::LowDelayOption, 0);
    }
    return true;
}

// Keeps `inFlight` reads outstanding until `done` says so; the count of answers.
long runReads(QModbusTcpClient &client, int inFlight, QEventLoop &loop, const std::function<bool(long)> &done,
              bool *failed)
{
    long count = 0;
    bool running = true;
    const QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0, registers);
    std::function<void()> send = [&] {
        QModbusReply *reply = client.sendReadRequest(unit, 1);
        if (!reply) {
            *failed = true;
            loop.quit();
            return;
        }
        QObject::connect(reply, &QModbusReply::finished, &client, [&, reply] {
            reply->deleteLater();
            if (reply->error() != QModbusDevice::NoError) {
                std::fprintf(stderr, "reply: %s\n", qPrintable(reply->errorString()));
                *failed = true;
                loop.quit();
                return;
            }
            ++count;
            if (running && done(count)) {
                running = false;
                loop.quit();
            }
            if (running)
                send();
        });
    };
    for (int i = 0; i < inFlight; ++i)
        send();
    loop.exec();
    running = false;
    // The replies still in flight must not call back into this frame.
    qDeleteAll(client.findChildren<QModbusReply *>());
    return count;
}

Tally clientSlice(int port, int inFlight, bool noDelay, double seconds)
{
    Tally tally;
    QModbusTcpClient client;
    if (!connectClient(client, port, noDelay)) {
        tally.failed = true;
        return tally;
    }
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    tally.count = runReads(client, inFlight, loop, [](long) { return false; }, &tally.failed);
    tally.nsecs = clock.nsecsElapsed();
    if (tally.failed)
        std::fprintf(stderr, "QModbusTcpClient: %s\n", qPrintable(client.errorString()));
    return tally;
}

// Nothing but the round trips, for the instruction count.
Q_NEVER_INLINE void roundTrips(int port, long trips, bool libmodbus)
{
    if (libmodbus) {
        if (modbus_t *ctx = libmodbusConnect(port)) {
            uint16_t values[registers];
            for (long i = 0; i < trips; ++i)
                modbus_read_registers(ctx, 0, registers, values);
            modbus_close(ctx);
            modbus_free(ctx);
        }
        return;
    }
    QModbusTcpClient client;
    if (!connectClient(client, port, true))
        return;
    QEventLoop loop;
    bool failed = false;
    runReads(client, 1, loop, [trips](long count) { return count >= trips; }, &failed);
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool counting = argc > 2 && QByteArray(argv[1]) == "--trips";
    const double seconds = argc > 1 && !counting ? QByteArray(argv[1]).toDouble() : 2.0;

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(BENCH_SERVER), { QStringLiteral("tcp"), QString::fromLatin1(host), QStringLiteral("0") });
    if (!server.waitForStarted() || !server.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the libmodbus server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().split(' ').value(1).toInt();
    const auto stopServer = [&server] {
        server.closeWriteChannel();
        server.terminate();
        server.waitForFinished(3000);
    };

    if (counting) {
        roundTrips(port, QByteArray(argv[2]).toLong(), argc > 3 && QByteArray(argv[3]) == "libmodbus");
        stopServer();
        return 0;
    }

    clientSlice(port, 1, true, 0.3); // warm-up
    const double slice = seconds / slices;
    Tally reference;
    Tally one[2];
    Tally sixteen[2];
    // Which run follows which shows in the figures: the order turns with each round.
    for (int i = 0; i < slices; ++i) {
        reference.add(libmodbusSlice(port, slice));
        for (int k = 0; k < 4; ++k) {
            const int run = (i + k) % 4;
            const bool noDelay = run < 2;
            Tally &tally = run % 2 == 0 ? one[noDelay] : sixteen[noDelay];
            tally.add(clientSlice(port, run % 2 == 0 ? 1 : 16, noDelay, slice));
        }
    }
    std::printf("libmodbus client, 1 in flight:           %9.0f round trips/s\n", reference.rate());
    bool met = reference.rate() > 0;
    for (bool noDelay : { true, false }) {
        const char *nagle = noDelay ? "Nagle off" : "Nagle on ";
        const double rate1 = one[noDelay].rate();
        const double rate16 = sixteen[noDelay].rate();
        std::printf("QModbusTcpClient, 1 in flight, %s: %9.0f round trips/s  ratio %.2f (target >= 1)\n",
                    nagle, rate1, rate1 / reference.rate());
        std::printf("QModbusTcpClient, 16 in flight, %s:%9.0f round trips/s  ratio %.2f (target >= 4)\n",
                    nagle, rate16, rate16 / reference.rate());
        // The targets hold for the client as it sets itself; Nagle on is shown beside it.
        if (noDelay)
            met = met && rate1 >= reference.rate() && rate16 >= 4 * reference.rate();
    }
    std::printf("targets %s\n", met ? "met" : "NOT met");
    stopServer();
    return 0;
}
