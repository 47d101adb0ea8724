// A serial line polled as the pages poll it, with an RTU client: ours, or (built as
// bench_rtuline_qt) Qt Serial Bus's, whose classes have the same names and calls. The peer is
// tests/fixtures/simdevice.py on a pty: two blocks of 32 holding registers at unit 12 (and one
// at unit 13 on a second device where a row says so), read every second, with a time-out of
// 1 s for the device and the wire time of 9600 baud, 3 resends. Each row prints the requests
// on the line per 30 s, each block's refresh (mean and longest time between its answers), the
// answers of unit 12 a line that never stops would give and those it gave, the longest time
// the device heard nothing (from the first request to the end of the row), and the values
// shown under another register's name. Of a device slow for a spell: how long after it
// until every block is read at every poll again (a lost answer's resend allowed), and the
// longest refresh after it.
//
//   bench_rtuline [--scale N] [--busy] [ROW...]
//
// --scale divides every time by N (a quick look; the figures are then in the scaled times).
// --busy runs the client on one core that a thread which never rests shares.
// Without rows, all of them but the ten-minute ones run, one after the other: about 30 minutes.

#ifdef BENCH_QT_SERIALBUS
#include <QModbusDataUnit>
#include <QModbusReply>
#include <QModbusRtuSerialClient>
#else
#include "qmodbusdataunit.h"
#include "qmodbusreply.h"
#include "qmodbusrtuserialclient.h"
#endif

#include "simdevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QSerialPort>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

#include <sched.h>

namespace {
constexpr int Registers = 32;

struct Block
{
    const char *name;
    int unit;
    int first;
    int base; // register first + i holds base + i
    int count = Registers;
};
const Block A { "a", 12, 0, 1000 };
const Block B { "b", 12, 100, 2000 };
const Block C { "c", 13, 0, 3000 };
// 80 consecutive registers, as the transport makes blocks of them.
const Block M1 { "m1", 12, 0, 1000 };
const Block M2 { "m2", 12, 32, 1032 };
const Block M3 { "m3", 12, 64, 1064, 16 };

struct Row
{
    const char *name;
    int seconds;         // how long the line is polled
    double lost = 0;     // probability of a lost answer
    int lostRequest = 0; // the answer to this request (1 the first) is lost
    int every = 0;       // every n-th answer is lost
    int lateMs = 0;      // unit 12 answers this late
    bool inTurn = false; // ... each answer that long after the one before
    bool beside = false; // a prompt unit 13 on the same line
    int jitterMs = 0;    // each answer later by up to this much more
    bool mixed = false;  // blocks of 32, 32 and 16 registers (80 consecutive) in place of A and B
    int silentAtS = 0;   // unit 12 falls silent this long into the row ...
    int silentS = 0;     // ... for this long
    int baud = 0;        // the client's, where not 9600 (115200 scaled)
    bool named = false;  // runs only where named
    int spellAtS = 0;    // unit 12 is late only for what it hears from this long into the row ...
    int spellS = 0;      // ... for this long; `lost` begins once it is over
};

const Row rows[] = {
    { "prompt", 60 },
    { "lost2", 150, 0.02 },
    { "lostone", 40, 0, 21 },
    { "lost10", 150, 0.1 },
    { "everyother", 90, 0, 0, 2 },
    { "late2.5", 90, 0, 0, 0, 2500 },
    { "late2.5turn", 90, 0, 0, 0, 2500, true },
    { "late2.5beside", 90, 0, 0, 0, 2500, false, true },
    { "late3.5lost10", 150, 0.1, 0, 0, 3500 },
    { "late8lost10", 240, 0.1, 0, 0, 8000 },
    // A slow radio modem: each answer 1.2 to 4.5 s after the one before.
    { "slowturn", 120, 0, 0, 0, 1200, true, false, 3300, true },
    // Unplugged for 5 s, and for 30 s: blocks told not valid, and read again.
    { "silent5", 60, 0, 0, 0, 0, false, false, 0, false, 20, 5 },
    { "silent30", 90, 0, 0, 0, 0, false, false, 0, false, 20, 30 },
    // Plugged in while polled: silent from the start for 5 s, and for 20 s.
    { "plugged5", 40, 0, 0, 0, 0, false, false, 0, false, 0, 5 },
    { "plugged20", 60, 0, 0, 0, 0, false, false, 0, false, 0, 20 },
    // A prompt device for a minute at 115200, and for ten minutes at both rates.
    { "prompt115200", 60, 0, 0, 0, 0, false, false, 0, false, 0, 0, 115200 },
    { "steady115200", 600, 0, 0, 0, 0, false, false, 0, false, 0, 0, 115200, true },
    { "steady9600", 600, 0, 0, 0, 0, false, false, 0, false, 0, 0, 9600, true },
    // Slow for 30 s from the start (a gateway busy at its own start, a flash write), then prompt
    // again, with a little noise after: a lost answer while what the line learned of the slow
    // device would still hold. In turn, the spell is over once the last late answer came.
    { "spell8turn", 150, 0.02, 0, 0, 8000, true, false, 0, true, 0, 0, 0, false, 0, 30 },
    { "spell8turnab", 150, 0.02, 0, 0, 8000, true, false, 0, false, 0, 0, 0, false, 0, 30 },
    { "spell2", 150, 0.02, 0, 0, 2000, false, false, 0, true, 0, 0, 0, false, 0, 30 },
    // Prompt for 20 s, then as slow for 30 s.
    { "spell2known", 150, 0.02, 0, 0, 2000, false, false, 0, true, 0, 0, 0, false, 20, 30 },
    // 9 s late in turn from the start: it works through what the line sent before its first
    // answer, a request a time-out, before it is read at its pace.
    { "late9turn", 240, 0, 0, 0, 9000, true, false, 0, true, 0, 0, 0, true },
};

struct Figures
{
    QList<int> perWindow;     // requests per window
    double meanRefresh = 0;   // ms, blocks of unit 12
    qint64 longestRefresh = 0;
    int answers = 0;
    int expected = 0;      // unit 12's blocks, once a period each
    qint64 quietest = -1;  // ms, the longest the device heard no request
    double besideRefresh = 0; // ms, block of unit 13
    qint64 besideLongest = 0;
    int misplaced = 0;
    int failed = 0;
    qint64 told = -1;      // ms from the silence to the last block told not valid
    qint64 readAgain = -1; // ms from the return to the first right answer
    qint64 allAgain = -1;  // ms from the return to the last block's first right answer
    qint64 spellOver = -1;    // ms into the row: the spell's end, or its last late answer
    qint64 letGo = -1;        // ms from then until every block is read at every poll again
    qint64 longestAfter = -1; // ms, the longest refresh of a block after it
    QList<qint64> misplacedAt; // ms into the row: answers with misplaced values
};

class Poller : public QObject
{
public:
    Poller(QModbusClient *client, const QList<Block> &blocks, int periodMs) : m_client(client), m_blocks(blocks)
    {
        m_clock.start();
        m_pending.fill(false, blocks.size());
        m_lastRequest.fill(-periodMs, blocks.size());
        m_answers.resize(blocks.size());
        m_failures.resize(blocks.size());
        m_timer.setTimerType(Qt::PreciseTimer);
        connect(&m_timer, &QTimer::timeout, this, [this, periodMs] { poll(periodMs); });
        m_timer.start(periodMs);
    }

    void stop() { m_timer.stop(); }
    QList<qint64> answers(int block) const { return m_answers.at(block); }
    QList<qint64> failures(int block) const { return m_failures.at(block); }
    qint64 elapsed() const { return m_clock.elapsed(); }
    qint64 startedAt() const { return m_clock.msecsSinceReference(); }
    int misplaced = 0;
    QList<qint64> misplacedAt; // when each answer with misplaced values came
    int failed = 0;

private:
    // As the transport does: a block goes once its period has passed since it last went and
    // no request of it is on its way. A tick that comes late on a busy machine must not make
    // the next one seem early: a tenth of the period is slack.
    void poll(int periodMs)
    {
        for (int i = 0; i < m_blocks.size(); ++i) {
            if (m_pending.at(i) || m_clock.elapsed() - m_lastRequest.at(i) + periodMs / 10 < periodMs)
                continue;
            const Block &block = m_blocks.at(i);
            QModbusReply *reply = m_client->sendReadRequest(
                    QModbusDataUnit(QModbusDataUnit::HoldingRegisters, block.first, block.count), block.unit);
            if (!reply)
                continue;
            m_pending[i] = true;
            m_lastRequest[i] = m_clock.elapsed();
            connect(reply, &QModbusReply::finished, this, [this, reply, i] {
                reply->deleteLater();
                m_pending[i] = false;
                if (reply->error() != QModbusDevice::NoError) {
                    // Those the end of the row aborts are no failures.
                    if (reply->error() != QModbusDevice::ReplyAbortedError) {
                        ++failed;
                        m_failures[i].append(m_clock.elapsed());
                    }
                    return;
                }
                const QList<quint16> values = reply->result().values();
                bool own = values.size() == m_blocks.at(i).count;
                for (int r = 0; r < values.size(); ++r) {
                    if (values.at(r) != m_blocks.at(i).base + r) {
                        ++misplaced;
                        own = false;
                    }
                }
                if (own)
                    m_answers[i].append(m_clock.elapsed());
                else
                    misplacedAt.append(m_clock.elapsed());
            });
        }
    }

    QModbusClient *m_client;
    QList<Block> m_blocks;
    QList<bool> m_pending;
    QList<qint64> m_lastRequest;
    QList<QList<qint64>> m_answers;
    QList<QList<qint64>> m_failures;
    QElapsedTimer m_clock;
    QTimer m_timer;
};

QPair<double, qint64> refreshOf(const QList<QList<qint64>> &series)
{
    qint64 sum = 0;
    qint64 longest = 0;
    int gaps = 0;
    for (const QList<qint64> &times : series) {
        for (int i = 1; i < times.size(); ++i) {
            const qint64 gap = times.at(i) - times.at(i - 1);
            sum += gap;
            longest = qMax(longest, gap);
            ++gaps;
        }
    }
    return { gaps ? double(sum) / gaps : 0.0, longest };
}

// From `from` on: when each block was last read after a gap longer than `pace` (from `from`
// where it was not read since), the latest of them counted from `from` (-1: a block never
// read again), and the longest gap.
QPair<qint64, qint64> letGoOf(const QList<QList<qint64>> &series, qint64 from, qint64 pace)
{
    qint64 letGo = 0;
    qint64 longest = 0;
    for (const QList<qint64> &times : series) {
        qint64 previous = from;
        bool read = false;
        for (qint64 at : times) {
            if (at < from)
                continue;
            read = true;
            const qint64 gap = at - previous;
            longest = qMax(longest, gap);
            if (gap > pace)
                letGo = qMax(letGo, at - from);
            previous = at;
        }
        if (!read)
            return { -1, longest };
    }
    return { letGo, longest };
}

bool run(const Row &row, int scale, Figures *figures, QString *error)
{
    SimDevice device;
    if (!device.startPty(QString(), { QStringLiteral("--devices"), QString::number(row.beside ? 2 : 1) })) {
        *error = device.errorString();
        return false;
    }
    QList<Block> blocks { A, B };
    if (row.mixed)
        blocks = { M1, M2, M3 };
    if (row.beside)
        blocks.append(C);
    for (const Block &block : std::as_const(blocks)) {
        QJsonArray values;
        for (int i = 0; i < block.count; ++i)
            values.append(block.base + i);
        const int index = block.unit == C.unit ? 1 : 0;
        device.command({ { "cmd", "set" }, { "table", "holding" }, { "address", block.first }, { "values", values } }, index);
        device.command({ { "cmd", "units" }, { "units", QJsonArray { block.unit } } }, index);
    }
    const auto late = [&] {
        QJsonObject latency { { "cmd", "latency" }, { "ms", row.lateMs / scale }, { "queued", row.inTurn },
                              { "jitter_ms", row.jitterMs / scale }, { "seed", 11 } };
        if (row.spellS > 0)
            latency.insert("spell_s", double(row.spellS) / scale);
        device.command(latency);
    };
    const auto lose = [&] {
        QJsonArray requests;
        if (row.lostRequest > 0)
            requests.append(row.lostRequest);
        device.command({ { "cmd", "loss" }, { "probability", row.lost }, { "seed", 7 }, { "requests", requests },
                         { "every", row.every } });
    };
    if (row.lateMs > 0 && (row.spellS == 0 || row.spellAtS == 0))
        late();
    if ((row.lost > 0 || row.lostRequest > 0 || row.every > 0) && row.spellS == 0)
        lose();

    // The transport's time-out: 1000 ms for the device and the wire time of the longest read
    // (8 bytes out, 5 + 2 x 35 back, 11 bits a character) at 9600 baud; scaled, at 115200.
    const int baud = row.baud > 0 ? row.baud : scale > 1 ? 115200 : 9600;
    const int timeout = 1000 / scale + (83 * 11 * 1000 + baud - 1) / baud;
    QModbusRtuSerialClient client;
    client.setConnectionParameter(QModbusDevice::SerialPortNameParameter, device.ptyPath());
    client.setConnectionParameter(QModbusDevice::SerialBaudRateParameter, baud);
    client.setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::EvenParity);
    client.setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    client.setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
    client.setTimeout(timeout);
    client.setNumberOfRetries(3);
    if (!client.connectDevice()) {
        *error = client.errorString();
        return false;
    }
    // Silent from the start: before the first request goes.
    if (row.silentS > 0 && row.silentAtS == 0)
        device.command({ { "cmd", "loss" }, { "probability", 1.0 } });
    Poller poller(&client, blocks, 1000 / scale);
    QElapsedTimer clock;
    clock.start();
    qint64 silentAt = row.silentS > 0 && row.silentAtS == 0 ? 0 : -1;
    qint64 backAt = -1;
    bool spellBegun = row.spellS > 0 && row.spellAtS == 0;
    bool spellEnded = false;
    while (clock.elapsed() < qint64(row.seconds) * 1000 / scale) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        if (row.spellS > 0 && !spellBegun && clock.elapsed() >= qint64(row.spellAtS) * 1000 / scale) {
            late();
            spellBegun = true;
        }
        if (spellBegun && !spellEnded && clock.elapsed() >= qint64(row.spellAtS + row.spellS) * 1000 / scale) {
            lose();
            spellEnded = true;
        }
        if (row.silentS > 0 && silentAt < 0 && clock.elapsed() >= qint64(row.silentAtS) * 1000 / scale) {
            device.command({ { "cmd", "loss" }, { "probability", 1.0 } });
            silentAt = poller.elapsed();
        }
        if (silentAt >= 0 && backAt < 0 && clock.elapsed() >= qint64(row.silentAtS + row.silentS) * 1000 / scale) {
            device.command({ { "cmd", "loss" } });
            backAt = poller.elapsed();
        }
    }
    poller.stop();
    QElapsedTimer ended;
    ended.start();
    const qint64 endedAt = ended.msecsSinceReference();
    if (silentAt >= 0) {
        for (int b = 0; b < blocks.size(); ++b) {
            qint64 told = -1;
            for (qint64 at : poller.failures(b)) {
                if (at >= silentAt) {
                    told = at - silentAt;
                    break;
                }
            }
            figures->told = qMax(figures->told, told);
            for (qint64 at : poller.answers(b)) {
                if (backAt >= 0 && at >= backAt) {
                    figures->readAgain = figures->readAgain < 0 ? at - backAt : qMin(figures->readAgain, at - backAt);
                    figures->allAgain = qMax(figures->allAgain, at - backAt);
                    break;
                }
            }
        }
    }
    client.disconnectDevice();
    if (row.spellS > 0) {
        // The device's clock is the monotonic one, as ours. An answer late in turn holds up
        // those behind it: the spell is over once its last one came.
        const QJsonObject spell = device.command({ { "cmd", "spell" } });
        const double over = qMax(spell.value("until").toDouble(), spell.value("answered").toDouble());
        figures->spellOver = qint64(over) - poller.startedAt();
        QList<QList<qint64>> own;
        for (int b = 0; b < blocks.size(); ++b) {
            if (blocks.at(b).unit == 12)
                own.append(poller.answers(b));
        }
        // A poll lost to noise, and a time-out or two.
        const auto [letGo, longest] = letGoOf(own, figures->spellOver, 2 * (1000 / scale + timeout));
        figures->letGo = letGo;
        figures->longestAfter = longest;
    }

    const int window = (row.lostRequest > 0 ? 10000 : 30000) / scale;
    const QList<QPair<double, QByteArray>> requests = device.timedRequests();
    if (!requests.isEmpty()) {
        // The device's clock is the monotonic one, as ours.
        double last = requests.first().first;
        for (const auto &request : requests) {
            figures->quietest = qMax(figures->quietest, qint64(request.first - last));
            last = request.first;
        }
        figures->quietest = qMax(figures->quietest, qint64(double(endedAt) - last));
        const double start = requests.first().first;
        for (const auto &request : requests) {
            const int at = int((request.first - start) / window);
            if (at >= row.seconds * 1000 / scale / window)
                break;
            while (figures->perWindow.size() <= at)
                figures->perWindow.append(0);
            ++figures->perWindow[at];
        }
    }
    QList<QList<qint64>> own;
    for (int b = 0; b < blocks.size(); ++b) {
        if (blocks.at(b).unit == 12)
            own.append(poller.answers(b));
    }
    const auto [mean, longest] = refreshOf(own);
    figures->meanRefresh = mean;
    figures->longestRefresh = longest;
    figures->answers = 0;
    for (const QList<qint64> &times : std::as_const(own))
        figures->answers += int(times.size());
    figures->expected = int(own.size()) * row.seconds;
    if (row.beside) {
        const auto [besideMean, besideLongest] = refreshOf({ poller.answers(int(blocks.size()) - 1) });
        figures->besideRefresh = besideMean;
        figures->besideLongest = besideLongest;
    }
    figures->misplaced = poller.misplaced;
    figures->misplacedAt = poller.misplacedAt;
    figures->failed = poller.failed;
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList wanted = app.arguments().mid(1);
    int scale = 1;
    const int at = int(wanted.indexOf(QStringLiteral("--scale")));
    if (at >= 0 && at + 1 < wanted.size()) {
        scale = qMax(1, wanted.at(at + 1).toInt());
        wanted.remove(at, 2);
    }
    const bool busy = wanted.removeAll(QStringLiteral("--busy")) > 0;
    std::atomic<bool> stop { false };
    std::thread spinner;
    if (busy) {
        cpu_set_t all;
        sched_getaffinity(0, sizeof all, &all);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (CPU_ISSET(cpu, &all)) {
                CPU_SET(cpu, &one);
                break;
            }
        }
        sched_setaffinity(0, sizeof one, &one);
        spinner = std::thread([&stop] {
            volatile quint64 spin = 0;
            while (!stop.load(std::memory_order_relaxed))
                spin = spin + 1;
        });
    }
#ifdef BENCH_QT_SERIALBUS
    const char *client = "Qt Serial Bus";
#else
    const char *client = "ours";
#endif
    QTextStream out(stdout);
    out << "client: " << client << ", times divided by " << scale << (busy ? ", on a busy core" : "") << "\n";
    out << "row | requests per 30 s (per 10 s for lostone) | refresh of unit 12 blocks: mean / longest (ms) | "
           "answers expected / got | longest quiet on the wire (ms) | failed | refresh of unit 13 | misplaced values\n";
    out.flush();
    for (const Row &row : rows) {
        if (wanted.isEmpty() ? row.named : !wanted.contains(QLatin1String(row.name)))
            continue;
        Figures figures;
        QString error;
        if (!run(row, scale, &figures, &error)) {
            out << row.name << " | not run: " << error << "\n";
            out.flush();
            continue;
        }
        QStringList windows;
        for (int count : std::as_const(figures.perWindow))
            windows.append(QString::number(count));
        out << row.name << " | " << windows.join(QLatin1Char(' ')) << " | " << qRound(figures.meanRefresh) << " / "
            << figures.longestRefresh << " | " << figures.expected << " / " << figures.answers << " | "
            << figures.quietest << " | " << figures.failed << " | ";
        if (row.beside)
            out << qRound(figures.besideRefresh) << " / " << figures.besideLongest;
        else
            out << "-";
        out << " | " << figures.misplaced;
        if (row.silentS > 0)
            out << " | told after " << figures.told << " ms, read again " << figures.readAgain << " ms after the return (every block: "
                << figures.allAgain << " ms)";
        if (row.spellS > 0) {
            out << " | spell over " << figures.spellOver << " ms in, every block read at every poll "
                << (figures.letGo < 0 ? QStringLiteral("never again") : QStringLiteral("%1 ms after").arg(figures.letGo))
                << ", longest refresh after " << figures.longestAfter << " ms";
            const qint64 after = std::count_if(figures.misplacedAt.cbegin(), figures.misplacedAt.cend(),
                                               [&](qint64 at) { return at >= figures.spellOver; });
            out << ", answers misplaced after it " << after;
        }
        if (!figures.misplacedAt.isEmpty()) {
            QStringList at;
            for (qint64 ms : std::as_const(figures.misplacedAt))
                at.append(QString::number(ms));
            out << " | misplaced at " << at.join(QLatin1Char(' ')) << " ms";
        }
        out << "\n";
        out.flush();
    }
    stop = true;
    if (spinner.joinable())
        spinner.join();
    return 0;
}
