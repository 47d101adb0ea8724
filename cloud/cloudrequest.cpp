/*
 * Builds the addresses, headers and bodies of cloud calls and unpacks batch replies. cloudRequest
 * gets its URL through cloudUrl, which asks cloudServer on each call, so setCloudServer affects
 * only requests built afterwards. The body comes separately from jsonBody or formBody and must
 * match the content kind given to cloudRequest, as nothing here ties the two together.
 */
#include "cloudrequest.h"

#include "cloudlogging.h"
#include "processglobals.h"

#include <QJSEngine>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QUrlQuery>
#include <QUuid>

namespace Orvix {

namespace {
QString &serverOverride()
{
    static QString server;
    return server;
}
} // namespace

QString apiPath()
{
    return QStringLiteral("api/v.0.1/");
}

QString anonymousToken()
{
    return QStringLiteral("ytziwfq_xytdg");
}

QString cloudServer()
{
    const QString &server = serverOverride();
    return server.isEmpty() ? defaultCloudServerUrl() : server;
}

void setCloudServer(const QString &server)
{
    // An empty string brings the default server back.
    serverOverride() = server;
}

// The port is appended here, so the server string needs a scheme but no port or trailing slash.
QUrl cloudUrl(const QString &path)
{
    return QUrl(cloudServer() + QLatin1Char(':') + QString::number(CloudServicePort)
                        + QLatin1Char('/') + path,
                QUrl::TolerantMode);
}

QString makeKey(QString text)
{
    static const QRegularExpression leadingSlashes(QStringLiteral("^/+"));
    text.remove(leadingSlashes);
    // Text of slashes alone ends up here too: "//a/b" becomes "a/b", but "/" becomes 32 random hex
    // digits.
    if (text.isEmpty())
        text = QUuid::createUuid().toString(QUuid::Id128);
    return text;
}

QJsonObject setJsonPath(QJsonObject object, QStringList path, QJsonValue value)
{
    if (path.isEmpty()) {
        const QJsonObject merged = value.toObject();
        for (auto it = merged.constBegin(); it != merged.constEnd(); ++it)
            object.insert(it.key(), it.value());
        return object;
    }
    const QString first = path.takeFirst();
    // With {a:{c:2}}, the path a, b and the value 1 give {a:{c:2,b:1}}; were a the number 5, {b:1}
    // would replace it.
    if (!path.isEmpty() && object.value(first).isObject()) {
        object.insert(first, setJsonPath(object.value(first).toObject(), path, value));
        return object;
    }
    // Wraps from the innermost name outwards: b, c and 1 become {c:1}, then {b:{c:1}}.
    while (!path.isEmpty())
        value = QJsonObject{ { path.takeLast(), value } };
    object.insert(first, value);
    return object;
}

QNetworkRequest cloudRequest(const QString &path, const QString &token, CloudContent content)
{
    QNetworkRequest request(cloudUrl(path));
    // A null token sends no Authorization header; an empty one still sends the Bearer scheme.
    if (!token.isNull()) {
        // The token is kept as the service sent it, line break and all, but a line
        // break inside a header would end the header block and lose the body.
        QByteArray value = token.trimmed().toUtf8();
        value.replace('\r', QByteArray()).replace('\n', QByteArray());
        request.setRawHeader("Authorization", "Bearer " + value);
    }
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      content == CloudContent::Form
                              ? QStringLiteral("application/x-www-form-urlencoded")
                              : QStringLiteral("application/json; charset=utf-8"));
    return request;
}

QByteArray jsonBody(const QJsonValue &body)
{
    const QJsonDocument document = QJsonDocument::fromVariant(body.toVariant());
    // A bare string or number makes no document, so its body is empty.
    if (document.isNull())
        return QByteArray();
    return document.toJson(QJsonDocument::Indented);
}

QByteArray formBody(const QJsonObject &data)
{
    const QVariantMap items = data.toVariantMap();
    QUrlQuery query;
    for (auto it = items.constBegin(); it != items.constEnd(); ++it) {
        // Encoded beforehand, so that a separator inside a value cannot split the pair: "a&b" goes
        // out as a%26b. A nested object or array has no string form and leaves its value empty.
        query.addQueryItem(QString::fromLatin1(QUrl::toPercentEncoding(it.key())),
                           QString::fromLatin1(QUrl::toPercentEncoding(it.value().toString())));
    }
    QByteArray body = query.toString(QUrl::FullyEncoded).toUtf8();
    body.replace('+', "%20");
    return body;
}

QJsonObject batchCall(const QString &keyPrefix, const QString &name, const QJsonValue &params)
{
    return QJsonObject{ { QStringLiteral("key"), keyPrefix + makeKey(QString()) },
                        { QStringLiteral("method"), QJsonObject{ { name, params } } } };
}

// Anything but a JSON array, broken text included, gives an empty array.
QJsonArray batchReply(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).array();
}

QString networkErrorName(QNetworkReply::NetworkError code)
{
    return QString::fromLatin1(QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(code));
}

void logSslErrors(const char *function, const QNetworkReply *reply, const QList<QSslError> &errors)
{
    QStringList texts;
    for (const QSslError &error : errors)
        texts << error.errorString();
    qCCritical(lcCloud).noquote() << function << reply->url().toString()
                                  << texts.join(QLatin1Char('\n'));
}

QJSValue scriptValue(const QObject *owner, QObject *object)
{
    // An owner that belongs to no engine gives an undefined value, and the object then stays
    // unwrapped.
    QJSEngine *engine = qjsEngine(owner);
    return engine ? engine->newQObject(object) : QJSValue();
}

} // namespace Orvix
