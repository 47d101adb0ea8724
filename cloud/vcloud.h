#pragma once

#include "cloud_global.h"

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

namespace Orvix {

// One user's session with the cloud service: sign-in, registration, password
// reset and change, the profile and sign-out. What it knows of the session lives
// in the telemetry, which the local cache keeps so that a later run can resume.
class ORVIX_CLOUD_EXPORT VCloud : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "Cloud")
    Q_PROPERTY(QJsonObject telemetry READ telemetry NOTIFY telemetryChanged)
    Q_PROPERTY(QJsonObject profile READ profile NOTIFY profileChanged)

public:
    explicit VCloud(QObject *parent = nullptr,
                    QString cacheName = QStringLiteral("lastSessionTelemetry"));
    ~VCloud() override;

    QJsonObject telemetry() const;
    QJsonObject profile() const;
    // The telemetry's token, or the service's anonymous token when there is none.
    QString token() const;
    // The profile's id; -1 without a profile.
    int profileId() const;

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
    void getSnapshot();

protected:
    void setTelemetry(const QJsonObject &telemetry);
    void setTelemetry(QStringList path, QJsonValue value);
    void clearSession();
    void req(QString path, QString method, QByteArray body, QString key);
    void req(QString path, QString method, QJsonValue body, QString key);

private Q_SLOTS:
    void onHttpReplyFinished();
    void onHttpReplySSLErrors(QList<QSslError> errors);

private:
    void onReplyFailed(QNetworkReply *reply, const QString &method);
    void storeTelemetry();

    QNetworkAccessManager m_network;
    QJsonObject m_telemetry;
    QJsonObject m_snapshot;
    QPointer<QNetworkReply> m_snapshotReply;
    QString m_cacheName;
};

} // namespace Orvix
