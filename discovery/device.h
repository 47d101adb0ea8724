#pragma once

#include "datasource.h"
#include "hmitrigger.h"
#include "hmiwrites.h"

#include <QByteArray>
#include <QHash>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QNetworkReply;
class QNetworkRequest;
class QTimer;

// The device object of the DUI pages (context property DEVICE, QML type CloudDevice): one
// device's identity, address and credentials, its settings document, the DUI description
// of the program running in it and the HMI built from that description.
class Device : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString uid READ uid NOTIFY uidChanged)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString host READ host NOTIFY hostChanged)
    Q_PROPERTY(quint16 port READ port NOTIFY portChanged)
    Q_PROPERTY(QString ip READ ip NOTIFY ipChanged)
    Q_PROPERTY(qint64 address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(double latitude READ latitude NOTIFY latitudeChanged)
    Q_PROPERTY(double longitude READ longitude NOTIFY longitudeChanged)
    Q_PROPERTY(QString masterPass READ masterPass NOTIFY masterPassChanged)
    Q_PROPERTY(quint64 transportPass READ transportPass NOTIFY transportPassChanged)
    Q_PROPERTY(PairedState pairedState READ pairedState NOTIFY pairedStateChanged)
    Q_PROPERTY(QJsonObject configs READ configs WRITE setConfigs NOTIFY configsChanged)
    Q_PROPERTY(DataSource *dataSource READ dataSource WRITE setDataSource NOTIFY dataSourceChanged)
    Q_PROPERTY(QString project READ project NOTIFY projectChanged)
    Q_PROPERTY(QJsonObject solution READ solution NOTIFY solutionChanged)
    Q_PROPERTY(int hmiIndex READ hmiIndex WRITE writeHmiIndex NOTIFY hmiIndexChanged)
    Q_PROPERTY(QJsonObject hmiPreview READ hmiPreview NOTIFY hmiPreviewChanged)
    Q_PROPERTY(QJsonObject hmiResource READ hmiResource NOTIFY hmiResourceChanged)
    Q_PROPERTY(QString hmiInitialScreenId READ hmiInitialScreenId NOTIFY hmiInitialScreenIdChanged)
    Q_PROPERTY(HMIState hmiState READ hmiState NOTIFY hmiStateChanged)
    Q_PROPERTY(QJsonArray hmiPreviewWaitingValues READ hmiPreviewWaitingValues
                       NOTIFY hmiPreviewWaitingValuesChanged)
    Q_PROPERTY(QJsonArray hmiScreenWaitingValues READ hmiScreenWaitingValues
                       NOTIFY hmiScreenWaitingValuesChanged)
    Q_PROPERTY(QString connectionType READ connectionType WRITE setConnectionType
                       NOTIFY connectionTypeChanged)
    Q_PROPERTY(QByteArray duiFile READ duiFile WRITE setDuiFile NOTIFY duiFileChanged)
    // Writes of the HMI's elements sent and not yet ended.
    Q_PROPERTY(int hmiWritesInFlight READ hmiWritesInFlight NOTIFY hmiWritesInFlightChanged)

public:
    enum HMIState {
        InitializationRequired = 0,
        RepairedRequired = 1,
        ConnectTimeout = 2,
        Connecting = 3,
        Loading = 4,
        ReadyButEmpty = 5,
        Ready = 6,
    };
    Q_ENUM(HMIState)

    enum PairedState {
        Undetermited = -1,
        Paired = 0,
        Unpaired = 1,
    };
    Q_ENUM(PairedState)

    // How long the HMI may stay in Connecting and in Loading before it gives up.
    struct WatchdogIntervals {
        int connecting = 16000;
        int loading = 121000;
    };

    explicit Device(const QString &uid = QString(), QObject *parent = nullptr);

    QString uid() const { return m_uid; }
    QString code() const { return m_code; }
    void setCode(const QString &code);
    QString name() const;
    void setName(const QString &name);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    QString ip() const { return m_ip; }
    void setIp(const QString &ip);
    qint64 address() const { return m_address; }
    void setAddress(qint64 address);
    double latitude() const { return m_latitude; }
    void setLatitude(double latitude);
    double longitude() const { return m_longitude; }
    void setLongitude(double longitude);
    QString masterPass() const { return m_masterPass; }
    void setMasterPass(const QString &masterPass);
    quint64 transportPass() const { return m_transportPass; }
    // True when the password changed (and transportPassChanged was emitted).
    bool setTransportPass(quint64 transportPass);
    PairedState pairedState() const { return m_pairedState; }
    QJsonObject configs() const { return m_configs; }
    void setConfigs(const QJsonObject &configs);
    DataSource *dataSource() const { return m_dataSource; }
    void setDataSource(DataSource *dataSource);
    QString project() const;
    QJsonObject solution() const { return m_solution; }
    int hmiIndex() const { return m_hmiIndex; }
    void writeHmiIndex(int index);
    QJsonObject hmiPreview() const { return m_hmiPreview; }
    QJsonObject hmiResource() const { return m_hmiResource; }
    QString hmiInitialScreenId() const { return m_hmiInitialScreenId; }
    HMIState hmiState() const { return m_hmiState; }
    QJsonArray hmiPreviewWaitingValues() const { return m_hmiPreviewWaitingValues; }
    QJsonArray hmiScreenWaitingValues() const { return m_hmiScreenWaitingValues; }
    QString connectionType() const { return m_connectionType; }
    void setConnectionType(const QString &connectionType);
    QByteArray duiFile() const { return m_duiFile; }
    void setDuiFile(const QByteArray &duiFile);
    int hmiWritesInFlight() const { return m_hmiWrites->inFlight(); }
    // The follower of the HMI's writes; tests set its pauses.
    HmiWrites *hmiWrites() const { return m_hmiWrites; }

    // Seam for tests: the watchdog intervals (the real ones by default).
    void setWatchdogIntervals(const WatchdogIntervals &intervals) { m_watchdogIntervals = intervals; }
    WatchdogIntervals watchdogIntervals() const { return m_watchdogIntervals; }

    Q_INVOKABLE void initHMI(bool again = false, Device::HMIState fromState = Connecting);
    Q_INVOKABLE void loadHMI(const QJsonObject &object);
    Q_INVOKABLE void loadHMIData(const QJsonArray &data);
    Q_INVOKABLE void loadHMITriggers(const QJsonObject &triggers);
    Q_INVOKABLE void setDUIProject(const QByteArray &newDui);
    Q_INVOKABLE QJsonObject toJsonObject() const;

    Q_INVOKABLE QJsonObject openHMIScreen(const QString &screenId);
    Q_INVOKABLE HmiTrigger *createHmiTrigger(const QString &expression);
    Q_INVOKABLE Variable *hmiVariable(const QString &id) const;
    Q_INVOKABLE HmiTrigger *hmiTrigger(const QString &id) const;
    // A value an element of the HMI sets: the variable takes it and it goes to the device
    // over the data source's Modbus link, followed to its end (HmiWrites). `caption`
    // names the value to the user. False when there is no such variable, or when it cannot
    // hold the value: nothing is sent then, and hmiWriteFailed says why.
    Q_INVOKABLE bool writeHmiVariable(const QString &name, const QVariant &value,
                                      const QString &caption = QString());
    // Sends the named variables (a name or a list) as they are, followed the same way.
    Q_INVOKABLE void sendHmiVariables(const QVariant &names, const QString &caption = QString());
    // Empties the data source as a closing host does, once the HMI's writes on their way
    // have ended (HmiWrites::clearSourceAfterWrites).
    Q_INVOKABLE void clearDataSourceAfterWrites();
    // Calls script (a function without arguments) under the script guard: a stop ends there
    // and gives its error value.
    Q_INVOKABLE QJSValue runScript(const QJSValue &script, const QString &what);

    Q_INVOKABLE void requestPairingCode(const QJSValue &onSuccess = QJSValue(),
                                        const QJSValue &onFailed = QJSValue());
    Q_INVOKABLE void requestPairing(const QString &password, const QJSValue &onSuccess = QJSValue(),
                                    const QJSValue &onFailed = QJSValue());
    Q_INVOKABLE void requestBlink(const QJSValue &onSuccess = QJSValue(),
                                  const QJSValue &onFailed = QJSValue());
    Q_INVOKABLE void requestConfigs(const QJSValue &onSuccess = QJSValue(),
                                    const QJSValue &onFailed = QJSValue());
    Q_INVOKABLE void applyConfigs(const QJsonObject &newConfigs, const QJSValue &onSuccess = QJSValue(),
                                  const QJSValue &onFailed = QJSValue());
    Q_INVOKABLE void requestReset(const QJSValue &onSuccess = QJSValue(),
                                  const QJSValue &onFailed = QJSValue());
    Q_INVOKABLE void requestEepromSettings();

Q_SIGNALS:
    void uidChanged();
    void codeChanged();
    void nameChanged();
    void hostChanged();
    void portChanged();
    void ipChanged();
    void addressChanged();
    void latitudeChanged();
    void longitudeChanged();
    void masterPassChanged();
    void transportPassChanged();
    void pairedStateChanged();
    void configsChanged();
    void dataSourceChanged();
    void projectChanged();
    void solutionChanged();
    void hmiIndexChanged();
    void hmiPreviewChanged();
    void hmiResourceChanged();
    void hmiInitialScreenIdChanged();
    void hmiStateChanged();
    void hmiPreviewWaitingValuesChanged();
    void hmiScreenWaitingValuesChanged();
    void connectionTypeChanged();
    void duiFileChanged();
    void onlineChanged();
    void hmiWritesInFlightChanged();
    // A write an element of the HMI sent did not reach the device: refused, lost with the
    // link, cut off or never answered. `caption` is the element's. Unconfirmed: it went out
    // and the device never said what became of it.
    void hmiWriteFailed(const QString &varId, const QString &caption, const QString &errorText, bool unconfirmed);

private Q_SLOTS:
    void setProject(const QString &uid, int major, int minor);
    void setProject(const QVariant &newProject);
    void loadSolutions();
    void setSolution(const QJsonObject &solution);
    void setHmiIndex(const QVariant &newIndexHMI);
    void setHmiInitialScreenId(const QString &id);
    void setHmiResource(const QJsonObject &resource);
    void setHmiPreview(const QJsonObject &newHmiPreview);
    void setHmiPreviewWaitingValues(const QJsonArray &newHmiPreviewWaitingValues);
    void setHmiScreenWaitingValues(const QJsonArray &newHmiScreenWaitingValues);
    void setHmiState(Device::HMIState newHmiState);
    void onHeartbeat(const QString &connectionUid, bool viable, const QString &connectionType);

private:
    void setPairedState(PairedState state);
    void readProjectIdentity();
    void chooseSolution(const QJsonObject &loaded);
    void selectHmiIndex();
    void recheckWaitingValues(const QString &varId);
    QJsonArray stillWaiting(const QJsonArray &names) const;
    bool hasDataSource(const char *operation) const;

    // The requests (devicerequests.cpp).
    QJsonObject connectionKeys(const char *passwordKey) const;
    QVariantMap duiSource(const QString &path) const;
    QVariantMap blockVariable(const QString &name, int firstRegister, int length, const QString &type) const;
    QNetworkReply *send(const QNetworkRequest &request, const QByteArray *body, const QJSValue &onSuccess,
                        const QJSValue &onFailed);
    QNetworkReply *get(const QString &path, const QJSValue &onSuccess, const QJSValue &onFailed);
    void requestPlain(const QString &path, const QJSValue &onSuccess, const QJSValue &onFailed);
    void writeConfigsOverHttp(const QJsonObject &newConfigs, const QJSValue &onSuccess,
                              const QJSValue &onFailed);

    QString m_uid;
    QString m_code;
    QString m_name;
    QString m_host;
    quint16 m_port = 443;
    QString m_ip;
    qint64 m_address = 0;
    double m_latitude = 0;
    double m_longitude = 0;
    QString m_masterPass;
    quint64 m_transportPass = 0;
    PairedState m_pairedState = Undetermited;
    QJsonObject m_configs;
    QPointer<DataSource> m_dataSource;
    // The source made by the constructor: the only one the device may delete.
    QPointer<DataSource> m_ownDataSource;
    QString m_projectUid;
    int m_projectMajor = 0;
    int m_projectMinor = 0;
    QJsonObject m_solution;
    int m_hmiIndex = -1;
    QJsonObject m_hmiPreview;
    QJsonObject m_hmiResource;
    QString m_hmiInitialScreenId;
    HMIState m_hmiState = InitializationRequired;
    QJsonArray m_hmiPreviewWaitingValues;
    QJsonArray m_hmiScreenWaitingValues;
    QString m_connectionType;
    QByteArray m_duiFile;

    QHash<QString, HmiTrigger *> m_triggers;
    QTimer *m_watchdog = nullptr;
    HmiWrites *m_hmiWrites = nullptr;
    WatchdogIntervals m_watchdogIntervals;
    QMetaObject::Connection m_eepromLogger;
};
