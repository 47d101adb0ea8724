#include "qmodbusrtuline.h"

#include "qmodbusclient_p.h"
#include "qmodbusdevice_p.h"
#include "qmodbusrtu_p.h"

#include <QLoggingCategory>
#include <QSet>

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>

// The rule. An RTU answer carries no transaction id: only its server, function and answer
// key (the byte count of a read, the echoed address of a write) tell which sends it could
// answer; requests of the same server, function and key are of one kind.
//
// In short: a server's pace is learned from its answers: in time (three in four within 3/4 of a
// time-out), or late as its last 16 answers were. Each send awaits its answer in a window of that
// pace: of a server in time, a time-out; else from its shortest lateness less half a time-out to
// its longest and half a time-out more (never heard: a time-out; 1 to 10 time-outs). A request
// goes, one at a time, once no send its answer could be taken for is awaited (of its kind; to a
// late server, any). Beside a late server's send, others go that end before its answer is due. A
// frame goes to a request only where every send it could answer is of its bytes; else to none
// (twice as late after a send passed over: a lateness learned). Of a server in time it answers the
// oldest awaited send of its kind; of a late one the oldest of its bytes. An answer later than
// every window, or a first one after sends unanswered, teaches the lateness from the oldest send it
// fits; its sends then awaited as a queue (two longest waits at most; at a first answer the n-th n,
// till one after is answered). A garbled one that ran into a send to it teaches the lateness (never
// heard: the queue too). A send its garbled burst ran into went unheard: closed where nothing else
// of it is awaited; to one never heard clean, none goes till a time-out after its last garbled
// frame. After a copy of an answer (or one a send ran into), its next 16 answers rest for a copy. A
// request right behind a first answer (of a kind; of a server never answered surely, any; or an
// owed one) at once, answered within a quarter of a time-out, shows what went before was lost, and
// its lateness is the kind's. A server silent ten time-outs was deaf. For 30 time-outs after a late
// server left a send unanswered, answered past every window, or gave a held answer's send another,
// an answer that fits as well a send of other bytes answered lately is held (the line may be a send
// behind) till the send's own would come. An answer of a kind in time, later after a resend than in
// time (or, one alike waiting, than the kind's latest by 1/16 of a time-out; or read as the next
// went), may be the first send's (it turned late): the next, as late after the resend, is the
// resend's: none gets it. One ending a silence with a request given up, two time-outs after its
// first send, and the next as late: it turned late, in turn; what went since is awaited. In full:
//
// - In time: a kind of request it has answered surely answers in time where three of its
//   latest answers in four came within three quarters of a time-out; a server does where, of
//   every kind it has answered, three answers in four (or all but one) did. One answer read
//   late by a busy machine makes neither slow.
// - Window: each send to a server that answers in time awaits its answer from the send to a
//   time-out after it: how soon it answered while it was slow says nothing of it now. To any
//   other, from its shortest lateness of late less half a time-out; to a server never heard it
//   ends a time-out after the send; else at its longest lateness of late and half a time-out
//   more (the last 16 answers; the longest doubled while there are fewer), at least a
//   time-out, at most ten. A device answers no sooner than it can, nor later than it has lately.
// - Sending: one request on the line at a time, held until answered or a time-out; the line
//   rests after every byte heard, and what came is read before anything goes: an answer read
//   before the line acts on the time-out, a 64th of a time-out past its window at most, is
//   still awaited (a busy machine reads late what came at the last moment). A request
//   goes, again or at all, once no send it could be taken for is awaited: of its kind, or any
//   to its server where that server does not answer in time (a late device may answer in
//   turn, each answer later than the last), but for those of another kind awaited only as the
//   server may work through a queue since its first answer: what goes behind them is awaited
//   as long as they are, from its own send. It goes again, or is given up, once its own last
//   send is no longer awaited and a time-out has passed. To a server never heard clean, none
//   goes till a time-out after its latest garbled frame: late answers to what went before,
//   a time-out apart as its resends went, would each garble the answer to the next request
//   alike. To a server that answers in time, what went of its bytes for a request given up,
//   and is no longer awaited, was lost.
//   Beside a late server (one heard, not in time): a request to it holds the line a quarter
//   of a time-out after it went whole (a device in time again answers sooner), and requests
//   to other servers go then, but none whose exchange, its bytes and a prompt answer on the
//   wire, would reach a send's due answer: from its soonest lateness of late to its latest (of
//   its latest three answers; a time-out apart at most), a quarter of a time-out either side,
//   and its length on the wire more. Else its answer runs into them, garbled, alike each time.
// - Credit: a frame goes to a request only where every send it could answer, awaited or
//   answered past since (of other bytes: garbled too) and not of a kind known to answer in
//   time, is of that request's bytes; the same request asked anew takes it too. Else none gets
//   it. Where it came later than the window of one it could answer, and the kind's one before
//   so dropped came as late after its own, within an eighth of a time-out, that lateness is
//   learned for the server and the kind, as not exact: a late kind whose answers come clean
//   each just after the line sent another block of its length, alike each time.
// - The send it answered: of a kind known to answer in time, the oldest awaited whose window has
//   begun (those before it were lost; but where it came later after it than in time, or, while a
//   request of its kind and other bytes is open or waits, than the kind's latest answers by a
//   sixteenth of a time-out, and one send of its bytes went before it, no longer awaited, within
//   ten time-outs, while the server is not in doubt, that one stays open and the answer tells
//   nothing: the server may have turned late and given that one's answer). Where the server's
//   latest answer so came after a send of other bytes of its kind, and this one came later than in
//   time after the one it would go to (or read before its own length on the wire had passed since
//   that one went: it may have begun before; or later than every window, the latest's kind), and
//   as late after that send, within a quarter of a time-out, as the latest came after the one
//   before it: the server turned late, the latest was the earlier send's answer and this is that
//   send's own; it goes to none, and the earlier send is closed. Else the oldest of those bytes
//   whose window has begun and that went no more than ten time-outs before, as a device answers in
//   turn, and the later ones stay awaited as late again; but the only one awaited, where it came
//   within a sixteenth of a time-out, the server answers every kind it has answered in time, and
//   no other request of the kind has other bytes (an earlier send's answer would be of the same
//   registers).
//   Where none of those bytes' windows has begun, the oldest awaited; but where a server that does
//   not answer in time stopped awaiting a send of other bytes that it fits, awaited as late again,
//   no more than half a time-out before, it owes that one's answer: this is it, dropped (where the
//   server's answer before came within a quarter of a time-out of its own send, or this one
//   within a 32nd of the latest send, a probe goes behind it as behind a first answer). Where it
//   was the only one, sent alone, it tells the lateness exactly, and what the server was sent
//   before and no longer awaits is answered no more; where it came in time, what went before it
//   was not ahead of it in a queue, and is awaited no longer than the server's lateness says.
// - Later than every window that it fits (within one, it teaches nothing of older sends), or
//   a server's first answer where a send it could answer went unanswered before (a garbled
//   frame in that send's window answered it): its lateness is taken from the oldest open send
//   it could answer, and every send to that server is awaited while the server keeps
//   answering, twice the longest wait at most (a device of unknown lateness may work through
//   a queue); at its first answer, not those of another kind that went before that send (in
//   turn, it would have answered them first), and the n-th open send to it, or what went
//   behind n, no longer than n longest waits from then (sent while it was not heard, a queue
//   it works through may be deep), but twice the longest wait once a send after it was
//   answered (in turn, it was not heard).
//   A garbled frame whose head (server, function, length) fits sends that went to its server,
//   begun before a send to that server and run into it (a late answer garbled by the send its
//   time-out let go, alike each time; not one read late), teaches the lateness from the
//   oldest of them, for the server and the kind, as not exact; of a server never heard
//   clean, its sends from that one on (and of its kind before) are awaited as a queue it
//   works through, as at a first answer. It answers none. What came from it since the line was
//   last quiet (an adapter may hand a burst over in pieces) began before a send to it was
//   whole and ended after: the server talked while that send went, on a line where one talks
//   at a time, and heard it garbled. Where no other send to it is awaited, that one is closed,
//   and its request goes again a time-out after it; else those hold the line as it did (a
//   resend would run into them).
//   A server answers what it is sent, in time, where a probe shows it: what went to it before was
//   lost (of the probe's kind; of any where no answer of it was yet sure), the rest is no longer
//   awaited as its queue, and the lateness it seemed to show was a queue's: the probe's answer
//   tells its kind's.
//   A probe: one request of its kind goes at once behind a first answer, of a server or of a kind
//   (of one never answered surely, any; or an owed one), that fits the latest send to it within a
//   sixteenth of a time-out (within three quarters, where the server's latest answer that fit
//   several requests came in time after the latest send then: a busy machine may have read either
//   late) though an earlier send it fits went unanswered (open, or owed), where nothing else may
//   go, or, to a server some answer of which was sure, where the request on the line, which it did
//   not end, holds the line; again where its answer is read later, but in time. It shows it where
//   answered within a quarter of a time-out, as a queue's next answer comes no sooner than its
//   pace.
//   A server silent, not even garbled, for more than ten time-outs since its first
//   send or its latest frame was not listening: what went unanswered in its window is lost, and
//   the answer that ends the silence is as any other.
//   A frame that fits several requests settles the oldest send not awaited any more (or
//   awaited only while the server works through a queue, or what it heard as it turned late).
// - Turned late: a frame of a kind known to answer in time (four answers of it at least, three in
//   four within a quarter of a time-out) that ends a silence (no clean frame of its server) in
//   which a request of it was given up, and came more than two time-outs after the first send of
//   that silence it fits, may be that send's. Where the server's next frame, nothing garbled
//   between, comes as late after it (within half a time-out), and not at once after the latest
//   send (that one's, of a server back from a silence), it was: that lateness is the server's, and
//   the only one the kind has told; every send from that first one on but it is open again (this
//   frame the next one's), as a device late in turn works through what it heard: awaited while the
//   server keeps answering (a frame of it, garbled too, holds them a wait longer), the n-th no
//   longer than n waits from then. Each answer of them goes to the oldest of its bytes, however
//   long ago it went.
// - An answer's lateness is counted to its start (its own wire time is none), but not from
//   before the latest send to its server ahead of it (a pty hands a frame over at once).
// - The same frame again right behind it, nothing sent to its server since, is a second copy:
//   dropped. After one, or a garbled burst as long begun right behind its frame that a send
//   ran into, the server's next 16 frames each hold the line till a copy would be over.
// - Out of step: for 30 time-outs after a send to a server that does not answer in time went
//   unanswered in its window, or after an answer of it later than every window (but its first),
//   an answer more than three quarters of a time-out after a send of other bytes of its kind
//   that one of its answers went to within ten time-outs, and within that send's window (of
//   its latenesses as they came, not doubled), may be that one's: a device that answers every
//   request, each as late, while the line is a send behind it, gives each answer in step with
//   the send after its own. It is held for the send it was picked for, as long after that send
//   as it came after the other (or, where the server's frame before came in time after the
//   other and the kind is not known to answer in time, an answer of a queue it works through
//   in turn, as long after itself as it came after that frame, no longer) and half a
//   time-out more (within the send's window): another
//   answer that fits that send meanwhile shows it was the other's, and it goes to none (the
//   line was a send behind: unsure for 30 time-outs from then); else it is the send's, as late
//   after it as it came, though not exactly (it may have been the other's), and the line is in
//   step with the server where no other frame of it came meanwhile (one that fits no other
//   send may answer what the line no longer awaits).
//
// The limit: an answer that comes outside its send's window (as it stood when the send went
// or when the answer came), that answers a send a second time not right behind the first, or
// that answers a send made while its server was talking (heard only where each hears the other
// while talking), may be taken for another request's; so may the answer of the send it was
// taken for, and so on, for up to 30 time-outs after the last answer outside its window.

namespace {
constexpr int LongestWaitTimeouts = 10;
constexpr int LatenessMemory = 16;
constexpr int UnsureTimeouts = 30;

// An answer this late after its send came in time: three quarters of a time-out.
bool cameInTime(qint64 lateness, int timeout)
{
    return lateness <= 3 * timeout / 4;
}

// A probe goes, and is answered, within a quarter of a time-out of the frame before it.
qint64 probeSpan(int timeout)
{
    return timeout / 4;
}
} // namespace

struct QModbusRtuLine::Private
{
    struct Request
    {
        Id id = 0;
        int server = 0;
        QModbusRequest pdu;
        QByteArray adu;
        int timeout = 0; // T
        int sendsLeft = 0;
        qint64 lastSent = -1;
        qint64 bytesWritten = 0;
        bool cancelled = false;
    };

    struct Send
    {
        Id request = 0;
        int server = 0;
        QModbusRequest pdu;
        QByteArray adu;
        int timeout = 0;
        qint64 at = 0;
        bool alone = false;      // nothing else open to its server when it went
        // Awaited in its own window, or while its server works through a queue: at its pace,
        // or at an unknown one where the server was first heard then.
        enum Wait : quint8 { Own, Queue, ColdQueue } wait = Own;
        bool behind = false; // went while sends of a cold queue were awaited: queued behind them
        bool garbled = false;    // a frame that fits it came garbled in its window, of a server never heard
        // Went while its server was silent, turned late: it works through those in turn, each a
        // pace after the one before, this one by then at the latest; 0 where not.
        qint64 owedBy = 0;
        qint64 awaitedUntil = 0; // at least: as late as an earlier send of its bytes was answered
        // In a queue told at its server's first answer, or behind one: from `queuedAt`, the
        // n-th awaited no longer than n paces; 0 where none.
        qint64 queuedAt = 0;
        int queuePlace = 0;
    };

    // What a server's answers have shown.
    struct Server
    {
        struct Seen
        {
            qint64 lateness;
            bool certain; // the only send awaited then: its lateness exactly
        };
        QList<Seen> seen; // newest last
        qint64 firstSent = -1;      // the first send to it
        qint64 lastHeard = -1;      // its latest frame; -1 while never heard
        struct Garbled
        {
            qint64 at = -1;   // its latest frame that came garbled: it listens
            QByteArray frame; // ... as it came
        } garbled;
        QByteArray lastFrame;
        int copiesLeft = 0;         // its answers still awaited twice since it last sent a copy
        bool inStep = false;        // its latest answer, not sure, fit several and came in time after the latest send
        // A first answer of it, or of a kind, came in step with the latest send, after sends it
        // did not answer: one request of that kind may go right behind it (due), and its
        // answer is the next frame (out).
        struct Probe
        {
            enum State { None, Due, Out } state = None;
            QByteArray kind;
            qint64 at = -1;    // out: when it went
        } probe;
        QSet<QByteArray> kinds;     // of request it has answered surely
        QHash<QByteArray, QList<qint64>> kindLateness; // the latest of each kind, newest last
        // Out of step, maybe, until then: a send went unanswered in its window, an answer came
        // later than every one, or one held proved an earlier send's, within 30 time-outs before.
        qint64 unsureUntil = -1;
        // An answer that may be an earlier send's, held for the send it fits: given to it at
        // `until`, unless another answer that fits it comes first.
        struct Held
        {
            QModbusResponse response;
            QByteArray adu;
            qint64 at = -1;    // when it began; -1 while none is held
            Id request = 0;    // the send's request
            qint64 sent = -1;  // ... and when it went
            qint64 until = -1; // when that one's own would have come
        } held;
        QList<Send> unheard; // the sends to it since its latest frame, oldest first
        bool gaveUp = false; // ... and a request of it was given up since
        // A frame that may show it turned late in turn: the sends from the first of the silence
        // it ended, and those since; how late after that first one it came, and when it was read.
        struct Turning
        {
            QList<Send> sends;
            qint64 late = -1;
            qint64 at = -1;
        } turning;
        QList<Send> taken; // the sends its latest answers went to, newest last
        // Of each kind, how late after a send it no longer awaited came the latest answer that
        // could have been either of two requests': the same again is its pace.
        QHash<QByteArray, qint64> passedLag;

        void learnKind(const QByteArray &kind, qint64 lateness)
        {
            QList<qint64> &latest = kindLateness[kind];
            latest.append(lateness);
            if (latest.size() > LatenessMemory)
                latest.removeFirst();
        }
        // Of a kind it has answered surely, and most often (three times in four) within three
        // quarters of a time-out of late: one answer read late by a busy machine does not make
        // it slow.
        bool promptKind(const QByteArray &kind, int timeout) const
        {
            if (!kinds.contains(kind))
                return false;
            const QList<qint64> latest = kindLateness.value(kind);
            const auto inTime = std::count_if(latest.cbegin(), latest.cend(), [timeout](qint64 late) { return cameInTime(late, timeout); });
            return 4 * inTime >= 3 * latest.size();
        }

        // Later after its send than this kind of request has lately been answered, by more than
        // a sixteenth of a time-out (not in step): a device in time that turns a little later
        // than a time-out answers the first send just after the resend, in time for it.
        bool laterThanItsKind(const QByteArray &kind, qint64 lateness, int timeout) const
        {
            const QList<qint64> latest = kindLateness.value(kind);
            const qint64 usual = latest.isEmpty() ? 0 : *std::max_element(latest.cbegin(), latest.cend());
            return lateness > usual + timeout / 16;
        }
        qint64 longest() const
        {
            qint64 most = 0;
            for (const Seen &each : seen)
                most = qMax(most, each.lateness);
            return most;
        }
        // The least lateness it has told exactly; 0 where it has told none.
        qint64 shortest() const
        {
            std::optional<qint64> least;
            for (const Seen &each : seen) {
                if (each.certain && (!least || each.lateness < *least))
                    least = each.lateness;
            }
            return qMax<qint64>(least.value_or(0), 0);
        }
        // Of every kind it has answered, most answers (three in four, or all but one) came
        // within three quarters of a time-out: one answer read late by a busy machine does not
        // make it slow.
        bool prompt(int timeout) const
        {
            if (kindLateness.isEmpty())
                return false;
            for (const QList<qint64> &latest : kindLateness) {
                const auto inTime = std::count_if(latest.cbegin(), latest.cend(),
                                                  [timeout](qint64 late) { return cameInTime(late, timeout); });
                if (inTime == 0 || (4 * inTime < 3 * latest.size() && inTime + 1 < latest.size()))
                    return false;
            }
            return true;
        }
        // Its pace as its answers have shown it: none yet, in time, or late by what they tell.
        enum class Pace { Unknown, InTime, Late };
        Pace pace(int timeout) const
        {
            if (prompt(timeout))
                return Pace::InTime;
            return seen.isEmpty() ? Pace::Unknown : Pace::Late;
        }
        // How late after its send an answer may come: a time-out where it answers in time or
        // was never heard; else its longest lateness (twice that while it has given few
        // answers) and half a time-out, at least a time-out, at most ten.
        qint64 reach(int timeout) const
        {
            if (pace(timeout) != Pace::Late)
                return timeout;
            const qint64 late = seen.size() < LatenessMemory ? 2 * longest() : longest();
            return qBound(qint64(timeout), late + timeout / 2, qint64(LongestWaitTimeouts) * timeout);
        }
        // As late as its answers came, not stretched while it has given few: their longest and
        // half a time-out.
        qint64 plainReach(int timeout) const
        {
            return qBound(qint64(timeout), longest() + timeout / 2, qint64(LongestWaitTimeouts) * timeout);
        }
        // How soon: its shortest lateness less half a time-out; where it answers in time, at once
        // (a lateness from while it was slow would put every answer in time before the window).
        qint64 earliest(int timeout) const { return prompt(timeout) ? 0 : qMax<qint64>(0, shortest() - timeout / 2); }
        void learn(qint64 lateness, bool certain)
        {
            seen.append({ lateness, certain });
            if (seen.size() > LatenessMemory)
                seen.removeFirst();
        }
    };

    const Server &serverOf(int server) const
    {
        static const Server none;
        const auto found = servers.constFind(server);
        return found == servers.cend() ? none : *found;
    }
    qint64 windowStart(const Send &send) const { return send.at + serverOf(send.server).earliest(send.timeout); }
    // Awaited while the server works through what it was sent before it, each answer as late
    // as `gap` after the one before; no longer than twice that (another kind, or the requests
    // after it, may keep it answering), or than its place in a queue told at a first answer.
    // Past that it is not awaited, though it may yet be answered.
    qint64 queueEnd(const Send &send, qint64 gap) const
    {
        return qMin(qMax(send.at, serverOf(send.server).lastHeard) + gap,
                    qMax(send.at + 2 * gap, send.queuedAt + send.queuePlace * gap));
    }
    qint64 windowEnd(const Send &send) const
    {
        const Server &seen = serverOf(send.server);
        const qint64 unknownPace = qint64(LongestWaitTimeouts) * send.timeout;
        if (send.wait != Send::Own)
            return qMax(queueEnd(send, send.wait == Send::ColdQueue ? unknownPace : seen.reach(send.timeout)),
                        send.awaitedUntil);
        const qint64 end = qMax(send.at + seen.reach(send.timeout), send.awaitedUntil);
        // Queued behind what a server of unknown pace may still work through: as long as those.
        return send.behind ? qMax(end, queueEnd(send, unknownPace)) : end;
    }
    // Still awaited at `now`: its window is not over (it may not have begun).
    bool awaited(const Send &send, qint64 now) const { return now < windowEnd(send); }
    // A send that the answer of this one could be taken for is awaited: of the same kind (the
    // answer of either would fit both), or, to a server not known to answer within half a
    // time-out, any (one that answers late may answer in turn, each answer later than the last)
    // but those of another kind awaited only as it may work through a queue since its first
    // answer: what goes behind them is awaited as long.
    bool busy(const Request &request, qint64 now) const
    {
        const QByteArray kind = kindOf(request.pdu);
        const Server &seen = serverOf(request.server);
        const bool prompt = seen.prompt(request.timeout);
        return std::any_of(sends.cbegin(), sends.cend(), [&](const Send &send) {
            return send.server == request.server && awaited(send, now)
                    && (classOf(send) == kind || (!prompt && send.wait != Send::ColdQueue));
        });
    }
    // A late server's answer may begin while an exchange with another server goes: both would
    // come garbled, and alike each time. Where one is due before this request and a prompt
    // answer to it would be over on the wire, the request waits till that answer came or is no
    // longer due.
    bool answerDueBeside(const Request &request, qint64 now) const
    {
        const Server &own = serverOf(request.server);
        qint64 exchange = (request.adu.size() + answerSize(request.pdu)) * byteMicros / 1000 + 2 * interFrameDelay;
        if (own.prompt(request.timeout))
            exchange += qMin<qint64>(own.longest(), request.timeout);
        return std::any_of(sends.cbegin(), sends.cend(), [&](const Send &send) {
            if (send.server == request.server || send.wait != Send::Own || !awaited(send, now))
                return false;
            const auto due = dueSpan(send);
            return due && due->first <= now + exchange && now < due->second;
        });
    }
    // When a late server's answer to `send` may be on the wire: from a quarter of a time-out
    // before its soonest lateness of late to a quarter after its latest, and its length on the
    // wire more; none where the server is not known late. Of late: its latest three answers; a
    // time-out apart at most, as one taught by a queue it worked through is no pace of it.
    std::optional<std::pair<qint64, qint64>> dueSpan(const Send &send) const
    {
        const Server &seen = serverOf(send.server);
        if (seen.pace(send.timeout) != Server::Pace::Late)
            return std::nullopt;
        qint64 soonest = std::numeric_limits<qint64>::max();
        qint64 latest = 0;
        for (qsizetype i = qMax<qsizetype>(0, seen.seen.size() - 3); i < seen.seen.size(); ++i) {
            soonest = qMin(soonest, seen.seen.at(i).lateness);
            latest = qMax(latest, seen.seen.at(i).lateness);
        }
        const qint64 onWire = answerSize(send.pdu) * byteMicros / 1000 + interFrameDelay;
        latest = qMin(latest, soonest + send.timeout);
        return std::make_pair(send.at + soonest - send.timeout / 4, send.at + latest + send.timeout / 4 + onWire);
    }
    // The request on the line went whole to a server known to answer late: from a quarter of a
    // time-out after it (a device in time again answers sooner), requests to other servers may
    // go while its answer is not due. When; -1 where none is so.
    qint64 lateHeldFrom() const
    {
        const Request *held = request(onLine);
        if (!held || held->server == 0 || held->bytesWritten < held->adu.size())
            return -1;
        const Server &seen = serverOf(held->server);
        if (seen.pace(held->timeout) != Server::Pace::Late)
            return -1;
        return held->lastSent + held->timeout / 4;
    }
    // How long an answer to `pdu` is on the wire, in characters; of what cannot be told, the longest.
    static int answerSize(const QModbusRequest &pdu)
    {
        switch (pdu.functionCode()) {
        case QModbusPdu::ReadCoils:
        case QModbusPdu::ReadDiscreteInputs:
        case QModbusPdu::ReadHoldingRegisters:
        case QModbusPdu::ReadInputRegisters:
        case QModbusPdu::ReadWriteMultipleRegisters: {
            const QByteArray key = QModbusClientPrivate::answerKey(pdu);
            return key.size() == 1 ? 5 + quint8(key.at(0)) : 256;
        }
        case QModbusPdu::WriteSingleCoil:
        case QModbusPdu::WriteSingleRegister:
        case QModbusPdu::WriteMultipleCoils:
        case QModbusPdu::WriteMultipleRegisters:
            return 8;
        default:
            return 256;
        }
    }
    // How long after a frame of `size` characters its copy is over, where a device sends it
    // right behind.
    qint64 copySpan(qsizetype size) const { return (size + 10) * byteMicros / 1000 + interFrameDelay; }
    // The latest send to `server` that went no later than `at`; -1 for none.
    qsizetype latestSendTo(int server, qint64 at) const
    {
        qsizetype latest = -1;
        for (qsizetype i = 0; i < sends.size(); ++i) {
            if (sends.at(i).server == server && sends.at(i).at <= at && (latest < 0 || sends.at(i).at >= sends.at(latest).at))
                latest = i;
        }
        return latest;
    }
    // The send an answer is held for; sends.cend() where it is no longer open.
    QList<Send>::const_iterator heldSend(const Server &seen) const
    {
        return std::find_if(sends.cbegin(), sends.cend(), [&](const Send &send) {
            return send.request == seen.held.request && send.at == seen.held.sent;
        });
    }
    // When a request may go (again): a time-out after its last send. Nothing goes to a server
    // never heard clean till a time-out after it last answered garbled: the late answers of what
    // went before may be what garbles it, each a time-out after the one before, as the resends
    // went, and a resend in that step would meet the next. Read after its send's time-out, a
    // garbled frame tells nothing of when it came: a busy machine may have read it late.
    qint64 sendOver(const Request &request) const
    {
        const Server &seen = serverOf(request.server);
        qint64 from = request.lastSent;
        if (request.server != 0 && seen.lastHeard < 0 && seen.garbled.at > from) {
            const qsizetype latest = latestSendTo(request.server, seen.garbled.at);
            if (latest >= 0 && seen.garbled.at < sends.at(latest).at + sends.at(latest).timeout)
                from = seen.garbled.at;
        }
        return from < 0 ? from : from + request.timeout;
    }
    bool ownAwaited(Id id, qint64 now) const
    {
        return std::any_of(sends.cbegin(), sends.cend(),
                           [&](const Send &send) { return send.request == id && awaited(send, now); });
    }
    // A request of `kind` to `server`, other than `bytes`, is open or waits: an answer of one
    // would fit the other.
    bool lookAlike(int server, const QByteArray &kind, const QByteArray &bytes) const
    {
        const auto alike = [&](int of, const QModbusRequest &pdu, const QByteArray &adu) {
            return of == server && kindOf(pdu) == kind && adu != bytes;
        };
        return std::any_of(sends.cbegin(), sends.cend(), [&](const Send &send) { return alike(send.server, send.pdu, send.adu); })
                || std::any_of(queue.cbegin(), queue.cend(), [&](const Request &each) { return alike(each.server, each.pdu, each.adu); });
    }
    // What tells its answers from others': the function and the answer key.
    static QByteArray kindOf(const QModbusRequest &pdu)
    {
        return char(pdu.functionCode()) + QModbusClientPrivate::answerKey(pdu);
    }
    static QByteArray classOf(const Send &send) { return kindOf(send.pdu); }
    // The probe a first answer in step allows: a request of the kind it answered, right
    // behind it.
    bool probes(const Request &request, qint64 now) const
    {
        const Server &seen = serverOf(request.server);
        return request.server != 0 && seen.probe.state == Server::Probe::Due
                && now < seen.lastHeard + probeSpan(request.timeout) && kindOf(request.pdu) == seen.probe.kind;
    }
    static bool fits(const Send &send, int server, const QModbusResponse &response)
    {
        if (send.server != server || send.pdu.functionCode() != response.functionCode()
            || !QModbusClientPrivate::fitsRequest(send.pdu, response)) {
            return false;
        }
        // Return Query Data echoes the request.
        if (response.functionCode() == QModbusPdu::Diagnostics && !response.isException()
            && response.data().startsWith(QByteArray(2, '\0'))) {
            return response.data() == send.pdu.data();
        }
        return true;
    }

    void forgetPast(qint64 now);
    qsizetype frameLengthAt(qsizetype at) const;
    bool awaitedAt(qsizetype at) const;
    void processBuffer(qint64 now);
    // A frame taken off the line, as the steps of takeFrame see it.
    struct Frame
    {
        QByteArray adu;
        qint64 now = 0;
        int server = 0;
        QModbusResponse response;
        qint64 answeredAt = 0;   // when it began, as near as can be told
        qint64 onWireFrom = 0;   // ... by its length on the wire alone: it may have begun before a send
        bool first = false;      // its server's first frame
        qint64 heardBefore = -1; // its server's latest frame before it
        QList<qsizetype> candidates; // the open sends it could answer
        bool learned = false;    // its lateness learned already
        bool held = false;       // let go after a hold: it may have been another send's
        qsizetype picked = -1;   // the send it answered
        Send answered;           // ... as it was
    };
    // In step with `send`: an answer of it, come within a sixteenth of a time-out of it. Late
    // devices seldom come that close to a send by chance.
    static bool atOnce(const Frame &frame, const Send &send)
    {
        return fits(send, frame.server, frame.response) && frame.answeredAt - send.at <= send.timeout / 16;
    }
    // Its steps, each going on only where the one before leaves the frame to it.
    void takeFrame(const QByteArray &adu, qint64 now);
    bool classify(Frame &frame);
    bool candidates(Frame &frame);
    bool pick(Frame &frame);
    void learn(Frame &frame);
    void settle(const Frame &frame);
    QList<qsizetype> fitting(const Frame &frame) const;
    // The server's latest garbled frame read as an answer: its kind, where it came whole enough.
    static QModbusResponse garbledAnswer(const Server &seen)
    {
        QModbusResponse garbled;
        if (seen.garbled.frame.size() >= 4) {
            garbled.setReceivedCode(quint8(seen.garbled.frame.at(1)));
            garbled.setData(seen.garbled.frame.mid(2, seen.garbled.frame.size() - 4));
        }
        return garbled;
    }
    // Past its window; but the send on the line is awaited until the line acts on its time-out,
    // a 64th of a time-out at most: a busy machine reads an answer that came at the last moment
    // a little late.
    bool lapsed(const Send &send, const Frame &frame) const
    {
        if (awaited(send, frame.answeredAt))
            return false;
        const bool onTheLine = send.request == onLine && std::any_of(queue.cbegin(), queue.cend(), [&](const Request &on) {
            return on.id == onLine && on.lastSent == send.at;
        });
        return !onTheLine || frame.answeredAt >= windowEnd(send) + send.timeout / 64;
    }
    // The one send of `send`'s bytes before it that is open, where that one is no longer
    // awaited and went no more than ten time-outs before the frame: `send` went again for it.
    // -1 for none, or for several (a deeper silence than a turn to late).
    qsizetype unansweredBefore(const Frame &frame, const Send &send) const
    {
        qsizetype found = -1;
        for (qsizetype i = 0; i < sends.size(); ++i) {
            const Send &earlier = sends.at(i);
            if (earlier.server == send.server && earlier.adu == send.adu && earlier.at < send.at) {
                if (found >= 0)
                    return -1;
                found = i;
            }
        }
        if (found >= 0 && (!lapsed(sends.at(found), frame)
                           || frame.answeredAt - sends.at(found).at > qint64(LongestWaitTimeouts) * sends.at(found).timeout)) {
            return -1;
        }
        return found;
    }
    // The server turned late: its latest answer, later than its kind after a send that went
    // again for an earlier one, was that earlier one's, and this frame, as late after the later
    // send (within a quarter of a time-out) as that answer came after the earlier, is the later
    // one's own. The earlier is closed, the frame goes to none: true then.
    bool resendsOwn(const Frame &frame)
    {
        const Server &seen = serverOf(frame.server);
        if (seen.taken.isEmpty() || frame.answeredAt < seen.unsureUntil)
            return false;
        const Send &latest = seen.taken.constLast();
        const QByteArray kind = classOf(latest);
        const qsizetype before = unansweredBefore(frame, latest);
        const qint64 late = frame.heardBefore - latest.at;
        if (before < 0 || (cameInTime(late, latest.timeout) && !seen.laterThanItsKind(kind, late, latest.timeout))
            || qAbs((frame.answeredAt - latest.at) - (frame.heardBefore - sends.at(before).at)) > latest.timeout / 4) {
            return false;
        }
        qCDebug(QT_MODBUS) << "(RTU client) An answer as late after a send as the one before came after the"
                              " send before that, of its bytes: that one's, dropped";
        close(before, "Answered before:");
        note(QModbusDevice::ResponseRequestMismatch);
        return true;
    }
    void callForProbe(Server &seen, const Send &send);
    // Of `server`'s sends, those `of` are awaited as a queue it works through from `now`; one
    // of unknown pace counts its place in it.
    void awaitAsQueue(int server, qint64 now, const std::function<bool(const Send &)> &of, Send::Wait wait)
    {
        int place = 0;
        for (Send &send : sends) {
            if (send.server != server)
                continue;
            ++place;
            if (!of(send))
                continue;
            send.wait = send.wait == Send::ColdQueue ? Send::ColdQueue : wait;
            if (send.wait == Send::ColdQueue) {
                send.queuedAt = now;
                send.queuePlace = place;
            }
        }
    }
    void lateGarbled(int server, const QByteArray &adu, qint64 answeredAt, qint64 now);
    void talkedOver(int server, qint64 from, qint64 now);
    bool mayHaveTurned(const Frame &frame);
    void turnedLate(int server, qint64 now);
    // Working through what it was sent while silent, after it turned late: awaited while it
    // keeps answering, garbled or not.
    void stillAnswering(int server, qint64 now)
    {
        for (Send &send : sends) {
            if (send.server == server && send.owedBy > 0)
                send.awaitedUntil = qMax(send.awaitedUntil, qMin(send.owedBy, now + serverOf(server).reach(send.timeout)));
        }
    }
    void answersInTime(const Send &probe, qint64 lateness, bool everyKind);
    void probeIfInStep(const Frame &frame);
    void close(qsizetype index, const char *why);
    void note(QModbusDevice::IntermediateError error);
    void finish(Request *request, const Action &action);
    Request *request(Id id)
    {
        for (Request &each : queue) {
            if (each.id == id)
                return &each;
        }
        return nullptr;
    }
    const Request *request(Id id) const { return const_cast<Private *>(this)->request(id); }

    QList<Request> queue; // the requests not over, in the order taken
    QList<Send> sends;    // open sends, oldest first
    // Sends of a server that does not answer in time, no longer awaited though it may yet answer
    // them: an earlier send of their bytes was answered as late as they had been waiting.
    QList<Send> overdue;
    Id onLine = 0;
    qint64 onLineUntil = 0;
    qint64 restUntil = 0;
    QHash<int, Server> servers;
    QByteArray buffer;
    // What came since the line was last quiet: a burst, that an adapter may hand over in pieces.
    qsizetype burstBytes = 0;
    qint64 burstEnd = -1;
    int burstGarbled = -1; // the server of a garbled frame in it
    QList<Action> out; // decided on what arrived or was written; handed out first
    int interFrameDelay = 2;
    int turnaroundDelay = 100;
    qint64 byteMicros = 0; // a character on the wire
    bool open = false;
    Id lastId = 0;
};

QModbusRtuLine::QModbusRtuLine() : d(std::make_unique<Private>()) { }

QModbusRtuLine::~QModbusRtuLine() = default;

void QModbusRtuLine::setInterFrameDelay(int ms)
{
    d->interFrameDelay = ms;
}

void QModbusRtuLine::setTurnaroundDelay(int ms)
{
    d->turnaroundDelay = ms;
}

void QModbusRtuLine::setByteTime(qint64 microseconds)
{
    d->byteMicros = microseconds;
}

void QModbusRtuLine::setOpen(bool open)
{
    d->open = open;
}

QModbusRtuLine::Id QModbusRtuLine::enqueue(int server, const QModbusRequest &request, int timeout, int sends,
                                           qint64 now)
{
    Private::Request taken;
    taken.id = ++d->lastId;
    taken.server = server;
    taken.pdu = request;
    taken.timeout = timeout;
    taken.sendsLeft = sends;
    taken.adu = QModbusRtu::wrapAdu(server, request);
    d->queue.append(taken);
    if (!d->onLine)
        d->restUntil = qMax(d->restUntil, now + d->interFrameDelay);
    return taken.id;
}

void QModbusRtuLine::cancel(Id id)
{
    if (Private::Request *request = d->request(id))
        request->cancelled = true;
}

void QModbusRtuLine::written(qint64 bytes, qint64 now)
{
    Private::Request *request = d->request(d->onLine);
    if (!request)
        return;
    request->bytesWritten += bytes;
    if (request->bytesWritten < request->adu.size())
        return;
    qCDebug(QT_MODBUS) << "(RTU client) Send successful:" << request->pdu;
    if (request->server != 0) {
        // Counted again from here, so that a slow write does not eat into the answer's time.
        d->onLineUntil = now + request->timeout;
        const auto fromHere = [&](QList<Private::Send> &list) {
            for (Private::Send &send : list) {
                if (send.request == request->id && send.at == request->lastSent)
                    send.at = now;
            }
        };
        fromHere(d->sends);
        Private::Server &server = d->servers[request->server];
        fromHere(server.unheard);
        fromHere(server.turning.sends);
        request->lastSent = now;
        return;
    }
    // Nobody answers a broadcast: give the servers time to act on it.
    d->onLine = 0;
    d->restUntil = qMax(d->restUntil, now + d->turnaroundDelay);
    Action answered;
    answered.kind = Action::Answer;
    answered.id = request->id;
    d->finish(request, answered);
}

void QModbusRtuLine::writeFailed(qint64 now)
{
    Private::Request *request = d->request(d->onLine);
    if (!request)
        return;
    qCWarning(QT_MODBUS) << "(RTU client) Cannot write request to serial port.";
    d->onLine = 0;
    d->sends.removeIf([&](const Private::Send &send) { return send.request == request->id && send.at == request->lastSent; });
    d->restUntil = qMax(d->restUntil, now + d->interFrameDelay);
    Action failed;
    failed.kind = Action::Fail;
    failed.id = request->id;
    failed.error = QModbusDevice::WriteError;
    d->finish(request, failed);
}

QList<QModbusRtuLine::Id> QModbusRtuLine::endAll()
{
    d->onLine = 0;
    d->out.clear();
    QList<Id> ended;
    for (const Private::Request &request : std::as_const(d->queue))
        ended.append(request.id);
    d->queue.clear();
    return ended;
}

void QModbusRtuLine::reopen(bool sameLine)
{
    d->buffer.clear();
    d->burstBytes = 0;
    d->burstGarbled = -1;
    d->onLine = 0;
    if (!sameLine) {
        d->sends.clear();
        d->overdue.clear();
        d->servers.clear();
    }
}

qint64 QModbusRtuLine::answerWait(int server, int timeout) const
{
    return qMax<qint64>(timeout, d->serverOf(server).reach(timeout));
}

QPair<qint64, qint64> QModbusRtuLine::answerWindow(int server, int timeout) const
{
    const Private::Server &seen = d->serverOf(server);
    return { seen.earliest(timeout), seen.reach(timeout) };
}

void QModbusRtuLine::Private::finish(Request *request, const Action &action)
{
    const Id id = request->id;
    queue.removeIf([id](const Request &each) { return each.id == id; });
    out.append(action);
}

void QModbusRtuLine::Private::close(qsizetype index, const char *why)
{
    qCDebug(QT_MODBUS).noquote() << "(RTU client)" << why << sends.at(index).pdu;
    sends.removeAt(index);
}

void QModbusRtuLine::Private::forgetPast(qint64 now)
{
    // An answer held for a send whose window is over, none other having come, was its own.
    const QList<int> holding = servers.keys();
    for (int server : holding) {
        Server &seen = servers[server];
        if (seen.held.at < 0)
            continue;
        const auto held = heldSend(seen);
        if (held != sends.cend() && now < seen.held.until)
            continue;
        const qint64 heldAt = seen.held.at;
        seen.held.at = -1;
        if (held == sends.cend())
            continue;
        // The line is in step with it, where nothing else of it came meanwhile.
        if (seen.lastFrame == seen.held.adu)
            seen.unsureUntil = -1;
        Frame frame;
        frame.adu = seen.held.adu;
        frame.now = now;
        frame.server = server;
        frame.response = seen.held.response;
        frame.answeredAt = heldAt;
        frame.held = true;
        frame.picked = held - sends.cbegin();
        frame.candidates = { frame.picked };
        learn(frame);
        settle(frame);
    }
    // Past ten time-outs nothing of a send is awaited any more, unless its window is longer.
    // One awaited as late as an earlier send of its bytes was answered, and not answered
    // then, is awaited no more: that one's answer was its own. A server that does not answer in
    // time may yet answer it a little later, after the next send: it is owed for half a time-out.
    sends.removeIf([this, now](const Send &send) {
        const qint64 horizon = qint64(send.wait == Send::ColdQueue ? 4 : 1) * LongestWaitTimeouts * send.timeout;
        const bool lapsed = now >= qMax(send.at + horizon, windowEnd(send));
        const bool owed = !lapsed && send.awaitedUntil > 0 && send.wait == Send::Own && now >= windowEnd(send);
        if ((lapsed || owed) && !serverOf(send.server).prompt(send.timeout)) {
            Server &seen = servers[send.server];
            if (seen.lastHeard >= 0)
                seen.unsureUntil = qMax(seen.unsureUntil, now + UnsureTimeouts * send.timeout);
            if (owed)
                overdue.append(send);
        }
        return lapsed || owed;
    });
    overdue.removeIf([now](const Send &send) { return now > send.awaitedUntil + send.timeout / 2; });
    // A reply destroyed before its turn is skipped; one destroyed after a send had it.
    queue.removeIf([](const Request &request) {
        if (!request.cancelled)
            return false;
        if (request.lastSent < 0)
            qCDebug(QT_MODBUS) << "(RTU client) Skipping a request whose reply is gone:" << request.pdu;
        return true;
    });
}

QModbusRtuLine::Action QModbusRtuLine::next(qint64 now)
{
    if (!d->out.isEmpty())
        return d->out.takeFirst();
    if (d->onLine && now >= d->onLineUntil) {
        if (const Private::Request *request = d->request(d->onLine))
            qCDebug(QT_MODBUS) << "(RTU client) Receive timeout:" << request->pdu;
        d->onLine = 0;
        d->restUntil = qMax(d->restUntil, now + d->interFrameDelay);
    }
    if (d->onLine && !d->request(d->onLine))
        d->onLine = 0;
    d->forgetPast(now);
    // An answer held till now may have gone to its request.
    if (!d->out.isEmpty())
        return d->out.takeFirst();
    // Given up: all its sends went, and the last one's time is over.
    for (Private::Request &request : d->queue) {
        if (request.id != d->onLine && request.lastSent >= 0 && request.sendsLeft <= 0
            && now >= d->sendOver(request) && !d->ownAwaited(request.id, now)) {
            Action failed;
            failed.kind = Action::Fail;
            failed.id = request.id;
            failed.error = QModbusDevice::TimeoutError;
            if (request.server != 0 && !d->serverOf(request.server).unheard.isEmpty())
                d->servers[request.server].gaveUp = true;
            d->finish(&request, failed);
            return d->out.takeFirst();
        }
    }
    // The first in the queue whose server awaits nothing; its own last send's time over. Where
    // none is, a probe due: the answer just heard came in step with the request on the line.
    // Nor is any while the line is held by a request the answer did not end, to a server some
    // answer of which was sure: none could go before the probe's span is over.
    const auto ready = [&](const Private::Request &request) {
        return request.sendsLeft > 0 && now >= d->sendOver(request)
                && (request.server == 0 || (!d->busy(request, now) && !d->answerDueBeside(request, now)));
    };
    const Private::Request *held = d->request(d->onLine);
    const bool heldInStep = held && held->server != 0 && !d->serverOf(held->server).kinds.isEmpty();
    Private::Request *probe = nullptr;
    if (heldInStep || std::none_of(d->queue.cbegin(), d->queue.cend(), ready)) {
        for (Private::Request &request : d->queue) {
            if (!probe && request.sendsLeft > 0 && d->probes(request, now))
                probe = &request;
        }
    }
    const Private::Request *onLine = d->request(d->onLine);
    if (probe && (!onLine || onLine->server == probe->server)) {
        d->restUntil = qMax(d->restUntil, d->serverOf(probe->server).lastHeard + d->interFrameDelay);
        // The request on the line gives way as the probe goes; till then it holds the line.
        if (now >= d->restUntil)
            d->onLine = 0;
    }
    const qint64 lateHeldFrom = d->lateHeldFrom();
    const Private::Request *lateHeld = lateHeldFrom >= 0 && now >= lateHeldFrom ? d->request(d->onLine) : nullptr;
    if (!d->open || (d->onLine && !lateHeld) || now < d->restUntil)
        return {};

    for (Private::Request &request : d->queue) {
        if (probe ? &request != probe : !ready(request))
            continue;
        if (lateHeld && (probe || request.server == 0 || request.server == lateHeld->server))
            continue;
        request.bytesWritten = 0;
        --request.sendsLeft;
        request.lastSent = now;
        if (request.server != 0) {
            // To a server that answers in time, what was sent of these bytes for a request given
            // up since, and is no longer awaited, was lost: this send's answer is not its.
            const Private::Server &seen = d->serverOf(request.server);
            if (seen.prompt(request.timeout)) {
                d->sends.removeIf([&](const Private::Send &earlier) {
                    return earlier.adu == request.adu && earlier.request != request.id
                            && !d->request(earlier.request) && !d->awaited(earlier, now);
                });
            }
            Private::Send send;
            send.request = request.id;
            send.server = request.server;
            send.pdu = request.pdu;
            send.adu = request.adu;
            send.timeout = request.timeout;
            send.at = now;
            Private::Server &server = d->servers[request.server];
            // A probe goes right behind the answer, or not at all.
            for (Private::Server &each : d->servers) {
                if (each.probe.state == Private::Server::Probe::Due)
                    each.probe.state = Private::Server::Probe::None;
            }
            if (probe) {
                server.probe.state = Private::Server::Probe::Out;
                server.probe.at = now;
            } else {
                server.probe.state = Private::Server::Probe::None;
            }
            if (server.firstSent < 0)
                server.firstSent = now;
            send.behind = std::any_of(d->sends.cbegin(), d->sends.cend(), [&](const Private::Send &other) {
                return other.server == send.server && other.wait == Private::Send::ColdQueue && d->awaited(other, now);
            });
            // Behind so many that the server may work through first, each an unknown pace.
            if (send.behind) {
                send.queuedAt = now;
                send.queuePlace = 1 + std::count_if(d->sends.cbegin(), d->sends.cend(), [&](const Private::Send &other) {
                    return other.server == send.server && d->awaited(other, now);
                });
            }
            send.alone = std::none_of(d->sends.cbegin(), d->sends.cend(),
                                      [&](const Private::Send &other) { return other.server == send.server; });
            d->sends.append(send);
            if (server.unheard.size() < 4 * LongestWaitTimeouts)
                server.unheard.append(send);
            if (!server.turning.sends.isEmpty() && server.turning.sends.size() < 8 * LongestWaitTimeouts)
                server.turning.sends.append(send);
        }
        // Counted from the hand-over: a driver that never reports the bytes written (a held
        // handshake line, a wedged adapter) must not hold this request and all behind it.
        d->onLine = request.id;
        d->onLineUntil = now + request.timeout;
        qCDebug(QT_MODBUS) << "(RTU client) Sent Serial PDU:" << request.pdu;
        qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Sent Serial ADU: 0x" + request.adu.toHex();
        Action send;
        send.kind = Action::Send;
        send.id = request.id;
        send.adu = request.adu;
        return send;
    }
    return {};
}

QModbusRtuLine::Step QModbusRtuLine::step(qint64 now)
{
    Step step;
    step.action = next(now);
    // On the same reading as next(): whatever fell due by `now` was done or found not needed;
    // only what is still ahead is waited for.
    if (step.action.kind == Action::None)
        step.wakeAt = wakeAt(now);
    return step;
}

qint64 QModbusRtuLine::service(Shell &shell)
{
    QByteArray came;
    if (!shell.read(&came))
        return -1;
    if (!came.isEmpty())
        arrived(came, shell.now());
    // Enough for every request queued to end many times over; past it the rule is at fault.
    for (int guard = 0; guard < 100000; ++guard) {
        const qint64 now = shell.now();
        const Step next = step(now);
        switch (next.action.kind) {
        case Action::None:
            return next.wakeAt < 0 ? -1 : next.wakeAt - now;
        case Action::Send:
            if (!shell.write(next.action.adu))
                writeFailed(shell.now());
            break;
        case Action::Answer:
        case Action::Fail:
        case Action::Note:
            if (!shell.hand(next.action))
                return -1;
            break;
        }
    }
    qCWarning(QT_MODBUS) << "(RTU client) The line acts without end";
    return 0;
}

qint64 QModbusRtuLine::wakeAt(qint64 now) const
{
    if (!d->out.isEmpty())
        return now;
    // Asleep until the next thing is due: the line's time-out, its rest, a window that ends
    // or a request's own time on the line.
    qint64 wake = std::numeric_limits<qint64>::max();
    const auto consider = [&wake, now](qint64 at) {
        if (at > now)
            wake = qMin(wake, at);
    };
    // Requests to servers other than `server` wait: what a late one's answer holds back.
    const auto othersWait = [this](int server) {
        return std::any_of(d->queue.cbegin(), d->queue.cend(),
                           [server](const Private::Request &request) { return request.server != 0 && request.server != server; });
    };
    if (d->onLine) {
        consider(d->onLineUntil);
        if (const Private::Request *held = d->request(d->onLine); held && othersWait(held->server))
            consider(d->lateHeldFrom());
    }
    if (!d->queue.isEmpty())
        consider(d->restUntil);
    for (const Private::Request &request : std::as_const(d->queue)) {
        consider(d->sendOver(request));
    }
    if (!d->queue.isEmpty()) {
        for (const Private::Send &send : std::as_const(d->sends)) {
            consider(d->windowEnd(send));
            if (const auto due = d->dueSpan(send); due && othersWait(send.server))
                consider(due->second);
        }
    }
    for (const Private::Server &server : std::as_const(d->servers)) {
        if (server.held.at >= 0)
            consider(server.held.until);
    }
    return wake == std::numeric_limits<qint64>::max() ? -1 : wake;
}

void QModbusRtuLine::arrived(const QByteArray &bytes, qint64 now)
{
    d->buffer += bytes;
    if (now > d->burstEnd + d->interFrameDelay) {
        d->burstBytes = 0;
        d->burstGarbled = -1;
    }
    d->burstBytes += bytes.size();
    d->burstEnd = now;
    // Nothing goes while bytes come: a send would run into them.
    d->restUntil = qMax(d->restUntil, now + d->interFrameDelay);
    qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Response buffer:" << d->buffer.toHex();
    d->processBuffer(now);
    if (d->burstGarbled >= 0)
        d->talkedOver(d->burstGarbled, now - d->burstBytes * d->byteMicros / 1000, now);
}

bool QModbusRtuLine::Private::awaitedAt(qsizetype at) const
{
    const int server = quint8(buffer.at(at));
    const int code = at + 1 < buffer.size() ? quint8(buffer.at(at + 1)) & 0x7F : -1;
    return std::any_of(sends.cbegin(), sends.cend(), [&](const Send &send) {
        return send.server == server && (code < 0 || send.pdu.functionCode() == code);
    });
}

qsizetype QModbusRtuLine::Private::frameLengthAt(qsizetype at) const
{
    const qsizetype size = buffer.size() - at;
    if (size < 2)
        return -1;
    // The rest of the buffer as a tentative frame: address, code, data, two CRC bytes.
    QModbusResponse tentative;
    tentative.setReceivedCode(quint8(buffer.at(at + 1)));
    tentative.setData(size == 3 ? buffer.mid(at + 2, 1) : buffer.mid(at + 2, size - 4));
    const int dataSize = QModbusResponse::calculateDataSize(tentative);
    if (dataSize < 0) {
        qCDebug(QT_MODBUS) << "(RTU client) Cannot calculate PDU size for function code:" << tentative.functionCode()
                           << ", delaying pending frame";
        return -1;
    }
    // Return Query Data echoes the request's data, whatever its length.
    if (tentative.functionCode() == QModbusPdu::Diagnostics && !tentative.isException() && size >= 4
        && buffer.mid(at + 2, 2) == QByteArray(2, '\0')) {
        const int server = quint8(buffer.at(at));
        for (const Send &send : sends) {
            if (send.server == server && send.pdu.functionCode() == QModbusPdu::Diagnostics
                && send.pdu.data().startsWith(QByteArray(2, '\0'))) {
                return send.pdu.dataSize() + 4;
            }
        }
    }
    return dataSize + 4;
}

void QModbusRtuLine::Private::processBuffer(qint64 now)
{
    bool crcNoted = false;
    for (;;) {
        // A frame starts at the front, or behind bytes that are none (a driver switching on,
        // noise, a frame cut short) where an answer on its way may start. What may still
        // become such an answer is kept; the rest answers nothing.
        qsizetype found = -1;
        qsizetype length = 0;
        qsizetype keep = buffer.size();
        for (qsizetype at = 0; at < buffer.size(); ++at) {
            const bool awaited = awaitedAt(at);
            if (at > 0 && !awaited)
                continue;
            length = frameLengthAt(at);
            if (length < 0 || at + length > buffer.size()) {
                if (awaited)
                    keep = qMin(keep, at);
                continue;
            }
            const QByteArray adu = buffer.mid(at, length);
            const quint16 received = QModbusRtu::receivedCrc(adu);
            const quint16 calculated = QModbusRtu::calculatedCrc(adu);
            if (received == calculated) {
                found = at;
                break;
            }
            if (awaited) {
                Server &garbler = servers[quint8(buffer.at(at))];
                garbler.garbled.at = now;
                garbler.garbled.frame = adu;
                stillAnswering(quint8(buffer.at(at)), now);
                lateGarbled(quint8(buffer.at(at)), adu, now - (buffer.size() - at) * byteMicros / 1000, now);
                burstGarbled = quint8(buffer.at(at));
            }
            if (awaited && serverOf(quint8(buffer.at(at))).lastHeard < 0) {
                // A server never heard answered garbled: the oldest send in whose window it came
                // was answered, and is answered no more.
                const int server = quint8(buffer.at(at));
                const int code = quint8(buffer.at(at + 1)) & 0x7F;
                for (Send &send : sends) {
                    if (send.server == server && send.pdu.functionCode() == code && !send.garbled
                        && now >= windowStart(send) && Private::awaited(send, now)) {
                        send.garbled = true;
                        break;
                    }
                }
            }
            if (awaited && !crcNoted) {
                crcNoted = true;
                qCWarning(QT_MODBUS) << "(RTU client) Discarding response with wrong CRC, received:" << received
                                     << ", calculated CRC:" << calculated;
                note(QModbusDevice::ResponseCrcError);
            }
        }
        if (found < 0) {
            if (keep > 0) {
                qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Dropping bytes that answer nothing:"
                                                 << buffer.left(keep).toHex();
                buffer.remove(0, keep);
            }
            return;
        }
        if (found > 0)
            qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Dropping bytes before a frame:" << buffer.left(found).toHex();
        const QByteArray adu = buffer.mid(found, length);
        buffer.remove(0, found + length);
        if (QT_MODBUS().isDebugEnabled() && !buffer.isEmpty())
            qCDebug(QT_MODBUS_LOW) << "(RTU client) Pending buffer:" << buffer.toHex();
        takeFrame(adu, now);
    }
}

// A garbled answer, its head whole, that ran into a send to its server (a late answer garbled
// by the send that its time-out let go, each time): its lateness is taken from the oldest send
// it fits, as a clean late one's would be, so that the next send of its kind is awaited that
// long. One that ran into a send to another server teaches nothing: a device beside it was
// read meanwhile, and its lateness is as it seemed. It answers none.
void QModbusRtuLine::Private::lateGarbled(int server, const QByteArray &adu, qint64 answeredAt, qint64 now)
{
    QModbusResponse response;
    response.setReceivedCode(quint8(adu.at(1)));
    response.setData(adu.mid(2, adu.size() - 4));
    if (response.isException())
        return;
    // Only one that ran into a send: a frame a busy machine read late would seem later than
    // every window, and a device that answers at once would be taken for a late one.
    const bool ranInto = std::any_of(sends.cbegin(), sends.cend(), [&](const Send &send) {
        return send.server == server && send.at > answeredAt && send.at < now;
    });
    if (!ranInto)
        return;
    const Send *oldest = nullptr;
    for (const Send &send : sends) {
        if (fits(send, server, response) && send.at <= answeredAt && (!oldest || send.at < oldest->at))
            oldest = &send;
    }
    if (!oldest)
        return;
    Server &seen = servers[server];
    seen.learn(answeredAt - oldest->at, false);
    seen.learnKind(classOf(*oldest), answeredAt - oldest->at);
    // Never heard clean: as at a first answer, it may work through a queue of what it was sent
    // from that send on (and of its kind before).
    if (seen.lastHeard < 0) {
        const qint64 queuedFrom = oldest->at;
        const QByteArray kind = classOf(*oldest);
        awaitAsQueue(server, now, [&](const Send &send) { return send.at >= queuedFrom || classOf(send) == kind; },
                     Send::ColdQueue);
    }
}

// A garbled burst of a server, from `from` to `now`, that a send to it ran into: on a line where
// one talks at a time, the server heard that send garbled and will not answer it. Where it
// still owes answers to earlier sends, those hold the line as that send did (a resend would run
// into them); else the send is closed, and its request goes again a time-out after it. A burst
// begun right behind the server's frame, and as long, was its copy: it answers twice.
void QModbusRtuLine::Private::talkedOver(int server, qint64 from, qint64 now)
{
    const auto ranInto = [&](const Send &send) { return send.server == server && send.at > from && send.at <= now; };
    if (std::none_of(sends.cbegin(), sends.cend(), ranInto))
        return;
    Server &seen = servers[server];
    if (seen.lastHeard >= 0 && burstBytes >= seen.lastFrame.size()
        && from <= seen.lastHeard + 10 * byteMicros / 1000 + interFrameDelay) {
        seen.copiesLeft = LatenessMemory;
    }
    if (std::any_of(sends.cbegin(), sends.cend(),
                    [&](const Send &send) { return send.server == server && !ranInto(send) && awaited(send, now); })) {
        return;
    }
    for (qsizetype i = sends.size() - 1; i >= 0; --i) {
        if (ranInto(sends.at(i)))
            close(i, "A request sent while its server talked, lost:");
    }
}

void QModbusRtuLine::Private::note(QModbusDevice::IntermediateError error)
{
    if (!onLine)
        return;
    Action noted;
    noted.kind = Action::Note;
    noted.id = onLine;
    noted.note = error;
    out.append(noted);
}

void QModbusRtuLine::Private::callForProbe(Server &seen, const Send &send)
{
    seen.probe.state = Server::Probe::Due;
    seen.probe.kind = classOf(send);
}

// The server answers what it is sent, in time, as the probe's answer shows: what went to it
// before, of the probe's kind (of every kind where `everyKind`), was lost; what else is open is
// no longer awaited as its queue, and what it seemed to show of its lateness was that queue's:
// the probe's `lateness` is the kind's. The probe is kept open, sent alone where `everyKind`,
// queued behind nothing.
void QModbusRtuLine::Private::answersInTime(const Send &probe, qint64 lateness, bool everyKind)
{
    const int server = probe.server;
    const QByteArray kind = everyKind ? QByteArray() : classOf(probe);
    const Id id = probe.request;
    const qint64 at = probe.at;
    const auto of = [&](const Send &send) { return send.server == server && (kind.isEmpty() || classOf(send) == kind); };
    const auto isProbe = [&](const Send &send) { return send.request == id && send.at == at; };
    sends.removeIf([&](const Send &send) { return of(send) && !isProbe(send); });
    overdue.removeIf(of);
    for (Send &send : sends) {
        if (of(send)) {
            send.wait = Send::Own;
            send.awaitedUntil = 0;
        }
        if (isProbe(send)) {
            send.alone = everyKind;
            send.behind = false;
        }
    }
    Server &seen = servers[server];
    if (kind.isEmpty()) {
        seen.seen.clear();
        seen.kindLateness.clear();
    }
    // Not none: a kind answered surely that told nothing since would be in time for itself but
    // not for its server, whose answers, sooner than the old window, would then teach nothing.
    seen.kindLateness[classOf(probe)] = { lateness };
    seen.inStep = false;
}

// A first answer, of the server or of its kind, or any of a server never answered surely, or
// one owed to a send no longer awaited, in step with the latest send to it, which it fits,
// where an earlier one it fits went unanswered: that one's, or a queue's by chance. One
// request of its kind goes at once to tell.
void QModbusRtuLine::Private::probeIfInStep(const Frame &frame)
{
    const int server = frame.server;
    const QModbusResponse &response = frame.response;
    const qint64 answeredAt = frame.answeredAt;
    Server &seen = servers[server];
    const qsizetype latest = latestSendTo(server, answeredAt);
    const Send *latestSend = latest < 0 ? nullptr : &sends.at(latest);
    // In step: at once; or in time, where its latest answer that fit several requests came in
    // time too (a busy machine may have read either late).
    const bool inStep = latestSend
            && (atOnce(frame, *latestSend)
                || (seen.inStep && fits(*latestSend, server, response)
                    && cameInTime(answeredAt - latestSend->at, latestSend->timeout)));
    if (!inStep)
        return;
    // Open, or no longer awaited though the server may yet answer it.
    const auto before = [&](const Send &send) { return send.at < latestSend->at && fits(send, server, response); };
    const bool unanswered = std::any_of(sends.cbegin(), sends.cend(), before)
            || std::any_of(overdue.cbegin(), overdue.cend(), before);
    if (unanswered)
        callForProbe(seen, *latestSend);
}

// A frame of a server in time, of a kind it answers in time, ending a silence in which a request
// of it was given up, more than two time-outs after the first send of that silence it fits: the
// server may have turned late, answering in turn, and this be that send's answer. It has where
// its next frame comes as late after this one, nothing garbled between, and not at once after the
// latest send (that one's, of a server back from a silence): true then.
bool QModbusRtuLine::Private::mayHaveTurned(const Frame &frame)
{
    Server &seen = servers[frame.server];
    const qsizetype latest = latestSendTo(frame.server, frame.answeredAt);
    if (!seen.turning.sends.isEmpty() && seen.garbled.at <= seen.turning.at
        && qAbs(frame.now - seen.turning.at - seen.turning.late) <= seen.turning.sends.constFirst().timeout / 2
        && (latest < 0 || !atOnce(frame, sends.at(latest)))) {
        turnedLate(frame.server, frame.now);
        return true;
    }
    seen.turning.sends.clear();
    if (!seen.gaveUp)
        return false;
    const auto first = std::find_if(seen.unheard.cbegin(), seen.unheard.cend(),
                                    [&](const Send &send) { return fits(send, frame.server, frame.response); });
    // Of a kind answered in time often enough to say so: a device late from the start may have
    // had an answer or two taken for later sends'.
    const QList<qint64> before = first == seen.unheard.cend() ? QList<qint64>() : seen.kindLateness.value(classOf(*first));
    if (first == seen.unheard.cend() || before.size() < 4
        || 4 * std::count_if(before.cbegin(), before.cend(), [&](qint64 late) { return late <= probeSpan(first->timeout); })
                < 3 * before.size()) {
        return false;
    }
    const qint64 silence = frame.answeredAt - first->at;
    if (silence <= 2 * first->timeout)
        return false;
    seen.turning.sends = seen.unheard.mid(first - seen.unheard.cbegin());
    seen.turning.late = silence;
    seen.turning.at = frame.now;
    return false;
}

// It did: its lateness is that silence's, and what went from the first send of the silence
// on, but that one, it works through in turn (this frame the next of them): awaited while it
// keeps answering, each no longer than a pace after the one before.
void QModbusRtuLine::Private::turnedLate(int server, qint64 now)
{
    Server &seen = servers[server];
    const QList<Send> owed = seen.turning.sends.mid(1);
    const Send first = seen.turning.sends.constFirst();
    seen.turning.sends.clear();
    qCDebug(QT_MODBUS) << "(RTU client) Server" << server << "turned" << seen.turning.late << "ms late, in turn";
    seen.learn(seen.turning.late, false);
    seen.kindLateness[classOf(first)] = { seen.turning.late };
    for (const Send &each : owed) {
        const bool open = std::any_of(sends.cbegin(), sends.cend(), [&](const Send &send) {
            return send.request == each.request && send.at == each.at;
        });
        if (!open) {
            const auto after = std::find_if(sends.cbegin(), sends.cend(), [&](const Send &send) { return send.at > each.at; });
            sends.insert(after - sends.cbegin(), each);
        }
    }
    int place = 0;
    for (Send &send : sends) {
        if (send.server == server && send.at > first.at) {
            send.owedBy = now + ++place * seen.reach(send.timeout);
        }
    }
}

// The open sends it could answer: those still awaited, and those the server has answered
// past since (it may work through a queue, or answer some kinds later than others),
// unless of a kind it answers in time: what it did not answer then was lost.
QList<qsizetype> QModbusRtuLine::Private::fitting(const Frame &frame) const
{
    const int server = frame.server;
    const QModbusResponse &response = frame.response;
    const qint64 now = frame.now;
    const Server &seen = serverOf(server);
    QList<qsizetype> found;
    for (qsizetype i = 0; i < sends.size(); ++i) {
        const Send &send = sends.at(i);
        const bool lingering = frame.heardBefore > send.at
                && (send.wait == Send::Queue || !seen.promptKind(classOf(send), send.timeout));
        if (fits(send, server, response) && (!lapsed(send, frame) || lingering))
            found.append(i);
    }
    // An answer of a send's shape that came garbled after it (it ran into a later send) may
    // have been its answer, or its queue's: a send of other bytes so answered past since may
    // be the one this frame answers.
    const QModbusResponse garbled = seen.garbled.at < now ? garbledAnswer(seen) : QModbusResponse();
    for (qsizetype i = 0; i < sends.size() && !found.isEmpty() && garbled.isValid(); ++i) {
        const Send &send = sends.at(i);
        if (fits(send, server, response) && lapsed(send, frame) && seen.garbled.at > send.at
            && fits(send, server, garbled) && send.adu != sends.at(found.first()).adu
            && !seen.promptKind(classOf(send), send.timeout) && !found.contains(i)) {
            found.append(i);
        }
    }
    return found;
}

// Classify: what the frame is, where it is an answer; false for a second copy, dropped.
bool QModbusRtuLine::Private::classify(Frame &frame)
{
    const QByteArray &adu = frame.adu;
    const qint64 now = frame.now;
    qCDebug(QT_MODBUS) << "(RTU client) Received ADU:" << adu.toHex();
    const int server = quint8(adu.at(0));
    QModbusResponse response;
    response.setReceivedCode(quint8(adu.at(1)));
    response.setData(adu.mid(2, adu.size() - 4));
    forgetPast(now);
    frame.server = server;
    frame.response = response;
    // Lateness is counted to the start of the answer: its own length on the wire is none. A
    // pty, or an adapter that buffers, hands a frame over sooner than the wire would: it did
    // not start before the latest send to its server ahead of it (on a line, one that did
    // would have run into that send).
    qint64 &answeredAt = frame.answeredAt;
    answeredAt = frame.onWireFrom = now - adu.size() * byteMicros / 1000;
    for (const Send &send : std::as_const(sends)) {
        if (send.server == server && send.at <= now)
            answeredAt = qMax(answeredAt, send.at);
    }
    Server &seen = servers[server];
    // The same frame again right behind it, nothing sent to it since (the line rests after a
    // frame: a send after it went later): a device or a repeater that sends its answer twice.
    const qsizetype latest = latestSendTo(server, now);
    if (adu == seen.lastFrame && (latest < 0 || sends.at(latest).at <= seen.lastHeard)
        && now - seen.lastHeard <= copySpan(adu.size())) {
        qCDebug(QT_MODBUS) << "(RTU client) Dropping the same answer again:" << adu.toHex();
        seen.lastHeard = now;
        seen.copiesLeft = LatenessMemory;
        return false;
    }
    // Of one that answers twice, nothing goes till its copy would be over: a send would run into it.
    if (seen.copiesLeft > 0) {
        --seen.copiesLeft;
        restUntil = qMax(restUntil, now + copySpan(adu.size()));
    }
    seen.lastFrame = adu;
    const bool first = frame.first = seen.lastHeard < 0;
    // The probe answered at once, the next frame after the first: the server answers what it
    // is sent, in time, and what went before its first answer was lost. A device working
    // through a queue gives its next answer no sooner than its pace, not a moment after it was
    // sent another request.
    // Read late by a busy machine, but in time, it is probed again: each probe is one of the
    // requests waiting, sent right behind an answer, so this paces itself.
    if (std::exchange(seen.probe.state, Server::Probe::None) == Server::Probe::Out) {
        // The probe is the latest send to the server while it is out.
        const auto probe = std::find_if(sends.rbegin(), sends.rend(), [&](const Send &send) {
            return send.server == server && send.at >= seen.probe.at;
        });
        const bool answers = probe != sends.rend() && fits(*probe, server, response) && answeredAt >= probe->at;
        if (answers && answeredAt - probe->at > probeSpan(probe->timeout)) {
            if (cameInTime(answeredAt - probe->at, probe->timeout))
                callForProbe(seen, *probe);
        } else if (answers) {
            // Of a server no answer of which was sure, all it showed is in question.
            answersInTime(Send(*probe), answeredAt - probe->at, seen.kinds.isEmpty());
        }
    }
    // A server not heard, not even garbled, for longer than any answer is awaited, since its
    // first send or its latest frame, was not listening: what it was sent and did not answer in
    // time is lost, and this answer is taken as any other. A device that works through a queue
    // is heard at least that often.
    if (!first || seen.firstSent >= 0) {
        qint64 longest = 0;
        for (const Send &send : std::as_const(sends)) {
            if (send.server == server)
                longest = qMax(longest, qint64(LongestWaitTimeouts) * send.timeout);
        }
        if (answeredAt - qMax(first ? seen.firstSent : seen.lastHeard, seen.garbled.at) > longest) {
            sends.removeIf([&](const Send &send) {
                return send.server == server && answeredAt >= windowEnd(send);
            });
        }
    }
    // What is awaited is told by what was heard before this frame.
    frame.heardBefore = seen.lastHeard;
    return true;
}

// Candidates: the open sends it could answer; where it is later than any is awaited, what
// that shows of its server's lateness. False where none is left to take it.
bool QModbusRtuLine::Private::candidates(Frame &frame)
{
    const int server = frame.server;
    const QModbusResponse &response = frame.response;
    const qint64 answeredAt = frame.answeredAt;
    const bool first = frame.first;
    Server &seen = servers[server];
    QList<qsizetype> &candidates = frame.candidates;
    candidates = fitting(frame);
    if (mayHaveTurned(frame))
        candidates = fitting(frame);
    // A server's first frame, within the window of the only bytes it could answer, where no
    // earlier send it could answer went unanswered (a garbled answer is one): as any other.
    const bool firstInTime = first && !candidates.isEmpty() && !lapsed(sends.at(candidates.first()), frame)
            && std::all_of(candidates.cbegin(), candidates.cend(),
                           [&](qsizetype i) { return sends.at(i).adu == sends.at(candidates.first()).adu; })
            && std::none_of(sends.cbegin(), sends.cend(), [&](const Send &send) {
                   return fits(send, server, response) && lapsed(send, frame) && !send.garbled;
               });
    const bool laterThanEvery = std::all_of(candidates.cbegin(), candidates.cend(),
                                            [&](qsizetype i) { return lapsed(sends.at(i), frame); });
    // Later than every window: where the server's latest answer went to a send that went again
    // for an earlier one, of a kind in time, this may be that send's own, the server turned late
    // (no request of its kind went behind that answer for this one to fall in the window of).
    if (!first && (candidates.isEmpty() || laterThanEvery) && !seen.taken.isEmpty()) {
        const Send &latest = seen.taken.constLast();
        if (fits(latest, server, response) && seen.promptKind(classOf(latest), latest.timeout) && resendsOwn(frame)) {
            return false;
        }
    }
    if (candidates.isEmpty() || (first && !firstInTime) || laterThanEvery) {
        // Later than awaited, or a server's first answer (of any send it was given): the
        // oldest open send it could answer says how late the server may be.
        qsizetype oldest = -1;
        for (qsizetype i = 0; i < sends.size() && oldest < 0; ++i) {
            if (fits(sends.at(i), server, response))
                oldest = i;
        }
        if (oldest < 0) {
            if (onLine) {
                qCWarning(QT_MODBUS) << "(RTU client) Cannot match response with open request, ignoring";
                note(QModbusDevice::ResponseRequestMismatch);
            } else {
                qCDebug(QT_MODBUS) << "(RTU client) Dropping a frame that answers no request";
            }
            return false;
        }
        seen.learn(answeredAt - sends.at(oldest).at, false);
        seen.learnKind(classOf(sends.at(oldest)), answeredAt - sends.at(oldest).at);
        frame.learned = true;
        if (!first)
            seen.unsureUntil = qMax(seen.unsureUntil, frame.now + UnsureTimeouts * sends.at(oldest).timeout);
        // Later than its window (every window is a time-out at least): it may work through a
        // queue of what it was sent. At its first answer, not of what went before and that it
        // would have answered first.
        const qint64 queuedFrom = sends.at(oldest).at;
        const QByteArray answeredKind = classOf(sends.at(oldest));
        awaitAsQueue(server, frame.now,
                     [&](const Send &send) { return !first || send.at >= queuedFrom || classOf(send) == answeredKind; },
                     first ? Send::ColdQueue : Send::Queue);
        if (!first) {
            qCDebug(QT_MODBUS) << "(RTU client) An answer later than awaited: server" << server << "may be"
                               << seen.longest() << "ms late";
        } else {
            probeIfInStep(frame);
        }
        candidates = fitting(frame);
        if (candidates.isEmpty()) {
            close(oldest, "Dropping an answer later than any awaited, to");
            note(QModbusDevice::ResponseRequestMismatch);
            return false;
        }
    } else if (!first && !seen.kinds.contains(classOf(sends.at(candidates.first())))) {
        probeIfInStep(frame);
    }
    return true;
}

// Pick: the send it answered, where every one it could answer is of one request's bytes.
// False where it may be either of two requests', dropped.
bool QModbusRtuLine::Private::pick(Frame &frame)
{
    const int server = frame.server;
    const qint64 answeredAt = frame.answeredAt;
    Server &seen = servers[server];
    // An answer held for a send it fits was an earlier send's where another that fits it comes:
    // the line was a send behind its server, and is unsure of it for 30 time-outs more.
    const auto held = heldSend(seen);
    if (seen.held.at >= 0 && held != sends.cend() && fits(*held, server, frame.response)) {
        qCDebug(QT_MODBUS) << "(RTU client) An answer held was of a send answered before";
        seen.held.at = -1;
        seen.unsureUntil = qMax(seen.unsureUntil, frame.now + UnsureTimeouts * held->timeout);
    }
    const QList<qsizetype> &candidates = frame.candidates;
    const QByteArray bytes = sends.at(candidates.first()).adu;
    for (qsizetype i : std::as_const(candidates)) {
        if (sends.at(i).adu != bytes) {
            // Any of several requests' answer: none gets it. A send the server has answered
            // past is answered no more, as it answers in turn, or it is later than awaited.
            qCWarning(QT_MODBUS) << "(RTU client) An answer that may be either of two requests', dropped";
            note(QModbusDevice::ResponseRequestMismatch);
            // Of a server never answered surely, in step with what went to it, as a first
            // answer may be: it may answer in time, and what it was sent before be lost (one
            // plugged in while polled). A probe tells, of every kind, as the answer fits
            // requests of several (a refusal fits any read).
            if (seen.kinds.isEmpty())
                probeIfInStep(frame);
            const qsizetype latest = latestSendTo(server, answeredAt);
            seen.inStep = seen.kinds.isEmpty() && latest >= 0
                    && cameInTime(answeredAt - sends.at(latest).at, sends.at(latest).timeout);
            // The oldest no longer awaited, or awaited only while the server works through a
            // queue or what it heard as it turned late, had it, as a device answers in turn, or
            // is later than its window.
            for (qsizetype j : std::as_const(candidates)) {
                if (lapsed(sends.at(j), frame) || sends.at(j).wait != Send::Own || sends.at(j).owedBy > 0) {
                    if (lapsed(sends.at(j), frame)) {
                        const QByteArray kind = classOf(sends.at(j));
                        const qint64 lag = answeredAt - sends.at(j).at;
                        const auto before = seen.passedLag.constFind(kind);
                        if (before != seen.passedLag.cend() && qAbs(*before - lag) <= sends.at(j).timeout / 8) {
                            seen.learn(lag, false);
                            seen.learnKind(kind, lag);
                            seen.passedLag.remove(kind);
                        } else {
                            seen.passedLag.insert(kind, lag);
                        }
                    }
                    close(j, "An answer passed over:");
                    break;
                }
            }
            return false;
        }
    }

    // The send it answered. Of a kind known to answer in time: the oldest awaited whose window
    // has begun. Else, or where none has begun (it came sooner than the server answers), the
    // oldest of those bytes that could have brought it, as a device answers in turn; else the
    // oldest awaited, quicker than ever.
    const QByteArray kind = classOf(sends.at(candidates.first()));
    const bool known = seen.kinds.contains(kind);
    const bool prompt = seen.promptKind(kind, sends.at(candidates.first()).timeout);
    qsizetype picked = -1;
    for (qsizetype i : std::as_const(candidates)) {
        if (prompt && !lapsed(sends.at(i), frame) && answeredAt >= windowStart(sends.at(i))) {
            picked = i;
            break;
        }
    }
    // Not one sent longer ago than any answer is waited for, where a later one of those bytes
    // could have brought it.
    const auto inReach = [&](const Send &send) {
        return answeredAt - send.at <= qint64(LongestWaitTimeouts) * send.timeout;
    };
    // Of a kind in time, later than in time after it (or read so soon after it that it may have
    // begun before it went: a busy machine reads late what came as it sent), where the server's
    // latest answer went to a send of other bytes of its kind, also later than its kind answers,
    // while the one send of those bytes before it is still open, and this one came as late after
    // that send as the latest came after the one before it: the server turned late, the latest
    // answer was the earlier send's, and this one is that send's own. It goes to none. Not while
    // the line is in doubt of its step with the server: those answers may be of sends long
    // forgotten.
    const bool beganBefore = picked >= 0 && frame.onWireFrom < sends.at(picked).at;
    if (picked >= 0 && prompt && !seen.taken.isEmpty() && answeredAt >= seen.unsureUntil
        && (beganBefore || !cameInTime(answeredAt - sends.at(picked).at, sends.at(picked).timeout))) {
        const Send &latest = seen.taken.constLast();
        if (latest.adu != bytes && classOf(latest) == kind && resendsOwn(frame))
            return false;
    }
    // A server that answers every kind it has answered in time, heard at once after the only
    // send awaited, of bytes no other request of its kind has: that send's. Had the device
    // answered an earlier one, the rest would be of the same registers.
    if (picked < 0 && candidates.size() == 1 && !known && seen.prompt(sends.at(candidates.first()).timeout)
        && atOnce(frame, sends.at(candidates.first()))) {
        if (!lookAlike(server, kind, bytes))
            picked = candidates.first();
    }
    // Of what it works through in turn, the oldest of those bytes, however long ago it went.
    for (qsizetype i = 0; i < sends.size() && picked < 0; ++i) {
        if (sends.at(i).server == server && sends.at(i).adu == bytes && sends.at(i).owedBy > 0)
            picked = i;
    }
    for (int pass = 0; pass < 2 && picked < 0; ++pass) {
        for (qsizetype i = 0; i < sends.size() && picked < 0; ++i) {
            const Send &send = sends.at(i);
            if (send.server == server && send.adu == bytes && answeredAt >= windowStart(send) && (pass || inReach(send)))
                picked = i;
        }
    }
    if (picked < 0) {
        // Sooner than any of its bytes could have brought it: where the server still owes the
        // answer of a send of other bytes, no longer awaited for half a time-out at most, it is
        // that one's, given a little later than the answer before. Where the server's answer
        // before came right after its own send, or this one within a 32nd of a time-out of the
        // latest send, the device may answer in time again after a slow while: a probe tells, as
        // after a first answer in step (else each answer in time would be taken for the one
        // before's, and each resend teach a lateness half a time-out longer). Not on less: a
        // device late in turn meets a send by chance, and a probe only lengthens its queue.
        const auto owed = std::find_if(overdue.cbegin(), overdue.cend(), [&](const Send &send) {
            return fits(send, server, frame.response) && send.adu != bytes;
        });
        if (owed != overdue.cend()) {
            qCDebug(QT_MODBUS) << "(RTU client) An answer sooner than awaited, owed to a send no longer awaited:"
                               << owed->pdu;
            const bool inStepBefore = !seen.taken.isEmpty() && seen.taken.constLast().at <= frame.heardBefore
                    && frame.heardBefore - seen.taken.constLast().at <= probeSpan(seen.taken.constLast().timeout);
            const qsizetype latest = latestSendTo(server, answeredAt);
            if (inStepBefore || (latest >= 0 && answeredAt - sends.at(latest).at <= sends.at(latest).timeout / 32))
                probeIfInStep(frame);
            overdue.erase(owed);
            note(QModbusDevice::ResponseRequestMismatch);
            return false;
        }
        picked = candidates.first();
    }
    // Out of step, maybe: where it fits as well the window of a send of other bytes of its kind
    // that an answer went to lately, it may be that one's, and this send's own answer still to
    // come. It waits until that one would have come. That window is of the latenesses as they
    // came.
    const Send &chosen = sends.at(picked);
    qint64 behind = -1; // as late after the earliest send it may be of
    for (const Send &earlier : std::as_const(seen.taken)) {
        const qint64 reach = seen.plainReach(earlier.timeout);
        if (earlier.adu != chosen.adu && classOf(earlier) == kind && earlier.at < chosen.at
            && !cameInTime(answeredAt - earlier.at, earlier.timeout)
            && answeredAt >= earlier.at + seen.earliest(earlier.timeout) && answeredAt <= earlier.at + reach) {
            behind = qMax(behind, answeredAt - earlier.at);
        }
    }
    if (answeredAt < seen.unsureUntil && !seen.prompt(chosen.timeout) && behind >= 0) {
        qCDebug(QT_MODBUS) << "(RTU client) An answer that may be of a send answered before, held:" << chosen.pdu;
        seen.held.response = frame.response;
        seen.held.adu = frame.adu;
        seen.held.at = answeredAt;
        seen.held.request = chosen.request;
        seen.held.sent = chosen.at;
        // Its own answer would come as late after it as this one came after that send. Where
        // the server's frame before came in time after that send, and this kind is not one it
        // answers in time, that frame was of what it works through in turn: its next comes a
        // pace after this one.
        const qint64 from = answeredAt - behind;
        const bool inTurn = !prompt && frame.heardBefore > from
                && cameInTime(frame.heardBefore - from, chosen.timeout);
        const qint64 pace = inTurn ? qMin(behind, answeredAt - frame.heardBefore) : 0;
        seen.held.until = qMin(windowEnd(chosen), qMax(chosen.at + behind, answeredAt + pace) + chosen.timeout / 2);
        return false;
    }
    frame.picked = picked;
    return true;
}

// Learn: what the answer shows of its server's lateness and of the sends before it; the send
// it answered is closed.
void QModbusRtuLine::Private::learn(Frame &frame)
{
    const int server = frame.server;
    const qint64 answeredAt = frame.answeredAt;
    Server &seen = servers[server];
    const QList<qsizetype> &candidates = frame.candidates;
    const qsizetype picked = frame.picked;
    const QByteArray bytes = sends.at(candidates.first()).adu;
    const QByteArray kind = classOf(sends.at(candidates.first()));
    const bool known = seen.kinds.contains(kind);
    const bool prompt = seen.promptKind(kind, sends.at(candidates.first()).timeout);
    // Sure where it is the only send of its kind the server has open, awaited; or of a kind
    // known to answer in time (the sends of those bytes before it were lost). A late server's
    // answer to the send before may come just after the next went; one let go after a hold may
    // have been an earlier send's.
    const auto openOfKind = std::count_if(sends.cbegin(), sends.cend(), [&](const Send &send) {
        return send.server == server && classOf(send) == kind;
    });
    // But not of a kind in time where it came after a resend later than in time, or later than
    // its kind answers while a request alike is open or waits (it would take the resend's own
    // answer), the server not in doubt: it may have turned late and given the first send's
    // answer, which stays open.
    const qint64 afterSend = answeredAt - sends.at(picked).at;
    const int timeout = sends.at(picked).timeout;
    const bool resent = known && prompt && answeredAt >= seen.unsureUntil
            && (!cameInTime(afterSend, timeout)
                || (seen.laterThanItsKind(kind, afterSend, timeout) && lookAlike(server, kind, bytes)))
            && unansweredBefore(frame, sends.at(picked)) >= 0;
    const bool certain = candidates.size() == 1 && picked == candidates.first() && !lapsed(sends.at(picked), frame)
            && answeredAt >= windowStart(sends.at(picked))
            && (openOfKind == 1 || (known && prompt && !frame.learned && !resent)) && !frame.held;
    const Send answered = frame.answered = sends.at(picked);
    // In turn, what went before it, still unanswered, was not heard: it holds no queue place.
    for (Send &send : sends) {
        if (send.server == server && send.at < answered.at)
            send.queuePlace = 0;
    }
    seen.taken.append(answered);
    seen.taken.removeIf([&](const Send &earlier) {
        return answeredAt - earlier.at > qint64(LongestWaitTimeouts) * earlier.timeout;
    });
    if (seen.taken.size() > 8)
        seen.taken.removeFirst();
    // Lateness where nothing was queued before it is the device's own time to answer. Where
    // it may be of an earlier send, it says something only of a kind known to answer late
    // (of one that answers in time, that send was lost), or of a send awaited only while the
    // server works through a queue.
    const bool queued = answered.wait != Send::Own && answeredAt - answered.at > seen.reach(answered.timeout);
    if (certain || (!frame.learned && ((known && !prompt) || queued))) {
        seen.learn(answeredAt - answered.at, certain && answered.alone);
        seen.learnKind(kind, answeredAt - answered.at);
    }
    if (certain) {
        seen.kinds.insert(kind);
        // Answered in time, it was not behind a queue: what went to the server before it is
        // awaited no longer than its lateness says.
        if (cameInTime(answeredAt - answered.at, answered.timeout)) {
            for (Send &send : sends) {
                if (send.server == server && send.at < answered.at && send.wait == Send::ColdQueue)
                    send.wait = Send::Own;
            }
        }
        // It answers in turn: what it was sent before, of a kind it has answered surely, and
        // whose window is over, is answered no more.
        const qint64 at = answered.at;
        sends.removeIf([&](const Send &send) {
            return send.server == server && send.at <= at
                    && (send.at == at || (lapsed(send, frame) && seen.kinds.contains(classOf(send))));
        });
    } else {
        // The later ones may yet be answered: as late after theirs as this one came. After a
        // resend, the send before it stays as it was: this may have been its answer.
        sends.removeAt(picked);
        const qint64 late = answeredAt - answered.at;
        for (Send &send : sends) {
            if (send.server == server && send.adu == bytes && (!resent || send.at > answered.at))
                send.awaitedUntil = qMax(send.awaitedUntil, send.at + late + send.timeout / 2);
        }
    }
}

// Settle: the request it answers, the one that sent it or the same request again, ends with it.
void QModbusRtuLine::Private::settle(const Frame &frame)
{
    const QByteArray bytes = frame.answered.adu;
    const QByteArray &adu = frame.adu;
    // The request it answers: the one that sent it, or the same request again.
    Request *taker = request(frame.answered.request);
    if (!taker) {
        for (Request &each : queue) {
            if (each.adu == bytes) {
                taker = &each;
                break;
            }
        }
    }
    if (!taker) {
        qCDebug(QT_MODBUS).noquote() << "(RTU client) Dropping a late answer to a request that is over:" << adu.toHex();
        note(QModbusDevice::ResponseRequestMismatch);
    } else {
        if (taker->id != onLine)
            note(QModbusDevice::ResponseRequestMismatch);
        if (taker->id == onLine) {
            onLine = 0;
            restUntil = qMax(restUntil, frame.now + interFrameDelay);
        }
        Action answer;
        answer.kind = Action::Answer;
        answer.id = taker->id;
        answer.response = frame.response;
        finish(taker, answer);
    }
}

// A frame off the line, step by step; whatever became of it, its server was heard.
void QModbusRtuLine::Private::takeFrame(const QByteArray &adu, qint64 now)
{
    Frame frame;
    frame.adu = adu;
    frame.now = now;
    if (classify(frame)) {
        if (candidates(frame) && pick(frame)) {
            learn(frame);
            settle(frame);
        }
        // Heard now.
        Server &seen = servers[frame.server];
        seen.lastHeard = now;
        seen.unheard.clear();
        seen.gaveUp = false;
        stillAnswering(frame.server, now);
    }
}
