/*
 * Tests the broadcast finder with real datagrams exchanged between this process and simulated
 * devices in the peer namespace. Each test compares up to three views of the same exchange: the
 * finder's signals, the events the simulator reports, and the log lines caught by a message
 * handler. The handler is installed once in initTestCase(), and init() empties the log, so counts
 * belong to a single test or data row. The finder lives in the test's own thread, so it makes
 * progress only while a test waits in a call that runs the event loop.
 */
#include "broadcastfinder.h"
#include "netnsenvironment.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

namespace {
// Qt may call a message handler from whichever thread logs, so the list is guarded.
QMutex g_logMutex;
QStringList g_log;
QtMessageHandler g_previousHandler = nullptr;

// The inner block releases the lock before the message is passed on, so a previous handler that
// logs something itself can't deadlock here. Passing it on keeps the messages in the normal test
// output.
void captureLog(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    {
        QMutexLocker lock(&g_logMutex);
        g_log.append(message);
    }
    if (g_previousHandler)
        g_previousHandler(type, context, message);
}

// Counts lines, not occurrences: a line holding the text twice adds one.
int logged(const QString &text)
{
    QMutexLocker lock(&g_logMutex);
    int n = 0;
    for (const QString &line : qAsConst(g_log))
        n += line.contains(text) ? 1 : 0;
    return n;
}

// The same two addresses that NetnsEnvironment::peerAddresses() returns.
const QString deviceA = QStringLiteral("10.231.0.2");
const QString deviceB = QStringLiteral("10.231.0.3");

QStringList serveArgs(const QString &ip, const QStringList &more = {})
{
    return QStringList{ QStringLiteral("serve"), QStringLiteral("--ip"), ip, QStringLiteral("--no-http") } + more;
}
} // namespace

class tst_BroadcastFinder : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void deviceAnsweringEveryRequestIsReportedOnce();
    void twoDevicesWithOneIdAreBothReported();
    void fourRequestsThenTimeout();
    void requestGoesToLastByte255WhateverTheNetmask();
    void answersFromOtherComputers_data();
    void answersFromOtherComputers();
    void ownRequestIsIgnored();
    void undecodableDatagramsAreDropped_data();
    void undecodableDatagramsAreDropped();
    void answerAfterDeadlineIsNotReported();
    void nameIsCutTo32Characters();

private:
    // Not a slot, because Qt Test would run a private slot as a test of its own.
    static QByteArray responderAnswer(const QString &bind, const QString &target, BroadcastFinder &finder);
};

void tst_BroadcastFinder::initTestCase()
{
    // A skip here skips the whole test object, so the tests themselves needn't check for
    // namespaces.
    if (!NetnsEnvironment::available())
        QSKIP(qPrintable(NetnsEnvironment::reason()));
    g_previousHandler = qInstallMessageHandler(captureLog);
    // Debug messages of this category have to be switched on, or the log counts below would find
    // nothing to count.
    QLoggingCategory::setFilterRules(QStringLiteral("quorvel.discovery.debug=true"));
}

// Qt Test calls this before each test function and again before each data row.
void tst_BroadcastFinder::init()
{
    QMutexLocker lock(&g_logMutex);
    g_log.clear();
}

void tst_BroadcastFinder::deviceAnsweringEveryRequestIsReportedOnce()
{
    NetDevicePeer device;
    QVERIFY2(device.start(serveArgs(deviceA, { QStringLiteral("--name"), QStringLiteral("Boiler"),
                                               QStringLiteral("--id"), QStringLiteral("1200") })),
             qPrintable(device.diagnostics()));

    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    finder.setRepeatInterval(50);
    QSignalSpy founded(&finder, &BroadcastFinder::founded);
    QSignalSpy timeout(&finder, &BroadcastFinder::findTimeout);
    QVERIFY(finder.find(1000));
    // The wait also runs the finder, which sends its repeats 50 ms apart, well inside the 1000 ms
    // window.
    QVERIFY(device.waitForEvent(QStringLiteral("answered"), 4));
    QTRY_COMPARE(timeout.count(), 1);

    QCOMPARE(founded.count(), 1);
    QCOMPARE(founded.at(0).at(0).value<QHostAddress>(), QHostAddress(deviceA));
    QCOMPARE(founded.at(0).at(2).toByteArray(), QByteArray("Boiler"));
    QCOMPARE(founded.at(0).at(3).value<quint32>(), 1200u);
    // Four requests bring four answers: one is reported by the signal, and the other three are
    // expected to leave this line instead.
    QCOMPARE(logged(QStringLiteral("isFind = 1")), 3);
}

// Both devices give the id 77 and differ in address, so a finder that told devices apart by id
// alone would report one and fail here.
void tst_BroadcastFinder::twoDevicesWithOneIdAreBothReported()
{
    NetDevicePeer first, second;
    QVERIFY(first.start(serveArgs(deviceA, { QStringLiteral("--id"), QStringLiteral("77") })));
    QVERIFY(second.start(serveArgs(deviceB, { QStringLiteral("--id"), QStringLiteral("77"),
                                              QStringLiteral("--with-uid") })));

    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    finder.setRepeatInterval(50);
    QSignalSpy founded(&finder, &BroadcastFinder::founded);
    QSignalSpy timeout(&finder, &BroadcastFinder::findTimeout);
    finder.find(800);
    QTRY_COMPARE(timeout.count(), 1);
    QCOMPARE(founded.count(), 2);
    // The devices may answer in either order, so the addresses are compared as a set.
    QSet<QString> addresses;
    for (const QList<QVariant> &args : qAsConst(founded))
        addresses.insert(args.at(0).value<QHostAddress>().toString());
    QCOMPARE(addresses, (QSet<QString>{ deviceA, deviceB }));
}

// The device stays silent, so only the requests and the timeout are observed. At 100 ms apart,
// four requests are out after about 300 ms; the 600 ms window would have room for more, which is
// what makes the limit of four visible.
void tst_BroadcastFinder::fourRequestsThenTimeout()
{
    NetDevicePeer device;
    QVERIFY(device.start(serveArgs(deviceA, { QStringLiteral("--answers"), QStringLiteral("0") })));

    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    finder.setRepeatInterval(100);
    QSignalSpy timeout(&finder, &BroadcastFinder::findTimeout);
    QElapsedTimer clock;
    // Started before find(), so the measured time can't come out shorter than the window.
    clock.start();
    finder.find(600);
    QTRY_COMPARE(timeout.count(), 1);
    QVERIFY2(clock.elapsed() >= 600, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(device.waitForEvent(QStringLiteral("whoishere"), 4));
    // No fifth request follows.
    QVERIFY(!device.waitForEvent(QStringLiteral("whoishere"), 5, 300));
    const QList<QJsonObject> requests = device.events(QStringLiteral("whoishere"));
    for (const QJsonObject &request : requests) {
        QCOMPARE(request.value(QLatin1String("dest")).toString(), QStringLiteral("10.231.0.255"));
        QCOMPARE(request.value(QLatin1String("from")).toArray().at(1).toInt(), 50200);
    }
}

void tst_BroadcastFinder::requestGoesToLastByte255WhateverTheNetmask()
{
    // A /16 address: the request still goes to x.y.z.255, which the peer owns here.
    auto ip = [](const QStringList &args) { return QProcess::execute(QStringLiteral("ip"), args) == 0; };
    const QString peerNs = NetnsEnvironment::peerNamespace();
    // Without "-n" the command changes this process's own namespace, which the child inherits; the
    // next one names the peer's.
    QVERIFY(ip({ QStringLiteral("addr"), QStringLiteral("add"), QStringLiteral("10.232.1.37/16"),
                 QStringLiteral("dev"), QStringLiteral("veth0") }));
    QVERIFY(ip({ QStringLiteral("-n"), peerNs, QStringLiteral("addr"), QStringLiteral("add"),
                 QStringLiteral("10.232.1.255/16"), QStringLiteral("dev"), QStringLiteral("veth0") }));
    // Runs on a failed check too, since QVERIFY returns from the function. An address left behind
    // would give later tests a second network to broadcast on.
    auto cleanup = qScopeGuard([&] {
        ip({ QStringLiteral("addr"), QStringLiteral("del"), QStringLiteral("10.232.1.37/16"),
             QStringLiteral("dev"), QStringLiteral("veth0") });
        ip({ QStringLiteral("-n"), peerNs, QStringLiteral("addr"), QStringLiteral("del"),
             QStringLiteral("10.232.1.255/16"), QStringLiteral("dev"), QStringLiteral("veth0") });
    });

    NetDevicePeer device;
    QVERIFY(device.start(serveArgs(deviceA, { QStringLiteral("--answers"), QStringLiteral("0") })));
    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    // An interval far longer than the 100 ms window leaves a single round, so the two requests
    // awaited below are one for each local address.
    finder.setRepeatInterval(5000);
    finder.find(100);
    QVERIFY(device.waitForEvent(QStringLiteral("whoishere"), 2));
    QSet<QString> targets;
    for (const QJsonObject &request : device.events(QStringLiteral("whoishere")))
        targets.insert(request.value(QLatin1String("dest")).toString());
    QCOMPARE(targets, (QSet<QString>{ QStringLiteral("10.231.0.255"), QStringLiteral("10.232.1.255") }));
}

// Sends one request from the peer namespace and returns the bytes of the first answer, or an empty
// array if none came within 0.3 seconds. The finder must already be searching, as find() binds its
// socket. The "ask failed" text matches no expected value, so a simulator that didn't start shows
// up as a failed comparison.
QByteArray tst_BroadcastFinder::responderAnswer(const QString &bind, const QString &target, BroadcastFinder &finder)
{
    NetDevicePeer asker;
    if (!asker.start({ QStringLiteral("ask"), QStringLiteral("--bind"), bind, QStringLiteral("--target"), target,
                       QStringLiteral("--wait"), QStringLiteral("0.3") }))
        return "ask failed";
    // The finder reads its socket while the asker waits for the answer.
    asker.waitForEvent(QStringLiteral("done"), 1, 3000);
    // The finder is never called here: the event loop inside the wait above serves it. The
    // parameter only shows that one has to be alive.
    Q_UNUSED(finder);
    const QList<QJsonObject> answers = asker.events(QStringLiteral("answer"));
    return answers.isEmpty() ? QByteArray()
                             : QByteArray::fromHex(answers.first().value(QLatin1String("data")).toString().toLatin1());
}

void tst_BroadcastFinder::answersFromOtherComputers_data()
{
    QTest::addColumn<bool>("needAnswer");
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("expected");
    // The size comes first, low byte first: 10 bytes of header, 3 before the name, 14 of name and
    // 5 at the end make 32, or 0x20. The 0x0e before the name is its length, 14.
    const QByteArray answer = QByteArray::fromHex("20000800000100000200" "0a0e00") + "Unnamed device"
                              + QByteArray::fromHex("0400000000");
    QTest::newRow("broadcast, answering") << true << QStringLiteral("10.231.0.255") << answer;
    QTest::newRow("unicast, answering") << true << QStringLiteral("10.231.0.1") << answer;
    // Here an empty array stands for "no answer", as responderAnswer() returns it.
    QTest::newRow("not answering") << false << QStringLiteral("10.231.0.255") << QByteArray();
}

void tst_BroadcastFinder::answersFromOtherComputers()
{
    QFETCH(bool, needAnswer);
    QFETCH(QString, target);
    QFETCH(QByteArray, expected);

    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    finder.setNeedAnswer(needAnswer);
    // As long as the window itself, so the finder's repeats don't mix with the exchange under
    // test.
    finder.setRepeatInterval(5000);
    finder.find(5000); // binds the socket and opens the window in which requests are read
    QCOMPARE(responderAnswer(deviceA, target, finder), expected);
    // The log confirms the byte comparison: one answer was sent, or none was even attempted.
    QCOMPARE(logged(QStringLiteral("VProtocol WHOISHERE responsed")), needAnswer ? 1 : 0);
}

void tst_BroadcastFinder::ownRequestIsIgnored()
{
    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    // Answering is switched on so that silence proves the finder recognised its own request; with
    // it off, the test would pass for the wrong reason.
    finder.setNeedAnswer(true);
    finder.setRepeatInterval(50);
    QSignalSpy founded(&finder, &BroadcastFinder::founded);
    QSignalSpy timeout(&finder, &BroadcastFinder::findTimeout);
    finder.find(400);
    QTRY_COMPARE(timeout.count(), 1);
    // Our broadcasts come back to our own socket: neither answered nor reported.
    QVERIFY(logged(QStringLiteral("Recieved datagram from 10.231.0.1")) >= 1);
    QCOMPARE(logged(QStringLiteral("VProtocol WHOISHERE responsed")), 0);
    QCOMPARE(founded.count(), 0);
}

void tst_BroadcastFinder::undecodableDatagramsAreDropped_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("name");

    // A well-formed answer of 10 + 3 + 3 + 5 = 21 bytes, or 0x15. The next two rows each change
    // one byte of a copy, so they can fail for that reason alone.
    const QByteArray good = QByteArray::fromHex("15000800000100000200" "0a0300") + "abc" + QByteArray::fromHex("0401000000");
    QByteArray function1 = good;
    function1[4] = 1;
    QByteArray status2 = good;
    status2[5] = 2;
    QTest::newRow("function 1") << function1 << QStringLiteral("VPacket functionID = 1 status response") << QByteArray();
    // An empty message means that only the missing report is checked, not the log.
    QTest::newRow("status 2") << status2 << QString() << QByteArray();
    // Cut off inside the 10-byte header.
    QTest::newRow("7 bytes") << good.left(7) << QStringLiteral("VPacket deserialization failed") << QByteArray();
    // Ends right after the name, and its size field says so: 0x10 is 16 bytes. It is the absent id
    // that fails, not a wrong length.
    QTest::newRow("id missing") << QByteArray::fromHex("10000800000100000100" "0a0300") + "abc"
                                << QStringLiteral("VPacket extract u32 (device id) failed") << QByteArray();
    // The id stands where the name is expected.
    QTest::newRow("name tag wrong") << QByteArray::fromHex("12000800000100000200" "0401000000" "0a0000")
                                    << QStringLiteral("VPacket extract byte array(device name) failed")
                                    << QByteArray();
    QTest::newRow("good") << good << QStringLiteral("Device name = abc device id = 1") << QByteArray("abc");

    // A name of 238 bytes fills the datagram; only its first 40 bytes are kept.
    QByteArray longName(238, 'n');
    QByteArray big = QByteArray::fromHex("0a00080000010000" "0200" "0aee00") + longName + QByteArray::fromHex("0409000000");
    // Fills in the size, low byte first: 10 + 3 + 238 + 5 = 256 bytes, so the two bytes become
    // 0x00 and 0x01. This is the row where the high byte matters.
    big[0] = char(big.size() & 0xFF);
    big[1] = char(big.size() >> 8);
    QTest::newRow("238-byte name") << big << QStringLiteral("device id = 9") << QByteArray(40, 'n');
}

void tst_BroadcastFinder::undecodableDatagramsAreDropped()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QString, message);
    QFETCH(QByteArray, name);

    NetDevicePeer device;
    // The device sends the row's bytes unchanged and only once, so the log message can be expected
    // exactly once.
    QVERIFY(device.start(serveArgs(deviceA, { QStringLiteral("--answers"), QStringLiteral("1"),
                                              QStringLiteral("--raw-answer"), QString::fromLatin1(datagram.toHex()) })));
    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    finder.setRepeatInterval(5000);
    QSignalSpy founded(&finder, &BroadcastFinder::founded);
    finder.find(3000);
    QVERIFY(device.waitForEvent(QStringLiteral("answered")));
    // Waits until the finder has read the datagram. Without this, a count of zero reports could
    // simply mean that it hadn't arrived yet.
    QTRY_VERIFY(logged(QStringLiteral("Recieved datagram from %1").arg(deviceA)) >= 1);
    if (!message.isEmpty())
        QTRY_COMPARE(logged(message), 1);
    // An empty name marks a row whose datagram must be dropped.
    if (name.isEmpty()) {
        QCOMPARE(founded.count(), 0);
    } else {
        QTRY_COMPARE(founded.count(), 1);
        QCOMPARE(founded.at(0).at(2).toByteArray(), name);
    }
}

// The device answers 400 ms after the request, while the window closes at 150 ms, so the answer
// arrives about 250 ms too late.
void tst_BroadcastFinder::answerAfterDeadlineIsNotReported()
{
    NetDevicePeer device;
    QVERIFY(device.start(serveArgs(deviceA, { QStringLiteral("--answers"), QStringLiteral("1"),
                                              QStringLiteral("--delay"), QStringLiteral("0.4") })));
    BroadcastFinder finder(QStringLiteral("Unnamed device"), 0);
    finder.setRepeatInterval(5000);
    QSignalSpy founded(&finder, &BroadcastFinder::founded);
    QSignalSpy timeout(&finder, &BroadcastFinder::findTimeout);
    finder.find(150);
    QVERIFY(device.waitForEvent(QStringLiteral("answered")));
    QCOMPARE(timeout.count(), 1);
    // Allows another 300 ms for a late report; the test passes when none comes in that time.
    QVERIFY(!QTest::qWaitFor([&] { return founded.count() > 0; }, 300));
    // Goes further than the missing signal: after the deadline the datagram isn't even logged as
    // received.
    QCOMPARE(logged(QStringLiteral("Recieved datagram from %1").arg(deviceA)), 0);
}

void tst_BroadcastFinder::nameIsCutTo32Characters()
{
    BroadcastFinder finder(QString(40, QLatin1Char('N')), 5);
    // The values a new finder starts with, checked before the setters below change them.
    QCOMPARE(finder.repeatInterval(), 1000);
    QCOMPARE(finder.needAnswer(), false);
    QCOMPARE(finder.deviceName(), QString(32, QLatin1Char('N')));
    // Cut to 32 characters, this leaves 20 of "x" and 12 of "y"; the setter has to apply the same
    // limit as the constructor.
    finder.setDeviceName(QString(20, QLatin1Char('x')) + QString(20, QLatin1Char('y')));
    QCOMPARE(finder.deviceName().size(), 32);
    finder.setDeviceName(QString(40, QLatin1Char('N')));
    finder.setNeedAnswer(true);
    finder.setRepeatInterval(5000);
    finder.find(5000);
    const QByteArray answer = responderAnswer(deviceA, QStringLiteral("10.231.0.1"), finder);
    // The 18 bytes around the name are 10 of header, 3 before it and 5 after it, so the name
    // starts at offset 13. The cut name is therefore what goes out on the network, not just what
    // the getter returns.
    QCOMPARE(answer.size(), 18 + 32);
    QCOMPARE(answer.mid(13, 32), QByteArray(32, 'N'));
}

// The result of enter() isn't checked in this main(); initTestCase() asks available() and skips
// with the reason.
QUORVEL_NETNS_TEST_MAIN(tst_BroadcastFinder)
#include "tst_broadcastfinder.moc"
