#include "simdevice.h"
#include "transportharness.h"

#include <QElapsedTimer>
#include <QTest>

using namespace TransportTest;

namespace {
const QString host = QStringLiteral("127.0.0.63");

QJsonObject period(int ms)
{
    return { { QStringLiteral("period"), ms } };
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
    void lostConnectionIsTakenUpByTheNextSynchronisation();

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

void tst_ModbusTransportPolling::lostConnectionIsTakenUpByTheNextSynchronisation()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("b", "ushort", 20, period(50)) }, host));
    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readB) >= 2, 10000);

    QVERIFY(m_device.command({ { "cmd", "drop" } }).value(QStringLiteral("ok")).toBool());
    // Every cycle now fails to send; the transport does not reconnect by itself.
    QTRY_COMPARE_WITH_TIMEOUT(h.transport->errorString(), QStringLiteral("Read error: Device not connected."), 10000);
    const int before = countOf(m_device, readB);

    h.source.syncFrom(QStringLiteral("modbus"));
    QTRY_VERIFY_WITH_TIMEOUT(countOf(m_device, readB) >= before + 2, 10000);
    QCOMPARE(h.ends.count(), 0);
}

QTEST_GUILESS_MAIN(tst_ModbusTransportPolling)
#include "tst_modbustransportpolling.moc"
