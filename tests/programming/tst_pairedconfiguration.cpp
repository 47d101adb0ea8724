// A configuration load to a paired network controller: the simulated network device in
// the suite's own network refuses every Modbus request of a connection that has not
// logged in with the transport password that the pairing stored.
#include "loadharness.h"
#include "loadprojectctrl.h"
#include "netnsenvironment.h"
#include "tcpportmng.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>

using namespace LoadTest;
using namespace ProjectGen;

namespace {
const QString deviceIp = QStringLiteral("10.231.0.2");
const QString webPassword = QStringLiteral("secret12");
const QString uid = QStringLiteral("00112233445566778899aabbccddeeff");
// The device gets this number twice: as the password it demands on the command line, and inside
// the pairing answer from which the host's record is made. Both must stay the same value, or the
// login the test waits for would be refused.
const qint64 transportPassword = 123456;
}

// Each data row gets a newly started device and a new pairing from init(), while m_dir lives for
// the whole suite and holds the settings, the configuration and the program file.
class TestPairedConfiguration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void configurationLogsIn_data();
    void configurationLogsIn();

private:
    QTemporaryDir m_dir;
    NetDevicePeer *m_peer = nullptr;
};

void TestPairedConfiguration::initTestCase()
{
    // A skip in initTestCase() skips all the tests of the class, so init() never starts a device
    // where the network environment is missing.
    if (!NetnsEnvironment::available())
        QSKIP(qPrintable(NetnsEnvironment::reason()));
    QVERIFY(m_dir.isValid());
    // Names and path are set before the first QSettings object is made: a default-constructed one
    // takes its location from them. Without setPath() the clear() in init() would empty the real
    // settings of the user.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_pairedconfiguration"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    // Limits of a fifth, as in the loopback suite.
    LoadProjectCtrl::setTimeScale(0.2);
}

void TestPairedConfiguration::init()
{
    // Forgets the pairing of the previous row, so that a login can only come from the record made
    // below.
    QSettings().clear();
    const QJsonObject pairing{ { QStringLiteral("cmd"), QStringLiteral("pairing") },
                               { QStringLiteral("password"), transportPassword } };
    m_peer = new NetDevicePeer;
    QVERIFY2(m_peer->start({ QStringLiteral("serve"), QStringLiteral("--ip"), deviceIp, QStringLiteral("--no-udp"),
                             QStringLiteral("--web-password"), webPassword, QStringLiteral("--transport-password"),
                             QString::number(transportPassword), QStringLiteral("--command"),
                             QString::fromUtf8(QJsonDocument(pairing).toJson(QJsonDocument::Compact)) }),
             qPrintable(m_peer->diagnostics()));

    // Paired as a user pairs: the record comes from the device's own answer.
    TCPPortMng mng;
    QSignalSpy paired(&mng, &TCPPortMng::successPairing);
    QSignalSpy failed(&mng, &TCPPortMng::errorPairing);
    mng.pairing(deviceIp, webPassword, uid);
    // Waits for either signal, so a refused pairing ends the wait at once instead of running into
    // the timeout. The sum is 1 in both cases; the next line tells which of the two came.
    QTRY_COMPARE(paired.count() + failed.count(), 1);
    QCOMPARE(paired.count(), 1);
}

void TestPairedConfiguration::cleanup()
{
    delete m_peer;
    m_peer = nullptr;
}

void TestPairedConfiguration::configurationLogsIn_data()
{
    QTest::addColumn<bool>("program");
    QTest::newRow("configuration only") << false;
    QTest::newRow("after programming") << true;
}

void TestPairedConfiguration::configurationLogsIn()
{
    QFETCH(bool, program);
    // One ushort variable, value 3, on Modbus register 4; the check after the load reads holding
    // register 4 back and expects exactly that 3.
    const QString config = write(m_dir.path(), QStringLiteral("c.vcfg"),
                                 "{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                                 "\"source\": {\"modbus\": {\"register\": 4}}}]}");
    // The uid and address are those init() paired with, so the load concerns the device whose
    // password was stored.
    QVariantMap p = ethernet(deviceIp, uid, { { QStringLiteral("modbusTcpAccess"), 0 } });
    p.insert(QStringLiteral("needPairing"), true);
    p.insert(QStringLiteral("configFilePath"), config);
    if (program)
        p.insert(QStringLiteral("binFilePath"), write(m_dir.path(), QStringLiteral("p.bin"), projectBytes(document(0, pattern(40)))));
    LoadRun run;
    run.loader.startLoad(p);
    QVERIFY(run.finish(30000));
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QStringLiteral("Загрузка успешно завершена."));
    QCOMPARE(run.texts().last(), QStringLiteral("Загрузка конфигурации"));
    // Asks the device itself, so a load that only reports success does not pass.
    QCOMPARE(m_peer->command({ { QStringLiteral("cmd"), QStringLiteral("get") }, { QStringLiteral("table"), QStringLiteral("holding") },
                               { QStringLiteral("address"), 4 }, { QStringLiteral("count"), 1 } })
                     .value(QStringLiteral("values")).toArray(),
             QJsonArray({ 3 }));
    // The steps' connection logged in (once more after the restart), then the configuration's own.
    const QJsonArray logins = m_peer->command({ { QStringLiteral("cmd"), QStringLiteral("logins") } })
                                      .value(QStringLiteral("logins")).toArray();
    // The count is exact: 1 + 1 = 2 without a program, 2 + 1 = 3 with one. A change that opens or
    // logs in one connection more shows up here.
    QCOMPARE(logins.size(), program ? 3 : 2);
}

QUORVEL_NETNS_TEST_MAIN(TestPairedConfiguration)
#include "tst_pairedconfiguration.moc"
