#include "devicehttp.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkRequest>
#include <QVariant>

#include <cmath>

namespace DeviceHttp {

QString withoutMappedPrefix(const QString &address)
{
    static const QLatin1String prefix("::ffff:");
    return address.startsWith(prefix) ? address.mid(prefix.size()) : address;
}

QUrl url(const QString &address, const QString &path)
{
    return QUrl(QStringLiteral("http://%1%2").arg(address, path));
}

QNetworkRequest request(const QUrl &url, bool withUserAgent)
{
    QNetworkRequest req(url);
    if (withUserAgent)
        req.setRawHeader("User-Agent", UserAgent);
    return req;
}

QByteArray pairingToken(const QByteArray &passwordBytes)
{
    return QCryptographicHash::hash(passwordBytes + QByteArray(PairingSalt), QCryptographicHash::Md5).toHex();
}

QByteArray basicAuthorization(const QByteArray &passwordBytes)
{
    return QByteArray("Basic ") + (QByteArray(AdminLogin) + ':' + passwordBytes).toBase64();
}

QByteArray uploadContentType()
{
    return QByteArray("multipart/form-data; boundary=") + UploadBoundary;
}

QByteArray uploadBody(const QByteArray &image)
{
    QByteArray body;
    body.reserve(image.size() + 200);
    body += "--";
    body += UploadBoundary;
    body += "\r\n";
    body += "Content-Disposition: form-data; name=\"update\"; filename=\"firmware.cbin\"\r\n";
    body += "Content-Type: text/html\r\n";
    body += "\r\n";
    body += image;
    body += "\r\n";
    body += "--";
    body += UploadBoundary;
    body += "--\r\n";
    return body;
}

bool uploadAnswerOk(const QByteArray &answer)
{
    return answer.size() > 1 && answer.endsWith("OK");
}

qint64 transportPassword(const QJsonObject &document)
{
    const QJsonValue identification = document.value(QLatin1String("identification"));
    if (!identification.isObject())
        return -1;
    const QJsonArray access = identification.toObject().value(QLatin1String("access")).toArray();
    for (const QJsonValue &entry : access) {
        const QJsonObject account = entry.toObject();
        if (account.value(QLatin1String("login")).toString() != QLatin1String(AdminLogin))
            continue;
        const QJsonValue password = account.value(QLatin1String("password"));
        if (!password.isDouble())
            return -1;
        const double truncated = std::trunc(password.toDouble());
        // Outside the 64-bit range a conversion would be undefined: no usable password.
        if (!(truncated >= -9223372036854775808.0 && truncated < 9223372036854775808.0))
            return -1;
        return qint64(truncated);
    }
    return -1;
}

quint64 transportPassOf(const QJsonValue &password)
{
    // Read as a variant, so that integers beyond 2^53 are not rounded through a double.
    const QVariant value = password.toVariant();
    if (value.typeId() == QMetaType::LongLong || value.typeId() == QMetaType::Int)
        return value.toLongLong() >= 0 ? quint64(value.toLongLong()) : 0;
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (d >= 0 && d < 18446744073709551616.0 && d == double(quint64(d)))
            return quint64(d);
    }
    return 0;
}

QJsonObject settingsForWrite(const QJsonObject &document)
{
    QJsonObject result = document;
    if (result.value(QLatin1String("device")).isObject()) {
        QJsonObject device = result.value(QLatin1String("device")).toObject();
        for (const char *key : { "caption", "code", "firmware", "project", "port" })
            device.remove(QLatin1String(key));
        result.insert(QLatin1String("device"), device);
    }
    if (result.value(QLatin1String("identification")).isObject()) {
        QJsonObject identification = result.value(QLatin1String("identification")).toObject();
        if (identification.value(QLatin1String("web")).isObject()) {
            QJsonObject web = identification.value(QLatin1String("web")).toObject();
            web.remove(QLatin1String("login"));
            web.remove(QLatin1String("paired"));
            identification.insert(QLatin1String("web"), web);
        }
        result.insert(QLatin1String("identification"), identification);
    }
    return result;
}

QByteArray configurationForm(const QJsonObject &document)
{
    const QByteArray json = QJsonDocument(document).toJson(QJsonDocument::Indented);
    return QByteArray("CMD=CFG&ARGS=") + QUrl::toPercentEncoding(QString::fromUtf8(json));
}

} // namespace DeviceHttp
