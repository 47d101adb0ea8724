#pragma once

#include "keyrecord.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class QLockFile;

// The user's personalization keys (context property PERSON). The keys live enciphered in
// "keystorage.bin" in the current directory; the container's password lives in the
// machine-wide settings, so every user of the computer, and every copy of the program,
// opens the same container. Nothing of it is kept between calls: each reads the file
// afresh, and each change is made under a lock of the file, on what the file holds then.
class Personalization : public QObject
{
    Q_OBJECT
public:
    // Why the container cannot be read. Readable also when there is none yet.
    enum ContainerProblem { ContainerReadable = 0, ContainerDamaged = 1, PasswordMissing = 2, ContainerUnopenable = 3 };
    Q_ENUM(ContainerProblem)

    explicit Personalization(QObject *parent = nullptr);

    // Each gives "" on success or the text to show the user.
    Q_INVOKABLE QString installClientKey(const QString &path, const QString &password, bool lock);
    Q_INVOKABLE QString getInstallClientKey();
    Q_INVOKABLE QString removeClientKey(const QString &name);
    Q_INVOKABLE QString removeLockKey();
    Q_INVOKABLE QString getLockKey();

    // {"problem": ContainerProblem, "path": the container, "detail": the system's words when
    // it cannot be opened, "backup": where setContainerAside would keep it}.
    Q_INVOKABLE QVariantMap containerState();
    // The user's yes to a new container: an unreadable one is kept under a backup name no
    // earlier backup has, and the next installation starts a new one. "" on success.
    Q_INVOKABLE QString setContainerAside();
    // The names of the installed keys in list order, empty ones included.
    Q_INVOKABLE QStringList installedKeys();
    // Removes the key at `index` of installedKeys(), when it is still named `name`.
    Q_INVOKABLE QString removeClientKeyAt(int index, const QString &name);

    // Identifier -> key over every installed record: the answers to controllers' challenges.
    QMap<quint64, quint64> getLockKeys();
    // {identifier, key} of the lock key and its name through the argument; {0, 0} and the
    // name untouched when there is none.
    QPair<quint64, quint64> getLockKeys(QString &name);

    static QString containerPath();
    static const char *const SettingsOrganization;
    static const char *const PasswordEntry;
    // How long a change waits for another copy's change of the container to end.
    static int lockWait;

private:
    // What the container holds now, or why it cannot be read.
    struct Content
    {
        QList<KeyRecord> keys;
        ContainerProblem problem = ContainerReadable;
        QString detail;
    };

    // Makes a new password only when `create` is set: a container enciphered under a
    // password nobody remembers could never be opened again. Fails when there is none, or
    // when a new one cannot be stored.
    QByteArray getContainerPassword(bool create, bool *ok = nullptr);
    Content loadKeyContainer();
    // On failure `why` gets the text for the user.
    bool saveKeyContainer(const QList<KeyRecord> &keys, QString *why);
    // "" when the container can be written, else the text for the user.
    QString canWriteKeyContainer() const;
    // The text for the user about a container that does not read.
    static QString unreadable(const Content &content);
    // One change: under the lock, on the container as it is then. `apply` changes the keys
    // and gives "" to have them written, or the text for the user to leave the file as it is.
    QString change(const std::function<QString(QList<KeyRecord> &)> &apply);
    // Waits its turn for the lock; "" once held, else the text for the user.
    static QString lockContainer(QLockFile &lock);
    static QString lockPath();
    QString freeBackupPath() const;
    static int lockIndex(const QList<KeyRecord> &keys);

    QByteArray m_password;
    bool m_hasPassword = false;
};
