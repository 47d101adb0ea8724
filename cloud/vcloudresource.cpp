/*
 * Keeps one named piece of cloud content in step between a local cache file and the server. Reads
 * are answered from the cache while its copy is current and otherwise download; writes go to the
 * cache first and are then uploaded; removals are sent to the server. Requests pass through req,
 * which keeps one reply per kind, and end in onHttpReplyFinished, which settles the state, runs
 * the callbacks and emits the signals. Callbacks travel as properties of the reply, so they must
 * be collected before req and attached again right after it.
 */
#include "vcloudresource.h"

#include "binaryjson.h"
#include "cachemanager.h"
#include "cloudlogging.h"
#include "cloudrequest.h"
#include "labelmodel.h"
#include "vcloud.h"
#include "vcloudgroup.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkRequest>
#include <QtCore5Compat/QBinaryJson>

namespace Orvix {

namespace {

// These texts are also stored on each reply, where onHttpReplyFinished reads them back to choose
// the slot to clear and the handling. Sender and handler must therefore share the same constants.
const QString DownloadMethod = QStringLiteral("download");
const QString UploadMethod = QStringLiteral("upload");
const QString RemoveMethod = QStringLiteral("remove");

// Names of the dynamic properties under which a reply carries its callback lists; callbacksOf and
// setCallbacks have to agree on them.
const char *SuccessCallbacksTag = "successCallbacks";
const char *FailCallbacksTag = "failCallbacks";

QString readDeniedText()
{
    return QObject::tr("Недостаточно прав для чтения ресурса, обратитесь к администратору группы");
}

QString writeDeniedText()
{
    return QObject::tr("Недостаточно прав для изменения ресурса, обратитесь к администратору группы");
}

QString removedText()
{
    return QObject::tr("Чтение удаленного или удаляемого ресурса не возможно");
}

QString staleText()
{
    return QObject::tr("Данные не актуальны");
}

QByteArray binaryJson(const QVariant &value)
{
    return QBinaryJson::toBinaryData(QJsonDocument::fromVariant(value));
}

// Structured values from a page are stored as binary JSON; their byte form would
// be empty and the content lost.
bool isStructured(const QVariant &data)
{
    const QMetaType type = data.metaType();
    return type == QMetaType::fromType<QJSValue>() || type == QMetaType::fromType<QVariantMap>()
            || type == QMetaType::fromType<QVariantList>()
            || type == QMetaType::fromType<QJsonObject>()
            || type == QMetaType::fromType<QJsonArray>()
            || type == QMetaType::fromType<QJsonValue>();
}

// Unwraps the two wrapper types into the plain variant they hold, because binaryJson builds its
// document from a variant's map or list. Other values pass through unchanged.
QVariant plainVariant(const QVariant &data)
{
    if (data.metaType() == QMetaType::fromType<QJSValue>())
        return data.value<QJSValue>().toVariant();
    if (data.metaType() == QMetaType::fromType<QJsonValue>())
        return data.value<QJsonValue>().toVariant();
    return data;
}
} // namespace

// Both lists grow together, even when a callback is empty, so a caller may pass just one of the
// two.
void VCloudResource::Callbacks::append(const TSuccessCallback &onSuccess, const TFailCallback &onFail)
{
    success.append(onSuccess);
    fail.append(onFail);
}

void VCloudResource::Callbacks::append(const Callbacks &other)
{
    success.append(other.success);
    fail.append(other.fail);
}

void VCloudResource::Callbacks::succeed(VCloudResource *resource) const
{
    // Runs in the order of joining. An empty callback, such as setAsJsonValue passes, is skipped
    // rather than called.
    for (const TSuccessCallback &callback : success) {
        if (callback)
            callback(resource);
    }
}

void VCloudResource::Callbacks::failed(VCloudResource *resource, const QString &reason) const
{
    for (const TFailCallback &callback : fail) {
        if (callback)
            callback(resource, reason);
    }
}

VCloudResource::VCloudResource(VCloudGroup *group, int id, QString name, QString hash,
                               qint64 timestamp, State state)
    : QObject(group),
      m_cache(new CacheManager(this)),
      m_id(id),
      m_name(std::move(name)),
      m_hash(std::move(hash)),
      m_timestamp(timestamp),
      m_state(state)
{
    if (group) {
        m_groupId = group->id();
        // The profile is taken over only if the group's parent is the cloud client. Together with
        // the name and the group id it addresses the cache copy.
        if (auto *cloud = qobject_cast<VCloud *>(group->parent()))
            m_profileId = cloud->profileId();
    }
    // The name is encoded, so that "&", "#", "+", "%" or "?" in it cannot address
    // another resource.
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(m_name));
    // A group id of -1 selects the private path, other ids the shared one: group 7 with the name
    // "a&b" gives "api/resources/shared/?group=7&name=a%26b". The encoded name is appended after
    // arg() has run, so its percent signs are not scanned for place markers.
    m_path = m_groupId == -1
            ? QStringLiteral("api/resources/private/?name=") + encoded
            : QStringLiteral("api/resources/shared/?group=%1&name=").arg(m_groupId) + encoded;
    connect(m_cache, &CacheManager::error, this, &VCloudResource::cacheOperationError);
}

VCloudResource::~VCloudResource()
{
    // No callback runs for a request that outlives its resource.
    for (QNetworkReply *reply : { m_uploadReply.data(), m_downloadReply.data(), m_removeReply.data() }) {
        // Disconnecting comes first: a reply that finishes while the members are being destroyed
        // would otherwise still reach a slot of this object.
        if (reply) {
            reply->disconnect();
            reply->deleteLater();
        }
    }
}

int VCloudResource::id() const
{
    return m_id;
}

int VCloudResource::groupId() const
{
    return m_groupId;
}

QString VCloudResource::name() const
{
    return m_name;
}

QString VCloudResource::hash() const
{
    return m_hash;
}

qint64 VCloudResource::timestamp() const
{
    return m_timestamp;
}

VCloudResource::State VCloudResource::state() const
{
    return m_state;
}

QString VCloudResource::stateLocaleString() const
{
    return stateLocale(m_state);
}

QString VCloudResource::token() const
{
    if (auto *group = qobject_cast<VCloudGroup *>(parent()))
        return group->token();
    return anonymousToken();
}

bool VCloudResource::cacheIsCurrent(QByteArray *data)
{
    const TReadResult copy = m_cache->read(m_profileId, m_name, m_groupId);
    // A copy is current if it has the server's hash, or if it is newer than the server's content.
    // With a server time stamp of 100, write stores 101, and 100 < 101 keeps the local copy valid.
    // Once the server reports 101, the comparison fails and the hash decides.
    const bool current = copy.status == CacheManager::Success
            && (copy.hash == m_hash || m_timestamp < copy.timestamp);
    if (current && data)
        *data = copy.data;
    return current;
}

// Looks at the cache only and starts no download. The result is empty when the copy is missing or
// outdated, so an empty array does not prove that the resource is empty; call read first to have
// it fetched.
QByteArray VCloudResource::asByteArray()
{
    QByteArray data;
    cacheIsCurrent(&data);
    return data;
}

QJsonValue VCloudResource::asJsonValue()
{
    // The content comes from the cloud or a cache file: checked before it is parsed.
    const QJsonDocument document = binaryJsonDocument(asByteArray());
    if (document.isObject())
        return document.object();
    if (document.isArray())
        return document.array();
    // Content that is neither an object nor an array, an empty cache result included, comes back
    // as a null value.
    return QJsonValue();
}

void VCloudResource::setAsByteArray(const QByteArray &data)
{
    // Takes the QVariant overload, where a byte array does not count as structured and is written
    // as it stands.
    write(QVariant(data));
}

void VCloudResource::setAsJsonValue(const QJsonValue &value)
{
    // Both callbacks are empty, so the outcome shows only in the signals.
    write(binaryJson(value.toVariant()), TSuccessCallback(), TFailCallback());
}

void VCloudResource::update(int id, QString hash, qint64 timestamp)
{
    m_id = id;
    // Compared before setHash overwrites the old value; the check for a running download below
    // depends on it.
    const bool hashDiffers = hash != m_hash;
    setHash(hash);
    setTimestamp(timestamp);
    // The download in flight asks for content that is no longer the server's.
    if (m_state == Downloading && hashDiffers) {
        // The new hash is already set, so req notices that a running download was sent for another
        // one, aborts it and starts afresh. Callers still waiting for the old download are carried
        // over and get the new content.
        downloadFromServer([](VCloudResource *) {},
                           [](VCloudResource *resource, const QString &reason) {
                               qCWarning(lcCloud).noquote()
                                       << "Resource" << resource->name() << "not refreshed:" << reason;
                           });
    }
}

// Returns true when the caller has to stop; the refusal has then already been reported through the
// group's signal, the callback and onFailed. A resource without a group as its parent is not
// restricted here.
bool VCloudResource::accessDenied(int privilege, const TFailCallback &onFail)
{
    auto *group = qobject_cast<VCloudGroup *>(parent());
    if (!group || group->privilegeCheck(VCloudGroup::Privilege(privilege)))
        return false;
    Q_EMIT group->insufficientAccessRights();
    fail(onFail, privilege == VCloudGroup::ResourcesRead ? readDeniedText() : writeDeniedText());
    return true;
}

// The callback runs before the signal, the same order as in the other outcomes.
void VCloudResource::fail(const TFailCallback &onFail, const QString &reason)
{
    if (onFail)
        onFail(this, reason);
    Q_EMIT onFailed(this, reason);
}

void VCloudResource::read(TSuccessCallback onSuccess, TFailCallback onFail)
{
    if (accessDenied(VCloudGroup::ResourcesRead, onFail))
        return;
    if (m_state == Removing || m_state == Removed) {
        fail(onFail, removedText());
        return;
    }
    // Served without a request. The callback and onReaded run before the state becomes Cached, so
    // they may still see the former state.
    if (cacheIsCurrent()) {
        if (onSuccess)
            onSuccess(this);
        Q_EMIT onReaded(this);
        setState(Cached);
        return;
    }
    downloadFromServer(onSuccess, onFail);
}

void VCloudResource::write(QByteArray data, TSuccessCallback onSuccess, TFailCallback onFail)
{
    if (accessDenied(VCloudGroup::ResourcesWrite, onFail))
        return;
    // One above the server's time stamp: the copy stays current until the server
    // reports newer content.
    const TWriteResult stored = m_cache->write(m_profileId, m_name, m_groupId, data, m_timestamp + 1);
    // The cache comes before the server: if the copy cannot be stored, nothing is uploaded and the
    // caller gets the cache's error text.
    if (stored.status == CacheManager::Fail) {
        fail(onFail, stored.errorString);
        return;
    }
    // Emitted as soon as the cache holds the data, without waiting for the upload or knowing its
    // result.
    Q_EMIT asByteArrayChanged();
    Q_EMIT asJsonValueChanged();
    // While an upload is in flight the server's content is about to change, so
    // even the server's own content has to follow it.
    if (stored.hash == m_hash && !m_uploadReply) {
        if (onSuccess)
            onSuccess(this);
        Q_EMIT onWrited(this);
        return;
    }
    uploadToServer(data, onSuccess, onFail);
}

void VCloudResource::remove(TSuccessCallback onSuccess, TFailCallback onFail)
{
    if (accessDenied(VCloudGroup::ResourcesWrite, onFail))
        return;
    // A New resource becomes Removed at once and falls into the branch below, which reports
    // success without a request.
    if (m_state == New)
        setState(Removed);
    if (m_state == Removed) {
        // Nothing on the server to remove; the cache file stays.
        if (onSuccess)
            onSuccess(this);
        Q_EMIT onRemoved(this);
        return;
    }
    removeOnServer(onSuccess, onFail);
}

void VCloudResource::read(QJSValue onReadedFunction, QJSValue onFailedFunction)
{
    read(scriptCallback(onReadedFunction), scriptFailCallback(onFailedFunction));
}

void VCloudResource::write(QVariant data, QJSValue onWritedFunction, QJSValue onFailedFunction)
{
    // An invalid variant, like an undefined script value below, ends the call silently: nothing is
    // written and neither callback runs.
    if (!data.isValid())
        return;
    if (data.metaType() == QMetaType::fromType<QJSValue>() && data.value<QJSValue>().isUndefined())
        return;
    // Maps, lists and script values become binary JSON, which asJsonValue can read back. Anything
    // else uses its byte form, so the number 12 is stored as the two characters "12".
    const QByteArray content = isStructured(data) ? binaryJson(plainVariant(data)) : data.toByteArray();
    write(content, scriptCallback(onWritedFunction), scriptFailCallback(onFailedFunction));
}

void VCloudResource::remove(QJSValue onRemovedFunction, QJSValue onFailedFunction)
{
    remove(scriptCallback(onRemovedFunction), scriptFailCallback(onFailedFunction));
}

VCloudResource::TSuccessCallback VCloudResource::scriptCallback(const QJSValue &function)
{
    // A page may leave the function out; a callback that does nothing then takes its place.
    // Otherwise the lambda holds its own copy of the function, since it can run long after the
    // page's call has returned.
    if (!function.isCallable())
        return [](VCloudResource *) {};
    return [function](VCloudResource *resource) {
        resource->reportScriptError(function.call({ scriptValue(resource, resource) }));
    };
}

VCloudResource::TFailCallback VCloudResource::scriptFailCallback(const QJSValue &function)
{
    if (!function.isCallable())
        return [](VCloudResource *, const QString &) {};
    return [function](VCloudResource *resource, const QString &reason) {
        resource->reportScriptError(function.call({ scriptValue(resource, resource), reason }));
    };
}

// QJSValue::call returns an exception as an error object instead of throwing it. This turns such a
// result into the jsError signal; an error object that the function merely returns is reported
// likewise.
void VCloudResource::reportScriptError(const QJSValue &result)
{
    if (!result.isError())
        return;
    Q_EMIT jsError(result.property(QStringLiteral("name")).toString(),
                   result.property(QStringLiteral("message")).toString(),
                   result.property(QStringLiteral("fileName")).toString(),
                   result.property(QStringLiteral("lineNumber")).toInt(),
                   result.property(QStringLiteral("stack")).toString());
}

// A null reply yields empty lists, so callers can use this without checking whether a request of
// that kind is running.
VCloudResource::Callbacks VCloudResource::callbacksOf(const QNetworkReply *reply)
{
    Callbacks callbacks;
    if (reply) {
        callbacks.success = reply->property(SuccessCallbacksTag).value<QList<TSuccessCallback>>();
        callbacks.fail = reply->property(FailCallbacksTag).value<QList<TFailCallback>>();
    }
    return callbacks;
}

// Replaces the stored lists instead of adding to them. Whoever adds a caller must read the old
// lists first and pass the joined ones.
void VCloudResource::setCallbacks(QNetworkReply *reply, const Callbacks &callbacks)
{
    if (!reply)
        return;
    reply->setProperty(SuccessCallbacksTag, QVariant::fromValue(callbacks.success));
    reply->setProperty(FailCallbacksTag, QVariant::fromValue(callbacks.fail));
}

void VCloudResource::downloadFromServer(TSuccessCallback onSuccess, TFailCallback onFail)
{
    // Every caller's callbacks travel with the one download in flight.
    Callbacks callbacks = callbacksOf(m_downloadReply);
    // The waiting callbacks are read before req, because req may abort the reply that holds them
    // and put another in its slot. If req keeps the running download, the same reply simply gets
    // the longer list.
    callbacks.append(onSuccess, onFail);
    req(m_path, DownloadMethod, QByteArray(), makeKey(QString()));
    setCallbacks(m_downloadReply, callbacks);
}

void VCloudResource::uploadToServer(QByteArray data, TSuccessCallback onSuccess, TFailCallback onFail)
{
    if (m_uploadReply && m_uploadReply->property("hash").toString() == m_hash) {
        // The upload in flight stays; this content follows it unless equal.
        m_uploadPending = true;
        // The latest content wins, while callbacks accumulate. If B and then C are written during
        // the upload of A, only C is sent afterwards, and the callbacks of both B and C report its
        // result.
        m_pendingContent = data;
        m_pendingCallbacks.append(onSuccess, onFail);
        return;
    }
    // A new upload carries the newest content for everyone waiting.
    Callbacks callbacks = callbacksOf(m_uploadReply);
    // Reached when no upload runs or when the running one was sent for another hash. Callbacks of
    // that upload, of the waiting write and of this call are joined in that order, and the waiting
    // slot is emptied because its content is superseded.
    callbacks.append(m_pendingCallbacks);
    callbacks.append(onSuccess, onFail);
    m_uploadPending = false;
    m_pendingContent.clear();
    m_pendingCallbacks = Callbacks();
    req(m_path, UploadMethod, data, makeKey(QString()));
    setCallbacks(m_uploadReply, callbacks);
}

void VCloudResource::removeOnServer(TSuccessCallback onSuccess, TFailCallback onFail)
{
    // A removal already in flight is never restarted; a second caller just joins its callbacks.
    Callbacks callbacks = callbacksOf(m_removeReply);
    callbacks.append(onSuccess, onFail);
    req(m_path, RemoveMethod, QByteArray(), makeKey(QString()));
    setCallbacks(m_removeReply, callbacks);
}

void VCloudResource::req(QString path, QString method, QByteArray body, QString key)
{
    const QNetworkRequest request = cloudRequest(path, token(), CloudContent::Form);
    QNetworkReply *reply = nullptr;
    State sending;
    if (method == DownloadMethod) {
        // A download sent for the current hash is kept, and neither the state nor the slot
        // changes. One sent for another hash is aborted; it finishes with OperationCanceledError,
        // which the handler drops without running callbacks.
        if (m_downloadReply && m_downloadReply->property("hash").toString() == m_hash)
            return;
        if (m_downloadReply)
            m_downloadReply->abort();
        reply = m_network.get(request);
        m_downloadReply = reply;
        sending = Downloading;
        connect(reply, &QNetworkReply::downloadProgress, this, &VCloudResource::downloadProgress);
    } else if (method == UploadMethod) {
        if (m_uploadReply && m_uploadReply->property("hash").toString() == m_hash)
            return;
        if (m_uploadReply)
            m_uploadReply->abort();
        reply = m_network.post(request, body);
        m_uploadReply = reply;
        // Kept so that, when this upload finishes, a write that waited can be compared with what
        // was really sent.
        m_uploadContent = body;
        sending = Uploading;
        connect(reply, &QNetworkReply::uploadProgress, this, &VCloudResource::uploadProgress);
    } else if (method == RemoveMethod) {
        if (m_removeReply)
            return;
        reply = m_network.deleteResource(request);
        m_removeReply = reply;
        sending = Removing;
    } else {
        // An unknown method sends nothing. Leaving here also keeps the code below from using a
        // null reply and an unset state.
        return;
    }
    // The reply remembers the server's hash and time stamp as known at sending. Later comparison
    // with the members shows whether a snapshot has changed them in the meantime.
    reply->setProperty("method", method);
    reply->setProperty("key", key);
    reply->setProperty("timestamp", m_timestamp);
    reply->setProperty("hash", m_hash);
    connect(reply, &QNetworkReply::finished, this, &VCloudResource::onHttpReplyFinished);
    connect(reply, &QNetworkReply::sslErrors, this, &VCloudResource::onHttpReplySSLErrors);
    setState(sending);
}

void VCloudResource::req(QString path, QString method, QJsonValue body, QString key)
{
    req(path, method, jsonBody(body), key);
}

// Returns the slot by reference so that the handler can clear it. Any method other than upload and
// remove maps to the download slot.
QPointer<QNetworkReply> &VCloudResource::inFlight(const QString &method)
{
    if (method == UploadMethod)
        return m_uploadReply;
    if (method == RemoveMethod)
        return m_removeReply;
    return m_downloadReply;
}

void VCloudResource::onHttpReplyFinished()
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString method = reply->property("method").toString();
    const QString sentHash = reply->property("hash").toString();
    const qint64 sentTimestamp = reply->property("timestamp").toLongLong();
    QPointer<QNetworkReply> &slot = inFlight(method);
    // Only the reply's own slot is cleared, so a late reply cannot wipe out its successor. It
    // happens before any callback runs: a callback that reads or writes again then starts a new
    // request instead of joining the finished one.
    if (slot == reply)
        slot.clear();
    // Deleted later, not here, since the reply is still emitting its signal and its properties and
    // body are read below.
    reply->deleteLater();

    const QNetworkReply::NetworkError code = reply->error();
    // An aborted request's callbacks already travel with the one that replaced it.
    if (code == QNetworkReply::OperationCanceledError)
        return;

    Callbacks callbacks = callbacksOf(reply);
    // A write that came during this upload: with the same content it is done when
    // this one is; otherwise it follows once this one is handled.
    bool followUp = false;
    QByteArray followUpContent;
    Callbacks followUpCallbacks;
    if (method == UploadMethod && m_uploadPending) {
        if (m_pendingContent == m_uploadContent) {
            callbacks.append(m_pendingCallbacks);
        } else {
            followUp = true;
            followUpContent = m_pendingContent;
            followUpCallbacks = m_pendingCallbacks;
        }
        m_uploadPending = false;
        m_pendingContent.clear();
        m_pendingCallbacks = Callbacks();
    }

    if (code != QNetworkReply::NoError) {
        const QString reason = networkErrorName(code);
        Q_EMIT networkOperationError(method, code);
        callbacks.failed(this, reason);
        Q_EMIT onFailed(this, reason);
    } else {
        bool failed = false;
        QString reason;
        if (method == DownloadMethod) {
            // Content is accepted only while it is still awaited. An upload started meanwhile sets
            // the state to Uploading, and update may change the hash; in either case the reply
            // must not overwrite the cached copy.
            if (m_state == Downloading && m_hash == sentHash) {
                // Stored with the time stamp of the request, not one above it as in write. With
                // 100 on both sides, 100 < 100 is false, so this copy is current only while its
                // hash equals the server's.
                const TWriteResult stored = m_cache->write(m_profileId, m_name, m_groupId,
                                                           reply->readAll(), sentTimestamp);
                if (stored.status == CacheManager::Success) {
                    Q_EMIT asByteArrayChanged();
                    Q_EMIT asJsonValueChanged();
                } else {
                    failed = true;
                    reason = stored.errorString;
                }
            } else {
                failed = true;
                reason = staleText();
            }
        }
        // The former state is saved because it selects the signal below. The new one is set before
        // the callbacks, so they see the settled state, and the state of a request they start is
        // not overwritten afterwards.
        const State before = m_state;
        setState(method == RemoveMethod ? Removed : Cached);
        if (failed) {
            callbacks.failed(this, reason);
            Q_EMIT onFailed(this, reason);
        } else {
            callbacks.succeed(this);
            if (before == Uploading) {
                Q_EMIT onWrited(this);
                // The upload changed what the server holds, so the known hash and time stamp need
                // a fresh snapshot; a download changes nothing there and asks for none.
                Q_EMIT snapshotRequired();
            } else if (before == Downloading) {
                Q_EMIT onReaded(this);
            } else if (before == Removing) {
                Q_EMIT onRemoved(this);
                Q_EMIT snapshotRequired();
            }
        }
    }

    // Comes last and after a failed upload too, so that the waiting content is still sent. With B
    // written during the upload of A, the callbacks of A run first, then B goes out with its own.
    // The slot was cleared above, so a reply found in it now was started while this one was being
    // handled.
    if (followUp) {
        if (m_uploadReply) {
            // A callback already started an upload of still newer content.
            Callbacks joined = callbacksOf(m_uploadReply);
            joined.append(followUpCallbacks);
            setCallbacks(m_uploadReply, joined);
        } else {
            req(m_path, UploadMethod, followUpContent, makeKey(QString()));
            setCallbacks(m_uploadReply, followUpCallbacks);
        }
    }
}

void VCloudResource::onHttpReplySSLErrors(QList<QSslError> errors)
{
    if (auto *reply = qobject_cast<QNetworkReply *>(sender()))
        logSslErrors(Q_FUNC_INFO, reply, errors);
}

void VCloudResource::setHash(const QString &hash)
{
    if (hash == m_hash)
        return;
    // The value is stored before the signal, so a connected slot reads the new one; setState and
    // setTimestamp keep the same order.
    m_hash = hash;
    Q_EMIT hashChanged();
}

void VCloudResource::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

void VCloudResource::setTimestamp(qint64 timestamp)
{
    if (timestamp == m_timestamp)
        return;
    m_timestamp = timestamp;
    Q_EMIT timestampChanged();
}

QMap<VCloudResource::State, QString> VCloudResource::stateLocaleMap()
{
    return {
        { AwaitSync, QObject::tr("Ожидание") },
        { Cached, QObject::tr("Кеширован") },
        { Uploading, QObject::tr("Выгружается на сервер") },
        { Downloading, QObject::tr("Загружается с сервера") },
        { Removing, QObject::tr("Удаляется на сервере") },
        { New, QObject::tr("Новый") },
        { Removed, QObject::tr("Удаленный") },
    };
}

QString VCloudResource::stateLocale(State state)
{
    // A state without an entry in the map gets the fallback label instead of an empty text.
    return stateLocaleMap().value(state, QObject::tr("Неизвестно"));
}

QVariantList VCloudResource::stateLocaleDataModel(QList<State> exclude, QString textRole,
                                                  QString valueRole)
{
    return labelModel(stateLocaleMap(), exclude, textRole, valueRole);
}

} // namespace Orvix
