#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantMap>

// The key store as the settings page calls it, without a key container on disk.
// A key file installs when its password is "secret"; its name is the file's base name.
class FakePerson : public QObject
{
    Q_OBJECT
    // How many times the page set an unreadable key file aside (the user's yes).
    Q_PROPERTY(int asides MEMBER m_asides)
    // No other copy holds this store: a take is had at once.
    Q_PROPERTY(bool waiting READ waiting NOTIFY waitingChanged)
public:
    using QObject::QObject;

    Q_INVOKABLE QString installClientKey(const QString &path, const QString &password, bool lock);
    Q_INVOKABLE QString getInstallClientKey() const;
    Q_INVOKABLE QString getLockKey() const { return m_lockKey; }
    Q_INVOKABLE QString removeClientKey(const QString &name);
    Q_INVOKABLE QString removeLockKey();
    Q_INVOKABLE QVariantMap containerState() const;
    Q_INVOKABLE QString setContainerAside();
    Q_INVOKABLE QStringList installedKeys() const;
    Q_INVOKABLE QString removeClientKeyAt(int index, const QString &name);
    Q_INVOKABLE void takeContainer();
    Q_INVOKABLE void releaseContainer() { }
    bool waiting() const { return false; }

    // What the test asks the store to hold before the page opens.
    Q_INVOKABLE void reset(const QStringList &clientKeys, const QString &lockKey);
    // A key file that does not read (Personalization::ContainerProblem), until it is set aside.
    Q_INVOKABLE void setProblem(int problem, const QString &detail = QString());

Q_SIGNALS:
    void waitingChanged();
    void containerTaken();
    void containerRefused(const QString &text);

private:
    QString unreadable() const;

    QStringList m_clientKeys;
    QString m_lockKey;
    int m_problem = 0;
    QString m_detail;
    int m_asides = 0;
};
