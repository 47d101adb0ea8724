// Start-up as the user meets it: the real program, started as a process.
#include "programhome.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// Each test starts the program through a ProgramHome and judges it from outside: by its exit code,
// its log and its standard error. Most of the start-up pages end the run by themselves, and
// quitonactivate.qml does so once another start hands over to it.
class tst_Startup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void contextObjectsBeforeFirstPage();
    void brokenMainPageExitsMinusOne();
    void secondStartHandsOver();
    void unresponsiveInstanceGivesOne();
    void staleLockDoesNotBlock();
    void anotherUserRunsACopyOfItsOwn();
    void desktopGetsNoLocalAddresses();

private:
    QProcess *start(const QString &page) { return m_home->start(page); }
    // Counts the start lines in the log of m_home. The tests use it both as the sign that an
    // instance is up and as proof of how many starts got that far.
    int startCount() const { return m_home->logText().count(QStringLiteral("Старт программы")); }

    // Made by init() and deleted by cleanup(), so it is valid only while a test runs.
    ProgramHome *m_home = nullptr;
};

// Each test gets its own home and temporary folder.
void tst_Startup::init()
{
    m_home = new ProgramHome;
    QVERIFY(m_home->isValid());
}

void tst_Startup::cleanup()
{
    delete m_home;
    m_home = nullptr;
}

// The page does the checking inside the program and gives its verdict as the exit code.
void tst_Startup::contextObjectsBeforeFirstPage()
{
    QProcess *p = start(QStringLiteral("contextcheck.qml"));
    QVERIFY(p->waitForFinished(30000));
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
}

// The filter in front of Qt.openUrlExternally is in place from the first page on.
void tst_Startup::desktopGetsNoLocalAddresses()
{
    // With separate channels the program's standard error stays with the QProcess, where the test
    // can read the refusals.
    QProcess *p = m_home->start(QStringLiteral("urlcheck.qml"), QProcess::SeparateChannels);
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitCode(), 0);
    const QString errors = QString::fromUtf8(p->readAllStandardError());
    QVERIFY2(errors.contains(QStringLiteral("Address not handed to the desktop: file:///etc/passwd")), qPrintable(errors));
    QVERIFY2(errors.contains(QStringLiteral("Address not handed to the desktop: smb://server/share/run.exe")),
             qPrintable(errors));
}

void tst_Startup::brokenMainPageExitsMinusOne()
{
    QProcess *p = start(QStringLiteral("broken.qml"));
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 255); // -1 as the process sees it
    // The start line is in the log although the page failed, so the program got as far as logging
    // before it gave up.
    QCOMPARE(startCount(), 1);
}

void tst_Startup::secondStartHandsOver()
{
    QProcess *first = start(QStringLiteral("quitonactivate.qml"));
    QVERIFY(first->waitForStarted());
    // waitForStarted() only says that the process exists. Waiting for the log line keeps the
    // second start from racing the first for the role of running instance.
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 1, 30000);

    QProcess *second = start(QStringLiteral("quitonactivate.qml"));
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 0);

    // The first instance got the message: its page ends the run.
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitCode(), 0);
    // The second start wrote nothing to the log.
    QCOMPARE(startCount(), 1);
}

void tst_Startup::unresponsiveInstanceGivesOne()
{
    QProcess *first = start(QStringLiteral("quitonactivate.qml"));
    QVERIFY(first->waitForStarted());
    // The first instance must be up before it is stopped. SIGSTOP then leaves it alive but unable
    // to answer, unlike a killed one.
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 1, 30000);
    ::kill(pid_t(first->processId()), SIGSTOP);

    QElapsedTimer timer;
    timer.start();
    QProcess *second = start(QString());
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 1);
    // The clock started before the second process, so its launch is included. An exit with 1
    // sooner than 4.5 seconds would mean it did not wait for an answer.
    QVERIFY2(timer.elapsed() >= 4500, "gave up before the hand-over time-out");
    QCOMPARE(startCount(), 1);
}

void tst_Startup::staleLockDoesNotBlock()
{
    QProcess *crashed = start(QStringLiteral("quitonactivate.qml"));
    QVERIFY(crashed->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 1, 30000);
    // kill() sends SIGKILL, which leaves the program no chance to tidy up.
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));

    // The lock of the killed instance is left behind; the next start runs all the same.
    QProcess *next = start(QStringLiteral("quitonactivate.qml"));
    // Both starts share one home and one log, so the new instance brings the count to 2.
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 2, 30000);
    // A third start shows that the new instance really took over: it can be reached, and it ends
    // when called.
    QProcess *handOver = start(QString());
    QVERIFY(handOver->waitForFinished(30000));
    QCOMPARE(handOver->exitCode(), 0);
    QVERIFY(next->waitForFinished(30000));
    QCOMPARE(next->exitCode(), 0);
}

// Users share the temporary folder (/tmp): one user's running copy neither takes nor
// refuses another user's start.
void tst_Startup::anotherUserRunsACopyOfItsOwn()
{
    if (::getuid() != 0)
        QSKIP("starting the program as another user needs root");
    QTemporaryDir shared;
    QVERIFY(shared.isValid());
    // QTemporaryDir gives access to its owner only. Mode 01777 opens the folder to all users with
    // the sticky bit set, as /tmp is.
    QVERIFY(::chmod(QFile::encodeName(shared.path()).constData(), 01777) == 0);
    QProcessEnvironment sharedTemp;
    sharedTemp.insert(QStringLiteral("TMPDIR"), shared.path());

    ProgramHome other;
    QVERIFY(other.isValid());
    if (!other.setUser(65534, 65534))
        QSKIP("setpriv (util-linux) is missing or the home cannot be handed over");
    // Runs "test -x" on the program as user 65534, without root's groups, to learn whether that
    // user can reach it at all. A failure here is a matter of the machine, so the test is skipped.
    QProcess probe;
    probe.start(QStringLiteral("setpriv"), { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                             QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                             QStringLiteral("test"), QStringLiteral("-x"), QStringLiteral(QUORVEL_BIN) });
    if (!probe.waitForFinished(10000) || probe.exitCode() != 0)
        QSKIP("the program's folder is closed to other users");

    QProcess *first = m_home->start(QStringLiteral("quitonactivate.qml"), QProcess::ForwardedErrorChannel, {},
                                    sharedTemp);
    QVERIFY(first->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 1, 30000);

    QProcess *second = other.start(QStringLiteral("quitonactivate.qml"), QProcess::ForwardedErrorChannel, {},
                                   sharedTemp);
    QVERIFY(second->waitForStarted());
    // The other user's home has its own log, which startCount() does not read.
    QTRY_COMPARE_WITH_TIMEOUT(other.logText().count(QStringLiteral("Старт программы")), 1, 30000);
    // Still running, so it did not hand over to the first user's copy and leave.
    QCOMPARE(second->state(), QProcess::Running);

    // The first user's next start still hands over to the first user's copy, which ends.
    QProcess *again = m_home->start(QString(), QProcess::ForwardedErrorChannel, {}, sharedTemp);
    QVERIFY(again->waitForFinished(30000));
    QCOMPARE(again->exitCode(), 0);
    QVERIFY(first->waitForFinished(30000));
    QCOMPARE(first->exitCode(), 0);
    // The hand-over ended the first copy alone; the other user's copy did not receive it.
    QCOMPARE(second->state(), QProcess::Running);
}

// The test itself shows no window, so a core application is enough; the program runs in processes
// of its own.
QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
