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
#include <QUuid>

const char *const Personalization::SettingsOrganization = "vi34v8i0-v9o3-4da8-9580-75d18av616i1";
const char *const Personalization::PasswordEntry = "pwd";

namespace {
const QString NoRights = QStringLiteral("Недостаточно прав для редактирования.");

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

QByteArray Personalization::getContainerPassword(bool *ok)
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
    m_containerDamaged = false;
    QFile file(containerPath());
    QByteArray text;
    bool hasContent = false;
    if (file.open(QIODevice::ReadOnly)) {
        log(QStringLiteral("Open keystorage succesfully"));
        const QByteArray content = file.readAll();
        if (!content.isEmpty()) {
            hasContent = true;
            bool ok = false;
            const QByteArray password = getContainerPassword(&ok);
            if (ok) {
                QCryptoAnubis cipher;
                cipher.setKey(QString::fromUtf8(password));
                text = cipher.decrypt(content);
                log(QStringLiteral("Read keystorage succesfully"));
            }
        }
    } else {
        log(QStringLiteral("Error open keystorage. %1").arg(file.errorString()));
    }

    const QJsonDocument document = QJsonDocument::fromJson(text);
    if (hasContent && !document.isArray())
        m_containerDamaged = true;
    const QJsonArray records = document.array();
    for (const QJsonValue &value : records) {
        const QJsonObject object = value.toObject();
        if (!object.isEmpty())
            m_keys.append(KeyRecord::fromJson(object));
    }
}

bool Personalization::saveKeyContainer()
{
    log(QStringLiteral("saveKeyContainer"));
    QJsonArray records;
    for (const KeyRecord &record : qAsConst(m_keys))
        records.append(record.toJson());
    const QByteArray text = QJsonDocument(records).toJson(QJsonDocument::Compact);

    const QString path = containerPath();
    // The old container stays whole until the new one is.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        log(QStringLiteral("Error save keystorage. %1").arg(file.errorString()));
        return false;
    }
    log(QStringLiteral("Open for save keystorage succesfully"));
    bool ok = false;
    const QByteArray password = getContainerPassword(&ok);
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (m_containerDamaged) {
        const QString backup = path + QStringLiteral(".bak");
        QFile::remove(backup);
        QFile original(path);
        if (!original.copy(backup)) {
            log(QStringLiteral("Error save keystorage. %1").arg(original.errorString()));
            file.cancelWriting();
            return false;
        }
    }
    QCryptoAnubis cipher;
    cipher.setKey(QString::fromUtf8(password));
    const QByteArray envelope = cipher.encrypt(text);
    // Qt 6.4's commit() misses a failure of its own final flush, so flush first.
    if (!writeWhole(file, envelope) || !file.commit()) {
        log(QStringLiteral("Error write keystorage. %1").arg(file.errorString()));
        file.cancelWriting();
        return false;
    }
    m_containerDamaged = false;
    return true;
}

bool Personalization::canWriteKeyContainer() const
{
    QFile file(containerPath());
    const bool ok = file.open(QIODevice::ReadWrite);
    file.close();
    return ok;
}

void Personalization::resetCache()
{
    m_password.clear();
    m_hasPassword = false;
    m_keys.clear();
    m_index.clear();
    m_lockKey = KeyRecord();
}

bool Personalization::clearLockKey()
{
    m_lockKey = KeyRecord();
    if (m_keys.isEmpty())
        loadKeyContainer();
    for (KeyRecord &record : m_keys)
        record.lock = false;
    return saveKeyContainer();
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
    if (!canWriteKeyContainer())
        return NoRights;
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

    const bool saved = saveKeyContainer();
    m_index.clear();
    m_lockKey = KeyRecord();
    if (!saved) {
        // What is kept in memory follows the file, which still holds the old keys.
        resetCache();
        return NoRights;
    }
    return QString();
}

QString Personalization::getInstallClientKey()
{
    if (m_keys.isEmpty())
        loadKeyContainer();
    QStringList names;
    for (const KeyRecord &record : qAsConst(m_keys))
        names.append(record.name);
    return names.join(QStringLiteral(", "));
}

QString Personalization::removeClientKey(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("Введите имя ключа.");
    if (!canWriteKeyContainer())
        return NoRights;
    m_lockKey = KeyRecord();
    if (m_keys.isEmpty())
        loadKeyContainer();
    for (int i = 0; i < m_keys.size(); ++i) {
        if (m_keys.at(i).name != name)
            continue;
        m_keys.removeAt(i);
        const bool saved = saveKeyContainer();
        m_index.clear();
        if (!saved) {
            resetCache();
            return NoRights;
        }
        return QString();
    }
    return QStringLiteral("Ключ с таким именем не установлен.");
}

QString Personalization::removeLockKey()
{
    if (!canWriteKeyContainer())
        return NoRights;
    QString name;
    if (getLockKeys(name).first == 0)
        return QString();
    const bool saved = clearLockKey();
    resetCache();
    return saved ? QString() : NoRights;
}

QString Personalization::getLockKey()
{
    QString name;
    getLockKeys(name);
    return name;
}
