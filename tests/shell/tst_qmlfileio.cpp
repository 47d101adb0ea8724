/*
 * Checks how QMLFileIo reads, writes, lists and decrypts files, first through direct C++ calls and
 * at the end through script expressions run in a QQmlEngine. Before a test function or data row
 * runs, init() supplies a new temporary folder; put() fills it with input, and readFile() looks at
 * results without going through the class under test. Functions ending in _data supply rows that
 * the function of the same base name fetches with QFETCH. Error texts are compared literally, so
 * the tests rest on the system's English messages.
 */
#include "decryptconfig.h"
#include "qcryptoanubis.h"
#include "qmlfileio.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQmlExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

// QTest finds the private slots through the meta-object and runs them in the order declared here.
// The helpers below stand outside the slots section, otherwise they would be candidates for test
// functions too.
class tst_QMLFileIo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void interfaceOrder();
    void setPathNotifiesEveryTime();
    void readAll();
    void readFailures_data();
    void readFailures();
    void failureOutlivesSuccess();
    void writeAndAppend();
    void writeWhereNoFileCanBe();
    void failedWriteKeepsOldContent();
    void getFiles_data();
    void getFiles();
    void getSuffics_data();
    void getSuffics();
    void getFileNameByUrl_data();
    void getFileNameByUrl();
    void openFileNameReady();
    void decrypto();
    void fromQml_data();
    void fromQml();

private:
    // Only joins the strings. Nothing is created, so the result may also name a file that is meant
    // to be missing.
    QString file(const QString &name) const { return m_dir->path() + QLatin1Char('/') + name; }
    void put(const QString &name, const QByteArray &content);
    static QByteArray readFile(const QString &path);

    // Owns the folder of the current run. Replacing the pointer destroys the old QTemporaryDir,
    // which removes its folder with all content.
    QScopedPointer<QTemporaryDir> m_dir;
};

// QTest calls this before each data row as well, not just once per function, so files written for
// one row are never seen by the next.
void tst_QMLFileIo::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

// The file is closed when f goes out of scope, so the content is on disk before the caller goes
// on. An existing file is replaced.
void tst_QMLFileIo::put(const QString &name, const QByteArray &content)
{
    QFile f(file(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
}

// The marker text keeps a file that can't be opened apart from an empty one, which gives an empty
// array.
QByteArray tst_QMLFileIo::readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void tst_QMLFileIo::interfaceOrder()
{
    // Starting at methodOffset() leaves out what QObject itself declares. The comparison covers
    // order as well as signatures, so moving or adding a signal, slot or invokable method changes
    // the result. Both getFiles forms are listed because callers may leave out the filters.
    const QMetaObject &mo = QMLFileIo::staticMetaObject;
    QStringList members;
    for (int i = mo.methodOffset(); i < mo.methodCount(); ++i)
        members << QString::fromLatin1(mo.method(i).methodSignature());
    QCOMPARE(members, (QStringList { QStringLiteral("pathChanged(QString)"), QStringLiteral("setPath(QString)"),
                                     QStringLiteral("write(QString)"), QStringLiteral("append(QString)"),
                                     QStringLiteral("readAll()"), QStringLiteral("readBinary()"),
                                     QStringLiteral("getFileNameByUrl(QUrl)"), QStringLiteral("openFileNameReady(QString)"),
                                     QStringLiteral("lastError()"), QStringLiteral("getFiles(QString,QStringList)"),
                                     QStringLiteral("getFiles(QString)"), QStringLiteral("getSuffics()"),
                                     QStringLiteral("decrypto(QByteArray)") }));
    QVERIFY(mo.property(mo.indexOfProperty("path")).isWritable());
    QVERIFY(!mo.property(mo.indexOfProperty("error")).isWritable());
}

void tst_QMLFileIo::setPathNotifiesEveryTime()
{
    QMLFileIo io;
    QSignalSpy spy(&io, &QMLFileIo::pathChanged);
    io.setPath(QStringLiteral("/a/b.cfg"));
    // The same path again still has to emit pathChanged, hence two signals below; a setter that
    // returns early on an equal value would give one.
    io.setPath(QStringLiteral("/a/b.cfg"));
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(0).toString(), QStringLiteral("/a/b.cfg"));
    QCOMPARE(io.path(), QStringLiteral("/a/b.cfg"));
}

void tst_QMLFileIo::readAll()
{
    put(QStringLiteral("text.json"), QByteArray("{\"имя\": 1}"));
    // The literal is split because a hex escape takes as many hex digits as follow: without the
    // break, the b would be read as part of the escape.
    put(QStringLiteral("broken.txt"), QByteArray("a\xff" "b"));
    QMLFileIo io;
    io.setPath(file(QStringLiteral("text.json")));
    QCOMPARE(io.readAll(), QStringLiteral("{\"имя\": 1}"));
    QCOMPARE(io.readBinary(), QByteArray("{\"имя\": 1}"));
    // Invalid UTF-8 reads with a replacement character, not as a failure.
    io.setPath(file(QStringLiteral("broken.txt")));
    QCOMPARE(io.readAll(), QStringLiteral("a\uFFFDb"));
    QCOMPARE(io.lastError(), QString());
}

// The rows cover two ways of failing to open a file and one file that opens but holds nothing. An
// empty file counts as a failure too, and its text is the one QFile gives when no error was set.
void tst_QMLFileIo::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("error");
    QTest::newRow("missing") << QStringLiteral("missing.cfg") << QStringLiteral("No such file or directory");
    QTest::newRow("parent is a file") << QStringLiteral("plain.txt/x.cfg") << QStringLiteral("Not a directory");
    QTest::newRow("empty") << QStringLiteral("empty.cfg") << QStringLiteral("Unknown error");
}

void tst_QMLFileIo::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, error);
    put(QStringLiteral("plain.txt"), "x");
    put(QStringLiteral("empty.cfg"), QByteArray());
    QMLFileIo io;
    io.setPath(file(name));
    // The error is checked after readBinary() and before readAll() is called, so the text is known
    // to come from the binary read.
    QCOMPARE(io.readBinary(), QByteArray());
    QCOMPARE(io.lastError(), error);
    QCOMPARE(io.property("error").toString(), error);
    QCOMPARE(io.readAll(), QString());
}

// A later successful read doesn't clear the error. lastError() therefore tells of the last
// failure, not of the last call, and a test that needs a fresh error has to use a new object.
void tst_QMLFileIo::failureOutlivesSuccess()
{
    put(QStringLiteral("good.txt"), "good");
    QMLFileIo io;
    io.setPath(file(QStringLiteral("missing")));
    io.readBinary();
    io.setPath(file(QStringLiteral("good.txt")));
    QCOMPARE(io.readAll(), QStringLiteral("good"));
    QCOMPARE(io.lastError(), QStringLiteral("No such file or directory"));
}

void tst_QMLFileIo::writeAndAppend()
{
    QMLFileIo io;
    io.setPath(file(QStringLiteral("new.txt")));
    // The first append has to create the file, the second to add to it: 4 and 8 bytes of UTF-8
    // make 12. The write() after that replaces them all, leaving one byte.
    io.append(QStringLiteral("на"));
    io.append(QStringLiteral("чало"));
    QCOMPARE(readFile(file(QStringLiteral("new.txt"))), QStringLiteral("начало").toUtf8());
    io.write(QStringLiteral("x"));
    QCOMPARE(readFile(file(QStringLiteral("new.txt"))), QByteArray("x"));
}

void tst_QMLFileIo::writeWhereNoFileCanBe()
{
    put(QStringLiteral("plain.txt"), "keep");
    QMLFileIo io;
    io.setPath(file(QStringLiteral("plain.txt/inner.txt")));
    // Told as a failed read is.
    io.write(QStringLiteral("lost"));
    QCOMPARE(io.lastError(), QStringLiteral("Not a directory"));
    // A second object is needed because the error of the failed write would stay in the first and
    // make the check on append() pass by itself.
    QMLFileIo appending;
    appending.setPath(file(QStringLiteral("plain.txt/inner.txt")));
    appending.append(QStringLiteral("lost"));
    QCOMPARE(appending.lastError(), QStringLiteral("Not a directory"));
    QCOMPARE(readFile(file(QStringLiteral("plain.txt"))), QByteArray("keep"));
}

// A write that fails part-way must leave the old file whole and no partial or temporary file
// beside it. For append() only the reported error is checked.
void tst_QMLFileIo::failedWriteKeepsOldContent()
{
    put(QStringLiteral("settings.cfg"), "old settings");
    QMLFileIo io;
    io.setPath(file(QStringLiteral("settings.cfg")));

    // A file size limit makes the write fail part-way, as a full disk would.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. Eight bytes
    // are far less than the 1000 written.
    small.rlim_cur = 8;
    // By default SIGXFSZ ends the process. With the signal ignored, the write call fails with an
    // error instead, and that is what the class has to report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    io.write(QString(1000, QLatin1Char('n')));
    const QString writeError = io.lastError();
    QMLFileIo appending;
    appending.setPath(file(QStringLiteral("appended.txt")));
    appending.append(QString(1000, QLatin1Char('n')));
    // Limit and handler belong to the whole process, so they are put back before the comparisons:
    // a failing QCOMPARE returns at once and would leave them in force for the tests that follow.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(writeError, QStringLiteral("File too large"));
    QCOMPARE(appending.lastError(), QStringLiteral("File too large"));
    // Removing the file succeeds only if append() had created it, and it must be gone before the
    // folder is listed below.
    QVERIFY(QFile::remove(file(QStringLiteral("appended.txt"))));
    QCOMPARE(readFile(file(QStringLiteral("settings.cfg"))), QByteArray("old settings"));
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList { QStringLiteral("settings.cfg") });
}

// The dir column is added to the temporary folder's path, so an empty string means the folder
// itself. Several patterns add up: a file is listed if it matches one of them. A folder that is
// missing or is really a file gives an empty list.
void tst_QMLFileIo::getFiles_data()
{
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QStringList>("filters");
    QTest::addColumn<QStringList>("expected");
    const QStringList all { QStringLiteral("a.cfg"), QStringLiteral("b.json"), QStringLiteral("c.cfg") };
    QTest::newRow("no filter") << QString() << QStringList() << all;
    QTest::newRow("one pattern") << QString() << QStringList { QStringLiteral("*.cfg") }
                                 << QStringList { QStringLiteral("a.cfg"), QStringLiteral("c.cfg") };
    QTest::newRow("two patterns") << QString() << QStringList { QStringLiteral("*.json"), QStringLiteral("a*") }
                                  << QStringList { QStringLiteral("a.cfg"), QStringLiteral("b.json") };
    QTest::newRow("nothing matches") << QString() << QStringList { QStringLiteral("*.bin") } << QStringList();
    QTest::newRow("missing folder") << QStringLiteral("/missing") << QStringList() << QStringList();
    QTest::newRow("folder is a file") << QStringLiteral("/a.cfg") << QStringList() << QStringList();
}

void tst_QMLFileIo::getFiles()
{
    QFETCH(QString, dir);
    QFETCH(QStringList, filters);
    QFETCH(QStringList, expected);
    put(QStringLiteral("a.cfg"), "1");
    put(QStringLiteral("b.json"), "1");
    put(QStringLiteral("c.cfg"), "1");
    // The hidden file and the folder made next both match *.cfg but are in no expected list, which
    // shows that getFiles() leaves them out.
    put(QStringLiteral(".hidden.cfg"), "1");
    QVERIFY(QDir(m_dir->path()).mkdir(QStringLiteral("folder.cfg")));

    QMLFileIo io;
    QStringList files = io.getFiles(m_dir->path() + dir, filters);
    // Sorting makes the check independent of the order in which getFiles() returns the names.
    files.sort();
    QCOMPARE(files, expected);
    // Rows without filters also try the form with one argument, which must give the same list.
    if (filters.isEmpty()) {
        files = io.getFiles(m_dir->path() + dir);
        files.sort();
        QCOMPARE(files, expected);
    }
}

// Only what follows the last dot of the file name counts, so a.b.cfg gives cfg, while a dot in a
// folder name or at the very end gives an empty string. The test creates none of these files.
void tst_QMLFileIo::getSuffics_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("cfg") << QStringLiteral("/data/a.cfg") << QStringLiteral("cfg");
    QTest::newRow("last dot counts") << QStringLiteral("/data/a.b.cfg") << QStringLiteral("cfg");
    QTest::newRow("dot in folder only") << QStringLiteral("/data.d/config") << QString();
    QTest::newRow("relative") << QStringLiteral("x.vcfg") << QStringLiteral("vcfg");
    QTest::newRow("trailing dot") << QStringLiteral("/data/a.") << QString();
    QTest::newRow("empty path") << QString() << QString();
}

void tst_QMLFileIo::getSuffics()
{
    QFETCH(QString, path);
    QFETCH(QString, suffix);
    QMLFileIo io;
    io.setPath(path);
    QCOMPARE(io.getSuffics(), suffix);
}

void tst_QMLFileIo::getFileNameByUrl_data()
{
    QTest::addColumn<QUrl>("url");
    QTest::addColumn<QString>("name");
    QTest::newRow("local file") << QUrl(QStringLiteral("file:///home/user/conf.cfg")) << QStringLiteral("conf.cfg");
    // A URL without a scheme has to give its file name just as a file URL does.
    QTest::newRow("plain path") << QUrl(QStringLiteral("/tmp/a.b.json")) << QStringLiteral("a.b.json");
    QTest::newRow("ends in slash") << QUrl(QStringLiteral("file:///home/user/")) << QString();
    QTest::newRow("empty") << QUrl() << QString();
}

void tst_QMLFileIo::getFileNameByUrl()
{
    QFETCH(QUrl, url);
    QFETCH(QString, name);
    QMLFileIo io;
    QCOMPARE(io.getFileNameByUrl(url), name);
}

void tst_QMLFileIo::openFileNameReady()
{
    QMLFileIo io;
    // The expected message must be announced before the call that prints it. QTest fails the test
    // if an announced message never arrives.
    QTest::ignoreMessage(QtDebugMsg, "FileName: /a/b.cfg");
    io.openFileNameReady(QStringLiteral("/a/b.cfg"));
    QTest::ignoreMessage(QtDebugMsg, "User did not choose file");
    io.openFileNameReady(QString());
}

void tst_QMLFileIo::decrypto()
{
    const QByteArray json("{\"hmi\":{}}");
    QCryptoAnubis cipher;
    cipher.setKey(configFilePassphrase());
    QMLFileIo io;
    // Text encrypted here with the shared passphrase must come back unchanged both through the
    // class and through decryptConfig().
    QCOMPARE(io.decrypto(cipher.encrypt(json)), json);
    QCOMPARE(decryptConfig(cipher.encrypt(json)), json);
}

// In a script, FILEIO is the object under test and DIR the temporary folder. The value of the last
// statement is the result.
void tst_QMLFileIo::fromQml_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QVariant>("result");
    QTest::newRow("path property") << QStringLiteral("FILEIO.path = DIR + '/x.cfg'; FILEIO.path")
                                   << QVariant(QStringLiteral("%DIR%/x.cfg"));
    QTest::newRow("suffix") << QStringLiteral("FILEIO.setPath(DIR + '/a.b.cfg'); FILEIO.getSuffics()")
                            << QVariant(QStringLiteral("cfg"));
    QTest::newRow("readAll") << QStringLiteral("FILEIO.setPath(DIR + '/text.txt'); FILEIO.readAll()")
                             << QVariant(QStringLiteral("текст"));
    QTest::newRow("readBinary length")
        << QStringLiteral("FILEIO.setPath(DIR + '/text.txt'); FILEIO.readBinary().byteLength")
        << QVariant(10);
    QTest::newRow("write then append")
        << QStringLiteral("FILEIO.setPath(DIR + '/new.txt'); FILEIO.write('a'); FILEIO.append('b'); FILEIO.readAll()")
        << QVariant(QStringLiteral("ab"));
    QTest::newRow("lastError") << QStringLiteral("FILEIO.setPath(DIR + '/none'); FILEIO.readAll(); FILEIO.lastError()")
                               << QVariant(QStringLiteral("No such file or directory"));
    QTest::newRow("error property") << QStringLiteral("FILEIO.setPath(DIR + '/none'); FILEIO.readAll(); FILEIO.error")
                                    << QVariant(QStringLiteral("No such file or directory"));
    QTest::newRow("getFiles with filters") << QStringLiteral("FILEIO.getFiles(DIR, ['*.cfg']).join(',')")
                                           << QVariant(QStringLiteral("conf.cfg"));
    QTest::newRow("getFiles") << QStringLiteral("FILEIO.getFiles(DIR).sort().join(',')")
                              << QVariant(QStringLiteral("conf.cfg,text.txt"));
    QTest::newRow("file name of URL") << QStringLiteral("FILEIO.getFileNameByUrl('file:///x/y.cfg')")
                                      << QVariant(QStringLiteral("y.cfg"));
    QTest::newRow("decrypto of readBinary")
        << QStringLiteral("FILEIO.setPath(DIR + '/conf.cfg'); FILEIO.decrypto(FILEIO.readBinary())")
        << QVariant(QByteArray("{\"a\":1}"));
}

void tst_QMLFileIo::fromQml()
{
    QFETCH(QString, script);
    QFETCH(QVariant, result);
    put(QStringLiteral("text.txt"), QStringLiteral("текст").toUtf8());
    QCryptoAnubis cipher;
    cipher.setKey(configFilePassphrase());
    put(QStringLiteral("conf.cfg"), cipher.encrypt("{\"a\":1}"));

    // Declared before the engine so that it is destroyed after it; the context only refers to the
    // object and doesn't own it.
    QMLFileIo io;
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("FILEIO"), &io);
    engine.rootContext()->setContextProperty(QStringLiteral("DIR"), m_dir->path());
    QQmlExpression expression(engine.rootContext(), nullptr, script);
    QVariant value = expression.evaluate();
    // A script that throws also yields a value, so the error is checked first and its text shown
    // on failure.
    QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    // Values may come back wrapped in a QJSValue, which wouldn't compare equal to the plain
    // expected one.
    if (value.userType() == qMetaTypeId<QJSValue>())
        value = value.value<QJSValue>().toVariant();
    if (result.userType() == QMetaType::QString)
        result = result.toString().replace(QStringLiteral("%DIR%"), m_dir->path());
    // A script number may arrive as another numeric type, so it is brought to int before the
    // variants are compared.
    if (result.userType() == QMetaType::Int)
        value = value.toInt();
    QCOMPARE(value, result);
}

// The generated main() uses QCoreApplication, so no display is needed. The moc output is included
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(tst_QMLFileIo)
#include "tst_qmlfileio.moc"
