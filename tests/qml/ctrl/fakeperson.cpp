#include "fakeperson.h"

#include <QFileInfo>

QString FakePerson::installClientKey(const QString &path, const QString &password, bool lock)
{
    if (password != QLatin1String("secret"))
        return QStringLiteral("Неверный пароль ключа");
    const QString name = QFileInfo(path).completeBaseName();
    if (lock)
        m_lockKey = name;
    else if (!m_clientKeys.contains(name))
        m_clientKeys << name;
    return QString();
}

QString FakePerson::getInstallClientKey() const
{
    QStringList names = m_clientKeys;
    if (!m_lockKey.isEmpty())
        names << m_lockKey;
    return names.join(QStringLiteral(", "));
}

QString FakePerson::removeClientKey(const QString &name)
{
    if (!m_clientKeys.removeOne(name))
        return QStringLiteral("Ключ %1 не найден").arg(name);
    return QString();
}

QString FakePerson::removeLockKey()
{
    if (m_lockKey.isEmpty())
        return QStringLiteral("Ключ блокировки не установлен");
    m_lockKey.clear();
    return QString();
}

void FakePerson::reset(const QStringList &clientKeys, const QString &lockKey)
{
    m_clientKeys = clientKeys;
    m_lockKey = lockKey;
}
