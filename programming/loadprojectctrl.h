#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <functional>

class DataSource;
class LoadFileFuture;
class LoadProject;
class QModbusClient;
class QModbusReply;
class QModbusRequest;
class QTimer;
class Transport;

// Programs one controller: its own Modbus connection and a chain of steps, each one
// request whose reply handler starts the next. Reports go out through the parent
// LoadProject, tagged with the target's uid; the object deletes itself after its end.
class LoadProjectCtrl : public QObject
{
    Q_OBJECT
public:
    // Makes the client for a target's "connection" with its parameters set; tests point
    // it elsewhere (the special address 192.168.1.1 must never see traffic).
    using ClientFactory = std::function<QModbusClient *(const QVariantMap &connection, QObject *parent)>;

    explicit LoadProjectCtrl(QObject *parent = nullptr);
    ~LoadProjectCtrl() override;

    void start(const QVariantMap &target);
    // Nothing more is sent or reported; the owner deletes the object.
    void stop();

    // The DUI description, "res/ui.json" or else "/ui.json", under one overall deadline.
    void readDeviceDescription();
    void readDeviceFile(const QString &name);
    // The cache entry of a digest; empty when the program has no data folder to keep it in.
    static QString duiCacheFilePath(const QByteArray &digest);

    static QModbusClient *createClient(const QVariantMap &connection, QObject *parent);
    static void setClientFactory(const ClientFactory &factory);
    // Scales the time limits of the final check (its pace of 1000 ms, 10000 ms of refusals
    // over one connection, its deadline of 30000 ms or 10000 ms) and the client's time-outs.
    static void setTimeScale(double scale);
    // The overall deadline of the DUI description read; a negative value restores the real one.
    static void setDeviceFileDeadline(int ms);

private:
    // Where the load is; one place for every decision that depends on it.
    // Programming: the connection, the login where needed and the steps up to the working
    // mode's answer (or the description's read). Checking: the final check, attempted anew a
    // pace after every failed attempt until it succeeds or its limits are past.
    // Configuring: the configuration is written. Ended: the end or a failure is reported;
    // nothing more is sent. Stopped: by its owner; nothing more is sent or reported.
    enum class Phase { Programming, Checking, Configuring, Ended, Stopped };
    bool over() const { return m_phase == Phase::Ended || m_phase == Phase::Stopped; }

    LoadProject *service() const;
    void reportMessage(const QString &text);
    void reportEnd(const QVariant &value);
    void reportError(const QVariantMap &error);
    // A request failed (no reply: the client refused it). While checking, the attempt is
    // over and the next one follows; otherwise the load ends with the error.
    void fail(const QModbusReply *reply, const QVariantMap &error);
    // Closes the client and the configuration's links, so that their ports are free.
    void releaseLinks();

    void onStateChanged(int state);
    // Why the link did not open, in the user's words where the system's would show.
    QString openFailure(const QString &heading) const;
    bool needsLogin() const;
    // Runs once the connection is up and, where needed, logged in.
    void nextStep();

    // Login and personalization answer.
    void requestAuthorization();
    void checkPersonalization();
    void unlock(const QByteArray &digest);
    void lock();

    // The mode a load leaves the controller in, kept by the service (LoadProject::ProgrammingMode).
    void markProgrammingMode(int mode);
    int programmingMode() const;

    // Program and files.
    void checkDevice();
    void setProgrammingMode();
    void writeCode();
    void nextFile();
    void writeFileBlock(quint32 offset, quint16 length, quint16 handle, const QString &name);

    // Working mode, final check, configuration.
    void setWorkingMode();
    // Asks for working mode and notes what the answer says of the controller's mode.
    void sendWorkingMode(const std::function<void(QModbusReply *)> &handler);
    // The controller goes back to its program: the connection is closed and the check
    // attempted a pace later.
    void awaitRestart();
    // One attempt of the final check: connect, log in where the controller is paired, echo,
    // and where the working mode's answer never came, read the controller's mode.
    void attemptCheck();
    // The parts of an attempt that follow the connection and the login.
    void checkEcho();
    // Where the working mode's answer never came: one question of the controller's mode,
    // within a pace. Only an answer that says programming mode asks for working mode again;
    // anything else leaves the success of the echo as it is.
    void checkMode();
    void checkSucceeded();
    // An attempt failed; the next comes a pace later, within the check's limits, over the
    // same connection after a refusal and over a new one after anything else.
    void checkFailed(bool refused, const QVariantMap &failure);
    static QVariantMap connectionLost();
    void checkExpired();
    // True when the configuration step has taken over the end of the load.
    bool loadConfiguration();
    QVariantMap configurationForTarget(const QVariantMap &configuration) const;
    void writeConfiguration(DataSource *source, Transport *transport);
    // The next step, ms from now; whatever asks for it, it comes once.
    void defer(int ms, const std::function<void()> &step);

    void onDeviceFileRead(LoadFileFuture *future);
    // True when the cache holds a sound entry for the digest; a broken one is removed.
    bool readCachedFile(const QString &name, const QByteArray &digest);
    void writeCachedFile(const QByteArray &content, const QByteArray &digest);

    // Sends one request to serverAddress; the handler gets the reply and deletes it later.
    // A request the client refuses fails as its answer would. An answer that comes after the
    // load moved on (a new attempt, its end) is dropped.
    bool send(const QModbusRequest &request, const std::function<void(QModbusReply *)> &handler);
    static int scaled(int ms);
    static QByteArray fileNameOnWire(const QString &name);

    Phase m_phase = Phase::Programming;
    // Moves on with every attempt of the check and with the end: what was asked before
    // belongs to no one any more.
    quint64 m_epoch = 0;
    QTimer *m_stepTimer = nullptr;
    std::function<void()> m_nextStep;

    QModbusClient *m_client = nullptr;
    int m_lastState = 0;
    int m_serverAddress = 247;
    QString m_devIP;
    bool m_resetEEPROM = false;
    QByteArray m_fileData;
    QStringList m_fileNames;
    int m_codeOffset = 0;
    quint16 m_chunkSize = 64;
    QString m_uid;
    // What the service keeps the controller's mode under (LoadProject::controllerKey).
    QString m_controller;
    // From the programming mode's answer to the working mode's request: a failure then
    // leaves the controller possibly, not surely, in programming mode.
    bool m_inProgrammingMode = false;
    // The controller answered the working mode's request; else the check asks its mode.
    bool m_workingModeAnswered = false;
    bool m_loggedIn = false;
    bool m_needPairing = false;
    QString m_testSWUid;

    QVariantMap m_target;
    bool m_serial = false;
    // The check ends by its deadline, counted from its first attempt; answers that refuse
    // are asked again while the connection they came over is young.
    QTimer *m_checkDeadline = nullptr;
    QElapsedTimer m_connectionAge;
    // What the check ends with when its time is up: the last attempt's failure.
    QVariantMap m_checkFailure;

    QDeadlineTimer m_deviceFileDeadline { QDeadlineTimer::Forever };
    QByteArray m_deviceFileText;
    bool m_deviceFileCached = false;
    // Why "res/ui.json" could not be read, while the root file is tried.
    QString m_firstReadError;
};
