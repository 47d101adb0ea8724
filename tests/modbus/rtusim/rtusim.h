#pragma once

// A serial line in virtual time: devices whose truth the simulation knows, on one RS485 line
// with a client that a rule of the line drives, polled as the Modbus transport polls. Every
// answer credited is checked against what the device holds for the request it was credited
// to; a misplaced one is checked against the rule's limit.

#include "rules.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

namespace RtuSim {

using Micros = qint64;
constexpr Micros Ms = 1000;
constexpr Micros Sec = 1000000;

struct DeviceSetup
{
    int address = 12;
    // A prompt device's time to answer.
    Micros answerLow = 2 * Ms;
    Micros answerHigh = 15 * Ms;
    // Added to it: drawn in [lateLow, lateHigh] for each answer, or every `jumpEvery` for all
    // answers until the next jump.
    Micros lateLow = 0;
    Micros lateHigh = 0;
    Micros jumpEvery = 0;
    // Lateness of reads of so many registers, in place of the above.
    QHash<int, Micros> lateByCount;
    // Late by `late` for what it hears from `from` until `to`, in place of all the above: a
    // device slow for a while (busy with a flash write, say), then as before.
    struct Spell
    {
        Micros from = 0;
        Micros to = 0;
        Micros late = 0;
    };
    QList<Spell> spells;
    // Answers in turn: each one its lateness after the later of its request and the answer
    // before it went out.
    bool inTurn = false;
    double lostRequests = 0;
    double lostAnswers = 0; // half of them garbled on the line, half never sent
    int answerEvery = 0;    // answers only every n-th request it hears
    double twice = 0;       // answers a second time, the gap drawn in [twiceGapLow, twiceGapHigh]
    Micros twiceGapLow = 0;
    Micros twiceGapHigh = 0;
    double strayBefore = 0; // a stray byte or two right before an answer
    QList<QPair<Micros, Micros>> silent; // hears nothing from .first until .second
    // Falls silent right after so many answers (counted from the start, or from its return
    // after the silence before), for so long: a device unplugged soon after a page opened.
    QList<QPair<int, Micros>> quietAfter;
    int registers = 1024;                // reads beyond are refused with exception 2
};

struct BlockSetup
{
    int server = 12;
    int start = 0;
    int count = 32;
    int function = 3;
    Micros period = Sec; // 0: read once
};

struct Scenario
{
    QString name;
    quint64 seed = 0;
    int baud = 9600;
    int timeout = 1000; // T, ms
    int retries = 3;
    Micros duration = 60 * Sec;
    QList<DeviceSetup> devices;
    QList<BlockSetup> blocks;
    double noisePerSecond = 0; // stray bytes on the line at random
    double stalls = 0;         // share of arrivals the client reads up to `stallMost` late (a busy machine)
    Micros stallMost = 800 * Ms;
    // A busy thread: every reading of the client's clock finds it moved on by so much, drawn.
    Micros readingLow = 0;
    Micros readingHigh = 0;
    // The time the devices fall silent and come back, for the figures; -1 if they never do.
    Micros silentFrom = -1;
    Micros silentTo = -1;
    // Where the class's answers all come within a stated limit of the rule (no answer comes
    // twice past the line's rest, no lateness jumps): misplacement is checked per answer anyway.
    bool mustBeClean = false;
};

struct Figures
{
    int sends = 0; // requests on the wire
    Micros duration = 0;
    QList<QList<Micros>> good; // per block: the times of its right answers
    QList<Micros> told;        // per block: its first failure at or after the silence, -1 none
    Micros firstGoodAfterReturn = -1;
    Micros allGoodAfterReturn = -1;
    QList<QPair<Micros, Micros>> quiet; // the silences after so many answers, as they fell
    QList<QList<Micros>> failed;        // per block: the times of its failures
    int misplacedValues = 0;
    int misplacedAnswers = 0;
    Micros lastMisplaced = -1;
    Micros lastMisplacedFrame = -1; // ... and when that answer began on the wire
    int violations = 0;      // misplaced answers that came within the rule's limit
    // The longest a line went on misplacing answers of its own windows, each taken for its
    // send by a misplaced one before it, after the last answer that came outside its own.
    Micros longestDisplacement = 0;
    Micros longestRequest = 0;
    Micros spellOver = -1; // the last answer to what a device heard in a slow spell went out
    Micros caughtUp = -1;  // a device in turn: its last answer to a request heard while it owed others
    int unendedRequests = 0; // requests still open at the end that waited beyond their bound
    QStringList problems;

    // Mean and longest time between a block's right answers, over all blocks, ms.
    QPair<double, double> refresh(int fromBlock = 0, int toBlock = -1) const;
};

Figures run(const Scenario &scenario, RuleKind rule);
extern bool trace; // every send, frame and reply to standard output

// A scenario of a class, drawn from the seed.
Scenario scenario(const QString &kind, quint64 seed);
QStringList scenarioKinds();

// T as the Modbus transport sets it: the device's 1000 ms and the wire time of the longest
// read at the baud rate.
int transportTimeout(int baud);

} // namespace RtuSim
