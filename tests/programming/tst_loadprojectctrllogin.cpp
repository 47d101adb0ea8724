/*
 * Runs project loads through LoadProjectCtrl against a simulated controller and checks the
 * exchanges that guard access to it: unlocking a personalised controller, locking it, and logging
 * in with a stored password. Each data row starts with emptied settings, no key container and a
 * new SimDevice; the test then installs keys or stores a password, fills the challenge block,
 * optionally injects a fault, and runs the load to its end. The outcome is judged from both sides:
 * the errors and texts that LoadRun collected, and what the simulator recorded. Expected digests
 * come from the simulator or from Python, not from the loader being tested.
 */
#include "loadharness.h"
#include "loadprojectctrl.h"
#include "peerprocess.h"
#include "personalization.h"
#include "qcryptoanubis.h"
#include "qmodbusdevice.h"
#include "simdevice.h"
#include "systemsettings.h"

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

using namespace LoadTest;
using namespace ProjectGen;

namespace {
// The simulator listens on this address and params() sends the loader to it, so both must keep
// using the one constant.
const char deviceAddress[] = "127.0.0.140";
const char success[] = "Загрузка успешно завершена.";
const char programUid[] = "0123456789abcdef0123456789abcdef";
// Beyond 2^53: identifiers and keys are 64-bit all the way.
const quint64 keyId = 0x1122334455667788ULL;
// The wrong-key row uses key ^ 1, which ends in 86 instead of 87: a single differing bit has to be
// enough for a refusal.
const quint64 key = 0xF0E1D2C3B4A59687ULL;
const quint64 lockId = 0xA1;
const quint64 lockKey = 0xB2;

// Gives the byte order used on the wire, low byte first: 0xA1 becomes a1 00 00 00 00 00 00 00. The
// buffer may start uninitialized because a quint64 overwrites all 8 bytes; a narrower parameter
// type would leave some of them undefined.
QByteArray le64(quint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The login digest as Python's hashlib makes it from the challenge and the password.
QByteArray pythonLoginDigest(const QByteArray &challenge, quint32 password)
{
    QProcess python;
    // The challenge travels as hex because process arguments are text. For challenge f1e2d3c4 and
    // password 5 the hashed input is 13 bytes: f1e2d3c4, then 05000000 (little-endian, unsigned
    // 32-bit), then the five letters of "admin".
    python.start(PeerProcess::python(),
                 { QStringLiteral("-c"),
                   QStringLiteral("import hashlib, struct, sys\n"
                                  "print(hashlib.md5(bytes.fromhex(sys.argv[1]) + struct.pack('<I', int(sys.argv[2]))"
                                  " + b'admin').hexdigest())"),
                   QString::fromLatin1(challenge.toHex()), QString::number(password) });
    // A Python that is missing, too slow or failing yields an empty array, which cannot equal a
    // 16-byte MD5 digest, so the comparison in login() fails instead of passing unnoticed.
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return QByteArray();
    return QByteArray::fromHex(python.readAllStandardOutput().trimmed());
}
} // namespace

class TestLoadProjectCtrlLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void personalisedController_data();
    void personalisedController();
    void login_data();
    void login();

private:
    void install(Personalization &person, quint64 id, quint64 value, const QString &name, bool lock);
    QVariantMap params(bool lock, bool login);
    QJsonObject command(const QJsonObject &cmd) { return m_device->command(cmd); }

    // Lives as long as the test object, so its files outlast a single row; what must not carry
    // over is removed in init().
    QTemporaryDir m_dir;
    QString m_savedCurrent;
    // Valid only between init() and cleanup(): every row gets its own simulator, so blocks, faults
    // and recorded requests do not reach the next row.
    SimDevice *m_device = nullptr;
};

void TestLoadProjectCtrlLogin::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // The format and path must be set before the first default-constructed QSettings, since they
    // affect only objects created afterwards. Otherwise the clear() in init() would wipe the
    // user's real settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    // The key store: its container here, its password in settings of the test's own.
    m_savedCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dir.path()));
    SystemSettings::setDirectory(m_dir.filePath(QStringLiteral("system")));
    LoadProjectCtrl::setTimeScale(0.2);
}

void TestLoadProjectCtrlLogin::cleanupTestCase()
{
    // Leaves the temporary directory before m_dir removes it, as some platforms refuse to delete a
    // process's current directory.
    QDir::setCurrent(m_savedCurrent);
    SystemSettings::setDirectory(QString());
}

void TestLoadProjectCtrlLogin::init()
{
    // Drops the password record written by login() and, with the container removed next, the keys
    // installed by an earlier row. Without this, "no key for it" could find the key of the row
    // before it.
    QSettings().clear();
    QFile::remove(Personalization::containerPath());
    m_device = new SimDevice;
    QVERIFY2(m_device->startTcp(QString::fromLatin1(deviceAddress), { QStringLiteral("--any-unit"),
                                                                      QStringLiteral("--answer-unit-zero") }, 502),
             qPrintable(m_device->errorString()));
    QVERIFY(m_device->setBlock(0x50, QByteArray::fromHex(programUid) + QByteArray::fromHex("00030004")));
}

void TestLoadProjectCtrlLogin::cleanup()
{
    delete m_device;
    m_device = nullptr;
}

// Builds an encrypted key file and installs it under the same password, which must match in both
// places. The name also becomes the file name, so two keys of one test need different names. An
// empty string from installClientKey means success. The lock flag separates the key used for
// locking from a client key that answers a challenge.
void TestLoadProjectCtrlLogin::install(Personalization &person, quint64 id, quint64 value, const QString &name,
                                       bool lock)
{
    QCryptoAnubis cipher;
    cipher.setKey(QStringLiteral("пароль"));
    // Id and key are stored as hex strings because a JSON number is commonly held as a double,
    // which would round values beyond 2^53.
    const QJsonObject record { { QStringLiteral("id"), QString::number(id, 16) },
                               { QStringLiteral("key"), QString::number(value, 16) },
                               { QStringLiteral("name"), name } };
    const QString path = write(m_dir.path(), name + QStringLiteral(".keybin"),
                               cipher.encrypt(QJsonDocument(record).toJson()));
    QCOMPARE(person.installClientKey(path, QStringLiteral("пароль"), lock), QString());
}

// The two flags are independent: the personalisation test varies lock with login off, and the
// login test does the reverse, so neither exchange disturbs the other's expected requests.
QVariantMap TestLoadProjectCtrlLogin::params(bool lock, bool login)
{
    QVariantMap map = ethernet(QString::fromLatin1(deviceAddress), QStringLiteral("u7"));
    map.insert(QStringLiteral("binFilePath"),
               write(m_dir.path(), QStringLiteral("p.bin"), projectBytes(document(0, pattern(4)))));
    map.insert(QStringLiteral("lock"), lock);
    map.insert(QStringLiteral("needPairing"), login);
    return map;
}

void TestLoadProjectCtrlLogin::personalisedController_data()
{
    QTest::addColumn<quint64>("controllerKeyId"); // 0: not personalised
    QTest::addColumn<quint64>("installedKey");    // under controllerKeyId; 0: none installed
    QTest::addColumn<bool>("lock");
    QTest::addColumn<QString>("refused");         // prefix of a request the controller refuses
    QTest::addColumn<int>("error");               // -1: the load succeeds
    QTest::addColumn<QString>("detail");
    QTest::addColumn<QStringList>("writes");      // "unlock", "lock" or "zeros": the 0x47 writes in order

    QTest::newRow("answered") << keyId << key << false << QString() << -1 << QString() << QStringList { "unlock" };
    QTest::newRow("answered and locked") << keyId << key << true << QString() << -1 << QString()
                                         << QStringList { "unlock", "lock" };
    // Lock is requested here, yet only "unlock" is expected: a refused answer ends the load before
    // the lock write.
    QTest::newRow("the wrong key") << keyId << (key ^ 1) << true << QString() << 8
                                   << QStringLiteral("Ошибка разблокировки устройства") << QStringList { "unlock" };
    QTest::newRow("no key for it") << keyId << quint64(0) << true << QString() << 8
                                   << QStringLiteral("Загрузка проекта невозможна, отсутствует ключ персонализации.")
                                   << QStringList();
    QTest::newRow("not personalised, locked") << quint64(0) << quint64(0) << true << QString() << -1 << QString()
                                              << QStringList { "lock" };
    // A controller that refuses the challenge read is treated as not personalised: although a
    // matching key is installed, no answer is sent and the load goes on to lock.
    QTest::newRow("challenge refused, locked") << keyId << key << true << QStringLiteral("450080") << -1 << QString()
                                               << QStringList { "lock" };
    QTest::newRow("lock refused") << quint64(0) << quint64(0) << true << QStringLiteral("470082") << 8
                                  << QStringLiteral("Ошибка блокировки устройства") << QStringList { "lock" };
}

void TestLoadProjectCtrlLogin::personalisedController()
{
    QFETCH(quint64, controllerKeyId);
    QFETCH(quint64, installedKey);
    QFETCH(bool, lock);
    QFETCH(QString, refused);
    QFETCH(int, error);
    QFETCH(QString, detail);
    QFETCH(QStringList, writes);

    Personalization person;
    install(person, lockId, lockKey, QStringLiteral("lock key"), true);
    if (installedKey)
        install(person, keyId, installedKey, QStringLiteral("client key"), false);

    // The controller's challenge: a nonce, then its key id, both as they go on the wire.
    QVERIFY(m_device->setBlock(0x80, QByteArray::fromHex("0a0b0c0d") + le64(controllerKeyId)));
    // The answers as the simulated controller computes them, which then takes only the
    // one for its own key.
    const auto personalize = [this](quint64 value) {
        const QJsonObject reply = command({ { QStringLiteral("cmd"), QStringLiteral("personalize") },
                                            { QStringLiteral("key"), QString::number(value, 16) } });
        return QByteArray::fromHex(reply.value(QStringLiteral("digest")).toString().toLatin1());
    };
    QByteArray sent;
    if (controllerKeyId) {
        sent = personalize(installedKey);
        QCOMPARE(sent.size(), 16);
        // The digests must agree exactly when the installed key is the controller's own. This call
        // also has to come last, because it leaves the simulator set to the real key; with the
        // installed key set last, the wrong-key row would be accepted.
        QCOMPARE(personalize(key) == sent, installedKey == key);
    }
    if (!refused.isEmpty())
        QVERIFY(m_device->fault({ { QStringLiteral("prefix"), refused }, { QStringLiteral("kind"), QStringLiteral("exception") },
                                  { QStringLiteral("code"), 4 } }));

    LoadRun run(&person);
    run.loader.startLoad(params(lock, false));
    QVERIFY(run.finish());
    if (error < 0) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(run.endText(), QString::fromUtf8(success));
    } else {
        QCOMPARE(run.error().value(QStringLiteral("error")).toInt(), error);
        QCOMPARE(run.error().value(QStringLiteral("errorDetail")).toString(), detail);
        QVERIFY(!run.error().contains(QStringLiteral("errorCode")));
    }
    // The stage text must appear exactly when an answer is sent, so it is absent when the key is
    // missing or the challenge is refused.
    QCOMPARE(run.texts().contains(QStringLiteral("Персонализация...")), writes.contains(QStringLiteral("unlock")));

    // Both writes carry 16 bytes, hence the 10 that ends each header: an unlock has the digest, a
    // lock has the 8-byte id followed by the 8-byte key. The lock frame must hold lockId and
    // lockKey even when a client key is installed too.
    QList<QByteArray> expected;
    for (const QString &write : std::as_const(writes)) {
        if (write == QLatin1String("unlock"))
            expected.append(QByteArray::fromHex("47008a000810") + sent);
        else
            expected.append(QByteArray::fromHex("470082000810") + le64(lockId) + le64(lockKey));
    }
    // Comparing the whole filtered list checks order and count as well, so an extra, missing or
    // repeated 0x47 write fails the row.
    QCOMPARE(withCode(pdus(m_device->requests()), 0x47), expected);
}

void TestLoadProjectCtrlLogin::login_data()
{
    QTest::addColumn<qint64>("record");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("error"); // -1: the load succeeds
    QTest::addColumn<quint32>("password");

    const int protocol = QModbusDevice::ProtocolError;
    const auto exception = [](const char *prefix) {
        return QJsonObject { { QStringLiteral("prefix"), QLatin1String(prefix) }, { QStringLiteral("kind"), QStringLiteral("exception") },
                             { QStringLiteral("code"), 2 } };
    };
    // Zero is a legitimate stored password and must not be mistaken for a missing record.
    QTest::newRow("record 0 is a password") << qint64(0) << QJsonObject() << -1 << 0u;
    // 0x100000005 keeps only its low 32 bits, which gives password 5.
    QTest::newRow("low 32 bits of a larger record") << qint64(0x100000005LL) << QJsonObject() << -1 << 5u;
    // The reply is well formed, with a byte count of 06 and six bytes after it, but the challenge
    // should have four. The load therefore fails with error 0 and not with the protocol error of
    // the refused requests below.
    QTest::newRow("challenge of 6 bytes") << qint64(5)
                                          << QJsonObject { { QStringLiteral("prefix"), QStringLiteral("450038") },
                                                           { QStringLiteral("kind"), QStringLiteral("pdu") },
                                                           { QStringLiteral("hex"), QStringLiteral("4506010203040506") } }
                                          << 0 << 5u;
    QTest::newRow("challenge refused") << qint64(5) << exception("450038") << protocol << 5u;
    QTest::newRow("answer refused") << qint64(5) << exception("6440") << protocol << 5u;
}

void TestLoadProjectCtrlLogin::login()
{
    QFETCH(qint64, record);
    QFETCH(QJsonObject, fault);
    QFETCH(int, error);
    QFETCH(quint32, password);

    // Must be stored before startLoad(), and after init(), which clears the settings.
    QSettings().setValue(QStringLiteral("Authorization/u7t"), record);
    const QByteArray challenge = QByteArray::fromHex("f1e2d3c4");
    QVERIFY(m_device->setBlock(0x38, challenge));
    if (!fault.isEmpty())
        QVERIFY(m_device->fault(fault));

    LoadRun run;
    run.loader.startLoad(params(false, true));
    QVERIFY(run.finish());
    const QJsonArray logins = command({ { QStringLiteral("cmd"), QStringLiteral("logins") } }).value(QStringLiteral("logins")).toArray();
    if (error < 0) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        QVERIFY(!logins.isEmpty());
        // The simulator reports the received digests as hex; the first one is compared with
        // Python's result for the same challenge.
        QCOMPARE(QByteArray::fromHex(logins.at(0).toString().toLatin1()), pythonLoginDigest(challenge, password));
        return;
    }
    QCOMPARE(run.error().value(QStringLiteral("error")).toInt(), error);
    // Only the start of the text is fixed, since the remainder may differ with the kind of
    // failure.
    QVERIFY2(run.error().value(QStringLiteral("errorDetail")).toString().startsWith(QStringLiteral("Ошибка запроса авторизации. ")),
             qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    // Nothing beyond the login was asked of the controller.
    for (const QByteArray &pdu : pdus(m_device->requests()))
        QVERIFY2(pdu.startsWith("\x45\x00\x38") || pdu.startsWith("\x64\x40"), pdu.toHex().constData());
}

// No GUI is needed, but the main function supplies the application object and event loop that the
// processes and sockets rely on. The moc file is included below because the Q_OBJECT class is
// defined in this source file.
QTEST_GUILESS_MAIN(TestLoadProjectCtrlLogin)
#include "tst_loadprojectctrllogin.moc"
