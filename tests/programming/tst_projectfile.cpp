/*
 * Runs a project loader against generated files and checks the variant map it returns. Content
 * goes through a checksum trailer, is deciphered for names ending in .upd, and is then parsed as
 * JSON, so the data rows break one stage at a time and expect that stage's message. Input comes
 * from a temporary directory, a resource path or a local HTTP server, with two settings choosing
 * between disk and network. The tests share one loader and one settings store, which is emptied
 * before each test so that no mode leaks into the next.
 */
#include "loadproject.h"
#include "plainhttpserver.h"
#include "projectgen.h"

#include <QCoreApplication>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace ProjectGen;

namespace {
// Expected when the trailer does not match the bytes before it. Tests compare it as a prefix of
// "errorDetail".
const char damaged[] = "Файл проекта поврежден, не совпадает контрольная сумма";
// Expected when the trailer matches but the content cannot be read as JSON.
const char badFormat[] = "Файл проекта имеет неправильный формат. ";
const char standardProject[] = ":/Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin";
}

// Every slot ends in projectFile() except digests(), which checks the hash functions that the
// trailers rely on.
class TestProjectFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void digests_data();
    void digests();
    void localFiles_data();
    void localFiles();
    void fileUrl();
    void openError();
    void standardProjectInEitherMode_data();
    void standardProjectInEitherMode();
    void downloadMode();
    void downloadWithoutBase();

private:
    // Declared before the loader, so it is destroyed after it. Rows of localFiles() reuse the
    // names p.bin and p.upd here, each replacing the content of the row before.
    QTemporaryDir m_dir;
    // One instance serves all tests while the settings change between calls, so the loader has to
    // pick up the current values on each projectFile() call.
    LoadProject m_loader { nullptr };
};

void TestProjectFile::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Default-constructed QSettings objects follow this format and path. Without the two calls,
    // the clear() in init() would act on the user's own settings store.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
}

void TestProjectFile::init()
{
    // Qt Test calls init() before every data row as well as every test function. An empty store
    // means local mode and no download base.
    QSettings().clear();
}

// The trailer is checked with Qt's digests: they must be the RFC ones.
void TestProjectFile::digests_data()
{
    QTest::addColumn<int>("algorithm");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("digest");
    // Eighty characters exceed the 64-byte block of MD4 and MD5, so this row also covers a message
    // spanning more than one block.
    const QByteArray digits = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
    const int md5 = QCryptographicHash::Md5;
    const int md4 = QCryptographicHash::Md4;
    QTest::newRow("md5 empty") << md5 << QByteArray() << QByteArray("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("md5 abc") << md5 << QByteArray("abc") << QByteArray("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("md5 message digest") << md5 << QByteArray("message digest") << QByteArray("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("md5 digits") << md5 << digits << QByteArray("57edf4a22be3c955ac49da2e2107b67a");
    QTest::newRow("md4 empty") << md4 << QByteArray() << QByteArray("31d6cfe0d16ae931b73c59d7e0c089c0");
    QTest::newRow("md4 abc") << md4 << QByteArray("abc") << QByteArray("a448017aaf21d8525fc10ae87aa6729d");
    QTest::newRow("md4 message digest") << md4 << QByteArray("message digest") << QByteArray("d9130a8164549fe818874806e1c7014b");
    QTest::newRow("md4 digits") << md4 << digits << QByteArray("e33b4ddc9c38f2199c3e7b164fcc0536");
}

void TestProjectFile::digests()
{
    QFETCH(int, algorithm);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, digest);
    // toHex() gives lowercase digits, so the expected digests must be lowercase too.
    QCOMPARE(QCryptographicHash::hash(input, QCryptographicHash::Algorithm(algorithm)).toHex(), digest);
}

void TestProjectFile::localFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Empty: the document came back; otherwise the start of "errorDetail".
    QTest::addColumn<QString>("error");

    const QJsonObject doc = document(26, QByteArray::fromHex("0102030405"),
                                     { { QStringLiteral("files"), QJsonArray { file(QStringLiteral("/ui.json"), "x") } } });
    const QByteArray md5 = projectBytes(doc, Digest::Md5);
    QByteArray flippedBody = md5;
    // Changes one bit of the JSON text and keeps the old trailer, so the checksum no longer
    // matches.
    flippedBody[10] = char(flippedBody[10] ^ 0x01);
    QByteArray flippedTrailer = md5;
    // The 16 digest bytes close the file, so the last byte belongs to the trailer and the body
    // stays intact.
    flippedTrailer[flippedTrailer.size() - 1] = char(flippedTrailer.back() ^ 0x80);
    const QByteArray update = updateBytes(doc, Digest::Md4);
    QByteArray flippedUpdate = update;
    // The trailer covers the enciphered bytes, so this damage is reported before any deciphering
    // matters.
    flippedUpdate[20] = char(flippedUpdate[20] ^ 0x10);

    QTest::newRow("md5 trailer") << "p.bin" << md5 << "";
    QTest::newRow("md4 trailer") << "p.bin" << projectBytes(doc, Digest::Md4) << "";
    QTest::newRow("update file") << "p.upd" << update << "";
    QTest::newRow("update, md5") << "p.upd" << updateBytes(doc, Digest::Md5) << "";
    QTest::newRow("flipped body byte") << "p.bin" << flippedBody << damaged;
    QTest::newRow("flipped trailer byte") << "p.bin" << flippedTrailer << damaged;
    QTest::newRow("flipped enciphered byte") << "p.upd" << flippedUpdate << damaged;
    // The same bytes load as p.upd. The suffix match is case-sensitive, so here they are parsed
    // while still enciphered.
    QTest::newRow("update with its suffix in capitals") << "p.UPD" << update << badFormat;
    // The trailer is computed after enciphering and therefore matches; only the deciphered text is
    // unreadable.
    QTest::newRow("update under another key")
            << "p.upd" << withTrailer(enciphered(json(doc), QStringLiteral("another key"))) << badFormat;
    QTest::newRow("project named .upd") << "p.upd" << md5 << badFormat;
    // Shorter than a 16-byte digest, so there is no trailer to compare.
    QTest::newRow("empty") << "p.bin" << QByteArray() << damaged;
    QTest::newRow("16 bytes") << "p.bin" << QByteArray(16, 'a') << damaged;
    // An empty body followed by its correct digest: 16 bytes that pass the checksum, then fail
    // because empty text is not JSON. The row above has the same length but a wrong digest.
    QTest::newRow("digest of nothing") << "p.bin" << QCryptographicHash::hash({}, QCryptographicHash::Md5) << badFormat;
    QTest::newRow("md4 digest of nothing") << "p.bin" << QCryptographicHash::hash({}, QCryptographicHash::Md4) << badFormat;
    // Drops the closing brace before the trailer is computed, so the checksum matches and parsing
    // fails.
    QTest::newRow("cut JSON") << "p.bin" << withTrailer(json(doc).chopped(1)) << badFormat;
}

void TestProjectFile::localFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    const QString path = write(m_dir.path(), name, content);
    QVERIFY(!path.isEmpty());
    const QVariantMap map = m_loader.projectFile(path);
    if (error.isEmpty()) {
        QVERIFY2(!map.contains(QStringLiteral("errorDetail")), qPrintable(map.value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(map.value(QStringLiteral("HWType")).toInt(), 26);
        QCOMPARE(map.value(QStringLiteral("code")).toString(), QStringLiteral("0102030405"));
        QCOMPARE(map.value(QStringLiteral("files")).toList().size(), 1);
    } else {
        const QString detail = map.value(QStringLiteral("errorDetail")).toString();
        QVERIFY2(detail.startsWith(error), qPrintable(detail));
        // Content errors carry text only; the numeric "error" key belongs to failures to open, as
        // in openError().
        QVERIFY(!map.contains(QStringLiteral("error")));
        if (error == QLatin1String(badFormat))
            QVERIFY(detail.size() > error.size());
    }
}

// A file chooser hands over URLs; a JSON array is a document without keys.
void TestProjectFile::fileUrl()
{
    const QString path = write(m_dir.path(), QStringLiteral("array.bin"), withTrailer("[1, 2]"));
    const QVariantMap map = m_loader.projectFile(QUrl::fromLocalFile(path).toString());
    QVERIFY(map.isEmpty());
}

void TestProjectFile::openError()
{
    const QVariantMap map = m_loader.projectFile(m_dir.filePath(QStringLiteral("missing.bin")));
    QCOMPARE(map.value(QStringLiteral("error")).toInt(), int(QFileDevice::OpenError));
    QVERIFY(map.value(QStringLiteral("errorDetail")).toString().startsWith(QStringLiteral("Ошибка открытия файла проекта - ")));
}

// The standard projects come with the program: the network source must not hide them.
void TestProjectFile::standardProjectInEitherMode_data()
{
    QTest::addColumn<bool>("download");
    QTest::newRow("local") << false;
    QTest::newRow("download") << true;
}

void TestProjectFile::standardProjectInEitherMode()
{
    QFETCH(bool, download);
    QSettings().setValue(QStringLiteral("loadBinMode"), download ? 1 : 0);
    // A loopback address stands as the download base, so a loader that sent the resource path to
    // the network would not get the project from there.
    QSettings().setValue(QStringLiteral("sourceBinFile"), QStringLiteral("http://127.0.0.120:9"));
    const QVariantMap map = m_loader.projectFile(QString::fromLatin1(standardProject));
    QVERIFY2(!map.contains(QStringLiteral("errorDetail")), qPrintable(map.value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(map.value(QStringLiteral("HWType")).toInt(), 261);
    QCOMPARE(map.value(QStringLiteral("SWUid")).toString(), QStringLiteral("03d541fd35d547cb9cb13aa2f344c41a"));
}

void TestProjectFile::downloadMode()
{
    PlainHttpServer server;
    QVERIFY(server.listen(QHostAddress(QStringLiteral("127.0.0.120"))));
    // The key is the full request path: the path part of the base, a slash, then the name given to
    // projectFile(). The body is enciphered, so the .upd rule applies to downloads too.
    server.bodies.insert(QStringLiteral("/projects/p.upd"), updateBytes(document(7, "\x01")));
    QSettings().setValue(QStringLiteral("loadBinMode"), 1);
    QSettings().setValue(QStringLiteral("sourceBinFile"), server.base() + QStringLiteral("/projects"));

    QVariantMap map = m_loader.projectFile(QStringLiteral("p.upd"));
    QVERIFY2(!map.contains(QStringLiteral("errorDetail")), qPrintable(map.value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(map.value(QStringLiteral("HWType")).toInt(), 7);

    map = m_loader.projectFile(QStringLiteral("other.bin"));
    // toInt() also gives 0 for an absent key, so this holds whether "error" is zero or not set.
    QCOMPARE(map.value(QStringLiteral("error")).toInt(), 0);
    QVERIFY(map.value(QStringLiteral("errorDetail")).toString().startsWith(QStringLiteral("Ошибка открытия проекта - ")));
    // Exactly one request per call, in call order, including the one that failed.
    QCOMPARE(server.paths, QStringList({ QStringLiteral("/projects/p.upd"), QStringLiteral("/projects/other.bin") }));
}

void TestProjectFile::downloadWithoutBase()
{
    // init() has removed "sourceBinFile", so the URL has no http scheme and is refused with this
    // message. The mode is stored as a bool here and as 1 in downloadMode(); both select
    // downloading.
    QSettings().setValue(QStringLiteral("loadBinMode"), true);
    const QVariantMap map = m_loader.projectFile(QStringLiteral("p.bin"));
    QCOMPARE(map.value(QStringLiteral("errorDetail")).toString(),
             QStringLiteral("Ошибка открытия проекта - Ошибка адреса url. Необходимо использовать протокол http(s)"));
}

// Creates a QCoreApplication without a GUI. The .moc include below is needed because the Q_OBJECT
// class is defined in a source file.
QTEST_GUILESS_MAIN(TestProjectFile)
#include "tst_projectfile.moc"
