/*
 * Runs QLogFile against real files in a temporary folder, with the clock and, in some tests, the
 * deletion of files replaced. Many tests compare file contents byte by byte, so the header, the
 * notes and the line breaks are part of what is fixed. init() builds a new folder and points
 * TMPDIR into it, makeLog() creates the log when a test asks for it, and cleanup() takes all this
 * down in reverse order. Failures of the log are looked for in the log file itself and in a side
 * file for errors.
 */
#include "qlogfile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

class tst_QLogFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void nullLogWritesNothing();
    void firstMessageWithTotalLimit();
    void totalLimitRefusedWithExtension();
    void defaultsWithoutNameAndFolder();
    void levels_data();
    void levels();
    void rotationBySize();
    void rotationByDay_data();
    void rotationByDay();
    void singleNameIsContinued();
    void singleNameSizeRotationOnce();
    void cleanupByCount();
    void cleanupByTotalSize();
    void cleanupSparesOtherFiles();
    void cleanupCannotDelete();
    void cleanupCannotDeleteEnough();
    void folderCannotBeMade();
    void fileCannotBeOpened();
    void fullDiskSwitchesTheLogOff();

private:
    // Replaces m_log, so a pointer from an earlier call is dead afterwards. A maxTotal of 0 or
    // less leaves the limit unset and the extension in the name.
    QLogFile *makeLog(const QString &name, int maxTotal = -1);
    QString logDir() const { return m_tmp->path() + QStringLiteral("/logs"); }
    QString sideFile() const { return m_tmp->path() + QStringLiteral("/tmp/logfile_errors.log"); }
    static QByteArray readFile(const QString &path);
    QByteArray header() const;
    QString timestampedName(const QString &base) const;
    QStringList logFiles() const;
    void makeOldFile(const QString &name, qint64 size, int ageSeconds);

    // Saved before TMPDIR changes, because QDir::tempPath() answers with the redirected folder
    // afterwards.
    QString m_realTemp;
    QScopedPointer<QTemporaryDir> m_tmp;
    QScopedPointer<QLogFile> m_log;
    // The time the log sees. It stands still until a test assigns it, which makes timestamps and
    // file names predictable.
    QDateTime m_now;
};

void tst_QLogFile::initTestCase()
{
    m_realTemp = QDir::tempPath();
    // Both values return in expected texts: the name in the default folder and file name, the
    // version as a literal in header() and in folderCannotBeMade(). Change them together.
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
    QCoreApplication::setApplicationVersion(QStringLiteral("0.74"));
}

void tst_QLogFile::init()
{
    // The error side file and the default folder live in the temporary folder.
    m_tmp.reset(new QTemporaryDir(m_realTemp + QStringLiteral("/tst_qlogfile-XXXXXX")));
    QVERIFY(m_tmp->isValid());
    QVERIFY(QDir(m_tmp->path()).mkpath(QStringLiteral("tmp")));
    qputenv("TMPDIR", QFile::encodeName(m_tmp->path() + QStringLiteral("/tmp")));
    // QDir::tempPath() must follow TMPDIR; otherwise the error file would land in the real
    // temporary folder and sideFile() would look in the wrong place.
    QCOMPARE(QDir::tempPath(), m_tmp->path() + QStringLiteral("/tmp"));
    m_now = QDateTime(QDate(2024, 5, 17), QTime(9, 30, 12, 345));
}

void tst_QLogFile::cleanup()
{
    // The log goes first, so that its file is closed before the folder is removed. TMPDIR gets its
    // old value back before the folder it names vanishes.
    m_log.reset();
    qputenv("TMPDIR", QFile::encodeName(m_realTemp));
    m_tmp.reset();
}

QLogFile *tst_QLogFile::makeLog(const QString &name, int maxTotal)
{
    m_log.reset(new QLogFile(name, logDir()));
    // The lambda reads m_now at the moment of the call, so a test moves the log's time by
    // assigning the member.
    m_log->setClock([this] { return m_now; });
    // The total limit is refused while the base name has an extension, so the part before the
    // first dot is set first: "quorvel.log" becomes "quorvel".
    if (maxTotal > 0) {
        m_log->setBaseName(name.section(QLatin1Char('.'), 0, 0));
        m_log->setMaxTotalFileSize(maxTotal);
    }
    return m_log.data();
}

QByteArray tst_QLogFile::readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}

// The header ends with a line break, while a message begins with one and has none at its end. This
// leaves an empty line below the header, and it is why the expected texts go on with "\n". The
// time comes from m_now, so take the header before moving the clock.
QByteArray tst_QLogFile::header() const
{
    return (m_now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"))
            + QStringLiteral(" app %1, ver 0.74, pid %2,  \n")
                  .arg(QCoreApplication::applicationFilePath())
                  .arg(QCoreApplication::applicationPid()))
        .toUtf8();
}

// The name holds the opening time, then the process id and the thread id in hex. Call this on the
// thread that opened the log and while m_now still has the time of opening, or the name will not
// match.
QString tst_QLogFile::timestampedName(const QString &base) const
{
    return QStringLiteral("%1_%2_0_%3_%4.log")
        .arg(base, m_now.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss-zzz")))
        .arg(QCoreApplication::applicationPid(), 0, 16)
        .arg(quintptr(QThread::currentThreadId()), 0, 16);
}

QStringList tst_QLogFile::logFiles() const
{
    return QDir(logDir()).entryList(QDir::Files, QDir::Name);
}

void tst_QLogFile::makeOldFile(const QString &name, qint64 size, int ageSeconds)
{
    QDir().mkpath(logDir());
    QFile file(logDir() + QLatin1Char('/') + name);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(size, 'x'));
    // The age counts back from the real time and not from m_now, since the file system stamps the
    // log's own file with real time too.
    const QDateTime when = QDateTime::currentDateTime().addSecs(-ageSeconds);
    QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
}

void tst_QLogFile::nullLogWritesNothing()
{
    // A null log is a valid argument: the message is dropped and not even the folder appears.
    writeLog(nullptr, QStringLiteral("lost"), 0);
    QVERIFY(!QFile::exists(logDir()));
}

void tst_QLogFile::firstMessageWithTotalLimit()
{
    // Start-up's order: a name with extension, then the bare base name, then the limit.
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    QCOMPARE(log->maxTotalFileSize(), 1000000);
    QVERIFY(logFiles().isEmpty());

    writeLog(log, QStringLiteral("Старт программы"), 0);
    const QString name = timestampedName(QStringLiteral("quorvel"));
    // The shape is also checked against a literal, so that the helper and the log cannot agree on
    // a wrong date format.
    QVERIFY(QRegularExpression(QStringLiteral("^quorvel_2024-05-17-09-30-12-345_0_[0-9a-f]+_[0-9a-f]+\\.log$"))
                .match(name)
                .hasMatch());
    QCOMPARE(logFiles(), QStringList { name });
    QCOMPARE(readFile(logDir() + QLatin1Char('/') + name),
             header() + "\n09:30:12.345 " + QStringLiteral("Старт программы").toUtf8());
}

void tst_QLogFile::totalLimitRefusedWithExtension()
{
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"));
    // The refusal is itself written as a log note, so this call is what creates the file.
    log->setMaxTotalFileSize(1000000);
    QCOMPARE(log->maxTotalFileSize(), -1);
    QCOMPARE(logFiles(), QStringList { QStringLiteral("quorvel.log") });
    QCOMPARE(readFile(logDir() + QStringLiteral("/quorvel.log")),
             header() + "\n09:30:12.345 maxTotalFileSize -1 ignored when extension is set quorvel.log ");
}

void tst_QLogFile::defaultsWithoutNameAndFolder()
{
    QLogFile log;
    log.setClock([this] { return m_now; });
    writeLog(&log, QStringLiteral("hello"));
    // The default folder name ends in the first 16 hex digits, 8 of the 16 bytes, of the MD5
    // digest of the program's path. Programs of the same name in different places thus get
    // different folders.
    const QByteArray digest = QCryptographicHash::hash(
        QCoreApplication::applicationFilePath().toUtf8(), QCryptographicHash::Md5);
    const QString dir = m_tmp->path() + QStringLiteral("/tmp/quorvel_")
        + QString::fromLatin1(digest.toHex().left(16));
    QCOMPARE(QLogFile::defaultDir(), dir);
    QCOMPARE(readFile(dir + QStringLiteral("/quorvel.log")), header() + "\n09:30:12.345 hello");
}

void tst_QLogFile::levels_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<bool>("written");
    QTest::newRow("-1") << -1 << false;
    QTest::newRow("0") << 0 << true;
    QTest::newRow("65535") << 65535 << true;
}

void tst_QLogFile::levels()
{
    QFETCH(int, level);
    QFETCH(bool, written);
    QLogFile *log = makeLog(QStringLiteral("app.log"));
    writeLog(log, QStringLiteral("message"), level);
    QCOMPARE(QFile::exists(logDir() + QStringLiteral("/app.log")), written);
    QCOMPARE(log->ensureOpen(level), written);

    // Turned-away notes vanish and leave the log as it was.
    log->stream(-1) << "discarded";
    if (written)
        QCOMPARE(readFile(logDir() + QStringLiteral("/app.log")), header() + "\n09:30:12.345 message");
}

void tst_QLogFile::rotationBySize()
{
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 5000000);
    const QString first = timestampedName(QStringLiteral("quorvel"));
    writeLog(log, QStringLiteral("small"));
    // Crossing the limit does not split a message. This one still goes whole into the first file,
    // and the next message starts the new one.
    writeLog(log, QString(1000000, QLatin1Char('a')));
    const QByteArray firstHeader = header();

    // Without the step in time the second file would get the same name as the first.
    m_now = m_now.addSecs(1);
    writeLog(log, QStringLiteral("second"));
    const QString second = timestampedName(QStringLiteral("quorvel"));
    QCOMPARE(logFiles(), (QStringList { first, second }));

    const QByteArray old = readFile(logDir() + QLatin1Char('/') + first);
    QVERIFY(old.startsWith(firstHeader + "\n09:30:12.345 small\n09:30:12.345 aaa"));
    QVERIFY(old.endsWith("aaa\n2024-05-17 09:30:13.345 exceeded max file size 1000000 "));
    QCOMPARE(readFile(logDir() + QLatin1Char('/') + second),
             header() + "\n09:30:13.345  ... continue from prev file \n09:30:13.345 second");
}

void tst_QLogFile::rotationByDay_data()
{
    QTest::addColumn<QDateTime>("opened");
    QTest::addColumn<QDateTime>("next");
    QTest::addColumn<bool>("rotated");
    QTest::newRow("just after midnight")
        << QDateTime(QDate(2024, 5, 17), QTime(23, 59, 59, 999))
        << QDateTime(QDate(2024, 5, 18), QTime(0, 0, 0, 1)) << true;
    // The day of the month is 5 in both, and no rotation is expected although a month has passed.
    QTest::newRow("same day of a later month")
        << QDateTime(QDate(2024, 1, 5), QTime(10, 0)) << QDateTime(QDate(2024, 2, 5), QTime(11, 0)) << false;
    QTest::newRow("later the same day")
        << QDateTime(QDate(2024, 1, 5), QTime(0, 0)) << QDateTime(QDate(2024, 1, 5), QTime(23, 59)) << false;
}

void tst_QLogFile::rotationByDay()
{
    QFETCH(QDateTime, opened);
    QFETCH(QDateTime, next);
    QFETCH(bool, rotated);
    m_now = opened;
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    writeLog(log, QStringLiteral("before"));
    const QString first = timestampedName(QStringLiteral("quorvel"));

    m_now = next;
    writeLog(log, QStringLiteral("after"));
    const QByteArray old = readFile(logDir() + QLatin1Char('/') + first);
    if (!rotated) {
        QCOMPARE(logFiles(), QStringList { first });
        QVERIFY(old.endsWith(" before\n" + next.toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8() + " after"));
        return;
    }
    const QString second = timestampedName(QStringLiteral("quorvel"));
    QCOMPARE(logFiles(), (QStringList { first, second }));
    // The date and time are literals that fit the one rotated row; another rotated row would need
    // them taken from next.
    QVERIFY(old.endsWith(" before\n2024-05-18 00:00:00.001 another day, closing "));
    QCOMPARE(readFile(logDir() + QLatin1Char('/') + second),
             header() + "\n00:00:00.001  ... continue from prev file \n00:00:00.001 after");
}

void tst_QLogFile::singleNameIsContinued()
{
    // Without a total-size limit every file has the same name: it is continued, never
    // replaced, across rotations and across runs.
    QLogFile *log = makeLog(QStringLiteral("app.log"));
    writeLog(log, QStringLiteral("first day"));
    const QByteArray firstHeader = header();
    m_now = m_now.addDays(1);
    writeLog(log, QStringLiteral("second day"));
    const QByteArray secondHeader = header();
    // The closing note ends with a line break and the new header follows in the same file. The
    // order is header, message, closing note, header, continuation note, message.
    QByteArray expected = firstHeader + "\n09:30:12.345 first day"
        + "\n2024-05-18 09:30:12.345 another day, closing \n" + secondHeader
        + "\n09:30:12.345  ... continue from prev file \n09:30:12.345 second day";
    QCOMPARE(readFile(logDir() + QStringLiteral("/app.log")), expected);

    // The next run opens the same file and goes on after it.
    m_log.reset();
    makeLog(QStringLiteral("app.log"));
    writeLog(m_log.data(), QStringLiteral("next run"));
    expected += "\n" + header() + "\n09:30:12.345 next run";
    QCOMPARE(readFile(logDir() + QStringLiteral("/app.log")), expected);
    QCOMPARE(logFiles(), QStringList { QStringLiteral("app.log") });
}

void tst_QLogFile::singleNameSizeRotationOnce()
{
    // A continued file is measured by what was written since it was opened, so that
    // one rotation does not turn into a rotation at every message.
    QLogFile *log = makeLog(QStringLiteral("app.log"));
    // One character more than the limit, so "one" sets off the rotation. The file goes on under
    // the same name and is still larger than the limit, yet "two" and "three" must not rotate it
    // again.
    writeLog(log, QString(1000001, QLatin1Char('a')));
    writeLog(log, QStringLiteral("one"));
    writeLog(log, QStringLiteral("two"));
    writeLog(log, QStringLiteral("three"));
    const QByteArray content = readFile(logDir() + QStringLiteral("/app.log"));
    QVERIFY(content.startsWith(header()));
    QCOMPARE(content.count("exceeded max file size 1000000 "), 1);
    QVERIFY(content.endsWith("exceeded max file size 1000000 \n" + header()
                             + "\n09:30:12.345  ... continue from prev file \n09:30:12.345 one"
                               "\n09:30:12.345 two\n09:30:12.345 three"));
}

void tst_QLogFile::cleanupByCount()
{
    for (int i = 0; i < 12; ++i)
        makeOldFile(QStringLiteral("quorvel_old%1.log").arg(i, 2, 10, QLatin1Char('0')), 10, 1000 - i);
    // These two are older than all the rest but are not named like quorvel_*.log, so the clean-up
    // must leave them alone.
    makeOldFile(QStringLiteral("other.log"), 10, 5000);
    makeOldFile(QStringLiteral("quorvel_notes.txt"), 10, 5000);

    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    writeLog(log, QStringLiteral("message"));

    const QString current = timestampedName(QStringLiteral("quorvel"));
    QStringList expected { QStringLiteral("other.log"), QStringLiteral("quorvel_notes.txt") };
    // Ten log files may stay, the current one included. Of the 12 old ones 9 remain, and the three
    // oldest, old00 to old02, have to go.
    for (int i = 3; i < 12; ++i)
        expected << QStringLiteral("quorvel_old%1.log").arg(i, 2, 10, QLatin1Char('0'));
    expected << current;
    expected.sort();
    QCOMPARE(logFiles(), expected);

    const QString content = QString::fromUtf8(readFile(logDir() + QLatin1Char('/') + current));
    // A file system without birth times gives an empty creation time.
    const QString stamp = QStringLiteral("\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");
    // A single arg() fills both places of %1. The path is matched as \S+, so the temporary folder
    // must have no blanks in its path.
    const QRegularExpression note(QStringLiteral(
        "\ndeleted old log file (\\S+) size 10 created (%1)? modified %1 ").arg(stamp));
    QStringList deleted;
    for (auto it = note.globalMatch(content); it.hasNext();)
        deleted << QFileInfo(it.next().captured(1)).fileName();
    QCOMPARE(deleted, (QStringList { QStringLiteral("quorvel_old00.log"), QStringLiteral("quorvel_old01.log"),
                                     QStringLiteral("quorvel_old02.log") }));
    QVERIFY(content.endsWith(QStringLiteral("\n09:30:12.345 message")));
}

void tst_QLogFile::cleanupByTotalSize()
{
    // Together the two files hold 1600000 bytes, over the limit of 1000000. Without the older one
    // 800000 remain, so the newer one stays.
    makeOldFile(QStringLiteral("quorvel_a.log"), 800000, 200);
    makeOldFile(QStringLiteral("quorvel_b.log"), 800000, 100);
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    writeLog(log, QStringLiteral("message"));
    QStringList expected { QStringLiteral("quorvel_b.log"), timestampedName(QStringLiteral("quorvel")) };
    expected.sort();
    QCOMPARE(logFiles(), expected);
    QVERIFY(!QFile::exists(sideFile()));
}

void tst_QLogFile::cleanupSparesOtherFiles()
{
    // Files that merely begin with the base name are not the log's rotated files.
    makeOldFile(QStringLiteral("quorvel-notes.log"), 800000, 300);
    makeOldFile(QStringLiteral("quorvelexport.log"), 800000, 250);
    // The one file that counts is below the limit with its 800000 bytes. If the other two were
    // counted, the sum would be 2400000 and something would be deleted.
    makeOldFile(QStringLiteral("quorvel_a.log"), 800000, 200);
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    writeLog(log, QStringLiteral("message"));
    QStringList expected { QStringLiteral("quorvel-notes.log"), QStringLiteral("quorvelexport.log"),
                           QStringLiteral("quorvel_a.log"), timestampedName(QStringLiteral("quorvel")) };
    expected.sort();
    QCOMPARE(logFiles(), expected);
    QVERIFY(!QFile::exists(sideFile()));
}

void tst_QLogFile::cleanupCannotDelete()
{
    // Eleven old files and the current one are two above the ten allowed, so two deletions have to
    // succeed.
    for (int i = 0; i < 11; ++i)
        makeOldFile(QStringLiteral("quorvel_old%1.log").arg(i, 2, 10, QLatin1Char('0')), 10, 1000 - i);
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    QStringList attempts;
    // The oldest file cannot be deleted; the others can.
    log->setFileRemover([&attempts](const QString &path) {
        attempts << QFileInfo(path).fileName();
        // The first call fails without touching the file, as && stops before QFile::remove().
        return attempts.size() > 1 && QFile::remove(path);
    });
    writeLog(log, QStringLiteral("message"));

    // The clean-up goes on after the failure and deletes the next ones instead.
    QCOMPARE(attempts, (QStringList { QStringLiteral("quorvel_old00.log"), QStringLiteral("quorvel_old01.log"),
                                      QStringLiteral("quorvel_old02.log") }));
    QVERIFY(QFile::exists(logDir() + QStringLiteral("/quorvel_old00.log")));
    QVERIFY(!QFile::exists(logDir() + QStringLiteral("/quorvel_old02.log")));
    const QString current = logDir() + QLatin1Char('/') + timestampedName(QStringLiteral("quorvel"));
    const QString content = QString::fromUtf8(readFile(current));
    QVERIFY(content.contains(QStringLiteral("\ncan't delete old log file ") + logDir()
                             + QStringLiteral("/quorvel_old00.log size 10 created ")));
    QVERIFY(content.contains(QStringLiteral("\ndeleted old log file ") + logDir()
                             + QStringLiteral("/quorvel_old02.log size 10 created ")));
    QVERIFY(content.endsWith(QStringLiteral(" \n09:30:12.345 message")));

    // The side file holds the last failure, and the log is off from now on.
    const QString side = QString::fromUtf8(readFile(sideFile()));
    QVERIFY(side.startsWith(QStringLiteral("\"2024-05-17 09:30:12.345\" \"app ")));
    QVERIFY(side.contains(QStringLiteral(" - error opening file \"") + current + QStringLiteral("\" - \"can't delete old log file ")
                          + logDir() + QStringLiteral("/quorvel_old00.log size 10 created ")));
    QVERIFY(side.endsWith(QStringLiteral(" \" ")));
    writeLog(log, QStringLiteral("after"), 0);
    log->stream(QLogFile::NoteLevel) << "note";
    QVERIFY(!readFile(current).contains("after"));
    QVERIFY(!readFile(current).contains("note"));
    // Switching off leaves the file open here, unlike in cleanupCannotDeleteEnough(), where it is
    // closed.
    QVERIFY(log->isOpen());
}

void tst_QLogFile::cleanupCannotDeleteEnough()
{
    makeOldFile(QStringLiteral("quorvel_a.log"), 800000, 200);
    makeOldFile(QStringLiteral("quorvel_b.log"), 800000, 100);
    QLogFile *log = makeLog(QStringLiteral("quorvel.log"), 1000000);
    log->setFileRemover([](const QString &) { return false; });
    writeLog(log, QStringLiteral("message"));

    const QString current = logDir() + QLatin1Char('/') + timestampedName(QStringLiteral("quorvel"));
    // The total is exactly 2 * 800000, so the new file's own bytes are not in it.
    const QByteArray text = "File closing - can't delete old file(s) - totalSize 1600000, maxTotalFileSize 1000000";
    // The closing text comes last, so the message that led to the clean-up is not in the file.
    QVERIFY(readFile(current).endsWith("\n" + text + " "));
    QVERIFY(!log->isOpen());
    QVERIFY(readFile(sideFile()).endsWith(" - \"" + text + "\" "));
}

void tst_QLogFile::folderCannotBeMade()
{
    // The folder's parent is a file, so the folder cannot be made, even by root.
    QFile blocker(m_tmp->path() + QStringLiteral("/a\"b\\c"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString dir = blocker.fileName() + QStringLiteral("/logs");
    // Built by hand, because makeLog() would use logDir(). The quote and the backslash in the
    // folder's path make the test cover the escaping in the side file.
    m_log.reset(new QLogFile(QStringLiteral("app.log"), dir));
    m_log->setClock([this] { return m_now; });
    writeLog(m_log.data(), QStringLiteral("lost"));

    // Backslashes are doubled first. The other way round, the backslash put before a quote would
    // be doubled as well.
    const QString escapedDir = QString(dir).replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                   .replace(QLatin1Char('"'), QLatin1String("\\\""));
    const QString escapedApp = QCoreApplication::applicationFilePath()
                                   .replace(QLatin1Char('\\'), QLatin1String("\\\\"))
                                   .replace(QLatin1Char('"'), QLatin1String("\\\""));
    QCOMPARE(QString::fromUtf8(readFile(sideFile())),
             QStringLiteral("\"2024-05-17 09:30:12.345\" \"app %1, ver 0.74, pid %2, \" - error opening file \"\" - "
                            "\"Can't make log file dir %3\" ")
                 .arg(escapedApp)
                 .arg(QCoreApplication::applicationPid())
                 .arg(escapedDir));

    // Switched off: nothing more is tried, even once the way is clear.
    QVERIFY(QFile::remove(blocker.fileName()));
    QFile::remove(sideFile());
    writeLog(m_log.data(), QStringLiteral("still lost"), QLogFile::NoteLevel);
    QVERIFY(!QFile::exists(dir));
    QVERIFY(!QFile::exists(sideFile()));
}

void tst_QLogFile::fileCannotBeOpened()
{
    // The log file is a link into a folder that does not exist.
    QVERIFY(QDir().mkpath(logDir()));
    const QString path = logDir() + QStringLiteral("/app.log");
    // A missing target folder makes the open fail for root too, which file permissions would not.
    QVERIFY(QFile::link(m_tmp->path() + QStringLiteral("/missing/app.log"), path));
    QLogFile *log = makeLog(QStringLiteral("app.log"));
    writeLog(log, QStringLiteral("lost"));
    QVERIFY(!log->isOpen());

    const QString side = QString::fromUtf8(readFile(sideFile()));
    QVERIFY2(side.contains(QStringLiteral(" - error opening file \"") + path
                           + QStringLiteral("\" - \"Can't open file - error ")),
             qPrintable(side));
    QVERIFY(!side.endsWith(QStringLiteral("error \" ")));
    QVERIFY(!log->ensureOpen(0));
}

void tst_QLogFile::fullDiskSwitchesTheLogOff()
{
    QLogFile *log = makeLog(QStringLiteral("app.log"));
    writeLog(log, QStringLiteral("before"));
    const QString path = log->fileName();
    const qint64 room = QFileInfo(path).size() + 1000;

    // A file size limit fails the writes part-way, as a full disk would.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // The hard limit stays as it is, so the process may raise the soft one again without
    // privileges.
    small.rlim_cur = rlim_t(room);
    // By default SIGXFSZ ends the process. When it is ignored, the write fails with EFBIG instead,
    // the error the side file is expected to name.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    for (int i = 0; i < 3000; ++i)
        writeLog(log, QStringLiteral("line %1").arg(i));
    // The limit goes back first and the handler second, so the signal cannot strike in between.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    const QString side = QString::fromUtf8(readFile(sideFile()));
    QVERIFY2(side.contains(QStringLiteral("\"Can't write file - error File too large\"")), qPrintable(side));
    // Switched off, as after a failed open: nothing more, even with room again.
    const qint64 size = QFileInfo(path).size();
    QVERIFY(size <= room);
    // With the limit lifted these writes would succeed, so an unchanged size shows that the log no
    // longer tries.
    writeLog(log, QStringLiteral("after"), QLogFile::NoteLevel);
    log->stream(QLogFile::NoteLevel) << "note";
    QCOMPARE(QFileInfo(path).size(), size);
}

QTEST_GUILESS_MAIN(tst_QLogFile)
#include "tst_qlogfile.moc"
