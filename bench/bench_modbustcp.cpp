// Round trips per second of QModbusTcpClient against a libmodbus TCP server on
// loopback, next to libmodbus's own client against the same server.
//
// usage: bench_modbustcp [seconds per run, default 2]
//
// Targets: one request in flight at least 0.9 x libmodbus's rate; 16 in flight
// at least 4 x libmodbus's rate. Each of our runs is made with Nagle's
// algorithm on (the socket's default) and off.

#include "qmodbustcpclient.h"

#include <modbus.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

namespace {
const char *const host = "127.0.0.44";
const int registers = 10;

double libmodbusRate(int port, double seconds)
{
    modbus_t *ctx = modbus_new_tcp(host, port);
    if (!ctx || modbus_connect(ctx) < 0) {
        std::fprintf(stderr, "libmodbus client: %s\n", modbus_strerror(errno));
        return 0;
    }
    uint16_t values[registers];
    QElapsedTimer clock;
    clock.start();
    long count = 0;
    while (clock.elapsed() < seconds * 1000) {
        if (modbus_read_registers(ctx, 0, registers, values) != registers) {
            std::fprintf(stderr, "libmodbus client: %s\n", modbus_strerror(errno));
            break;
        }
        ++count;
    }
    const double rate = count / (clock.nsecsElapsed() / 1e9);
    modbus_close(ctx);
    modbus_free(ctx);
    return rate;
}

// Keeps `inFlight` reads outstanding for the given time; returns answers per second.
double clientRate(int port, int inFlight, bool noDelay, double seconds)
{
    QModbusTcpClient client;
    client.setConnectionParameter(QModbusDevice::NetworkAddressParameter, QString::fromLatin1(host));
    client.setConnectionParameter(QModbusDevice::NetworkPortParameter, port);
    QEventLoop loop;
    QObject::connect(&client, &QModbusDevice::stateChanged, &loop, [&loop](QModbusDevice::State state) {
        if (state == QModbusDevice::ConnectedState || state == QModbusDevice::UnconnectedState)
            loop.quit();
    });
    if (!client.connectDevice())
        return 0;
    loop.exec();
    if (client.state() != QModbusDevice::ConnectedState)
        return 0;
    if (auto *socket = client.findChild<QTcpSocket *>())
        socket->setSocketOption(QAbstractSocket::LowDelayOption, noDelay ? 1 : 0);

    long count = 0;
    bool running = true;
    bool failed = false;
    const QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0, registers);
    std::function<void()> send = [&] {
        QModbusReply *reply = client.sendReadRequest(unit, 1);
        if (!reply) {
            failed = true;
            loop.quit();
            return;
        }
        QObject::connect(reply, &QModbusReply::finished, &client, [&, reply] {
            reply->deleteLater();
            if (reply->error() != QModbusDevice::NoError) {
                std::fprintf(stderr, "reply: %s\n", qPrintable(reply->errorString()));
                failed = true;
                loop.quit();
                return;
            }
            ++count;
            if (running)
                send();
        });
    };
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < inFlight; ++i)
        send();
    QTimer::singleShot(int(seconds * 1000), &loop, [&] {
        running = false;
        loop.quit();
    });
    loop.exec();
    const double rate = count / (clock.nsecsElapsed() / 1e9);
    // The replies still in flight must not call back into this frame.
    qDeleteAll(client.findChildren<QModbusReply *>());
    if (failed)
        std::fprintf(stderr, "QModbusTcpClient: %s\n", qPrintable(client.errorString()));
    return failed ? 0 : rate;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? QByteArray(argv[1]).toDouble() : 2.0;

    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(BENCH_SERVER), { QStringLiteral("tcp"), QString::fromLatin1(host), QStringLiteral("0") });
    if (!server.waitForStarted() || !server.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the libmodbus server did not start\n");
        return 1;
    }
    const int port = server.readLine().trimmed().split(' ').value(1).toInt();

    clientRate(port, 1, false, 0.3); // warm-up
    const double reference = libmodbusRate(port, seconds);
    std::printf("libmodbus client, 1 in flight:           %9.0f round trips/s\n", reference);
    bool met = reference > 0;
    for (bool noDelay : { false, true }) {
        const char *nagle = noDelay ? "Nagle off" : "Nagle on ";
        const double one = clientRate(port, 1, noDelay, seconds);
        const double sixteen = clientRate(port, 16, noDelay, seconds);
        std::printf("QModbusTcpClient, 1 in flight, %s: %9.0f round trips/s  ratio %.2f (target >= 0.9)\n",
                    nagle, one, one / reference);
        std::printf("QModbusTcpClient, 16 in flight, %s:%9.0f round trips/s  ratio %.2f (target >= 4)\n",
                    nagle, sixteen, sixteen / reference);
        met = met && one >= 0.9 * reference && sixteen >= 4 * reference;
    }
    std::printf("targets %s\n", met ? "met" : "NOT met");

    server.closeWriteChannel();
    server.terminate();
    server.waitForFinished(3000);
    return 0;
}
