#include "simdevice.h"
#include "transportharness.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QTest>

using namespace TransportTest;

namespace {
const QString host = QStringLiteral("127.0.0.63");
// A device that is not there when the synchronisation starts.
const QString lateHost = QStringLiteral("127.0.0.65");

// The transport's warnings, its attempts at a link that failed, and its lines saying the
// link is back, while it lives.
class LinkLog
{
public:
    LinkLog()
    {
        s_current = this;
        m_previous = qInstallMessageHandler(&LinkLog::handle);
        QLoggingCategory::setFilterRules(QStringLiteral("quorvel.datalink.debug=true"));
    }
    ~LinkLog()
    {
        QLoggingCategory::setFilterRules(QString());
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    int warnings() const { return m_warnings; }
    int attempts() const { return m_attempts; }
    int backLines() const { return m_back; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        LinkLog *log = s_current;
        if (qstrcmp(context.category, "quorvel.datalink") == 0) {
            if (type == QtWarningMsg)
                ++log->m_warnings;
            else if (type == QtInfoMsg && message == QLatin1String("Modbus link is back"))
                ++log->m_back;
            else if (type == QtDebugMsg
                     && (message.startsWith(QLatin1String("Connect failed")) || message.startsWith(QLatin1String("TCP"))))
                ++log->m_attempts;
        }
        if (type != QtDebugMsg && log->m_previous)
            log->m_previous(type, context, message);
    }

    inline static LinkLog *s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    int m_warnings = 0;
    int m_attempts = 0;
    int m_back = 0;
};

QJsonObject period(int ms)
{
    return { { QStringLiteral("period"), ms } };
}

// Starts the device (again) on its address, as a controller switched on; false when it did
// not come up.
bool restartLater(SimDevice &device, const QString &address)
{
    return device.startTcp(address, { QStringLiteral("--any-unit") }, ModbusTransport::NetworkPort);
}

// Requests of one block so far, by its unit and PDU.
int countOf(SimDevice &device, const QString &frame)
{
    return int(frames(device.requests()).count(frame));
}

const QString readA = QStringLiteral("0103000a0001");
const QString readB = QStringLiteral("010300140001");
const QString readX = QStringLiteral("0103001e0001");
// An input register, so that a fault can pick it out by its function code.
const QString readZ = QStringLiteral("010400280001");
} // namespace

// Polling of the Modbus transport: periods measured with generous tolerance, the end of
// synchronisations while suspended, and a lost connection.
class tst_ModbusTransportPolling : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void periodsAreKept();
    void firstReadOnePeriodAfterTheSynchronisation();
    void suspendedPassEnds_data();
    void suspendedPassEnds();
    void resumedPollingRestartsWithTheNextSynchronisation();
    void askedAgainPollsNothingMore_data();
    void askedAgainPollsNothingMore();
    void askedAgainWhileOnTheWireEndsWithTheNextAnswer();
    void unreachableLinkEndsAndIsRetried_data();
    void unreachableLinkEndsAndIsRetried();
    void lostLinkIsReportedOnceAndTakenUp_data();
    void lostLinkIsReportedOnceAndTakenUp();
    void cutAnswerNeverShowsAsValues();
    void deafConnectionIsMadeAnew();
    void failedWriteWhilePollingIsToldAndReadBack_data();
    void failedWriteWhilePollingIsToldAndReadBack();
    void writeDuringReadBackIsNotUndone();
    void askedWhilePollingEnds_data();
    void askedWhilePollingEnds();
    void serialAnswersStayWithTheirRegisters_data();
    void serialAnswersStayWithTheirRegisters();

private:
    SimDevice m_device;
};

void tst_ModbusTransportPolling::initTestCase()
{
    registerControllerFunctions();
    QVERIFY2(m_device.startTcp(host, { QStringLiteral("--any-unit") }, ModbusTransport::NetworkPort),
             qPrintable(m_device.errorString()));
}

void tst_ModbusTransportPolling::init()
{
    // A case that failed half-way may have left it switched off.
    if (!m_device.isRunning())
        QVERIFY2(restartLater(m_device, host), qPrintable(m_device.errorString()));
    QVERIFY(m_device.clear());
}

void tst_ModbusTransportPolling::periodsAreKept()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, period(100)), variable("b", "ushort", 20, period(400)) }, host));
    QElapsedTimer clock;
    clock.start();
    h.source.syncFrom(QStringLiteral("modbus"));

    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readB) >= 3, 10000);
    const qint64 elapsed = clock.elapsed();
    const int a = countOf(m_device, readA);
    const int b = countOf(m_device, readB);
    // b goes out about every 400 ms and never early; a about every 100 ms.
    QVERIFY2(elapsed >= 3 * 400 - 50, qPrintable(QString::number(elapsed)));
    QVERIFY2(a >= 2 * b && a <= elapsed / 100 + 2,
             qPrintable(QStringLiteral("a %1 b %2 in %3 ms").arg(a).arg(b).arg(elapsed)));
    // Polled synchronisations do not end.
    QCOMPARE(h.ends.count(), 0);
}

void tst_ModbusTransportPolling::firstReadOnePeriodAfterTheSynchronisation()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, period(300)) }, host));
    QElapsedTimer clock;
    clock.start();
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readA) >= 1, 10000);
    QVERIFY2(clock.elapsed() >= 300 - 20, qPrintable(QString::number(clock.elapsed())));
}

void tst_ModbusTransportPolling::suspendedPassEnds_data()
{
    QTest::addColumn<QJsonArray>("variables");
    QTest::addColumn<QStringList>("pass");

    QTest::newRow("read-once and periodic")
            << QJsonArray { variable("x", "ushort", 30), variable("b", "ushort", 20, period(50)) }
            << QStringList { readB, readX };
    // Nothing would ever poll them, so they are read in the pass.
    QTest::newRow("periodic only") << QJsonArray { variable("b", "ushort", 20, period(50)) } << QStringList { readB };
}

// Suspended, a synchronisation makes one pass over its blocks and ends; no poll timer
// runs afterwards.
void tst_ModbusTransportPolling::suspendedPassEnds()
{
    QFETCH(QJsonArray, variables);
    QFETCH(QStringList, pass);

    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 77 }));
    TransportHarness h;
    variables.append(variable("z", "ushort", 40, QJsonObject { { "regType", 3 } }));
    QVERIFY(h.load(variables, host));
    h.source.suspend();
    QStringList names;
    for (const QJsonValue &v : std::as_const(variables))
        names.append(v.toObject().value(QStringLiteral("name")).toString());
    names.removeOne(QStringLiteral("z"));

    h.source.syncFrom(QStringLiteral("modbus"), names);
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(h.variable("b")->value(), QVariant::fromValue<ushort>(77));

    // While this answer takes 300 ms, a poll timer of 50 ms would send b several times.
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 300 }, { "function", 4 } }));
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("z"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(frames(m_device.requests()), pass + QStringList { readZ });
    QVERIFY(h.noEndPending());
}

void tst_ModbusTransportPolling::resumedPollingRestartsWithTheNextSynchronisation()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(50)) }, host));
    h.source.suspend();
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    h.source.resume();
    QCOMPARE(countOf(m_device, readB), 1);

    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readB) >= 4, 10000);
    QCOMPARE(h.ends.count(), 1);
}

// Polled variables asked for again and again, as a screen's task does each time the screen
// is shown, and as a description read anew does: each asking ends, and the device is asked
// no more often than the periods say, however long the user works.
void tst_ModbusTransportPolling::askedAgainPollsNothingMore_data()
{
    QTest::addColumn<QVariant>("names");
    QTest::addColumn<bool>("held");
    QTest::newRow("the same names while polling") << QVariant(QStringList { "a", "b" }) << false;
    QTest::newRow("a name twice in one asking") << QVariant(QStringList { "a", "b", "a" }) << false;
    QTest::newRow("by their group") << QVariant(QStringLiteral("live")) << false;
    QTest::newRow("polling held, read, and started again") << QVariant(QStringList { "a", "b" }) << true;
}

void tst_ModbusTransportPolling::askedAgainPollsNothingMore()
{
    QFETCH(QVariant, names);
    QFETCH(bool, held);
    QJsonObject a = variable("a", "ushort", 10, period(100));
    QJsonObject b = variable("b", "ushort", 11, period(100));
    a.insert(QStringLiteral("group"), QStringLiteral("live"));
    b.insert(QStringLiteral("group"), QStringLiteral("live"));
    TransportHarness h;
    QVERIFY(h.load({ a, b }, host));
    const QString read = QStringLiteral("0103000a0002");
    const auto perSecond = [this, &read] {
        const int before = countOf(m_device, read);
        QElapsedTimer clock;
        clock.start();
        QTest::qWait(700);
        return (countOf(m_device, read) - before) * 1000.0 / clock.elapsed();
    };
    h.source.syncFrom(QStringLiteral("modbus"), names);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, read) >= 2, 10000);
    const double polled = perSecond();

    for (int i = 0; i < 10; ++i) {
        if (held) {
            // As a holder of the polling does around an exchange of its own.
            const QStringList polledNames = h.source.polledNames(QStringLiteral("modbus"));
            h.source.suspend();
            h.source.syncFrom(QStringLiteral("modbus"), names);
            QUORVEL_COMPARE_END(h, true);
            h.source.resume();
            h.source.syncFrom(QStringLiteral("modbus"), polledNames);
        } else {
            h.source.syncFrom(QStringLiteral("modbus"), names);
            QUORVEL_COMPARE_END(h, true);
        }
        QTest::qWait(30);
    }
    const double asked = perSecond();
    QVERIFY2(asked <= polled * 1.3 + 1, qPrintable(QStringLiteral("%1 reads a second, then %2").arg(polled).arg(asked)));
    QCOMPARE(h.source.polledNames(QStringLiteral("modbus")), (QStringList { "a", "b" }));
    QVERIFY(h.noEndPending());
}

// Asked again while its polled read is on the wire, a variable ends its synchronisation with
// the next answer: the one on the wire was asked for before, and may hold an older value.
void tst_ModbusTransportPolling::askedAgainWhileOnTheWireEndsWithTheNextAnswer()
{
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 7 }));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, period(100)) }, host));
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_COMPARE_WITH_TIMEOUT(h.variable("a")->value(), QVariant::fromValue<ushort>(7), 10000);
    QVERIFY(m_device.fault({ { "kind", "delay" }, { "delay_ms", 300 }, { "function", 3 } }));
    const int sent = countOf(m_device, readA);
    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readA) > sent, 5000);
    // The device has made its answer already; it holds another value from now on.
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 99 }));
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(h.variable("a")->value(), QVariant::fromValue<ushort>(99));
    QVERIFY(h.noEndPending());
}

// A polling whose link cannot be made ends the synchronisation with false at once, gives
// the variables the error, and tries again each period; once the link can be made, the
// values come and the synchronisation ends with true.
void tst_ModbusTransportPolling::unreachableLinkEndsAndIsRetried_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("missing serial port") << true;
    QTest::newRow("refused connection") << false;
}

void tst_ModbusTransportPolling::unreachableLinkEndsAndIsRetried()
{
    QFETCH(bool, serial);
    LinkLog log;
    QTemporaryDir dir;
    const QString portLink = dir.filePath(QStringLiteral("ttyQ0"));
    SimDevice device;
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, period(100), 5), variable("b", "ushort", 20),
                     variable("w", "ushort", 30, {}, 9) },
                   serial ? QString() : lateHost));
    Variable *a = h.variable("a");
    QVERIFY(a->valid());
    if (serial) {
        h.transport->setPort(portLink);
        QVERIFY2(device.startPty(), qPrintable(device.errorString()));
    }
    QSignalSpy errorChanges(a, &Variable::errorChange);

    h.source.syncFrom(QStringLiteral("modbus"), QStringList { "a", "b" });
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("w"));
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(a->error(), int(QModbusDevice::ConnectionError));
    QVERIFY2(!a->errorString().isEmpty(), "no error text");
    QVERIFY(!a->valid());
    // Nor could the read-once variable, nor the one to be written.
    QCOMPARE(h.variable("b")->error(), int(QModbusDevice::ConnectionError));
    QCOMPARE(h.variable("w")->error(), int(QModbusDevice::ConnectionError));

    // Each period tries again, without a word more.
    QTRY_VERIFY_WITH_TIMEOUT(log.attempts() >= 3, 10000);
    QCOMPARE(log.warnings(), 1);
    QCOMPARE(h.ends.count(), 1);
    QCOMPARE(errorChanges.count(), 1);

    if (serial) {
        QVERIFY(device.setTable(QStringLiteral("holding"), 10, { 42 }));
        QVERIFY(device.setTable(QStringLiteral("holding"), 20, { 43 }));
        QVERIFY(QFile::link(device.ptyPath(), portLink));
    } else {
        QVERIFY2(restartLater(device, lateHost), qPrintable(device.errorString()));
        QVERIFY(device.setTable(QStringLiteral("holding"), 10, { 42 }));
        QVERIFY(device.setTable(QStringLiteral("holding"), 20, { 43 }));
    }
    // Everything is read as the first read would have read it, and then the end.
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(a->value(), QVariant::fromValue<ushort>(42));
    QVERIFY(a->valid());
    QCOMPARE(a->error(), 0);
    QCOMPARE(h.variable("b")->value(), QVariant::fromValue<ushort>(43));
    QCOMPARE(h.variable("b")->error(), 0);
    QCOMPARE(log.backLines(), 1);
    QCOMPARE(log.warnings(), 1);
    // Polling goes on; b is read once, and the write that was reported failed never goes
    // out: w is read back instead, and shows what the device holds.
    QTRY_VERIFY_WITH_TIMEOUT(device.requests().size() >= 4, 10000);
    const QStringList sent = frames(device.requests(), !serial);
    QCOMPARE(sent.count(QStringLiteral("010300140001")), 1);
    QCOMPARE(device.table(QStringLiteral("holding"), 30, 1), QList<int> { 0 });
    QTRY_COMPARE_WITH_TIMEOUT(h.variable("w")->value(), QVariant::fromValue<ushort>(0), 10000);
    QVERIFY(h.variable("w")->valid());
    for (const QString &frame : sent)
        QVERIFY2(frame.startsWith(QLatin1String("0103")), qPrintable(frame));
    QVERIFY(h.noEndPending());
}

// The link goes during polling: the variables are no longer valid and carry the error,
// once; the cycles go on trying; when it is back, so are the values, with syncEnd(true).
void tst_ModbusTransportPolling::lostLinkIsReportedOnceAndTakenUp_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("controller off and on again") << false;
    QTest::newRow("serial controller stops answering") << true;
}

void tst_ModbusTransportPolling::lostLinkIsReportedOnceAndTakenUp()
{
    QFETCH(bool, serial);
    SimDevice rtuDevice;
    SimDevice &device = serial ? rtuDevice : m_device;
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(100)) }, serial ? QString() : host));
    if (serial) {
        QVERIFY2(rtuDevice.startPty(), qPrintable(rtuDevice.errorString()));
        h.transport->setPort(rtuDevice.ptyPath());
        // Long enough that a loaded machine's slow answer is not taken for the silence.
        h.transport->setLinkTiming(1000, 300, 0);
    }
    QVERIFY(device.setTable(QStringLiteral("holding"), 20, { 42 }));
    Variable *b = h.variable("b");
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_COMPARE_WITH_TIMEOUT(b->value(), QVariant::fromValue<ushort>(42), 10000);
    QVERIFY(b->valid());

    LinkLog log;
    if (serial) {
        QVERIFY(device.command({ { "cmd", "units" }, { "units", QJsonArray() } }).value(QStringLiteral("ok")).toBool());
        QVERIFY(device.setTable(QStringLiteral("holding"), 20, { 43 }));
    } else {
        device.stop();
    }
    QUORVEL_COMPARE_END(h, false);
    QVERIFY(!b->valid());
    QVERIFY(b->error() != 0);
    QCOMPARE(b->value(), QVariant::fromValue<ushort>(42));

    // The cycles go on: requests to the silent device, connection attempts to the gone one.
    const int before = int(device.requests().size());
    if (serial)
        QTRY_VERIFY_WITH_TIMEOUT(device.requests().size() >= before + 3, 10000);
    else
        QTRY_VERIFY_WITH_TIMEOUT(log.attempts() >= 3, 10000);
    QCOMPARE(log.warnings(), 1);
    QCOMPARE(h.ends.count(), 1);

    if (serial) {
        QVERIFY(device.command({ { "cmd", "units" }, { "units", QJsonArray { 1 } } }).value(QStringLiteral("ok")).toBool());
    } else {
        QVERIFY2(restartLater(device, host), qPrintable(device.errorString()));
        QVERIFY(device.setTable(QStringLiteral("holding"), 20, { 43 }));
    }
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(b->value(), QVariant::fromValue<ushort>(43));
    QVERIFY(b->valid());
    QCOMPARE(b->error(), 0);
    QCOMPARE(b->errorString(), QString());
    QCOMPARE(log.backLines(), 1);
    QCOMPARE(log.warnings(), 1);
    QVERIFY(h.noEndPending());
}

// The device sends 9 of the 15 bytes of an answer once, and then answers every request
// correctly: what the variables show is only ever what the device holds.
void tst_ModbusTransportPolling::cutAnswerNeverShowsAsValues()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10, period(100)), variable("b", "ushort", 11, period(100)),
                     variable("c", "ushort", 12, period(100)) },
                   host));
    h.transport->setLinkTiming(1000, 300, 1);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 101, 102, 103 }));
    QStringList shown;
    for (const char *name : { "a", "b", "c" }) {
        Variable *v = h.variable(QLatin1String(name));
        connect(v, &Variable::valueChange, v, [&shown, v](const QVariant &value) {
            shown.append(v->objectName() + QLatin1Char('=') + value.toString());
        });
    }
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_COMPARE_WITH_TIMEOUT(h.variable("c")->value(), QVariant::fromValue<ushort>(103), 10000);

    QVERIFY(m_device.fault({ { "kind", "cut" }, { "at", 9 } }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 201, 202, 203 }));
    QTRY_COMPARE_WITH_TIMEOUT(h.variable("c")->value(), QVariant::fromValue<ushort>(203), 10000);
    QCOMPARE(h.variable("a")->value(), QVariant::fromValue<ushort>(201));
    QCOMPARE(h.variable("b")->value(), QVariant::fromValue<ushort>(202));
    for (const char *name : { "a", "b", "c" }) {
        QVERIFY(h.variable(QLatin1String(name))->valid());
        QCOMPARE(h.variable(QLatin1String(name))->error(), 0);
    }
    const QStringList held { "a=0", "b=0", "c=0", "a=101", "b=102", "c=103", "a=201", "b=202", "c=203" };
    for (const QString &value : std::as_const(shown))
        QVERIFY2(held.contains(value), qPrintable(shown.join(QLatin1Char(' '))));
    QVERIFY(h.noEndPending());
}

// A connection on which the device no longer answers anything, while it answers a new one:
// the link is reported lost, made anew, and the values return with it.
void tst_ModbusTransportPolling::deafConnectionIsMadeAnew()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(100)) }, host));
    h.transport->setLinkTiming(1000, 200, 1);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 42 }));
    Variable *b = h.variable("b");
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_COMPARE_WITH_TIMEOUT(b->value(), QVariant::fromValue<ushort>(42), 10000);

    LinkLog log;
    QVERIFY(m_device.fault({ { "kind", "deaf" } }));
    QUORVEL_COMPARE_END(h, false);
    QVERIFY(!b->valid());
    QCOMPARE(b->error(), int(QModbusDevice::TimeoutError));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 43 }));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(b->value(), QVariant::fromValue<ushort>(43));
    QVERIFY(b->valid());
    QCOMPARE(b->error(), 0);
    QCOMPARE(log.warnings(), 1);
    QCOMPARE(log.backLines(), 1);
}

// A write beside polling that fails: the data source says which variable and why (no
// syncEnd would), and the variable is read back, so that it shows what the device holds.
void tst_ModbusTransportPolling::failedWriteWhilePollingIsToldAndReadBack_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("code"); // -1: any error of the link
    QTest::newRow("the device refuses the write") << "refused" << 3;
    QTest::newRow("the controller is off") << "off" << -1;
    QTest::newRow("the controller stops answering") << "silent" << -1;
}

void tst_ModbusTransportPolling::failedWriteWhilePollingIsToldAndReadBack()
{
    QFETCH(QString, fault);
    QFETCH(int, code);
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(100)), variable("w", "ushort", 30, {}, 0) }, host));
    h.transport->setLinkTiming(1000, 1000, 0);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 42 }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 30, { 7 }));
    Variable *w = h.variable("w");
    QSignalSpy failed(&h.source, &DataSource::writeFailed);
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(h.variable("b")->value(), QVariant::fromValue<ushort>(42), 10000);

    if (fault == QLatin1String("refused"))
        QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 3 }, { "function", 6 } }));
    else if (fault == QLatin1String("off"))
        m_device.stop();
    else {
        // Deaf from the next poll on: the write that follows it is neither done nor answered.
        QVERIFY(m_device.fault({ { "kind", "deaf" }, { "function", 3 } }));
        const int before = countOf(m_device, readB);
        QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readB) > before, 10000);
    }
    w->setValue(1);
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("w"));
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.count(), 1);
    QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("w"));
    QVERIFY(!failed.at(0).at(1).toString().isEmpty());
    if (code == -1)
        QVERIFY2(w->error() != 0, qPrintable(w->errorString()));
    else
        QCOMPARE(w->error(), code);
    QVERIFY(!w->valid());

    if (fault == QLatin1String("off")) {
        QVERIFY2(restartLater(m_device, host), qPrintable(m_device.errorString()));
        QVERIFY(m_device.setTable(QStringLiteral("holding"), 30, { 7 }));
    }
    // The device still holds 7: that is what the variable shows again, without an error.
    QTRY_COMPARE_WITH_TIMEOUT(w->value(), QVariant::fromValue<ushort>(7), 10000);
    QVERIFY(w->valid());
    QCOMPARE(w->error(), 0);
    QCOMPARE(m_device.table(QStringLiteral("holding"), 30, 1), QList<int> { 7 });
    QCOMPARE(failed.count(), 1);
}

// A variable written again while the read-back of its failed write is on its way keeps
// the value of the write that went through.
void tst_ModbusTransportPolling::writeDuringReadBackIsNotUndone()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(100)), variable("w", "ushort", 30, {}, 0) }, host));
    h.transport->setLinkTiming(1000, 1000, 0);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 30, { 7 }));
    Variable *w = h.variable("w");
    QSignalSpy failed(&h.source, &DataSource::writeFailed);
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 3 }, { "function", 6 } }));
    // The read-back's answer waits until the next write has been answered.
    QVERIFY(m_device.fault({ { "kind", "park" }, { "prefix", "03001e" } }));
    w->setValue(1);
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("w"));
    QVERIFY(failed.wait(10000));
    QTRY_VERIFY_WITH_TIMEOUT(frames(m_device.requests()).contains(QStringLiteral("0103001e0001")), 10000);
    w->setValue(5);
    h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("w"));
    QTRY_COMPARE_WITH_TIMEOUT(m_device.table(QStringLiteral("holding"), 30, 1), QList<int> { 5 }, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(w->error(), 0, 10000);

    // The read's answer (7) comes now; a poll answered after it shows that it has arrived.
    QVERIFY(m_device.command({ { "cmd", "release" } }).value(QStringLiteral("ok")).toBool());
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 99 }));
    QTRY_COMPARE_WITH_TIMEOUT(h.variable("b")->value(), QVariant::fromValue<ushort>(99), 10000);
    QCOMPARE(w->value(), QVariant::fromValue<ushort>(5));
    QCOMPARE(w->error(), 0);
    QCOMPARE(failed.count(), 1);
}

// What is asked while the transport polls has an end of its own, and the polling goes on
// after it without one: a read, a read of a variable that is polled, a write, a write
// the device refuses.
void tst_ModbusTransportPolling::askedWhilePollingEnds_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<bool>("ok");
    QTest::newRow("a read") << "read" << true;
    QTest::newRow("a read of a polled variable") << "read polled" << true;
    QTest::newRow("a write") << "write" << true;
    QTest::newRow("a refused write") << "refused write" << false;
}

void tst_ModbusTransportPolling::askedWhilePollingEnds()
{
    QFETCH(QString, asked);
    QFETCH(bool, ok);
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(100)), variable("a", "ushort", 10),
                     variable("w", "ushort", 30, {}, 0) },
                   host));
    h.transport->setLinkTiming(1000, 1000, 0);
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 5 }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 42 }));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 30, { 7 }));
    Variable *b = h.variable("b");
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QTRY_COMPARE_WITH_TIMEOUT(b->value(), QVariant::fromValue<ushort>(42), 10000);
    QVERIFY(h.noEndPending());

    if (asked == QLatin1String("read")) {
        h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    } else if (asked == QLatin1String("read polled")) {
        QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 43 }));
        h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    } else {
        if (asked == QLatin1String("refused write"))
            QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 3 }, { "function", 6 } }));
        h.variable("w")->setValue(9);
        h.source.syncTo(QStringLiteral("modbus"), QStringLiteral("w"));
    }
    QUORVEL_COMPARE_END(h, ok);
    if (asked == QLatin1String("read"))
        QCOMPARE(h.variable("a")->value(), QVariant::fromValue<ushort>(5));
    else if (asked == QLatin1String("read polled"))
        QCOMPARE(b->value(), QVariant::fromValue<ushort>(43));
    else
        QCOMPARE(m_device.table(QStringLiteral("holding"), 30, 1), QList<int> { ok ? 9 : 7 });

    // The polling goes on, with no end.
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 20, { 44 }));
    QTRY_COMPARE_WITH_TIMEOUT(b->value(), QVariant::fromValue<ushort>(44), 10000);
    if (!ok)
        QTRY_COMPARE_WITH_TIMEOUT(h.variable("w")->value(), QVariant::fromValue<ushort>(7), 10000);
    QVERIFY(h.noEndPending());
}

// Blocks of 32 registers polled over a serial line where answers come late: from a device
// that answers after the time-out, and over slow lines on which a long answer takes longer
// than the device's own answer time. Every value shown is its own register's.
void tst_ModbusTransportPolling::serialAnswersStayWithTheirRegisters_data()
{
    QTest::addColumn<int>("registers");
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("answerMs");
    QTest::addColumn<QStringList>("deviceArguments");
    // With the wire time of 9600 baud the time-out is 396 ms: 520 is 1.3 times it.
    QTest::newRow("a device 1.3 times the time-out late")
            << 64 << 9600 << 300 << QStringList { QStringLiteral("--latency-ms"), QStringLiteral("520") };
    // With the wire time of 9600 baud and the usual answer time the time-out is 1096 ms.
    QTest::newRow("a device 2.5 s late") << 64 << 9600 << 1000
                                         << QStringList { QStringLiteral("--latency-ms"), QStringLiteral("2500") };
    QTest::newRow("100 registers at 1200 baud") << 100 << 1200 << 1000 << QStringList { QStringLiteral("--pace") };
    QTest::newRow("100 registers at 600 baud") << 100 << 600 << 1000 << QStringList { QStringLiteral("--pace") };
}

void tst_ModbusTransportPolling::serialAnswersStayWithTheirRegisters()
{
    QFETCH(int, registers);
    QFETCH(int, baud);
    QFETCH(int, answerMs);
    QFETCH(QStringList, deviceArguments);
    SimDevice device;
    QVERIFY2(device.startPty(QString(), deviceArguments), qPrintable(device.errorString()));
    QList<int> held;
    QJsonArray variables;
    for (int i = 0; i < registers; ++i) {
        held.append(1000 + i);
        variables.append(variable(QStringLiteral("r%1").arg(i), "ushort", i, period(100)));
    }
    QVERIFY(device.setTable(QStringLiteral("holding"), 0, held));
    TransportHarness h;
    QVERIFY(h.load(variables));
    h.transport->setPort(device.ptyPath());
    h.transport->setBaudrate(baud);
    h.transport->setLinkTiming(answerMs, 1000, 3);

    QStringList misplaced;
    for (int i = 0; i < registers; ++i) {
        Variable *v = h.variable(QStringLiteral("r%1").arg(i));
        connect(v, &Variable::valueChange, v, [&misplaced, v, i](const QVariant &value) {
            if (value.toInt() != 1000 + i)
                misplaced.append(v->objectName() + QLatin1Char('=') + value.toString());
        });
    }
    const auto allShown = [&] {
        for (int i = 0; i < registers; ++i) {
            const Variable *v = h.variable(QStringLiteral("r%1").arg(i));
            if (!v->valid() || v->value().toInt() != 1000 + i)
                return false;
        }
        return true;
    };
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_VERIFY_WITH_TIMEOUT(allShown() || misplaced.size() > 0, 30000);
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.mid(0, 8).join(QLatin1Char(' '))));
    // Each block once more: what comes late of the first round is taken for none.
    const qsizetype sent = device.requests().size();
    const qsizetype blocks = (registers + 31) / 32;
    QTRY_VERIFY_WITH_TIMEOUT(device.requests().size() >= sent + blocks, 30000);
    QTRY_VERIFY_WITH_TIMEOUT(allShown() || misplaced.size() > 0, 30000);
    QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced.mid(0, 8).join(QLatin1Char(' '))));
    QVERIFY(h.noEndPending());
}

QTEST_GUILESS_MAIN(tst_ModbusTransportPolling)
#include "tst_modbustransportpolling.moc"
