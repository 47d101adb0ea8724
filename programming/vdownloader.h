#pragma once

#include <QBuffer>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>

class QNetworkAccessManager;
class QNetworkReply;

// Fetches one file over HTTP(S) into memory, through the proxy of the program settings.
// download() waits in a nested event loop; one object serves one transfer.
class VDownloader : public QObject
{
    Q_OBJECT
public:
    explicit VDownloader(QObject *parent = nullptr);

    void applyProxySettings();
    bool download(const QString &url);
    QByteArray data() const { return m_buffer.data(); }
    QString errorString() const { return m_errorString; }
    QNetworkProxy proxy() const;

    // A server that stops sending must not hold the nested loop for ever.
    static int transferTimeout();
    static void setTransferTimeout(int ms);
    // Nor one that sends a byte now and then: the whole transfer has a deadline too.
    // A negative value restores the default.
    static int deadline();
    static void setDeadline(int ms);
    // Far above any project file; a larger body ends the transfer with an error.
    static qint64 sizeLimit();

Q_SIGNALS:
    void progress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadName(const QString &name);
    void finished();

public Q_SLOTS:
    void abort();
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void downloadFinished();
    void downloadReadyRead();
    void authentication();

private:
    // Ends the running transfer with text as its error.
    void stop(const QString &text);

    QNetworkAccessManager *m_manager;
    QBuffer m_buffer;
    QPointer<QNetworkReply> m_reply;
    bool m_success = false;
    QString m_errorString;
    // Set when the transfer was ended here; the reply's own "cancelled" then says less.
    QString m_stopText;
    int m_proxyMode = 0;
    QString m_proxyHost;
    int m_proxyPort = 0;
};
