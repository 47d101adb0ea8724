/*
 * Checks how the Modbus transport logs in over TCP, against one simulated device that is started
 * once and shared by the cases. Before each case, init() puts the device, the stored pairing and
 * the challenge back to a known state. A case then loads variables into a fresh harness, usually
 * stores a password and sets the uid, and starts a synchronisation. It is judged from both ends:
 * how the synchronisation ended, and which frames the device recorded.
 */
#include "simdevice.h"
#include "transportharness.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace TransportTest;

namespace {
const QString host = QStringLiteral("127.0.0.62");
// The transport is given this uid, and setPassword() builds the settings key from it, so both must
// use the same string for a stored password to be found.
const QString uid = QStringLiteral("00112233445566778899aabbccddeeff");
// The read that follows a login in these tests.
const QString readA = QStringLiteral("0103000a0001");

// The login answer on the wire: function 0x64, sub-function 0x40 and the digest.
QString loginRequest(quint32 password, quint32 challenge)
{
    // The leading 00 is the unit: the login goes to unit 0, while readA goes to unit 1. The 16
    // digest bytes become 32 hex digits.
    return QStringLiteral("006440") + QString::fromLatin1(pythonLoginDigest(password, challenge).toHex());
}

// Unit 0, function 0x45, then 0x0038, the block whose four bytes init() sets to the challenge.
QString challengeRequest()
{
    return QStringLiteral("00450038" "0002");
}
} // namespace

// The controller login of the Modbus transport over TCP: the pairing record, the
// challenge and the answer on the wire, and what follows a failed login.
class tst_ModbusTransportLogin : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void loginWithKnownChallenge_data();
    void loginWithKnownChallenge();
    void notPaired_data();
    void notPaired();
    void noUidNoLogin();
    void challengeFails_data();
    void challengeFails();
    void loginRefused();
    void failedLoginLogsInAgainNextTime();
    void oneLoginWhileConnecting();

private:
    // The logins the device took since the test began.
    QStringList logins();
    void setPassword(const QVariant &password);

    QTemporaryDir m_settings;
    qsizetype m_loginsBefore = 0;
    SimDevice m_device;
};

void tst_ModbusTransportLogin::initTestCase()
{
    registerControllerFunctions();
    QVERIFY(m_settings.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_modbustransportlogin"));
    // QSettings objects made later by the default constructor use this path and the names above.
    // This has to come before the first of them, or init() would clear settings in the user's own
    // directory.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settings.path());
    // The login frames are sent to unit 0 and the reads to unit 1, so the device has to answer
    // both.
    QVERIFY2(m_device.startTcp(host, { QStringLiteral("--any-unit"), QStringLiteral("--answer-unit-zero") },
                               ModbusTransport::NetworkPort),
             qPrintable(m_device.errorString()));
}

void tst_ModbusTransportLogin::init()
{
    QVERIFY(m_device.clear());
    // logins() skips the first m_loginsBefore entries, so the offset must be zero while the total
    // is counted. With an old offset of 2 and 3 logins in the list, the count would come out as 1,
    // and later calls would return logins of earlier cases.
    m_loginsBefore = 0;
    m_loginsBefore = logins().size();
    // Removes the password of the previous case; the "no record" row and noUidNoLogin() depend on
    // starting without one.
    QSettings().clear();
    // Challenge 0x12345678 unless a test says otherwise.
    QVERIFY(m_device.setBlock(0x38, QByteArray::fromHex("78563412")));
}

QStringList tst_ModbusTransportLogin::logins()
{
    QStringList list;
    for (const QJsonValue &v : m_device.command({ { "cmd", "logins" } }).value(QStringLiteral("logins")).toArray())
        list.append(v.toString());
    return list.mid(m_loginsBefore);
}

// Takes a QVariant so that notPaired() can store text where a number belongs.
void tst_ModbusTransportLogin::setPassword(const QVariant &password)
{
    QSettings settings;
    settings.setValue(QStringLiteral("Authorization/") + uid + QLatin1Char('t'), password);
}

void tst_ModbusTransportLogin::loginWithKnownChallenge_data()
{
    QTest::addColumn<qint64>("password");
    QTest::addColumn<QByteArray>("challengeBytes");
    QTest::addColumn<quint32>("challenge");

    // The challenge bytes are least significant first: 78 56 34 12 is 0x12345678.
    QTest::newRow("challenge 0x12345678") << qint64(123456) << QByteArray::fromHex("78563412") << 0x12345678u;
    // Zero is a password like any other: the login is still expected.
    QTest::newRow("zero") << qint64(0) << QByteArray::fromHex("00000000") << 0u;
    // As a qint64 this stays 4294967295 and does not become the -1 that stands for a cleared
    // pairing in notPaired_data().
    QTest::newRow("all bits") << qint64(0xFFFFFFFF) << QByteArray::fromHex("efcdab89") << 0x89ABCDEFu;
    // The login takes the low 32 bits of the stored 64-bit number.
    QTest::newRow("above 32 bits") << qint64(0x100000005) << QByteArray::fromHex("01000000") << 1u;
}

void tst_ModbusTransportLogin::loginWithKnownChallenge()
{
    QFETCH(qint64, password);
    QFETCH(QByteArray, challengeBytes);
    QFETCH(quint32, challenge);

    setPassword(password);
    QVERIFY(m_device.setBlock(0x38, challengeBytes));
    QVERIFY(m_device.setTable(QStringLiteral("holding"), 10, { 42 }));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    h.transport->setUid(uid);

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(h.variable("a")->value(), QVariant::fromValue<ushort>(42));

    // The cast mirrors the truncation expected of the transport: 0x100000005 becomes 5.
    const QByteArray digest = pythonLoginDigest(quint32(password), challenge);
    QCOMPARE(digest.size(), 16);
    // The whole list is compared, so order counts too: the read may go out only after the login
    // has been sent.
    QCOMPARE(frames(m_device.requests()),
             (QStringList { challengeRequest(), loginRequest(quint32(password), challenge), readA }));
    QCOMPARE(logins(), QStringList { QString::fromLatin1(digest.toHex()) });

    // A synchronisation on the open connection does not log in again.
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(logins().size(), 1);
}

void tst_ModbusTransportLogin::notPaired_data()
{
    QTest::addColumn<QVariant>("password");
    QTest::newRow("no record") << QVariant();
    QTest::newRow("cleared pairing") << QVariant(-1);
    QTest::newRow("not a number") << QVariant(QStringLiteral("abc"));
}

void tst_ModbusTransportLogin::notPaired()
{
    QFETCH(QVariant, password);
    // An invalid QVariant means that nothing is stored at all, which differs from storing an
    // unusable value.
    if (password.isValid())
        setPassword(password);
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    h.transport->setUid(uid);

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(h.transport->errorString(), QStringLiteral("Требуется сопряжение с контроллером."));
    // The missing pairing is found before anything is sent: not even the challenge is requested.
    QVERIFY(m_device.requests().isEmpty());
}

// Without a uid the transport skips the login altogether. No password is stored here either, yet
// the read succeeds, so the pairing check in notPaired() depends on the uid being set.
void tst_ModbusTransportLogin::noUidNoLogin()
{
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, true);
    QCOMPARE(frames(m_device.requests()), QStringList { readA });
}

void tst_ModbusTransportLogin::challengeFails_data()
{
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("error");

    // The error text is a fixed prefix plus the reason from the Modbus reply. The short answer
    // below is no exception reply, so its text stops after the prefix and its trailing space.
    QTest::newRow("exception") << QJsonObject { { "kind", "exception" }, { "code", 2 } }
                               << QStringLiteral("Ошибка запроса авторизации. Modbus Exception Response.");
    // Answer data of 3 bytes instead of 5.
    QTest::newRow("short answer") << QJsonObject { { "kind", "pdu" }, { "hex", "45021234" } }
                                  << QStringLiteral("Ошибка запроса авторизации. ");
}

void tst_ModbusTransportLogin::challengeFails()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, error);

    setPassword(5);
    // The fault names no function, so it meets the first request, which is the challenge. Neither
    // the login nor the read may follow.
    QVERIFY(m_device.fault(fault));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    h.transport->setUid(uid);

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(h.transport->errorString(), error);
    QCOMPARE(frames(m_device.requests()), QStringList { challengeRequest() });
    QVERIFY(logins().isEmpty());
}

void tst_ModbusTransportLogin::loginRefused()
{
    setPassword(5);
    // Limited to function 0x64, the fault lets the challenge through and refuses the second
    // request. The error text is the same as for a refused challenge, so only the recorded frames
    // tell the two steps apart.
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 1 }, { "function", 0x64 } }));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10) }, host));
    h.transport->setUid(uid);

    h.source.syncFrom(QStringLiteral("modbus"));
    QUORVEL_COMPARE_END(h, false);
    QCOMPARE(h.transport->errorString(), QStringLiteral("Ошибка запроса авторизации. Modbus Exception Response."));
    const QStringList requests = frames(m_device.requests());
    QCOMPARE(requests.size(), 2);
    QVERIFY(requests.at(1).startsWith(QLatin1String("006440")));
}

// A refused login leaves no connection behind that a later synchronisation would use
// without one, and nothing of its blocks.
void tst_ModbusTransportLogin::failedLoginLogsInAgainNextTime()
{
    setPassword(5);
    // The fault is used up by one answer: the first challenge fails and the second one succeeds.
    QVERIFY(m_device.fault({ { "kind", "exception" }, { "code", 4 }, { "function", 0x45 } }));
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 20) }, host));
    h.transport->setUid(uid);

    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    QUORVEL_COMPARE_END(h, false);
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);

    // The second synchronisation starts again from the challenge. Only register 20 (0x14) is read,
    // for b; a read of register 10 would mean that the block of a had survived the failure.
    QCOMPARE(frames(m_device.requests()), (QStringList { challengeRequest(), challengeRequest(),
                                                         loginRequest(5, 0x12345678), "010300140001" }));
}

void tst_ModbusTransportLogin::oneLoginWhileConnecting()
{
    setPassword(5);
    TransportHarness h;
    QVERIFY(h.load({ variable("a", "ushort", 10), variable("b", "ushort", 20) }, host));
    h.transport->setUid(uid);

    // The two calls follow each other without a wait, so the second arrives before the login is
    // done. Both share one login and one end, and the reads go out in the order asked.
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("a"));
    h.source.syncFrom(QStringLiteral("modbus"), QStringLiteral("b"));
    QUORVEL_COMPARE_END(h, true);
    QVERIFY(h.noEndPending());

    QCOMPARE(frames(m_device.requests()),
             (QStringList { challengeRequest(), loginRequest(5, 0x12345678), readA, "010300140001" }));
}

// A QCoreApplication gives the event loop that sockets and timers need, without a GUI. The moc
// file is included below because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(tst_ModbusTransportLogin)
#include "tst_modbustransportlogin.moc"
