#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// One POST of a settings page's command to a controller's /control, over a connection of
// its own that asks the controller to close it after its answer. The answer is read as the
// controller sends it, so that bytes that are no HTTP are told from a connection closed
// without a word (the network access manager reports both as a closed connection).
// It ends once, within its limits, by `finished`: the HTTP status and its text when the
// controller answered in HTTP, else status 0, an empty text and why no answer came.
class ControlExchange : public QObject
{
    Q_OBJECT
public:
    // `port` is the device's HTTP port, 80; tests give another.
    ControlExchange(const QString &address, const QByteArray &authorization, const QByteArray &body, int idleMs,
                    int totalMs, QObject *parent = nullptr, quint16 port = 80);
    ~ControlExchange() override;

    void start();
    // Ends at once, and `finished` is not emitted.
    void abort();

Q_SIGNALS:
    void finished(int status, const QString &statusText, const QString &reason, const QByteArray &answer);

private:
    void send();
    void take();
    // Reads the answer so far; true once it is complete.
    bool parse();
    void closed();
    void socketError();
    void end(int status, QString statusText, const QString &reason);
    void fail(const QString &reason) { end(0, QString(), reason); }

    QString m_address;
    quint16 m_port;
    QByteArray m_request;
    QTcpSocket *m_socket;
    QTimer *m_idle;
    QTimer *m_total;
    int m_idleMs;
    int m_totalMs;
    QByteArray m_answer;
    // The status line read so far (0: none yet), and where the body begins (-1: the
    // header has not ended).
    int m_status = 0;
    QString m_statusText;
    qsizetype m_bodyAt = -1;
    qint64 m_length = -1;
    bool m_chunked = false;
    bool m_connected = false;
    bool m_done = false;
};
