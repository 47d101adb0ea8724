#pragma once

#include "cloud_global.h"

#include <QJSValue>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QStringList>
#include <QUrl>

class QNetworkRequest;
class QSslError;

// What the cloud classes share to talk to the service: its address, the request
// and batch formats, keys and the JSON path setter used to merge replies.
namespace Orvix {

// The service listens on this port of the host that cloudServer() names.
constexpr int CloudServicePort = 5081;

// The path of the batched calls.
ORVIX_CLOUD_EXPORT QString apiPath();
// The token that requests carry when no account is signed in.
ORVIX_CLOUD_EXPORT QString anonymousToken();

// "https://" and the service's host, no port and no trailing slash.
ORVIX_CLOUD_EXPORT QString cloudServer();
// Points every cloud class at another host, such as a local service under test.
// An empty text returns to the built-in host.
ORVIX_CLOUD_EXPORT void setCloudServer(const QString &server);
// The address of a request: the server, the port and the path as given (it may
// carry a query).
ORVIX_CLOUD_EXPORT QUrl cloudUrl(const QString &path);

// A request or call key: the text without its leading slashes, or a fresh
// 32-digit hexadecimal key when nothing is left.
ORVIX_CLOUD_EXPORT QString makeKey(QString text);
// The object with the value placed at the path; an empty path merges the value's
// keys into the object.
ORVIX_CLOUD_EXPORT QJsonObject setJsonPath(QJsonObject object, QStringList path, QJsonValue value);

enum class CloudContent { Json, Form };

// A request on the path. A null token leaves the request without "Authorization";
// otherwise the header carries the token without surrounding blanks or line breaks.
QNetworkRequest cloudRequest(const QString &path, const QString &token, CloudContent content);
// An object or an array as indented JSON text; anything else makes no body.
QByteArray jsonBody(const QJsonValue &body);
// The object as form data: keys in ascending order, keys and values percent-encoded
// from UTF-8, blanks as %20 (never "+", which a form decoder turns into a blank).
QByteArray formBody(const QJsonObject &data);
// One call of a batch: {"key": prefix + fresh key, "method": {name: params}}.
QJsonObject batchCall(const QString &keyPrefix, const QString &name,
                      const QJsonValue &params = QJsonObject());
// The elements of a batched reply; a body that is not a JSON array has none.
QJsonArray batchReply(const QByteArray &body);

// The enumerator name of a network error, such as "ContentNotFoundError".
QString networkErrorName(QNetworkReply::NetworkError code);
// One critical line with the handler, the URL and every error. The errors are
// never ignored: the reply then fails with SslHandshakeFailedError.
void logSslErrors(const char *function, const QNetworkReply *reply, const QList<QSslError> &errors);

// The object as a script value of the engine that already knows the owner (the
// engine a page reached the owner through); undefined when no engine knows it.
QJSValue scriptValue(const QObject *owner, QObject *object);

} // namespace Orvix
