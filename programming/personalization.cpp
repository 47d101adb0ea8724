/*
 * Keeps the personalization keys in an encrypted JSON container shared by the running copies of
 * the program, and answers which keys are installed and which one is flagged for locking. Edits go
 * through change(), which takes the lock file, reads the container afresh, applies the edit and
 * saves the whole list; reading alone takes no lock. A caller may first call takeContainer() to
 * wait for the lock without blocking, and the next edit then picks up that lock through
 * changeLock(). The container's password lies encrypted in the system settings. Methods returning
 * a QString error report success as an empty string.
 */
#include "personalization.h"

#include "qcryptoanubis.h"
#include "qlogfile.h"
#include "systemsettings.h"
#include "wholewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLockFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTimer>
#include <QUuid>

const char *const Personalization::SettingsOrganization = "vi34v8i0-v9o3-4da8-9580-75d18av616i1";
const char *const Personalization::PasswordEntry = "pwd";

namespace {
const QString NoRights = QStringLiteral("Недостаточно прав для редактирования.");
const QString NoSpace = QStringLiteral("Недостаточно места на диске для сохранения ключей.");
const QString NotInstalled = QStringLiteral("Ключ с таким именем не установлен.");

// Why a file could not be written, in the user's terms: a full disk is no rights problem.
QString writeFailure(const QString &path, bool outOfSpace, qint64 needed)
{
    if (outOfSpace)
        return NoSpace;
    const QStorageInfo storage(QFileInfo(path).absolutePath());
    // A negative number of free bytes means the amount is unknown, so it does not count as a full
    // disk.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        return NoSpace;
    return NoRights;
}

QString writeFailure(const QFileDevice &file, qint64 needed)
{
    return writeFailure(file.fileName(), file.error() == QFileDevice::ResourceError, needed);
}

// Besides being the text that is saved, this is what change() compares before and after an edit to
// see whether anything differs.
QByteArray compactText(const QList<KeyRecord> &keys)
{
    QJsonArray records;
    for (const KeyRecord &record : keys)
        records.append(record.toJson());
    return QJsonDocument(records).toJson(QJsonDocument::Compact);
}

void log(const QString &text)
{
    writeLog(appLog, text, 0);
}

// The cipher that guards the container password in the settings.
void setPasswordKey(QCryptoAnubis &cipher)
{
    // Just the first 16 bytes of the literal serve as the key. Other bytes here would leave
    // passwords already stored in the settings undecryptable.
    cipher.setKey(QByteArray("0d6a9e3c7b15f2a48e9c0b3d6f7a1e24").left(16));
}

std::unique_ptr<QSettings> passwordSettings()
{
    return SystemSettings::open(QString::fromLatin1(Personalization::SettingsOrganization));
}
} // namespace

Personalization::Personalization(QObject *parent)
    : QObject(parent), m_retry(new QTimer(this)), m_giveBack(new QTimer(this))
{
    // Another copy holds the container for the few milliseconds a change takes, as a rule:
    // looked at a few times a second, it is had soon after, at no cost to that copy.
    m_retry->setInterval(100);
    // tryTake() arms the timer again after each failed attempt, so attempts do not pile up and the
    // waiting stops by itself once it is not armed.
    m_retry->setSingleShot(true);
    connect(m_retry, &QTimer::timeout, this, &Personalization::tryTake);
    // A container taken and never changed is not kept from the other copies for long.
    m_giveBack->setSingleShot(true);
    connect(m_giveBack, &QTimer::timeout, this, &Personalization::releaseContainer);
}

// Defined here because destroying the unique_ptr members needs the full QLockFile type.
Personalization::~Personalization() = default;

// Milliseconds, used for the blocking wait in lockContainer() as well as for the timed one begun
// by takeContainer().
int Personalization::lockWait = 5000;

// Worked out from the current directory at each call: changing the working directory while the
// program runs would move both the container and its lock file.
QString Personalization::containerPath()
{
    return QDir::currentPath() + QDir::separator() + QStringLiteral("keystorage.bin");
}

QString Personalization::lockPath()
{
    return containerPath() + QStringLiteral(".lock");
}

// Returns the cached password, else the stored one, else a new one if `create` is set. `ok` turns
// false when there is none and none may be made, or when a new one could not be stored; an empty
// result alone does not tell this, so callers check `ok`.
QByteArray Personalization::getContainerPassword(bool create, bool *ok)
{
    log(QStringLiteral("getContainerPassword"));
    if (ok)
        *ok = true;
    // Made once for the machine and never changed: kept once known.
    if (m_hasPassword)
        return m_password;

    const QString entry = QString::fromLatin1(PasswordEntry);
    const QByteArray stored = passwordSettings()->value(entry).toByteArray();
    if (!stored.isEmpty()) {
        log(QStringLiteral("Return getContainerPassword succesfully"));
        QCryptoAnubis cipher;
        setPasswordKey(cipher);
        m_password = cipher.decrypt(stored);
        m_hasPassword = true;
        return m_password;
    }

    if (!create) {
        log(QStringLiteral("No container password"));
        if (ok)
            *ok = false;
        return QByteArray();
    }
    log(QStringLiteral("Generate Container Password"));
    const QByteArray password = QUuid::createUuid().toRfc4122();
    QCryptoAnubis cipher;
    setPasswordKey(cipher);
    const QByteArray envelope = cipher.encrypt(password);
    // The settings object is closed before the entry is read back through a new one. The password
    // is cached only if the same envelope comes back, since a container encrypted with a password
    // that was not stored could not be opened on the next run.
    QSettings::Status status;
    {
        auto settings = passwordSettings();
        settings->setValue(entry, envelope);
        settings->sync();
        status = settings->status();
    }
    if (status != QSettings::NoError || passwordSettings()->value(entry).toByteArray() != envelope) {
        log(QStringLiteral("Error store getContainerPassword"));
        if (ok)
            *ok = false;
        return QByteArray();
    }
    m_password = password;
    m_hasPassword = true;
    log(QStringLiteral("Return new getContainerPassword succesfully"));
    return m_password;
}

Personalization::Content Personalization::loadKeyContainer()
{
    log(QStringLiteral("loadKeyContainer"));
    Content content;
    QFile file(containerPath());
    if (!file.exists()) {
        log(QStringLiteral("Error open keystorage. %1").arg(QStringLiteral("no file")));
        return content;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Error open keystorage. %1").arg(file.errorString()));
        content.problem = ContainerUnopenable;
        content.detail = file.errorString();
        return content;
    }
    log(QStringLiteral("Open keystorage succesfully"));
    const QByteArray bytes = file.readAll();
    // An empty file counts as a container without keys, not as damage: canWriteKeyContainer()
    // creates just such a file when there was none.
    if (bytes.isEmpty())
        return content;
    bool ok = false;
    // Never creates a password here: a fresh one could not decrypt content that already exists.
    const QByteArray password = getContainerPassword(false, &ok);
    if (!ok) {
        content.problem = PasswordMissing;
        return content;
    }
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QJsonDocument document = QJsonDocument::fromJson(cipher.decrypt(bytes));
    // A wrong password and damaged bytes look the same at this point, as neither decrypts to a
    // JSON array.
    if (!document.isArray()) {
        log(QStringLiteral("Error read keystorage"));
        content.problem = ContainerDamaged;
        return content;
    }
    log(QStringLiteral("Read keystorage succesfully"));
    const QJsonArray records = document.array();
    for (const QJsonValue &value : records) {
        const QJsonObject object = value.toObject();
        if (!object.isEmpty())
            content.keys.append(KeyRecord::fromJson(object));
    }
    return content;
}

// Fills `why` on each failure and leaves it alone on success; change() returns that text as its
// own result. The caller must hold the lock, as nothing here takes it.
bool Personalization::saveKeyContainer(const QList<KeyRecord> &keys, QString *why)
{
    log(QStringLiteral("saveKeyContainer"));
    const QString path = containerPath();
    const QByteArray text = compactText(keys);

    // The old container stays whole until the new one is, also for a copy reading it now.
    QSaveFile file(path);
    // For a folder where the container may be written but no new file created beside it: there the
    // write goes directly into the container instead of through a temporary file.
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        log(QStringLiteral("Error save keystorage. %1").arg(file.errorString()));
        *why = writeFailure(file, text.size() + 64);
        return false;
    }
    log(QStringLiteral("Open for save keystorage succesfully"));
    // A password is made only for a container that holds nothing yet.
    bool ok = false;
    // QFileInfo reports size 0 for a missing file as well as for an empty one, so both allow a new
    // password.
    const QByteArray password = getContainerPassword(QFileInfo(path).size() == 0, &ok);
    if (!ok) {
        file.cancelWriting();
        *why = NoRights;
        return false;
    }
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QByteArray envelope = cipher.encrypt(text);
    // Qt 6.4's commit() misses a failure of its own final flush, so flush first.
    if (!writeWhole(file, envelope) || !file.commit()) {
        log(QStringLiteral("Error write keystorage. %1").arg(file.errorString()));
        *why = writeFailure(file, envelope.size());
        // Comes after `why` is worked out, because cancelling sets an error of its own on the file
        // and would hide the real cause.
        file.cancelWriting();
        return false;
    }
    return true;
}

// Tests by opening the file for reading and writing, which keeps existing content but creates an
// empty container if there is none.
QString Personalization::canWriteKeyContainer() const
{
    QFile file(containerPath());
    if (file.open(QIODevice::ReadWrite))
        return QString();
    return writeFailure(file, 4096);
}

QString Personalization::unreadable(const Content &content)
{
    QString why;
    switch (content.problem) {
    case ContainerReadable:
        return QString();
    case ContainerDamaged:
        why = QStringLiteral("файл повреждён или не подходит к паролю в системных настройках");
        break;
    case PasswordMissing:
        why = QStringLiteral("пароль к нему не найден в системных настройках");
        break;
    case ContainerUnopenable:
        why = content.detail;
        break;
    }
    return QStringLiteral("Файл ключей %1 не читается: %2. Ничего не изменено.").arg(containerPath(), why);
}

// A lock handed over from takeContainer() is already held and passes at once. Otherwise this
// blocks the calling thread for up to lockWait.
QString Personalization::lockContainer(QLockFile &lock)
{
    if (lock.isLocked() || lock.tryLock(lockWait))
        return QString();
    return lockFailure(lock);
}

QString Personalization::lockFailure(const QLockFile &lock)
{
    log(QStringLiteral("Error lock keystorage. %1").arg(int(lock.error())));
    switch (lock.error()) {
    case QLockFile::LockFailedError:
        return QStringLiteral("Файл ключей %1 изменяет другая копия программы. Попробуйте ещё раз.")
                .arg(containerPath());
    case QLockFile::UnknownError:
        // The lock's few bytes did not fit: a full disk, as a rule.
        return writeFailure(containerPath(), false, 4096);
    default:
        return NoRights;
    }
}

// Passes ownership of the lock to the caller, held if takeContainer() got it and not yet locked if
// not, so lockContainer() must follow. The give-back timer is stopped first, as the lock now lives
// as long as the caller's pointer.
std::unique_ptr<QLockFile> Personalization::changeLock()
{
    m_giveBack->stop();
    if (m_taken)
        return std::move(m_taken);
    return std::make_unique<QLockFile>(lockPath());
}

// Starts a wait that ends in containerTaken or containerRefused. An earlier wait or held lock is
// dropped first, since a lock still held by this object would block the new one.
void Personalization::takeContainer()
{
    releaseContainer();
    m_wanted = std::make_unique<QLockFile>(lockPath());
    m_waitEnd.setRemainingTime(lockWait);
    tryTake();
}

void Personalization::tryTake()
{
    if (!m_wanted)
        return;
    if (m_wanted->tryLock(0)) {
        // Moved out before endWait(), which resets m_wanted and would otherwise release the lock
        // just taken.
        m_taken = std::move(m_wanted);
        endWait();
        // Held for lockWait but at least a second: 5000 gives five seconds, 200 would give 1000
        // ms.
        m_giveBack->start(qMax(lockWait, 1000));
        // A free container is told at once, inside the call: the change follows as it did
        // before there was any waiting.
        Q_EMIT containerTaken();
        return;
    }
    // Only a lock held by someone else is worth another try; other errors, such as missing rights,
    // are reported at once.
    if (m_wanted->error() == QLockFile::LockFailedError && !m_waitEnd.hasExpired()) {
        setWaiting(true);
        m_retry->start();
        return;
    }
    // The text is built while m_wanted still exists, because endWait() destroys it.
    const QString why = lockFailure(*m_wanted);
    endWait();
    Q_EMIT containerRefused(why);
}

void Personalization::endWait()
{
    m_wanted.reset();
    m_retry->stop();
    setWaiting(false);
}

void Personalization::setWaiting(bool waiting)
{
    // Repeated attempts during one wait therefore emit no further signals.
    if (m_waiting == waiting)
        return;
    m_waiting = waiting;
    Q_EMIT waitingChanged();
}

void Personalization::releaseContainer()
{
    endWait();
    m_giveBack->stop();
    m_taken.reset();
}

bool Personalization::isWaiting() const
{
    return m_waiting;
}

// Runs `apply` on the current keys under the lock. `apply` returns an error text to abandon the
// edit, in which case nothing is saved. The lock is owned by this call and so is released on every
// return.
QString Personalization::change(const std::function<QString(QList<KeyRecord> &)> &apply,
                                std::unique_ptr<QLockFile> lock)
{
    // Every copy of the program changes the same file: each change reads it, changes it and
    // writes it whole while no other copy does.
    if (!lock)
        lock = changeLock();
    // Checked before locking, so that missing rights are reported without first waiting for
    // another copy.
    if (const QString why = canWriteKeyContainer(); !why.isEmpty())
        return why;
    if (const QString why = lockContainer(*lock); !why.isEmpty())
        return why;
    Content content = loadKeyContainer();
    if (const QString why = unreadable(content); !why.isEmpty())
        return why;
    const QByteArray before = compactText(content.keys);
    if (const QString why = apply(content.keys); !why.isEmpty())
        return why;
    // A change that changes nothing writes nothing.
    if (compactText(content.keys) == before)
        return QString();
    QString why;
    saveKeyContainer(content.keys, &why);
    return why;
}

int Personalization::lockIndex(const QList<KeyRecord> &keys)
{
    for (int i = 0; i < keys.size(); ++i) {
        if (keys.at(i).lock)
            return i;
    }
    return -1;
}

// Tries ".bak", then ".bak2", ".bak3" and so on until a name is free, so an earlier backup is not
// overwritten.
QString Personalization::freeBackupPath() const
{
    const QString base = containerPath() + QStringLiteral(".bak");
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QString::number(n);
    return path;
}

// Takes no lock, so the state and the proposed backup name are a snapshot; setContainerAside()
// works out both again.
QVariantMap Personalization::containerState()
{
    const Content content = loadKeyContainer();
    return { { QStringLiteral("problem"), int(content.problem) },
             { QStringLiteral("path"), containerPath() },
             { QStringLiteral("detail"), content.detail },
             { QStringLiteral("backup"), freeBackupPath() } };
}

QString Personalization::setContainerAside()
{
    const std::unique_ptr<QLockFile> lock = changeLock();
    if (const QString why = lockContainer(*lock); !why.isEmpty())
        return why;
    // Looked at again under the lock: another copy may have replaced the file meanwhile, and a
    // readable container is left where it is.
    if (unreadable(loadKeyContainer()).isEmpty())
        return QString();
    const QString backup = freeBackupPath();
    QFile file(containerPath());
    if (!file.rename(backup)) {
        log(QStringLiteral("Error save keystorage. %1").arg(file.errorString()));
        return QStringLiteral("Не удалось переименовать файл ключей %1 в %2: %3.")
                .arg(containerPath(), backup, file.errorString());
    }
    log(QStringLiteral("Unreadable keystorage kept as %1").arg(backup));
    // The password of the unreadable file may be none, or not its own.
    m_password.clear();
    // The next use looks in the settings again instead of trusting the cached password.
    m_hasPassword = false;
    return QString();
}

// Returns number and key of the first record flagged for locking. With none flagged, or a flagged
// record numbered 0, it returns 0, 0 and leaves `name` as the caller passed it.
QPair<quint64, quint64> Personalization::getLockKeys(QString &name)
{
    log(QStringLiteral("getLockKeys(string)"));
    const QList<KeyRecord> keys = loadKeyContainer().keys;
    const int at = lockIndex(keys);
    if (at < 0 || keys.at(at).id == 0)
        return { 0, 0 };
    name = keys.at(at).name;
    return { keys.at(at).id, keys.at(at).key };
}

// Maps number to key for all records, flagged or not. If a number occurs twice the later record
// wins, and an unreadable container gives an empty map just like one without keys.
QMap<quint64, quint64> Personalization::getLockKeys()
{
    log(QStringLiteral("getLockKeys()"));
    QMap<quint64, quint64> index;
    for (const KeyRecord &record : loadKeyContainer().keys)
        index.insert(record.id, record.key);
    return index;
}

QString Personalization::installClientKey(const QString &path, const QString &password, bool lock)
{
    // Taken at once, so that a container taken for this change is given back whatever ends it.
    std::unique_ptr<QLockFile> held = changeLock();
    if (const QString why = canWriteKeyContainer(); !why.isEmpty())
        return why;
    // An early check, so that a broken container is reported before the key file is examined;
    // change() repeats it under the lock.
    if (const QString why = unreadable(loadKeyContainer()); !why.isEmpty())
        return why;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return QStringLiteral("Невозможно открыть файл %1.").arg(path);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("Невозможно открыть файл %1:\n%2.").arg(path, file.errorString());

    QCryptoAnubis cipher;
    cipher.setKey(password);
    const QJsonDocument document = QJsonDocument::fromJson(cipher.decrypt(file.readAll()));
    const QString failed = QStringLiteral("Ошибка установки файла ключа");
    if (!document.isObject())
        return QStringLiteral("%1. Неверный пароль или файл поврежден.").arg(failed);
    QJsonObject object = document.object();
    if (object.value(QLatin1String("id")).toString().isEmpty())
        return QStringLiteral("%1. Неверная структура файла ключа, отсутствуют необходимые данные.").arg(failed);
    // A number that does not read would be kept as 0, and every answer made with it wrong.
    for (const QLatin1String field : { QLatin1String("id"), QLatin1String("key") }) {
        // Both fields must be hexadecimal numbers that fit 64 bits: "1F" reads as 31, while an
        // empty text, a stray letter or a seventeenth significant digit is refused.
        bool readable = false;
        object.value(field).toString().toULongLong(&readable, 16);
        if (!readable)
            return QStringLiteral("%1. Файл ключа поврежден: ключ или его номер не читается.").arg(failed);
    }
    if (lock)
        object.insert(QStringLiteral("lock"), true);
    const quint64 id = KeyRecord::hexValue(object.value(QLatin1String("id")));

    // With `lock` set, the loop runs through the whole list so that one flag is left: for keys 1
    // (flagged), 2 and 3, installing 2 moves the flag from 1 to 2. A key already present keeps its
    // stored name and value and changes only its flag; without `lock` it is reported as installed.
    return change([&](QList<KeyRecord> &keys) {
        bool matched = false;
        for (KeyRecord &record : keys) {
            if (lock)
                record.lock = false;
            if (record.id == id && !matched) {
                matched = true;
                if (!lock)
                    return QStringLiteral("Ключ персонализации уже был установлен.");
                record.lock = true;
            }
        }
        if (!matched)
            keys.append(KeyRecord::fromJson(object));
        return QString();
    }, std::move(held));
}

QString Personalization::getInstallClientKey()
{
    return installedKeys().join(QStringLiteral(", "));
}

// Names come in container order with duplicates kept, so a position in this list is the index
// removeClientKeyAt() expects.
QStringList Personalization::installedKeys()
{
    QStringList names;
    for (const KeyRecord &record : loadKeyContainer().keys)
        names.append(record.name);
    return names;
}

QString Personalization::removeClientKey(const QString &name)
{
    // Taken before the name is checked, so a container already held for this edit is released even
    // when the name is empty.
    std::unique_ptr<QLockFile> held = changeLock();
    if (name.isEmpty())
        return QStringLiteral("Введите имя ключа.");
    return change([&](QList<KeyRecord> &keys) {
        // Removes the first record with that name; others sharing it stay.
        for (int i = 0; i < keys.size(); ++i) {
            if (keys.at(i).name == name) {
                keys.removeAt(i);
                return QString();
            }
        }
        return NotInstalled;
    }, std::move(held));
}

// Index and name must both fit, which tells apart keys of the same name and refuses a position
// that has shifted since the list was read.
QString Personalization::removeClientKeyAt(int index, const QString &name)
{
    return change([&](QList<KeyRecord> &keys) {
        // The list the page showed may be out of date: only the entry it showed goes.
        if (index < 0 || index >= keys.size() || keys.at(index).name != name)
            return NotInstalled;
        keys.removeAt(index);
        return QString();
    });
}

// Clears the flags but keeps the keys installed. If none was flagged, change() sees the same text
// and writes nothing.
QString Personalization::removeLockKey()
{
    return change([](QList<KeyRecord> &keys) {
        for (KeyRecord &record : keys)
            record.lock = false;
        return QString();
    });
}

// The name stays empty when no key is flagged.
QString Personalization::getLockKey()
{
    QString name;
    getLockKeys(name);
    return name;
}
