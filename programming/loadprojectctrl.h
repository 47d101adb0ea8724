#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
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
    // Scales the 1000, 10000 and 30000 ms limits of the reconnection after programming.
    static void setTimeScale(double scale);
    // The overall deadline of the DUI description read; a negative value restores the real one.
    static void setDeviceFileDeadline(int ms);

private:
    LoadProject *service() const;
    void reportMessage(const QString &text);
    void reportEnd(const QVariant &value);
    void reportError(const QVariantMap &error);
    // Closes the client and the configuration's links, so that their ports are free.
    void releaseLinks();

    void onStateChanged(int state);
    bool needsLogin() const;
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

    // Working mode, connection check, configuration.
    void setWorkingMode();
    void checkConnection();
    // True when the configuration step has taken over the end of the load.
    bool loadConfiguration();
    QVariantMap configurationForTarget(const QVariantMap &configuration) const;
    void writeConfiguration(DataSource *source, Transport *transport);
    void reconnectWhileRestarting();
    // The echo failed with the connection: it is closed and made anew.
    bool connectionLost(const QModbusReply *reply) const;
    void reconnectAfterDrop();
    // The next attempt of the final check, a pace after this one: a controller that is
    // still starting is not stormed, and whatever asks for the next attempt, it comes once.
    void paceCheck(const std::function<void()> &step);

    void onDeviceFileRead(LoadFileFuture *future);
    // True when the cache holds a sound entry for the digest; a broken one is removed.
    bool readCachedFile(const QString &name, const QByteArray &digest);
    void writeCachedFile(const QByteArray &content, const QByteArray &digest);

    // Sends one request to serverAddress; the handler gets the reply and deletes it later.
    // A request the client refuses ends the load with the client's error.
    bool send(const QModbusRequest &request, const std::function<void(QModbusReply *)> &handler);
    void after(int ms, const std::function<void()> &step);
    static int scaled(int ms);
    static QByteArray fileNameOnWire(const QString &name);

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
    QElapsedTimer m_reconnectTimer;
    bool m_programmed = false;
    bool m_needPairing = false;
    QString m_testSWUid;

    QVariantMap m_target;
    bool m_serial = false;
    bool m_stopped = false;
    // The reconnection after programming is bounded from its first attempt on.
    QElapsedTimer m_restartTimer;
    int m_restartLimit = 30000;
    QTimer *m_checkTimer = nullptr;
    std::function<void()> m_checkStep;
    bool m_ended = false;

    QDeadlineTimer m_deviceFileDeadline { QDeadlineTimer::Forever };
    QByteArray m_deviceFileText;
    bool m_deviceFileCached = false;
    // Why "res/ui.json" could not be read, while the root file is tried.
    QString m_firstReadError;
};
