#pragma once

#include "cloud_global.h"
#include "vcloudgroup.h"

#include <QHash>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QSslError>
#include <QString>
#include <QStringList>

#include <functional>

namespace Orvix {

// One user's session with the cloud service: sign-in, registration, password
// reset and change, the profile, the groups and sign-out. What it knows of the
// session lives in the telemetry, which the local cache keeps so that a later run
// can resume; the group objects are rebuilt from it whenever it changes.
class ORVIX_CLOUD_EXPORT VCloud : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "Cloud")
    Q_PROPERTY(QJsonObject telemetry READ telemetry NOTIFY telemetryChanged)
    Q_PROPERTY(QJsonObject profile READ profile NOTIFY profileChanged)
    Q_PROPERTY(QList<Orvix::VCloudGroup *> groups READ groups NOTIFY groupsChanged)

public:
    using TGroupFunctor = std::function<void(VCloudGroup *)>;
    using TGroupPredicate = std::function<bool(VCloudGroup *)>;

    explicit VCloud(QObject *parent = nullptr,
                    QString cacheName = QStringLiteral("lastSessionTelemetry"));
    ~VCloud() override;

    QJsonObject telemetry() const;
    QJsonObject profile() const;
    // The telemetry's token, or the service's anonymous token when there is none.
    QString token() const;
    // The profile's id; -1 without a profile.
    int profileId() const;

    void forEachGroup(TGroupFunctor functor);
    VCloudGroup *someGroup(TGroupPredicate predicate);

Q_SIGNALS:
    void authenticationRequired();
    void authenticationSuccess();
    void authenticationFailed();
    void registrationConfirmRequired();
    void registrationFailed();
    void passwordResetSuccess();
    void passwordResetFailed();
    void passwordChangedSuccess();
    void passwordChangedFailed();
    void telemetryChanged();
    void profileChanged();
    void snapshoted();
    void groupsChanged();
    void groupCreateSuccess(Orvix::VCloudGroup *group);
    void groupCreateFailed();
    void groupEntered(Orvix::VCloudGroup *group);
    void groupExiled(Orvix::VCloudGroup *group);
    void groupInvated(Orvix::VCloudGroup *group);
    void networkOperationError(QString method, QNetworkReply::NetworkError code);

public Q_SLOTS:
    bool restore();
    void logout();
    void authentication(QString email, QString password);
    void registration(QJsonValue data);
    void reset(QString email);
    void getProfile();
    void updateProfile(QJsonValue data);
    void updateProfile();
    void deleteProfile();
    void changePassword(QString currentPassword, QString newPassword);
    void createGroup(QString name);
    QList<qint32> groupsId();
    // A group the table does not hold is made as an exiled placeholder when a
    // weak name is given.
    Orvix::VCloudGroup *group(int id, QString weakName = QString());
    Orvix::VCloudGroup *personal();
    QList<Orvix::VCloudGroup *> groups() const;
    // A function that throws ends the walk with a warning.
    void forEachGroup(QJSValue functor);
    Orvix::VCloudGroup *someGroup(QJSValue predicate);
    void getSnapshot();

protected:
    void setTelemetry(const QJsonObject &telemetry);
    void setTelemetry(QStringList path, QJsonValue value);
    void clearSession();
    void assignGroups();
    void req(QString path, QString method, QByteArray body, QString key);
    void req(QString path, QString method, QJsonValue body, QString key);

private Q_SLOTS:
    void onHttpReplyFinished();
    void onHttpReplySSLErrors(QList<QSslError> errors);

private:
    void onReplyFailed(QNetworkReply *reply, const QString &method);
    void storeTelemetry();
    void onSnapshot(const QJsonArray &results);
    void onGroupsSnapshot(const QJsonArray &results);

    QNetworkAccessManager m_network;
    QJsonObject m_telemetry;
    QJsonObject m_snapshot;
    QHash<int, VCloudGroup *> m_groups;
    QPointer<QNetworkReply> m_snapshotReply;
    QString m_cacheName;
    // Groups created here that no telemetry has brought yet.
    QList<int> m_createdGroupIds;
};

} // namespace Orvix
