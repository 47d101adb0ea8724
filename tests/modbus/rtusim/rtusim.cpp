#include "rtusim.h"

#include "qmodbusexceptionresponse.h"
#include "qmodbusrtu_p.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <limits>
#include <memory>
#include <queue>
#include <random>
#include <vector>

namespace RtuSim {

bool trace = false;

namespace {

constexpr int ClientId = -1;
constexpr int NoiseId = -2;

class Random
{
public:
    explicit Random(quint64 seed) : m_engine(seed) { }
    double uniform() { return std::uniform_real_distribution<double>(0.0, 1.0)(m_engine); }
    bool chance(double p) { return p > 0 && uniform() < p; }
    qint64 between(qint64 low, qint64 high)
    {
        return high <= low ? low : std::uniform_int_distribution<qint64>(low, high)(m_engine);
    }
    template<typename T>
    const T &pick(const QList<T> &list) { return list.at(int(between(0, list.size() - 1))); }

private:
    std::mt19937_64 m_engine;
};

class Clock
{
public:
    Micros now() const { return m_now; }
    qint64 nowMs() const { return m_now / Ms; }
    void at(Micros when, std::function<void()> what)
    {
        m_events.push({ std::max(when, m_now), ++m_serial, std::move(what), false });
    }
    // What the client's thread does: nothing of it happens while the thread is busy.
    void inThread(Micros when, std::function<void()> what)
    {
        m_events.push({ std::max(when, m_now), ++m_serial, std::move(what), true });
    }
    void runUntil(Micros end)
    {
        while (!m_events.empty() && m_events.top().at <= end) {
            Event event = m_events.top();
            m_events.pop();
            m_now = std::max(m_now, event.at);
            event.what();
        }
        m_now = std::max(m_now, end);
    }
    // The thread is busy until `end`: the devices and the line go on meanwhile, the thread's
    // own events wait for it.
    void busyUntil(Micros end)
    {
        std::vector<Event> held;
        while (!m_events.empty() && m_events.top().at <= end) {
            Event event = m_events.top();
            m_events.pop();
            if (event.thread) {
                held.push_back(std::move(event));
                continue;
            }
            m_now = std::max(m_now, event.at);
            event.what();
        }
        for (Event &event : held)
            m_events.push(std::move(event));
        m_now = std::max(m_now, end);
    }

private:
    struct Event
    {
        Micros at;
        quint64 serial;
        std::function<void()> what;
        bool thread;
        bool operator<(const Event &other) const
        {
            return at != other.at ? at > other.at : serial > other.serial;
        }
    };
    std::priority_queue<Event> m_events;
    Micros m_now = 0;
    quint64 m_serial = 0;
};

// What the simulation knows of bytes on the line.
struct Truth
{
    quint64 send = 0;    // the client's send a device answers, 0 for none
    bool second = false; // the device's second answer to it
    int prefix = 0;      // stray bytes in front of the frame
};

class Client;
class Device;

// RS485: one transmitter at a time. Transmissions that overlap garble each other: every
// listener gets, over their whole span, the wired-AND of what each drives (idle is high).
class Bus
{
public:
    Bus(Clock &clock, int baud) : m_clock(clock), m_byte(11 * Sec / baud) { }
    Micros byteTime() const { return m_byte; }
    void attach(Client *client, QList<Device *> devices)
    {
        m_client = client;
        m_devices = std::move(devices);
    }
    void transmit(int from, const QByteArray &bytes, const Truth &truth = {});

private:
    struct Transmission
    {
        Micros start;
        Micros end;
        QByteArray bytes;
        int from;
        Truth truth;
    };
    void deliver(Micros end);

    Clock &m_clock;
    Micros m_byte;
    Client *m_client = nullptr;
    QList<Device *> m_devices;
    QList<Transmission> m_burst;
    Micros m_burstEnd = -1;
};

class Device
{
public:
    Device(const DeviceSetup &setup, Clock &clock, Bus &bus, Random &random, Figures &figures)
        : m_setup(setup), m_clock(clock), m_bus(bus), m_random(random), m_figures(figures)
    {
        if (!m_setup.quietAfter.isEmpty() && m_setup.quietAfter.first().first <= 0)
            fallQuiet(0);
    }

    int address() const { return m_setup.address; }

    static quint16 value(int address, int reg) { return quint16(((address & 0x3F) << 10) | (reg & 0x3FF)); }

    // What it answers to the request, whenever it does.
    QModbusResponse truthFor(const QModbusRequest &request) const
    {
        const QByteArray data = request.data();
        const int code = request.functionCode();
        if ((code == 3 || code == 4) && data.size() >= 4) {
            const int start = quint8(data.at(0)) << 8 | quint8(data.at(1));
            const int count = quint8(data.at(2)) << 8 | quint8(data.at(3));
            if (count < 1 || count > 125)
                return QModbusExceptionResponse(request.functionCode(), QModbusPdu::IllegalDataValue);
            if (start + count > m_setup.registers)
                return QModbusExceptionResponse(request.functionCode(), QModbusPdu::IllegalDataAddress);
            QByteArray values(1, char(2 * count));
            for (int i = 0; i < count; ++i) {
                const quint16 word = value(m_setup.address, start + i);
                values.append(char(word >> 8));
                values.append(char(word & 0xFF));
            }
            return QModbusResponse(request.functionCode(), values);
        }
        return QModbusExceptionResponse(request.functionCode(), QModbusPdu::IllegalFunction);
    }

    void hear(const QByteArray &adu, quint64 send)
    {
        if (quint8(adu.at(0)) != m_setup.address)
            return;
        const Micros now = m_clock.now();
        for (const auto &span : std::as_const(m_setup.silent)) {
            if (now >= span.first && now < span.second)
                return;
        }
        if (now < m_quietUntil)
            return;
        if (m_random.chance(m_setup.lostRequests))
            return;
        ++m_heard;
        if (m_setup.answerEvery > 1 && m_heard % m_setup.answerEvery != 1)
            return;
        QModbusRequest request;
        request.setFunctionCode(QModbusPdu::FunctionCode(quint8(adu.at(1))));
        request.setData(adu.mid(2, adu.size() - 4));
        const QModbusResponse response = truthFor(request);
        const QByteArray frame = QModbusRtu::wrapAdu(m_setup.address, response);

        Micros late = lateness(request, now);
        Micros at = now + m_random.between(m_setup.answerLow, m_setup.answerHigh) + late;
        if (m_setup.inTurn) {
            if (m_lastAnswer + late > at)
                m_figures.caughtUp = std::max(m_figures.caughtUp, m_lastAnswer + late);
            at = std::max(at, m_lastAnswer + late);
            m_lastAnswer = at;
        }
        if (std::any_of(m_setup.spells.cbegin(), m_setup.spells.cend(),
                        [now](const DeviceSetup::Spell &spell) { return now >= spell.from && now < spell.to; })) {
            m_figures.spellOver = std::max(m_figures.spellOver, at);
        }
        const bool lost = m_random.chance(m_setup.lostAnswers);
        const bool garbled = lost && m_random.chance(0.5);
        const bool twice = m_random.chance(m_setup.twice);
        const Micros gap = m_random.between(m_setup.twiceGapLow, m_setup.twiceGapHigh);
        QByteArray prefix;
        if (m_random.chance(m_setup.strayBefore)) {
            for (qint64 i = m_random.between(1, 2); i > 0; --i)
                prefix.append(char(m_random.between(0, 255)));
        }
        m_clock.at(at, [this, frame, send, lost, garbled, twice, gap, prefix] {
            if (lost && !garbled)
                return;
            QByteArray bytes = prefix + frame;
            if (garbled)
                bytes[int(m_random.between(prefix.size(), bytes.size() - 1))] ^= char(1 << m_random.between(0, 7));
            if (m_clock.now() < m_quietUntil)
                return;
            m_bus.transmit(m_setup.address, bytes, { send, false, int(prefix.size()) });
            if (m_quiet < m_setup.quietAfter.size() && ++m_given >= m_setup.quietAfter.at(m_quiet).first)
                fallQuiet(m_clock.now() + bytes.size() * m_bus.byteTime());
            if (twice) {
                const Micros after = m_clock.now() + bytes.size() * m_bus.byteTime() + gap;
                m_clock.at(after, [this, frame, send] { m_bus.transmit(m_setup.address, frame, { send, true, 0 }); });
            }
        });
    }

private:
    // Silent from `from` for the next span planned; its answers are counted anew after it.
    void fallQuiet(Micros from)
    {
        const Micros until = from + m_setup.quietAfter.at(m_quiet).second;
        m_quietUntil = until;
        m_figures.quiet.append({ from, until });
        m_given = 0;
        ++m_quiet;
    }

    Micros lateness(const QModbusRequest &request, Micros now)
    {
        for (const DeviceSetup::Spell &spell : std::as_const(m_setup.spells)) {
            if (now >= spell.from && now < spell.to)
                return spell.late;
        }
        if (!m_setup.lateByCount.isEmpty()) {
            const QByteArray data = request.data();
            const int count = data.size() >= 4 ? (quint8(data.at(2)) << 8 | quint8(data.at(3))) : 0;
            return m_setup.lateByCount.value(count, m_setup.lateLow);
        }
        if (m_setup.jumpEvery > 0) {
            if (m_jumpAt < 0 || now >= m_jumpAt) {
                m_late = m_random.between(m_setup.lateLow, m_setup.lateHigh);
                m_jumpAt = now + m_setup.jumpEvery;
            }
            return m_late;
        }
        return m_random.between(m_setup.lateLow, m_setup.lateHigh);
    }

    DeviceSetup m_setup;
    Clock &m_clock;
    Bus &m_bus;
    Random &m_random;
    int m_heard = 0;
    Micros m_lastAnswer = 0;
    Micros m_late = 0;
    Micros m_jumpAt = -1;
    Figures &m_figures;
    int m_quiet = 0;  // the silences after so many answers that fell
    int m_given = 0;  // answers since the start or the last return
    Micros m_quietUntil = -1;
};

// The client: the rule, the port as the bus, and the replies with what the simulation
// knows of them.
class Client : public QModbusRtuLine::Shell
{
public:
    using Done = std::function<void(bool ok, bool right)>;

    Client(const Scenario &scenario, Clock &clock, Bus &bus, Rule &rule, QList<Device *> devices, Figures &figures,
           Random &random)
        : m_scenario(scenario), m_clock(clock), m_bus(bus), m_rule(rule), m_devices(std::move(devices)),
          m_figures(figures), m_random(random), m_readings(scenario.seed * 101 + 3)
    {
        m_rule.setInterFrameDelay(QModbusRtu::interFrameDelay(scenario.baud, 2));
        m_rule.setByteTime(11 * Sec / scenario.baud);
        m_rule.setOpen(true);
    }

    void request(int server, const QModbusRequest &pdu, Done done)
    {
        const RequestId id = m_rule.enqueue(server, pdu, m_scenario.timeout, m_scenario.retries + 1, now());
        m_pending.insert(id, { server, pdu, m_clock.now(), std::move(done) });
        if (trace)
            std::printf("%9.3f queued request %llu\n", m_clock.now() / 1000.0, quint64(id));
        pump();
    }

    void receive(const QByteArray &bytes, const Truth &truth)
    {
        // A busy machine reads what came a while later, and all that came meanwhile with it.
        if (m_stalledUntil > m_clock.now()) {
            m_stalled.append({ bytes, truth });
            return;
        }
        if (m_random.chance(m_scenario.stalls)) {
            m_stalledUntil = m_clock.now() + m_random.between(std::min(100 * Ms, m_scenario.stallMost), m_scenario.stallMost);
            m_stalled.append({ bytes, truth });
            m_clock.inThread(m_stalledUntil, [this] {
                const QList<QPair<QByteArray, Truth>> stalled = std::exchange(m_stalled, {});
                for (const auto &each : stalled)
                    take(each.first, each.second);
            });
            return;
        }
        take(bytes, truth);
    }

    void take(const QByteArray &bytes, const Truth &truth)
    {
        if (truth.send != 0) {
            Frame frame;
            frame.adu = bytes.mid(truth.prefix);
            frame.arrived = m_clock.now();
            frame.truth = truth;
            const int server = quint8(frame.adu.at(0));
            // Its send's window, as the rule gave it when the send went and as it stands now
            // (a server found late since does not stretch it back).
            const Sent sent = m_sent.value(truth.send);
            QPair<qint64, qint64> limit = m_rule.limit(server, m_scenario.timeout);
            if (limit.second >= 0 && sent.limit.second >= 0)
                limit = { std::max(limit.first, sent.limit.first), std::min(limit.second, sent.limit.second) };
            // Within the limit, a millisecond to spare either way: the rule's clock counts whole ones.
            const Micros late = frame.arrived - frame.adu.size() * m_bus.byteTime() - sent.written;
            frame.within = limit.second >= 0 && !truth.second && late >= (limit.first + 1) * Ms
                    && late <= (limit.second - 1) * Ms;
            if (trace)
                std::printf("%9.3f frame answering #%llu%s, %.0f ms late, limit %lld..%lld%s: %s\n",
                            m_clock.now() / 1000.0, truth.send, truth.second ? " again" : "", late / 1000.0,
                            limit.first, limit.second, frame.within ? "" : " OUTSIDE", frame.adu.left(8).toHex().constData());
            m_frames.append(frame);
            if (m_frames.size() > 64)
                m_frames.removeFirst();
        } else if (trace) {
            std::printf("%9.3f bytes %s\n", m_clock.now() / 1000.0, bytes.left(8).toHex().constData());
        }
        // A USB adapter hands a frame over in pieces now and then.
        if (bytes.size() > 6 && (m_pieces++ % 3) == 0) {
            const qsizetype cut = bytes.size() / 2;
            m_port += bytes.left(cut);
            pump();
            const QByteArray rest = bytes.mid(cut);
            m_clock.at(m_clock.now() + 300, [this, rest] {
                m_port += rest;
                pump();
            });
            return;
        }
        m_port += bytes;
        pump();
    }

    // The line's shell. A busy thread may lose the processor between any two readings of the
    // clock: in some scenarios each reading finds it moved on, the line and the devices having
    // gone on meanwhile.
    qint64 now() override
    {
        if (m_scenario.readingHigh > 0) {
            const Micros lost = m_readings.between(m_scenario.readingLow, m_scenario.readingHigh);
            if (lost > 0)
                m_clock.busyUntil(m_clock.now() + lost);
        }
        return m_clock.nowMs();
    }
    bool read(QByteArray *bytes) override
    {
        *bytes = std::exchange(m_port, {});
        return true;
    }
    bool write(const QByteArray &adu) override
    {
        const quint64 send = ++m_sendSerial;
        ++m_figures.sends;
        ++m_unwritten;
        m_sent.insert(send, { m_clock.now(), m_clock.now(), adu, m_rule.limit(quint8(adu.at(0)), m_scenario.timeout) });
        if (trace)
            std::printf("%9.3f send #%llu %s\n", m_clock.now() / 1000.0, send, adu.toHex().constData());
        m_bus.transmit(ClientId, adu, { send, false, 0 });
        const qint64 size = adu.size();
        m_clock.inThread(m_clock.now() + size * m_bus.byteTime(), [this, size, send] {
            --m_unwritten;
            m_sent[send].written = m_clock.now();
            m_rule.written(size, now());
            pump();
        });
        return true;
    }
    bool hand(const Action &action) override
    {
        if (action.kind == Action::Answer)
            finish(action.id, true, action.response);
        else if (action.kind == Action::Fail)
            finish(action.id, false, QModbusResponse());
        return true;
    }

    // Requests still waiting at the end, and how long.
    QList<Micros> waiting() const
    {
        QList<Micros> ages;
        for (const auto &pending : m_pending)
            ages.append(m_clock.now() - pending.enqueued);
        return ages;
    }

private:
    struct Pending
    {
        int server;
        QModbusRequest pdu;
        Micros enqueued;
        Done done;
    };
    struct Frame
    {
        QByteArray adu;
        Micros arrived = 0;
        Truth truth;
        bool within = false; // came within the rule's limit
        QByteArray takenFor; // the request it went to
        bool displaced = false; // its send taken before it by an answer outside its window, or one so displaced
    };
    struct Sent
    {
        Micros at = 0;
        Micros written = 0;
        QByteArray adu;
        QPair<qint64, qint64> limit { -1, -1 }; // the window the rule gave it
    };

    const Device *device(int address) const
    {
        for (const Device *device : m_devices) {
            if (device->address() == address)
                return device;
        }
        return nullptr;
    }

    void pump()
    {
        // A busy machine does nothing until it wakes, and then reads what came first (the
        // client reads the port before anything goes).
        if (m_stalledUntil > m_clock.now()) {
            const quint64 serial = ++m_wakeSerial;
            m_clock.inThread(m_stalledUntil, [this, serial] {
                if (serial == m_wakeSerial)
                    pump();
            });
            return;
        }
        // Bytes that come while it works wait in the port; it is woken for them once done.
        if (m_inService) {
            m_pumpAgain = true;
            return;
        }
        m_inService = true;
        const qint64 wake = m_rule.service(*this);
        m_inService = false;
        if (std::exchange(m_pumpAgain, false)) {
            const quint64 serial = ++m_wakeSerial;
            m_clock.inThread(m_clock.now(), [this, serial] {
                if (serial == m_wakeSerial)
                    pump();
            });
            return;
        }
        if (wake < 0) {
            // Nothing wakes it but what it is told: a request waiting stays so for good.
            if (!m_pending.isEmpty() && m_unwritten == 0 && m_asleep++ == 0)
                m_figures.problems.append(QStringLiteral("the line sleeps for good with %1 requests waiting at %2 ms")
                                                  .arg(m_pending.size())
                                                  .arg(m_clock.nowMs()));
            return;
        }
        // From the last reading, in whole ms as the rule counts: a timer started just after it.
        Micros at = (m_clock.nowMs() + wake) * Ms;
        if (wake == 0) {
            // Told to wake at once: it would spin.
            if (m_spins++ == 0)
                m_figures.problems.append(QStringLiteral("the rule asks to be woken at once at %1 ms").arg(m_clock.nowMs()));
            at += Ms;
        }
        const quint64 serial = ++m_wakeSerial;
        m_clock.inThread(at, [this, serial] {
            if (serial == m_wakeSerial)
                pump();
        });
    }

    void finish(RequestId id, bool ok, const QModbusResponse &response)
    {
        const auto found = m_pending.constFind(id);
        if (found == m_pending.cend()) {
            m_figures.problems.append(QStringLiteral("request %1 ended twice or was never made").arg(id));
            return;
        }
        const Pending pending = *found;
        m_pending.erase(found);
        m_figures.longestRequest = std::max(m_figures.longestRequest, m_clock.now() - pending.enqueued);
        bool right = false;
        if (trace)
            std::printf("%9.3f %s request %llu %s\n", m_clock.now() / 1000.0, ok ? "answer to" : "FAIL of", id,
                        QModbusRtu::wrapAdu(pending.server, pending.pdu).toHex().constData());
        if (ok) {
            const QByteArray answer = QModbusRtu::wrapAdu(pending.server, response);
            for (qsizetype i = m_frames.size() - 1; i >= 0; --i) {
                if (m_frames.at(i).adu == answer && m_frames.at(i).takenFor.isEmpty()) {
                    m_frames[i].takenFor = QModbusRtu::wrapAdu(pending.server, pending.pdu);
                    // Taken for a send of its own bytes, it may still be one that the answer
                    // of its own send was taken for before: the chain goes on through it.
                    m_frames[i].displaced = displaced(m_frames.at(i));
                    break;
                }
            }
            const Device *owner = device(pending.server);
            const QModbusResponse truth = owner ? owner->truthFor(pending.pdu) : QModbusResponse();
            right = owner && truth.functionCode() == response.functionCode() && truth.data() == response.data();
            if (!right)
                misplaced(pending, truth, response);
        }
        // The transport hears of a reply on the next turn of the event loop.
        Done done = pending.done;
        m_clock.inThread(m_clock.now(), [done, ok, right] { done(ok, right); });
    }

    // Each answer by its own window: one that came within it and went elsewhere is a fault,
    // but where an answer outside its own window (or itself so displaced) came after its send
    // and before it and went to a request of its send's bytes: that one was taken for its send.
    bool displaced(const Frame &frame) const
    {
        const Sent sent = m_sent.value(frame.truth.send);
        return std::any_of(m_frames.cbegin(), m_frames.cend(), [&](const Frame &earlier) {
            return earlier.takenFor == sent.adu && (!earlier.within || earlier.displaced)
                    && earlier.arrived < frame.arrived && earlier.arrived > sent.at;
        });
    }

    void misplaced(const Pending &pending, const QModbusResponse &truth, const QModbusResponse &credited)
    {
        ++m_figures.misplacedAnswers;
        m_figures.lastMisplaced = m_clock.now();
        if (trace)
            std::printf("%9.3f MISPLACED: %s went to %s\n", m_clock.now() / 1000.0,
                        QModbusRtu::wrapAdu(pending.server, credited).left(8).toHex().constData(),
                        QModbusRtu::wrapAdu(pending.server, pending.pdu).toHex().constData());
        const QByteArray own = truth.data();
        const QByteArray got = credited.data();
        int values = 0;
        if (truth.isException() || credited.isException()) {
            values = truth.isException() && credited.isException() ? 0 : 1;
            values = std::max(values, int((got.size() - 1) / 2));
            values = std::max(values, 1);
        } else {
            for (qsizetype i = 1; i + 1 < std::max(own.size(), got.size()); i += 2) {
                if (own.mid(i, 2) != got.mid(i, 2))
                    ++values;
            }
        }
        m_figures.misplacedValues += values;
        // Which send the frame answered, and how late it came.
        const QByteArray adu = QModbusRtu::wrapAdu(pending.server, credited);
        for (qsizetype i = m_frames.size() - 1; i >= 0; --i) {
            const Frame frame = m_frames.at(i);
            if (frame.adu != adu)
                continue;
            const Sent sent = m_sent.value(frame.truth.send);
            const Micros late = frame.arrived - frame.adu.size() * m_bus.byteTime() - sent.written;
            m_figures.lastMisplacedFrame = std::max(m_figures.lastMisplacedFrame, frame.arrived - frame.adu.size() * m_bus.byteTime());
            const bool displaced = this->displaced(frame);
            m_frames[i].displaced = displaced;
            if (displaced && frame.within) {
                Micros outside = -1;
                for (const Frame &earlier : std::as_const(m_frames)) {
                    if (!earlier.within && earlier.arrived < frame.arrived)
                        outside = std::max(outside, earlier.arrived);
                }
                m_figures.longestDisplacement = std::max(m_figures.longestDisplacement,
                                                         outside < 0 ? frame.arrived : frame.arrived - outside);
            }
            if (frame.within && !displaced) {
                ++m_figures.violations;
                if (m_figures.problems.size() < 8) {
                    m_figures.problems.append(
                            QStringLiteral("at %1 ms an answer to %2 sent at %3 ms came %4 ms late, within the "
                                           "limit, and went to %5")
                                    .arg(frame.arrived / Ms)
                                    .arg(QString::fromLatin1(sent.adu.toHex()))
                                    .arg(sent.at / Ms)
                                    .arg(late / Ms)
                                    .arg(QString::fromLatin1(QModbusRtu::wrapAdu(pending.server, pending.pdu).toHex())));
                }
            }
            return;
        }
        if (m_figures.problems.size() < 8)
            m_figures.problems.append(QStringLiteral("at %1 ms a frame no device sent went to %2")
                                              .arg(m_clock.nowMs())
                                              .arg(QString::fromLatin1(QModbusRtu::wrapAdu(pending.server, pending.pdu).toHex())));
        ++m_figures.violations;
    }

    const Scenario &m_scenario;
    Clock &m_clock;
    Bus &m_bus;
    Rule &m_rule;
    QList<Device *> m_devices;
    Figures &m_figures;
    QHash<RequestId, Pending> m_pending;
    QHash<quint64, Sent> m_sent;
    QList<Frame> m_frames;
    quint64 m_sendSerial = 0;
    quint64 m_wakeSerial = 0;
    int m_spins = 0;
    int m_pieces = 0;
    Random &m_random;
    Micros m_stalledUntil = -1;
    QList<QPair<QByteArray, Truth>> m_stalled;
    QByteArray m_port;      // what came and the shell has not read
    Random m_readings;      // how far the clock moves between readings
    bool m_inService = false;
    bool m_pumpAgain = false;
    int m_unwritten = 0;    // sends whose bytes the port has not yet told written
    int m_asleep = 0;
};

void Bus::transmit(int from, const QByteArray &bytes, const Truth &truth)
{
    const Micros now = m_clock.now();
    if (m_burst.isEmpty() || now >= m_burstEnd)
        m_burst.clear();
    const Micros end = now + bytes.size() * m_byte;
    m_burst.append({ now, end, bytes, from, truth });
    m_burstEnd = std::max(m_burstEnd, end);
    const Micros burstEnd = m_burstEnd;
    m_clock.at(burstEnd, [this, burstEnd] { deliver(burstEnd); });
}

void Bus::deliver(Micros end)
{
    if (m_burst.isEmpty() || end != m_burstEnd)
        return;
    const QList<Transmission> burst = std::exchange(m_burst, {});
    if (burst.size() == 1) {
        const Transmission &only = burst.first();
        if (only.from == ClientId) {
            for (Device *device : std::as_const(m_devices))
                device->hear(only.bytes, only.truth.send);
        } else if (m_client) {
            m_client->receive(only.bytes, only.from == NoiseId ? Truth() : only.truth);
        }
        return;
    }
    const Micros start = burst.first().start;
    QByteArray wired(int((end - start + m_byte - 1) / m_byte), char(0xFF));
    bool heard = false;
    for (const Transmission &each : burst) {
        heard = heard || each.from != ClientId;
        const qsizetype offset = (each.start - start) / m_byte;
        for (qsizetype i = 0; i < each.bytes.size() && offset + i < wired.size(); ++i)
            wired[offset + i] = char(wired.at(offset + i) & each.bytes.at(i));
    }
    // The devices hear garbage and drop it.
    if (heard && m_client)
        m_client->receive(wired, Truth());
}

// Polls as the Modbus transport does: every block once its period has passed since it last
// went and no request of it waits; a block read once goes at once.
class Transport
{
public:
    Transport(const Scenario &scenario, Clock &clock, Client &client, Figures &figures)
        : m_scenario(scenario), m_clock(clock), m_client(client), m_figures(figures)
    {
        for (const BlockSetup &setup : scenario.blocks) {
            m_blocks.append({ setup, false, false, setup.period > 0 ? 0 : -1 });
            if (setup.period > 0)
                m_period = std::min(m_period, setup.period);
        }
        m_figures.good.resize(m_blocks.size());
        m_figures.told.fill(-1, m_blocks.size());
        m_figures.failed.resize(m_blocks.size());
        work();
    }

private:
    struct Block
    {
        BlockSetup setup;
        bool pending;
        bool over;
        Micros lastRequest; // -1: due at once
    };

    void work()
    {
        const Micros now = m_clock.now();
        for (int i = 0; i < m_blocks.size(); ++i) {
            Block &block = m_blocks[i];
            if (block.pending || block.over)
                continue;
            if (block.setup.period > 0 && block.lastRequest >= 0 && now - block.lastRequest + 5 * Ms < block.setup.period)
                continue;
            block.pending = true;
            block.lastRequest = now;
            const QModbusRequest pdu(QModbusPdu::FunctionCode(block.setup.function), quint16(block.setup.start),
                                     quint16(block.setup.count));
            m_client.request(block.setup.server, pdu, [this, i](bool ok, bool right) { answered(i, ok, right); });
        }
        if (m_period < std::numeric_limits<Micros>::max())
            m_clock.inThread(now + m_period, [this] { work(); });
    }

    void answered(int index, bool ok, bool right)
    {
        Block &block = m_blocks[index];
        block.pending = false;
        if (block.setup.period == 0)
            block.over = true;
        const Micros now = m_clock.now();
        if (ok && right)
            m_figures.good[index].append(now);
        if (!ok)
            m_figures.failed[index].append(now);
        if (!ok && m_scenario.silentFrom >= 0 && now >= m_scenario.silentFrom && m_figures.told.at(index) < 0)
            m_figures.told[index] = now;
    }

    const Scenario &m_scenario;
    Clock &m_clock;
    Client &m_client;
    Figures &m_figures;
    QList<Block> m_blocks;
    Micros m_period = std::numeric_limits<Micros>::max();
};

} // namespace

QPair<double, double> Figures::refresh(int fromBlock, int toBlock) const
{
    if (toBlock < 0)
        toBlock = int(good.size()) - 1;
    double sum = 0;
    double longest = 0;
    int gaps = 0;
    for (int b = fromBlock; b <= toBlock && b < good.size(); ++b) {
        const QList<Micros> &times = good.at(b);
        for (qsizetype i = 1; i < times.size(); ++i) {
            const double gap = double(times.at(i) - times.at(i - 1)) / Ms;
            sum += gap;
            longest = std::max(longest, gap);
            ++gaps;
        }
    }
    return { gaps ? sum / gaps : 0.0, longest };
}

int transportTimeout(int baud)
{
    return 1000 + int((qint64(8 + 5 + 2 * 35) * 11 * 1000 + baud - 1) / baud);
}

Figures run(const Scenario &scenario, RuleKind kind)
{
    Figures figures;
    figures.duration = scenario.duration;
    Random random(scenario.seed * 7919 + 17);
    Clock clock;
    Bus bus(clock, scenario.baud);
    std::vector<std::unique_ptr<Device>> devices;
    QList<Device *> list;
    for (const DeviceSetup &setup : scenario.devices) {
        if (trace) {
            std::printf("unit %d: late %lld..%lld ms%s", setup.address, setup.lateLow / Ms, setup.lateHigh / Ms,
                        setup.inTurn ? ", in turn" : "");
            for (auto it = setup.lateByCount.cbegin(); it != setup.lateByCount.cend(); ++it)
                std::printf(", %d registers %lld ms", it.key(), it.value() / Ms);
            std::printf("\n");
        }
        devices.push_back(std::make_unique<Device>(setup, clock, bus, random, figures));
        list.append(devices.back().get());
    }
    std::unique_ptr<Rule> rule = makeRule(kind);
    Random stalls(scenario.seed * 31 + 5);
    Client client(scenario, clock, bus, *rule, list, figures, stalls);
    bus.attach(&client, list);
    // Noise on the line: a byte or two now and then.
    if (scenario.noisePerSecond > 0) {
        std::function<void()> noise;
        auto next = std::make_shared<std::function<void()>>();
        *next = [&clock, &bus, &random, &scenario, next] {
            QByteArray bytes;
            for (qint64 i = random.between(1, 2); i > 0; --i)
                bytes.append(char(random.between(0, 255)));
            bus.transmit(NoiseId, bytes);
            const Micros mean = Micros(Sec / scenario.noisePerSecond);
            clock.at(clock.now() + random.between(mean / 4, 2 * mean), *next);
        };
        clock.at(Micros(Sec / scenario.noisePerSecond), *next);
        Transport transport(scenario, clock, client, figures);
        clock.runUntil(scenario.duration);
        *next = [] { };
    } else {
        Transport transport(scenario, clock, client, figures);
        clock.runUntil(scenario.duration);
    }
    if (scenario.silentTo >= 0) {
        Micros all = -1;
        for (const QList<Micros> &times : std::as_const(figures.good)) {
            Micros first = -1;
            for (Micros at : times) {
                if (at >= scenario.silentTo) {
                    first = at;
                    break;
                }
            }
            if (first < 0) {
                all = std::numeric_limits<Micros>::max();
                continue;
            }
            if (figures.firstGoodAfterReturn < 0 || first - scenario.silentTo < figures.firstGoodAfterReturn)
                figures.firstGoodAfterReturn = first - scenario.silentTo;
            if (all != std::numeric_limits<Micros>::max())
                all = std::max(all, first - scenario.silentTo);
        }
        figures.allGoodAfterReturn = all;
    }
    for (Micros age : client.waiting())
        figures.longestRequest = std::max(figures.longestRequest, age);
    return figures;
}

namespace {

// Blocks as the transport makes them of a run of consecutive registers: 32 a block and
// the rest.
QList<BlockSetup> consecutive(int server, int start, int registers, Micros period)
{
    QList<BlockSetup> blocks;
    for (int at = 0; at < registers; at += 32)
        blocks.append({ server, start + at, std::min(32, registers - at), 3, period });
    return blocks;
}

// Blocks of mixed lengths from 1 to 125 registers, apart from each other.
QList<BlockSetup> mixed(Random &random, int server, int count, Micros period)
{
    QList<BlockSetup> blocks;
    for (int i = 0; i < count; ++i) {
        const int length = random.chance(0.5) ? int(random.pick(QList<qint64> { 1, 2, 16, 31, 32, 33, 64, 125 }))
                                              : int(random.between(1, 125));
        const int function = random.chance(0.25) ? 4 : 3;
        blocks.append({ server, i * 128, length, function, period });
    }
    return blocks;
}

Scenario base(const QString &kind, quint64 seed, Random &random)
{
    Scenario s;
    s.name = kind;
    s.seed = seed;
    s.baud = int(random.pick(QList<qint64> { 9600, 19200, 115200 }));
    s.timeout = transportTimeout(s.baud);
    s.retries = 3;
    return s;
}

} // namespace

QStringList scenarioKinds()
{
    return { QStringLiteral("prompt"),  QStringLiteral("lossy"),      QStringLiteral("late"),
             QStringLiteral("jumping"), QStringLiteral("slowturn"),   QStringLiteral("shapes"),
             QStringLiteral("everyother"), QStringLiteral("twice"),   QStringLiteral("silence"),
             QStringLiteral("busysilence"), QStringLiteral("earlysilence"), QStringLiteral("coldsilence"),
             QStringLiteral("plugged"),  QStringLiteral("firstlost"),
             QStringLiteral("deaf"),     QStringLiteral("refusing"),
             QStringLiteral("stray"),   QStringLiteral("servers"),    QStringLiteral("beside"),
             QStringLiteral("exceptions"),
             QStringLiteral("oneoff") };
}

namespace {
Scenario drawn(const QString &kind, quint64 seed);
}

Scenario scenario(const QString &kind, quint64 seed)
{
    Scenario s = drawn(kind, seed);
    // A quarter of every class's scenarios on a busy thread, whose clock moves on between any
    // two readings. Not those of a device answering twice: its second copy may come while the
    // thread is between its look at the port and its next send, and is read after that send
    // (outside the rule's limit, as a copy read late by a stalled machine is).
    if (seed % 4 == 2 && kind != QLatin1String("twice"))
        s.readingHigh = 2 * Ms;
    return s;
}

namespace {
Scenario drawn(const QString &kind, quint64 seed)
{
    Random random(seed * 104729 + qHash(kind));
    Scenario s = base(kind, seed, random);
    const Micros T = s.timeout * Ms;
    DeviceSetup device;
    const auto blocksOf = [&](int server) {
        return random.chance(0.5) ? consecutive(server, 0, int(random.between(1, 8 * 32)), Sec)
                                  : mixed(random, server, int(random.between(1, 6)), Sec);
    };
    // Half the seeds run on a busy machine. Not those of a silence (its figures are an idle
    // machine's) nor of a device answering twice (a second answer read late is one after the
    // line has rested: outside the rule's limit).
    if (random.chance(0.5) && !kind.endsWith(QLatin1String("silence")) && kind != QLatin1String("twice"))
        s.stalls = 0.03;
    if (kind == QLatin1String("prompt")) {
        s.blocks = blocksOf(device.address);
        s.duration = 60 * Sec;
    } else if (kind == QLatin1String("lossy")) {
        const double p = random.pick(QList<double> { 0.005, 0.02, 0.1 });
        (random.chance(0.5) ? device.lostAnswers : device.lostRequests) = p;
        s.blocks = blocksOf(device.address);
        s.duration = 150 * Sec;
    } else if (kind == QLatin1String("late")) {
        device.lateLow = device.lateHigh = random.between(T / 2, 10 * T);
        device.inTurn = random.chance(0.5);
        device.lostAnswers = random.pick(QList<double> { 0, 0, 0.02, 0.1 });
        s.blocks = consecutive(device.address, 0, int(random.between(33, 96)), Sec);
        s.duration = 300 * Sec;
    } else if (kind == QLatin1String("jumping")) {
        if (random.chance(0.5)) {
            // A new lateness now and then, from prompt to ten time-outs.
            device.lateLow = random.chance(0.3) ? 0 : T / 2;
            device.lateHigh = 10 * T;
            device.jumpEvery = random.between(20, 60) * Sec;
        } else {
            // Each answer as late as it happens to be.
            device.lateLow = random.between(T / 2, 2 * T);
            device.lateHigh = random.between(device.lateLow, 10 * T);
        }
        device.inTurn = random.chance(0.5);
        s.blocks = consecutive(device.address, 0, int(random.between(33, 96)), Sec);
        s.duration = 300 * Sec;
    } else if (kind == QLatin1String("slowturn")) {
        // A slow radio modem: each answer 1.2 to 4.5 s after the one before.
        s.baud = 9600;
        s.timeout = transportTimeout(s.baud);
        device.inTurn = true;
        device.lateLow = 1200 * Ms;
        device.lateHigh = 4500 * Ms;
        switch (seed % 3) {
        case 0:
            s.blocks = consecutive(device.address, 0, 80, Sec);
            break;
        case 1:
            s.blocks = { { device.address, 0, 32, 3, Sec }, { device.address, 100, 32, 3, Sec },
                         { device.address, 200, 32, 3, Sec }, { device.address, 300, 16, 3, Sec } };
            break;
        default:
            // One block beyond the device's table: refused each time.
            device.registers = 300;
            s.blocks = { { device.address, 0, 32, 3, Sec }, { device.address, 100, 32, 3, Sec },
                         { device.address, 200, 32, 3, Sec }, { device.address, 300, 16, 3, Sec } };
            break;
        }
        s.duration = 120 * Sec;
    } else if (kind == QLatin1String("shapes")) {
        if (seed % 2 == 0) {
            s.baud = 9600;
            s.timeout = transportTimeout(s.baud);
            device.lateByCount = { { 32, 2000 * Ms }, { 16, 0 } };
            s.blocks = { { device.address, 0, 32, 3, Sec }, { device.address, 100, 16, 3, Sec },
                         { device.address, 200, 32, 3, Sec } };
        } else {
            const int slow = int(random.between(2, 125));
            const int quick = slow == 125 ? 1 : int(random.between(slow + 1, 125));
            device.lateByCount = { { slow, random.between(T / 2, 5 * T) }, { quick, 0 } };
            s.blocks = { { device.address, 0, slow, 3, Sec }, { device.address, 128, quick, 3, Sec },
                         { device.address, 256, slow, 3, Sec }, { device.address, 384, quick, 3, Sec } };
            // The late ones side by side, now and then.
            if (seed % 4 == 3)
                std::swap(s.blocks[1], s.blocks[2]);
        }
        s.duration = 120 * Sec;
    } else if (kind == QLatin1String("everyother")) {
        device.answerEvery = 2;
        s.blocks = blocksOf(device.address);
        s.duration = 90 * Sec;
    } else if (kind == QLatin1String("twice")) {
        device.twice = random.pick(QList<double> { 0.2, 1.0 });
        // Right behind the first: within the line's rest.
        device.twiceGapLow = 0;
        device.twiceGapHigh = 2 * 11 * Sec / s.baud;
        if (random.chance(0.5))
            device.lateLow = device.lateHigh = random.between(0, 3 * T);
        s.blocks = blocksOf(device.address);
        s.duration = 90 * Sec;
    } else if (kind == QLatin1String("silence") || kind == QLatin1String("busysilence")) {
        // On a busy machine too: answers read up to 800 ms late now and then.
        if (kind == QLatin1String("busysilence"))
            s.stalls = 0.05;
        const Micros silent = random.between(1, 60) * Sec;
        s.silentFrom = 20 * Sec + random.between(0, Sec);
        s.silentTo = s.silentFrom + silent;
        device.silent = { { s.silentFrom, s.silentTo } };
        s.blocks = consecutive(device.address, 0, 32 * int(random.between(1, 8)), Sec);
        s.duration = s.silentTo + 60 * Sec;
    } else if (kind == QLatin1String("earlysilence") || kind == QLatin1String("coldsilence")) {
        // A page opens a client, the device answers a few reads and falls silent, comes back,
        // answers a few more and falls silent again; half of them on a busy machine, with the
        // short time-out and one resend of the pages' tests as often as the transport's.
        const bool shortTimeout = random.chance(0.5);
        if (shortTimeout) {
            s.timeout = 300;
            s.retries = 1;
        }
        // A busy machine reads an answer late now and then, by less than three quarters of
        // the time-out with the device's own time to answer: later than that, no rule can tell
        // it from a device that answers late.
        if (random.chance(0.5)) {
            s.stalls = 0.05;
            s.stallMost = std::min<Micros>(800 * Ms, (3 * s.timeout / 4 - 10) * Ms - device.answerHigh);
        }
        // Never heard: silent from the start, or after so many answers.
        const int first = kind == QLatin1String("coldsilence") ? 0 : int(random.pick(QList<qint64> { 1, 3, 10 }));
        const int again = int(random.pick(QList<qint64> { 1, 3, 10 }));
        device.quietAfter = { { first, random.between(1, 30) * Sec }, { again, random.between(1, 30) * Sec } };
        s.blocks = random.chance(0.5) ? consecutive(device.address, 0, 32 * int(random.between(1, 8)), Sec)
                                      : mixed(random, device.address, int(random.between(1, 6)), Sec);
        // The short time-out covers the longest read's time on the wire and 0.1 s to answer, as
        // the transport's does: a shorter one ends before any answer of it is whole.
        if (shortTimeout) {
            int most = 0;
            for (const BlockSetup &block : std::as_const(s.blocks))
                most = std::max(most, block.count);
            const int wire = int((qint64(8 + 5 + 2 * most) * 11 * 1000 + s.baud - 1) / s.baud);
            s.timeout = std::max(s.timeout, 100 + wire);
        }
        s.duration = 120 * Sec;
    } else if (kind == QLatin1String("plugged")) {
        // Plugged in, or powered up, while its page polls: silent from the start for less than
        // any answer is awaited, then prompt; two to four blocks of 32, or blocks of mixed lengths.
        s.silentFrom = 0;
        s.silentTo = random.between(1, 9) * Sec;
        device.silent = { { 0, s.silentTo } };
        s.blocks = random.chance(0.7) ? consecutive(device.address, 0, 32 * int(random.between(2, 4)), Sec)
                                      : mixed(random, device.address, int(random.between(2, 5)), Sec);
        s.duration = 60 * Sec;
    } else if (kind == QLatin1String("firstlost")) {
        // A prompt device that misses the first request it is sent (powered up a moment late,
        // a frame lost), polled in blocks of several kinds.
        s.silentFrom = 0;
        s.silentTo = random.between(Sec + Sec / 10, 2 * Sec);
        device.silent = { { 0, s.silentTo } };
        s.blocks = consecutive(device.address, 0, int(random.between(65, 32 * 4 - 1)), Sec);
        s.duration = 60 * Sec;
    } else if (kind == QLatin1String("deaf")) {
        // Polled, and never answers: a wrong address, a cable never plugged in.
        device.silent = { { 0, std::numeric_limits<Micros>::max() } };
        s.silentFrom = 0;
        s.blocks = blocksOf(device.address);
        s.duration = 120 * Sec;
    } else if (kind == QLatin1String("refusing")) {
        // Refuses every read it is sent, at once; half of them plugged in while polled, so that
        // its first refusal comes after reads it did not answer.
        device.registers = 0;
        if (random.chance(0.5)) {
            s.silentFrom = 0;
            s.silentTo = random.between(1, 9) * Sec;
            device.silent = { { 0, s.silentTo } };
        }
        s.blocks = blocksOf(device.address);
        s.duration = 90 * Sec;
    } else if (kind == QLatin1String("stray")) {
        s.noisePerSecond = random.pick(QList<double> { 0.5, 2.0 });
        device.strayBefore = random.pick(QList<double> { 0.1, 0.5 });
        device.lostAnswers = random.pick(QList<double> { 0, 0.02 });
        s.blocks = blocksOf(device.address);
        s.duration = 90 * Sec;
    } else if (kind == QLatin1String("servers")) {
        const int count = random.chance(0.5) ? 2 : 4;
        for (int i = 0; i < count; ++i) {
            DeviceSetup each;
            each.address = 12 + i;
            switch (random.between(0, 3)) {
            case 0:
                each.lateLow = each.lateHigh = random.between(T / 2, 3 * T);
                each.inTurn = random.chance(0.5);
                break;
            case 1:
                each.lostAnswers = 0.02;
                break;
            default:
                break;
            }
            s.devices.append(each);
            s.blocks += random.chance(0.5) ? consecutive(each.address, 0, int(random.between(1, 96)), Sec)
                                           : mixed(random, each.address, int(random.between(1, 3)), Sec);
        }
        s.duration = 150 * Sec;
        return s;
    } else if (kind == QLatin1String("beside")) {
        // A late device and a prompt one on one line, two blocks of 32 and one.
        s.baud = 9600;
        s.timeout = transportTimeout(s.baud);
        device.lateLow = random.between(2 * T, 3 * T);
        device.lateHigh = device.lateLow + T / 4;
        device.inTurn = random.chance(0.5);
        DeviceSetup prompt;
        prompt.address = 13;
        s.devices.append(prompt);
        s.blocks = { { device.address, 0, 32, 3, Sec }, { device.address, 100, 32, 3, Sec }, { prompt.address, 0, 32, 3, Sec } };
        s.duration = 120 * Sec;
    } else if (kind == QLatin1String("exceptions")) {
        device.registers = 200;
        if (random.chance(0.5))
            device.lateLow = device.lateHigh = random.between(T / 2, 3 * T);
        s.blocks = { { device.address, 0, 32, 3, Sec }, { device.address, 180, 32, 3, Sec },
                     { device.address, 100, 32, 3, Sec }, { device.address, 300, 16, 3, Sec } };
        s.duration = 120 * Sec;
    } else if (kind == QLatin1String("oneoff")) {
        // Read once: a device that never answers, or one that answers.
        if (random.chance(0.5)) {
            device.silent = { { 0, std::numeric_limits<Micros>::max() } };
            s.silentFrom = 0;
        }
        s.blocks = consecutive(device.address, 0, 32 * int(random.between(1, 3)), 0);
        s.duration = 200 * Sec;
    }
    s.devices.append(device);
    return s;
}
} // namespace

} // namespace RtuSim
