#pragma once

#include "keyrecord.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <memory>

class QLockFile;
class QTimer;

// The user's personalization keys (context property PERSON). The keys live enciphered in
// "keystorage.bin" in the current directory; the container's password lives in the
// machine-wide settings, so every user of the computer, and every copy of the program,
// opens the same container. Nothing of it is kept between calls: each reads the file
// afresh, and each change is made under a lock of the file, on what the file holds then.
class Personalization : public QObject
{
    Q_OBJECT
    // takeContainer() waits while another copy of the program changes the container.
    Q_PROPERTY(bool waiting READ isWaiting NOTIFY waitingChanged)
public:
    // Why the container cannot be read. Readable also when there is none yet.
    enum ContainerProblem { ContainerReadable = 0, ContainerDamaged = 1, PasswordMissing = 2, ContainerUnopenable = 3 };
    Q_ENUM(ContainerProblem)

    explicit Personalization(QObject *parent = nullptr);
    ~Personalization() override;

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

    // Takes the container for the next change without blocking: a change otherwise waits
    // for another copy's change to end, up to lockWait, and nothing answers meanwhile.
    // containerTaken() tells that the container is ours (the next change then waits for
    // nothing), containerRefused(text) that it is not within lockWait or cannot be; when
    // the answer is known at once, it comes inside this call.
    Q_INVOKABLE void takeContainer();
    // Ends a wait without a signal, or gives back a container taken and not changed.
    Q_INVOKABLE void releaseContainer();
    bool isWaiting() const;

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

Q_SIGNALS:
    void waitingChanged();
    void containerTaken();
    void containerRefused(const QString &text);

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
    // `lock` is the one changeLock() gave, when the change took it itself.
    QString change(const std::function<QString(QList<KeyRecord> &)> &apply,
                   std::unique_ptr<QLockFile> lock = nullptr);
    // The lock for one change: the container taken before, or a new lock not yet held.
    std::unique_ptr<QLockFile> changeLock();
    // Waits its turn for the lock, unless held already; "" once held, else the text for the user.
    static QString lockContainer(QLockFile &lock);
    // Why the lock was not had, for the user.
    static QString lockFailure(const QLockFile &lock);
    void tryTake();
    void endWait();
    void setWaiting(bool waiting);
    static QString lockPath();
    QString freeBackupPath() const;
    static int lockIndex(const QList<KeyRecord> &keys);

    QByteArray m_password;
    bool m_hasPassword = false;
    // The container taken for the next change, and the wait for it.
    std::unique_ptr<QLockFile> m_taken;
    std::unique_ptr<QLockFile> m_wanted;
    QTimer *m_retry;
    QTimer *m_giveBack;
    QDeadlineTimer m_waitEnd;
    bool m_waiting = false;
};
