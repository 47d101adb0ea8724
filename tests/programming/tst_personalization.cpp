/*
 * Tests the storing of personalization keys in an encrypted container, keystorage.bin in the
 * current folder, whose password lies encrypted in a system settings file. init() gives each test
 * new folders for both. A key goes from JSON through makeKeyFile(), which encrypts it, into
 * installClientKey(); the outcome is read from the same object, from a new Personalization
 * standing for a restart, or by containerRecords(), which opens the file without that class. The
 * later tests drive a second process through startCopy(), ask() and readAnswer(), to check that
 * copies sharing the container take turns and lose no change.
 */
#include "personalization.h"

#include "qcryptoanubis.h"
#include "smalldisk.h"
#include "systemsettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSettings>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {
// Messages are compared as whole strings, so a change of wording in Personalization has to be made
// here too. This one also answers a write that fails on a file size limit, not just missing
// permissions; see failedSaveIsReported().
const QString NoRights = QStringLiteral("Недостаточно прав для редактирования.");
const QString NoSpace = QStringLiteral("Недостаточно места на диске для сохранения ключей.");
const QString NotInstalled = QStringLiteral("Ключ с таким именем не установлен.");
const QString AlreadyInstalled = QStringLiteral("Ключ персонализации уже был установлен.");

// A file that cannot be opened reads as empty, so a missing container and an empty one look the
// same to the callers. Relative names resolve against the current folder, which init() has set.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The checks in here return from this helper only: the test is marked failed, but the caller runs
// on. An existing file is truncated, so writing a name again replaces its content.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Identifier and key are given as hexadecimal text, not as JSON numbers. There is no "lock"
// member, so a key becomes the lock key through the argument of installClientKey(), unless the
// test adds the member itself.
QJsonObject keyObject(const QString &id, const QString &key, const QString &name)
{
    return QJsonObject { { QStringLiteral("id"), id },
                         { QStringLiteral("key"), key },
                         { QStringLiteral("name"), name },
                         { QStringLiteral("descript"), QStringLiteral("test key") },
                         { QStringLiteral("version"), 1 } };
}
} // namespace

class tst_Personalization : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keyRecordFromJson_data();
    void keyRecordFromJson();
    void keyRecordToJson();

    void firstInstallCreatesContainerAndPassword();
    void containerOpensInLaterRuns();
    void installTwice();
    void lockMoves();
    void keyFileThatSaysLock();
    void installErrors_data();
    void installErrors();
    void passwordsOutsideLatin1();
    void removeClientKey();
    void removeLockKey();
    void lockKeyNameUntouchedWithoutLock();
    void containerNotWritable_data();
    void containerNotWritable();

    void passwordThatCannotBeStored();
    void failedSaveIsReported();
    void unreadableContainerIsKept_data();
    void unreadableContainerIsKept();
    void removeByEntry();
    void fullDiskIsToldAsNoSpace();

    void twoCopiesInterleaved();
    void twoCopiesAtOnce();
    void containerBusyIsTold();
    void takenWhileAnotherCopyWaits();
    void takeWaitsForAnotherCopy();
    void takeRefusedAfterTheWait();
    void takeGivenBackUnasked();
    void takenAndUnusedIsGivenBack();

private:
    // Files land in the work folder, which is also the current folder, so they lie beside the
    // container. The default password is the one install() hands on.
    QString makeKeyFile(const QString &fileName, const QJsonObject &object,
                        const QString &password = QStringLiteral("secret"));
    QString settingsFile() const;
    // The container read by hand: the password from the settings, then the records.
    QJsonArray containerRecords() const;
    // Returns the answer of installClientKey(): an empty string for success, otherwise the message
    // for the user.
    QString install(Personalization &person, const QString &id, const QString &name, bool lock = false);

    // Another copy of the program on this test's container: it answers one line a command.
    void startCopy(QProcess &copy);
    QString ask(QProcess &copy, const QString &command);
    QString readAnswer(QProcess &copy);

    // Held by pointer, so that init() can make new folders and cleanup() can delete the old ones
    // between tests.
    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_system;
    // The current folder belongs to the whole process, so it has to be put back after each test.
    QString m_savedCurrent;
};

// The container is looked for in the current folder and its password in the system settings, so
// both are redirected before a test makes its first Personalization. Otherwise the tests would
// work on the real keys of the machine.
void tst_Personalization::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    m_system = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid() && m_system->isValid());
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_work->path()));
    SystemSettings::setDirectory(m_system->path());
}

void tst_Personalization::cleanup()
{
    // The process leaves the work folder before m_work.reset() deletes it. This also brings it
    // back from the small disk that fullDiskIsToldAsNoSpace() changes to, even when that test ends
    // early on a failed check.
    QDir::setCurrent(m_savedCurrent);
    SystemSettings::setDirectory(QString());
    m_work.reset();
    m_system.reset();
}

// Builds a key file as installClientKey() expects it: the JSON object encrypted under the password
// the user has to type. A second call with the same file name replaces the first file, which
// twoCopiesInterleaved() does with c3.
QString tst_Personalization::makeKeyFile(const QString &fileName, const QJsonObject &object,
                                         const QString &password)
{
    QCryptoAnubis cipher;
    cipher.setKey(password);
    const QString path = m_work->filePath(fileName);
    writeFile(path, cipher.encrypt(QJsonDocument(object).toJson()));
    return path;
}

// The key is the identifier with a 1 in front, so the expected value can be told from the
// identifier: "a1" gets the key text "1a1", read as 0x1a1, and "b2" gets 0x1b2.
QString tst_Personalization::install(Personalization &person, const QString &id, const QString &name, bool lock)
{
    return person.installClientKey(makeKeyFile(id + QStringLiteral(".keybin"), keyObject(id, QStringLiteral("1") + id, name)),
                                   QStringLiteral("secret"), lock);
}

QString tst_Personalization::settingsFile() const
{
    return m_system->filePath(QString::fromLatin1(Personalization::SettingsOrganization) + QStringLiteral(".ini"));
}

// Opens the container in two steps: the stored password is decrypted with the built-in key, then
// the file with that password. An empty array comes back for an empty container and for any step
// that fails, so only a check of the size or of the records proves that the file could be read.
QJsonArray tst_Personalization::containerRecords() const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    QCryptoAnubis builtIn;
    builtIn.setKey(QByteArray("0d6a9e3c7b15f2a4"));
    const QByteArray password = builtIn.decrypt(settings.value(QStringLiteral("pwd")).toByteArray());
    // The password has to come out as exactly 16 bytes; a missing entry or one that does not
    // decrypt ends here.
    if (password.size() != 16)
        return QJsonArray();
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QByteArray text = cipher.decrypt(readFile(QDir::current().filePath(QStringLiteral("keystorage.bin"))));
    // Compact, as the container is written.
    if (text.contains('\n'))
        return QJsonArray();
    // Text that is no JSON, or JSON that is no array, gives an empty array as well.
    return QJsonDocument::fromJson(text).array();
}

void tst_Personalization::keyRecordFromJson_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<quint64>("id");
    QTest::addColumn<quint64>("key");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("version");
    QTest::addColumn<bool>("lock");

    // Covers the widest input: mixed case, a 0x prefix and a key with all 64 bits set, which a
    // signed or 32-bit reading would lose.
    QTest::newRow("full") << QByteArray(R"({"id":"1A2b","key":"0xfFfFfFfFfFfFfFfF","name":"n","version":3,"lock":true})")
                          << quint64(0x1a2b) << quint64(0xffffffffffffffffULL) << QStringLiteral("n") << 3 << true;
    // A bad identifier turns into 0 without spoiling the other fields; "12" is still read as
    // hexadecimal, 0x12. The absent version and lock mark default to 0 and false.
    QTest::newRow("not hex reads as 0") << QByteArray(R"({"id":"zz","key":"12","name":"n"})")
                                        << quint64(0) << quint64(0x12) << QStringLiteral("n") << 0 << false;
    // A 1 followed by sixteen zeros is 2^64, one more than quint64 can hold. The result is 0,
    // neither cut to the low bits nor held at the maximum, and the name stays empty because the
    // object has none.
    QTest::newRow("too long for 64 bits") << QByteArray(R"({"id":"10000000000000000","key":"1"})")
                                          << quint64(0) << quint64(1) << QString() << 0 << false;
    // 2.5 is not rounded to 2: a version that is no whole number counts as absent.
    QTest::newRow("fractional version") << QByteArray(R"({"id":"1","key":"2","version":2.5})")
                                        << quint64(1) << quint64(2) << QString() << 0 << false;
    // A JSON number is not turned into text first, so 17 becomes neither 17 nor 0x17 but 0.
    QTest::newRow("numbers are no hex text") << QByteArray(R"({"id":17,"key":18})")
                                             << quint64(0) << quint64(0) << QString() << 0 << false;
    // Without "id" nothing but the lock mark is read.
    QTest::newRow("no id") << QByteArray(R"({"key":"12","name":"n","version":2,"lock":true})")
                           << quint64(0) << quint64(0) << QString() << 0 << true;
}

// fromJson() reports no error; what it cannot read becomes 0 or empty. Refusing such a key is the
// work of installClientKey(), which installErrors() checks with the same kinds of bad input.
void tst_Personalization::keyRecordFromJson()
{
    QFETCH(QByteArray, json);
    const KeyRecord record = KeyRecord::fromJson(QJsonDocument::fromJson(json).object());
    QTEST(record.id, "id");
    QTEST(record.key, "key");
    QTEST(record.name, "name");
    QTEST(record.version, "version");
    QTEST(record.lock, "lock");
}

void tst_Personalization::keyRecordToJson()
{
    KeyRecord record;
    // The leading zeros must go: 0x00ab is written as "ab", in lower case and without a prefix.
    // The key below needs 40 bits, so a conversion through 32 bits would fail the comparison.
    record.id = 0x00ab;
    record.key = 0xDEADBEEF00ULL;
    record.name = QStringLiteral("Ключ");
    record.descript = QStringLiteral("d");
    record.version = 4;
    record.lock = true;
    const QJsonObject object = record.toJson();
    QCOMPARE(object.value(QStringLiteral("id")).toString(), QStringLiteral("ab"));
    QCOMPARE(object.value(QStringLiteral("key")).toString(), QStringLiteral("deadbeef00"));
    // Reading the written object back proves that the two directions fit each other, including a
    // name outside Latin-1.
    const KeyRecord back = KeyRecord::fromJson(object);
    QCOMPARE(back.id, record.id);
    QCOMPARE(back.key, record.key);
    QCOMPARE(back.name, record.name);
    QCOMPARE(back.descript, record.descript);
    QCOMPARE(back.version, record.version);
    QCOMPARE(back.lock, record.lock);
}

void tst_Personalization::firstInstallCreatesContainerAndPassword()
{
    Personalization person;
    // Asking for keys where there is no container gives empty answers and creates nothing. The
    // settings file must still be absent afterwards, since the password is to be made by the first
    // install and not by a listing.
    QCOMPARE(person.getInstallClientKey(), QString());
    QCOMPARE(person.getLockKey(), QString());
    QVERIFY(person.getLockKeys().isEmpty());
    QVERIFY(!QFile::exists(settingsFile()));

    const QString path = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("1234"), QStringLiteral("Альфа")));
    QCOMPARE(person.installClientKey(path, QStringLiteral("secret"), false), QString());
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("Альфа"));
    QCOMPARE(person.getLockKey(), QString());
    // The index maps identifier to key, both read as hexadecimal: the texts "a1" and "1234" become
    // 0xa1 and 0x1234.
    QCOMPARE(person.getLockKeys(), (QMap<quint64, quint64> { { 0xa1, 0x1234 } }));

    QVERIFY(QFile::exists(QDir::current().filePath(QStringLiteral("keystorage.bin"))));
    // Reads the file past the class, so an install that was only kept in memory would fail here.
    const QJsonArray records = containerRecords();
    QCOMPARE(records.size(), 1);
    QCOMPARE(records.at(0).toObject().value(QStringLiteral("id")).toString(), QStringLiteral("a1"));
    QCOMPARE(records.at(0).toObject().value(QStringLiteral("name")).toString(), QStringLiteral("Альфа"));
}

void tst_Personalization::containerOpensInLaterRuns()
{
    {
        Personalization person;
        QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"))),
                                         QStringLiteral("secret"), false), QString());
        QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B"))),
                                         QStringLiteral("secret"), true), QString());
        // A third key with B's identifier: the later record wins in the index.
        QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("c.keybin"), keyObject(QStringLiteral("c3"), QStringLiteral("33"), QStringLiteral("C"))),
                                         QStringLiteral("secret"), false), QString());
    }
    // Made after the first object is gone, so its answers come from the file and the stored
    // password. Installing C without the lock left the mark on B.
    Personalization restarted;
    QCOMPARE(restarted.getInstallClientKey(), QStringLiteral("A, B, C"));
    QCOMPARE(restarted.getLockKey(), QStringLiteral("B"));
    QString name;
    // This overload gives the identifier and key of the lock key as a pair and writes its name
    // into the argument; the one without an argument gives all installed keys.
    QCOMPARE(restarted.getLockKeys(name), (QPair<quint64, quint64>(0xb2, 0x22)));
    QCOMPARE(name, QStringLiteral("B"));
    QCOMPARE(restarted.getLockKeys(), (QMap<quint64, quint64> { { 0xa1, 0x11 }, { 0xb2, 0x22 }, { 0xc3, 0x33 } }));
}

void tst_Personalization::installTwice()
{
    Personalization person;
    const QString path = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A")));
    QCOMPARE(person.installClientKey(path, QStringLiteral("secret"), false), QString());
    const QByteArray container = readFile(QStringLiteral("keystorage.bin"));
    // The second install is refused before anything is saved: the container is compared byte for
    // byte.
    QCOMPARE(person.installClientKey(path, QStringLiteral("secret"), false), AlreadyInstalled);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A"));

    // The same identifier under another name is the same key.
    const QString renamed = makeKeyFile(QStringLiteral("a2.keybin"), keyObject(QStringLiteral("0xA1"), QStringLiteral("99"), QStringLiteral("A2")));
    // "0xA1" and "a1" both read as 0xa1, and the identifier alone decides: the different key and
    // name do not make it another key. A new Personalization is used, so the duplicate is found
    // from the file.
    QCOMPARE(Personalization().installClientKey(renamed, QStringLiteral("secret"), false), AlreadyInstalled);
}

void tst_Personalization::lockMoves()
{
    Personalization person;
    const QString a = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A")));
    const QString b = makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B")));
    QCOMPARE(person.installClientKey(a, QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
    // There is one lock key at most: marking B takes the mark from A in the same change.
    QCOMPARE(person.installClientKey(b, QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("B"));
    // An installed key made the lock key again: marked, not added twice.
    QCOMPARE(person.installClientKey(a, QStringLiteral("secret"), true), QString());
    // With the lock asked for, installing an installed key is not answered with AlreadyInstalled
    // but moves the mark. The list still shows A and B once each.
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A, B"));

    // Moving the mark keeps the order of the records, so A is still at index 0 although it was
    // marked last.
    const QJsonArray records = containerRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).toObject().value(QStringLiteral("lock")).toBool(), true);
    QCOMPARE(records.at(1).toObject().value(QStringLiteral("lock")).toBool(), false);
    QCOMPARE(Personalization().getLockKey(), QStringLiteral("A"));
}

void tst_Personalization::keyFileThatSaysLock()
{
    // The mark inside the file counts even though the argument of installClientKey() is false;
    // false does not clear it.
    QJsonObject object = keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"));
    object.insert(QStringLiteral("lock"), true);
    Personalization person;
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), object), QStringLiteral("secret"), false), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
}

void tst_Personalization::installErrors_data()
{
    // The content column also steers what installErrors() puts on the disk: empty bytes mean that
    // no file is written, "-" an empty file, and anything else is encrypted as it stands. A "%1"
    // in the expected text stands for the path, which is unknown here because init() makes the
    // folder later, for each row.
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("expected");

    const QString failed = QStringLiteral("Ошибка установки файла ключа");
    const QString wrongPassword = failed + QStringLiteral(". Неверный пароль или файл поврежден.");
    const QString noData = failed + QStringLiteral(". Неверная структура файла ключа, отсутствуют необходимые данные.");
    QTest::newRow("no file") << QStringLiteral("missing.keybin") << QByteArray() << QStringLiteral("secret")
                             << QStringLiteral("Невозможно открыть файл %1.");
    QTest::newRow("a folder") << QStringLiteral("folder.keybin") << QByteArray() << QStringLiteral("secret")
                              << QStringLiteral("Невозможно открыть файл %1.");
    // The file is encrypted under the right password and only the capital letter differs, so a
    // comparison that ignored case would let this row through.
    QTest::newRow("wrong password") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1","key":"1","name":"A"})")
                                    << QStringLiteral("Secret") << wrongPassword;
    QTest::newRow("empty file") << QStringLiteral("a.keybin") << QByteArray("-") << QStringLiteral("secret") << wrongPassword;
    // The password is right and the JSON valid, but a key file has to hold an object, so an array
    // gets the same answer as a wrong password.
    QTest::newRow("an array") << QStringLiteral("a.keybin") << QByteArray(R"([{"id":"a1"}])") << QStringLiteral("secret") << wrongPassword;
    QTest::newRow("no id") << QStringLiteral("a.keybin") << QByteArray(R"({"key":"1","name":"A"})") << QStringLiteral("secret") << noData;
    QTest::newRow("empty id") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"","key":"1","name":"A"})") << QStringLiteral("secret") << noData;
    // 161 is 0xa1 in decimal, yet an identifier given as a number counts as missing, just like an
    // empty one.
    QTest::newRow("numeric id") << QStringLiteral("a.keybin") << QByteArray(R"({"id":161,"key":"1","name":"A"})") << QStringLiteral("secret") << noData;
    // Read leniently, these were kept as 0 and every answer made with them was wrong.
    const QString unreadable = failed + QStringLiteral(". Файл ключа поврежден: ключ или его номер не читается.");
    QTest::newRow("id not hex") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1z","key":"1","name":"A"})")
                                << QStringLiteral("secret") << unreadable;
    // One digit too many for 64 bits. fromJson() reads it as 0, so the install has to refuse it by
    // the text and not by the resulting number.
    QTest::newRow("id too long") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"10000000000000000","key":"1","name":"A"})")
                                 << QStringLiteral("secret") << unreadable;
    QTest::newRow("key not hex") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1","key":"k1","name":"A"})")
                                 << QStringLiteral("secret") << unreadable;
    QTest::newRow("no key") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1","name":"A"})")
                            << QStringLiteral("secret") << unreadable;
    QTest::newRow("numeric key") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1","key":18,"name":"A"})")
                                 << QStringLiteral("secret") << unreadable;
}

void tst_Personalization::installErrors()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, content);
    QFETCH(QString, password);
    QFETCH(QString, expected);

    const QString path = m_work->filePath(fileName);
    // A folder under the name of the key file exists but cannot be opened as a file, so existence
    // alone must not be taken for readable.
    if (fileName == QLatin1String("folder.keybin")) {
        QVERIFY(QDir(m_work->path()).mkdir(fileName));
    } else if (content == "-") {
        // Exists and opens, but holds no bytes, so decrypting is the step that fails.
        writeFile(path, QByteArray());
    } else if (!content.isEmpty()) {
        QCryptoAnubis cipher;
        cipher.setKey(QStringLiteral("secret"));
        writeFile(path, cipher.encrypt(content));
    }
    // Only the two rows whose file cannot be opened carry the placeholder; the other texts do not
    // name the file.
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(path);

    Personalization person;
    QCOMPARE(person.installClientKey(path, password, false), expected);
    // A refused install leaves nothing behind, neither in the object nor in the container.
    QCOMPARE(person.getInstallClientKey(), QString());
    QVERIFY(containerRecords().isEmpty());
}

void tst_Personalization::passwordsOutsideLatin1()
{
    // Both count as six question marks in the cipher key.
    const QString path = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A")),
                                     QStringLiteral("пароль"));
    Personalization person;
    // The two words differ, but each has six letters outside Latin-1 and each letter becomes one
    // question mark, so the cipher gets the same key. The test pins that conversion: with another
    // one, a key file made under such a password would open only with exactly the same word.
    QCOMPARE(person.installClientKey(path, QStringLiteral("ключик"), false), QString());
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A"));
}

void tst_Personalization::removeClientKey()
{
    Personalization person;
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"))),
                                     QStringLiteral("secret"), true), QString());
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B"))),
                                     QStringLiteral("secret"), false), QString());
    QVERIFY(person.getLockKeys().contains(0xa1));

    // An empty name gets a message of its own, so it is not taken for a key that is merely
    // unknown. The next line shows that names are compared with case: "a" does not remove "A".
    QCOMPARE(person.removeClientKey(QString()), QStringLiteral("Введите имя ключа."));
    QCOMPARE(person.removeClientKey(QStringLiteral("a")), QStringLiteral("Ключ с таким именем не установлен."));
    QCOMPARE(person.removeClientKey(QStringLiteral("A")), QString());
    // Gone for the challenges of this run too, and with it the lock key.
    QCOMPARE(person.getLockKeys(), (QMap<quint64, quint64> { { 0xb2, 0x22 } }));
    // Removing the lock key does not pass the mark on: B stays installed and there is no lock key.
    QCOMPARE(person.getLockKey(), QString());
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("B"));
    QCOMPARE(person.removeClientKey(QStringLiteral("A")), QStringLiteral("Ключ с таким именем не установлен."));
    QCOMPARE(Personalization().getInstallClientKey(), QStringLiteral("B"));
}

void tst_Personalization::removeLockKey()
{
    Personalization person;
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"))),
                                     QStringLiteral("secret"), false), QString());
    const QByteArray container = readFile(QStringLiteral("keystorage.bin"));
    // With no lock key there is nothing to take off: the call succeeds and the container keeps the
    // very same bytes.
    QCOMPARE(person.removeLockKey(), QString());
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);

    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B"))),
                                     QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("B"));
    // Takes off the mark alone, unlike removeClientKey(): the key itself stays in the list and in
    // the index.
    QCOMPARE(person.removeLockKey(), QString());
    QCOMPARE(person.getLockKey(), QString());
    // Still installed, still answering challenges.
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A, B"));
    QCOMPARE(person.getLockKeys().value(0xb2), quint64(0x22));
    QCOMPARE(Personalization().getLockKey(), QString());
}

void tst_Personalization::lockKeyNameUntouchedWithoutLock()
{
    Personalization person;
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"))),
                                     QStringLiteral("secret"), false), QString());
    QString name = QStringLiteral("kept");
    // Without a lock key the pair is 0, 0 and the name argument is left as it was, so a caller has
    // to go by the pair and not by the name.
    QCOMPARE(person.getLockKeys(name), (QPair<quint64, quint64>(0, 0)));
    QCOMPARE(name, QStringLiteral("kept"));
}

void tst_Personalization::containerNotWritable_data()
{
    // 0, 1 and 2 choose the call made in containerNotWritable().
    QTest::addColumn<int>("operation");
    QTest::newRow("install") << 0;
    QTest::newRow("remove") << 1;
    QTest::newRow("remove lock") << 2;
}

void tst_Personalization::containerNotWritable()
{
    QFETCH(int, operation);
    // A folder in the container's place cannot be opened for writing, even by root.
    QVERIFY(QDir::current().mkdir(QStringLiteral("keystorage.bin")));
    Personalization person;
    const QString path = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A")));
    // No key is installed here, so the two removals would have nothing to do. They still answer
    // NoRights: the container's state is told before the name or the mark is looked for.
    const QString result = operation == 0 ? person.installClientKey(path, QStringLiteral("secret"), true)
                         : operation == 1 ? person.removeClientKey(QStringLiteral("A"))
                                          : person.removeLockKey();
    QCOMPARE(result, NoRights);
}

// A first container whose new password cannot be stored is not written: nobody could open it.
void tst_Personalization::passwordThatCannotBeStored()
{
    // Settings that cannot be written: the folder would have to be made inside a file.
    const QString blocker = m_work->filePath(QStringLiteral("blocker"));
    // A path that goes through a plain file cannot be created by any user, root included, so the
    // settings cannot be written whatever rights the test runs with.
    writeFile(blocker, "x");
    SystemSettings::setDirectory(blocker + QStringLiteral("/system"));

    Personalization person;
    const QString b = makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B")));
    QCOMPARE(person.installClientKey(b, QStringLiteral("secret"), false), NoRights);
    // readFile() gives empty bytes for a missing file, so this means that no container with
    // content was left. The order matters to the user: a container saved before its password would
    // be lost with the process.
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), QByteArray());
    QCOMPARE(person.installClientKey(b, QStringLiteral("secret"), true), NoRights);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), QByteArray());
    // A container that does not exist counts as readable, so the failed install does not leave the
    // object reporting damage.
    QCOMPARE(person.containerState().value(QStringLiteral("problem")).toInt(), int(Personalization::ContainerReadable));

    SystemSettings::setDirectory(m_system->path());
    Personalization restarted;
    // With writable settings the same key file installs, so the failed attempts left nothing in
    // the way, and the next object opens the container with the password stored now.
    QCOMPARE(restarted.installClientKey(b, QStringLiteral("secret"), false), QString());
    QCOMPARE(Personalization().getInstallClientKey(), QStringLiteral("B"));
}

void tst_Personalization::failedSaveIsReported()
{
    Personalization person;
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"))),
                                     QStringLiteral("secret"), true), QString());
    const QByteArray container = readFile(QStringLiteral("keystorage.bin"));
    const QString b = makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B")));

    // A file size limit fails the write part-way, as a full disk would.
    struct rlimit saved;
    // Only the soft limit is lowered further down, so the process can raise it again without
    // special rights.
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // 20 bytes is less than the encrypted container needs, so each of the three saves stops before
    // its end.
    small.rlim_cur = 20;
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error that the program can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    // The three answers are only collected here and compared after the limit is lifted. A failing
    // check returns from the test at once, which would leave the limit on for the tests that
    // follow and for the log.
    const QString installed = person.installClientKey(b, QStringLiteral("secret"), false);
    const QString removed = person.removeClientKey(QStringLiteral("A"));
    const QString unlocked = person.removeLockKey();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(installed, NoRights);
    QCOMPARE(removed, NoRights);
    QCOMPARE(unlocked, NoRights);
    // The old container is whole after three failed writes, so a save must not write over the old
    // bytes in place.
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
    // What the run goes on with is what the file holds.
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A"));
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
    QVERIFY(!person.getLockKeys().contains(0xb2));
}

// A container that cannot be read is told, with why; nothing overwrites it or an earlier
// backup, no listing makes a new password for it, and only the user's yes starts anew,
// keeping it under a name of its own.
void tst_Personalization::unreadableContainerIsKept_data()
{
    // The damage column picks the branch in unreadableContainerIsKept(); the reason is the part of
    // the message that differs between a damaged file and a missing password.
    QTest::addColumn<QString>("damage");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("why");
    const QString damagedWhy = QStringLiteral("файл повреждён или не подходит к паролю в системных настройках");
    const QString noPassword = QStringLiteral("пароль к нему не найден в системных настройках");
    QTest::newRow("not an envelope") << QStringLiteral("bytes") << int(Personalization::ContainerDamaged) << damagedWhy;
    QTest::newRow("not JSON") << QStringLiteral("json") << int(Personalization::ContainerDamaged) << damagedWhy;
    QTest::newRow("no array") << QStringLiteral("object") << int(Personalization::ContainerDamaged) << damagedWhy;
    // Here the container itself is intact. Two ways of losing its password, the entry or the whole
    // settings file, have to give the same problem.
    QTest::newRow("password entry gone") << QStringLiteral("entry") << int(Personalization::PasswordMissing) << noPassword;
    QTest::newRow("password settings gone") << QStringLiteral("settings") << int(Personalization::PasswordMissing)
                                            << noPassword;
}

void tst_Personalization::unreadableContainerIsKept()
{
    QFETCH(QString, damage);
    QFETCH(int, problem);
    QFETCH(QString, why);
    const QString container = QDir::current().filePath(QStringLiteral("keystorage.bin"));
    {
        Personalization first;
        QCOMPARE(install(first, QStringLiteral("a1"), QStringLiteral("A")), QString());
        QCOMPARE(install(first, QStringLiteral("b2"), QStringLiteral("B"), true), QString());
    }
    QSettings settings(settingsFile(), QSettings::IniFormat);
    // Kept in its encrypted form, so that it can be put back later exactly as it was.
    const QByteArray storedPassword = settings.value(QStringLiteral("pwd")).toByteArray();
    QCryptoAnubis builtIn;
    builtIn.setKey(QByteArray("0d6a9e3c7b15f2a4"));
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(builtIn.decrypt(storedPassword)));
    // The branches fail at different stages. The first writes 20 plain bytes, 2 control bytes and
    // 18 of text, which do not decrypt. The next two are encrypted with the right password, so
    // decrypting works and either the parsing of the cut-off JSON or the check for an array has to
    // notice. The last two leave the file alone and take away the password.
    if (damage == QLatin1String("bytes"))
        writeFile(container, QByteArray("\x01\x02 damaged container", 20));
    else if (damage == QLatin1String("json"))
        writeFile(container, cipher.encrypt("[{\"id\":\"a1\","));
    else if (damage == QLatin1String("object"))
        writeFile(container, cipher.encrypt(R"({"id":"a1","key":"11"})"));
    else if (damage == QLatin1String("entry"))
        settings.remove(QStringLiteral("pwd"));
    else
        QVERIFY(QFile::remove(settingsFile()));
    // Puts a pending removal of the entry into the file itself before Personalization reads it.
    settings.sync();
    // Taken after the damage, as this is what has to survive unchanged; in the two password rows
    // it is the good container.
    const QByteArray unreadable = readFile(container);
    // A backup of an earlier mishap, which nothing may replace.
    const QString earlier = container + QStringLiteral(".bak");
    // With .bak already taken, the backup name offered below has to be .bak2.
    writeFile(earlier, "earlier backup");

    Personalization person;
    const QVariantMap state = person.containerState();
    QCOMPARE(state.value(QStringLiteral("problem")).toInt(), problem);
    QCOMPARE(state.value(QStringLiteral("path")).toString(), container);
    QCOMPARE(state.value(QStringLiteral("backup")).toString(), container + QStringLiteral(".bak2"));
    // The listings answer as if nothing were installed, so an empty list alone does not mean that
    // there are no keys; containerState() tells the difference.
    QCOMPARE(person.getInstallClientKey(), QString());
    QCOMPARE(person.installedKeys(), QStringList());
    QCOMPARE(person.getLockKey(), QString());
    QVERIFY(person.getLockKeys().isEmpty());

    // Each changing call gives this same answer, whatever its arguments, because the container is
    // checked before the request itself.
    const QString told = QStringLiteral("Файл ключей %1 не читается: %2. Ничего не изменено.").arg(container, why);
    QCOMPARE(install(person, QStringLiteral("c3"), QStringLiteral("C")), told);
    QCOMPARE(install(person, QStringLiteral("c3"), QStringLiteral("C"), true), told);
    QCOMPARE(person.removeClientKey(QStringLiteral("A")), told);
    QCOMPARE(person.removeClientKeyAt(0, QStringLiteral("A")), told);
    QCOMPARE(person.removeLockKey(), told);
    QCOMPARE(readFile(container), unreadable);
    QCOMPARE(readFile(earlier), QByteArray("earlier backup"));
    // No password was made for it: the old one, put back, opens it again.
    QSettings after(settingsFile(), QSettings::IniFormat);
    // The password is put back just long enough to show that the untouched container still opens
    // with both keys and the lock mark. It is then removed again, so that the rest of the row runs
    // in the state under test.
    if (problem == Personalization::PasswordMissing) {
        QVERIFY(!after.contains(QStringLiteral("pwd")));
        after.setValue(QStringLiteral("pwd"), storedPassword);
        after.sync();
        Personalization restored;
        QCOMPARE(restored.getInstallClientKey(), QStringLiteral("A, B"));
        QCOMPARE(restored.getLockKey(), QStringLiteral("B"));
        after.remove(QStringLiteral("pwd"));
        after.sync();
    } else {
        QCOMPARE(after.value(QStringLiteral("pwd")).toByteArray(), storedPassword);
    }

    // The user's yes: the unreadable file is kept beside the earlier backup, and a new
    // container takes its place.
    QCOMPARE(person.setContainerAside(), QString());
    QCOMPARE(readFile(container + QStringLiteral(".bak2")), unreadable);
    QCOMPARE(readFile(earlier), QByteArray("earlier backup"));
    QCOMPARE(person.containerState().value(QStringLiteral("problem")).toInt(), int(Personalization::ContainerReadable));
    QCOMPARE(install(person, QStringLiteral("c3"), QStringLiteral("C")), QString());
    // Only C is there: the keys of the file set aside are not carried over.
    QCOMPARE(Personalization().getInstallClientKey(), QStringLiteral("C"));
    // Opens the new container with the password stored now, so in the rows without a password this
    // also proves that the install made one.
    QCOMPARE(containerRecords().size(), 1);
    QCOMPARE(readFile(container + QStringLiteral(".bak2")), unreadable);
}

// A key is removed by the entry picked, whatever its name: none, blanks, or a name that
// another key has too.
void tst_Personalization::removeByEntry()
{
    Personalization person;
    QCOMPARE(install(person, QStringLiteral("a1"), QStringLiteral("Alpha")), QString());
    QCOMPARE(install(person, QStringLiteral("b2"), QString()), QString());
    QCOMPARE(install(person, QStringLiteral("c3"), QStringLiteral(" Delta ")), QString());
    QCOMPARE(install(person, QStringLiteral("d4"), QStringLiteral("Alpha"), true), QString());
    // The list keeps the order of installing, and these positions are the indexes used below: 0
    // Alpha, 1 no name, 2 Delta with blanks around it, 3 the second Alpha.
    QCOMPARE(person.installedKeys(), QStringList({ QStringLiteral("Alpha"), QString(), QStringLiteral(" Delta "), QStringLiteral("Alpha") }));

    // A list that no longer matches what the page showed removes nothing.
    QCOMPARE(person.removeClientKeyAt(1, QStringLiteral("Beta")), NotInstalled);
    QCOMPARE(person.removeClientKeyAt(4, QStringLiteral("Alpha")), NotInstalled);
    QCOMPARE(person.removeClientKeyAt(-1, QStringLiteral("Alpha")), NotInstalled);
    QCOMPARE(person.installedKeys().size(), 4);

    // Each removal moves the later entries up by one, so index 1 is right three times: first the
    // key without a name, then Delta, which was at 2, then the second Alpha, which was at 3.
    QCOMPARE(person.removeClientKeyAt(1, QString()), QString());
    QCOMPARE(person.removeClientKeyAt(1, QStringLiteral(" Delta ")), QString());
    // The second of two keys named alike: the lock key goes, the first stays.
    QCOMPARE(person.removeClientKeyAt(1, QStringLiteral("Alpha")), QString());
    QCOMPARE(person.installedKeys(), QStringList({ QStringLiteral("Alpha") }));
    // The key left is the one with identifier a1 and key 0x1a1, so it was the second Alpha that
    // went and not the first of that name.
    QCOMPARE(person.getLockKeys(), (QMap<quint64, quint64> { { 0xa1, 0x1a1 } }));
    QCOMPARE(person.getLockKey(), QString());
    QCOMPARE(Personalization().installedKeys(), QStringList({ QStringLiteral("Alpha") }));
}

// Installing or removing with no room left on the disk says so, and keeps the container.
void tst_Personalization::fullDiskIsToldAsNoSpace()
{
    if (!SmallDisk::available())
        QSKIP(qPrintable(SmallDisk::reason()));
    QDir disk(SmallDisk::path());
    // The time in milliseconds gives each run its own folder, so leftovers of an earlier run do
    // not get in the way.
    const QString folder = QStringLiteral("run-%1").arg(QDateTime::currentMSecsSinceEpoch());
    QVERIFY(disk.mkdir(folder));
    // Changes from the folder init() made to the small disk, because the container is kept in the
    // current folder. The settings stay in m_system, so storing the password does not depend on
    // the room on this disk.
    QVERIFY(QDir::setCurrent(disk.filePath(folder)));
    const QString container = QDir::current().filePath(QStringLiteral("keystorage.bin"));

    Personalization person;
    QCOMPARE(install(person, QStringLiteral("a1"), QStringLiteral("A"), true), QString());
    const QByteArray kept = readFile(container);
    QVERIFY(!kept.isEmpty());

    // Fill what is left.
    const QString fillerPath = disk.filePath(folder + QStringLiteral("/filler"));
    {
        QFile filler(fillerPath);
        // Unbuffered, so each write reaches the disk at once and its result tells whether there
        // was room; with a buffer the loop would count bytes that were never stored.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'x');
        // Goes on after a short write as well and stops when not one more byte is taken.
        while (filler.write(block) > 0) { }
    }

    QCOMPARE(install(person, QStringLiteral("b2"), QStringLiteral("B")), NoSpace);
    // A removal makes the content smaller and still fails: saving needs free room even then.
    QCOMPARE(person.removeClientKey(QStringLiteral("A")), NoSpace);
    QCOMPARE(person.removeClientKeyAt(0, QStringLiteral("A")), NoSpace);
    QCOMPARE(person.removeLockKey(), NoSpace);
    QCOMPARE(readFile(container), kept);
    QCOMPARE(person.installedKeys(), QStringList({ QStringLiteral("A") }));
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));

    QVERIFY(QFile::remove(fillerPath));
    // The same object installs the key once there is room, so the failed attempts left neither a
    // lock nor a half-made change behind.
    QCOMPARE(install(person, QStringLiteral("b2"), QStringLiteral("B")), QString());
    QCOMPARE(Personalization().installedKeys(), QStringList({ QStringLiteral("A"), QStringLiteral("B") }));
}

// Hands the copy the same work and settings folders, so both processes share the container and its
// password. The copy's error output is passed through to the test log, while its standard output
// is kept for the answers.
void tst_Personalization::startCopy(QProcess &copy)
{
    copy.setProgram(QStringLiteral(KEYSTORE_COPY));
    copy.setArguments({ m_work->path(), m_system->path() });
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy.start();
    QVERIFY2(copy.waitForStarted(10000), qPrintable(copy.errorString()));
}

QString tst_Personalization::readAnswer(QProcess &copy)
{
    // Data can arrive in pieces, so this reads on until a whole line is there. After 20 seconds
    // without any data it returns a text that no test expects, so the caller's comparison fails
    // with the reason instead of hanging.
    while (!copy.canReadLine()) {
        if (!copy.waitForReadyRead(20000))
            return QStringLiteral("<no answer: %1>").arg(copy.errorString());
    }
    // Drops the line end and turns the two characters \n back into a line break, as an answer
    // takes exactly one line. An empty line is therefore an empty string, the success answer of
    // the key calls.
    return QString::fromUtf8(copy.readLine()).chopped(1).replace(QLatin1String("\\n"), QLatin1String("\n"));
}

// Works only when all earlier answers have been read: an older line still waiting would be taken
// for this one. Blocks until the answer comes, without running the event loop of the test, so
// commands that may have to wait for this process are written directly.
QString tst_Personalization::ask(QProcess &copy, const QString &command)
{
    copy.write(command.toUtf8() + '\n');
    return readAnswer(copy);
}

// Two copies of the program, such as two users of one computer, take turns on the one
// container: each change is made on what the file holds then, and each list is read afresh.
void tst_Personalization::twoCopiesInterleaved()
{
    QProcess other;
    startCopy(other);
    const auto keyFile = [this](const QString &id, const QString &name) {
        return makeKeyFile(id + QStringLiteral(".keybin"), keyObject(id, QStringLiteral("1") + id, name));
    };
    Personalization mine;
    // The first install also makes the shared password, so the other copy finds both container and
    // password in place.
    QCOMPARE(install(mine, QStringLiteral("a1"), QStringLiteral("Alpha")), QString());
    QCOMPARE(mine.getInstallClientKey(), QStringLiteral("Alpha"));
    QCOMPARE(ask(other, QStringLiteral("install %1 secret 0").arg(keyFile(QStringLiteral("b2"), QStringLiteral("Beta")))), QString());
    QCOMPARE(ask(other, QStringLiteral("list")), QStringLiteral("Alpha, Beta"));
    // Beta, installed by the other copy, stays.
    QCOMPARE(install(mine, QStringLiteral("c3"), QStringLiteral("Gamma")), QString());
    QCOMPARE(mine.getInstallClientKey(), QStringLiteral("Alpha, Beta, Gamma"));
    QCOMPARE(ask(other, QStringLiteral("list")), QStringLiteral("Alpha, Beta, Gamma"));
    // The index used for challenges follows the file too: it holds the other copy's key, though
    // this object never installed it.
    QCOMPARE(mine.getLockKeys().value(0xb2), quint64(0x1b2));

    // A removal made by one copy does not come back with the other's next change.
    QCOMPARE(ask(other, QStringLiteral("remove Alpha")), QString());
    // If this copy saved its own older list here, Alpha would be back; it has to read the file
    // again before adding Delta.
    QCOMPARE(install(mine, QStringLiteral("d4"), QStringLiteral("Delta")), QString());
    QCOMPARE(mine.getInstallClientKey(), QStringLiteral("Beta, Gamma, Delta"));
    QCOMPARE(ask(other, QStringLiteral("list")), QStringLiteral("Beta, Gamma, Delta"));
    QVERIFY(!mine.getLockKeys().contains(0xa1));
    QCOMPARE(mine.removeClientKey(QStringLiteral("Alpha")), NotInstalled);

    // The entry a page showed goes only while the file still holds it there.
    QCOMPARE(ask(other, QStringLiteral("removeAt 0 Beta")), QString());
    // The list was Beta, Gamma, Delta. After the other copy removed Beta, index 0 is Gamma, so the
    // name does not fit and nothing goes. Delta has moved from 2 to 1, where the next call finds
    // it.
    QCOMPARE(mine.removeClientKeyAt(0, QStringLiteral("Beta")), NotInstalled);
    QCOMPARE(mine.removeClientKeyAt(1, QStringLiteral("Delta")), QString());
    QCOMPARE(ask(other, QStringLiteral("list")), QStringLiteral("Gamma"));

    // The lock key, moved and taken off from either side.
    QCOMPARE(ask(other, QStringLiteral("install %1 secret 1").arg(keyFile(QStringLiteral("e5"), QStringLiteral("Epsilon")))), QString());
    QCOMPARE(mine.getLockKey(), QStringLiteral("Epsilon"));
    QString name;
    QCOMPARE(mine.getLockKeys(name), (QPair<quint64, quint64>(0xe5, 0x1e5)));
    // Gamma is installed already, so this only moves the lock mark, here away from a key that the
    // other copy had marked.
    QCOMPARE(mine.installClientKey(keyFile(QStringLiteral("c3"), QStringLiteral("Gamma")), QStringLiteral("secret"), true), QString());
    QCOMPARE(ask(other, QStringLiteral("lockKey")), QStringLiteral("Gamma"));
    QCOMPARE(ask(other, QStringLiteral("removeLock")), QString());
    QCOMPARE(mine.getLockKey(), QString());
    QCOMPARE(mine.getInstallClientKey(), QStringLiteral("Gamma, Epsilon"));

    // Closing its input is the sign for the copy to end; an exit code of 0 shows that it did so in
    // an orderly way.
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0);
    QCOMPARE(containerRecords().size(), 2);
}

// Both copies install at the same time: every key of both is kept.
void tst_Personalization::twoCopiesAtOnce()
{
    const int count = 25;
    QStringList theirs;
    QStringList ours;
    QStringList expected;
    for (int i = 0; i < count; ++i) {
        // Two digits with a leading zero give a01 to a25, and b01 to b25 for the other side. All
        // are valid hexadecimal texts and all differ, so no install can be refused as a duplicate.
        const QString a = QStringLiteral("a%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        const QString b = QStringLiteral("b%1").arg(i + 1, 2, 10, QLatin1Char('0'));
        ours.append(makeKeyFile(a + QStringLiteral(".keybin"), keyObject(a, QStringLiteral("1") + a, a)));
        theirs.append(makeKeyFile(b + QStringLiteral(".keybin"), keyObject(b, QStringLiteral("1") + b, b)));
        expected << a << b;
    }
    Personalization mine;
    // The first key, with the password made for the machine, before both race.
    QCOMPARE(install(mine, QStringLiteral("f0"), QStringLiteral("f0")), QString());
    QProcess other;
    startCopy(other);
    other.write(QStringLiteral("installAll secret %1\n").arg(theirs.join(QLatin1Char(' '))).toUtf8());
    // Waiting for this line makes sure that the copy is already at work when the installs below
    // begin; otherwise one side could finish before the other starts.
    QCOMPARE(readAnswer(other), QStringLiteral("started"));
    for (const QString &path : ours)
        QCOMPARE(mine.installClientKey(path, QStringLiteral("secret"), false), QString());
    // The copy answers once for each file. The lines are read only now, after the installs of this
    // side, so reading them does not slow the race.
    for (int i = 0; i < count; ++i)
        QCOMPARE(readAnswer(other), QString());
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));

    // The first key was saved before the race and must still be first. The order of the others
    // depends on which copy got the lock when, so both lists are sorted before they are compared.
    QStringList installed = mine.installedKeys();
    QCOMPARE(installed.takeFirst(), QStringLiteral("f0"));
    installed.sort();
    expected.sort();
    QCOMPARE(installed, expected);
    // 2 * 25 + 1 = 51 records, counted in the file itself.
    QCOMPARE(containerRecords().size(), 2 * count + 1);
}

// A copy that holds the container longer than a change waits: told, and nothing changed.
void tst_Personalization::containerBusyIsTold()
{
    Personalization person;
    QCOMPARE(install(person, QStringLiteral("a1"), QStringLiteral("A")), QString());
    const QByteArray container = readFile(QStringLiteral("keystorage.bin"));
    // A second lock object on the container's lock file plays the other copy: it shuts out
    // Personalization within one process just as it would from another.
    QLockFile held(QDir::current().filePath(QStringLiteral("keystorage.bin.lock")));
    QVERIFY(held.lock());
    const int wait = Personalization::lockWait;
    // lockWait is shared by all objects of this process, so it is shortened only around the two
    // calls and restored before the first check, which would leave the test on a failure.
    Personalization::lockWait = 50;
    const QString busy = QStringLiteral("Файл ключей %1 изменяет другая копия программы. Попробуйте ещё раз.")
            .arg(QDir::current().filePath(QStringLiteral("keystorage.bin")));
    const QString installed = install(person, QStringLiteral("b2"), QStringLiteral("B"));
    const QString removed = person.removeClientKey(QStringLiteral("A"));
    Personalization::lockWait = wait;
    QCOMPARE(installed, busy);
    QCOMPARE(removed, busy);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
    // Reading needs no lock.
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A"));
    held.unlock();
    // The same object succeeds as soon as the lock is free, so the refusal left no lasting state.
    QCOMPARE(install(person, QStringLiteral("b2"), QStringLiteral("B")), QString());
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A, B"));
}

namespace {
// Processor time this process has used so far, user and system, in milliseconds.
qint64 processorMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (qint64(usage.ru_utime.tv_sec) + usage.ru_stime.tv_sec) * 1000
            + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1000;
}

// A change made while the container is ours waits for nothing, and the lock is ours
// until it ends.
struct TakeSpies
{
    // Has to be made before takeContainer(): a free container is announced within that call, and a
    // spy made afterwards would miss the signal.
    explicit TakeSpies(Personalization &person)
        : taken(&person, &Personalization::containerTaken), refused(&person, &Personalization::containerRefused),
          waiting(&person, &Personalization::waitingChanged)
    {
    }
    QSignalSpy taken;
    QSignalSpy refused;
    QSignalSpy waiting;
};
} // namespace

// The container taken before a change: the change waits for nothing, and the other copy,
// which asked for the container meanwhile, has it as soon as the change has ended.
void tst_Personalization::takenWhileAnotherCopyWaits()
{
    Personalization person;
    TakeSpies spies(person);
    person.takeContainer();
    QVERIFY(!person.isWaiting());
    // A free container is told at once.
    QCOMPARE(spies.taken.count(), 1);
    // The container was free, so the waiting state never began and its signal must not come.
    QCOMPARE(spies.waiting.count(), 0);
    QProcess other;
    startCopy(other);
    other.write("hold\n");
    // Written directly and not through ask(), which would block: no answer can come while the
    // container is taken here. 300 ms of silence show that the copy is really kept out.
    QVERIFY(!other.waitForReadyRead(300));
    QElapsedTimer took;
    took.start();
    QCOMPARE(install(person, QStringLiteral("a1"), QStringLiteral("A")), QString());
    // The change has to use the lock already taken. If it tried to take the lock a second time, it
    // would wait for itself until lockWait ran out.
    QVERIFY2(took.elapsed() < Personalization::lockWait / 2, qPrintable(QString::number(took.elapsed())));
    // Nobody called releaseContainer(): the end of the install gave the container back, and the
    // hold sent earlier went through.
    QCOMPARE(readAnswer(other), QStringLiteral("held"));
    // The next change is an ordinary one: it waits for the copy that holds the container now.
    const int wait = Personalization::lockWait;
    Personalization::lockWait = 50;
    const QString busy = install(person, QStringLiteral("b2"), QStringLiteral("B"));
    Personalization::lockWait = wait;
    // One take covers one change. This install has to ask for the lock itself and fails after the
    // 50 ms set for it, since the copy still holds the container.
    QVERIFY2(busy.contains(QStringLiteral("изменяет другая копия программы")), qPrintable(busy));
    QCOMPARE(ask(other, QStringLiteral("release")), QStringLiteral("released"));
    QCOMPARE(ask(other, QStringLiteral("list")), QStringLiteral("A"));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    // The busy install reported through its return value; containerRefused belongs to
    // takeContainer() alone.
    QCOMPARE(spies.refused.count(), 0);
}

// While another copy holds the container, the take waits without holding up the event loop
// and without spinning, and ends once that copy lets go.
void tst_Personalization::takeWaitsForAnotherCopy()
{
    Personalization person;
    QCOMPARE(install(person, QStringLiteral("a1"), QStringLiteral("A")), QString());
    QProcess other;
    startCopy(other);
    QCOMPARE(ask(other, QStringLiteral("hold")), QStringLiteral("held"));
    TakeSpies spies(person);
    // Measured before the take, so that the work of starting to wait is counted too.
    const qint64 before = processorMs();
    person.takeContainer();
    // The call has returned although the container is not free: the outcome comes later by signal.
    QVERIFY(person.isWaiting());
    QCOMPARE(spies.waiting.count(), 1);
    // A second's wait: the event loop turns, and the waiting costs next to nothing.
    int turns = 0;
    QTimer ticks;
    connect(&ticks, &QTimer::timeout, [&turns] { ++turns; });
    ticks.start(10);
    QTest::qWait(1000);
    const qint64 spent = processorMs() - before;
    // A 10 ms timer could fire about 100 times in this second. Asking for 20 leaves room for a
    // slow machine and still fails if the wait blocks the loop.
    QVERIFY2(turns >= 20, qPrintable(QString::number(turns)));
    // A wait that tries without a pause would use close to the whole second of processor time; 250
    // ms is the line between that and a wait that sleeps.
    QVERIFY2(spent < 250, qPrintable(QStringLiteral("%1 ms of processor time").arg(spent)));
    QVERIFY(person.isWaiting());
    QCOMPARE(spies.taken.count(), 0);
    // ask() does not run the event loop, so the take cannot be noticed before the next line, where
    // the loop turns until the signal comes.
    QCOMPARE(ask(other, QStringLiteral("release")), QStringLiteral("released"));
    QTRY_COMPARE(spies.taken.count(), 1);
    QVERIFY(!person.isWaiting());
    // One signal when the waiting began and one when it ended.
    QCOMPARE(spies.waiting.count(), 2);
    // Uses up the container that was just taken; the copy's empty list below shows that the key is
    // gone from the file.
    QCOMPARE(person.removeClientKey(QStringLiteral("A")), QString());
    QCOMPARE(spies.refused.count(), 0);
    QCOMPARE(ask(other, QStringLiteral("list")), QString());
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
}

// A copy that holds the container longer than a change waits: the take ends within the
// wait with the reason, and nothing is changed.
void tst_Personalization::takeRefusedAfterTheWait()
{
    Personalization person;
    QCOMPARE(install(person, QStringLiteral("a1"), QStringLiteral("A")), QString());
    const QByteArray container = readFile(QStringLiteral("keystorage.bin"));
    QProcess other;
    startCopy(other);
    QCOMPARE(ask(other, QStringLiteral("hold")), QStringLiteral("held"));
    const int wait = Personalization::lockWait;
    // Long enough to measure, short enough for a test. Set before takeContainer(), so that the
    // whole wait runs under it; the other process keeps its own value.
    Personalization::lockWait = 600;
    TakeSpies spies(person);
    QElapsedTimer took;
    took.start();
    person.takeContainer();
    QTRY_COMPARE_WITH_TIMEOUT(spies.refused.count(), 1, 5000);
    const qint64 elapsed = took.elapsed();
    Personalization::lockWait = wait;
    // 550 and not 600, as timers may fire a little early. The lower bound matters because giving
    // up on the first failed try would satisfy the other checks.
    QVERIFY2(elapsed >= 550, qPrintable(QString::number(elapsed)));
    // The signal carries the same text that a change returns when the container is busy, so the
    // user reads one message either way.
    QCOMPARE(spies.refused.at(0).at(0).toString(),
             QStringLiteral("Файл ключей %1 изменяет другая копия программы. Попробуйте ещё раз.")
                     .arg(QDir::current().filePath(QStringLiteral("keystorage.bin"))));
    QVERIFY(!person.isWaiting());
    QCOMPARE(spies.taken.count(), 0);
    QCOMPARE(ask(other, QStringLiteral("release")), QStringLiteral("released"));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
}

// Given back while it waits (the user's Cancel): nothing is told; given back unused once
// had: the other copy has the container at once.
void tst_Personalization::takeGivenBackUnasked()
{
    Personalization person;
    QProcess other;
    startCopy(other);
    QCOMPARE(ask(other, QStringLiteral("hold")), QStringLiteral("held"));
    TakeSpies spies(person);
    person.takeContainer();
    QTRY_VERIFY(person.isWaiting());
    // Ends the wait itself; there is no lock to give back yet.
    person.releaseContainer();
    QVERIFY(!person.isWaiting());
    QCOMPARE(ask(other, QStringLiteral("release")), QStringLiteral("released"));
    // The container is free from here on, so a wait that was still running would get it within
    // this time and raise the taken count.
    QTest::qWait(300);
    QCOMPARE(spies.taken.count(), 0);
    QCOMPARE(spies.refused.count(), 0);
    // Had and given back unused.
    person.takeContainer();
    QCOMPARE(spies.taken.count(), 1);
    // Gives back a lock that is really held, without any change made; the copy can take the
    // container right after.
    person.releaseContainer();
    QCOMPARE(ask(other, QStringLiteral("hold")), QStringLiteral("held"));
    QCOMPARE(ask(other, QStringLiteral("release")), QStringLiteral("released"));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
}

// A container taken for a change that never comes is given back on its own.
void tst_Personalization::takenAndUnusedIsGivenBack()
{
    Personalization person;
    const int wait = Personalization::lockWait;
    // Shortened in this process only; the copy goes on with its own wait.
    Personalization::lockWait = 300;
    TakeSpies spies(person);
    person.takeContainer();
    QCOMPARE(spies.taken.count(), 1);
    QProcess other;
    startCopy(other);
    // The event loop turns meanwhile: the container goes back from there.
    other.write("hold\n");
    // Runs the event loop while it waits, which ask() would not do. As long as the loop stands
    // still the container is not given back, and the copy would get no turn.
    QTRY_VERIFY_WITH_TIMEOUT(other.canReadLine(), 8000);
    Personalization::lockWait = wait;
    QCOMPARE(readAnswer(other), QStringLiteral("held"));
    QCOMPARE(ask(other, QStringLiteral("release")), QStringLiteral("released"));
    other.closeWriteChannel();
    QVERIFY(other.waitForFinished(10000));
}

QUORVEL_SMALLDISK_TEST_MAIN(tst_Personalization, 64 * 1024)
#include "tst_personalization.moc"
