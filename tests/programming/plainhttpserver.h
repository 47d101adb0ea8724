/*
 * Answers HTTP requests from the table in `bodies` and notes each requested path, found or not, in
 * `paths`. A test fills the table, calls listen() and builds its URLs from base(), which needs the
 * port that listen() chose. Each connection gets one answer and is then closed.
 */
#pragma once

#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>

// A plain HTTP server on a loopback address: GET of a known path answers 200 with its
// body, anything else 404. It counts the connections it took.
class PlainHttpServer : public QTcpServer
{
public:
    explicit PlainHttpServer(QObject *parent = nullptr) : QTcpServer(parent)
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                ++connections;
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

    QString base() const { return QStringLiteral("http://%1:%2").arg(serverAddress().toString()).arg(serverPort()); }

    QHash<QString, QByteArray> bodies;
    QStringList paths;
    int connections = 0;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &pending = m_pending[socket];
        pending += socket->readAll();
        // A request can arrive in pieces: they gather per socket until the blank line that ends
        // the headers.
        if (!pending.contains("\r\n\r\n"))
            return;
        const QList<QByteArray> line = pending.left(pending.indexOf("\r\n")).split(' ');
        pending.clear();
        const QString path = QString::fromLatin1(line.value(1));
        paths.append(path);
        // Looked up apart from the body, so a known path with an empty body still answers 200.
        const bool found = bodies.contains(path);
        const QByteArray body = found ? bodies.value(path) : QByteArray("not here");
        socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n")
                      + QByteArray("Content-Length: ") + QByteArray::number(body.size())
                      + "\r\nConnection: close\r\n\r\n" + body);
        // Closes only after the bytes written above have gone out.
        socket->disconnectFromHost();
    }

    QHash<QTcpSocket *, QByteArray> m_pending;
};
