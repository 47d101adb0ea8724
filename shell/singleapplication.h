#pragma once

#include <QApplication>

class QLocalServer;
class QLockFile;

// One running instance per user and program: a lock file decides who runs, a local
// socket carries messages from later starts to the running one.
class SingleApplication : public QApplication
{
    Q_OBJECT
public:
    SingleApplication(int &argc, char **argv);
    ~SingleApplication() override;

    bool isRunning() const;
    // True only when the running instance acknowledged the message within timeoutMs.
    bool sendMessage(const QString &message, int timeoutMs = 5000);
    QString id() const { return m_id; }

Q_SIGNALS:
    void messageReceived(const QString &message);

private:
    void onNewConnection();

    QString m_id;
    QLockFile *m_lock = nullptr;
    QLocalServer *m_server = nullptr;
    bool m_running = false;
};
