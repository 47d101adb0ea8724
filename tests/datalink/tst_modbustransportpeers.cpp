/*
 * Runs the transport against a separate libmodbus peer that is started once and not reset between
 * cases. Each case loads variables into a fresh harness, synchronises, and compares values or
 * errors with what the peer's tables must give. As the peer keeps what is written, the write cases
 * use addresses from 50 up, clear of the holding registers 0 to 39 that the read cases expect
 * untouched.
 */
#include "peerprocess.h"
#include "transportharness.h"

#include <QTest>

using namespace TransportTest;

namespace {
const QString host = QStringLiteral("127.0.0.64");

// ushort variables v<first>.. at the registers first.. of the given kind.
QJsonArray run(int first, int count, int registerType = 0)
{
    QJsonArray variables;
    // Names are padded to two digits: 5 gives v05, 98 gives v98 and 101 gives v101. The cases look
    // variables up by the same pattern, so a change here has to be made there too.
    for (int i = first; i < first + count; ++i)
        variables.append(variable(QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("ushort"), i,
                                  QJsonObject { { "regType", registerType } }));
    return variables;
}
} // namespace

// The Modbus transport against libmodbus's server, an independent peer: standard
// registers read in blocks, values written and read back, its exception answers.
class tst_ModbusTransportPeers : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void readsRegisterBlocks_data();
    void readsRegisterBlocks();
    void writesAndReadsBack_data();
    void writesAndReadsBack();
    void exceptionAnswer();

private:
    PeerProcess m_peer;
};

void tst_ModbusTransportPeers::initTestCase()
{
    registerControllerFunctions();
    QVERIFY2(m_peer.start(PeerProcess::libmodbusPeer(),
                          { QStringLiteral("tcp"), host, QString::number(ModbusTransport::NetworkPort) }),
             qPrintable(m_peer.errorString()));
}

void tst_ModbusTransportPeers::readsRegisterBlocks_data()
{
    QTest::addColumn<int>("registerType");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("base");

    // The peer holds holding register i = 0x100 + i and input register i = 0x200 + i.
    QTest::newRow("three holding registers") << 0 << 10 << 3 << 0x100;
    // Types 0 and 4 both read holding registers. The values on either side of the block boundary
    // are v31 = 0x11f and v32 = 0x120.
    QTest::newRow("40 holding registers in 32 and 8") << 4 << 0 << 40 << 0x100;
    QTest::newRow("input registers") << 3 << 60 << 5 << 0x200;
}

void tst_ModbusTransportPeers::readsRegisterBlocks()
{
    QFETCH(int, registerType);
    QFETCH(int, first);
    QFETCH(int, count);
    QFETCH(int, base);

    TransportHarness h;
    QVERIFY(h.load(run(first, count, registerType), host));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    for (int i = first; i < first + count; ++i)
        QCOMPARE(h.variable(QStringLiteral("v%1").arg(i, 2, 10, QLatin1Char('0')))->value().toInt(), base + i);
}

void tst_ModbusTransportPeers::writesAndReadsBack_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");

    // -12.25 has an exact binary form, so the value read back can be compared for equality.
    QTest::newRow("float") << "float" << QVariant(-12.25);
    QTest::newRow("int") << "int" << QVariant(-2);
    // Above the largest signed 32-bit number, so reading it back as signed would show.
    QTest::newRow("uint") << "uint" << QVariant(4000000000u);
    QTest::newRow("short") << "short" << QVariant(-5);
    // Needs more than 32 bits, so a lost or swapped register changes the value.
    QTest::newRow("qlonglong") << "qlonglong" << QVariant(qint64(-1234567890123));
    QTest::newRow("double") << "double" << QVariant(3.5);
    QTest::newRow("bool on a coil") << "bool" << QVariant(true);
}

void tst_ModbusTransportPeers::writesAndReadsBack()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);

    TransportHarness h;
    QVERIFY(h.load({ variable("x", type, 50, {}, QJsonValue::fromVariant(value)) }, host));
    Variable *x = h.variable("x");
    // Taken from the variable and not from the row, so that both sides of the last comparison have
    // the variable's own type.
    const QVariant written = x->value();
    QVERIFY(h.writeAndReadBack(QStringLiteral("x")));
    QCOMPARE(x->value(), written);
}

void tst_ModbusTransportPeers::exceptionAnswer()
{
    // The peer's tables end at 100: a read across the end is refused with code 2.
    TransportHarness h;
    // Registers 98 to 101 are asked for in one block.
    QVERIFY(h.load(run(98, 4), host));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    // The refusal counts for the whole block: v98 lies inside the peer's table, yet it carries the
    // error just as v101 does.
    QCOMPARE(h.variable(QStringLiteral("v98"))->error(), 2);
    QCOMPARE(h.variable(QStringLiteral("v101"))->errorString(), QStringLiteral("Modbus Exception Response.2"));
}

QTEST_GUILESS_MAIN(tst_ModbusTransportPeers)
#include "tst_modbustransportpeers.moc"
