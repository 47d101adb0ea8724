#pragma once

#include <QObject>
#include <QStringList>

// The key store as the settings page calls it, without a key container on disk.
// A key file installs when its password is "secret"; its name is the file's base name.
class FakePerson : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

    Q_INVOKABLE QString installClientKey(const QString &path, const QString &password, bool lock);
    Q_INVOKABLE QString getInstallClientKey() const;
    Q_INVOKABLE QString getLockKey() const { return m_lockKey; }
    Q_INVOKABLE QString removeClientKey(const QString &name);
    Q_INVOKABLE QString removeLockKey();

    // What the test asks the store to hold before the page opens.
    Q_INVOKABLE void reset(const QStringList &clientKeys, const QString &lockKey);

private:
    QStringList m_clientKeys;
    QString m_lockKey;
};
