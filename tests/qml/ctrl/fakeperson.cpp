/*
 * Holds client keys in a list and a single lock key beside it; installs and removals answer with
 * an empty string on success and a message on failure. installedKeys() joins the two, client keys
 * first, and removal by index counts in that order. While the problem is nonzero installs fail;
 * setContainerAside() zeroes it and leaves the store empty.
 */
#include "fakeperson.h"

#include <QFileInfo>

namespace {
const QString ContainerPath = QStringLiteral("/keys/keystorage.bin");
}

QString FakePerson::unreadable() const
{
    return m_problem == 0 ? QString() : QStringLiteral("Файл ключей %1 не читается").arg(ContainerPath);
}

QString FakePerson::installClientKey(const QString &path, const QString &password, bool lock)
{
    if (m_problem != 0)
        return unreadable();
    if (password != QLatin1String("secret"))
        return QStringLiteral("Неверный пароль ключа");
    // Only the last suffix goes: "/tmp/a.b.key" installs as "a.b".
    const QString name = QFileInfo(path).completeBaseName();
    // A new lock key replaces the old one; a client key already listed is not added twice, yet
    // still succeeds.
    if (lock)
        m_lockKey = name;
    else if (!m_clientKeys.contains(name))
        m_clientKeys << name;
    return QString();
}

QString FakePerson::getInstallClientKey() const
{
    return installedKeys().join(QStringLiteral(", "));
}

QStringList FakePerson::installedKeys() const
{
    QStringList names = m_clientKeys;
    if (!m_lockKey.isEmpty())
        names << m_lockKey;
    return names;
}

QString FakePerson::removeClientKey(const QString &name)
{
    if (!m_clientKeys.removeOne(name))
        return QStringLiteral("Ключ %1 не найден").arg(name);
    return QString();
}

QString FakePerson::removeClientKeyAt(int index, const QString &name)
{
    const QStringList names = installedKeys();
    // Index and name must agree, so a stale row removes nothing: with client keys a, b and lock
    // key c, (2, "c") clears the lock key, but (1, "c") fails.
    if (index < 0 || index >= names.size() || names.at(index) != name)
        return QStringLiteral("Ключ %1 не найден").arg(name);
    if (index < m_clientKeys.size())
        m_clientKeys.removeAt(index);
    else
        m_lockKey.clear();
    return QString();
}

QString FakePerson::removeLockKey()
{
    if (m_lockKey.isEmpty())
        return QStringLiteral("Ключ блокировки не установлен");
    m_lockKey.clear();
    return QString();
}

QVariantMap FakePerson::containerState() const
{
    return { { QStringLiteral("problem"), m_problem },
             { QStringLiteral("path"), ContainerPath },
             { QStringLiteral("detail"), m_detail },
             { QStringLiteral("backup"), ContainerPath + QStringLiteral(".bak2") } };
}

QString FakePerson::setContainerAside()
{
    ++m_asides;
    m_problem = 0;
    m_clientKeys.clear();
    m_lockKey.clear();
    return QString();
}

void FakePerson::reset(const QStringList &clientKeys, const QString &lockKey)
{
    m_clientKeys = clientKeys;
    m_lockKey = lockKey;
    m_problem = 0;
    m_detail.clear();
    m_asides = 0;
}

void FakePerson::setProblem(int problem, const QString &detail)
{
    m_problem = problem;
    m_detail = detail;
    // The keys held are dropped here, so zeroing the problem later does not bring them back.
    m_clientKeys.clear();
    m_lockKey.clear();
}

void FakePerson::takeContainer()
{
    Q_EMIT containerTaken();
}
