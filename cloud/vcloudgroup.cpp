/*
 * Keeps one group's telemetry and the member and resource objects built from it, and sends the
 * user's actions on the group to the service. Most actions pass a privilege check first, then go
 * out as a batch of one call with the owning client's token. A completed action changes nothing
 * locally: it raises snapshotRequired(), and the new state comes back through setTelemetry().
 * Members and resources are updated in place, so pointers to them outlast a refresh.
 */
#include "vcloudgroup.h"

#include "cloudlogging.h"
#include "cloudrequest.h"
#include "vcloud.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkRequest>

namespace Orvix {

namespace {

const QString IdKey = QStringLiteral("id");
const QString RightsKey = QStringLiteral("rights");
const QString MembersKey = QStringLiteral("members");
const QString ResourcesKey = QStringLiteral("resources");

// Tags for telling replies apart, not the names of the calls: "confirm" marks the reply to
// "confirmMember".
const QString ConfirmMethod = QStringLiteral("confirm");
const QString LeaveMethod = QStringLiteral("leave");
const QString InviteMethod = QStringLiteral("inviteMember");
const QString InviteByEmailMethod = QStringLiteral("inviteMemberByEmail");
const QString UpdateRightsMethod = QStringLiteral("updateMemberRights");

// A resource's time stamp: a number or a text of digits; -1 otherwise.
qint64 timestampOf(const QJsonValue &value)
{
    // A number that is not whole, such as 1.5, gives -1. As text, "1700" gives 1700 and "12a"
    // gives -1.
    if (value.isDouble())
        return value.toInteger(-1);
    if (value.isString()) {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? number : -1;
    }
    return -1;
}
} // namespace

// The client becomes the parent, which is where token() looks for it. Signals raised while the
// first telemetry is set reach nobody, as nothing can be connected yet.
VCloudGroup::VCloudGroup(VCloud *cloud, QJsonObject telemetry) : QObject(cloud)
{
    setTelemetry(telemetry);
}

QJsonObject VCloudGroup::telemetry() const
{
    return m_telemetry;
}

// 0 when the telemetry has no usable id; -1 is the private space.
int VCloudGroup::id() const
{
    return m_telemetry.value(IdKey).toInt(0);
}

QString VCloudGroup::name() const
{
    return m_telemetry.value(QStringLiteral("name")).toString();
}

VCloudMember::Rights VCloudGroup::rights() const
{
    return rightsOf(m_telemetry);
}

QString VCloudGroup::rightsLocaleString() const
{
    return VCloudMember::rightsLocale(rights());
}

QVariantMap VCloudGroup::privileges() const
{
    QVariantMap map;
    const QMetaEnum privileges = QMetaEnum::fromType<Privilege>();
    for (int i = 0; i < privileges.keyCount(); ++i) {
        const int value = privileges.value(i);
        // Map keys have to be texts, so each privilege is filed under its value in decimal digits,
        // which a script can look up by number.
        map.insert(QString::number(value), privilegeCheck(Privilege(value)));
    }
    return map;
}

// Includes members that have become exiles, since none is taken out of the table.
QList<VCloudMember *> VCloudGroup::members() const
{
    return m_members.values();
}

QList<VCloudResource *> VCloudGroup::resources() const
{
    return m_resources.values();
}

QStringList VCloudGroup::resourcesNames() const
{
    return m_resources.keys();
}

QString VCloudGroup::token() const
{
    // Asked for at each request instead of being kept, so the group follows the client's current
    // token.
    if (auto *cloud = qobject_cast<VCloud *>(parent()))
        return cloud->token();
    return anonymousToken();
}

void VCloudGroup::setTelemetry(const QJsonObject &telemetry)
{
    if (telemetry == m_telemetry)
        return;
    // The differences are taken before m_telemetry is replaced, since afterwards there would be
    // nothing to compare with.
    const bool rightsDiffer =
            telemetry.value(RightsKey).toString() != m_telemetry.value(RightsKey).toString();
    const bool membersDiffer =
            telemetry.value(MembersKey).toArray() != m_telemetry.value(MembersKey).toArray();
    const bool resourcesDiffer =
            telemetry.value(ResourcesKey).toArray() != m_telemetry.value(ResourcesKey).toArray();
    m_telemetry = telemetry;
    // This signal and rightsChanged() come before the tables are updated. Listeners that need
    // members() or resources() should wait for membersChanged() or resourcesChanged().
    Q_EMIT telemetryChanged();
    if (rightsDiffer)
        Q_EMIT rightsChanged();
    assignMembers();
    if (membersDiffer)
        Q_EMIT membersChanged();
    assignResources();
    if (resourcesDiffer)
        Q_EMIT resourcesChanged();
}

void VCloudGroup::assignMembers()
{
    const QJsonArray members = m_telemetry.value(MembersKey).toArray();
    // Starts with every known id; those the telemetry lists are struck out, and the rest become
    // exiles below.
    QList<int> gone = m_members.keys();
    for (const QJsonValue &element : members) {
        const QJsonObject member = element.toObject();
        const int memberId = member.value(IdKey).toInt(-1);
        if (VCloudMember *known = m_members.value(memberId))
            known->setTelemetry(member);
        else
            m_members.insert(memberId, new VCloudMember(this, member));
        gone.removeAll(memberId);
    }
    // Members leave the table never; one the telemetry lost is an exile.
    for (int memberId : std::as_const(gone)) {
        VCloudMember *member = m_members.value(memberId);
        // Only the rights are replaced; the name and other details of the former member stay
        // readable.
        member->setTelemetry(setJsonPath(member->telemetry(), { RightsKey },
                                         QStringLiteral("Exile")));
    }
}

// Matches resources by name, not by id, because an entry made by resource() has the id -1 until
// the service lists it. Entries that the telemetry does not list are left as they are.
void VCloudGroup::assignResources()
{
    const QJsonArray resources = m_telemetry.value(ResourcesKey).toArray();
    for (const QJsonValue &element : resources) {
        const QJsonObject record = element.toObject();
        const int resourceId = record.value(IdKey).toInt(-1);
        const QString name = record.value(QStringLiteral("name")).toString();
        const QString hash = record.value(QStringLiteral("hash")).toString();
        const qint64 timestamp = timestampOf(record.value(QStringLiteral("tm")));
        if (VCloudResource *known = m_resources.value(name)) {
            known->update(resourceId, hash, timestamp);
            continue;
        }
        // The service knows this resource, so it starts as AwaitSync; one first named through
        // resource() starts as New.
        auto *resource = new VCloudResource(this, resourceId, name, hash, timestamp,
                                            VCloudResource::AwaitSync);
        m_resources.insert(name, resource);
        connect(resource, &VCloudResource::snapshotRequired, this, &VCloudGroup::snapshotRequired);
        connect(resource, &VCloudResource::networkOperationError, this,
                &VCloudGroup::networkOperationError);
    }
}

// Never returns null. An unknown name makes an entry without hash or time stamp and keeps it, so
// asking again returns the same object, and assignResources() later fills in its id.
VCloudResource *VCloudGroup::resource(QString name)
{
    if (VCloudResource *known = m_resources.value(name))
        return known;
    auto *resource = new VCloudResource(this, -1, name, QString(), -1, VCloudResource::New);
    m_resources.insert(name, resource);
    return resource;
}

bool VCloudGroup::privilegeCheck(Privilege privilege) const
{
    // The private space allows reading and writing resources and nothing else, whatever its rights
    // say; it cannot be entered, left or shared.
    if (id() == -1)
        return privilege == ResourcesRead || privilege == ResourcesWrite;
    const VCloudMember::Rights own = rights();
    if (own == VCloudMember::Exile)
        return false;
    // An invited user can do nothing but accept; once accepted, Enter is refused by the next test.
    if (own == VCloudMember::Newbie)
        return privilege == Enter;
    if (privilege == Enter)
        return false;
    if (privilege == Leave)
        return true;
    // The remaining privileges are bits in the rights. With rights of 6, a privilege of 2 gives 6
    // & 2 = 2 and is allowed, while 8 gives 0 and is refused. Enter and Leave are settled above
    // and never reach this test.
    return (int(privilege) & int(own)) != 0;
}

// Accepts an invitation. The rights change when the snapshot after the reply brings them, not
// before.
void VCloudGroup::enter()
{
    sendAction(Enter, ConfirmMethod, QStringLiteral("confirmMember"),
               QJsonObject{ { QStringLiteral("group"), id() } });
}

// Open to any full member, but not to an exile, an invited user or the private space.
void VCloudGroup::leave()
{
    sendAction(Leave, LeaveMethod, QStringLiteral("leaveGroup"),
               QJsonObject{ { QStringLiteral("group"), id() } });
}

void VCloudGroup::invateMember(QString email)
{
    // The invitation itself, with its privilege check, follows the lookup's answer.
    sendCall(InviteByEmailMethod, QStringLiteral("getUser"),
             QJsonObject{ { QStringLiteral("email"), email } });
}

void VCloudGroup::invateMember(int userId)
{
    sendAction(MembersManagment, InviteMethod, QStringLiteral("inviteMember"),
               QJsonObject{ { QStringLiteral("user"), userId }, { QStringLiteral("group"), id() } });
}

// The rights are sent as the enumerator's name, such as "Exile". A value without a name, the
// private space and a negative user id end the call without a request or a signal.
void VCloudGroup::updateMemberRights(int userId, VCloudMember::Rights rights)
{
    const char *rightsName = QMetaEnum::fromType<VCloudMember::Rights>().valueToKey(rights);
    if (!rightsName || id() < 0 || userId < 0)
        return;
    sendAction(MembersManagment, UpdateRightsMethod, QStringLiteral("updateGroupMemberRights"),
               QJsonObject{ { QStringLiteral("user"), userId },
                            { QStringLiteral("group"), id() },
                            { RightsKey, QString::fromLatin1(rightsName) } });
}

// Removal is a change of rights, so it needs the same privilege and follows the same rules.
void VCloudGroup::exileMember(int userId)
{
    updateMemberRights(userId, VCloudMember::Exile);
}

// The gate for actions that need a privilege: a refusal raises insufficientAccessRights() and
// sends nothing.
void VCloudGroup::sendAction(Privilege privilege, const QString &method, const QString &call,
                             const QJsonObject &params)
{
    if (!privilegeCheck(privilege)) {
        Q_EMIT insufficientAccessRights();
        return;
    }
    sendCall(method, call, params);
}

void VCloudGroup::sendCall(const QString &method, const QString &call, const QJsonObject &params)
{
    // This key marks the reply for the log. The call inside the batch gets a key of its own from
    // batchCall().
    const QString key = makeKey(QString());
    req(apiPath(), method, QJsonValue(QJsonArray{ batchCall(call + QLatin1Char('/'), call, params) }),
        key);
}

void VCloudGroup::req(QString path, QString method, QByteArray body, QString key)
{
    QNetworkReply *reply = m_network.post(cloudRequest(path, token(), CloudContent::Json), body);
    // The finished handler reads these back to learn which action the reply belongs to.
    reply->setProperty("method", method);
    reply->setProperty("key", key);
    connect(reply, &QNetworkReply::finished, this, &VCloudGroup::onHttpReplyFinished);
    connect(reply, &QNetworkReply::sslErrors, this, &VCloudGroup::onHttpReplySSLErrors);
}

void VCloudGroup::req(QString path, QString method, QJsonValue body, QString key)
{
    req(path, method, jsonBody(body), key);
}

void VCloudGroup::onHttpReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    // Can be scheduled this early because the deletion waits for the event loop; the reply stays
    // readable until this slot returns.
    reply->deleteLater();
    const QString method = reply->property("method").toString();
    const QString key = reply->property("key").toString();

    if (reply->error() != QNetworkReply::NoError) {
        // The group reports no failure of its own; the log keeps it.
        qCWarning(lcCloud).noquote()
                << Q_FUNC_INFO << reply->url().toString() << networkErrorName(reply->error())
                << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        qCWarning(lcCloud).noquote() << method << key << reply->property("profile").toInt();
        return;
    }

    const QJsonArray results = batchReply(reply->readAll());
    if (method == InviteByEmailMethod) {
        // Second half of an invitation by address: the lookup's user id goes to the other
        // overload, which checks the privilege and sends the invitation.
        invateMember(results.at(0)
                             .toObject()
                             .value(QStringLiteral("result"))
                             .toObject()
                             .value(IdKey)
                             .toInt(-1));
    } else if (method == ConfirmMethod || method == LeaveMethod || method == InviteMethod
               || method == UpdateRightsMethod) {
        // The client answers this with getSnapshot(), which brings the new rights and members.
        Q_EMIT snapshotRequired();
    }
}

void VCloudGroup::onHttpReplySSLErrors(QList<QSslError> errors)
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        logSslErrors(Q_FUNC_INFO, reply, errors);
}

void VCloudGroup::forEachResource(TResourceFunctor functor)
{
    // Walks a copy of the list, so the functor may call resource() with new names; entries added
    // that way are not visited.
    const QList<VCloudResource *> all = resources();
    for (VCloudResource *resource : all)
        functor(resource);
}

// Returns the first resource the predicate accepts, or null when there is none.
VCloudResource *VCloudGroup::someResource(TResourcePredicate predicate)
{
    const QList<VCloudResource *> all = resources();
    for (VCloudResource *resource : all) {
        if (predicate(resource))
            return resource;
    }
    return nullptr;
}

void VCloudGroup::forEachResource(QJSValue functor)
{
    if (!functor.isCallable())
        return;
    const QList<VCloudResource *> all = resources();
    for (VCloudResource *resource : all) {
        // A script error ends the walk without a log line, unlike VCloud::forEachGroup().
        if (functor.call({ scriptValue(this, resource) }).isError())
            return;
    }
}

VCloudResource *VCloudGroup::someResource(QJSValue predicate)
{
    if (!predicate.isCallable())
        return nullptr;
    const QList<VCloudResource *> all = resources();
    for (VCloudResource *resource : all) {
        const QJSValue result = predicate.call({ scriptValue(this, resource) });
        if (result.isError())
            return nullptr;
        // Script truth decides, so any truthy value the predicate returns counts as a match; an
        // error has already ended the search with null.
        if (result.toBool())
            return resource;
    }
    return nullptr;
}

} // namespace Orvix
