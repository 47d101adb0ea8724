/*
 * Runs one account session by posting requests and letting a single finished handler choose the
 * next step from the method name stored on each reply. Sign-in yields a token, then a snapshot is
 * fetched in two rounds: profile and group list first, then the resources and members of each
 * group. The rounds fill m_snapshot, and when the second is done it replaces m_telemetry in one
 * step, which updates the group objects, and is written to the cache. Replies are therefore told
 * apart by their tag, and the token must be in the telemetry before a snapshot starts.
 */
#include "vcloud.h"

#include "cachemanager.h"
#include "cloudlogging.h"
#include "cloudrequest.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>

namespace Orvix {

namespace {
// These three are the top-level keys of the telemetry. They are also what the cache holds, so a
// renamed key would make a stored session unreadable to restore().
const QString TokenKey = QStringLiteral("token");
const QString ProfileKey = QStringLiteral("profile");
const QString GroupsKey = QStringLiteral("groups");
const QString ResultKey = QStringLiteral("result");
const QString IdKey = QStringLiteral("id");

const QString MethodTag = QStringLiteral("method");
const QString KeyTag = QStringLiteral("key");
const QString ProfileTag = QStringLiteral("profile");

// Each name tags a reply so that onHttpReplyFinished() knows what it answers. Some are also sent
// as the call name inside a batch, such as "getProfile" and "createGroup", so changing those
// changes the request too.
const QString AuthMethod = QStringLiteral("auth");
const QString RegistrationMethod = QStringLiteral("reg");
const QString ResetMethod = QStringLiteral("reset");
const QString GetProfileMethod = QStringLiteral("getProfile");
const QString UpdateProfileMethod = QStringLiteral("updateProfile");
const QString ChangePasswordMethod = QStringLiteral("changePassword");
const QString DeleteProfileMethod = QStringLiteral("deleteProfile");
const QString SnapshotMethod = QStringLiteral("getSnapshot");
const QString GroupsSnapshotMethod = QStringLiteral("getGroupsSnapshot");
const QString CreateGroupMethod = QStringLiteral("createGroup");

// The paths that are reached before there is a session, as form data or JSON.
bool isAnonymousPath(const QString &path)
{
    // The comparison is exact, trailing slash included. A match makes req() pass a null token,
    // which leaves the "Authorization" header out.
    return path == QLatin1String("auth/") || path == QLatin1String("registration/confirm/")
            || path == QLatin1String("passreset/");
}

bool isFormPath(const QString &path)
{
    // "auth/" is missing on purpose of the format: it needs no token but its body is JSON.
    return path == QLatin1String("registration/confirm/") || path == QLatin1String("passreset/");
}
} // namespace

// Nothing is loaded or sent yet; a session begins with restore() or authentication().
VCloud::VCloud(QObject *parent, QString cacheName)
    : QObject(parent), m_cacheName(std::move(cacheName))
{
}

VCloud::~VCloud()
{
    // Replies die with the access manager after this body; none may reach a
    // handler of a half-destroyed client.
    const QList<QNetworkReply *> replies = m_network.findChildren<QNetworkReply *>();
    // Cuts just the connections that lead to this client.
    for (QNetworkReply *reply : replies)
        reply->disconnect(this);
    if (m_snapshotReply) {
        m_snapshotReply->disconnect();
        m_snapshotReply->deleteLater();
    }
}

QJsonObject VCloud::telemetry() const
{
    return m_telemetry;
}

// Empty when the telemetry has no profile, which profileId() then reports as -1.
QJsonObject VCloud::profile() const
{
    return m_telemetry.value(ProfileKey).toObject();
}

QString VCloud::token() const
{
    // The type is tested rather than the text, so a missing token falls back to the anonymous one
    // while a stored text is returned as it is.
    const QJsonValue token = m_telemetry.value(TokenKey);
    return token.isString() ? token.toString() : anonymousToken();
}

int VCloud::profileId() const
{
    return profile().value(QStringLiteral("id")).toInt(-1);
}

// Resumes the cached session without any request. One of two signals follows, matching the result:
// snapshoted() with true, or authenticationRequired() with false. A failed read, text that is not
// a JSON object and the empty object that clearSession() stores all count as no session.
bool VCloud::restore()
{
    CacheManager cache;
    const TReadResult stored = cache.read(-1, m_cacheName, -1);
    if (stored.status == CacheManager::Success) {
        setTelemetry(QJsonDocument::fromJson(stored.data).object());
        if (!m_telemetry.isEmpty()) {
            Q_EMIT snapshoted();
            return true;
        }
    }
    Q_EMIT authenticationRequired();
    return false;
}

// Ends the session locally; no request is sent. The signal comes last, so its handlers already see
// an empty session.
void VCloud::logout()
{
    clearSession();
    Q_EMIT authenticationRequired();
}

void VCloud::authentication(QString email, QString password)
{
    // The old session goes first, so that its token, groups and open snapshot cannot mix with
    // those of the account signing in.
    clearSession();
    req(QStringLiteral("auth/"), AuthMethod,
        QJsonValue(QJsonObject{ { QStringLiteral("email"), email },
                                { QStringLiteral("password"), password } }),
        makeKey(QString()));
}

// The body is ready-made form bytes and takes the QByteArray overload of req(), which does not
// encode it again. Data that is not an object gives an empty form.
void VCloud::registration(QJsonValue data)
{
    req(QStringLiteral("registration/confirm/"), RegistrationMethod, formBody(data.toObject()),
        makeKey(QString()));
}

void VCloud::reset(QString email)
{
    // Encoded like the registration form, so that "+" in an address survives.
    req(QStringLiteral("passreset/"), ResetMethod,
        formBody(QJsonObject{ { QStringLiteral("email"), email } }), makeKey(QString()));
}

// Sends a batch of one call; its result replaces the profile part of the telemetry.
void VCloud::getProfile()
{
    req(apiPath(), GetProfileMethod,
        QJsonValue(QJsonArray{ batchCall(QStringLiteral("getProfile/"), GetProfileMethod) }),
        makeKey(QString()));
}

void VCloud::updateProfile(QJsonValue data)
{
    // The order matters: the profile is read back after the update, and the reply handler takes
    // the last element as the new profile.
    const QJsonArray batch{
        batchCall(QStringLiteral("updateProfile/"), UpdateProfileMethod, data.toObject()),
        batchCall(QStringLiteral("getProfile/"), GetProfileMethod),
    };
    req(apiPath(), UpdateProfileMethod, QJsonValue(batch), makeKey(QString()));
}

// Sends the three fields as empty texts, through the same update and read-back.
void VCloud::updateProfile()
{
    updateProfile(QJsonObject{ { QStringLiteral("name"), QString() },
                               { QStringLiteral("firm"), QString() },
                               { QStringLiteral("phone"), QString() } });
}

// This has a path of its own instead of a batch call. The path is not an anonymous one, so the
// request carries the session's token, with an empty body.
void VCloud::deleteProfile()
{
    req(QStringLiteral("deleteProfile/"), DeleteProfileMethod, QByteArray(), makeKey(QString()));
}

// The outcome is read from the call's own element in the reply, not just from the HTTP status.
void VCloud::changePassword(QString currentPassword, QString newPassword)
{
    const QJsonObject passwords{ { QStringLiteral("current"), currentPassword },
                                 { QStringLiteral("new"), newPassword } };
    req(apiPath(), ChangePasswordMethod,
        QJsonValue(QJsonArray{
                batchCall(QStringLiteral("changePassword/"), ChangePasswordMethod, passwords) }),
        makeKey(QString()));
}

// An empty name is dropped without a request or a signal. Otherwise the service assigns the id,
// and the group object appears when the snapshot that follows the reply lists it.
void VCloud::createGroup(QString name)
{
    if (name.isEmpty())
        return;
    req(apiPath(), CreateGroupMethod,
        QJsonValue(QJsonArray{ batchCall(QStringLiteral("createGroup/"), CreateGroupMethod,
                                         QJsonObject{ { QStringLiteral("name"), name } }) }),
        makeKey(QString()));
}

// The ids come in no fixed order, since the table is a hash. They include -1 for the private
// space, exiled groups and placeholders.
QList<qint32> VCloud::groupsId()
{
    return m_groups.keys();
}

VCloudGroup *VCloud::group(int id, QString weakName)
{
    // Without a weak name an unknown id gives null, so callers must check the result.
    VCloudGroup *found = m_groups.value(id);
    if (!found && !weakName.isEmpty()) {
        // A placeholder until a telemetry lists the group.
        found = new VCloudGroup(this, QJsonObject{ { QStringLiteral("name"), weakName },
                                                   { IdKey, id },
                                                   { QStringLiteral("rights"),
                                                     QStringLiteral("Exile") } });
        // Kept in the table, so the next call with this id returns the same object, and
        // assignGroups() updates it in place once the id is listed.
        m_groups.insert(id, found);
    }
    return found;
}

// The id -1 is the one onSnapshot() gives the private space. Null until a telemetry with groups
// has been assigned.
VCloudGroup *VCloud::personal()
{
    return group(-1);
}

QList<VCloudGroup *> VCloud::groups() const
{
    return m_groups.values();
}

void VCloud::forEachGroup(TGroupFunctor functor)
{
    // A copy: a callback may add placeholders.
    const QList<VCloudGroup *> all = groups();
    for (VCloudGroup *group : all)
        functor(group);
}

// Stops at the first match. The walk follows the hash order, so when several groups match, which
// one is returned is not fixed. Null when none does.
VCloudGroup *VCloud::someGroup(TGroupPredicate predicate)
{
    const QList<VCloudGroup *> all = groups();
    for (VCloudGroup *group : all) {
        if (predicate(group))
            return group;
    }
    return nullptr;
}

void VCloud::forEachGroup(QJSValue functor)
{
    if (!functor.isCallable())
        return;
    const QList<VCloudGroup *> all = groups();
    for (VCloudGroup *group : all) {
        // scriptValue() wraps the group for the engine that already knows this client, so the
        // script gets an object of its own engine.
        const QJSValue result = functor.call({ scriptValue(this, group) });
        if (result.isError()) {
            qCWarning(lcCloud).noquote() << Q_FUNC_INFO << result.toString();
            return;
        }
    }
}

// The result is judged by script truth, so a non-empty text counts as a match. A predicate that
// throws ends the search with null and, unlike in forEachGroup(), without a log line.
VCloudGroup *VCloud::someGroup(QJSValue predicate)
{
    if (!predicate.isCallable())
        return nullptr;
    const QList<VCloudGroup *> all = groups();
    for (VCloudGroup *group : all) {
        const QJSValue result = predicate.call({ scriptValue(this, group) });
        if (result.isError())
            return nullptr;
        if (result.toBool())
            return group;
    }
    return nullptr;
}

void VCloud::getSnapshot()
{
    // Starting from the current telemetry carries the token over into the new one; m_telemetry
    // stays in use until both rounds are done.
    m_snapshot = m_telemetry;
    // onSnapshot() reads the results by position: the profile at 0, the groups at 1.
    const QJsonArray batch{
        batchCall(QStringLiteral("getProfile/"), GetProfileMethod),
        batchCall(QStringLiteral("groups/"), QStringLiteral("groups")),
    };
    req(apiPath(), SnapshotMethod, QJsonValue(batch), makeKey(QString()));
}

// First round done: keeps the profile and groups in m_snapshot and asks for the contents of every
// group. A reply that does not have exactly two elements ends the snapshot and leaves the
// telemetry as it was.
void VCloud::onSnapshot(const QJsonArray &results)
{
    if (results.size() != 2)
        return;
    const QJsonObject profile = results.at(0).toObject().value(ResultKey).toObject();
    QJsonArray groups =
            results.at(1).toObject().value(ResultKey).toObject().value(GroupsKey).toArray();
    // The account's private space is a group of its own.
    groups.append(QJsonObject{ { IdKey, -1 },
                               { QStringLiteral("name"), QStringLiteral("private") },
                               { QStringLiteral("rights"), QStringLiteral("Owner") } });
    m_snapshot.insert(ProfileKey, profile);
    m_snapshot.insert(GroupsKey, groups);

    // Two calls for each group and one extra: if the service lists groups 7 and 9, the private
    // space makes three, so the batch holds 2 * 3 + 1 = 7 calls.
    QJsonArray batch;
    for (const QJsonValue &group : std::as_const(groups)) {
        const int id = group.toObject().value(IdKey).toInt(0);
        const QJsonObject params{ { QStringLiteral("group"), id } };
        // The key prefix names where the result belongs, for example "resources/7/" before the
        // fresh key. onGroupsSnapshot() takes it apart again, so both must keep the same shape.
        batch.append(batchCall(QStringLiteral("resources/%1/").arg(id),
                               QStringLiteral("resourcesList"), params));
        batch.append(batchCall(QStringLiteral("members/%1/").arg(id),
                               QStringLiteral("groupMembers"), params));
    }
    // The personal resources once more, asked for without a group.
    batch.append(batchCall(QStringLiteral("resources/-1/"), QStringLiteral("resourcesList")));
    req(apiPath(), GroupsSnapshotMethod, QJsonValue(batch), makeKey(QString()));
}

// Second round done: sorts each result into its group by the call key, then makes the finished
// snapshot the telemetry.
void VCloud::onGroupsSnapshot(const QJsonArray &results)
{
    // The session was cleared meanwhile.
    if (m_snapshot.isEmpty())
        return;
    // Three parts divided by slashes: "members/-1/" and a fresh key give the container "members"
    // and the group -1. The object is static so that the pattern is compiled once.
    static const QRegularExpression callKey(
            QStringLiteral("^(?P<containerId>[^/]+)/(?P<groupId>[^/]+)/.+$"));
    QJsonArray groups = m_snapshot.value(GroupsKey).toArray();
    for (const QJsonValue &value : results) {
        const QJsonObject element = value.toObject();
        // A call that brought no result is passed over, and the other results still count.
        if (!element.contains(ResultKey))
            continue;
        const QRegularExpressionMatch match =
                callKey.match(element.value(QStringLiteral("key")).toString());
        if (!match.hasMatch())
            continue;
        const QString container = match.captured(QStringLiteral("containerId"));
        const int groupId = match.captured(QStringLiteral("groupId")).toInt();
        for (qsizetype i = 0; i < groups.size(); ++i) {
            const QJsonObject group = groups.at(i).toObject();
            if (group.value(IdKey).toInt(0) != groupId)
                continue;
            // The container name serves twice: as the field read from the result and as the key
            // set in the group. The private resources are asked for twice, so the later result in
            // the reply stands.
            groups.replace(i, setJsonPath(group, { container },
                                          element.value(ResultKey)
                                                  .toObject()
                                                  .value(container)
                                                  .toArray()));
            break;
        }
    }
    m_snapshot.insert(GroupsKey, groups);
    // The order matters: the groups must be in m_snapshot before it becomes the telemetry, and
    // storeTelemetry() writes m_telemetry. snapshoted() comes last and also when nothing changed,
    // so it marks the end of a load, not a difference.
    setTelemetry(m_snapshot);
    storeTelemetry();
    m_snapshot = QJsonObject();
    Q_EMIT snapshoted();
}

void VCloud::setTelemetry(const QJsonObject &telemetry)
{
    if (telemetry == m_telemetry)
        return;
    // Compared before m_telemetry is replaced, because profile() reads from it. An empty new
    // profile does not count as a change.
    const QJsonObject newProfile = telemetry.value(ProfileKey).toObject();
    const bool profileDiffers = !newProfile.isEmpty() && newProfile != profile();
    m_telemetry = telemetry;
    // The groups are updated before telemetryChanged(), so its listeners find group objects that
    // match the new telemetry.
    assignGroups();
    Q_EMIT telemetryChanged();
    if (profileDiffers)
        Q_EMIT profileChanged();
}

// Changes a copy at the path and passes it on, so a value that is already there raises no signal.
void VCloud::setTelemetry(QStringList path, QJsonValue value)
{
    setTelemetry(setJsonPath(m_telemetry, path, value));
}

void VCloud::clearSession()
{
    // abort() makes the reply finish with OperationCanceledError, which onReplyFailed() passes
    // over in silence.
    if (m_snapshotReply)
        m_snapshotReply->abort();
    m_createdGroupIds.clear();
    m_snapshot = QJsonObject();
    m_telemetry = QJsonObject();
    // Written after the telemetry is emptied, so the stored session is overwritten and the next
    // restore() asks for a sign-in.
    storeTelemetry();
    // Deletion waits for the event loop, because a group may still be in the middle of a signal;
    // the table forgets it at once.
    for (VCloudGroup *group : std::as_const(m_groups))
        group->deleteLater();
    m_groups.clear();
}

// Brings the group objects in line with the telemetry, keeping known objects so that pointers to
// them stay valid. It does nothing unless both a token and a group list are present, as right
// after sign-in, when there is only the token.
void VCloud::assignGroups()
{
    if (!m_telemetry.contains(TokenKey) || !m_telemetry.contains(GroupsKey))
        return;
    const QJsonArray groups = m_telemetry.value(GroupsKey).toArray();
    // Starts with every known id; each listed one is struck out, and what remains has left the
    // list.
    QList<int> stale = m_groups.keys();
    bool changed = false;
    for (const QJsonValue &value : groups) {
        const QJsonObject element = value.toObject();
        const int id = element.value(IdKey).toInt(0);
        const VCloudMember::Rights rights = rightsOf(element);
        bool invited;
        VCloudGroup *group = m_groups.value(id);
        if (group) {
            // Read before setTelemetry() overwrites it. Newbie to a full right means the user
            // entered; any other right to Newbie means an invitation; Newbie to Newbie announces
            // nothing.
            const VCloudMember::Rights before = group->rights();
            const bool entered = before == VCloudMember::Newbie && rights != VCloudMember::Newbie
                    && rights != VCloudMember::Exile;
            group->setTelemetry(element);
            if (entered)
                Q_EMIT groupEntered(group);
            invited = rights == VCloudMember::Newbie && before != VCloudMember::Newbie;
        } else {
            group = new VCloudGroup(this, element);
            m_groups.insert(id, group);
            // A change made through a group has no local effect; it asks for a snapshot of the
            // whole session.
            connect(group, &VCloudGroup::snapshotRequired, this, &VCloud::getSnapshot);
            connect(group, &VCloudGroup::networkOperationError, this,
                    &VCloud::networkOperationError);
            changed = true;
            // The id is removed as it is found, so a group created here is announced once.
            if (m_createdGroupIds.removeAll(id) > 0)
                Q_EMIT groupCreateSuccess(group);
            invited = rights == VCloudMember::Newbie;
        }
        if (invited)
            Q_EMIT groupInvated(group);
        stale.removeAll(id);
    }
    // A group the service no longer lists stays, as an exile.
    for (int id : std::as_const(stale)) {
        VCloudGroup *group = m_groups.value(id);
        // Already announced as an exile by an earlier pass, or a placeholder made with these
        // rights.
        if (group->rights() == VCloudMember::Exile)
            continue;
        group->setTelemetry(setJsonPath(group->telemetry(), { QStringLiteral("rights") },
                                        QStringLiteral("Exile")));
        Q_EMIT groupExiled(group);
        changed = true;
    }
    // Raised at most once per pass, for added or newly exiled groups. A change inside a known
    // group is signalled by that group instead.
    if (changed)
        Q_EMIT groupsChanged();
}

// Saves the whole telemetry, token included. The first three arguments must match those restore()
// reads with.
void VCloud::storeTelemetry()
{
    CacheManager cache;
    cache.write(-1, m_cacheName, -1, QJsonDocument(m_telemetry).toJson(QJsonDocument::Indented),
                -1);
}

// Every request of this client leaves through here. The method, key and profile id travel as
// properties on the reply, since the finished signal carries no arguments.
void VCloud::req(QString path, QString method, QByteArray body, QString key)
{
    const QNetworkRequest request = cloudRequest(
            path, isAnonymousPath(path) ? QString() : token(),
            isFormPath(path) ? CloudContent::Form : CloudContent::Json);
    QNetworkReply *reply = m_network.post(request, body);
    reply->setProperty("profile", profileId());
    reply->setProperty("method", method);
    reply->setProperty("key", key);
    connect(reply, &QNetworkReply::finished, this, &VCloud::onHttpReplyFinished);
    connect(reply, &QNetworkReply::sslErrors, this, &VCloud::onHttpReplySSLErrors);

    // Only the newest snapshot counts; an older one still open is dropped.
    if (method == SnapshotMethod || method == GroupsSnapshotMethod) {
        // Aborted before the pointer moves on, while it still names the old reply. In the second
        // round the old reply is the first round's, already finished, so nothing is aborted.
        if (m_snapshotReply && m_snapshotReply->isRunning())
            m_snapshotReply->abort();
        m_snapshotReply = reply;
    }
}

void VCloud::req(QString path, QString method, QJsonValue body, QString key)
{
    req(path, method, jsonBody(body), key);
}

void VCloud::onHttpReplyFinished()
{
    // sender() is set only while a signal is being delivered, so this slot must not be called
    // directly.
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString method = reply->property("method").toString();

    if (reply->error() != QNetworkReply::NoError) {
        onReplyFailed(reply, method);
    } else {
        const QByteArray body = reply->readAll();
        const QJsonArray results = batchReply(body);
        if (method == AuthMethod) {
            // The whole body is the token, exactly as sent.
            setTelemetry(QJsonObject{ { TokenKey, QString::fromUtf8(body) } });
            // Must follow setTelemetry(): the snapshot copies the token from there.
            // authenticationSuccess() thus comes before the groups are loaded; snapshoted() tells
            // when they are.
            getSnapshot();
            Q_EMIT authenticationSuccess();
        } else if (method == RegistrationMethod) {
            Q_EMIT registrationConfirmRequired();
        } else if (method == ResetMethod) {
            Q_EMIT passwordResetSuccess();
        } else if (method == GetProfileMethod || method == UpdateProfileMethod) {
            // The last element fits both methods: index 0 of one for a read, index 1 of two for an
            // update. With no elements the lookup yields an empty object and the old profile
            // stays.
            const QJsonObject newProfile =
                    results.at(results.size() - 1).toObject().value(ResultKey).toObject();
            if (!newProfile.isEmpty())
                setTelemetry(QStringList{ ProfileKey }, newProfile);
        } else if (method == ChangePasswordMethod) {
            // A successful HTTP reply can still hold a refused call; the "result" key decides.
            if (results.at(0).toObject().contains(ResultKey))
                Q_EMIT passwordChangedSuccess();
            else
                Q_EMIT passwordChangedFailed();
        } else if (method == CreateGroupMethod) {
            const QJsonObject first = results.at(0).toObject();
            if (first.contains(ResultKey)) {
                // Announced when a snapshot brings the group.
                m_createdGroupIds.append(first.value(ResultKey).toObject().value(IdKey).toInt(0));
                getSnapshot();
            } else {
                Q_EMIT groupCreateFailed();
            }
        } else if (method == SnapshotMethod) {
            onSnapshot(results);
        } else if (method == GroupsSnapshotMethod) {
            onGroupsSnapshot(results);
        }
    }

    // When the handler has just started the second round, the pointer already names the newer
    // reply and must be kept.
    if (reply == m_snapshotReply)
        m_snapshotReply.clear();
    reply->deleteLater();
}

// Sorts failures into three cases. A refused sign-in state asks for authentication, a cancelled
// request stays silent, and anything else raises the method's own signal if it has one, then the
// general one and a log line.
void VCloud::onReplyFailed(QNetworkReply *reply, const QString &method)
{
    const QNetworkReply::NetworkError code = reply->error();
    if (code == QNetworkReply::AuthenticationRequiredError) {
        // The service refused the token or the password: the page decides what next.
        if (method == AuthMethod)
            Q_EMIT authenticationFailed();
        Q_EMIT authenticationRequired();
        return;
    }
    if (code == QNetworkReply::OperationCanceledError)
        return;

    if (method == AuthMethod)
        Q_EMIT authenticationFailed();
    else if (method == RegistrationMethod)
        Q_EMIT registrationFailed();
    else if (method == ResetMethod)
        Q_EMIT passwordResetFailed();
    else if (method == ChangePasswordMethod)
        Q_EMIT passwordChangedFailed();
    else if (method == CreateGroupMethod)
        Q_EMIT groupCreateFailed();
    // Raised for every remaining method, including the profile and snapshot calls, which have no
    // failure signal of their own.
    Q_EMIT networkOperationError(method, code);

    qCWarning(lcCloud).noquote()
            << Q_FUNC_INFO << reply->url().toString() << networkErrorName(code)
            << reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() << method
            << reply->property("key").toString() << reply->property("profile").toInt()
            << QString::fromUtf8(reply->readAll()) << reply->errorString();
}

void VCloud::onHttpReplySSLErrors(QList<QSslError> errors)
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        logSslErrors(Q_FUNC_INFO, reply, errors);
}

} // namespace Orvix
