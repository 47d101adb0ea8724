#include "personalization.h"

#include "qcryptoanubis.h"
#include "systemsettings.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {
const QString NoRights = QStringLiteral("Недостаточно прав для редактирования.");
const QString AlreadyInstalled = QStringLiteral("Ключ персонализации уже был установлен.");

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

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
    void damagedContainerIsKeptAside_data();
    void damagedContainerIsKeptAside();

private:
    QString makeKeyFile(const QString &fileName, const QJsonObject &object,
                        const QString &password = QStringLiteral("secret"));
    QString settingsFile() const;
    // The container read by hand: the password from the settings, then the records.
    QJsonArray containerRecords() const;

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_system;
    QString m_savedCurrent;
};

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
    QDir::setCurrent(m_savedCurrent);
    SystemSettings::setDirectory(QString());
    m_work.reset();
    m_system.reset();
}

QString tst_Personalization::makeKeyFile(const QString &fileName, const QJsonObject &object,
                                         const QString &password)
{
    QCryptoAnubis cipher;
    cipher.setKey(password);
    const QString path = m_work->filePath(fileName);
    writeFile(path, cipher.encrypt(QJsonDocument(object).toJson()));
    return path;
}

QString tst_Personalization::settingsFile() const
{
    return m_system->filePath(QString::fromLatin1(Personalization::SettingsOrganization) + QStringLiteral(".ini"));
}

QJsonArray tst_Personalization::containerRecords() const
{
    QSettings settings(settingsFile(), QSettings::IniFormat);
    QCryptoAnubis builtIn;
    builtIn.setKey(QByteArray("0d6a9e3c7b15f2a4"));
    const QByteArray password = builtIn.decrypt(settings.value(QStringLiteral("pwd")).toByteArray());
    if (password.size() != 16)
        return QJsonArray();
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QByteArray text = cipher.decrypt(readFile(QDir::current().filePath(QStringLiteral("keystorage.bin"))));
    // Compact, as the container is written.
    if (text.contains('\n'))
        return QJsonArray();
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

    QTest::newRow("full") << QByteArray(R"({"id":"1A2b","key":"0xfFfFfFfFfFfFfFfF","name":"n","version":3,"lock":true})")
                          << quint64(0x1a2b) << quint64(0xffffffffffffffffULL) << QStringLiteral("n") << 3 << true;
    QTest::newRow("not hex reads as 0") << QByteArray(R"({"id":"zz","key":"12","name":"n"})")
                                        << quint64(0) << quint64(0x12) << QStringLiteral("n") << 0 << false;
    QTest::newRow("too long for 64 bits") << QByteArray(R"({"id":"10000000000000000","key":"1"})")
                                          << quint64(0) << quint64(1) << QString() << 0 << false;
    QTest::newRow("fractional version") << QByteArray(R"({"id":"1","key":"2","version":2.5})")
                                        << quint64(1) << quint64(2) << QString() << 0 << false;
    QTest::newRow("numbers are no hex text") << QByteArray(R"({"id":17,"key":18})")
                                             << quint64(0) << quint64(0) << QString() << 0 << false;
    // Without "id" nothing but the lock mark is read.
    QTest::newRow("no id") << QByteArray(R"({"key":"12","name":"n","version":2,"lock":true})")
                           << quint64(0) << quint64(0) << QString() << 0 << true;
}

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
    record.id = 0x00ab;
    record.key = 0xDEADBEEF00ULL;
    record.name = QStringLiteral("Ключ");
    record.descript = QStringLiteral("d");
    record.version = 4;
    record.lock = true;
    const QJsonObject object = record.toJson();
    QCOMPARE(object.value(QStringLiteral("id")).toString(), QStringLiteral("ab"));
    QCOMPARE(object.value(QStringLiteral("key")).toString(), QStringLiteral("deadbeef00"));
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
    QCOMPARE(person.getInstallClientKey(), QString());
    QCOMPARE(person.getLockKey(), QString());
    QVERIFY(person.getLockKeys().isEmpty());
    QVERIFY(!QFile::exists(settingsFile()));

    const QString path = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("1234"), QStringLiteral("Альфа")));
    QCOMPARE(person.installClientKey(path, QStringLiteral("secret"), false), QString());
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("Альфа"));
    QCOMPARE(person.getLockKey(), QString());
    QCOMPARE(person.getLockKeys(), (QMap<quint64, quint64> { { 0xa1, 0x1234 } }));

    QVERIFY(QFile::exists(QDir::current().filePath(QStringLiteral("keystorage.bin"))));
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
    Personalization restarted;
    QCOMPARE(restarted.getInstallClientKey(), QStringLiteral("A, B, C"));
    QCOMPARE(restarted.getLockKey(), QStringLiteral("B"));
    QString name;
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
    QCOMPARE(person.installClientKey(path, QStringLiteral("secret"), false), AlreadyInstalled);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A"));

    // The same identifier under another name is the same key.
    const QString renamed = makeKeyFile(QStringLiteral("a2.keybin"), keyObject(QStringLiteral("0xA1"), QStringLiteral("99"), QStringLiteral("A2")));
    QCOMPARE(Personalization().installClientKey(renamed, QStringLiteral("secret"), false), AlreadyInstalled);
}

void tst_Personalization::lockMoves()
{
    Personalization person;
    const QString a = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A")));
    const QString b = makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B")));
    QCOMPARE(person.installClientKey(a, QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
    QCOMPARE(person.installClientKey(b, QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("B"));
    // An installed key made the lock key again: marked, not added twice.
    QCOMPARE(person.installClientKey(a, QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A, B"));

    const QJsonArray records = containerRecords();
    QCOMPARE(records.size(), 2);
    QCOMPARE(records.at(0).toObject().value(QStringLiteral("lock")).toBool(), true);
    QCOMPARE(records.at(1).toObject().value(QStringLiteral("lock")).toBool(), false);
    QCOMPARE(Personalization().getLockKey(), QStringLiteral("A"));
}

void tst_Personalization::keyFileThatSaysLock()
{
    QJsonObject object = keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"));
    object.insert(QStringLiteral("lock"), true);
    Personalization person;
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), object), QStringLiteral("secret"), false), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
}

void tst_Personalization::installErrors_data()
{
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
    QTest::newRow("wrong password") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1","key":"1","name":"A"})")
                                    << QStringLiteral("Secret") << wrongPassword;
    QTest::newRow("empty file") << QStringLiteral("a.keybin") << QByteArray("-") << QStringLiteral("secret") << wrongPassword;
    QTest::newRow("an array") << QStringLiteral("a.keybin") << QByteArray(R"([{"id":"a1"}])") << QStringLiteral("secret") << wrongPassword;
    QTest::newRow("no id") << QStringLiteral("a.keybin") << QByteArray(R"({"key":"1","name":"A"})") << QStringLiteral("secret") << noData;
    QTest::newRow("empty id") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"","key":"1","name":"A"})") << QStringLiteral("secret") << noData;
    QTest::newRow("numeric id") << QStringLiteral("a.keybin") << QByteArray(R"({"id":161,"key":"1","name":"A"})") << QStringLiteral("secret") << noData;
    // Read leniently, these were kept as 0 and every answer made with them was wrong.
    const QString unreadable = failed + QStringLiteral(". Файл ключа поврежден: ключ или его номер не читается.");
    QTest::newRow("id not hex") << QStringLiteral("a.keybin") << QByteArray(R"({"id":"a1z","key":"1","name":"A"})")
                                << QStringLiteral("secret") << unreadable;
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
    if (fileName == QLatin1String("folder.keybin")) {
        QVERIFY(QDir(m_work->path()).mkdir(fileName));
    } else if (content == "-") {
        writeFile(path, QByteArray());
    } else if (!content.isEmpty()) {
        QCryptoAnubis cipher;
        cipher.setKey(QStringLiteral("secret"));
        writeFile(path, cipher.encrypt(content));
    }
    if (expected.contains(QLatin1String("%1")))
        expected = expected.arg(path);

    Personalization person;
    QCOMPARE(person.installClientKey(path, password, false), expected);
    QCOMPARE(person.getInstallClientKey(), QString());
    QVERIFY(containerRecords().isEmpty());
}

void tst_Personalization::passwordsOutsideLatin1()
{
    // Both count as six question marks in the cipher key.
    const QString path = makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A")),
                                     QStringLiteral("пароль"));
    Personalization person;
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

    QCOMPARE(person.removeClientKey(QString()), QStringLiteral("Введите имя ключа."));
    QCOMPARE(person.removeClientKey(QStringLiteral("a")), QStringLiteral("Ключ с таким именем не установлен."));
    QCOMPARE(person.removeClientKey(QStringLiteral("A")), QString());
    // Gone for the challenges of this run too, and with it the lock key.
    QCOMPARE(person.getLockKeys(), (QMap<quint64, quint64> { { 0xb2, 0x22 } }));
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
    QCOMPARE(person.removeLockKey(), QString());
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);

    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B"))),
                                     QStringLiteral("secret"), true), QString());
    QCOMPARE(person.getLockKey(), QStringLiteral("B"));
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
    QCOMPARE(person.getLockKeys(name), (QPair<quint64, quint64>(0, 0)));
    QCOMPARE(name, QStringLiteral("kept"));
}

void tst_Personalization::containerNotWritable_data()
{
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
    const QString result = operation == 0 ? person.installClientKey(path, QStringLiteral("secret"), true)
                         : operation == 1 ? person.removeClientKey(QStringLiteral("A"))
                                          : person.removeLockKey();
    QCOMPARE(result, NoRights);
}

void tst_Personalization::passwordThatCannotBeStored()
{
    {
        Personalization person;
        QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("a1"), QStringLiteral("11"), QStringLiteral("A"))),
                                         QStringLiteral("secret"), false), QString());
    }
    const QByteArray container = readFile(QStringLiteral("keystorage.bin"));

    // Settings that cannot be written: the folder would have to be made inside a file.
    const QString blocker = m_work->filePath(QStringLiteral("blocker"));
    writeFile(blocker, "x");
    SystemSettings::setDirectory(blocker + QStringLiteral("/system"));

    Personalization person;
    const QString b = makeKeyFile(QStringLiteral("b.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B")));
    QCOMPARE(person.installClientKey(b, QStringLiteral("secret"), false), NoRights);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
    QCOMPARE(person.installClientKey(b, QStringLiteral("secret"), true), NoRights);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);

    SystemSettings::setDirectory(m_system->path());
    Personalization restarted;
    QCOMPARE(restarted.getInstallClientKey(), QStringLiteral("A"));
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
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    small.rlim_cur = 20;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    const QString installed = person.installClientKey(b, QStringLiteral("secret"), false);
    const QString removed = person.removeClientKey(QStringLiteral("A"));
    const QString unlocked = person.removeLockKey();
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(installed, NoRights);
    QCOMPARE(removed, NoRights);
    QCOMPARE(unlocked, NoRights);
    QCOMPARE(readFile(QStringLiteral("keystorage.bin")), container);
    // What the run goes on with is what the file holds.
    QCOMPARE(person.getInstallClientKey(), QStringLiteral("A"));
    QCOMPARE(person.getLockKey(), QStringLiteral("A"));
    QVERIFY(!person.getLockKeys().contains(0xb2));
}

void tst_Personalization::damagedContainerIsKeptAside_data()
{
    QTest::addColumn<QByteArray>("plain");
    QTest::addColumn<bool>("enciphered");
    QTest::newRow("not an envelope") << QByteArray("\x01\x02 damaged container", 20) << false;
    QTest::newRow("not JSON") << QByteArray("[{\"id\":\"a1\",") << true;
    QTest::newRow("no array") << QByteArray(R"({"id":"a1","key":"11"})") << true;
}

void tst_Personalization::damagedContainerIsKeptAside()
{
    QFETCH(QByteArray, plain);
    QFETCH(bool, enciphered);
    QByteArray damaged = plain;
    if (enciphered) {
        // Made under the real password, which the first run stores.
        {
            Personalization first;
            QCOMPARE(first.installClientKey(makeKeyFile(QStringLiteral("z.keybin"), keyObject(QStringLiteral("f0"), QStringLiteral("1"), QStringLiteral("Z"))),
                                            QStringLiteral("secret"), false), QString());
        }
        QSettings settings(settingsFile(), QSettings::IniFormat);
        QCryptoAnubis builtIn;
        builtIn.setKey(QByteArray("0d6a9e3c7b15f2a4"));
        QCryptoAnubis cipher;
        cipher.setKey(QString::fromUtf8(builtIn.decrypt(settings.value(QStringLiteral("pwd")).toByteArray())));
        damaged = cipher.encrypt(plain);
    }
    writeFile(QDir::current().filePath(QStringLiteral("keystorage.bin")), damaged);

    Personalization person;
    QCOMPARE(person.getInstallClientKey(), QString());
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("a.keybin"), keyObject(QStringLiteral("b2"), QStringLiteral("22"), QStringLiteral("B"))),
                                     QStringLiteral("secret"), false), QString());
    QCOMPARE(readFile(QStringLiteral("keystorage.bin.bak")), damaged);
    QCOMPARE(containerRecords().size(), 1);
    QCOMPARE(Personalization().getInstallClientKey(), QStringLiteral("B"));

    // A container that reads well is not copied again.
    QVERIFY(QFile::remove(QStringLiteral("keystorage.bin.bak")));
    QCOMPARE(person.installClientKey(makeKeyFile(QStringLiteral("c.keybin"), keyObject(QStringLiteral("c3"), QStringLiteral("33"), QStringLiteral("C"))),
                                     QStringLiteral("secret"), false), QString());
    QVERIFY(!QFile::exists(QStringLiteral("keystorage.bin.bak")));
}

QTEST_GUILESS_MAIN(tst_Personalization)
#include "tst_personalization.moc"
