#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// Another copy of the program on a key container of the test's own (the keystorecopy
// helper): while it runs, the container's folder is the current one, as the program's own
// folder is, and the machine-wide settings live in a folder of the test's own too, so the
// window's PERSON and the copy share one container.
class KeyStorePeer : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    ~KeyStorePeer() override;

    Q_INVOKABLE bool start();
    // One command of the copy and its answer (see keystorecopy.cpp).
    Q_INVOKABLE QString ask(const QString &command);
    // A key file in the folder, with the password "secret"; its path.
    Q_INVOKABLE QString makeKey(const QString &id, const QString &name);
    // How long a change waits for the other copy.
    Q_INVOKABLE void setLockWait(int ms);
    Q_INVOKABLE void stop();

private:
    QProcess m_copy;
    std::unique_ptr<QTemporaryDir> m_folder;
    std::unique_ptr<QTemporaryDir> m_system;
    QString m_savedCurrent;
    int m_savedWait = -1;
};
