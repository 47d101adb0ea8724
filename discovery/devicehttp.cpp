/*
 * Builds the devices' HTTP requests, bounds and ends their replies, and converts the documents and
 * credentials they carry. What is known of a reply hangs on the reply itself: a property with the
 * reason for a stop, a child with the bytes taken in, and a child that ends it once. limitAnswer
 * moves arriving bytes into that buffer, and answer joins it with what is still unread. Both
 * limits store their reason before they abort, because the handler given to whenEnded may run
 * during the abort and ask errorText for it. The remaining functions keep no state.
 */
#include "devicehttp.h"

#include "devicefailure.h"
#include "discoverylogging.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QVariant>

#include <cmath>

namespace DeviceHttp {

namespace {
// Why the program aborted a reply itself: its text stands in for the bare abort.
constexpr char StopReasonProperty[] = "quorvelStopReason";
constexpr char AnswerName[] = "quorvelAnswer";
constexpr char EndingName[] = "quorvelEnding";
// Bytes the network thread may hand over before the answer so far has been taken.
constexpr qint64 ReadAhead = 64 * 1024;

// The answer of a limited reply, taken in as it arrives.
class AnswerBuffer : public QObject
{
public:
    explicit AnswerBuffer(QNetworkReply *reply) : QObject(reply) { setObjectName(QLatin1String(AnswerName)); }
    QByteArray data;
};

AnswerBuffer *answerBuffer(const QNetworkReply *reply)
{
    // AnswerBuffer has no Q_OBJECT macro, so findChild cannot look for it by type: it is found by
    // name as a plain QObject, then checked by the cast. Null for a reply without limitAnswer.
    return dynamic_cast<AnswerBuffer *>(reply->findChild<QObject *>(QLatin1String(AnswerName), Qt::FindDirectChildrenOnly));
}

// The one end of a reply: whichever of Qt's signals or the program's limits comes first
// ends it, the rest find it ended.
class Ending : public QObject
{
public:
    // m_reply may be a bare pointer, since the reply owns this object; the context can go first,
    // hence the QPointer.
    Ending(QNetworkReply *reply, QObject *context, std::function<void(QNetworkReply *)> end)
        : QObject(reply), m_reply(reply), m_context(context), m_end(std::move(end))
    {
        setObjectName(QLatin1String(EndingName));
    }

    void fire()
    {
        if (m_done)
            return;
        // Set before the handler runs, so that a signal the handler itself provokes, by an abort
        // for example, finds the reply ended.
        m_done = true;
        // Deleted once the signal that ended it has returned, never before.
        m_reply->deleteLater();
        if (m_context)
            m_end(m_reply);
    }

private:
    QNetworkReply *m_reply;
    QPointer<QObject> m_context;
    std::function<void(QNetworkReply *)> m_end;
    bool m_done = false;
};

void endNow(QNetworkReply *reply)
{
    if (auto *ending = dynamic_cast<Ending *>(
                reply->findChild<QObject *>(QLatin1String(EndingName), Qt::FindDirectChildrenOnly)))
        ending->fire();
}
} // namespace

QUrl url(const QString &address, const QString &path)
{
    // Both parts go in with one arg call, so a %2 inside the address is not taken for a place
    // marker. An empty address gives a URL without a host, which Device::send looks for.
    return QUrl(QStringLiteral("http://%1%2").arg(address, path));
}

QNetworkRequest request(const QUrl &url, bool withUserAgent)
{
    QNetworkRequest req(url);
    if (withUserAgent)
        req.setRawHeader("User-Agent", UserAgent);
    return req;
}

void limitAnswer(QNetworkReply *reply, qint64 maxBytes)
{
    // The transfer time-out bounds a slow answer, not a big one. The answer is taken in as
    // it arrives, a little at a time: unthrottled, the network thread would go on reading a
    // fast endless answer long after the abort.
    auto *buffer = new AnswerBuffer(reply);
    // Qt stops reading from the socket at this many unread bytes; each readAll in check makes room
    // again.
    reply->setReadBufferSize(ReadAhead);
    auto check = [reply, buffer, maxBytes] {
        // A finished reply keeps its last bytes for answer to read; a stopped one keeps its first
        // reason.
        if (!reply->isRunning() || reply->property(StopReasonProperty).isValid())
            return;
        if (reply->isOpen())
            buffer->data += reply->readAll();
        // Without a Content-Length header this is 0 and the bytes received alone decide. With
        // maxBytes 262144, an announced 300000 stops the reply before its body is collected, while
        // exactly 262144 passes.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (qMax<qint64>(buffer->data.size(), announced) <= maxBytes)
            return;
        const QString text = DeviceFailure::tooLong(maxBytes);
        // The query stays out of the log: for a pairing request it holds the token.
        qCWarning(lcDiscovery).noquote() << text + QStringLiteral(": ")
                        + reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        reply->setProperty(StopReasonProperty, text);
        buffer->data.clear();
        reply->abort();
    };
    QObject::connect(reply, &QNetworkReply::metaDataChanged, buffer, check);
    QObject::connect(reply, &QNetworkReply::readyRead, buffer, check);
}

void limitTime(QNetworkReply *reply, int idleMs, int totalMs)
{
    // Shared by both timers. A reply already stopped is left alone; one that is no longer running
    // keeps its own error and is just ended.
    auto stop = [reply](const QString &text) {
        if (reply->property(StopReasonProperty).isValid())
            return;
        if (!reply->isRunning()) {
            endNow(reply);
            return;
        }
        qCWarning(lcDiscovery).noquote() << text + QStringLiteral(": ")
                        + reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        reply->setProperty(StopReasonProperty, text);
        reply->abort();
        // An abort of a reply that has failed already emits nothing: the limit ends it.
        endNow(reply);
    };
    if (idleMs > 0) {
        auto *idle = new QTimer(reply);
        idle->setSingleShot(true);
        const QString text = DeviceFailure::silent(idleMs);
        QObject::connect(idle, &QTimer::timeout, reply, [stop, text] { stop(text); });
        // start without an argument reuses idleMs and begins the count anew: with 5000, a byte
        // after 4 s moves the limit to 9 s.
        auto moved = [idle] { idle->start(); };
        QObject::connect(reply, &QNetworkReply::uploadProgress, idle, moved);
        QObject::connect(reply, &QNetworkReply::downloadProgress, idle, moved);
        QObject::connect(reply, &QNetworkReply::metaDataChanged, idle, moved);
        QObject::connect(reply, &QNetworkReply::finished, idle, &QTimer::stop);
        idle->start(idleMs);
    }
    if (totalMs > 0) {
        auto *total = new QTimer(reply);
        total->setSingleShot(true);
        const QString text = DeviceFailure::overdue(totalMs);
        QObject::connect(total, &QTimer::timeout, reply, [stop, text] { stop(text); });
        QObject::connect(reply, &QNetworkReply::finished, total, &QTimer::stop);
        total->start(totalMs);
    }
}

void whenEnded(QNetworkReply *reply, QObject *context, std::function<void(QNetworkReply *)> end)
{
    auto *ending = new Ending(reply, context, std::move(end));
    QObject::connect(reply, &QNetworkReply::errorOccurred, ending, &Ending::fire);
    QObject::connect(reply, &QNetworkReply::finished, ending, &Ending::fire);
    // A finished reply emits nothing more. The queued call ends it from the event loop, so the
    // handler does not run before whenEnded returns.
    if (reply->isFinished())
        QMetaObject::invokeMethod(ending, &Ending::fire, Qt::QueuedConnection);
}

QByteArray answer(QNetworkReply *reply)
{
    QByteArray data;
    // The buffer holds the earlier bytes, so it comes first. Reading empties the reply: a second
    // call on it would give the buffer alone.
    if (AnswerBuffer *buffer = answerBuffer(reply))
        data = buffer->data;
    if (reply->isOpen())
        data += reply->readAll();
    return data;
}

QString errorText(const QNetworkReply *reply)
{
    const QVariant stopped = reply->property(StopReasonProperty);
    return stopped.isValid() ? stopped.toString() : DeviceFailure::ofReply(reply);
}

QString unexpectedAnswer(const QNetworkReply *reply, const QString &fileName)
{
    const QString redirected = redirection(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
                                           reply->rawHeader("Location"), fileName);
    if (!redirected.isEmpty())
        return redirected;
    // fileName leaves out directories and the query: "/data.json?token=1" counts as "data.json".
    const QString answered = reply->url().fileName();
    if (answered != fileName)
        return QCoreApplication::translate("DeviceHttp", "Устройство ответило на запрос %1 файлом \"%2\"")
                .arg(fileName, answered);
    return QString();
}

QString redirection(int status, const QByteArray &location, const QString &fileName)
{
    if (status < 300 || status >= 400)
        return QString();
    const QString target = QUrl(QString::fromLatin1(location)).toString(QUrl::RemoveQuery);
    return QCoreApplication::translate("DeviceHttp", "Устройство перенаправило запрос %1 на \"%2\"").arg(fileName, target);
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
    // Must name the boundary that uploadBody writes, or the device cannot split the body.
    return QByteArray("multipart/form-data; boundary=") + UploadBoundary;
}

QByteArray uploadBody(const QByteArray &image)
{
    QByteArray body;
    // The text around the image takes 174 bytes, so 200 spares a reallocation.
    body.reserve(image.size() + 200);
    body += "--";
    body += UploadBoundary;
    body += "\r\n";
    body += "Content-Disposition: form-data; name=\"update\"; filename=\"firmware.cbin\"\r\n";
    body += "Content-Type: text/html\r\n";
    body += "\r\n";
    body += image;
    // This line break belongs to the closing boundary, not to the image.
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
        // The first admin entry decides: if its password is no number, later entries are not
        // tried.
        if (!password.isDouble())
            return -1;
        // 12.9 becomes 12. The upper bound, 2^63, is excluded because qint64 ends one below it;
        // the lower, -2^63, still fits.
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
    // Fractions fail the round trip, as 12.5 comes back as 12. The range is tested first, because
    // converting a double outside it would be undefined.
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
        // toObject gives a copy, so the edited object has to be inserted again. A member that is
        // absent or no object is left as it is, not created.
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
    // Escaping keeps the document within ARGS: an & inside a string becomes %26 and each line
    // break %0A.
    return QByteArray("CMD=CFG&ARGS=") + QUrl::toPercentEncoding(QString::fromUtf8(json));
}

} // namespace DeviceHttp
