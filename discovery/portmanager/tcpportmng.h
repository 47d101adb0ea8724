#pragma once

#include "devicefinder.h"

#include <QDateTime>
#include <QHash>
#include <QHostAddress>
#include <QJSValue>
#include <QNetworkReply>
#include <QPointer>
#include <QStringList>

#include <functional>

class BroadcastFinder;
class ControlExchange;
class QModbusReply;
class QModbusTcpClient;
class QNetworkAccessManager;

// The network device manager (context object TCPMNG): finds the maker's
// controllers on the local network, reads their settings and identification,
// pairs with them, shows the pairing password, highlights a device, sets its
// clock, lists the built-in firmware images and uploads one.
class TCPPortMng : public DeviceFinder
{
    Q_OBJECT
public:
    explicit TCPPortMng(QObject *parent = nullptr);
    ~TCPPortMng() override;

    Q_INVOKABLE void mbSearch();
    Q_INVOKABLE void abortSearch();
    Q_INVOKABLE void resetCallbacks();
    Q_INVOKABLE void readSettings(QString ipAddress);
    // Returns the request's number, which its pairingAnswered carries.
    Q_INVOKABLE int pairing(QString ipAddress, QString password, QString uid);
    Q_INVOKABLE void showPairingCode(QString ipAddress);
    Q_INVOKABLE void blink(QString ipAddress);
    Q_INVOKABLE void setCurrentTime(QString ipAddress);
    Q_INVOKABLE void upload(QString masterPass, QString uid, QString address, QString filePath);
    Q_INVOKABLE QString avaliableUploads();
    Q_INVOKABLE QString getRulesForPlurals(int n, QStringList str);

    // Posts a settings page's command (`body`, a form) to a controller's /control with the
    // given Authorization header. It ends within the control limits; `done` is called once
    // with the HTTP status, its text and what the status means should the page take it as
    // a refusal, when the controller answered in HTTP; else with status 0, an empty text
    // and why no answer came (refused, none within the limit, not HTTP). The reasons are
    // in the user's words, as clauses that end the page's sentence. Returns the request's
    // number for abortControl.
    Q_INVOKABLE int control(QString address, QString authorization, QString body, QJSValue done);
    // Drops the request: it ends at once and `done` is not called.
    Q_INVOKABLE void abortControl(int id);

    // How long a device may keep a request: silent (idle), or in all (total). A firmware
    // image takes a while to send and to be written by the device before it answers.
    struct TimeLimits
    {
        int requestIdleMs = 5000;
        int requestTotalMs = 15000;
        int uploadIdleMs = 30000;
        int uploadTotalMs = 5 * 60 * 1000;
        int clockTimeoutMs = 5000; // each of the clock's tries
        // A settings write or a reset: the controller answers once it has done it.
        int controlIdleMs = 10000;
        int controlTotalMs = 20000;
    };

    // Seams for tests: the length of a search (6000 ms), the computer's clock and the limits.
    void setSearchTimeout(int ms) { m_searchTimeout = ms; }
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }
    void setTimeLimits(const TimeLimits &limits) { m_limits = limits; }
    // The requests go through `network` (kept by the caller) from now on.
    void setNetworkAccess(QNetworkAccessManager *network) { m_network = network; }
    TimeLimits timeLimits() const { return m_limits; }
    // A search runs: mbSearch has started it, and neither its time-out nor abortSearch has
    // ended it.
    bool searching() const { return !m_finder.isNull(); }

    // The register block that sets a device's clock to `time`.
    static QByteArray clockData(const QDateTime &time);

Q_SIGNALS:
    void timeoutFindDevice();
    void abortHTTP();
    void successPairing();
    void errorPairing(QString error);
    // The end of the pairing request `request`: paired (the record is stored), or why not.
    // Each page hears the answer to its own request; resetCallbacks leaves these alone.
    void pairingAnswered(int request, bool paired, QString error);
    void errorSetCurrentTime(QString error);
    void uploadProgress(QString uid, qlonglong bytesSent, qlonglong bytesTotal);
    void uploadError(QString uid, QString errString);
    void uploadFinished(QString uid, bool ok);

public Q_SLOTS:
    void findTimeout();
    void founded(QHostAddress address, quint16 port, QByteArray deviceName, quint32 deviceID);
    void error(QString err);
    void replyError(QNetworkReply::NetworkError e);

private:
    QNetworkReply *get(const QString &address, const QString &path);
    void settingsReplied(QNetworkReply *reply, QVariantMap record, const QString &address);
    void identifyOverTcp(const QString &address, const QVariantMap &record);
    // An exchange of its own with the controller at `address`, ended by abortHTTP too; not
    // started yet.
    ControlExchange *exchange(const QString &address, const QByteArray &method, const QByteArray &target,
                              const QList<QByteArray> &headers, const QByteArray &body, int idleMs, int totalMs);
    void pairingReplied(int status, const QString &reason, const QByteArray &location, const QByteArray &answer,
                        int request, const QString &password, const QString &uid);
    void clockConnected(QModbusTcpClient *clock, const QByteArray &data);
    void clockReplied(QModbusReply *reply, QModbusTcpClient *clock);
    // Why the clock's request failed, in the user's words.
    QString clockFailure(const QModbusReply *reply, const QModbusTcpClient *clock) const;

    QPointer<BroadcastFinder> m_finder;
    int m_searchTimeout = 6000;
    QNetworkAccessManager *m_network = nullptr;
    std::function<QDateTime()> m_clock;
    TimeLimits m_limits;
    QHash<int, QPointer<ControlExchange>> m_controls;
    int m_lastControl = 0;
    int m_lastPairing = 0;
};
