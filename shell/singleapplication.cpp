#include "singleapplication.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {
constexpr char AckByte = '\x06';

// The instance identity follows the program file and the user. The lock file and the
// socket live in the temporary folder, which users may share (/tmp): the user's id in
// their names keeps one user's copy from refusing another user's start.
QString instanceId(const QString &appPath)
{
    const QByteArray hash =
        QCryptographicHash::hash(appPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(12);
    QString id = QStringLiteral("quorvel-si-") + QString::fromLatin1(hash);
#ifdef Q_OS_UNIX
    id += QLatin1Char('-') + QString::number(::getuid());
#endif
    return id;
}

QString socketName(const QString &id)
{
    return QDir(QDir::tempPath()).filePath(id + QStringLiteral(".sock"));
}
} // namespace

SingleApplication::SingleApplication(int &argc, char **argv)
    : QApplication(argc, argv)
{
    m_id = instanceId(QCoreApplication::applicationFilePath());
    m_lock = new QLockFile(QDir(QDir::tempPath()).filePath(m_id + QStringLiteral(".lock")));
    // A lock left by a crashed instance names a dead process; QLockFile removes it.
    m_lock->setStaleLockTime(0);
    if (!m_lock->tryLock(100)) {
        m_running = true;
        return;
    }

    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QLocalServer::removeServer(socketName(m_id));
    m_server->listen(socketName(m_id));
    connect(m_server, &QLocalServer::newConnection, this, &SingleApplication::onNewConnection);
}

SingleApplication::~SingleApplication()
{
    delete m_server;
    m_server = nullptr;
    delete m_lock;
}

bool SingleApplication::isRunning() const
{
    return m_running;
}

bool SingleApplication::sendMessage(const QString &message, int timeoutMs)
{
    if (!m_running)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(socketName(m_id));
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return false;

    QByteArray frame;
    QDataStream out(&frame, QIODevice::WriteOnly);
    out << message;
    socket.write(frame);
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime())))
            return false;
    }
    char ack = 0;
    return socket.getChar(&ack) && ack == AckByte;
}

void SingleApplication::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // A message is one QDataStream string; wait until it is whole.
            QDataStream in(socket);
            in.startTransaction();
            QString message;
            in >> message;
            if (!in.commitTransaction())
                return;
            socket->putChar(AckByte);
            socket->flush();
            Q_EMIT messageReceived(message);
        });
    }
}
