// The ordinary pairing and firmware upload against a prompt simulated network controller,
// in a network of the program's own: the time from the call to its answer, one request
// after the other. Run it beside a build of another commit to compare.
//   bench_netexchange [pairings] [uploads] [image KiB]
#include "netnsenvironment.h"
#include "tcpportmng.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {
const QString deviceIp = QStringLiteral("10.231.0.2");
const QString password = QStringLiteral("secret12");

// The list comes in by value, so sorting it leaves the caller's order alone. The ranks are plain
// indexes: of 100 times the median is at(50) and p90 is at(90), and with a single time all three
// figures are that one.
void report(const char *what, QList<double> ms)
{
    // A count of 0, which is also what toInt() gives for a word that is no number, runs no rounds;
    // at() and last() need at least one.
    if (ms.isEmpty())
        return;
    std::sort(ms.begin(), ms.end());
    std::printf("%-8s n=%lld  median %.1f ms  p90 %.1f ms  max %.1f ms\n", what, static_cast<long long>(ms.size()),
                ms.at(ms.size() / 2), ms.at(ms.size() * 9 / 10), ms.last());
}
} // namespace

int main(int argc, char **argv)
{
    NetnsEnvironment::enter();
    QCoreApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    // QSettings() without arguments finds its store by this name, so the clear() between the two
    // measurements empties the benchmark's store.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelBench"));
    if (!NetnsEnvironment::available()) {
        std::fprintf(stderr, "no network of its own: %s\n", qPrintable(NetnsEnvironment::reason()));
        return 1;
    }
    const QStringList args = app.arguments();
    const int pairings = args.size() > 1 ? args.at(1).toInt() : 100;
    const int uploads = args.size() > 2 ? args.at(2).toInt() : 30;
    const int imageKiB = args.size() > 3 ? args.at(3).toInt() : 512;

    NetDevicePeer device;
    if (!device.start({ QStringLiteral("serve"), QStringLiteral("--ip"), deviceIp, QStringLiteral("--web-password"), password,
                        QStringLiteral("--no-udp"), QStringLiteral("--no-modbus") })) {
        std::fprintf(stderr, "the simulated controller did not start: %s\n", qPrintable(device.diagnostics()));
        return 1;
    }
    TCPPortMng mng;
    QSignalSpy answered(&mng, &TCPPortMng::pairingAnswered);
    QList<double> pairingMs;
    for (int i = 0; i < pairings; ++i) {
        QElapsedTimer clock;
        clock.start();
        mng.pairing(deviceIp, password, QStringLiteral("bench"));
        // The spy keeps the answers of earlier rounds too, so last() is this round's; its second
        // argument tells whether the pairing succeeded.
        if (!answered.wait(20000) || !answered.last().at(1).toBool()) {
            std::fprintf(stderr, "pairing %d failed\n", i);
            return 1;
        }
        pairingMs.append(clock.nsecsElapsed() / 1e6);
    }
    QSettings().clear();

    QTemporaryFile image;
    if (!image.open())
        return 1;
    image.write(QByteArray(imageKiB * 1024, 'x'));
    // Closing flushes the bytes for whoever opens the file by name; the file itself stays until
    // image is destroyed.
    image.close();
    QSignalSpy uploaded(&mng, &TCPPortMng::uploadFinished);
    QSignalSpy failed(&mng, &TCPPortMng::uploadError);
    QList<double> uploadMs;
    for (int i = 0; i < uploads; ++i) {
        QElapsedTimer clock;
        clock.start();
        mng.upload(password, QStringLiteral("bench"), deviceIp, image.fileName());
        // Both spies add up over the rounds: round 0 ends at one signal, round 2 at three. The
        // condition is checked before any waiting, so a signal sent inside upload() counts as
        // well.
        if (!QTest::qWaitFor([&] { return uploaded.size() + failed.size() > i; }, 60000) || !failed.isEmpty()) {
            std::fprintf(stderr, "upload %d failed\n", i);
            return 1;
        }
        uploadMs.append(clock.nsecsElapsed() / 1e6);
    }
    // Reached only when every round succeeded, so no failed round's time is in the figures.
    report("pairing", pairingMs);
    report("upload", uploadMs);
    return 0;
}
