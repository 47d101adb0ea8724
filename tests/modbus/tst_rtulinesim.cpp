#include "rtusim/rtusim.h"

#include "qmodbusrtu_p.h"
#include "qmodbusrtuline.h"

#include <QElapsedTimer>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <limits>

#include <malloc.h>

// Under AddressSanitizer its allocator holds the heap: it tells what is in use.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

using namespace RtuSim;

namespace {
// Scenarios of each class per run; QUORVEL_RTUSIM_SEEDS sets another number.
int seedsPerKind()
{
    const int wanted = qEnvironmentVariableIntValue("QUORVEL_RTUSIM_SEEDS");
    return wanted > 0 ? wanted : 300;
}

// Seeds past the usual number that once failed, run every time: a device silent for longer
// than ten time-outs after a few answers, one whose answers ran into the client's resends,
// one whose first answer of a kind came after its sends of that kind went unanswered, one
// heard only garbled before a long silence, devices plugged in while polled in blocks of several
// kinds whose first answer is to a send of one kind, devices whose late reads of one
// length run into the resends of another block of that length, garbled (one whose first clean
// answer came right after a send of the other block), and slow devices in turn whose answer
// to a resend no longer awaited came just after a send of another block of its length, and
// devices whose lateness jumps while the line is a send or more behind them, each answer
// coming in step with a later send of the other block of its length; prompt devices plugged in
// while polled in two blocks of one shape, whose answers in step may be either's, slow
// devices in turn whose late answers of one shape come in step with the sends by chance, and
// a late device in turn, a send behind after a deep queue, whose next answer comes a pace
// after the one held, one a send ahead of the line after a deep queue, each answer a pace
// after the latest send, sooner than its window began, a device in time again after it
// was slow, then slow once more, one in time that turned late while a resend went, one in time
// whose answer a busy machine read a little past its window, before the time-out was acted on,
// ones in time whose first answer after a short silence came late, then in time again,
// slow devices in turn whose first late answer ran into a resend, garbled, before any came clean,
// late devices beside a prompt one whose answers ran into its exchanges, garbled, and late
// devices that answer twice, whose copies ran into the next request, garbled.
QList<int> seedsOf(const QString &kind)
{
    static const QHash<QString, QList<int>> kept {
        { QStringLiteral("earlysilence"), { 415, 483, 976, 994, 1099, 1149, 1248, 1346, 1438, 1747, 2883, 3171, 3249, 3461, 4297, 6493 } },
        { QStringLiteral("plugged"), { 415, 654, 1615, 2805, 2998, 3752, 4198, 4972, 5014, 5484, 5968, 7141, 7369, 7987 } },
        { QStringLiteral("slowturn"), { 669, 901, 1009, 1697, 2374, 3389, 3573, 3677, 4971 } },
        { QStringLiteral("shapes"), { 1485, 2239, 4229, 5675, 6951, 7013, 8299 } },
        { QStringLiteral("jumping"), { 309, 1304, 1417, 1445, 2309, 2437, 2719, 3518, 4703, 5444, 5730, 6517 } },
        { QStringLiteral("late"), { 733, 3041, 5495, 7810, 10400 } },
        { QStringLiteral("beside"), { 908, 2407, 5212 } },
        { QStringLiteral("twice"), { 506, 1049, 3006 } },
    };
    QList<int> seeds;
    for (int seed = 1; seed <= seedsPerKind(); ++seed)
        seeds.append(seed);
    for (int seed : kept.value(kind)) {
        if (seed > seedsPerKind())
            seeds.append(seed);
    }
    return seeds;
}

// Classes whose devices answer within what any rule can know: nothing may be misplaced at
// all. The slow device that answers in turn and the one whose reads of some lengths are
// later than others are among them.
bool nothingMisplaced(const Scenario &s)
{
    static const QStringList kinds { QStringLiteral("prompt"),     QStringLiteral("lossy"),
                                     QStringLiteral("everyother"), QStringLiteral("silence"),
                                     QStringLiteral("stray"),      QStringLiteral("oneoff"),
                                     QStringLiteral("busysilence"), QStringLiteral("earlysilence"),
                                     QStringLiteral("coldsilence"), QStringLiteral("plugged"),
                                     QStringLiteral("slowturn"),   QStringLiteral("shapes"),
                                     QStringLiteral("twice"),      QStringLiteral("deaf"),
                                     QStringLiteral("refusing") };
    return kinds.contains(s.name);
}

// The longest any request may take from being queued to its end: each request queued with it
// waits its sends and the answers still due to it, ten time-outs each at most.
Micros requestBound(const Scenario &s)
{
    return Micros(s.blocks.size() + 1) * (s.retries + 2) * 10 * s.timeout * Ms;
}

// The row's drawn scenario of `kind`, run by this build's rule; what went wrong in it (a
// problem, a value under another register's name), empty where nothing did.
QString runDrawn(const QString &kind, Scenario *s, Figures *f)
{
    QFETCH(int, seed);
    *s = scenario(kind, quint64(seed));
    *f = run(*s, RuleKind::Ours);
    if (!f->problems.isEmpty())
        return f->problems.join(QLatin1String("; "));
    if (f->misplacedValues > 0)
        return QStringLiteral("%1 values under another register's name").arg(f->misplacedValues);
    return {};
}

// Every silence that fell after so many answers: each block told not valid in queue order,
// within its sends' time-outs a block once polled again (a block answered just before waits
// for its next poll), and the device read again within two time-outs of its return (or a
// poll period and a time-out, where blocks wait for their next poll). A busy machine may read
// late by as much as it stalls.
void checkQuiet(const Scenario &s, const Figures &f, const QString &where, QStringList *failures)
{
    const Micros T = s.timeout * Ms;
    const Micros busy = s.stalls > 0 ? s.stallMost : 0;
    const Micros period = s.blocks.isEmpty() ? 0 : s.blocks.first().period;
    // A device never heard before its silence is not known to answer in time: the rule waits
    // for it as for one that may answer late. Its silence is told in time.
    const bool neverHeard = !s.devices.isEmpty() && !s.devices.first().quietAfter.isEmpty()
            && s.devices.first().quietAfter.first().first == 0;
    for (qsizetype i = 0; i < (neverHeard ? std::min<qsizetype>(1, f.quiet.size()) : f.quiet.size()); ++i) {
        const auto [from, to] = f.quiet.at(i);
        QList<Micros> told;
        for (const QList<Micros> &failed : f.failed) {
            const auto at = std::find_if(failed.cbegin(), failed.cend(), [from = from](Micros t) { return t >= from; });
            told.append(at == failed.cend() || *at >= to ? std::numeric_limits<Micros>::max() : *at);
        }
        std::sort(told.begin(), told.end());
        for (qsizetype k = 0; k < told.size(); ++k) {
            const Micros bound = from + period + (k + 1) * (s.retries + 1) * T + T + busy;
            if (bound >= to || bound >= s.duration)
                break;
            if (told.at(k) > bound) {
                failures->append(where + QStringLiteral("silent at %1 ms: block %2 told after %3 ms, bound %4 ms")
                                                 .arg(from / Ms)
                                                 .arg(k + 1)
                                                 .arg(told.at(k) == std::numeric_limits<Micros>::max()
                                                              ? -1
                                                              : (told.at(k) - from) / Ms)
                                                 .arg((bound - from) / Ms));
                return;
            }
        }
        // A device silent from the start is read again at once too: its first answer and a probe
        // right behind it come in step. A busy machine may read either late: then only where it
        // was silent longer than any answer is awaited; before that it may be one that answers late.
        if ((neverHeard && busy > 0 && to <= 10 * T + 2 * period) || to + 10 * Sec > s.duration)
            continue;
        Micros back = std::numeric_limits<Micros>::max();
        Micros every = 0;
        for (const QList<Micros> &good : f.good) {
            const auto at = std::find_if(good.cbegin(), good.cend(), [to = to](Micros t) { return t >= to; });
            const Micros again = at == good.cend() ? std::numeric_limits<Micros>::max() : *at - to;
            back = std::min(back, again);
            every = std::max(every, again);
        }
        const Micros bound = std::max(2 * T, T + period) + busy;
        // Every block in a poll behind the first, a time-out each. A device never heard before
        // its short silence may first seem one that answers late, in turn: three of its longest
        // waits (ten time-outs each) and a poll.
        const Micros boundEvery = neverHeard && to <= 10 * T + 2 * period
                ? period + 40 * T + busy
                : bound + period + (s.blocks.size() + 1) * T;
        // Unless it fell silent again at once, its one answer between lost.
        const Micros next = i + 1 < f.quiet.size() ? f.quiet.at(i + 1).first - to : std::numeric_limits<Micros>::max();
        if ((back > bound && next > bound) || (every > boundEvery && next > boundEvery)) {
            failures->append(where + QStringLiteral("silence %4 back at %1 ms, read again %2 ms after (every block "
                                                    "%5 ms), bound %3 ms")
                                             .arg(to / Ms)
                                             .arg(back == std::numeric_limits<Micros>::max() ? -1 : back / Ms)
                                             .arg(bound / Ms)
                                             .arg(i + 1)
                                             .arg(every == std::numeric_limits<Micros>::max() ? -1 : every / Ms));
            return;
        }
    }
}

QString describe(const Scenario &s)
{
    return QStringLiteral("%1 #%2 (%3 baud, T %4 ms, %5 blocks%6)")
            .arg(s.name)
            .arg(s.seed)
            .arg(s.baud)
            .arg(s.timeout)
            .arg(s.blocks.size())
            .arg((s.stalls > 0 ? QStringLiteral(", busy") : QString())
                 + (s.devices.isEmpty() || s.devices.first().quietAfter.isEmpty()
                            ? QString()
                            : QStringLiteral(", silent after %1 and %2 answers")
                                      .arg(s.devices.first().quietAfter.at(0).first)
                                      .arg(s.devices.first().quietAfter.value(1).first)));
}

// A line at `baud` polled by a thread whose clock moves on up to 2 ms at every reading, with a
// little noise on it.
Scenario busyLine(const QString &name, quint64 seed, int baud)
{
    Scenario s;
    s.name = name;
    s.seed = seed;
    s.baud = baud;
    s.timeout = transportTimeout(baud);
    s.readingHigh = 2 * Ms;
    s.noisePerSecond = 0.2;
    return s;
}

// A device at 9600 baud known in time, `late` late from 20 s to 50 s, not in turn, read in two
// blocks of 32 holding registers and `last`, on a busy line: its figures over two minutes.
Figures turnedLateForASpell(quint64 seed, Micros late, const BlockSetup &last)
{
    Scenario s = busyLine(QStringLiteral("spell"), seed, 9600);
    DeviceSetup device;
    device.spells = { { 20 * Sec, 50 * Sec, late } };
    s.devices = { device };
    s.blocks = { { 12, 0, 32, 3, Sec }, { 12, 32, 32, 3, Sec }, last };
    s.duration = 120 * Sec;
    return run(s, RuleKind::Ours);
}

// The first block left unread for longer than `pace` from `settled` to the end, said as so
// long after `origin` (`what`); empty where every block was read at that pace.
QString firstGap(const Scenario &s, const Figures &f, Micros settled, Micros pace, Micros origin, const QString &what)
{
    for (int b = 0; b < f.good.size(); ++b) {
        Micros before = settled;
        for (Micros at : f.good.at(b)) {
            if (at <= settled)
                continue;
            if (at - before > pace)
                return QStringLiteral("seed %1: block %2 unread from %3 ms to %4 ms, %5 ms after %6")
                        .arg(s.seed).arg(b).arg(before / Ms).arg(at / Ms).arg((before - origin) / Ms).arg(what);
            before = at;
        }
        if (s.duration - before > pace)
            return QStringLiteral("seed %1: block %2 unread from %3 ms on").arg(s.seed).arg(b).arg(before / Ms);
    }
    return QString();
}
} // namespace

// The rule of the serial line (QModbusRtuLine) in virtual time, against simulated devices whose
// truth is known: prompt, lossy, late (steady, jumping, in turn), answering some lengths later
// than others, slow for a spell and prompt again, every other request, twice, falling silent
// and coming back, behind stray bytes, several on one line, refusing some blocks. In every
// scenario no frame goes to a request it does not answer within the rule's limit, and every
// request ends within its bound; a silent device is told as soon as by one request at a time,
// and one that comes back is read again within two time-outs.
class tst_RtuLineSim : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void scenarios_data();
    void scenarios();
    void figures();
    void busyClock_data();
    void busyClock();
    void probeAfterReplyGone();
    void probeWhileHeld();
    void lateAfterResend_data();
    void lateAfterResend();
    void answerReadAtItsTimeout();
    void backInTimeAfterLate();
    void heldAnswerKeepsItsTime_data();
    void heldAnswerKeepsItsTime();
    void slowSpell_data();
    void slowSpell();
    void turnsLateBeforeOtherLength_data();
    void turnsLateBeforeOtherLength();
    void answerReadAsNextWent();
    void turnsLateInTurn_data();
    void turnsLateInTurn();
    void lateFromTheStart_data();
    void lateFromTheStart();
    void lateShapeGarbled_data();
    void lateShapeGarbled();
    void lateBesidePrompt_data();
    void lateBesidePrompt();
    void hiccupInTime_data();
    void hiccupInTime();
    void unpluggedForHours();
    void garbledReadLate();
    void answersTwice_data();
    void answersTwice();
    void copiesLetGo();
    void owedLetGo_data();
    void deepQueue_data();
    void deepQueue();
    void queueAfterLaterAnswer();
    void jumpsInTurnBehind();
    void owedLetGo();
    void lateLengthMeetsOther_data();
    void lateLengthMeetsOther();
    void answersInStepKeepTheQueue_data();
    void answersInStepKeepTheQueue();
    void readSoonOncePluggedIn_data();
    void readSoonOncePluggedIn();
    void probedAgainOnceInStep_data();
    void probedAgainOnceInStep();
    void everyPollOncePluggedIn_data();
    void everyPollOncePluggedIn();
};

void tst_RtuLineSim::initTestCase()
{
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus*=false"));
    // QUORVEL_RTUSIM_SHOW=kind:seed[:rule] prints one scenario's figures; kind:first-last a
    // line for each of those seeds.
    const QStringList show = qEnvironmentVariable("QUORVEL_RTUSIM_SHOW").split(QLatin1Char(':'));
    if (show.size() >= 2 && show.at(1).contains(QLatin1Char('-'))) {
        const RuleKind rule = RuleKind(show.value(2, QStringLiteral("0")).toInt());
        const QStringList range = show.at(1).split(QLatin1Char('-'));
        for (quint64 seed = range.at(0).toULongLong(); seed <= range.at(1).toULongLong(); ++seed) {
            const Scenario s = scenario(show.at(0), seed);
            const Figures f = run(s, rule);
            const auto [mean, longest] = f.refresh();
            // The refresh figures skip a block answered fewer than twice: count those never read.
            const auto neverRead = std::count_if(f.good.cbegin(), f.good.cend(),
                                                 [](const QList<Micros> &good) { return good.isEmpty(); });
            std::printf("%s: %d sends, refresh %.0f / %.0f ms, misplaced %d (%d answers within the limit), longest "
                        "request %lld ms, read again %lld ms, every block %lld ms, never read %lld\n",
                        qPrintable(describe(s)), f.sends, mean, longest, f.misplacedValues, f.violations,
                        f.longestRequest / Ms,
                        f.firstGoodAfterReturn < 0 ? -1 : f.firstGoodAfterReturn / Ms,
                        f.allGoodAfterReturn < 0 || f.allGoodAfterReturn == std::numeric_limits<Micros>::max()
                                ? -1
                                : f.allGoodAfterReturn / Ms,
                        qint64(neverRead));
        }
    } else if (show.size() >= 2) {
        const Scenario s = scenario(show.at(0), show.at(1).toULongLong());
        const RuleKind rule = RuleKind(show.value(2, QStringLiteral("0")).toInt());
        trace = qEnvironmentVariableIsSet("QUORVEL_RTUSIM_TRACE");
        if (trace)
            QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus.debug=true"));
        const Figures f = run(s, rule);
        trace = false;
        QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus*=false"));
        const auto [mean, longest] = f.refresh();
        std::printf("%s, %s: %d sends, refresh %.0f / %.0f ms, misplaced %d values in %d answers (%d within the "
                    "limit), longest request %lld ms\n",
                    qPrintable(describe(s)), ruleName(rule), f.sends, mean, longest, f.misplacedValues,
                    f.misplacedAnswers, f.violations, f.longestRequest / Ms);
        for (int b = 0; b < f.good.size(); ++b)
            std::printf("  block %d (unit %d, %d at %d): %lld right answers, told %lld ms\n", b, s.blocks.at(b).server,
                        s.blocks.at(b).count, s.blocks.at(b).start, qint64(f.good.at(b).size()),
                        f.told.at(b) < 0 ? -1 : (f.told.at(b) - s.silentFrom) / Ms);
        for (const auto &[from, to] : f.quiet) {
            Micros back = -1;
            for (const QList<Micros> &good : f.good) {
                const auto at = std::find_if(good.cbegin(), good.cend(), [to = to](Micros t) { return t >= to; });
                if (at != good.cend() && (back < 0 || *at - to < back))
                    back = *at - to;
            }
            std::printf("  silent %lld..%lld ms: read again %lld ms after\n", from / Ms, to / Ms, back < 0 ? -1 : back / Ms);
        }
        if (s.silentTo > 0)
            std::printf("  read again %lld ms after the return at %lld ms, every block %lld ms after\n",
                        f.firstGoodAfterReturn < 0 ? -1 : f.firstGoodAfterReturn / Ms, s.silentTo / Ms,
                        f.allGoodAfterReturn < 0 || f.allGoodAfterReturn == std::numeric_limits<Micros>::max()
                                ? -1
                                : f.allGoodAfterReturn / Ms);
        for (const QString &problem : f.problems)
            std::printf("  %s\n", qPrintable(problem));
    }
}

void tst_RtuLineSim::scenarios_data()
{
    QTest::addColumn<QString>("kind");
    for (const QString &kind : scenarioKinds())
        QTest::newRow(qPrintable(kind)) << kind;
}

void tst_RtuLineSim::scenarios()
{
    QFETCH(QString, kind);
    const QList<int> seedList = seedsOf(kind);
    const int seeds = int(seedList.size());
    // QUORVEL_RTUSIM_RULE=n holds another rule's model to the same checks.
    const RuleKind rule = RuleKind(qEnvironmentVariableIntValue("QUORVEL_RTUSIM_RULE"));
    QElapsedTimer clock;
    clock.start();
    QStringList failures;
    for (int seed : seedList) {
        const Scenario s = scenario(kind, quint64(seed));
        const Figures f = run(s, rule);
        const QString where = describe(s) + QLatin1String(": ");
        const QString problems = f.problems.join(QLatin1String("; "));
        if (f.violations > 0)
            failures.append(where + problems);
        else if (!f.problems.isEmpty())
            failures.append(where + problems);
        else if (nothingMisplaced(s) && f.misplacedValues > 0)
            failures.append(where + QStringLiteral("%1 values misplaced, the last at %2 ms").arg(f.misplacedValues).arg(f.lastMisplaced / Ms));
        else if (f.longestDisplacement > 30 * s.timeout * Ms)
            failures.append(where + QStringLiteral("answers displaced one by another for %1 ms after the last one "
                                                   "outside its window")
                                            .arg(f.longestDisplacement / Ms));
        else if (f.longestRequest > requestBound(s))
            failures.append(where + QStringLiteral("a request took %1 ms, bound %2 ms")
                                            .arg(f.longestRequest / Ms)
                                            .arg(requestBound(s) / Ms));
        checkQuiet(s, f, where, &failures);
        // A late device beside a prompt one, each answering every read: every block is read,
        // the late one's answers not run into the prompt one's exchanges each time; so is a
        // device's that answers twice, a request run into by its copy or into its late answer.
        if (s.name == QLatin1String("beside") || s.name == QLatin1String("twice")) {
            for (int b = 0; b < f.good.size(); ++b) {
                if (f.good.at(b).isEmpty())
                    failures.append(where + QStringLiteral("block %1 never read").arg(b));
            }
        }
        // Plugged in while polled: read again within two time-outs and a period, its first
        // answer and a probe in step with the requests. On a busy machine that reads
        // either late, once what a device that answers late might owe is accounted for (ten
        // time-outs) and its next answer and a probe came in step.
        if (s.silentFrom == 0 && s.silentTo > 0 && s.name == QLatin1String("plugged")) {
            const Micros bound = (s.stalls > 0 ? 12 : 2) * s.timeout * Ms + s.blocks.first().period;
            if (f.firstGoodAfterReturn < 0 || f.firstGoodAfterReturn > bound)
                failures.append(where + QStringLiteral("read again %1 ms after the return, bound %2 ms")
                                                .arg(f.firstGoodAfterReturn / Ms)
                                                .arg(bound / Ms));
            // Every block a poll and a few time-outs after the silence ends. Its first answer may
            // be taken for a late one to a send made while it was silent: what went before of
            // that kind is then awaited as a queue it works through, as long as the silence. A
            // busy machine that reads answers late makes it seem later still.
            const Micros every = s.blocks.first().period + s.silentTo + (s.stalls > 0 ? 10 : 4) * s.timeout * Ms;
            if (f.firstGoodAfterReturn >= 0 && f.firstGoodAfterReturn <= bound && f.allGoodAfterReturn > every)
                failures.append(where + QStringLiteral("every block read again %1 ms after the return, bound %2 ms")
                                                .arg(f.allGoodAfterReturn == std::numeric_limits<Micros>::max()
                                                             ? -1
                                                             : f.allGoodAfterReturn / Ms)
                                                .arg(every / Ms));
        }
        // A prompt device that missed its first request, read in blocks of more than one kind:
        // a block of another kind shows it does not work through a queue, and none waits long.
        if (s.name == QLatin1String("firstlost")) {
            QSet<QPair<int, int>> kinds;
            for (const BlockSetup &block : s.blocks)
                kinds.insert({ block.function, block.count });
            const double bound = 6.0 * s.timeout + s.blocks.first().period / Ms;
            if (kinds.size() > 1 && f.refresh().second > bound)
                failures.append(where + QStringLiteral("a block unread for %1 ms, bound %2 ms").arg(f.refresh().second, 0, 'f', 0).arg(bound, 0, 'f', 0));
        }
        // A device that fails the same way every time is not stormed: one that never answers
        // gets one send a time-out at most, one that refuses every read one send a poll.
        if (s.name == QLatin1String("deaf")) {
            const qint64 most = s.duration / (s.timeout * Ms) + 1;
            if (f.sends > most)
                failures.append(where + QStringLiteral("%1 sends to a device that never answers, at most %2").arg(f.sends).arg(most));
        }
        if (s.name == QLatin1String("refusing")) {
            // While it is not plugged in, one send a time-out.
            qint64 polls = s.silentTo > 0 ? s.silentTo / (s.timeout * Ms) + 1 : 0;
            for (const BlockSetup &block : s.blocks)
                polls += block.period > 0 ? s.duration / block.period + 1 : 1;
            if (f.sends > polls)
                failures.append(where + QStringLiteral("%1 sends to a device that refuses every read, %2 polls").arg(f.sends).arg(polls));
        }
        if (s.silentTo < 0 || s.silentFrom <= 0)
            continue;
        if (s.stalls > 0) {
            // A busy machine reads the first answer back up to 800 ms late.
            if (f.firstGoodAfterReturn < 0 || f.firstGoodAfterReturn > 2 * s.timeout * Ms + 800 * Ms)
                failures.append(where + QStringLiteral("read again %1 ms after the return").arg(f.firstGoodAfterReturn / Ms));
            continue;
        }
        // Told in queue order no later than one request at a time would tell it.
        const Figures qt = run(s, RuleKind::Qt);
        const auto order = [](QList<Micros> told) {
            for (Micros &at : told) {
                if (at < 0)
                    at = std::numeric_limits<Micros>::max();
            }
            std::sort(told.begin(), told.end());
            return told;
        };
        const QList<Micros> ours = order(f.told);
        const QList<Micros> theirs = order(qt.told);
        for (int k = 0; k < theirs.size(); ++k) {
            if (theirs.at(k) < s.silentTo && ours.at(k) > theirs.at(k) + s.timeout * Ms) {
                failures.append(where + QStringLiteral("block %1 told after %2 ms of silence, one at a time: %3 ms")
                                                .arg(k + 1)
                                                .arg(ours.at(k) == std::numeric_limits<Micros>::max()
                                                             ? -1
                                                             : (ours.at(k) - s.silentFrom) / Ms)
                                                .arg((theirs.at(k) - s.silentFrom) / Ms));
                break;
            }
        }
        if (f.firstGoodAfterReturn < 0 || f.firstGoodAfterReturn > 2 * s.timeout * Ms)
            failures.append(where + QStringLiteral("read again %1 ms after the return").arg(f.firstGoodAfterReturn / Ms));
    }
    qInfo("%d scenarios of %s in %lld ms", seeds, qPrintable(kind), clock.elapsed());
    // QUORVEL_RTUSIM_LIST lists every scenario that fails.
    if (qEnvironmentVariableIsSet("QUORVEL_RTUSIM_LIST")) {
        for (const QString &failure : std::as_const(failures))
            std::printf("  %s\n", qPrintable(failure));
    }
    QVERIFY2(failures.isEmpty(), qPrintable(QStringLiteral("%1 of %2 scenarios fail, among them:\n  %3")
                                                    .arg(failures.size())
                                                    .arg(seeds)
                                                    .arg(failures.mid(0, 6).join(QLatin1String("\n  ")))));
}

// The table of figures beside the models of other rules; printed when QUORVEL_RTUSIM_FIGURES
// is set (it runs every scenario four times).
void tst_RtuLineSim::figures()
{
    if (!qEnvironmentVariableIsSet("QUORVEL_RTUSIM_FIGURES"))
        QSKIP("set QUORVEL_RTUSIM_FIGURES for the table");
    const int seeds = seedsPerKind();
    const RuleKind rules[] = { RuleKind::Ours, RuleKind::Before, RuleKind::LastRound, RuleKind::Qt };
    std::printf("| class | rule | refresh mean / longest (s) | requests/min | silence told, last block (s) | "
                "read again after return, first / all (s) | misplaced values (this build: within its limit) | longest request (s) |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const QString &kind : scenarioKinds()) {
        for (RuleKind rule : rules) {
            double refresh = 0;
            double longest = 0;
            double perMinute = 0;
            double told = 0;
            int toldRuns = 0;
            double back = 0;
            double backAll = 0;
            int backRuns = 0;
            qint64 misplaced = 0;
            qint64 violations = 0;
            double longestRequest = 0;
            int refreshRuns = 0;
            for (int seed = 1; seed <= seeds; ++seed) {
                const Scenario s = scenario(kind, quint64(seed));
                const Figures f = run(s, rule);
                const auto [mean, most] = f.refresh();
                if (mean > 0) {
                    refresh += mean;
                    longest = std::max(longest, most);
                    ++refreshRuns;
                }
                perMinute += f.sends * 60.0 * Sec / double(f.duration);
                misplaced += f.misplacedValues;
                violations += f.violations;
                longestRequest = std::max(longestRequest, double(f.longestRequest) / Sec);
                if (s.silentFrom > 0) {
                    Micros last = -1;
                    for (Micros at : f.told)
                        last = std::max(last, at);
                    if (last >= 0) {
                        told += double(last - s.silentFrom) / Sec;
                        ++toldRuns;
                    }
                }
                // Silences after so many answers: each one whose blocks were all told before
                // the return, and each return read again.
                for (const auto &[from, to] : f.quiet) {
                    bool all = true;
                    Micros last = -1;
                    for (const QList<Micros> &failed : f.failed) {
                        const auto at = std::find_if(failed.cbegin(), failed.cend(), [from = from](Micros t) { return t >= from; });
                        if (at == failed.cend() || *at >= to) {
                            all = false;
                            break;
                        }
                        last = std::max(last, *at);
                    }
                    if (all && last >= 0) {
                        told += double(last - from) / Sec;
                        ++toldRuns;
                    }
                    Micros first = -1;
                    Micros every = -1;
                    for (const QList<Micros> &good : f.good) {
                        const auto at = std::find_if(good.cbegin(), good.cend(), [to = to](Micros t) { return t >= to; });
                        const Micros again = at == good.cend() ? s.duration : *at;
                        first = first < 0 ? again : std::min(first, again);
                        every = std::max(every, again);
                    }
                    if (first >= 0 && to + 10 * Sec <= s.duration) {
                        back += double(first - to) / Sec;
                        backAll += double(every - to) / Sec;
                        ++backRuns;
                    }
                }
                if (s.silentTo >= 0 && f.firstGoodAfterReturn >= 0) {
                    back += double(f.firstGoodAfterReturn) / Sec;
                    backAll += f.allGoodAfterReturn == std::numeric_limits<Micros>::max()
                            ? double(s.duration - s.silentTo) / Sec
                            : double(f.allGoodAfterReturn) / Sec;
                    ++backRuns;
                }
            }
            const QString silence = toldRuns ? QString::number(told / toldRuns, 'f', 1) : QStringLiteral("-");
            const QString again = backRuns ? QStringLiteral("%1 / %2")
                                                     .arg(back / backRuns, 0, 'f', 2)
                                                     .arg(backAll / backRuns, 0, 'f', 2)
                                           : QStringLiteral("-");
            const QString placed = rule == RuleKind::Ours ? QStringLiteral("%1 (%2)").arg(misplaced).arg(violations)
                                                          : QString::number(misplaced);
            std::printf("| %s | %s | %s | %.0f | %s | %s | %s | %.0f |\n", qPrintable(kind), ruleName(rule),
                        refreshRuns ? qPrintable(QStringLiteral("%1 / %2")
                                                         .arg(refresh / refreshRuns / 1000, 0, 'f', 2)
                                                         .arg(longest / 1000, 0, 'f', 1))
                                    : "-",
                        perMinute / seeds, qPrintable(silence), qPrintable(again), qPrintable(placed), longestRequest);
            std::fflush(stdout);
        }
    }
}

void tst_RtuLineSim::busyClock_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("low"); // µs the clock moves at every reading, drawn
    QTest::addColumn<int>("high");
    QTest::newRow("115200, 0.1 ms a reading") << 115200 << 100 << 100;
    QTest::newRow("9600, 0.1 ms a reading") << 9600 << 100 << 100;
    QTest::newRow("115200, 0.7 ms a reading") << 115200 << 700 << 700;
    QTest::newRow("115200, up to 2 ms a reading") << 115200 << 0 << 2000;
    QTest::newRow("9600, up to 2 ms a reading") << 9600 << 0 << 2000;
}

// A prompt device polled in two blocks every second by a thread whose clock moves on at every
// reading: whatever falls due between two readings, the line never goes to sleep with a
// request waiting. Every block is read every second or so to the end.
void tst_RtuLineSim::busyClock()
{
    QFETCH(int, baud);
    QFETCH(int, low);
    QFETCH(int, high);
    for (quint64 seed = 1; seed <= 8; ++seed) {
        Scenario s;
        s.name = QStringLiteral("prompt");
        s.seed = seed;
        s.baud = baud;
        s.timeout = transportTimeout(baud);
        s.duration = 60 * Sec;
        s.readingLow = low;
        s.readingHigh = high;
        s.devices = { DeviceSetup() };
        s.noisePerSecond = seed % 2 ? 0.2 : 0;
        s.blocks = { { 12, 0, 32, 3, Sec }, { 12, 100, 16, 4, Sec } };
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        for (int b = 0; b < f.good.size(); ++b) {
            const QList<Micros> &good = f.good.at(b);
            const Micros last = good.isEmpty() ? 0 : good.last();
            QVERIFY2(good.size() >= 50 && last > s.duration - 3 * Sec,
                     qPrintable(QStringLiteral("seed %1: block %2 read %3 times, last at %4 ms")
                                        .arg(seed).arg(b).arg(good.size()).arg(last / Ms)));
            QVERIFY2(f.refresh(b, b).second < 3000, qPrintable(QStringLiteral("seed %1: block %2 unread for %3 ms")
                                                                       .arg(seed).arg(b).arg(f.refresh(b, b).second)));
        }
    }
}

namespace {
// A line as its shell drives it, on a clock of its own.
struct DrivenLine
{
    QModbusRtuLine line;
    qint64 now = 0;
    DrivenLine()
    {
        line.setOpen(true);
        line.setInterFrameDelay(2);
    }
    // The next thing the line does, as its shell wakes for it.
    QModbusRtuLine::Action next()
    {
        for (;;) {
            const QModbusRtuLine::Step step = line.step(now);
            if (step.action.kind != QModbusRtuLine::Action::None || step.wakeAt < 0)
                return step.action;
            now = step.wakeAt;
        }
    }
};

// Blocks of two registers of one server, each of the one shape: block n at 10 n. The line runs
// till a moment, each thing done when it falls due; every answer is checked against its
// request's block.
struct Blocks
{
    DrivenLine driven;
    QModbusRtuLine &line = driven.line;
    qint64 &now = driven.now;
    int timeout = 1008;
    QHash<QModbusRtuLine::Id, char> blockOf;
    QList<QPair<qint64, QByteArray>> sent;
    QList<char> answered;
    QHash<QModbusRtuLine::Id, qint64> ended; // answered or failed, when
    QSet<QModbusRtuLine::Id> failed;
    QStringList wrong;

    static QModbusRequest read(char block)
    {
        return QModbusRequest(QModbusRequest::ReadHoldingRegisters, quint16(10 * block), quint16(2));
    }
    void answer(char block)
    {
        line.arrived(QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters, '\x04' + QByteArray(4, block))), now);
    }
    QModbusRtuLine::Id enqueue(char block, int sends = 4)
    {
        const QModbusRtuLine::Id id = line.enqueue(1, read(block), timeout, sends, now);
        blockOf.insert(id, block);
        return id;
    }
    void runTill(qint64 at)
    {
        for (;;) {
            const QModbusRtuLine::Step step = line.step(now);
            const QModbusRtuLine::Action &action = step.action;
            if (action.kind == QModbusRtuLine::Action::Send) {
                sent.append({ now, action.adu });
                line.written(action.adu.size(), now);
            } else if (action.kind == QModbusRtuLine::Action::Fail) {
                ended.insert(action.id, now);
                failed.insert(action.id);
            } else if (action.kind == QModbusRtuLine::Action::Answer) {
                ended.insert(action.id, now);
                answered.append(blockOf.value(action.id));
                if (action.response.data().mid(1) != QByteArray(4, blockOf.value(action.id)))
                    wrong.append(QStringLiteral("block %1 got the answer %2 at %3 ms")
                                         .arg(int(blockOf.value(action.id)))
                                         .arg(QString::fromLatin1(action.response.data().toHex()))
                                         .arg(now));
            } else if (action.kind == QModbusRtuLine::Action::None) {
                if (step.wakeAt < 0 || step.wakeAt > at)
                    break;
                now = step.wakeAt;
            }
        }
        now = at;
    }
    // The latest send of a block at or after `from`; -1 for none.
    qint64 sentAt(char block, qint64 from) const
    {
        qint64 at = -1;
        for (const auto &[when, adu] : sent) {
            if (when >= from && adu == QModbusRtu::wrapAdu(1, read(block)))
                at = when;
        }
        return at;
    }
    // A request of `block` that is not answered: its first send, and the send after its
    // time-out (-1 where none went); `behind` (0 for none) waits behind it meanwhile.
    QPair<qint64, qint64> missed(char block, int sends, char behind = 0)
    {
        enqueue(block, sends);
        runTill(now + 2);
        const qint64 first = sentAt(block, now);
        if (behind)
            enqueue(behind);
        runTill(first + timeout + 10);
        return { first, sentAt(block, first + 1) };
    }
    QString wrongs() const { return wrong.join(QLatin1String("; ")); }
    // What the device does with a send: answers it so many ms after it, or this.
    enum Fate { Lost = -1, Garbled = -2, Foreign = -3 };
    // Every block polled once a second, its next request queued at the first whole second after
    // the last one ended, each of `sends` sends; the device answers the first eight sends 10 ms
    // after each (it answers in time), then as `fates` say in turn, then 10 ms after each, till
    // `till`. Garbled: its answer at once with a broken CRC; Foreign: at once a frame of it that
    // fits no request (a function the line never asked). What went wrong: a request whose last
    // send was answered clean that did not get that answer as it came, or one queued after the
    // last send `fates` tell of that did not end within a time-out; empty where none.
    QString poll(const QList<char> &blocks, const QList<int> &fates, int sends, qint64 till)
    {
        QHash<char, QModbusRtuLine::Id> pending;
        QHash<char, qint64> due;
        QHash<QModbusRtuLine::Id, qint64> queued;
        QHash<QModbusRtuLine::Id, qint64> cleanAt; // its latest send's clean answer came then; -1 none
        QList<QPair<qint64, QByteArray>> frames;   // what comes, when
        const qint64 start = now;
        const int prompt = 8;
        qint64 scripted = -1; // the last send the fates tell of
        qsizetype handled = sent.size();
        int told = 0;
        while (now < till) {
            for (char block : blocks) {
                if (!pending.value(block) && now >= due.value(block, start)) {
                    const QModbusRtuLine::Id id = enqueue(block, sends);
                    pending.insert(block, id);
                    queued.insert(id, now);
                }
            }
            for (auto frame = frames.begin(); frame != frames.end();) {
                if (frame->first > now) {
                    ++frame;
                    continue;
                }
                line.arrived(frame->second, now);
                frame = frames.erase(frame);
            }
            runTill(now + 1);
            for (; handled < sent.size(); ++handled, ++told) {
                const auto &[at, adu] = sent.at(handled);
                const int fate = told < prompt ? 10 : fates.value(told - prompt, 10);
                if (told - prompt == fates.size() - 1)
                    scripted = at;
                const char block = char(quint8(adu.at(3)) / 10);
                QByteArray frame = QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters,
                                                                          '\x04' + QByteArray(4, block)));
                if (fate == Garbled)
                    frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
                else if (fate == Foreign)
                    frame = QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadInputRegisters,
                                                                   QByteArray::fromHex("020001")));
                if (fate != Lost)
                    frames.append({ at + qMax(fate, 10), frame });
                cleanAt.insert(pending.value(block), fate >= 0 ? at + fate : -1);
            }
            for (char block : blocks) {
                const QModbusRtuLine::Id id = pending.value(block);
                if (id && ended.contains(id)) {
                    pending.insert(block, 0);
                    due.insert(block, start + (ended.value(id) - start) / 1000 * 1000 + 1000);
                }
            }
        }
        if (scripted < 0)
            return QStringLiteral("the device never heard the last send its fates tell of");
        QList<QModbusRtuLine::Id> ids = queued.keys();
        std::sort(ids.begin(), ids.end());
        for (QModbusRtuLine::Id id : std::as_const(ids)) {
            const qint64 clean = cleanAt.value(id, -1);
            const qint64 end = ended.value(id, -1);
            const char block = blockOf.value(id);
            // Handed over as it is read: within a few ms.
            if (clean >= 0 && (end < 0 || failed.contains(id) || end > clean + 5))
                return QStringLiteral("block %1 answered at %2 ms, its request ended at %3 ms%4")
                        .arg(int(block)).arg(clean).arg(end).arg(failed.contains(id) ? QStringLiteral(", failed") : QString());
            if (queued.value(id) > scripted && (end < 0 || end - queued.value(id) > timeout))
                return QStringLiteral("block %1 queued at %2 ms, ended at %3 ms").arg(int(block)).arg(queued.value(id)).arg(end);
        }
        return QString();
    }
    // In time, about half a second late, block 1 and block 2 in turn.
    void inTime(int polls, int late = 532)
    {
        for (int i = 0; i < polls; ++i) {
            enqueue(char(1 + i % 2));
            runTill(now + late);
            answer(char(1 + i % 2));
            runTill(now + 200);
        }
    }
};
} // namespace

// A page closes while a device plugged in gives its first answer: the reply of the request on
// the line is gone just as that answer, in step with it, calls for a probe. The probe goes.
void tst_RtuLineSim::probeAfterReplyGone()
{
    DrivenLine driven;
    QModbusRtuLine &line = driven.line;
    qint64 &now = driven.now;
    const auto next = [&] { return driven.next(); };
    const auto read = [](int address) { return QModbusRequest(QModbusRequest::ReadHoldingRegisters, quint16(address), quint16(2)); };
    const QModbusRtuLine::Id first = line.enqueue(1, read(0), 1000, 2, now);
    for (int send = 0; send < 2; ++send) {
        const QModbusRtuLine::Action action = next();
        QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
        line.written(action.adu.size(), ++now);
    }
    QModbusRtuLine::Action action = next();
    QCOMPARE(action.kind, QModbusRtuLine::Action::Fail);
    QCOMPARE(action.id, first);
    const QModbusRtuLine::Id gone = line.enqueue(1, read(10), 1000, 2, now);
    action = next();
    QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
    QCOMPARE(action.id, gone);
    line.written(action.adu.size(), ++now);
    const QModbusRtuLine::Id probe = line.enqueue(1, read(20), 1000, 2, ++now);
    // Of the request on the line, or of the first one's sends, late: none gets it.
    now += 2;
    line.arrived(QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters, QByteArray::fromHex("0400010002"))), now);
    const qint64 answered = now;
    // The thread gets the processor back only past the rest; the page closed meanwhile. The
    // probe goes at once: a line that still held the gone request would sleep past its span.
    now += 5;
    line.cancel(gone);
    const qint64 resumed = now;
    for (action = next(); action.kind != QModbusRtuLine::Action::Send; action = next())
        QCOMPARE(action.kind, QModbusRtuLine::Action::Note);
    QCOMPARE(action.id, probe);
    QCOMPARE(now, resumed);
    QVERIFY(now - answered < 100);
}

// A prompt device plugged in while polled, read in two blocks of one shape: its answer in step
// with the request on the line may be the other block's, sent while it was silent, and goes to
// none. The probe goes at once, though a request of another shape is ready: the line held till
// the time-out would let the probe's span pass, and every answer of either block would go to
// none again.
void tst_RtuLineSim::probeWhileHeld()
{
    DrivenLine driven;
    QModbusRtuLine &line = driven.line;
    qint64 &now = driven.now;
    const auto next = [&] { return driven.next(); };
    const auto read = [](int address, int count) {
        return QModbusRequest(QModbusRequest::ReadHoldingRegisters, quint16(address), quint16(count));
    };
    const auto answer = [&](int count) {
        line.arrived(QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters,
                                                            char(2 * count) + QByteArray(2 * count, '\x07'))),
                     now);
    };
    // The request sent is answered 5 ms on; what the line does next, past its notes.
    qint64 answered = 0;
    const auto answeredSoon = [&](const QModbusRtuLine::Action &sent, int count) {
        line.written(sent.adu.size(), ++now);
        now += 5;
        answer(count);
        answered = now;
        QModbusRtuLine::Action action = next();
        while (action.kind == QModbusRtuLine::Action::Note)
            action = next();
        return action;
    };
    // Silent: the first block's request goes twice unanswered and fails.
    const QModbusRtuLine::Id silent = line.enqueue(1, read(0, 1), 1000, 2, now);
    for (int send = 0; send < 2; ++send) {
        const QModbusRtuLine::Action action = next();
        QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
        QCOMPARE(action.id, silent);
        line.written(action.adu.size(), ++now);
    }
    QModbusRtuLine::Action action = next();
    QCOMPARE(action.kind, QModbusRtuLine::Action::Fail);
    // Plugged in: a block of another shape is answered at once.
    const QModbusRtuLine::Id other = line.enqueue(1, read(50, 3), 1000, 2, now);
    const QModbusRtuLine::Id second = line.enqueue(1, read(256, 1), 1000, 2, now);
    const QModbusRtuLine::Id ready = line.enqueue(1, read(100, 5), 1000, 2, now);
    action = next();
    QCOMPARE(action.id, other);
    action = answeredSoon(action, 3);
    QCOMPARE(action.kind, QModbusRtuLine::Action::Answer);
    QCOMPARE(action.id, other);
    // The other block of the silent one's shape, answered at once: either's, dropped.
    action = next();
    QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
    QCOMPARE(action.id, second);
    action = answeredSoon(action, 1);
    QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
    QCOMPARE(action.id, second);
    QVERIFY2(now - answered < 100, qPrintable(QStringLiteral("the probe went %1 ms after the answer").arg(now - answered)));
    action = answeredSoon(action, 1);
    QCOMPARE(action.kind, QModbusRtuLine::Action::Answer);
    QCOMPARE(action.id, second);
    action = next();
    QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
    QCOMPARE(action.id, ready);
}

void tst_RtuLineSim::lateAfterResend_data()
{
    QTest::addColumn<int>("before"); // ms: how late it answered in time
    QTest::addColumn<int>("late");
    // The first send's answer comes 0.83 s after the resend: later than in time after it.
    QTest::newRow("0.53 s, then 1.84 s late") << 532 << 1840;
    // 0.49 s to 0.19 s after it: in time, but later than the device ever answered, not in step
    // with the resend.
    QTest::newRow("10 ms, then 1.5 s late") << 10 << 1500;
    QTest::newRow("10 ms, then 1.4 s late") << 10 << 1400;
    QTest::newRow("10 ms, then 1.2 s late") << 10 << 1200;
}

// A device that answered in time turns late: its answer to a request's first send comes after
// the resend went, and the resend's own answer comes as late after the resend, just within the
// window of the next block of the same length sent behind the first answer. That answer goes
// to none: neither block gets the other's values.
void tst_RtuLineSim::lateAfterResend()
{
    QFETCH(int, before);
    QFETCH(int, late);
    Blocks blocks;
    qint64 &now = blocks.now;
    const int timeout = blocks.timeout;
    blocks.inTime(8, before);
    QCOMPARE(blocks.answered.size(), 8);
    QCOMPARE(blocks.line.answerWait(1, timeout), timeout);
    // Block 1 is not answered within the time-out and goes again; block 2 waits behind it.
    const auto [first, resent] = blocks.missed(1, 4, 2);
    QVERIFY(first >= 0);
    QVERIFY2(resent > first, "block 1 did not go again");
    // The device turned late: the first send's answer comes after the resend, the resend's as
    // late after it.
    blocks.runTill(first + late);
    blocks.answer(1);
    blocks.runTill(resent + late - 5);
    blocks.answer(1);
    blocks.runTill(now + 2);
    QVERIFY2(blocks.wrong.isEmpty(), qPrintable(blocks.wrongs()));
    // Block 2's own answer, as late, is block 2's.
    const qint64 second = blocks.sentAt(2, first);
    QVERIFY(second > first);
    blocks.runTill(second + late);
    blocks.answer(2);
    blocks.runTill(now + 2000);
    QVERIFY2(blocks.wrong.isEmpty(), qPrintable(blocks.wrongs()));
    QCOMPARE(blocks.answered.size(), 10);
    QCOMPARE(blocks.answered.constLast(), char(2));
}

// A device in time gave one answer later than every window, taken as that of the block's first
// send, whose resend stays open. The other block's answer then comes at the very end of its
// window, and a busy machine reads it 2 ms past it, before the line acts on the time-out: it is
// its own send's, still on the line, not the resend's long past.
void tst_RtuLineSim::answerReadAtItsTimeout()
{
    Blocks blocks;
    qint64 &now = blocks.now;
    const int timeout = blocks.timeout;
    blocks.inTime(8);
    QCOMPARE(blocks.line.answerWait(1, timeout), timeout);
    const auto [first, resent] = blocks.missed(2, 2);
    QVERIFY2(resent > first, "block 2 did not go again");
    blocks.runTill(resent + 1231);
    blocks.answer(2);
    // Block 1 goes once the resend is no longer awaited as the device's queue.
    blocks.enqueue(1);
    blocks.runTill(now + timeout + timeout / 2);
    const qint64 own = blocks.sentAt(1, resent);
    QVERIFY2(own > resent && now - own < timeout, "block 1 did not go");
    blocks.enqueue(2);
    blocks.runTill(own + timeout - 1);
    blocks.now = own + timeout + 1;
    blocks.answer(1);
    blocks.runTill(now + 2);
    QVERIFY2(blocks.wrong.isEmpty(), qPrintable(blocks.wrongs()));
    // It may be the resend's, which the device may still work through: none gets it, and block
    // 1 goes again, answered in time.
    blocks.runTill(now + timeout);
    const qint64 again = blocks.sentAt(1, own + 1);
    QVERIFY2(again > own, "block 1 did not go again");
    blocks.runTill(again + 532);
    blocks.answer(1);
    blocks.runTill(now + 2);
    QVERIFY2(blocks.wrong.isEmpty(), qPrintable(blocks.wrongs()));
    QCOMPARE(blocks.answered.size(), 9);
    QCOMPARE(blocks.answered.constLast(), char(1));
}

// A device that answered 3 s late, then in time for a while, then 0.9 s late: once it answers
// in time, its window starts at the send, as slow answers long past say nothing of how soon it
// answers now; so its later answers are seen for what they are, and the line waits for them.
void tst_RtuLineSim::backInTimeAfterLate()
{
    DrivenLine driven;
    QModbusRtuLine &line = driven.line;
    qint64 &now = driven.now;
    const QModbusRequest read(QModbusRequest::ReadHoldingRegisters, quint16(0), quint16(2));
    const QByteArray answer = QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters,
                                                                     QByteArray::fromHex("0400010002")));
    // One request answered `late` after its send; what the line does then, till it rests.
    const auto poll = [&](qint64 late) {
        line.enqueue(1, read, 1000, 1, now);
        QModbusRtuLine::Action action = driven.next();
        QCOMPARE(action.kind, QModbusRtuLine::Action::Send);
        line.written(action.adu.size(), ++now);
        now += late;
        line.arrived(answer, now);
        while (driven.next().kind != QModbusRtuLine::Action::None) { }
        now += 500;
    };
    for (int i = 0; i < 4; ++i)
        poll(3000);
    QVERIFY2(line.answerWindow(1, 1000).first > 2000, "the late answers were not learned");
    for (int i = 0; i < 20; ++i)
        poll(10);
    QCOMPARE(line.answerWait(1, 1000), 1000);
    QCOMPARE(line.answerWindow(1, 1000).first, 0);
    for (int i = 0; i < 8; ++i)
        poll(900);
    QVERIFY2(line.answerWait(1, 1000) > 1000, qPrintable(QStringLiteral("answers 0.9 s late, awaited %1 ms").arg(line.answerWait(1, 1000))));
}

void tst_RtuLineSim::heldAnswerKeepsItsTime_data()
{
    QTest::addColumn<QList<int>>("before"); // ms after its send each answer to one block came
    QTest::addColumn<int>("late");          // ... the answer then held for the other block's send
    QTest::addColumn<int>("soonest");       // how soon an answer is awaited after it
    QTest::addColumn<int>("wait");          // ... and how long
    // Eight of its eleven answers came in time: one more would have it judged in time. The held
    // one came 1 s late: still awaited as late.
    QTest::newRow("late, not counted in time") << QList<int> { 10, 10, 10, 2000, 2000, 10, 10, 10, 10, 10 } << 1000
                                               << 0 << 4500;
    // 1.6 s after its send, sooner than any before: it may have been the first block's, 4.1 s
    // after that one's send, so it does not tell how soon the device answers.
    QTest::newRow("not told exactly") << QList<int> { 2000, 2000, 2000, 2000, 5000, 2000 } << 1600 << 1500 << 10000;
}

// A device answers one block's sends, some later than awaited, so that the line is unsure of it;
// then the other block of that shape, once: that answer fits as well the window of the first
// block's latest send, so it may be that one's again, and is held. Nothing else comes, so it
// is its own send's: as late after that send as it came, not as of when it was let go, and
// not exactly.
void tst_RtuLineSim::heldAnswerKeepsItsTime()
{
    QFETCH(QList<int>, before);
    QFETCH(int, late);
    QFETCH(int, soonest);
    QFETCH(int, wait);
    DrivenLine driven;
    QModbusRtuLine &line = driven.line;
    qint64 &now = driven.now;
    const QByteArray answer = QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters,
                                                                     QByteArray::fromHex("0400010002")));
    // A request of the block at `address`, answered `after` ms after its send; how it ends,
    // past its notes, and how long after the answer came.
    struct Polled
    {
        QModbusRtuLine::Id id = 0;
        QModbusRtuLine::Action end;
        qint64 held = 0;
    };
    const auto poll = [&](int address, int after) {
        Polled polled;
        polled.id = line.enqueue(1, QModbusRequest(QModbusRequest::ReadHoldingRegisters, quint16(address), quint16(2)),
                                 1000, 1, now);
        const QModbusRtuLine::Action sent = driven.next();
        if (sent.kind != QModbusRtuLine::Action::Send || sent.id != polled.id)
            return polled;
        line.written(sent.adu.size(), ++now);
        now += after;
        line.arrived(answer, now);
        const qint64 came = now;
        do
            polled.end = driven.next();
        while (polled.end.kind == QModbusRtuLine::Action::Note);
        polled.held = now - came;
        now += 500;
        return polled;
    };
    for (int after : std::as_const(before)) {
        const Polled polled = poll(0, after);
        QVERIFY2(polled.end.kind != QModbusRtuLine::Action::None, qPrintable(QStringLiteral("a poll %1 ms late did not end").arg(after)));
    }
    const Polled other = poll(10, late);
    QCOMPARE(other.end.kind, QModbusRtuLine::Action::Answer);
    QCOMPARE(other.end.id, other.id);
    QVERIFY2(other.held >= 500, qPrintable(QStringLiteral("handed %1 ms after it came: not held").arg(other.held)));
    QCOMPARE(line.answerWindow(1, 1000).first, soonest);
    QCOMPARE(line.answerWait(1, 1000), wait);
}

void tst_RtuLineSim::slowSpell_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<QString>("shape"); // of its three blocks: all one, each its own, two of one;
                                        // " beside": a prompt device polled beside it
    QTest::addColumn<int>("late");      // ms, during the spell
    QTest::addColumn<int>("from");      // s
    QTest::addColumn<int>("spell");     // s
    QTest::addColumn<bool>("inTurn");
    QTest::addColumn<int>("deafAfter"); // ms after the spell it misses what it hears for 300 ms; -1 never
    QTest::addColumn<QString>("fault"); // where the line does not let go yet: why
    // Slow from the start, long enough for the line to learn it late, then prompt; a request
    // it misses as its pace is being learned anew goes again. Answered at once, its resend's
    // answer seems the first send's, later than ever; the answers in time after it seem owed to
    // the sends before theirs, till a probe shows the device answers in time again.
    QTest::newRow("9600, one shape, 2 s late from the start, one missed") << 9600 << "same" << 2000 << 0 << 90 << false << 1500 << QString();
    QTest::newRow("115200, one shape, 2 s late from the start, one missed") << 115200 << "same" << 2000 << 0 << 90 << false << 1500 << QString();
    QTest::newRow("9600, one shape, 5 s late in turn, one missed") << 9600 << "same" << 5000 << 0 << 60 << true << 2000 << QString();
    QTest::newRow("9600, three shapes, 8 s late in turn from the start") << 9600 << "different" << 8000 << 0 << 90 << true << -1 << QString();
    QTest::newRow("115200, three shapes, 8 s late in turn from the start") << 115200 << "different" << 8000 << 0 << 90 << true << -1 << QString();
    QTest::newRow("9600, two shapes, 8 s late in turn for 15 s") << 9600 << "mixed" << 8000 << 0 << 15 << true << -1 << QString();
    QTest::newRow("115200, three shapes, 5 s late for 15 s, one missed") << 115200 << "different" << 5000 << 0 << 15 << false << 1000 << QString();
    // Slow for a few answers while it was known to answer in time.
    QTest::newRow("9600, one shape, 8 s late for 5 s") << 9600 << "same" << 8000 << 20 << 5 << false << -1 << QString();
    QTest::newRow("115200, two shapes, 3 s late in turn for 10 s, one missed") << 115200 << "mixed" << 3000 << 20 << 10 << true << 1000 << QString();
    // Known in time, then 2 s late for half a minute: its first answers at once again come
    // sooner than the window learned, and must not be taken for sends it no longer owes.
    QTest::newRow("9600, two shapes, 2 s late for 30 s") << 9600 << "mixed" << 2000 << 20 << 30 << false << -1 << QString();
    // As above, beside a prompt device read while it is slow: its first answers at once again
    // come clean, not run into the other's exchanges.
    QTest::newRow("9600, two shapes, 2 s late for 30 s, beside") << 9600 << "mixed beside" << 2000 << 20 << 30 << false << -1 << QString();
    QTest::newRow("9600, three shapes, 3 s late in turn for 30 s, beside") << 9600 << "different beside" << 3000 << 20 << 30 << true << -1 << QString();
    QTest::newRow("115200, two shapes, 2 s late for 30 s, one missed, beside") << 115200 << "mixed beside" << 2000 << 20 << 30 << false << 1000 << QString();
    QTest::newRow("9600, two shapes, 2 s late for 30 s, one missed") << 9600 << "mixed" << 2000 << 20 << 30 << false << 1000 << QString();
    QTest::newRow("115200, two shapes, 2 s late for 30 s, one missed") << 115200 << "mixed" << 2000 << 20 << 30 << false << 1000 << QString();
    // A lateness learned long in the spell (a resend run into by a late answer may teach twice
    // the device's) lingers after it until most answers of the kind came in time, and an answer
    // lost meanwhile waits out its window.
    const QString lingers = QStringLiteral("a window learned long in the spell lingers after it: a lost answer waits it out");
    QTest::newRow("9600, one shape, 2 s late for 30 s, one missed") << 9600 << "same" << 2000 << 20 << 30 << false << 1000 << lingers;
    QTest::newRow("57600, two shapes, 1.5 s late for 30 s") << 57600 << "mixed" << 1500 << 20 << 30 << false << -1 << QString();
    QTest::newRow("38400, two shapes, 3 s late for 30 s") << 38400 << "mixed" << 3000 << 20 << 30 << false << -1 << QString();
    QTest::newRow("115200, two shapes, 1.5 s late for 30 s, one missed") << 115200 << "mixed" << 1500 << 20 << 30 << false << 1000 << QString();
    // Turned a little later than a time-out: the first send's answer comes in time after the
    // resend, later than the device answered before.
    QTest::newRow("9600, one shape, 1.5 s late for 30 s") << 9600 << "same" << 1500 << 20 << 30 << false << -1 << QString();
}

// A device slow for a spell (seconds late), then prompt again, polled in three blocks every
// second by a thread whose clock moves on at every reading, with a little noise on the line:
// once it answers in time again, whatever the line learned of it while it was slow lets go.
// From 20 s after its last slow answer on, every block is read at every poll or the next,
// and no value is misplaced.
void tst_RtuLineSim::slowSpell()
{
    QFETCH(int, baud);
    QFETCH(QString, shape);
    QFETCH(int, late);
    QFETCH(int, from);
    QFETCH(int, spell);
    QFETCH(bool, inTurn);
    QFETCH(int, deafAfter);
    QFETCH(QString, fault);
    QString held; // the first time the line did not let go
    // A known fault is shown by the first seed it shows in.
    const quint64 seeds = fault.isEmpty() ? 4 : 16;
    for (quint64 seed = 1; seed <= seeds && held.isEmpty(); ++seed) {
        Scenario s = busyLine(QStringLiteral("spell"), seed, baud);
        DeviceSetup device;
        device.inTurn = inTurn;
        const Micros over = Micros(from + spell) * Sec;
        device.spells = { { from * Sec, over, late * Ms } };
        if (deafAfter >= 0)
            device.silent = { { over + deafAfter * Ms, over + deafAfter * Ms + 300 * Ms } };
        s.devices = { device };
        if (shape.startsWith(QLatin1String("same")))
            s.blocks = { { 12, 0, 32, 3, Sec }, { 12, 32, 32, 3, Sec }, { 12, 64, 32, 3, Sec } };
        else if (shape.startsWith(QLatin1String("different")))
            s.blocks = { { 12, 0, 32, 3, Sec }, { 12, 100, 16, 3, Sec }, { 12, 200, 8, 4, Sec } };
        else
            s.blocks = { { 12, 0, 32, 3, Sec }, { 12, 32, 32, 3, Sec }, { 12, 200, 8, 4, Sec } };
        // A prompt device beside it, polled as well.
        if (shape.endsWith(QLatin1String(" beside"))) {
            DeviceSetup prompt;
            prompt.address = 13;
            s.devices.append(prompt);
            s.blocks += { { 13, 0, 40, 3, Sec }, { 13, 64, 2, 4, Sec } };
        }
        // An answer late in turn holds up those behind it: the spell is over once its last one came.
        s.duration = over + 240 * Sec;
        const Figures f = run(s, RuleKind::Ours);
        if (!f.problems.isEmpty()) {
            held = QStringLiteral("seed %1: %2").arg(seed).arg(f.problems.join(QLatin1String("; ")));
            continue;
        }
        const Micros free = std::max(over, f.spellOver);
        QVERIFY2(free + 120 * Sec < s.duration, "the device is slow to the end");
        const Micros settled = free + 20 * Sec;
        // A poll lost to noise, and a time-out or two.
        const Micros pace = 2 * Sec + 2 * s.timeout * Ms;
        held = firstGap(s, f, settled, pace, free, QStringLiteral("the device was prompt again"));
        // Its last slow answer itself may be misplaced: it came outside its window.
        if (held.isEmpty() && f.lastMisplacedFrame > free)
            held = QStringLiteral("seed %1: a value misplaced %2 ms after the device was prompt again")
                           .arg(seed).arg((f.lastMisplacedFrame - free) / Ms);
    }
    const QByteArray why = fault.toUtf8();
    if (!fault.isEmpty())
        QEXPECT_FAIL("", why.constData(), Abort);
    QVERIFY2(held.isEmpty(), qPrintable(held));
}

void tst_RtuLineSim::turnsLateBeforeOtherLength_data()
{
    QTest::addColumn<quint64>("seed");
    QTest::newRow("seed 5") << quint64(5);
    QTest::newRow("seed 9") << quint64(9);
}

// A device known in time turns 1.9 s late for half a minute, read in blocks of 32, 32 and 16
// registers at 9600 baud on a busy thread. Each block's first send is answered after its resend;
// behind the second block's answer goes the block of another length, so the second block's
// resend's own answer falls in no window. It goes to none, as the first block's does: once the
// first turn is told, no block takes another's values.
void tst_RtuLineSim::turnsLateBeforeOtherLength()
{
    QFETCH(quint64, seed);
    const Figures f = turnedLateForASpell(seed, 1900 * Ms, { 12, 64, 16, 4, Sec });
    QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
    QVERIFY2(f.misplacedValues <= 32, qPrintable(QStringLiteral("%1 values misplaced").arg(f.misplacedValues)));
}

// A device known in time turns 1.2 s late for half a minute, read in three blocks of one length
// at 9600 baud on a busy thread. Its answer to a resend, as late after it as the first send's
// answer came after that one, comes as the next block's request goes, and is read after it:
// at once after that request, as far as the line can tell. It is the resend's own, and goes to
// none; taken for that request's, it would leave the line a send behind the device, each
// answer within its window.
void tst_RtuLineSim::answerReadAsNextWent()
{
    const Figures f = turnedLateForASpell(51, 1200 * Ms, { 12, 64, 32, 3, Sec });
    QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
    QCOMPARE(f.violations, 0);
}

void tst_RtuLineSim::turnsLateInTurn_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("blocks");
    QTest::addColumn<bool>("oneShape"); // all of one shape: an answer fits every block's sends
    QTest::addColumn<int>("late");      // ms
    QTest::addColumn<bool>("noise");
    QTest::newRow("9600, two blocks, 8 s late") << 9600 << 2 << false << 8000 << true;
    QTest::newRow("9600, three blocks, 7 s late") << 9600 << 3 << false << 7000 << true;
    QTest::newRow("9600, three blocks of one shape, 8 s late") << 9600 << 3 << true << 8000 << true;
    QTest::newRow("115200, two blocks, 8.7 s late") << 115200 << 2 << false << 8700 << true;
    QTest::newRow("115200, three blocks, 6 s late") << 115200 << 3 << false << 6000 << true;
    QTest::newRow("115200, two blocks of one shape, 9 s late") << 115200 << 2 << true << 9000 << true;
    QTest::newRow("9600, three blocks of one shape, 8 s late, no noise") << 9600 << 3 << true << 8000 << false;
    QTest::newRow("115200, two blocks of one shape, 9 s late, no noise") << 115200 << 2 << true << 9000 << false;
}

// A device in time for a while turns seconds late, answering in turn, and stays so, polled in
// blocks every second by a thread whose clock moves on at every reading, with a little noise
// on the line (or none). Its late answers land in the windows of later sends, in time; taken
// for theirs, the line would go on sending as to a device in time, the device's backlog
// growing with every send. Once it has worked through what it heard before its first late
// answer, each block is read within a round of its answers (and a resend where one is lost to
// noise), and no value is misplaced after its second late answer.
void tst_RtuLineSim::turnsLateInTurn()
{
    QFETCH(int, baud);
    QFETCH(int, blocks);
    QFETCH(bool, oneShape);
    QFETCH(int, late);
    QFETCH(bool, noise);
    QString outOfStep; // the first time the line was out of step
    for (quint64 seed = 1; seed <= 4 && outOfStep.isEmpty(); ++seed) {
        Scenario s = busyLine(QStringLiteral("turn"), seed, baud);
        if (!noise)
            s.noisePerSecond = 0;
        DeviceSetup device;
        device.inTurn = true;
        const Micros turn = 20 * Sec;
        // Till its second late answer comes, a lateness after its first, the line sends as to a
        // device in time: what the device heard meanwhile it works through first, each answer a
        // lateness after the one before. A round: every block once, each answer a lateness and a
        // time-out's noise after the one before.
        const Micros lateness = late * Ms;
        const Micros backlog = (2 * lateness / (s.timeout * Ms) + 3) * lateness;
        const Micros round = blocks * (lateness + s.timeout * Ms);
        const Micros settled = turn + backlog + round;
        s.duration = settled + 120 * Sec;
        device.spells = { { turn, s.duration, lateness } };
        s.devices = { device };
        const QList<BlockSetup> shapes = oneShape
                ? QList<BlockSetup> { { 12, 0, 32, 3, Sec }, { 12, 32, 32, 3, Sec }, { 12, 64, 32, 3, Sec } }
                : QList<BlockSetup> { { 12, 0, 32, 3, Sec }, { 12, 100, 16, 3, Sec }, { 12, 200, 8, 4, Sec } };
        s.blocks = shapes.mid(0, blocks);
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        // An answer lost to noise: its window, and its resend's answer.
        const Micros pace = round + lateness + 2 * s.timeout * Ms;
        outOfStep = firstGap(s, f, settled, pace, turn, QStringLiteral("the turn"));
        // Its first late answer may be taken for a later send's, of a block of its shape: it fits
        // that one's window. Not one after its second.
        const Micros told = turn + 2 * lateness + 2 * s.timeout * Ms;
        if (outOfStep.isEmpty() && f.lastMisplaced >= told)
            outOfStep = QStringLiteral("seed %1: a value misplaced %2 ms after the turn").arg(seed).arg((f.lastMisplaced - turn) / Ms);
        // On a quiet line, once it has answered the last of what it heard while it owed
        // answers, the line is in step: every block read within a round, answers of one shape
        // it could not tell apart while it worked through them included.
        QVERIFY2(f.caughtUp > turn && f.caughtUp < settled, "the device held no backlog, or worked through it late");
        if (outOfStep.isEmpty() && !noise)
            outOfStep = firstGap(s, f, f.caughtUp, round, f.caughtUp, QStringLiteral("it worked through what it heard"));
    }
    QVERIFY2(outOfStep.isEmpty(), qPrintable(outOfStep));
}

void tst_RtuLineSim::lateShapeGarbled_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("slow");    // registers of the late reads
    QTest::addColumn<int>("quick");   // ... of those in time
    QTest::addColumn<int>("late");    // ms
    QTest::addColumn<bool>("beside"); // the two late blocks polled one after the other
    QTest::addColumn<QString>("fault"); // where a block is not read yet: why
    QTest::newRow("9600, 88 registers 4.3 s late, 113 in time") << 9600 << 88 << 113 << 4300 << false << QString();
    QTest::newRow("9600, 33 registers 3.3 s late, side by side") << 9600 << 33 << 58 << 3276 << true << QString();
    QTest::newRow("115200, 115 registers 3 s late, side by side") << 115200 << 115 << 117 << 3016 << true << QString();
    // Short frames at 115200 come clean, each as the line has sent the other late block: it
    // fits both, and is dropped, alike each time.
    QTest::newRow("115200, 92 registers 4.6 s late, 94 in time") << 115200 << 92 << 94 << 4590 << false << QString();
    QTest::newRow("19200, 80 registers 4.4 s late, 89 in time") << 19200 << 80 << 89 << 4369 << false << QString();
}

// A device that answers reads of one length seconds late, every time, and reads of another at
// once, polled in four blocks every second by a thread whose clock moves on at every reading,
// with a little noise on the line. Never heard late, the line awaits each late read a
// time-out; its answer comes as the line sends the next, a resend or another block's, and the
// two garble each other, every time alike; or, short on the wire, it comes clean just after
// the line sent the other late block, fits both and goes to none, every time alike. Every
// block is read from 30 s on at least once a round (each block a lateness twice and two
// time-outs), and no value is misplaced.
void tst_RtuLineSim::lateShapeGarbled()
{
    QFETCH(int, baud);
    QFETCH(int, slow);
    QFETCH(int, quick);
    QFETCH(int, late);
    QFETCH(bool, beside);
    QFETCH(QString, fault);
    QString unread; // the first block left unread for longer than a round
    for (quint64 seed = 1; seed <= 4 && unread.isEmpty(); ++seed) {
        Scenario s = busyLine(QStringLiteral("shape"), seed, baud);
        DeviceSetup device;
        device.lateByCount = { { slow, late * Ms }, { quick, 0 } };
        s.devices = { device };
        s.blocks = { { 12, 0, slow, 3, Sec }, { 12, 128, quick, 3, Sec }, { 12, 256, slow, 3, Sec }, { 12, 384, quick, 3, Sec } };
        if (beside)
            std::swap(s.blocks[1], s.blocks[2]);
        s.duration = 150 * Sec;
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        QCOMPARE(f.misplacedValues, 0);
        const Micros round = s.blocks.size() * (2 * late * Ms + 2 * s.timeout * Ms);
        unread = firstGap(s, f, 30 * Sec, round, 0, QStringLiteral("the start"));
    }
    const QByteArray why = fault.toUtf8();
    if (!fault.isEmpty())
        QEXPECT_FAIL("", why.constData(), Abort);
    QVERIFY2(unread.isEmpty(), qPrintable(unread));
}

void tst_RtuLineSim::lateBesidePrompt_data()
{
    QTest::addColumn<int>("count"); // registers of each of the late device's two blocks
    QTest::addColumn<int>("late");  // ms
    QTest::addColumn<bool>("inTurn");
    QTest::newRow("119 registers 2.5 s late in turn") << 119 << 2482 << true;
    QTest::newRow("119 registers 2.5 s late") << 119 << 2482 << false;
    QTest::newRow("32 registers 2.5 s late in turn") << 32 << 2500 << true;
}

// A device 2.5 s late beside a prompt one, each polled every second at 9600 baud (the prompt
// one in three blocks, the late one in two), by a thread whose clock moves on at every reading,
// with a little noise on the line. The late device's answers must not run into the prompt
// one's exchanges, garbled, alike each time: each of its blocks is read every 12 s at least,
// on the average, and the prompt device's blocks are still read every few seconds.
void tst_RtuLineSim::lateBesidePrompt()
{
    QFETCH(int, count);
    QFETCH(int, late);
    QFETCH(bool, inTurn);
    for (quint64 seed = 1; seed <= 8; ++seed) {
        Scenario s = busyLine(QStringLiteral("beside"), seed, 9600);
        DeviceSetup slow;
        slow.address = 13;
        slow.lateLow = slow.lateHigh = late * Ms;
        slow.inTurn = inTurn;
        s.devices = { DeviceSetup(), slow };
        s.blocks = { { 12, 0, 22, 3, Sec }, { 12, 128, 86, 3, Sec }, { 12, 256, 2, 4, Sec },
                     { 13, 0, count, 4, Sec }, { 13, 128, count, 3, Sec } };
        s.duration = 150 * Sec;
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        QCOMPARE(f.misplacedValues, 0);
        const Micros settled = 30 * Sec;
        for (int b = 0; b < f.good.size(); ++b) {
            const bool lateOne = s.blocks.at(b).server == slow.address;
            const auto reads = std::count_if(f.good.at(b).cbegin(), f.good.at(b).cend(), [&](Micros at) { return at > settled; });
            const qint64 least = (s.duration - settled) / (12 * Sec);
            QVERIFY2(!lateOne || reads >= least, qPrintable(QStringLiteral("seed %1: the late device's block %2 read %3 times "
                                                                             "from %4 ms on, at least %5")
                                                                  .arg(seed).arg(b).arg(reads).arg(settled / Ms).arg(least)));
        }
        // The prompt device's blocks: never unread for 5 s.
        Figures prompt = f;
        prompt.good.resize(3);
        const QString gap = firstGap(s, prompt, settled, 5 * Sec, 0, QStringLiteral("the start"));
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
    }
}

void tst_RtuLineSim::lateFromTheStart_data()
{
    QTest::addColumn<int>("blocks"); // of 32 registers each, one after the other: of one shape
    QTest::newRow("9600, two blocks, 9.5 s late, a tenth of its answers lost") << 2;
    QTest::newRow("9600, three blocks, 9.5 s late, a tenth of its answers lost") << 3;
}

// A device late in turn from the start, read in blocks of one shape on a line with a little
// noise, that loses a tenth of its answers. Some of its late answers land in later sends'
// windows and are taken for theirs, and a request of it is given up now and then: it may seem
// a device in time that turned late. It did not, and owes nothing: no request waits for more
// than a dozen of its latenesses and time-outs (a few answers lost in a row, each resent).
void tst_RtuLineSim::lateFromTheStart()
{
    QFETCH(int, blocks);
    for (quint64 seed = 1; seed <= 4; ++seed) {
        Scenario s = busyLine(QStringLiteral("latestart"), seed, 9600);
        s.duration = 300 * Sec;
        DeviceSetup device;
        device.inTurn = true;
        device.lateLow = device.lateHigh = 9500 * Ms;
        device.lostAnswers = 0.1;
        s.devices = { device };
        for (int b = 0; b < blocks; ++b)
            s.blocks.append({ 12, 32 * b, 32, 3, Sec });
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        const Micros bound = 12 * (device.lateLow + s.timeout * Ms);
        QVERIFY2(f.longestRequest <= bound, qPrintable(QStringLiteral("seed %1: a request waited %2 ms, bound %3 ms")
                                                               .arg(seed).arg(f.longestRequest / Ms).arg(bound / Ms)));
    }
}

void tst_RtuLineSim::hiccupInTime_data()
{
    QTest::addColumn<QList<char>>("blocks");
    QTest::addColumn<int>("sends");     // each request's at most
    QTest::addColumn<QList<int>>("fates"); // what the device does with each send after it is known in time
    const int lost = Blocks::Lost;
    const int garbled = Blocks::Garbled;
    // Missed twice, answered at once on the third send: no request was given up. Its next
    // answer a busy machine reads 0.7 s late, as late after that one as that one came after the
    // first send missed: a device that turned late in turn would so answer.
    QTest::newRow("one block, missed twice, the next answer read late") << QList<char> { 1 } << 4
                                                                       << QList<int> { lost, lost, 10, 700 };
    // As above, after a request given up while it was heard: a frame of it, though of nothing
    // the line asked, came after its last send. That request ended no silence.
    QTest::newRow("one block, given up right after a frame of it, then missed twice")
            << QList<char> { 1 } << 4 << QList<int> { lost, lost, lost, Blocks::Foreign, lost, lost, 10, 700 };
    // Sent once each (no resends): block 1 is given up after its one send, block 2 goes behind
    // it and is answered at once, a time-out after block 1's send; block 1's next answer, read
    // 0.3 s late by a busy machine, comes about as late after that. No device turned late: the
    // first answer came within two time-outs of the send missed.
    QTest::newRow("two blocks, one send each, one missed") << QList<char> { 1, 2 } << 1 << QList<int> { lost, 10, 300 };
    // Block 1 given up, block 2 answered at once behind it, four time-outs after block 1's first
    // send; block 1's next clean answer (read 0.3 s late) comes about as late after that, but
    // its sends before were answered garbled at once: it answers what it is sent, in time.
    QTest::newRow("two blocks, one given up, the next answered garbled")
            << QList<char> { 1, 2 } << 4 << QList<int> { lost, lost, lost, lost, 10, garbled, garbled, garbled, 300 };
}

// A device in time, polled a block or two once a second, has a hiccup: sends missed, an answer
// read late, garbled. Taken for one that turned late in turn, the line would hold its next
// requests for answers it no longer owes, or drop the answers it gives. Every clean answer to
// a request's latest send is that request's as it comes, every request queued after the
// hiccup ends within a time-out, and no value is misplaced.
void tst_RtuLineSim::hiccupInTime()
{
    QFETCH(QList<char>, blocks);
    QFETCH(int, sends);
    QFETCH(QList<int>, fates);
    Blocks line;
    const QString held = line.poll(blocks, fates, sends, 40000);
    QVERIFY2(line.wrong.isEmpty(), qPrintable(line.wrongs()));
    QVERIFY2(held.isEmpty(), qPrintable(held));
}

// A device in time misses a request, answers the next at once (it may have turned late: the
// line waits for its next answer to tell), then is unplugged for hours while ten blocks are
// polled, each request sent four times and polled again once it failed: what the line keeps of
// the sends since the device was last heard stays bounded. From the 2000th send to the 12000th
// (three hours at a second a send) the heap in use grows by less than 64 KiB; kept whole,
// those sends would take more than a megabyte.
// Two devices at one address answer each request at once, on top of each other: every
// answer comes garbled. The machine is busy as the first comes, and reads it only after its
// request's time-out. Read so late it seems later than every window, but it ran into no send:
// it teaches no lateness, and the request goes again at each time-out and is given up after
// its four sends, as with any device whose answers come garbled.
void tst_RtuLineSim::garbledReadLate()
{
    Blocks b;
    const auto garbled = [&] {
        QByteArray frame = QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters, '\x04' + QByteArray(4, 1)));
        frame[frame.size() - 1] = char(frame.at(frame.size() - 1) ^ 0x5A);
        b.line.arrived(frame, b.now);
    };
    const QModbusRtuLine::Id id = b.enqueue(1);
    b.runTill(b.now + 2);
    const qint64 first = b.sentAt(1, 0);
    QVERIFY(first >= 0);
    // Busy: nothing runs till 300 ms past the time-out; the answer that came at once is read then.
    const qint64 stall = 300;
    b.now = first + b.timeout + stall;
    garbled();
    qint64 last = first;
    while (!b.ended.contains(id) && b.now < first + 60 * b.timeout) {
        b.runTill(b.now + 1);
        const qint64 at = b.sentAt(1, last + 1);
        if (at > last) {
            last = at;
            b.runTill(at + 10);
            garbled();
        }
    }
    QVERIFY2(b.failed.contains(id), "the request was not given up");
    const qint64 bound = first + 4 * b.timeout + stall + 50;
    QVERIFY2(b.ended.value(id) <= bound, qPrintable(QStringLiteral("given up at %1 ms after its first send, bound %2 ms")
                                                        .arg(b.ended.value(id) - first)
                                                        .arg(bound - first)));
}

void tst_RtuLineSim::answersTwice_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("late"); // ms
    QTest::addColumn<int>("blocks");
    QTest::newRow("9600, at once, 8 blocks") << 9600 << 0 << 8;
    QTest::newRow("19200, at once, 3 blocks") << 19200 << 0 << 3;
    QTest::newRow("9600, 2.5 s late, 8 blocks") << 9600 << 2500 << 8;
    QTest::newRow("19200, 2.5 s late, 8 blocks") << 19200 << 2550 << 8;
    QTest::newRow("9600, 1 s late, 2 blocks") << 9600 << 1019 << 2;
    QTest::newRow("115200, 1 s late, 2 blocks") << 115200 << 1000 << 2;
}

// A device that sends every answer twice, the copy right behind the first, within the line's
// rest: a request sent then runs into the copy, garbled, and the device does not hear it; so
// does a resend into a late answer. Once every block was read, each is read at the pace the
// device allows, one at a time: its lateness and two answers on the wire, and a time-out now
// and then, not a time-out or more every block.
void tst_RtuLineSim::answersTwice()
{
    QFETCH(int, baud);
    QFETCH(int, late);
    QFETCH(int, blocks);
    for (quint64 seed = 1; seed <= 4; ++seed) {
        Scenario s = busyLine(QStringLiteral("answerstwice"), seed, baud);
        // Read at once: a copy read late, after the next send went, is outside the limit.
        s.readingHigh = 0;
        s.duration = 120 * Sec;
        DeviceSetup device;
        device.twice = 1.0;
        device.twiceGapHigh = 2 * 11 * Sec / baud;
        device.lateLow = device.lateHigh = late * Ms;
        s.devices = { device };
        for (int b = 0; b < blocks; ++b)
            s.blocks.append({ 12, 32 * b, 32, 3, Sec });
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        QCOMPARE(f.misplacedValues, 0);
        Micros allRead = 0;
        for (int b = 0; b < f.good.size(); ++b) {
            QVERIFY2(!f.good.at(b).isEmpty(), qPrintable(QStringLiteral("seed %1: block %2 never read").arg(seed).arg(b)));
            allRead = std::max(allRead, f.good.at(b).first());
        }
        const Micros wire = 2 * (5 + 64) * 11 * Sec / baud;
        const Micros pace = blocks * (late * Ms + wire + s.timeout * Ms / 4) + Sec + 2 * s.timeout * Ms;
        const QString gap = firstGap(s, f, allRead, pace, 0, QStringLiteral("the start"));
        QVERIFY2(gap.isEmpty(), qPrintable(gap));
    }
}

// A device that answered twice for a while, then once: the line rests for a copy after its
// answers while copies come, and lets go of that rest 16 answers after the last copy.
void tst_RtuLineSim::copiesLetGo()
{
    Blocks b;
    b.line.setByteTime(11 * 1000000 / 9600);
    const qint64 copyTime = 9 * 11 * 1000 / 9600; // an answer of two registers, ms
    const auto untilSent = [&] {
        const qsizetype before = b.sent.size();
        while (b.sent.size() == before && b.now < 60000)
            b.runTill(b.now + 1);
        return b.sent.size() > before ? b.sent.last().first : -1;
    };
    QList<qint64> rests; // from the latest frame heard to the next send
    qint64 heard = 0;
    for (int i = 0; i < 30; ++i) {
        const char block = char(1 + i % 2);
        b.enqueue(block);
        const qint64 at = untilSent();
        QVERIFY2(at >= 0, qPrintable(QStringLiteral("request %1 never sent").arg(i)));
        rests.append(at - heard);
        b.runTill(at + 10);
        b.answer(block);
        if (i < 5) {
            b.runTill(b.now + copyTime);
            b.answer(block);
        }
        heard = b.now;
    }
    b.runTill(b.now + 1);
    QVERIFY2(b.wrong.isEmpty(), qPrintable(b.wrong.join(QLatin1String("; "))));
    QCOMPARE(b.answered.size(), 30);
    // Copies came lately: the next request waits till one would be over.
    QVERIFY2(rests.at(6) >= copyTime, qPrintable(QStringLiteral("sent %1 ms after an answer, a copy takes %2 ms")
                                                         .arg(rests.at(6)).arg(copyTime)));
    // 16 answers on, none: the line rests as after any frame.
    QVERIFY2(rests.last() <= 3, qPrintable(QStringLiteral("still sent %1 ms after an answer").arg(rests.last())));
}

void tst_RtuLineSim::owedLetGo_data()
{
    QTest::addColumn<bool>("garbled"); // what it says meanwhile: garbled, or clean but of no request
    QTest::newRow("it talks clean") << false;
    QTest::newRow("it talks garbled") << true;
}

// A device answering at once turns 5 s late, in turn: its second late answer shows it, and
// what went to it since the first of its silence is awaited as it works through it. This one
// then answers none of them, but goes on talking every half second without end (another
// master polling it, a broken one). What it owes is awaited while it talks, the n-th no
// longer than n waits after the turn: the line lets go, gives its requests up, and sends again.
void tst_RtuLineSim::owedLetGo()
{
    QFETCH(bool, garbled);
    Blocks b;
    for (int i = 0; i < 8; ++i) {
        const char block = char(1 + i % 2);
        b.enqueue(block);
        b.runTill(b.now + 10);
        b.answer(block);
        b.runTill(b.now + 500);
    }
    QVERIFY2(b.wrong.isEmpty() && b.answered.size() == 8, "not read while it answered at once");
    // In turn, 5 s after the later of its request and its answer before.
    const qint64 late = 5000;
    const qint64 silenceFrom = b.now;
    const QHash<char, QModbusRtuLine::Id> pending = { { 1, b.enqueue(1) }, { 2, b.enqueue(2) } };
    qint64 nextAnswer = -1;
    qsizetype heard = b.sent.size();
    int lateAnswers = 0;
    while (lateAnswers < 2) {
        b.runTill(b.now + 1);
        if (nextAnswer < 0 && heard < b.sent.size())
            nextAnswer = b.sent.at(heard).first + late;
        if (nextAnswer >= 0 && b.now >= nextAnswer) {
            b.answer(char(quint8(b.sent.at(heard).second.at(3)) / 10));
            ++lateAnswers;
            ++heard;
            nextAnswer = heard < b.sent.size() ? qMax(b.sent.at(heard).first, b.now) + late : -1;
        }
    }
    const qint64 turn = b.now;
    // What went since the first of the silence, but the two answered: owed.
    const qsizetype owed = b.sent.size() - heard;
    QVERIFY2(owed >= 2, "nothing owed at the turn");
    QByteArray talk = garbled ? QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters, '\x04' + QByteArray(4, 9)))
                              : QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadInputRegisters, QByteArray::fromHex("020001")));
    if (garbled)
        talk[talk.size() - 1] = char(talk.at(talk.size() - 1) ^ 0x5A);
    // The n-th owed, the one the turn's answer took the first, awaited n waits at most (the
    // longest an answer is awaited, ten time-outs), and a time-out to spare.
    const qint64 bound = turn + (owed + 1) * 10 * b.timeout + b.timeout;
    // Polled on: a block's next request queued as the one before ends.
    QHash<char, QModbusRtuLine::Id> polled = pending;
    const qsizetype sentAtTurn = b.sent.size();
    while (b.now < bound + 60000 && (!b.ended.contains(pending.value(1)) || !b.ended.contains(pending.value(2))
                                     || b.sent.size() == sentAtTurn)) {
        b.runTill(b.now + 500);
        b.line.arrived(talk, b.now);
        for (char block : { 1, 2 }) {
            if (b.ended.contains(polled.value(block)))
                polled.insert(block, b.enqueue(block));
        }
    }
    for (char block : { 1, 2 }) {
        const QModbusRtuLine::Id id = pending.value(block);
        QVERIFY2(b.ended.contains(id) && b.ended.value(id) <= bound,
                 qPrintable(QStringLiteral("block %1's request, queued %2 ms before the turn, %3; %4 sends owed, bound %5 ms after it")
                                    .arg(int(block)).arg(turn - silenceFrom)
                                    .arg(b.ended.contains(id) ? QStringLiteral("ended %1 ms after it").arg(b.ended.value(id) - turn)
                                                              : QStringLiteral("never ended"))
                                    .arg(owed).arg(bound - turn)));
    }
    QVERIFY2(b.sent.size() > sentAtTurn && b.sent.at(sentAtTurn).first <= bound,
             qPrintable(QStringLiteral("nothing sent in %1 ms after the turn").arg(b.now - turn)));
}

void tst_RtuLineSim::deepQueue_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("late");      // ms
    QTest::addColumn<bool>("oneShape"); // the first two blocks of one shape: their answers look alike
    QTest::newRow("115200, 9 s late, two of one shape") << 115200 << 8957 << true;
    QTest::newRow("115200, 9.5 s late") << 115200 << 9500 << false;
    QTest::newRow("9600, 9 s late, two of one shape") << 9600 << 9000 << true;
    QTest::newRow("19200, 8.5 s late, two of one shape") << 19200 << 8500 << true;
    QTest::newRow("9600, 8.5 s late") << 9600 << 8500 << false;
    QTest::newRow("115200, 7.5 s late, two of one shape") << 115200 << 7500 << true;
}

// A device seconds late from the start, answering in turn, polled in three blocks every
// second, with a little noise: before its first answer comes, the line has sent it a request a
// time-out, and it works through them all, each answer a lateness after the one before. Every
// block is read once it has, and then at its pace: a block an answer each, one at a time. No
// value goes under another block's name.
void tst_RtuLineSim::deepQueue()
{
    QFETCH(int, baud);
    QFETCH(int, late);
    QFETCH(bool, oneShape);
    for (quint64 seed = 1; seed <= 4; ++seed) {
        Scenario s = busyLine(QStringLiteral("deepqueue"), seed, baud);
        s.duration = 300 * Sec;
        DeviceSetup device;
        device.inTurn = true;
        device.lateLow = device.lateHigh = late * Ms;
        s.devices = { device };
        s.blocks = { { 12, 0, 32, 3, Sec }, { 12, oneShape ? 32 : 100, oneShape ? 32 : 16, 3, Sec }, { 12, 64, 20, 3, Sec } };
        const Figures f = run(s, RuleKind::Ours);
        QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
        QCOMPARE(f.misplacedValues, 0);
        // What went before its first answer, a request a time-out, each a lateness; then a round.
        const Micros lateness = late * Ms;
        const Micros timeout = s.timeout * Ms;
        const Micros workedThrough = (lateness / timeout + 2) * lateness + 3 * (lateness + timeout);
        for (int b = 0; b < f.good.size(); ++b) {
            const Micros first = f.good.at(b).isEmpty() ? -1 : f.good.at(b).first();
            QVERIFY2(first >= 0 && first <= workedThrough,
                     qPrintable(QStringLiteral("seed %1: block %2 first read at %3 ms, bound %4 ms")
                                        .arg(seed).arg(b).arg(first / Ms).arg(workedThrough / Ms)));
        }
        const double round = 3 * (late + s.timeout / 4) + 2 * s.timeout;
        QVERIFY2(f.refresh().first <= round, qPrintable(QStringLiteral("seed %1: each block read every %2 ms, a round %3 ms")
                                                                .arg(seed).arg(f.refresh().first, 0, 'f', 0).arg(round, 0, 'f', 0)));
    }
}

// A device 3.1 s late in turn beside a prompt one, read in blocks of two kinds: the resend of
// its first block ran into its first late answer and went unheard. That send, queued at its
// first answer, holds its kind no longer once the device answers one sent after it: in turn, it
// was not heard. (A drawn scenario: its block of that kind is unread for 42 s else.)
void tst_RtuLineSim::queueAfterLaterAnswer()
{
    const Scenario s = scenario(QStringLiteral("servers"), 519);
    const Figures f = run(s, RuleKind::Ours);
    QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
    QCOMPARE(f.misplacedValues, 0);
    QVERIFY2(f.refresh().second <= 20000, qPrintable(QStringLiteral("a block unread for %1 ms").arg(f.refresh().second, 0, 'f', 0)));
}

// A device that answers reads of one length four time-outs and a little late, of another at
// once, never heard clean before: each late answer to what went before lands inside the answer
// to the other block, both garbled, as the resends went a time-out apart and the late answers
// come so. Drawn scenarios; in that step no block is read at all.
void tst_RtuLineSim::lateLengthMeetsOther_data()
{
    QTest::addColumn<int>("seed");
    QTest::newRow("19200, the late length first") << 81;
    QTest::newRow("19200, the late length second") << 369;
    QTest::newRow("9600, a busy machine") << 665;
    QTest::newRow("115200") << 2049;
}

void tst_RtuLineSim::lateLengthMeetsOther()
{
    Scenario s;
    Figures f;
    const QString wrong = runDrawn(QStringLiteral("shapes"), &s, &f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    for (int b = 0; b < f.good.size(); ++b) {
        const Micros first = f.good.at(b).isEmpty() ? -1 : f.good.at(b).first();
        QVERIFY2(first >= 0 && first <= 60 * Sec,
                 qPrintable(QStringLiteral("block %1 first read at %2 ms").arg(b).arg(first < 0 ? -1 : first / Ms)));
    }
    QVERIFY2(f.refresh().second <= 30000, qPrintable(QStringLiteral("a block unread for %1 ms").arg(f.refresh().second, 0, 'f', 0)));
}

// Devices about nine to ten time-outs late in turn, whose answers now and then come in time
// after the latest send by chance: each of those still shows the device at work on what it was
// sent, and what went before stays awaited; else the next requests went while it was, and its
// answers went to them.
void tst_RtuLineSim::answersInStepKeepTheQueue_data()
{
    QTest::addColumn<int>("seed");
    QTest::newRow("9600, three blocks, 10.7 s late") << 3111;
    QTest::newRow("9600, three blocks, 10.5 s late, a busy machine") << 7493;
    QTest::newRow("19200, two blocks, 10.2 s late, a busy machine") << 475;
    QTest::newRow("9600, three blocks, 9.6 s late, a busy machine") << 17;
    QTest::newRow("115200, three blocks, 8.7 s late, a busy machine") << 84;
}

void tst_RtuLineSim::answersInStepKeepTheQueue()
{
    Scenario s;
    Figures f;
    const QString wrong = runDrawn(QStringLiteral("late"), &s, &f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    for (int b = 0; b < f.good.size(); ++b)
        QVERIFY2(!f.good.at(b).isEmpty(), qPrintable(QStringLiteral("block %1 never read").arg(b)));
}

// A device plugged in while polled. One that refuses every read at once: a refusal fits every
// read of its function, so each of its first answers fits several requests and goes to none.
// One in step with the reads, and a read right behind it answered at once, show it answers in
// time: what went before it listened was lost, and each read ends with its refusal. On a busy
// machine that reads such a probe's answer late, though in time, the device is probed again,
// as often as that happens, till one is read at once.
void tst_RtuLineSim::readSoonOncePluggedIn_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("seed");
    const QString refusing = QStringLiteral("refusing");
    QTest::newRow("refusing, 115200, four blocks") << refusing << 14;
    QTest::newRow("refusing, 9600, seven blocks") << refusing << 90;
    QTest::newRow("refusing, 19200, eight blocks, a busy machine") << refusing << 123;
    QTest::newRow("refusing, 9600, three blocks") << refusing << 224;
    QTest::newRow("refusing, 9600, five blocks, a busy machine, probes read late") << refusing << 611;
    QTest::newRow("answering, 115200, two blocks, a busy machine, probes read late") << QStringLiteral("plugged") << 7364;
    // Its first refusal fits what went before it listened, as a late answer would: what went
    // after is queued behind those. Its next, read late, is in step all the same.
    QTest::newRow("refusing, 19200, three blocks, a busy machine, the second answer read late") << refusing << 4851;
    QTest::newRow("refusing, 19200, six blocks, a busy machine, the second answer read late") << refusing << 1240;
}

void tst_RtuLineSim::readSoonOncePluggedIn()
{
    QFETCH(QString, kind);
    Scenario s;
    Figures f;
    const QString wrong = runDrawn(kind, &s, &f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(s.silentTo > 0);
    QVERIFY2(f.longestRequest <= 8 * s.timeout * Ms,
             qPrintable(QStringLiteral("a read took %1 ms to end").arg(f.longestRequest / Ms)));
}

// A probe read late by a busy machine once, early on, does not keep the line from probing the
// device again: each of its refusals fits two reads, and only a probe behind the request on the
// line tells which. Unprobed, every poll of those two reads is dropped till they are given up.
void tst_RtuLineSim::probedAgainOnceInStep_data()
{
    QTest::addColumn<int>("seed");
    QTest::newRow("9600, five blocks, a busy machine") << 611;
}

void tst_RtuLineSim::probedAgainOnceInStep()
{
    Scenario s;
    Figures f;
    const QString wrong = runDrawn(QStringLiteral("refusing"), &s, &f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QVERIFY(s.stalls > 0);
    const Micros period = s.blocks.first().period;
    QVERIFY2(f.refresh().first <= 1.5 * period / Ms,
             qPrintable(QStringLiteral("each block read every %1 ms, polled every %2 ms")
                                .arg(f.refresh().first, 0, 'f', 0).arg(period / Ms)));
}

// A device plugged in while polled in two blocks of two kinds: its first answer, of one kind,
// seems a late one to a read sent while it was silent. A probe of the other kind, answered at
// once, shows it answers in time, and that the lateness its first answer seemed to show was not
// its own: no answer of it was sure yet. Both blocks are read at every poll from then on.
void tst_RtuLineSim::everyPollOncePluggedIn_data()
{
    QTest::addColumn<int>("seed");
    QTest::newRow("19200") << 1524;
    QTest::newRow("19200, another draw") << 5954;
    QTest::newRow("19200, a busy machine") << 1304;
}

void tst_RtuLineSim::everyPollOncePluggedIn()
{
    Scenario s;
    Figures f;
    const QString wrong = runDrawn(QStringLiteral("plugged"), &s, &f);
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    QCOMPARE(s.blocks.size(), 2);
    const Micros period = s.blocks.first().period;
    QVERIFY2(f.refresh().second <= 1.5 * period / Ms,
             qPrintable(QStringLiteral("a block unread for %1 ms, polled every %2 ms")
                                .arg(f.refresh().second, 0, 'f', 0).arg(period / Ms)));
}

// Known fault: a device late in turn whose lateness jumps, read in three blocks of one shape,
// may leave the line a send behind it for longer than the limit's 30 time-outs once its answers
// come within their windows: each goes to the next block's request.
void tst_RtuLineSim::jumpsInTurnBehind()
{
    const Scenario s = scenario(QStringLiteral("jumping"), 549);
    const Figures f = run(s, RuleKind::Ours);
    QVERIFY2(f.problems.isEmpty(), qPrintable(f.problems.join(QLatin1String("; "))));
    QCOMPARE(f.violations, 0);
    QEXPECT_FAIL("", "a device late in turn whose lateness jumps may leave the line a send behind it", Continue);
    QVERIFY2(f.longestDisplacement <= 30 * s.timeout * Ms,
             qPrintable(QStringLiteral("answers displaced one by another for %1 ms after the last one outside its window")
                                .arg(f.longestDisplacement / Ms)));
}

void tst_RtuLineSim::unpluggedForHours()
{
    const auto heapInUse = [] {
        if (__sanitizer_get_current_allocated_bytes)
            return qint64(__sanitizer_get_current_allocated_bytes());
        const struct mallinfo2 info = mallinfo2();
        return qint64(info.uordblks + info.hblkhd);
    };
    DrivenLine driven;
    QModbusRtuLine &line = driven.line;
    qint64 &now = driven.now;
    const auto read = [](int block) {
        return QModbusRequest(QModbusRequest::ReadHoldingRegisters, quint16(32 * block), quint16(32));
    };
    // Sent, answered 10 ms after each send, or not at all: how it ends.
    const auto poll = [&](bool answered) {
        line.enqueue(1, read(0), 1000, 4, now);
        for (;;) {
            const QModbusRtuLine::Action action = driven.next();
            if (action.kind != QModbusRtuLine::Action::Send)
                return action.kind;
            line.written(action.adu.size(), ++now);
            if (answered) {
                now += 10;
                line.arrived(QModbusRtu::wrapAdu(1, QModbusResponse(QModbusResponse::ReadHoldingRegisters,
                                                                    char(64) + QByteArray(64, '\x01'))),
                             now);
            }
        }
    };
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(poll(true), QModbusRtuLine::Action::Answer);
        now += 1000;
    }
    QCOMPARE(poll(false), QModbusRtuLine::Action::Fail);
    QCOMPARE(poll(true), QModbusRtuLine::Action::Answer);
    QModbusRtuLine::Action action;
    QHash<QModbusRtuLine::Id, int> blockOf;
    for (int block = 0; block < 10; ++block)
        blockOf.insert(line.enqueue(1, read(block), 1000, 4, now), block);
    int sends = 0;
    qint64 before = 0;
    while (sends < 12000) {
        action = driven.next();
        if (action.kind == QModbusRtuLine::Action::Send) {
            line.written(action.adu.size(), ++now);
            if (++sends == 2000)
                before = heapInUse();
        } else if (action.kind == QModbusRtuLine::Action::Fail) {
            const int block = blockOf.take(action.id);
            blockOf.insert(line.enqueue(1, read(block), 1000, 4, now), block);
        } else {
            QVERIFY2(action.kind == QModbusRtuLine::Action::Note,
                     qPrintable(QStringLiteral("the line stopped after %1 sends").arg(sends)));
        }
    }
    const qint64 grown = heapInUse() - before;
    QVERIFY2(grown < 64 * 1024,
             qPrintable(QStringLiteral("the heap grew by %1 bytes over 10000 sends to a device unplugged").arg(grown)));
}

QTEST_GUILESS_MAIN(tst_RtuLineSim)
#include "tst_rtulinesim.moc"
