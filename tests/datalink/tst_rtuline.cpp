#include "qmodbusrtuserialclient.h"
#include "simdevice.h"
#include "transportharness.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QTest>

#include <algorithm>
#include <limits>

using namespace TransportTest;

namespace {
// The program polls a serial line with a time-out of about 1.1 s (1000 ms for the device and
// the wire time of the longest read at 9600 baud) and pages poll every second. Here every time
// is a fifth of that: 200 ms for the device at 115200 baud, a period of 200 ms, and the
// devices' lateness and the rows' lengths divided by the same. The peer answers within a few
// milliseconds, which is prompt at either scale.
constexpr int Scale = 5;
constexpr int AnswerMs = 1000 / Scale;
constexpr int PeriodMs = 1000 / Scale;
constexpr int Baud = 115200;
constexpr int Registers = 32;

int scaled(int programMs)
{
    return programMs / Scale;
}

// Block A: holding registers 0 to 31 of unit 12; block B: 100 to 131 of unit 12; block C:
// 0 to 31 of unit 13, a second device on the line. Every register holds a value of its own.
struct Block
{
    QString prefix;
    int unit;
    int first;
    int base;
};
const Block A { QStringLiteral("a"), 12, 0, 1000 };
const Block B { QStringLiteral("b"), 12, 100, 2000 };
const Block C { QStringLiteral("c"), 13, 0, 3000 };

// What a line shows while it is polled: each block's refreshes (the times its answers came),
// and every value shown under the wrong register's name.
class LineWatch : public QObject
{
public:
    LineWatch(TransportHarness &h, const QList<Block> &blocks, const QList<int> &lengths = {})
    {
        m_clock.start();
        for (int b = 0; b < blocks.size(); ++b) {
            const Block &block = blocks.at(b);
            QList<qint64> &refreshes = m_refreshes[block.prefix];
            QList<qint64> &told = m_told[block.prefix];
            Variable *first = h.variable(block.prefix + QStringLiteral("0"));
            connect(first, &Variable::validChanged, this, [this, &told](bool valid) {
                if (!valid)
                    told.append(m_clock.elapsed());
            });
            for (int i = 0; i < lengths.value(b, Registers); ++i) {
                Variable *v = h.variable(block.prefix + QString::number(i));
                const int own = block.base + i;
                connect(v, &Variable::valueChange, this, [this, v, own, i, &refreshes](const QVariant &value) {
                    if (value.toInt() == 0)
                        return;
                    if (value.toInt() != own)
                        m_misplaced.append(v->objectName() + QLatin1Char('=') + value.toString());
                    else if (i == 0)
                        refreshes.append(m_clock.elapsed());
                    // Its next answer shows as a change again.
                    if (i == 0)
                        QMetaObject::invokeMethod(v, [v] { v->setValue(0); }, Qt::QueuedConnection);
                });
            }
        }
    }

    QStringList misplaced() const { return m_misplaced; }
    QList<qint64> refreshes(const Block &block) const { return m_refreshes.value(block.prefix); }
    // When the block's first value was told not valid.
    QList<qint64> told(const Block &block) const { return m_told.value(block.prefix); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    // Where the watch's clock began, on the monotonic clock (the device's).
    qint64 startedAt() const { return m_clock.msecsSinceReference(); }

    // Mean and longest time between the block's answers from `from` on (ms on this watch).
    static QPair<double, qint64> refresh(const QList<qint64> &times, qint64 from = 0)
    {
        QList<qint64> gaps;
        qint64 previous = -1;
        for (qint64 at : times) {
            if (at < from)
                continue;
            if (previous >= 0)
                gaps.append(at - previous);
            previous = at;
        }
        if (gaps.isEmpty())
            return { 0.0, 0 };
        qint64 sum = 0;
        for (qint64 gap : std::as_const(gaps))
            sum += gap;
        return { double(sum) / gaps.size(), *std::max_element(gaps.cbegin(), gaps.cend()) };
    }

private:
    QElapsedTimer m_clock;
    QHash<QString, QList<qint64>> m_refreshes;
    QHash<QString, QList<qint64>> m_told;
    QStringList m_misplaced;
};

// Requests on the line in windows of `windowMs`, from the first request on.
QList<int> requestsPerWindow(SimDevice &device, int windowMs)
{
    const QList<QPair<double, QByteArray>> requests = device.timedRequests();
    QList<int> windows;
    if (requests.isEmpty())
        return windows;
    const double start = requests.first().first;
    for (const auto &request : requests) {
        const int window = int((request.first - start) / windowMs);
        while (windows.size() <= window)
            windows.append(0);
        ++windows[window];
    }
    return windows;
}

QString describe(const QList<int> &counts)
{
    QStringList list;
    for (int count : counts)
        list.append(QString::number(count));
    return list.join(QLatin1Char(' '));
}
} // namespace

// A serial line polled as the pages poll it, through the data source and the Modbus
// transport, against simulated devices on a pty: devices that lose answers (noise), answer
// late (a radio modem, a gateway), answer every other request or work through their requests
// in turn. No value is ever shown under another register's name, and a line that loses a
// little costs little.
class tst_RtuLine : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void lossKeepsTheLoadFlat();
    void oneLostAnswerCostsOnlyItsResend();
    void refreshOnLossyLines_data();
    void refreshOnLossyLines();
    void lateAnswersStayWithTheirRegisters_data();
    void lateAnswersStayWithTheirRegisters();
    void slowDeviceInTurnWithMixedBlocks_data();
    void slowDeviceInTurnWithMixedBlocks();
    void silenceToldAndReturnRead_data();
    void silenceToldAndReturnRead();
    void slowSpellThenPromptLetsGo();

private:
    // The device (a second one at unit 13 with `second`), its values, and the harness polling
    // blocks A and B (and C).
    bool start(SimDevice &device, TransportHarness &h, bool second = false);
    // The same for the given blocks of unit 12, each of its own length (polled every `periodMs`).
    bool start(SimDevice &device, TransportHarness &h, const QList<Block> &blocks, const QList<int> &lengths,
               int periodMs = PeriodMs);
};

void tst_RtuLine::initTestCase()
{
    registerControllerFunctions();
}

bool tst_RtuLine::start(SimDevice &device, TransportHarness &h, const QList<Block> &blocks, const QList<int> &lengths,
                        int periodMs)
{
    if (!device.startPty(QString(), { QStringLiteral("--devices"), QStringLiteral("1") }))
        return false;
    QJsonArray variables;
    for (int b = 0; b < blocks.size(); ++b) {
        const Block &block = blocks.at(b);
        QJsonArray values;
        for (int i = 0; i < lengths.at(b); ++i) {
            values.append(block.base + i);
            variables.append(variable(block.prefix + QString::number(i), "ushort", block.first + i,
                                      { { QStringLiteral("period"), periodMs }, { QStringLiteral("address"), block.unit } }));
        }
        const QJsonObject set { { QStringLiteral("cmd"), QStringLiteral("set") },
                                { QStringLiteral("table"), QStringLiteral("holding") },
                                { QStringLiteral("address"), block.first },
                                { QStringLiteral("values"), values } };
        if (!device.command(set).value(QStringLiteral("ok")).toBool())
            return false;
    }
    const QJsonObject units { { QStringLiteral("cmd"), QStringLiteral("units") }, { QStringLiteral("units"), QJsonArray { 12 } } };
    if (!device.command(units).value(QStringLiteral("ok")).toBool() || !h.load(variables))
        return false;
    h.transport->setPort(device.ptyPath());
    h.transport->setBaudrate(Baud);
    h.transport->setLinkTiming(AnswerMs, 1000, 3);
    return true;
}

bool tst_RtuLine::start(SimDevice &device, TransportHarness &h, bool second)
{
    const QStringList arguments { QStringLiteral("--devices"), QString::number(second ? 2 : 1) };
    if (!device.startPty(QString(), arguments))
        return false;
    QList<Block> blocks { A, B };
    if (second)
        blocks.append(C);
    QJsonArray variables;
    for (const Block &block : std::as_const(blocks)) {
        QJsonArray values;
        for (int i = 0; i < Registers; ++i) {
            values.append(block.base + i);
            variables.append(variable(block.prefix + QString::number(i), "ushort", block.first + i,
                                      { { QStringLiteral("period"), PeriodMs }, { QStringLiteral("address"), block.unit } }));
        }
        const int index = block.unit == C.unit ? 1 : 0;
        const QJsonObject set { { QStringLiteral("cmd"), QStringLiteral("set") },
                                { QStringLiteral("table"), QStringLiteral("holding") },
                                { QStringLiteral("address"), block.first },
                                { QStringLiteral("values"), values } };
        const QJsonObject units { { QStringLiteral("cmd"), QStringLiteral("units") },
                                  { QStringLiteral("units"), QJsonArray { block.unit } } };
        if (!device.command(set, index).value(QStringLiteral("ok")).toBool()
            || !device.command(units, index).value(QStringLiteral("ok")).toBool())
            return false;
    }
    if (!h.load(variables))
        return false;
    h.transport->setPort(device.ptyPath());
    h.transport->setBaudrate(Baud);
    h.transport->setLinkTiming(AnswerMs, 1000, 3);
    return true;
}

// A prompt device that loses 2% of its answers, for 150 s: the requests on the line stay
// as many as the polling's own, window after window.
void tst_RtuLine::lossKeepsTheLoadFlat()
{
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h), qPrintable(device.errorString()));
    QVERIFY(device.command({ { "cmd", "loss" }, { "probability", 0.02 }, { "seed", 7 } }).value("ok").toBool());
    LineWatch watch(h, { A, B });
    h.source.syncFrom(QStringLiteral("modbus"));
    QTest::qWait(scaled(150000));
    h.source.syncStop(QStringLiteral("modbus"));
    const QList<int> windows = requestsPerWindow(device, scaled(30000)).mid(0, 5);
    QVERIFY2(windows.size() == 5, qPrintable(describe(windows)));
    for (int count : windows)
        QVERIFY2(count <= windows.first() * 1.3, qPrintable(QStringLiteral("requests per 30 s: ") + describe(windows)));
    QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
}

// One answer lost on a prompt device: within a few seconds the line carries the polling's
// own requests again, two blocks a period.
void tst_RtuLine::oneLostAnswerCostsOnlyItsResend()
{
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h), qPrintable(device.errorString()));
    const int window = scaled(10000);
    const int own = 2 * window / PeriodMs;
    h.source.syncFrom(QStringLiteral("modbus"));
    QTest::qWait(window);
    QVERIFY(device.command({ { "cmd", "loss" }, { "requests", QJsonArray { 1 } } }).value("ok").toBool());
    const qsizetype lostAt = device.requests().size();
    QTest::qWait(scaled(3000) + 2 * window);
    h.source.syncStop(QStringLiteral("modbus"));
    const QList<QPair<double, QByteArray>> requests = device.timedRequests();
    QVERIFY(requests.size() > lostAt);
    // Windows of 10 s from 3 s after the loss on.
    const double from = requests.at(lostAt).first + scaled(3000);
    QList<int> after(2, 0);
    for (const auto &request : requests) {
        const int at = int((request.first - from) / window);
        if (request.first >= from && at < after.size())
            ++after[at];
    }
    for (int count : std::as_const(after))
        QVERIFY2(count <= own * 1.2, qPrintable(QStringLiteral("requests per 10 s after the loss: %1, the polling's own: %2")
                                                       .arg(describe(after))
                                                       .arg(own)));
}

// The refresh of each block on a lossy line, with bounds that hold on two loaded cores: a lost
// answer costs its resend and no more (the rule before cost 5 to 11 periods on average here;
// the figures to the period are the simulation's: 10% lost, about 1.2 periods; every other
// answer lost, about 2.5).
void tst_RtuLine::refreshOnLossyLines_data()
{
    QTest::addColumn<QJsonObject>("loss");
    QTest::addColumn<double>("meanPeriods");
    QTest::addColumn<double>("longestPeriods");
    QTest::newRow("10% lost") << QJsonObject { { "cmd", "loss" }, { "probability", 0.1 }, { "seed", 3 } } << 2.0 << 10.0;
    QTest::newRow("every other request answered") << QJsonObject { { "cmd", "loss" }, { "every", 2 } } << 4.0 << 8.0;
}

void tst_RtuLine::refreshOnLossyLines()
{
    QFETCH(QJsonObject, loss);
    QFETCH(double, meanPeriods);
    QFETCH(double, longestPeriods);
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h), qPrintable(device.errorString()));
    QVERIFY(device.command(loss).value("ok").toBool());
    LineWatch watch(h, { A, B });
    h.source.syncFrom(QStringLiteral("modbus"));
    QTest::qWait(scaled(60000));
    h.source.syncStop(QStringLiteral("modbus"));
    for (const Block &block : { A, B }) {
        const auto [mean, longest] = LineWatch::refresh(watch.refreshes(block));
        const QString figures = QStringLiteral("block %1: a refresh every %2 ms on average, at most %3 ms")
                                        .arg(block.prefix)
                                        .arg(mean, 0, 'f', 0)
                                        .arg(longest);
        qInfo("%s", qPrintable(figures));
        QVERIFY2(watch.refreshes(block).size() >= 5, qPrintable(figures));
        QVERIFY2(mean <= meanPeriods * PeriodMs && longest <= longestPeriods * PeriodMs, qPrintable(figures));
    }
    QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
}

// Devices that answer late: every value shown is its own register's, and the answers do
// come. Beside a late server a prompt one is polled as often as its period says.
void tst_RtuLine::lateAnswersStayWithTheirRegisters_data()
{
    QTest::addColumn<int>("lateMs");
    QTest::addColumn<bool>("inTurn");
    QTest::addColumn<double>("lost");
    QTest::addColumn<bool>("beside");
    QTest::addColumn<int>("runMs");
    QTest::newRow("3.5 s late, 10% lost") << 3500 << false << 0.1 << false << 100000;
    QTest::newRow("8 s late, 10% lost") << 8000 << false << 0.1 << false << 120000;
    QTest::newRow("2.5 s late") << 2500 << false << 0.0 << false << 40000;
    QTest::newRow("2.5 s late, in turn") << 2500 << true << 0.0 << false << 40000;
    QTest::newRow("2.5 s late beside a prompt server") << 2500 << false << 0.0 << true << 40000;
}

void tst_RtuLine::lateAnswersStayWithTheirRegisters()
{
    QFETCH(int, lateMs);
    QFETCH(bool, inTurn);
    QFETCH(double, lost);
    QFETCH(bool, beside);
    QFETCH(int, runMs);
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h, beside), qPrintable(device.errorString()));
    QVERIFY(device.command({ { "cmd", "latency" }, { "ms", scaled(lateMs) }, { "queued", inTurn } }).value("ok").toBool());
    if (lost > 0)
        QVERIFY(device.command({ { "cmd", "loss" }, { "probability", lost }, { "seed", 5 } }).value("ok").toBool());
    QList<Block> blocks { A, B };
    if (beside)
        blocks.append(C);
    LineWatch watch(h, blocks);
    h.source.syncFrom(QStringLiteral("modbus"));
    QTest::qWait(scaled(runMs));
    h.source.syncStop(QStringLiteral("modbus"));
    QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
    for (const Block &block : { A, B })
        QVERIFY2(watch.refreshes(block).size() >= 2,
                 qPrintable(QStringLiteral("block %1 answered %2 times").arg(block.prefix).arg(watch.refreshes(block).size())));
    if (beside) {
        // From the first late answer on, the prompt server keeps its pace; where a late answer
        // runs into one of its own, both are lost and it goes again. Bounds for two loaded cores.
        const auto [mean, longest] = LineWatch::refresh(watch.refreshes(C), scaled(lateMs));
        QVERIFY2(mean <= 1.6 * PeriodMs && longest <= 6 * PeriodMs,
                 qPrintable(QStringLiteral("block c: a refresh every %1 ms on average, at most %2 ms").arg(mean).arg(longest)));
    }
}

// A slow radio modem that answers each request 1.2 to 4.5 s after its previous answer, polled
// every second for blocks of mixed lengths (the transport makes blocks of 32, 32 and 16 of 80
// consecutive registers): every value shown is its own register's, and each block is read.
void tst_RtuLine::slowDeviceInTurnWithMixedBlocks_data()
{
    QTest::addColumn<QList<int>>("firsts");
    QTest::addColumn<QList<int>>("lengths");
    QTest::newRow("80 consecutive registers") << QList<int> { 0, 32, 64 } << QList<int> { 32, 32, 16 };
    QTest::newRow("four blocks apart") << QList<int> { 0, 100, 200, 300 } << QList<int> { 32, 32, 32, 16 };
}

void tst_RtuLine::slowDeviceInTurnWithMixedBlocks()
{
    QFETCH(QList<int>, firsts);
    QFETCH(QList<int>, lengths);
    QList<Block> blocks;
    for (int b = 0; b < firsts.size(); ++b)
        blocks.append({ QStringLiteral("m%1_").arg(b), 12, firsts.at(b), 1000 * (b + 1) });
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h, blocks, lengths), qPrintable(device.errorString()));
    QVERIFY(device.command({ { "cmd", "latency" }, { "ms", scaled(1200) }, { "queued", true },
                             { "jitter_ms", scaled(3300) }, { "seed", 11 } })
                    .value("ok")
                    .toBool());
    LineWatch watch(h, blocks, lengths);
    h.source.syncFrom(QStringLiteral("modbus"));
    QTest::qWait(scaled(90000));
    h.source.syncStop(QStringLiteral("modbus"));
    QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
    for (const Block &block : std::as_const(blocks))
        QVERIFY2(watch.refreshes(block).size() >= 2,
                 qPrintable(QStringLiteral("block %1 answered %2 times").arg(block.prefix).arg(watch.refreshes(block).size())));
}

// A prompt device falls silent (a cable pulled, a restart) and comes back: each block is told
// not valid about as soon as one request at a time would tell it, in the order they wait, and
// values are read again soon after the device is back. Bounds for a loaded machine: the exact
// figures are the simulation's.
void tst_RtuLine::silenceToldAndReturnRead_data()
{
    QTest::addColumn<int>("silentMs");
    QTest::addColumn<bool>("fromStart");
    QTest::newRow("5 s") << 5000 << false;
    QTest::newRow("30 s") << 30000 << false;
    // Plugged in while its page polls: never heard before, silent longer than any answer is
    // awaited; and shorter, where it may first seem a device that answers late, in turn.
    QTest::newRow("from the start, 20 s") << 20000 << true;
    QTest::newRow("from the start, 5 s") << 5000 << true;
}

void tst_RtuLine::silenceToldAndReturnRead()
{
    QFETCH(int, silentMs);
    QFETCH(bool, fromStart);
    const QList<Block> blocks { A, B, { QStringLiteral("s"), 12, 200, 4000 }, { QStringLiteral("t"), 12, 300, 5000 } };
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h, blocks, { Registers, Registers, Registers, Registers }), qPrintable(device.errorString()));
    LineWatch watch(h, blocks);
    const qint64 timeout = QModbusRtuSerialClient::responseTimeout(Baud, 8, 5 + 2 * 35, AnswerMs);
    if (fromStart) {
        QVERIFY(device.command({ { "cmd", "loss" }, { "probability", 1.0 } }).value("ok").toBool());
        h.source.syncFrom(QStringLiteral("modbus"));
        QTest::qWait(scaled(silentMs));
        QVERIFY(device.command({ { "cmd", "loss" } }).value("ok").toBool());
        const qint64 back = watch.elapsed();
        // Every block read at once: in its next poll, a time-out or two on a loaded machine.
        // After a short silence too: its first answer, in step with a send it got after sends
        // it missed, may seem a late device's working through a queue, and one request of its
        // kind right behind it tells. A poll and four time-outs at most, as for a long silence;
        // a line that takes it for late in turn reads every block only after ten or more.
        const qint64 bound = PeriodMs + 4 * timeout;
        const auto allRead = [&] {
            return std::all_of(blocks.cbegin(), blocks.cend(), [&](const Block &block) { return !watch.refreshes(block).isEmpty(); });
        };
        // Should it fail: what the device heard, and what each block showed.
        const auto seen = [&] {
            QStringList blocksSeen;
            for (const Block &block : blocks)
                blocksSeen.append(QStringLiteral("%1: %2 read, %3 told")
                                          .arg(block.prefix)
                                          .arg(watch.refreshes(block).size())
                                          .arg(watch.told(block).size()));
            return QStringLiteral("%1 requests heard by the device; %2")
                    .arg(device.requests().size())
                    .arg(blocksSeen.join(QLatin1String(", ")));
        };
        QTRY_VERIFY2_WITH_TIMEOUT(allRead(), qPrintable(seen()), int(60 * timeout));
        qint64 last = 0;
        for (const Block &block : blocks)
            last = qMax(last, watch.refreshes(block).first() - back);
        QVERIFY2(last <= bound, qPrintable(QStringLiteral("every block read again %1 ms after the return, bound %2 ms")
                                                   .arg(last)
                                                   .arg(bound)));
        h.source.syncStop(QStringLiteral("modbus"));
        QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
        return;
    }
    h.source.syncFrom(QStringLiteral("modbus"));
    QTest::qWait(scaled(5000));
    for (const Block &block : blocks)
        QVERIFY(!watch.refreshes(block).isEmpty());
    QVERIFY(device.command({ { "cmd", "loss" }, { "probability", 1.0 } }).value("ok").toBool());
    const qint64 silent = watch.elapsed();
    // Each block's request is sent four times, a time-out each (the device's and the wire time
    // of the longest read), one request after the other; a loaded machine's timers add a
    // little to each, and the request on the line when the silence begins up to three more.
    const qint64 perBlock = 4 * timeout;
    const auto toldSince = [&](const Block &block) {
        const QList<qint64> times = watch.told(block);
        return std::any_of(times.cbegin(), times.cend(), [silent](qint64 at) { return at >= silent; });
    };
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(blocks.cbegin(), blocks.cend(), toldSince), int(blocks.size() * perBlock * 3));
    QList<qint64> told;
    for (const Block &block : blocks) {
        const QList<qint64> times = watch.told(block);
        told.append(*std::find_if(times.cbegin(), times.cend(), [silent](qint64 at) { return at >= silent; }) - silent);
    }
    std::sort(told.begin(), told.end());
    for (int k = 0; k < told.size(); ++k)
        QVERIFY2(told.at(k) * 10 <= (k + 1) * perBlock * 13 + 30 * timeout,
                 qPrintable(QStringLiteral("block %1 told not valid %2 ms into the silence").arg(k + 1).arg(told.at(k))));
    QTest::qWait(qMax<qint64>(0, scaled(silentMs) - (watch.elapsed() - silent)));
    QList<qint64> before;
    for (const Block &block : blocks)
        before.append(watch.refreshes(block).size());
    QVERIFY(device.command({ { "cmd", "loss" } }).value("ok").toBool());
    const qint64 back = watch.elapsed();
    // Read again: at once, a time-out or two on a loaded machine.
    const auto readAgain = [&] {
        for (int b = 0; b < blocks.size(); ++b) {
            if (watch.refreshes(blocks.at(b)).size() > before.at(b))
                return true;
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(readAgain(), int(20 * timeout));
    qint64 first = std::numeric_limits<qint64>::max();
    for (int b = 0; b < blocks.size(); ++b) {
        const QList<qint64> times = watch.refreshes(blocks.at(b));
        if (times.size() > before.at(b))
            first = qMin(first, times.at(before.at(b)) - back);
    }
    QVERIFY2(first <= 4 * timeout, qPrintable(QStringLiteral("read again %1 ms after the return").arg(first)));
    h.source.syncStop(QStringLiteral("modbus"));
    QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
}

// A device slow for a spell (8 s late, in turn, for 30 s from the start: a gateway busy at its
// own start, a flash write), polled every second for blocks of mixed lengths at 9600 baud, then
// prompt again, and losing an answer now and then: what the line learned of it while it was
// slow lets go, and each lost answer costs a resend, not the slow device's wait (ten time-outs).
// Once its last late answer came, every block is soon read at every poll (or its resend) for a
// good while, and no value is misplaced. At the program's own times, not a fifth: at a fifth,
// a line that kept the spell's window was seen to let go all the same. Bounds counted in
// polls, for two loaded cores.
void tst_RtuLine::slowSpellThenPromptLetsGo()
{
    constexpr int Period = 1000;
    constexpr int SpellBaud = 9600;
    const QList<Block> blocks { { QStringLiteral("m0_"), 12, 0, 1000 },
                                { QStringLiteral("m1_"), 12, 32, 2000 },
                                { QStringLiteral("m2_"), 12, 64, 3000 } };
    const QList<int> lengths { 32, 32, 16 };
    SimDevice device;
    TransportHarness h;
    QVERIFY2(start(device, h, blocks, lengths, Period), qPrintable(device.errorString()));
    h.transport->setBaudrate(SpellBaud);
    h.transport->setLinkTiming(1000, 1000, 3);
    const QJsonObject spell = device.command({ { "cmd", "latency" }, { "ms", 8000 }, { "queued", true }, { "spell_s", 30 } });
    QVERIFY(spell.value("ok").toBool());
    LineWatch watch(h, blocks, lengths);
    const auto now = [&] { return watch.startedAt() + watch.elapsed(); };
    h.source.syncFrom(QStringLiteral("modbus"));
    // An answer late in turn holds up those behind it: the spell is over once its last one came.
    const qint64 until = qint64(spell.value("until").toDouble());
    QTRY_VERIFY_WITH_TIMEOUT(now() > until, 90000);
    const qint64 answered = qint64(device.command({ { "cmd", "spell" } }).value("answered").toDouble());
    const qint64 over = qMax(until, answered) - watch.startedAt();
    QTRY_VERIFY_WITH_TIMEOUT(watch.elapsed() > over, int(qMax<qint64>(0, over - watch.elapsed())) + 30000);
    // One answer in 20 lost: a loss every few polls.
    QVERIFY(device.command({ { "cmd", "loss" }, { "every", 20 } }).value("ok").toBool());
    const qint64 timeout = QModbusRtuSerialClient::responseTimeout(SpellBaud, 8, 5 + 2 * 35, 1000);
    // A poll lost to noise: its resend a time-out later; and a time-out's slack.
    const qint64 pace = 2 * Period + 2 * timeout;
    // Since when every block has been read with no gap longer than `pace`.
    const auto steadySince = [&] {
        qint64 since = over;
        for (const Block &block : blocks) {
            qint64 previous = over;
            for (qint64 at : watch.refreshes(block)) {
                if (at < over)
                    continue;
                if (at - previous > pace)
                    since = qMax(since, at);
                previous = at;
            }
            if (watch.elapsed() - previous > pace)
                since = watch.elapsed();
        }
        return since;
    };
    const qint64 steadyPolls = 20;
    const qint64 withinPolls = 30;
    const auto figures = [&] {
        QStringList gaps;
        for (const Block &block : blocks) {
            const auto [mean, longest] = LineWatch::refresh(watch.refreshes(block), over);
            gaps.append(QStringLiteral("%1: %2 read, every %3 ms on average, at most %4 ms")
                                .arg(block.prefix)
                                .arg(watch.refreshes(block).size())
                                .arg(mean, 0, 'f', 0)
                                .arg(longest));
        }
        return QStringLiteral("the spell over %1 ms in; steady since %2 ms after it (bound %3 polls); after it %4")
                .arg(over)
                .arg(steadySince() - over)
                .arg(withinPolls)
                .arg(gaps.join(QLatin1String("; ")));
    };
    QTRY_VERIFY2_WITH_TIMEOUT(watch.elapsed() - steadySince() >= steadyPolls * Period || steadySince() - over > withinPolls * Period,
                              qPrintable(figures()), int((withinPolls + steadyPolls) * Period * 2));
    const qint64 steady = steadySince();
    const QString seen = figures();
    h.source.syncStop(QStringLiteral("modbus"));
    qInfo("%s", qPrintable(seen));
    QVERIFY2(steady - over <= withinPolls * Period, qPrintable(seen));
    QVERIFY2(watch.misplaced().isEmpty(), qPrintable(watch.misplaced().mid(0, 8).join(QLatin1Char(' '))));
}

QTEST_GUILESS_MAIN(tst_RtuLine)
#include "tst_rtuline.moc"
