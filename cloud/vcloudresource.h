#pragma once

#include "cloud_global.h"

#include <QByteArray>
#include <QJSValue>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace Orvix {

class CacheManager;
class VCloudGroup;

// One named piece of data that a group shares with its members, or that the user
// keeps in the personal group. The content lives on the service and is mirrored
// in the local cache; the server's hash and time stamp against the cache's meta
// record tell whether the local copy is current.
class ORVIX_CLOUD_EXPORT VCloudResource : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CloudResource")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(int groupId READ groupId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString hash READ hash NOTIFY hashChanged)
    Q_PROPERTY(qint64 timestamp READ timestamp NOTIFY timestampChanged)
    Q_PROPERTY(State state READ state NOTIFY stateChanged)
    Q_PROPERTY(QString stateLocaleString READ stateLocaleString NOTIFY stateChanged)
    Q_PROPERTY(QJsonValue asJsonValue READ asJsonValue WRITE setAsJsonValue NOTIFY asJsonValueChanged)
    Q_PROPERTY(QByteArray asByteArray READ asByteArray WRITE setAsByteArray NOTIFY asByteArrayChanged)

public:
    enum State {
        AwaitSync = 0,
        Cached = 1,
        Uploading = 2,
        Downloading = 3,
        Removing = 4,
        New = 5,
        Removed = 6,
    };
    Q_ENUM(State)

    using TSuccessCallback = std::function<void(VCloudResource *)>;
    using TFailCallback = std::function<void(VCloudResource *, QString)>;

    // Only groups make resources.
    VCloudResource(VCloudGroup *group, int id, QString name, QString hash, qint64 timestamp,
                   State state);
    ~VCloudResource() override;

    int id() const;
    int groupId() const;
    QString name() const;
    QString hash() const;
    qint64 timestamp() const;
    State state() const;
    QString stateLocaleString() const;

    // The current cache copy, or nothing; read from the file on every call.
    QByteArray asByteArray();
    QJsonValue asJsonValue();
    void setAsByteArray(const QByteArray &data);
    void setAsJsonValue(const QJsonValue &value);

    // The group's refresh from a snapshot.
    void update(int id, QString hash, qint64 timestamp);
    // The group's token, or the service's anonymous token without a group.
    QString token() const;

    void read(TSuccessCallback onReaded, TFailCallback onFailed);
    void write(QByteArray data, TSuccessCallback onWrited, TFailCallback onFailed);
    void remove(TSuccessCallback onRemoved, TFailCallback onFailed);

    static QString stateLocale(State state);
    static QMap<State, QString> stateLocaleMap();
    // Labels for choosers: one map per state, ascending, without the excluded ones.
    Q_INVOKABLE static QVariantList stateLocaleDataModel(
            QList<Orvix::VCloudResource::State> exclude = {},
            QString textRole = QStringLiteral("text"),
            QString valueRole = QStringLiteral("value"));

Q_SIGNALS:
    void onReaded(Orvix::VCloudResource *resource);
    void onWrited(Orvix::VCloudResource *resource);
    void onRemoved(Orvix::VCloudResource *resource);
    void onFailed(Orvix::VCloudResource *resource, QString reason);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);
    void uploadProgress(qint64 bytesSent, qint64 bytesTotal);
    void hashChanged();
    void timestampChanged();
    void stateChanged();
    void asJsonValueChanged();
    void asByteArrayChanged();
    void cacheOperationError(QString path, QString errorText);
    void networkOperationError(QString method, QNetworkReply::NetworkError code);
    void jsError(QString name, QString message, QString fileName, int lineNumber, QString stack);
    void snapshotRequired();

public Q_SLOTS:
    void read(QJSValue onReaded = QJSValue(), QJSValue onFailed = QJSValue());
    // Undefined data does nothing, not even a callback. A script object or array is
    // stored as a binary JSON document, anything else as its bytes.
    void write(QVariant data, QJSValue onWrited = QJSValue(), QJSValue onFailed = QJSValue());
    void remove(QJSValue onRemoved = QJSValue(), QJSValue onFailed = QJSValue());

protected:
    void downloadFromServer(TSuccessCallback onReaded, TFailCallback onFailed);
    void uploadToServer(QByteArray data, TSuccessCallback onWrited, TFailCallback onFailed);
    void removeOnServer(TSuccessCallback onRemoved, TFailCallback onFailed);
    void req(QString path, QString method, QByteArray body, QString key);
    void req(QString path, QString method, QJsonValue body, QString key);
    void setHash(const QString &hash);
    void setState(State state);
    void setTimestamp(qint64 timestamp);

private Q_SLOTS:
    void onHttpReplyFinished();
    void onHttpReplySSLErrors(QList<QSslError> errors);

private:
    struct Callbacks
    {
        QList<TSuccessCallback> success;
        QList<TFailCallback> fail;

        void append(const TSuccessCallback &onSuccess, const TFailCallback &onFail);
        void append(const Callbacks &other);
        void succeed(VCloudResource *resource) const;
        void failed(VCloudResource *resource, const QString &reason) const;
    };

    // Refuses the operation when the group denies the privilege.
    bool accessDenied(int privilege, const TFailCallback &onFailed);
    void fail(const TFailCallback &onFailed, const QString &reason);
    bool cacheIsCurrent(QByteArray *data = nullptr);
    TSuccessCallback scriptCallback(const QJSValue &function);
    TFailCallback scriptFailCallback(const QJSValue &function);
    void reportScriptError(const QJSValue &result);
    QPointer<QNetworkReply> &inFlight(const QString &method);
    static Callbacks callbacksOf(const QNetworkReply *reply);
    static void setCallbacks(QNetworkReply *reply, const Callbacks &callbacks);
    void sendPendingUpload();

    QNetworkAccessManager m_network;
    CacheManager *m_cache;
    int m_id;
    QString m_name;
    QString m_hash;
    qint64 m_timestamp;
    State m_state;
    int m_groupId = -1;
    int m_profileId = -1;
    QString m_path;
    QPointer<QNetworkReply> m_uploadReply;
    QPointer<QNetworkReply> m_downloadReply;
    QPointer<QNetworkReply> m_removeReply;
    // One upload is in flight at a time. A write that arrives meanwhile is kept
    // here, newest content only, and sent when the upload ends, unless the upload
    // carried that very content.
    QByteArray m_uploadContent;
    bool m_uploadPending = false;
    QByteArray m_pendingContent;
    Callbacks m_pendingCallbacks;
};

} // namespace Orvix
