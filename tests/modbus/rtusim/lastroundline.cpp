#include "lastroundline.h"

#include "qmodbusclient_p.h"
#include "qmodbusdevice_p.h"
#include "qmodbusrtu_p.h"

#include <QLoggingCategory>

#include <algorithm>
#include <limits>

// RTU answers carry no transaction id, so what cannot be told apart is never outstanding at
// the same time. Two requests look alike when they go to the same server with the same
// function and the same answer length (QModbusClientPrivate::answerKey). A request's answers
// due are its sends less those settled; a request goes only when no other request of its
// class has answers due and no earlier queued one of its class waits, so a frame is the
// answer of the one request of its class with answers due, or of none. The same request again
// (the same server and bytes, a block polled anew) is no other: any answer of either answers
// both. Answers due last from the later of the request's last send and last answer for the
// server's lateness and half a time-out more, at least one time-out and at most ten; a
// request none of whose sends was answered keeps them for ten. An answer later than that can
// be taken for a look-alike's. A device answers in turn: once it has answered a send, no
// earlier send to it is answered any more.

namespace {
constexpr int LongestWaitTimeouts = 10;
}

struct LastRoundLine::Private
{
    struct Request
    {
        Id id = 0;
        int server = 0;
        QModbusRequest pdu;
        int timeout = 0; // T
        QByteArray adu;
        int sendsLeft = 0;
        qint64 bytesWritten = 0;
        QList<qint64> sentAt;
        int settled = 0;
        qint64 lastAnswer = -1;
        qint64 lateness = 0;
        bool done = false;
        bool cancelled = false;

        int due() const { return server == 0 ? 0 : int(sentAt.size()) - settled; }
    };
    using RequestPointer = std::shared_ptr<Request>;

    struct Server
    {
        qint64 lateness = 0;
        qint64 waitLateness = 0;
    };

    static qint64 lateSpan(qint64 lateness, int timeout)
    {
        return qBound<qint64>(timeout, lateness + timeout / 2, qint64(LongestWaitTimeouts) * timeout);
    }
    qint64 waitSpan(const Request &request) const
    {
        return lateSpan(servers.value(request.server).waitLateness, request.timeout);
    }
    qint64 dueUntil(const Request &request) const
    {
        if (request.sentAt.isEmpty())
            return 0;
        if (request.lastAnswer < 0)
            return request.sentAt.last() + qint64(LongestWaitTimeouts) * request.timeout;
        const qint64 lateness = qMax(servers.value(request.server).lateness, request.lateness);
        return qMax(request.sentAt.last(), request.lastAnswer) + lateSpan(lateness, request.timeout);
    }
    bool hasDue(const Request &request, qint64 now) const { return request.due() > 0 && now < dueUntil(request); }
    static bool lookAlike(const Request &a, const Request &b)
    {
        return a.server == b.server && a.pdu.functionCode() == b.pdu.functionCode()
                && QModbusClientPrivate::answerKey(a.pdu) == QModbusClientPrivate::answerKey(b.pdu);
    }

    void forgetPast(qint64 now);
    RequestPointer answeredBy(int server, const QModbusResponse &response, qint64 now, qint64 *earliest) const;
    qsizetype frameLengthAt(qsizetype at) const;
    bool awaitedAt(qsizetype at) const;
    void processBuffer(qint64 now);
    void takeFrame(const QByteArray &adu, qint64 now);
    void credit(Request &request, qint64 now, qint64 earliest);
    void note(QModbusDevice::IntermediateError error);
    void drop(const RequestPointer &request) { requests.removeOne(request); }

    QList<RequestPointer> requests;
    RequestPointer onLine;
    qint64 onLineUntil = 0;
    qint64 restUntil = 0;
    QHash<int, Server> servers;
    QByteArray buffer;
    QList<Action> out; // decided on what arrived or was written; handed out first
    int interFrameDelay = 2;
    int turnaroundDelay = 100;
    bool open = false;
    Id lastId = 0;
};

LastRoundLine::LastRoundLine() : d(std::make_unique<Private>()) { }

LastRoundLine::~LastRoundLine() = default;

void LastRoundLine::setInterFrameDelay(int ms)
{
    d->interFrameDelay = ms;
}

void LastRoundLine::setTurnaroundDelay(int ms)
{
    d->turnaroundDelay = ms;
}

void LastRoundLine::setOpen(bool open)
{
    d->open = open;
}

LastRoundLine::Id LastRoundLine::enqueue(int server, const QModbusRequest &request, int timeout, int sends,
                                           qint64 now)
{
    auto taken = std::make_shared<Private::Request>();
    taken->id = ++d->lastId;
    taken->server = server;
    taken->pdu = request;
    taken->timeout = timeout;
    taken->sendsLeft = sends;
    taken->adu = QModbusRtu::wrapAdu(server, request);
    d->requests.append(taken);
    if (!d->onLine)
        d->restUntil = qMax(d->restUntil, now + d->interFrameDelay);
    return taken->id;
}

void LastRoundLine::cancel(Id id)
{
    for (const auto &request : std::as_const(d->requests)) {
        if (request->id == id)
            request->cancelled = true;
    }
}

void LastRoundLine::written(qint64 bytes, qint64 now)
{
    if (!d->onLine)
        return;
    const Private::RequestPointer request = d->onLine;
    request->bytesWritten += bytes;
    if (request->bytesWritten < request->adu.size())
        return;
    qCDebug(QT_MODBUS) << "(RTU client) Send successful:" << request->pdu;
    if (request->server != 0) {
        // Counted again from here, so that a slow write does not eat into the answer's time.
        d->onLineUntil = now + request->timeout;
        return;
    }
    // Nobody answers a broadcast: give the servers time to act on it.
    d->onLine.reset();
    request->done = true;
    d->drop(request);
    d->restUntil = now + d->turnaroundDelay;
    Action answered;
    answered.kind = Action::Answer;
    answered.id = request->id;
    d->out.append(answered);
}

void LastRoundLine::writeFailed(qint64 now)
{
    const Private::RequestPointer request = d->onLine;
    if (!request)
        return;
    qCWarning(QT_MODBUS) << "(RTU client) Cannot write request to serial port.";
    d->onLine.reset();
    request->sentAt.removeLast();
    request->done = true;
    if (!request->due())
        d->drop(request);
    d->restUntil = now + d->interFrameDelay;
    Action failed;
    failed.kind = Action::Fail;
    failed.id = request->id;
    failed.error = QModbusDevice::WriteError;
    d->out.append(failed);
}

QList<LastRoundLine::Id> LastRoundLine::endAll()
{
    d->onLine.reset();
    d->out.clear();
    QList<Id> ended;
    const QList<Private::RequestPointer> all = d->requests;
    for (const auto &request : all) {
        if (request->done)
            continue;
        request->done = true;
        if (!request->due())
            d->drop(request);
        ended.append(request->id);
    }
    return ended;
}

void LastRoundLine::reopen(bool sameLine)
{
    d->buffer.clear();
    d->onLine.reset();
    if (!sameLine) {
        d->requests.clear();
        d->servers.clear();
    }
}

qint64 LastRoundLine::answerWait(int server, int timeout) const
{
    return Private::lateSpan(d->servers.value(server).waitLateness, timeout);
}

void LastRoundLine::Private::forgetPast(qint64 now)
{
    const QList<RequestPointer> all = requests;
    for (const RequestPointer &request : all) {
        // A reply destroyed before its turn is skipped; one destroyed after a send still had it.
        if (!request->done && request->cancelled) {
            request->done = true;
            if (request->sentAt.isEmpty())
                qCDebug(QT_MODBUS) << "(RTU client) Skipping a request whose reply is gone:" << request->pdu;
        }
        if (!request->done)
            continue;
        if (request->due() > 0 && now < dueUntil(*request))
            continue;
        if (request->due() > 0)
            qCDebug(QT_MODBUS) << "(RTU client) Answers due did not come:" << request->due() << "to"
                               << request->pdu;
        drop(request);
    }
}

LastRoundLine::Action LastRoundLine::next(qint64 now)
{
    if (!d->out.isEmpty())
        return d->out.takeFirst();
    if (d->onLine && now >= d->onLineUntil) {
        qCDebug(QT_MODBUS) << "(RTU client) Receive timeout:" << d->onLine->pdu;
        d->onLine.reset();
        d->restUntil = now + d->interFrameDelay;
    }
    d->forgetPast(now);
    for (const Private::RequestPointer &request : std::as_const(d->requests)) {
        if (!request->done && request != d->onLine && !request->sentAt.isEmpty() && request->sendsLeft <= 0
            && now >= request->sentAt.last() + d->waitSpan(*request)) {
            request->done = true;
            const Private::RequestPointer givenUp = request;
            if (!givenUp->due())
                d->drop(givenUp);
            Action failed;
            failed.kind = Action::Fail;
            failed.id = givenUp->id;
            failed.error = QModbusDevice::TimeoutError;
            return failed;
        }
    }
    if (!d->open || d->onLine || now < d->restUntil)
        return {};

    // The first in the queue that may go: no other of its class has answers due, none
    // earlier of its class waits, and its own wait is over.
    QList<const Private::Request *> earlier;
    for (const Private::RequestPointer &request : std::as_const(d->requests)) {
        if (request->done)
            continue;
        const bool behind = std::any_of(earlier.cbegin(), earlier.cend(), [&](const Private::Request *other) {
            return Private::lookAlike(*other, *request);
        });
        earlier.append(request.get());
        if (behind || request->sendsLeft <= 0
            || (!request->sentAt.isEmpty() && now < request->sentAt.last() + d->waitSpan(*request))) {
            continue;
        }
        // The same request again (a block polled anew) is no other: any answer of either
        // answers both.
        const bool held = std::any_of(d->requests.cbegin(), d->requests.cend(), [&](const Private::RequestPointer &other) {
            return other->adu != request->adu && Private::lookAlike(*other, *request) && d->hasDue(*other, now);
        });
        if (held)
            continue;
        request->bytesWritten = 0;
        --request->sendsLeft;
        request->sentAt.append(now);
        // Counted from the hand-over: a driver that never reports the bytes written (a held
        // handshake line, a wedged adapter) must not hold this request and all behind it.
        d->onLine = request;
        d->onLineUntil = now + request->timeout;
        qCDebug(QT_MODBUS) << "(RTU client) Sent Serial PDU:" << request->pdu;
        qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Sent Serial ADU: 0x" + request->adu.toHex();
        Action send;
        send.kind = Action::Send;
        send.id = request->id;
        send.adu = request->adu;
        return send;
    }
    return {};
}

qint64 LastRoundLine::wakeAt(qint64 now) const
{
    if (!d->out.isEmpty())
        return now;
    // Asleep until the next thing is due: the line's time-out, its rest, a wait that ends, or
    // answers due that are past.
    qint64 wake = std::numeric_limits<qint64>::max();
    const auto consider = [&wake, now](qint64 at) {
        if (at > now)
            wake = qMin(wake, at);
    };
    if (d->onLine)
        consider(d->onLineUntil);
    for (const Private::RequestPointer &request : std::as_const(d->requests)) {
        if (!request->done) {
            if (!d->onLine)
                consider(d->restUntil);
            if (!request->sentAt.isEmpty())
                consider(request->sentAt.last() + d->waitSpan(*request));
        }
        if (request->due() > 0)
            consider(d->dueUntil(*request));
    }
    return wake == std::numeric_limits<qint64>::max() ? -1 : wake;
}

void LastRoundLine::arrived(const QByteArray &bytes, qint64 now)
{
    d->buffer += bytes;
    qCDebug(QT_MODBUS_LOW).noquote() << "(RTU client) Response buffer:" << d->buffer.toHex();
    d->processBuffer(now);
}

bool LastRoundLine::Private::awaitedAt(qsizetype at) const
{
    const int server = quint8(buffer.at(at));
    const int code = at + 1 < buffer.size() ? quint8(buffer.at(at + 1)) & 0x7F : -1;
    return std::any_of(requests.cbegin(), requests.cend(), [&](const RequestPointer &request) {
        return request->due() > 0 && request->server == server && (code < 0 || request->pdu.functionCode() == code);
    });
}

qsizetype LastRoundLine::Private::frameLengthAt(qsizetype at) const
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
        for (const RequestPointer &request : requests) {
            if (request->due() > 0 && request->server == server && request->pdu.functionCode() == QModbusPdu::Diagnostics
                && request->pdu.data().startsWith(QByteArray(2, '\0'))) {
                return request->pdu.dataSize() + 4;
            }
        }
    }
    return dataSize + 4;
}

void LastRoundLine::Private::processBuffer(qint64 now)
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

LastRoundLine::Private::RequestPointer LastRoundLine::Private::answeredBy(int server, const QModbusResponse &response,
                                                                            qint64 now, qint64 *earliest) const
{
    const bool echo = response.functionCode() == QModbusPdu::Diagnostics && !response.isException()
            && response.data().startsWith(QByteArray(2, '\0'));
    RequestPointer taker;
    for (const RequestPointer &request : requests) {
        if (request->server != server || request->pdu.functionCode() != response.functionCode() || !hasDue(*request, now)
            || !QModbusClientPrivate::fitsRequest(request->pdu, response) || (echo && response.data() != request->pdu.data())) {
            continue;
        }
        const qint64 oldest = request->sentAt.at(request->settled);
        if (!taker || oldest < *earliest)
            *earliest = oldest;
        // Several fit only where they are the same request, or where the frame is an
        // exception: one still waiting has it, else the oldest send unsettled, as a device
        // answers in turn.
        if (!taker || (taker->done && !request->done)
            || (taker->done == request->done && oldest < taker->sentAt.at(taker->settled))) {
            taker = request;
        }
    }
    return taker;
}

void LastRoundLine::Private::credit(Request &request, qint64 now, qint64 earliest)
{
    const int dueBefore = request.due();
    request.lateness = now - request.sentAt.at(request.settled);
    ++request.settled;
    request.lastAnswer = now;
    Server &seen = servers[request.server];
    seen.lateness = request.lateness;
    seen.waitLateness = request.done || dueBefore == 1 ? request.lateness : now - request.sentAt.last();
    for (const RequestPointer &other : std::as_const(requests)) {
        if (other->server != request.server)
            continue;
        while (other->settled < other->sentAt.size() && other->sentAt.at(other->settled) < earliest)
            ++other->settled;
    }
}

void LastRoundLine::Private::note(QModbusDevice::IntermediateError error)
{
    if (!onLine)
        return;
    Action noted;
    noted.kind = Action::Note;
    noted.id = onLine->id;
    noted.note = error;
    out.append(noted);
}

void LastRoundLine::Private::takeFrame(const QByteArray &adu, qint64 now)
{
    qCDebug(QT_MODBUS) << "(RTU client) Received ADU:" << adu.toHex();
    const int server = quint8(adu.at(0));
    QModbusResponse response;
    response.setReceivedCode(quint8(adu.at(1)));
    response.setData(adu.mid(2, adu.size() - 4));
    qint64 earliest = 0;
    const RequestPointer request = answeredBy(server, response, now, &earliest);
    if (!request) {
        if (onLine) {
            qCWarning(QT_MODBUS) << "(RTU client) Cannot match response with open request, ignoring";
            note(QModbusDevice::ResponseRequestMismatch);
        } else {
            qCDebug(QT_MODBUS) << "(RTU client) Dropping a frame that answers no request";
        }
        return;
    }
    if (request != onLine)
        note(QModbusDevice::ResponseRequestMismatch);
    const bool over = request->done;
    credit(*request, now, earliest);
    if (over) {
        qCDebug(QT_MODBUS).noquote() << "(RTU client) Dropping a late answer to a request that is over:" << adu.toHex();
        return;
    }
    request->done = true;
    if (request == onLine) {
        onLine.reset();
        restUntil = now + interFrameDelay;
    }
    if (!request->due())
        drop(request);
    Action answered;
    answered.kind = Action::Answer;
    answered.id = request->id;
    answered.response = response;
    out.append(answered);
}
