#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

// One HTTP request to a controller (a settings page's command to /control, the pairing,
// the firmware upload), over a connection of its own that asks the controller to close it
// after its answer. The answer is read as the controller sends it, so that bytes that are
// no HTTP are told from a connection closed without a word (the network access manager
// reports both as a closed connection).
// It ends once, within its limits, by `finished`: the HTTP status and its text when the
// controller answered in HTTP (a command to /control: once its status is heard; any other
// request: once its whole answer is), else status 0, an empty text and why no answer came.
class ControlExchange : public QObject
{
    Q_OBJECT
public:
    // `port` is the device's HTTP port, 80; tests give another.
    ControlExchange(const QString &address, const QByteArray &authorization, const QByteArray &body, int idleMs,
                    int totalMs, QObject *parent = nullptr, quint16 port = 80);
    // Any request: `method` of `target` (path and query), with the header lines given
    // ("Name: value"), a Content-Length and the close; `body` may be empty.
    ControlExchange(const QString &address, const QByteArray &method, const QByteArray &target,
                    const QList<QByteArray> &headers, const QByteArray &body, int idleMs, int totalMs,
                    QObject *parent = nullptr, quint16 port = 80);
    ~ControlExchange() override;

    // Starts the exchange; it ends after the call returns, never inside it.
    void start();
    // Ends at once, and `finished` is not emitted.
    void abort();
    // Ends at once by `finished`, with the user's cancel as the reason.
    void cancel();
    // The program ended the exchange itself: a limit, an answer too long, or cancel.
    bool gaveUp() const { return m_gaveUp; }
    // A header of the answer (the name in any case), empty when it has none.
    QByteArray header(const QByteArray &name) const;

Q_SIGNALS:
    void finished(int status, const QString &statusText, const QString &reason, const QByteArray &answer);
    // The body's bytes written so far, of `total`.
    void uploadProgress(qint64 sent, qint64 total);

private:
    void send();
    void take();
    // Reads the answer so far; true once it is complete.
    bool parse();
    // Takes in what has come; false once the answer is too long, which ends the exchange.
    bool takeIn();
    void closed();
    void socketError();
    void end(int status, QString statusText, const QString &reason);
    void fail(const QString &reason) { end(0, QString(), reason); }
    void giveUp(const QString &reason)
    {
        if (!m_done)
            m_gaveUp = true;
        fail(reason);
    }

    QString m_address;
    quint16 m_port;
    QByteArray m_request;
    qint64 m_headLength = 0;
    qint64 m_bodyLength = 0;
    qint64 m_written = 0;
    QList<QPair<QByteArray, QByteArray>> m_headers;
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
    bool m_gaveUp = false;
    // Only a whole answer counts: one cut short is no answer.
    bool m_wholeAnswer = true;
    // The request, as the log names it (no query: it may carry a token).
    QByteArray m_what;
};
