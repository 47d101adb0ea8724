// Start-up as the user meets it: the real program, started as a process.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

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

private:
    QProcess *start(const QString &page);
    QString logText() const;
    int startCount() const { return logText().count(QStringLiteral("Старт программы")); }

    QTemporaryDir *m_home = nullptr;
    QList<QProcess *> m_processes;
};

void tst_Startup::init()
{
    m_home = new QTemporaryDir;
    QVERIFY(m_home->isValid());
    QDir(m_home->path()).mkpath(QStringLiteral("run"));
    QFile::setPermissions(m_home->filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

void tst_Startup::cleanup()
{
    for (QProcess *p : std::as_const(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            ::kill(pid_t(p->processId()), SIGCONT);
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    m_processes.clear();
    delete m_home;
    m_home = nullptr;
}

// Each test gets its own home and temporary folder: its own settings, documents,
// instance lock and socket.
QProcess *tst_Startup::start(const QString &page)
{
    auto *p = new QProcess;
    m_processes << p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home->path());
    env.insert(QStringLiteral("TMPDIR"), m_home->path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home->filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home->filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home->filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!page.isEmpty())
        env.insert(QStringLiteral("QUORVEL_MAIN_URL"),
                   QUrl::fromLocalFile(QStringLiteral(TEST_PAGES "/") + page).toString());
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(QStringLiteral(QUORVEL_BIN), {});
    return p;
}

QString tst_Startup::logText() const
{
    QString text;
    const QDir docs(m_home->filePath(QStringLiteral("Documents")));
    for (const QString &name : docs.entryList({ QStringLiteral("quorvel*.log") }, QDir::Files)) {
        QFile f(docs.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

void tst_Startup::contextObjectsBeforeFirstPage()
{
    QProcess *p = start(QStringLiteral("contextcheck.qml"));
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 0);
}

void tst_Startup::brokenMainPageExitsMinusOne()
{
    QProcess *p = start(QStringLiteral("broken.qml"));
    QVERIFY(p->waitForFinished(30000));
    QCOMPARE(p->exitStatus(), QProcess::NormalExit);
    QCOMPARE(p->exitCode(), 255); // -1 as the process sees it
    QCOMPARE(startCount(), 1);
}

void tst_Startup::secondStartHandsOver()
{
    QProcess *first = start(QStringLiteral("quitonactivate.qml"));
    QVERIFY(first->waitForStarted());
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
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 1, 30000);
    ::kill(pid_t(first->processId()), SIGSTOP);

    QElapsedTimer timer;
    timer.start();
    QProcess *second = start(QString());
    QVERIFY(second->waitForFinished(30000));
    QCOMPARE(second->exitCode(), 1);
    QVERIFY2(timer.elapsed() >= 4500, "gave up before the hand-over time-out");
    QCOMPARE(startCount(), 1);
}

void tst_Startup::staleLockDoesNotBlock()
{
    QProcess *crashed = start(QStringLiteral("quitonactivate.qml"));
    QVERIFY(crashed->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 1, 30000);
    crashed->kill();
    QVERIFY(crashed->waitForFinished(5000));

    // The lock of the killed instance is left behind; the next start runs all the same.
    QProcess *next = start(QStringLiteral("quitonactivate.qml"));
    QTRY_COMPARE_WITH_TIMEOUT(startCount(), 2, 30000);
    QProcess *handOver = start(QString());
    QVERIFY(handOver->waitForFinished(30000));
    QCOMPARE(handOver->exitCode(), 0);
    QVERIFY(next->waitForFinished(30000));
    QCOMPARE(next->exitCode(), 0);
}

QTEST_GUILESS_MAIN(tst_Startup)
#include "tst_startup.moc"
