#pragma once

#include "cloud_global.h"
#include "vcloudmember.h"
#include "vcloudresource.h"

#include <QHash>
#include <QJSValue>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QObject>
#include <QSslError>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace Orvix {

class VCloud;

// One group of the signed-in account: a shared space whose members hold rights
// and which holds named resources. Its telemetry, the group's part of the
// account's snapshot, is its whole state; members and resources follow from it.
// A successful action asks for a new snapshot rather than editing the telemetry.
class ORVIX_CLOUD_EXPORT VCloudGroup : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CloudGroup")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QJsonObject telemetry READ telemetry NOTIFY telemetryChanged)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(Orvix::VCloudMember::Rights rights READ rights NOTIFY rightsChanged)
    Q_PROPERTY(QString rightsLocaleString READ rightsLocaleString NOTIFY rightsChanged)
    Q_PROPERTY(QVariantMap privileges READ privileges NOTIFY rightsChanged)
    Q_PROPERTY(QList<Orvix::VCloudMember *> members READ members NOTIFY membersChanged)
    Q_PROPERTY(QList<Orvix::VCloudResource *> resources READ resources NOTIFY resourcesChanged)
    Q_PROPERTY(QStringList resourcesNames READ resourcesNames NOTIFY resourcesChanged)

public:
    // The actions a user may take in a group; 1, 2, 4 and 8 are the bits of the
    // rights masks.
    enum Privilege {
        Enter = -1,
        Leave = 0,
        ResourcesRead = 1,
        ResourcesWrite = 2,
        MembersManagment = 4,
        OwnershipTransfer = 8,
    };
    Q_ENUM(Privilege)

    using TResourceFunctor = std::function<void(VCloudResource *)>;
    using TResourcePredicate = std::function<bool(VCloudResource *)>;

    // The cloud client is the parent; members and resources of the first
    // telemetry exist when this returns.
    VCloudGroup(VCloud *cloud, QJsonObject telemetry);

    QJsonObject telemetry() const;
    int id() const;
    QString name() const;
    VCloudMember::Rights rights() const;
    QString rightsLocaleString() const;
    // The answer of privilegeCheck for every privilege, keyed by its value as text.
    QVariantMap privileges() const;
    QList<VCloudMember *> members() const;
    QList<VCloudResource *> resources() const;
    QStringList resourcesNames() const;
    // The cloud client's token, or the service's anonymous token without one.
    QString token() const;

    void setTelemetry(const QJsonObject &telemetry);

    void forEachResource(TResourceFunctor functor);
    VCloudResource *someResource(TResourcePredicate predicate);

Q_SIGNALS:
    void rightsChanged();
    void membersChanged();
    void resourcesChanged();
    void telemetryChanged();
    void insufficientAccessRights();
    void networkOperationError(QString method, QNetworkReply::NetworkError code);
    void snapshotRequired();

public Q_SLOTS:
    bool privilegeCheck(Orvix::VCloudGroup::Privilege privilege) const;
    void enter();
    void leave();
    void invateMember(QString email);
    void invateMember(int userId);
    void updateMemberRights(int userId, Orvix::VCloudMember::Rights rights);
    void exileMember(int userId);
    // The resource of that name; a name the group does not hold gets a new one.
    Orvix::VCloudResource *resource(QString name);
    // A function that throws ends the walk.
    void forEachResource(QJSValue functor);
    Orvix::VCloudResource *someResource(QJSValue predicate);

protected:
    void assignMembers();
    void assignResources();
    void req(QString path, QString method, QByteArray body, QString key);
    void req(QString path, QString method, QJsonValue body, QString key);

private Q_SLOTS:
    void onHttpReplyFinished();
    void onHttpReplySSLErrors(QList<QSslError> errors);

private:
    // One batched call on the group's behalf, when the privilege allows it.
    void sendAction(Privilege privilege, const QString &method, const QString &call,
                    const QJsonObject &params);
    void sendCall(const QString &method, const QString &call, const QJsonObject &params);

    QNetworkAccessManager m_network;
    QJsonObject m_telemetry;
    QHash<int, VCloudMember *> m_members;
    QHash<QString, VCloudResource *> m_resources;
};

} // namespace Orvix
