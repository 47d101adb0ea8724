/*
 * Carries out a Device's requests, over HTTP or through its data source, and reports outcomes
 * through optional script callbacks. HTTP requests pass through send, which hangs the callbacks on
 * the reply, and end in a handler given to DeviceHttp::whenEnded. Settings are read and written
 * through the data source when there is one, with HTTP as the fallback; a file written that way is
 * followed by requestReset, an HTTP write by a restart of the HMI. Pairing stores the master
 * password that later HTTP writes are authorized with and the transport password that
 * connectionKeys hands to the data source.
 */
#include "device.h"
#include "devicerequests.h"

#include "datasource.h"
#include "devicehttp.h"
#include "discoverylogging.h"
#include "processglobals.h"

#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

// The requests of the device object: to its web server over HTTP, and for files and
// commands through its data source.

namespace DeviceRequests {

// An object parsed from text; {} (with a log line naming what) when it is none.
QJsonObject parseObject(const QByteArray &text, const char *what)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError)
        qCWarning(lcDiscovery).noquote() << what << "is no JSON:" << error.errorString();
    else if (!document.isObject())
        qCWarning(lcDiscovery).noquote() << what << "is no JSON object";
    // A failed parse leaves a null document and an array is no object; both give {} here, so
    // callers see the difference only in the log.
    return document.object();
}

// Runs the handler once the future completes (at once when it has already), then
// releases the future from the event loop.
void whenComplete(CompletionFuture *future, QObject *context, const std::function<void()> &handler)
{
    // The handler reads the future's error and data, so the release comes after it. deleteLater,
    // because this may run inside the future's own signal.
    auto run = [future, handler] {
        handler();
        future->deleteLater();
    };
    // For a future already complete the handler runs before whenComplete returns, so callers must
    // have their state ready by then.
    if (future->complite())
        run();
    else
        QObject::connect(future, &CompletionFuture::complited, context, run, Qt::SingleShotConnection);
}

} // namespace DeviceRequests

using DeviceRequests::parseObject;
using DeviceRequests::whenComplete;

namespace {

// Optional script callbacks: called once, only when callable, without arguments.
void callBack(const QJSValue &callback)
{
    if (!callback.isCallable())
        return;
    const QJSValue result = QJSValue(callback).call();
    if (result.isError())
        qCWarning(lcDiscovery).noquote() << "Device request callback failed:" << result.toString();
}

QJSValue callbackOf(const QObject *reply, const char *name)
{
    return reply->property(name).value<QJSValue>();
}

} // namespace

// --- what the data source is asked with

QJsonObject Device::connectionKeys(const char *passwordKey) const
{
    // The caller names the password's key, because file and command sources use "transportPass"
    // and variables "transportPassword". JSON values have no unsigned 64-bit integer, hence the
    // cast.
    return { { QStringLiteral("uid"), m_uid },
             { QStringLiteral("address"), m_address },
             { QStringLiteral("host"), m_host },
             { QStringLiteral("port"), int(m_port) },
             { QLatin1String(passwordKey), qint64(m_transportPass) } };
}

QVariantMap Device::duiSource(const QString &path) const
{
    QJsonObject dui = connectionKeys("transportPass");
    if (!path.isEmpty())
        dui.insert(QStringLiteral("path"), path);
    return { { QStringLiteral("dui"), dui.toVariantMap() } };
}

// The data description of one read-only list variable that the "dui" source reads with the
// devices' own block function (regType 69) every 5 s.
QVariantMap Device::blockVariable(const QString &name, int firstRegister, int length, const QString &type) const
{
    QJsonObject dui = connectionKeys("transportPassword");
    dui.insert(QStringLiteral("regType"), 69);
    dui.insert(QStringLiteral("period"), 5000);
    dui.insert(QStringLiteral("register"), firstRegister);
    dui.insert(QStringLiteral("byteorder"), 0);
    dui.insert(QStringLiteral("lenght"), length);
    dui.insert(QStringLiteral("type"), type);
    // One zero per element, so the list has its full length before the first read: length 7 starts
    // as seven zeros.
    QJsonArray zeros;
    for (int i = 0; i < length; ++i)
        zeros.append(0);
    const QJsonObject definition{ { QStringLiteral("name"), name },
                                  { QStringLiteral("group"), QStringLiteral("Main") },
                                  { QStringLiteral("type"), QStringLiteral("QVariantList") },
                                  { QStringLiteral("readOnly"), true },
                                  { QStringLiteral("value"), zeros },
                                  { QStringLiteral("source"), QJsonObject{ { QStringLiteral("dui"), dui } } } };
    return { { QStringLiteral("data"), QVariantList{ definition.toVariantMap() } } };
}

// --- requests to the device

// Sends a GET, or a POST of body, that carries the callbacks; the reply belongs to the
// device, so that a device that goes away takes its unanswered requests with it.
QNetworkReply *Device::send(const QNetworkRequest &request, const QByteArray *body, const QJSValue &onSuccess,
                            const QJSValue &onFailed)
{
    // A null result means that onFailed has been called or is about to be, so callers just return.
    // Here it runs before send returns, without an address only later.
    QNetworkAccessManager *manager = sharedNetworkAccessManager();
    if (!manager) {
        callBack(onFailed);
        return nullptr;
    }
    // Without an address there is no one to ask. Sent all the same, the request would
    // fail only after a host lookup and a proxy query on the network's threads, which
    // outlive the device and may still report when the program is ending.
    if (request.url().host().isEmpty()) {
        qCDebug(lcDiscovery).noquote() << "No request to" << request.url().path() << "without the device's address";
        QTimer::singleShot(0, this, [onFailed] { callBack(onFailed); });
        return nullptr;
    }
    // post keeps its own copy of the bytes, so body has to live only until send returns.
    QNetworkReply *reply = body ? manager->post(request, *body) : manager->get(request);
    DeviceHttp::limitAnswer(reply);
    reply->setParent(this);
    // The callbacks travel with the reply, so the end handlers take them from it with callbackOf
    // and need not capture them.
    reply->setProperty("onSuccess", QVariant::fromValue(onSuccess));
    reply->setProperty("onFailed", QVariant::fromValue(onFailed));
    return reply;
}

QNetworkReply *Device::get(const QString &path, const QJSValue &onSuccess, const QJSValue &onFailed)
{
    // HTTP goes to m_ip, while the data source is given m_address and m_host.
    return send(DeviceHttp::request(DeviceHttp::url(m_ip, path), false), nullptr, onSuccess, onFailed);
}

// A request whose only outcome is success or failure of the exchange.
void Device::requestPlain(const QString &path, const QJSValue &onSuccess, const QJSValue &onFailed)
{
    QNetworkReply *reply = get(path, onSuccess, onFailed);
    if (!reply)
        return;
    // The status is not looked at: Qt itself turns 4xx and 5xx into errors, and other answers
    // count as success, with or without a body.
    DeviceHttp::whenEnded(reply, this, [](QNetworkReply *reply) {
        callBack(callbackOf(reply, reply->error() == QNetworkReply::NoError ? "onSuccess" : "onFailed"));
    });
}

void Device::requestBlink(const QJSValue &onSuccess, const QJSValue &onFailed)
{
    requestPlain(QStringLiteral("/blink"), onSuccess, onFailed);
}

void Device::requestPairingCode(const QJSValue &onSuccess, const QJSValue &onFailed)
{
    // 204 (the device cannot show the password) is no network error: success here.
    requestPlain(QStringLiteral("/pairing"), onSuccess, onFailed);
}

void Device::requestPairing(const QString &password, const QJSValue &onSuccess, const QJSValue &onFailed)
{
    // Stored first, since the token is made from m_masterPass; taken back below when the device
    // answers but does not pair.
    setMasterPass(password);
    const QByteArray token = DeviceHttp::pairingToken(m_masterPass.toUtf8());
    QNetworkReply *reply = get(QStringLiteral("/data.json?token=") + QString::fromLatin1(token), onSuccess,
                               onFailed);
    if (!reply)
        return;
    DeviceHttp::whenEnded(reply, this, [this](QNetworkReply *reply) {
        // After a failed exchange, which for Qt includes 4xx and 5xx answers, the password stays
        // stored and the paired state is left as it was.
        if (reply->error() != QNetworkReply::NoError) {
            callBack(callbackOf(reply, "onFailed"));
            return;
        }
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 200) {
            setConfigs(parseObject(DeviceHttp::answer(reply), "The pairing answer"));
            const QJsonArray access = m_configs.value(QLatin1String("identification"))
                                              .toObject()
                                              .value(QLatin1String("access"))
                                              .toArray();
            for (const QJsonValue &entry : access) {
                const QJsonObject account = entry.toObject();
                // The first admin entry that has a password member pairs the device; others are
                // passed over.
                if (account.value(QLatin1String("login")).toString() != QLatin1String(DeviceHttp::AdminLogin)
                    || !account.contains(QLatin1String("password")))
                    continue;
                // The HMI is restarted only when setTransportPass returns true; pairing succeeds
                // either way. A password that is no whole non-negative number is passed on as 0.
                if (setTransportPass(DeviceHttp::transportPassOf(account.value(QLatin1String("password")))))
                    initHMI(true, ConnectTimeout);
                setPairedState(Paired);
                callBack(callbackOf(reply, "onSuccess"));
                return;
            }
        }
        // Reached when the status is not 200 or no entry fits: the password tried is dropped.
        setMasterPass(QString());
        setPairedState(Unpaired);
        callBack(callbackOf(reply, "onFailed"));
    });
}

void Device::requestConfigs(const QJSValue &onSuccess, const QJSValue &onFailed)
{
    // Kept as a function because two paths need it: no data source, and a file read that fails
    // later. It captures by value, since the second outlives this call.
    auto readOverHttp = [this, onSuccess, onFailed] {
        QNetworkReply *reply = get(QStringLiteral("/data.json"), onSuccess, onFailed);
        if (!reply)
            return;
        DeviceHttp::whenEnded(reply, this, [this](QNetworkReply *reply) {
            // An answer such as 204 is no error for Qt but brings no document, so the status has
            // to be 200.
            if (reply->error() != QNetworkReply::NoError
                || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) {
                callBack(callbackOf(reply, "onFailed"));
                return;
            }
            setConfigs(parseObject(DeviceHttp::answer(reply), "The device settings document"));
            callBack(callbackOf(reply, "onSuccess"));
        });
    };
    if (!m_dataSource) {
        readOverHttp();
        return;
    }
    LoadFileFuture *future = m_dataSource->loadFile(duiSource(QStringLiteral("/private/settings.json")));
    whenComplete(future, this, [this, future, onSuccess, readOverHttp] {
        // A file error does not reach onFailed; HTTP is tried next and its outcome is the one
        // reported.
        if (!future->errorString().isEmpty()) {
            readOverHttp();
            return;
        }
        QString text = QString::fromUtf8(future->data());
        // Removes zero characters anywhere in the text, because the JSON parser would reject them.
        text.remove(QChar(0));
        setConfigs(parseObject(text.toUtf8(), "The device settings file"));
        callBack(onSuccess);
    });
}

void Device::applyConfigs(const QJsonObject &newConfigs, const QJSValue &onSuccess, const QJSValue &onFailed)
{
    if (!m_dataSource) {
        writeConfigsOverHttp(newConfigs, onSuccess, onFailed);
        return;
    }
    // The file gets the document as it was given; read-only members are removed only on the HTTP
    // path.
    UploadFileFuture *future =
            m_dataSource->uploadFile(duiSource(QStringLiteral("/private/settings.json")),
                                     QJsonDocument(newConfigs).toJson(QJsonDocument::Compact));
    whenComplete(future, this, [this, future, newConfigs, onSuccess, onFailed] {
        if (!future->errorString().isEmpty()) {
            qCDebug(lcDiscovery).noquote() << "mb upload file error" << future->errorString();
            writeConfigsOverHttp(newConfigs, onSuccess, onFailed);
            return;
        }
        // Stored only once the upload has succeeded. The callbacks go on to requestReset, so
        // onSuccess waits for the reset as well.
        setConfigs(newConfigs);
        requestReset(onSuccess, onFailed);
    });
}

void Device::writeConfigsOverHttp(const QJsonObject &newConfigs, const QJSValue &onSuccess,
                                  const QJSValue &onFailed)
{
    // The reduced document is both sent and stored, so after success m_configs lacks the removed
    // members too, device.port for one.
    const QJsonObject prepared = DeviceHttp::settingsForWrite(newConfigs);
    QNetworkRequest request = DeviceHttp::request(DeviceHttp::url(m_ip, QStringLiteral("/control")), false);
    request.setRawHeader("Authorization", DeviceHttp::basicAuthorization(m_masterPass.toUtf8()));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(DeviceHttp::FormContentType));
    const QByteArray form = DeviceHttp::configurationForm(prepared);
    QNetworkReply *reply = send(request, &form, onSuccess, onFailed);
    if (!reply)
        return;
    DeviceHttp::whenEnded(reply, this, [this, prepared](QNetworkReply *reply) {
        if (reply->error() != QNetworkReply::NoError) {
            const QJSValue failed = callbackOf(reply, "onFailed");
            if (failed.isCallable()) {
                qCDebug(lcDiscovery).noquote() << "http upload file error" << reply->errorString();
                callBack(failed);
            }
            return;
        }
        setConfigs(prepared);
        initHMI(true, ConnectTimeout);
        callBack(callbackOf(reply, "onSuccess"));
    });
}

void Device::requestReset(const QJSValue &onSuccess, const QJSValue &onFailed)
{
    if (!m_dataSource) {
        callBack(onFailed);
        return;
    }
    // Programming mode, then back to work with the stored settings kept.
    auto modeCommand = [](int mode) {
        // modeCommand(1) gives function 79 with data 0, 7, 0, 1; the second command differs in the
        // last number alone, and their order matters.
        return QVariantMap{ { QStringLiteral("function"), 79 },
                            { QStringLiteral("data"), QVariantList{ 0, 7, 0, mode } } };
    };
    CommandsBatchFuture *future =
            m_dataSource->commandsBatch(duiSource(QString()), { modeCommand(1), modeCommand(2) });
    whenComplete(future, this, [this, future, onSuccess, onFailed] {
        if (!future->errorString().isEmpty()) {
            callBack(onFailed);
            return;
        }
        initHMI(true, ConnectTimeout);
        callBack(onSuccess);
    });
}

void Device::requestEepromSettings()
{
    if (!hasDataSource("serial settings read"))
        return;
    // Seven qint16 values from register 32, read as one list.
    m_dataSource->appendFromObj(blockVariable(QStringLiteral("RTUPortEeprom"), 32, 7, QStringLiteral("qint16")));

    Variable *variable = m_dataSource->variable(QStringLiteral("RTUPortEeprom"));
    if (!variable)
        return;
    qCDebug(lcDiscovery) << "RTUPortEeprom" << variable->value();
    // One logger per variable, however often the settings are asked for.
    disconnect(m_eepromLogger);
    m_eepromLogger = connect(variable, &Variable::valueChangeSignal, this, [](const QVariant &value) {
        qCDebug(lcDiscovery) << "RTUPortEeprom" << value.toList();
    });
    // Last, so that the logger is already connected when the values arrive.
    m_dataSource->sync(QStringLiteral("from"));
}
