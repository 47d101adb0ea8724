/*
 * Puts four ways of crediting Modbus RTU answers to requests behind one Rule interface, so the
 * same scenario can run under each. Requests enter by enqueue and reports of bytes put on the line
 * by written; service reads what came, passes it to arrived, and carries out the actions next
 * gives until there are none, when wakeAt sets the wait. Two of the rules forward to a line class,
 * and one of these replaces the service loop too. The other two keep their requests in a
 * HeadQueue, whose timers decide when the head is sent, resent or failed and whose out list holds
 * answers until next takes them.
 */
#include "rules.h"

#include "lastroundline.h"
#include "qmodbusclient_p.h"
#include "qmodbusrtu_p.h"

#include <QList>

#include <algorithm>
#include <limits>

namespace RtuSim {
namespace {

Action answer(RequestId id, const QModbusResponse &response)
{
    Action action;
    action.kind = Action::Answer;
    action.id = id;
    action.response = response;
    return action;
}

Action failure(RequestId id, QModbusDevice::Error error)
{
    Action action;
    action.kind = Action::Fail;
    action.id = id;
    action.error = error;
    return action;
}

Action sending(RequestId id, const QByteArray &adu)
{
    Action action;
    action.kind = Action::Send;
    action.id = id;
    action.adu = adu;
    return action;
}

// The length of a frame at the start of `buffer`, -1 while it cannot be told.
qsizetype frameLength(const QByteArray &buffer)
{
    if (buffer.size() < 2)
        return -1;
    QModbusResponse tentative;
    tentative.setReceivedCode(quint8(buffer.at(1)));
    // Address and function stand before the data and two CRC bytes behind it. With three bytes in,
    // the third is taken as data, since in a read answer it is the byte count that gives the
    // length.
    tentative.setData(buffer.size() == 3 ? buffer.mid(2, 1) : buffer.mid(2, buffer.size() - 4));
    const int size = QModbusResponse::calculateDataSize(tentative);
    // The 4 are address, function and CRC. An answer to a read of 32 registers has byte count 64,
    // so 65 bytes of data and a frame of 69.
    return size < 0 ? -1 : size + 4;
}

// Needs a whole frame of at least 4 bytes; the callers cut theirs to frameLength, which is a data
// size plus 4.
QModbusResponse responseOf(const QByteArray &adu)
{
    QModbusResponse response;
    response.setReceivedCode(quint8(adu.at(1)));
    response.setData(adu.mid(2, adu.size() - 4));
    return response;
}

} // namespace

// Returns how long the caller may wait before the next call, 0 for at once and -1 where no timer
// runs or the shell has refused to go on.
qint64 Rule::service(QModbusRtuLine::Shell &shell)
{
    QByteArray came;
    if (!shell.read(&came))
        return -1;
    if (!came.isEmpty())
        arrived(came, shell.now());
    // One call may yield several actions, such as an answer and then the next send. The bound
    // keeps a rule that never runs out of actions from holding the caller; reaching it returns 0,
    // so the rest follows in the next call.
    for (int guard = 0; guard < 100000; ++guard) {
        const Action action = next(shell.now());
        if (action.kind == Action::None) {
            const qint64 now = shell.now();
            const qint64 wake = wakeAt(now);
            // The clock may have passed the wake time by now, so a negative wait becomes 0 and
            // cannot be mistaken for the -1 that means no timer.
            return wake < 0 ? -1 : std::max<qint64>(0, wake - now);
        }
        if (action.kind == Action::Send) {
            shell.write(action.adu);
        } else if (!shell.hand(action)) {
            // After a refused hand neither the shell nor the rule's state is touched again.
            return -1;
        }
    }
    return 0;
}

namespace {

// The line has a service loop of its own, so the shell goes straight to it and the base loop is
// bypassed. The three protected hooks are stubs for that reason: they give no action and no wake
// time.
class OursRule : public Rule
{
public:
    void setInterFrameDelay(int ms) override { m_line.setInterFrameDelay(ms); }
    void setOpen(bool open) override { m_line.setOpen(open); }
    void setByteTime(qint64 microseconds) override { m_line.setByteTime(microseconds); }
    RequestId enqueue(int server, const QModbusRequest &request, int timeout, int sends, qint64 now) override
    {
        return m_line.enqueue(server, request, timeout, sends, now);
    }
    void written(qint64 bytes, qint64 now) override { m_line.written(bytes, now); }
    qint64 service(QModbusRtuLine::Shell &shell) override { return m_line.service(shell); }
    QPair<qint64, qint64> limit(int server, int timeout) const override { return m_line.answerWindow(server, timeout); }

protected:
    void arrived(const QByteArray &, qint64) override { }
    Action next(qint64) override { return {}; }
    qint64 wakeAt(qint64) const override { return -1; }

private:
    QModbusRtuLine m_line;
};

// Runs on the base loop in Rule::service, with the line supplying arrived, next and wakeAt.
class LastRoundRule : public Rule
{
public:
    void setInterFrameDelay(int ms) override { m_line.setInterFrameDelay(ms); }
    void setOpen(bool open) override { m_line.setOpen(open); }
    RequestId enqueue(int server, const QModbusRequest &request, int timeout, int sends, qint64 now) override
    {
        return m_line.enqueue(server, request, timeout, sends, now);
    }
    void written(qint64 bytes, qint64 now) override { m_line.written(bytes, now); }
    void arrived(const QByteArray &bytes, qint64 now) override { m_line.arrived(bytes, now); }
    Action next(qint64 now) override { return m_line.next(now); }
    qint64 wakeAt(qint64 now) const override { return m_line.wakeAt(now); }

private:
    LastRoundLine m_line;
};

// What the two queue-head models share: a queue whose head alone is on the line, a timer
// that sends it and one for its answer.
struct HeadQueue
{
    struct Element
    {
        RequestId id = 0;
        int server = 0;
        QModbusRequest pdu;
        QByteArray adu;
        // Starts at the number of sends allowed and falls by one as each goes out, so a time-out
        // at 0 is final: with 4 sends the request fails at the fourth time-out.
        int retries = 0; // sends left
        int timeout = 0;
        qint64 bytesWritten = 0;
        // The times of this request's sends, oldest first; BeforeRule fills it and turns the
        // unanswered ones into owed sends when the request leaves the queue.
        QList<qint64> sentAt;
        // The earliest time the answer may be given up, pushed back by BeforeRule when a late
        // answer to another request shows the device is behind. 0 leaves the plain time-out in
        // force.
        qint64 answerDue = 0;
    };
    QList<Element> queue;
    bool waiting = false;        // a send is scheduled or the head is on the line
    qint64 sendAt = -1;          // when the head goes
    qint64 deadline = -1;        // when the head's answer is given up
    // Answers found while bytes are being taken in, kept until next hands them over one by one.
    QList<Action> out;
    int interFrameDelay = 2;
    RequestId lastId = 0;

    RequestId add(int server, const QModbusRequest &request, int timeout, int sends, qint64 now)
    {
        Element element;
        element.id = ++lastId;
        element.server = server;
        element.pdu = request;
        element.adu = QModbusRtu::wrapAdu(server, request);
        element.retries = sends;
        element.timeout = timeout;
        queue.append(element);
        schedule(interFrameDelay, now);
        return element.id;
    }
    // Does nothing while an exchange is under way, so a request added meanwhile does not move the
    // timers of the head. Whoever ends an exchange or wants a resend must therefore clear waiting
    // first.
    void schedule(int delay, qint64 now)
    {
        if (waiting || queue.isEmpty())
            return;
        waiting = true;
        sendAt = now + delay;
    }
    // Bytes of the head reached the line: the head once it is whole on the line; a broadcast
    // is answered at once, and the next goes after a rest.
    Element *written(qint64 bytes, qint64 now)
    {
        // With sendAt set the head has not gone out yet, so the bytes cannot be its own.
        if (queue.isEmpty() || sendAt >= 0)
            return nullptr;
        Element &head = queue.first();
        head.bytesWritten += bytes;
        // Bytes may be reported in pieces: a read request of 8 bytes reported as 5 and then 3
        // counts as whole at the second report.
        if (head.bytesWritten < head.adu.size())
            return nullptr;
        // Address 0 is the broadcast, which no device answers. Returning null keeps the caller
        // from starting an answer timer for it.
        if (head.server == 0) {
            out.append(answer(head.id, QModbusResponse()));
            queue.removeFirst();
            waiting = false;
            deadline = -1;
            schedule(100, now);
            return nullptr;
        }
        return &head;
    }
    qint64 wake(qint64 now) const
    {
        // An answer waiting to be handed over is due at once, whatever the timers say.
        if (!out.isEmpty())
            return now;
        qint64 at = std::numeric_limits<qint64>::max();
        if (sendAt >= 0)
            at = std::min(at, sendAt);
        if (deadline >= 0)
            at = std::min(at, deadline);
        return at == std::numeric_limits<qint64>::max() ? -1 : std::max(at, now);
    }
};

// One request on the line; the next after its answer or its time-out. A frame whose server
// and function are the head's answers it, whatever it was sent for.
class QtRule : public Rule
{
public:
    void setInterFrameDelay(int ms) override { m_q.interFrameDelay = ms; }
    void setOpen(bool open) override { m_open = open; }
    RequestId enqueue(int server, const QModbusRequest &request, int timeout, int sends, qint64 now) override
    {
        return m_q.add(server, request, timeout, sends, now);
    }
    void written(qint64 bytes, qint64 now) override
    {
        // The time-out runs from the last byte of the request written, not from the send, so the
        // wire time of a long request does not eat into it.
        if (const HeadQueue::Element *head = m_q.written(bytes, now))
            m_q.deadline = now + head->timeout;
    }
    void arrived(const QByteArray &bytes, qint64 now) override
    {
        m_buffer += bytes;
        for (;;) {
            const qsizetype length = frameLength(m_buffer);
            // While no request is on the line the bytes just stay in the buffer, and the next send
            // clears them.
            if (length < 0 || m_buffer.size() < length || m_q.queue.isEmpty() || m_q.sendAt >= 0)
                return;
            const QByteArray adu = m_buffer.left(length);
            m_buffer.remove(0, length);
            if (QModbusRtu::receivedCrc(adu) != QModbusRtu::calculatedCrc(adu)) {
                // Everything buffered goes, including a good frame behind the bad one; the head
                // then waits for further bytes or its time-out.
                m_buffer.clear();
                return;
            }
            const HeadQueue::Element &head = m_q.queue.first();
            const QModbusResponse response = responseOf(adu);
            // functionCode leaves out the exception bit, so an exception answer matches its
            // request too. A frame that does not match is dropped and the one behind it tried.
            if (quint8(adu.at(0)) != head.server || response.functionCode() != head.pdu.functionCode())
                continue;
            m_q.out.append(answer(head.id, response));
            // The answer has already copied the id; the reference to the head is dead from here
            // on.
            m_q.queue.removeFirst();
            m_q.waiting = false;
            m_q.deadline = -1;
            m_q.schedule(m_q.interFrameDelay, now);
            return;
        }
    }
    Action next(qint64 now) override
    {
        if (!m_q.out.isEmpty())
            return m_q.out.takeFirst();
        if (m_q.deadline >= 0 && now >= m_q.deadline) {
            m_q.deadline = -1;
            // A copy, since the id is still needed after the element has left the queue.
            HeadQueue::Element head = m_q.queue.first();
            m_q.waiting = false;
            if (head.retries <= 0) {
                m_q.queue.removeFirst();
                m_q.schedule(m_q.interFrameDelay, now);
                return failure(head.id, QModbusDevice::TimeoutError);
            }
            m_q.schedule(m_q.interFrameDelay, now);
        }
        if (m_q.sendAt >= 0 && now >= m_q.sendAt && m_open) {
            m_q.sendAt = -1;
            // Bytes that came before this send cannot be its answer, so they must not be joined to
            // what follows.
            m_buffer.clear();
            if (m_q.queue.isEmpty()) {
                m_q.waiting = false;
                return {};
            }
            HeadQueue::Element &head = m_q.queue.first();
            --head.retries;
            // A resend is counted from its own first byte; otherwise its time-out would start too
            // early.
            head.bytesWritten = 0;
            return sending(head.id, head.adu);
        }
        return {};
    }
    qint64 wakeAt(qint64 now) const override { return m_q.wake(now); }

private:
    HeadQueue m_q;
    QByteArray m_buffer;
    bool m_open = false;
};

// The rule of the build before last round: the head alone is on the line; every send that
// went unanswered is owed its answer until the line has been quiet for ten time-outs; a frame
// goes to the oldest owed send it could answer, and answers the head only where no owed send
// of another request could have brought it.
class BeforeRule : public Rule
{
public:
    void setInterFrameDelay(int ms) override { m_q.interFrameDelay = ms; }
    void setOpen(bool open) override { m_open = open; }
    RequestId enqueue(int server, const QModbusRequest &request, int timeout, int sends, qint64 now) override
    {
        // The latest request's values serve for all: the time-out sets how long owed sends are
        // remembered, and both cap the lateness allowed for in answerDue.
        m_timeout = timeout;
        m_retries = sends - 1;
        return m_q.add(server, request, timeout, sends, now);
    }
    void written(qint64 bytes, qint64 now) override
    {
        if (HeadQueue::Element *head = m_q.written(bytes, now))
            startResponseTimer(*head, now);
    }
    void arrived(const QByteArray &bytes, qint64 now) override
    {
        // Must come before m_heardAt is set, because the silence is measured from the arrival
        // before this one.
        forgetOldOwed(now);
        m_heardAt = now;
        const bool afterPause = m_lastArrival >= 0 && now - m_lastArrival > m_q.interFrameDelay;
        m_lastArrival = now;
        // With no request on the line a frame can only be a late one. It is used to strike off an
        // owed send, or dropped if none is owed.
        if (m_q.queue.isEmpty() || m_q.sendAt >= 0) {
            if (!m_owed.isEmpty())
                takeLateBytes(bytes, now);
            return;
        }
        // A gap longer than the frame delay ends a frame, so a fragment left over is thrown away,
        // unless it could be the start of the head's answer arriving in pieces.
        if (afterPause && !m_buffer.isEmpty() && !beginsHeadAnswer())
            m_buffer.clear();
        m_buffer += bytes;
        processBuffer(now);
    }
    Action next(qint64 now) override
    {
        if (!m_q.out.isEmpty())
            return m_q.out.takeFirst();
        if (m_q.deadline >= 0 && now >= m_q.deadline) {
            m_q.deadline = -1;
            m_q.waiting = false;
            if (m_q.queue.first().retries <= 0) {
                const HeadQueue::Element head = m_q.queue.takeFirst();
                // The request has failed, yet each of its sends may still be answered, so 0 of
                // them count as answered and all become owed.
                owe(head, 0, now);
                m_q.schedule(m_q.interFrameDelay, now);
                return failure(head.id, QModbusDevice::TimeoutError);
            }
            m_q.schedule(m_q.interFrameDelay, now);
        }
        if (m_q.sendAt >= 0 && now >= m_q.sendAt && m_open) {
            m_q.sendAt = -1;
            m_buffer.clear();
            m_lateBuffer.clear();
            if (m_q.queue.isEmpty()) {
                m_q.waiting = false;
                return {};
            }
            HeadQueue::Element &head = m_q.queue.first();
            head.bytesWritten = 0;
            --head.retries;
            head.sentAt.append(now);
            // Started here already, so the time-out runs even if the bytes are never reported
            // written; written starts it again once the request is whole on the line.
            startResponseTimer(head, now);
            return sending(head.id, head.adu);
        }
        return {};
    }
    qint64 wakeAt(qint64 now) const override { return m_q.wake(now); }

private:
    struct Owed
    {
        QByteArray adu;
        QModbusRequest pdu;
        qint64 at = 0;
    };

    void startResponseTimer(HeadQueue::Element &head, qint64 now)
    {
        // With a time-out of 1000, answerDue 2500 and now 1000, the wait is 1500 rather than 1000.
        const qint64 wait = std::max<qint64>(head.timeout, head.answerDue - now);
        m_q.deadline = now + wait;
    }
    bool beginsHeadAnswer() const
    {
        if (m_q.queue.isEmpty() || m_buffer.isEmpty())
            return false;
        const HeadQueue::Element &head = m_q.queue.first();
        if (quint8(m_buffer.at(0)) != head.server)
            return false;
        // The mask takes off the exception bit, so 0x83 counts as function 3. With one byte in,
        // the address alone decides.
        return m_buffer.size() < 2 || (quint8(m_buffer.at(1)) & 0x7F) == head.pdu.functionCode();
    }
    bool canMatch(const QModbusResponse &response, int server) const
    {
        const HeadQueue::Element &head = m_q.queue.first();
        return head.server == server && head.pdu.functionCode() == response.functionCode()
                && QModbusClientPrivate::fitsRequest(head.pdu, response);
    }
    void processBuffer(qint64 now)
    {
        bool crcFailed = false;
        for (;;) {
            const qsizetype length = frameLength(m_buffer);
            if (length < 0 || m_buffer.size() < length || m_q.queue.isEmpty())
                return;
            const QByteArray adu = m_buffer.left(length);
            if (QModbusRtu::receivedCrc(adu) != QModbusRtu::calculatedCrc(adu)) {
                // Only one byte goes, so a stray byte ahead of a good frame costs itself and not
                // the frame.
                m_buffer.remove(0, 1);
                crcFailed = true;
                continue;
            }
            Q_UNUSED(crcFailed);
            m_buffer.remove(0, length);
            const QModbusResponse response = responseOf(adu);
            const int server = quint8(adu.at(0));
            HeadQueue::Element &head = m_q.queue.first();
            const int owedAt = owedIndexFor(response, server, now);
            // The frame belongs to an earlier, different request. Its lateness is how late the
            // head's answer must be expected as well.
            if (owedAt >= 0 && m_owed.at(owedAt).adu != head.adu) {
                const qint64 first = head.sentAt.value(0);
                // Head first sent at 5000, owed send at 3500, now 5300: the frame is 1800 late,
                // under the cap of 4000 for 4 sends of 1000. So due is 6800 and answerDue 7800.
                const qint64 due = first + std::min<qint64>(now - m_owed.at(owedAt).at, qint64(m_retries + 1) * m_timeout);
                head.answerDue = std::max(head.answerDue, due + m_timeout);
                takeOwed(owedAt);
                if (m_buffer.isEmpty() && m_q.waiting) {
                    // The coming resend is not charged to the request, as its last send was not
                    // given its full time.
                    ++head.retries;
                    m_q.deadline = -1;
                    m_q.waiting = false;
                    m_q.schedule(m_q.interFrameDelay, now);
                    return;
                }
                startResponseTimer(head, now);
                continue;
            }
            if (!canMatch(response, server))
                continue;
            // The answer is put down to the head's first send, so with three sends out two stay
            // owed. If an owed send with the same bytes could have brought it, that one is struck
            // off instead and all three stay owed.
            int answered = 1;
            if (owedAt >= 0) {
                takeOwed(owedAt);
                answered = 0;
            }
            m_q.deadline = -1;
            // Taken out as a copy, because owe needs its sends after the queue has moved on.
            const HeadQueue::Element element = m_q.queue.takeFirst();
            owe(element, answered, now);
            m_q.out.append(answer(element.id, response));
            m_q.waiting = false;
            m_q.schedule(m_q.interFrameDelay, now);
            return;
        }
    }
    void owe(const HeadQueue::Element &element, int answered, qint64 now)
    {
        if (element.server == 0 || element.sentAt.size() <= answered)
            return;
        forgetOldOwed(now);
        // A request sends only while it is head, so appending here keeps m_owed in order of
        // sending. The search for the oldest match and the forgetting from the front both rely on
        // that.
        for (qsizetype i = answered; i < element.sentAt.size(); ++i)
            m_owed.append({ element.adu, element.pdu, element.sentAt.at(i) });
        // Bytes behind the answer just taken may be an answer to one of the sends now owed, so
        // they move to the late buffer instead of staying for the next head.
        const QByteArray pending = std::exchange(m_buffer, QByteArray());
        m_lateBuffer.clear();
        if (!pending.isEmpty())
            takeLateBytes(pending, now);
    }
    // Gives the oldest owed send the response fits, or -1. A read answer carries no start address,
    // so order is what separates reads of equal size. The index holds only until m_owed next
    // changes.
    int owedIndexFor(const QModbusResponse &response, int server, qint64 now)
    {
        forgetOldOwed(now);
        for (qsizetype i = 0; i < m_owed.size(); ++i) {
            const Owed &send = m_owed.at(i);
            if (quint8(send.adu.at(0)) == server && send.pdu.functionCode() == response.functionCode()
                && QModbusClientPrivate::fitsRequest(send.pdu, response)) {
                return int(i);
            }
        }
        return -1;
    }
    void takeOwed(int index)
    {
        const char server = m_owed.at(index).adu.at(0);
        // Older sends to the same device are given up along with the one matched. Going down keeps
        // the indexes still to be visited valid: for devices 12, 7, 12, 12 and index 2, what
        // remains is 7, 12.
        for (int i = index; i >= 0; --i) {
            if (m_owed.at(i).adu.at(0) == server)
                m_owed.removeAt(i);
        }
        if (m_owed.isEmpty())
            m_lateBuffer.clear();
    }
    void forgetOldOwed(qint64 now)
    {
        const qint64 memory = 10 * qint64(m_timeout);
        qsizetype old = 0;
        // Age alone is not enough: while anything has been heard within ten time-outs, even old
        // sends stay owed, as a device far behind may still be working through them.
        if (m_heardAt < 0 || now - m_heardAt > memory) {
            while (old < m_owed.size() && m_owed.at(old).at < now - memory)
                ++old;
        }
        // At most the newest 256 are kept, so of 300 the first 44 go. Below 256 the difference is
        // negative and changes nothing.
        old = std::max<qsizetype>(old, m_owed.size() - 256);
        if (old > 0)
            m_owed.remove(0, old);
        if (m_owed.isEmpty())
            m_lateBuffer.clear();
    }
    // Matches late frames to owed sends only to strike those off; their values are handed to no
    // one.
    void takeLateBytes(const QByteArray &bytes, qint64 now)
    {
        m_lateBuffer += bytes;
        while (m_lateBuffer.size() >= 2 && !m_owed.isEmpty()) {
            const qsizetype length = frameLength(m_lateBuffer);
            if (length < 0 || m_lateBuffer.size() < length)
                return;
            const QByteArray adu = m_lateBuffer.left(length);
            if (QModbusRtu::receivedCrc(adu) != QModbusRtu::calculatedCrc(adu)) {
                m_lateBuffer.remove(0, 1);
                continue;
            }
            m_lateBuffer.remove(0, length);
            const int at = owedIndexFor(responseOf(adu), quint8(adu.at(0)), now);
            if (at >= 0)
                takeOwed(at);
        }
        if (m_owed.isEmpty())
            m_lateBuffer.clear();
    }

    HeadQueue m_q;
    QByteArray m_buffer;
    QByteArray m_lateBuffer;
    QList<Owed> m_owed;
    qint64 m_heardAt = -1;
    qint64 m_lastArrival = -1;
    int m_timeout = 1000;
    int m_retries = 3;
    bool m_open = false;
};

} // namespace

// A value outside the enum gives an empty string.
const char *ruleName(RuleKind kind)
{
    switch (kind) {
    case RuleKind::Ours:
        return "this build";
    case RuleKind::LastRound:
        return "last round (062f5a1)";
    case RuleKind::Before:
        return "before (7e7e3f9)";
    case RuleKind::Qt:
        return "Qt's rule";
    }
    return "";
}

// The caller owns the rule, which starts with an empty queue; a value outside the enum gives null.
std::unique_ptr<Rule> makeRule(RuleKind kind)
{
    switch (kind) {
    case RuleKind::Ours:
        return std::make_unique<OursRule>();
    case RuleKind::LastRound:
        return std::make_unique<LastRoundRule>();
    case RuleKind::Before:
        return std::make_unique<BeforeRule>();
    case RuleKind::Qt:
        return std::make_unique<QtRule>();
    }
    return nullptr;
}

} // namespace RtuSim
