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
#include <QSaveFile>
#include <QStorageInfo>
#include <QUuid>

const char *const Personalization::SettingsOrganization = "vi34v8i0-v9o3-4da8-9580-75d18av616i1";
const char *const Personalization::PasswordEntry = "pwd";

namespace {
const QString NoRights = QStringLiteral("Недостаточно прав для редактирования.");
const QString NoSpace = QStringLiteral("Недостаточно места на диске для сохранения ключей.");
const QString NotInstalled = QStringLiteral("Ключ с таким именем не установлен.");

// Why a file could not be written, in the user's terms: a full disk is no rights problem.
QString writeFailure(const QFileDevice &file, qint64 needed)
{
    if (file.error() == QFileDevice::ResourceError)
        return NoSpace;
    const QStorageInfo storage(QFileInfo(file.fileName()).absolutePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed)
        return NoSpace;
    return NoRights;
}

void log(const QString &text)
{
    writeLog(appLog, text, 0);
}

// The cipher that guards the container password in the settings.
void setPasswordKey(QCryptoAnubis &cipher)
{
    cipher.setKey(QByteArray("0d6a9e3c7b15f2a48e9c0b3d6f7a1e24").left(16));
}

std::unique_ptr<QSettings> passwordSettings()
{
    return SystemSettings::open(QString::fromLatin1(Personalization::SettingsOrganization));
}
} // namespace

Personalization::Personalization(QObject *parent) : QObject(parent) { }

QString Personalization::containerPath()
{
    return QDir::currentPath() + QDir::separator() + QStringLiteral("keystorage.bin");
}

QByteArray Personalization::getContainerPassword(bool create, bool *ok)
{
    log(QStringLiteral("getContainerPassword"));
    if (ok)
        *ok = true;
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

void Personalization::loadKeyContainer()
{
    log(QStringLiteral("loadKeyContainer"));
    m_problem = ContainerReadable;
    m_problemDetail.clear();
    QFile file(containerPath());
    if (!file.exists()) {
        log(QStringLiteral("Error open keystorage. %1").arg(QStringLiteral("no file")));
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Error open keystorage. %1").arg(file.errorString()));
        m_problem = ContainerUnopenable;
        m_problemDetail = file.errorString();
        return;
    }
    log(QStringLiteral("Open keystorage succesfully"));
    const QByteArray content = file.readAll();
    if (content.isEmpty())
        return;
    bool ok = false;
    const QByteArray password = getContainerPassword(false, &ok);
    if (!ok) {
        m_problem = PasswordMissing;
        return;
    }
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QJsonDocument document = QJsonDocument::fromJson(cipher.decrypt(content));
    if (!document.isArray()) {
        log(QStringLiteral("Error read keystorage"));
        m_problem = ContainerDamaged;
        return;
    }
    log(QStringLiteral("Read keystorage succesfully"));
    const QJsonArray records = document.array();
    for (const QJsonValue &value : records) {
        const QJsonObject object = value.toObject();
        if (!object.isEmpty())
            m_keys.append(KeyRecord::fromJson(object));
    }
}

bool Personalization::saveKeyContainer(QString *why)
{
    log(QStringLiteral("saveKeyContainer"));
    const QString path = containerPath();
    if (m_problem != ContainerReadable) {
        // Callers ask unreadable() first; this keeps the file whatever asks.
        if (why)
            *why = unreadable();
        return false;
    }
    QJsonArray records;
    for (const KeyRecord &record : qAsConst(m_keys))
        records.append(record.toJson());
    const QByteArray text = QJsonDocument(records).toJson(QJsonDocument::Compact);

    // The old container stays whole until the new one is.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        log(QStringLiteral("Error save keystorage. %1").arg(file.errorString()));
        if (why)
            *why = writeFailure(file, text.size() + 64);
        return false;
    }
    log(QStringLiteral("Open for save keystorage succesfully"));
    // A password is made only for a container that holds nothing yet.
    bool ok = false;
    const QByteArray password = getContainerPassword(QFileInfo(path).size() == 0, &ok);
    if (!ok) {
        file.cancelWriting();
        if (why)
            *why = NoRights;
        return false;
    }
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QByteArray envelope = cipher.encrypt(text);
    // Qt 6.4's commit() misses a failure of its own final flush, so flush first.
    if (!writeWhole(file, envelope) || !file.commit()) {
        log(QStringLiteral("Error write keystorage. %1").arg(file.errorString()));
        if (why)
            *why = writeFailure(file, envelope.size());
        file.cancelWriting();
        return false;
    }
    return true;
}

QString Personalization::canWriteKeyContainer() const
{
    QFile file(containerPath());
    if (file.open(QIODevice::ReadWrite))
        return QString();
    return writeFailure(file, 4096);
}

QString Personalization::unreadable()
{
    if (m_keys.isEmpty())
        loadKeyContainer();
    QString why;
    switch (m_problem) {
    case ContainerReadable:
        return QString();
    case ContainerDamaged:
        why = QStringLiteral("файл повреждён или не подходит к паролю в системных настройках");
        break;
    case PasswordMissing:
        why = QStringLiteral("пароль к нему не найден в системных настройках");
        break;
    case ContainerUnopenable:
        why = m_problemDetail;
        break;
    }
    return QStringLiteral("Файл ключей %1 не читается: %2. Ничего не изменено.").arg(containerPath(), why);
}

QString Personalization::freeBackupPath() const
{
    const QString base = containerPath() + QStringLiteral(".bak");
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = base + QString::number(n);
    return path;
}

QVariantMap Personalization::containerState()
{
    if (m_keys.isEmpty())
        loadKeyContainer();
    return { { QStringLiteral("problem"), int(m_problem) },
             { QStringLiteral("path"), containerPath() },
             { QStringLiteral("detail"), m_problemDetail },
             { QStringLiteral("backup"), freeBackupPath() } };
}

QString Personalization::setContainerAside()
{
    if (unreadable().isEmpty())
        return QString();
    const QString backup = freeBackupPath();
    QFile file(containerPath());
    if (!file.rename(backup)) {
        log(QStringLiteral("Error save keystorage. %1").arg(file.errorString()));
        return QStringLiteral("Не удалось переименовать файл ключей %1 в %2: %3.")
                .arg(containerPath(), backup, file.errorString());
    }
    log(QStringLiteral("Unreadable keystorage kept as %1").arg(backup));
    resetCache();
    m_problem = ContainerReadable;
    m_problemDetail.clear();
    return QString();
}

void Personalization::resetCache()
{
    m_password.clear();
    m_hasPassword = false;
    m_keys.clear();
    m_index.clear();
    m_lockKey = KeyRecord();
}

bool Personalization::clearLockKey(QString *why)
{
    m_lockKey = KeyRecord();
    if (m_keys.isEmpty())
        loadKeyContainer();
    for (KeyRecord &record : m_keys)
        record.lock = false;
    return saveKeyContainer(why);
}

QPair<quint64, quint64> Personalization::getLockKeys(QString &name)
{
    log(QStringLiteral("getLockKeys(string)"));
    if (m_lockKey.id == 0) {
        if (m_keys.isEmpty())
            loadKeyContainer();
        for (const KeyRecord &record : qAsConst(m_keys)) {
            if (record.lock) {
                m_lockKey = record;
                break;
            }
        }
    }
    if (m_lockKey.id == 0)
        return { 0, 0 };
    name = m_lockKey.name;
    return { m_lockKey.id, m_lockKey.key };
}

QMap<quint64, quint64> Personalization::getLockKeys()
{
    if (!m_index.isEmpty())
        return m_index;
    log(QStringLiteral("getLockKeys()"));
    if (m_keys.isEmpty())
        loadKeyContainer();
    for (const KeyRecord &record : qAsConst(m_keys))
        m_index.insert(record.id, record.key);
    return m_index;
}

QString Personalization::installClientKey(const QString &path, const QString &password, bool lock)
{
    if (const QString why = canWriteKeyContainer(); !why.isEmpty())
        return why;
    if (const QString why = unreadable(); !why.isEmpty())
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
        bool readable = false;
        object.value(field).toString().toULongLong(&readable, 16);
        if (!readable)
            return QStringLiteral("%1. Файл ключа поврежден: ключ или его номер не читается.").arg(failed);
    }

    if (m_keys.isEmpty())
        loadKeyContainer();
    const quint64 id = KeyRecord::hexValue(object.value(QLatin1String("id")));
    bool matched = false;
    for (KeyRecord &record : m_keys) {
        if (lock)
            record.lock = false;
        if (record.id == id && !matched) {
            matched = true;
            if (!lock)
                return QStringLiteral("Ключ персонализации уже был установлен.");
            record.lock = true;
        }
    }
    if (lock)
        object.insert(QStringLiteral("lock"), true);
    if (!matched)
        m_keys.append(KeyRecord::fromJson(object));

    QString why;
    const bool saved = saveKeyContainer(&why);
    m_index.clear();
    m_lockKey = KeyRecord();
    if (!saved) {
        // What is kept in memory follows the file, which still holds the old keys.
        resetCache();
        return why;
    }
    return QString();
}

QString Personalization::getInstallClientKey()
{
    return installedKeys().join(QStringLiteral(", "));
}

QStringList Personalization::installedKeys()
{
    if (m_keys.isEmpty())
        loadKeyContainer();
    QStringList names;
    for (const KeyRecord &record : qAsConst(m_keys))
        names.append(record.name);
    return names;
}

QString Personalization::removeAt(int index)
{
    m_keys.removeAt(index);
    QString why;
    const bool saved = saveKeyContainer(&why);
    m_index.clear();
    if (!saved) {
        resetCache();
        return why;
    }
    return QString();
}

QString Personalization::removeClientKey(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Введите имя ключа.");
    if (const QString why = canWriteKeyContainer(); !why.isEmpty())
        return why;
    m_lockKey = KeyRecord();
    if (const QString why = unreadable(); !why.isEmpty())
        return why;
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i).name == name)
            return removeAt(i);
    }
    return NotInstalled;
}

QString Personalization::removeClientKeyAt(int index, const QString &name)
{
    if (const QString why = canWriteKeyContainer(); !why.isEmpty())
        return why;
    m_lockKey = KeyRecord();
    if (const QString why = unreadable(); !why.isEmpty())
        return why;
    // The list the page showed may be out of date: only the entry it showed goes.
    if (index < 0 || index >= m_keys.size() || m_keys.at(index).name != name)
        return NotInstalled;
    return removeAt(index);
}

QString Personalization::removeLockKey()
{
    if (const QString why = canWriteKeyContainer(); !why.isEmpty())
        return why;
    if (const QString why = unreadable(); !why.isEmpty())
        return why;
    QString name;
    if (getLockKeys(name).first == 0)
        return QString();
    QString why;
    const bool saved = clearLockKey(&why);
    resetCache();
    return saved ? QString() : why;
}

QString Personalization::getLockKey()
{
    QString name;
    getLockKeys(name);
    return name;
}
