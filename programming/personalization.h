#pragma once

#include "keyrecord.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>

// The user's personalization keys (context property PERSON). The keys live enciphered in
// "keystorage.bin" in the current directory; the container's password lives in the
// machine-wide settings, so every user of the computer opens the same container.
class Personalization : public QObject
{
    Q_OBJECT
public:
    explicit Personalization(QObject *parent = nullptr);

    // Each gives "" on success or the text to show the user.
    Q_INVOKABLE QString installClientKey(const QString &path, const QString &password, bool lock);
    Q_INVOKABLE QString getInstallClientKey();
    Q_INVOKABLE QString removeClientKey(const QString &name);
    Q_INVOKABLE QString removeLockKey();
    Q_INVOKABLE QString getLockKey();

    // Identifier -> key over every installed record: the answers to controllers' challenges.
    QMap<quint64, quint64> getLockKeys();
    // {identifier, key} of the lock key and its name through the argument; {0, 0} and the
    // name untouched when there is none.
    QPair<quint64, quint64> getLockKeys(QString &name);

    static QString containerPath();
    static const char *const SettingsOrganization;
    static const char *const PasswordEntry;

private:
    // Fails when a new password cannot be stored, for a container enciphered under a
    // password nobody remembers could never be opened again.
    QByteArray getContainerPassword(bool *ok = nullptr);
    void loadKeyContainer();
    bool saveKeyContainer();
    bool canWriteKeyContainer() const;
    void resetCache();
    bool clearLockKey();

    QByteArray m_password;
    bool m_hasPassword = false;
    QList<KeyRecord> m_keys;
    QMap<quint64, quint64> m_index;
    KeyRecord m_lockKey;
    // The file held bytes that did not read as a container: they are kept aside before
    // the next save replaces them.
    bool m_containerDamaged = false;
};
