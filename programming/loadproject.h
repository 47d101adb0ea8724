#pragma once

#include <QByteArray>
#include <QHash>
#include <QJSValue>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVariantMap>

class Personalization;
class QModbusResponse;
class VDownloader;

// Programming service (context property LOADER): reads a project once and starts one
// step machine (LoadProjectCtrl) per target, whose reports arrive through its signals.
class LoadProject : public QObject
{
    Q_OBJECT
    // A JavaScript object assigned to a QVariant property reaches C++ as a map without its
    // functions on Qt 6.4; kept as a QJSValue, the table's compatible() stays callable.
    Q_PROPERTY(QJSValue devices READ devices WRITE setDevices)

public:
    explicit LoadProject(Personalization *person, QObject *parent = nullptr);

    QJSValue devices() const { return m_devices; }
    void setDevices(const QJSValue &devices);

    // What the step machines read; a load shares them between its targets.
    Personalization *personalization() const;
    const QMap<QString, QByteArray> &files() const { return m_files; }
    QByteArray code() const { return m_code; }
    QVariantMap configuration() const { return m_configuration; }
    bool lock() const { return m_lock; }
    bool loadDUIFile() const { return m_loadDUIFile; }

    // What this program knows of the mode a load left a controller in: nothing is asked of
    // the controller for it. PossiblyLeft: it was asked to enter programming mode and may
    // have; Left: it is known to be in it; PossiblyStayed: it was in it, and may still be.
    enum ProgrammingMode { NotLeft = 0, PossiblyLeft = 1, Left = 2, PossiblyStayed = 3 };
    // A controller by its uid; one without a uid by where it is reached: its port and
    // address, or its IP address and unit.
    static QString controllerKey(const QString &uid, const QVariantMap &connection);
    ProgrammingMode programmingMode(const QString &controller) const;
    void setProgrammingMode(const QString &controller, ProgrammingMode mode);
    // The last end of a load of this controller told that its settings were reset.
    void setSettingsReset(const QString &controller, bool reset);

    bool isCompatible(int deviceHwType, int fileHwType) const;
    QVariantMap readConfigFile(const QString &path) const;

Q_SIGNALS:
    void onMessage(const QString &msg, const QString &uid);
    void onEndLoad(const QVariant &result, const QString &uid);
    void onError(const QVariant &result, const QString &uid);

public Q_SLOTS:
    void abortLoad();

public:
    Q_INVOKABLE void startLoad(const QVariantMap &params);
    Q_INVOKABLE void resetCallbacks();
    Q_INVOKABLE QVariantMap projectFile(const QString &filePath);
    // {"programmingMode": ProgrammingMode, "settingsReset": bool} of the controller `uid`
    // reached through `connection` (the found device's parts): the pages tell the user from
    // it, in the language of the moment.
    Q_INVOKABLE QVariantMap controllerState(const QString &uid, const QVariantMap &connection = QVariantMap()) const;

private:
    // Emits onError unless a receiver has stopped the load meanwhile; false then.
    bool reportLoadError(const QVariantMap &error, const QString &uid);
    void stopMachines();

    QPointer<Personalization> m_person;
    // The download of projectFile while it runs, so that abortLoad can end it.
    QPointer<VDownloader> m_download;
    QMap<QString, QByteArray> m_files;
    QByteArray m_code;
    QVariantMap m_configuration;
    QJSValue m_devices;
    // By controllerKey; kept for the whole run.
    QHash<QString, ProgrammingMode> m_programmingMode;
    QSet<QString> m_settingsReset;
    bool m_lock = false;
    bool m_loadDUIFile = false;
    // Bumped by abortLoad and resetCallbacks, so a startLoad running when a receiver
    // calls them starts nothing more.
    quint64 m_generation = 0;
};

// Response sizes of the programming function codes 0x4F and 0x15.
int programmingResponseSize(const QModbusResponse &response);
