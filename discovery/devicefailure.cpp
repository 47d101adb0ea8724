/*
 * Turns a failed exchange into a translated clause, starting from a socket error, an HTTP status
 * or a finished reply. The socket and reply paths share the wordings in the unnamed namespace, so
 * the same trouble reads alike on both. A reply is judged by its connection errors first, then by
 * its status, then by the range its Qt error falls in. Nothing is kept between calls.
 */
#include "devicefailure.h"

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace DeviceFailure {

namespace {
QString tr(const char *source)
{
    // Free functions have no class to supply a translation context, so it is named here;
    // translations must be filed under the same name.
    return QCoreApplication::translate("DeviceFailure", source);
}

// Seconds as the user counts them: a wait of 1.2 s is told as 2 s, never as less than it was.
int seconds(int ms)
{
    // Integer division drops the remainder, so 999 is added first: 1 ms gives 1, while 2000 ms
    // stays 2.
    return (ms + 999) / 1000;
}

QString refused()
{
    return tr("контроллер отказал в подключении");
}

QString notFound()
{
    return tr("адрес контроллера не найден");
}

QString unreachable()
{
    return tr("контроллер недоступен по сети");
}
} // namespace

QString silent(int idleMs)
{
    return tr("контроллер не отвечает %1 с").arg(seconds(idleMs));
}

QString overdue(int totalMs)
{
    return tr("контроллер не передал ответ за %1 с").arg(seconds(totalMs));
}

QString tooLong(qint64 maxBytes)
{
    return tr("ответ контроллера длиннее %1 КиБ, приём прерван").arg(maxBytes / 1024);
}

QString closed(bool answering)
{
    return answering ? tr("контроллер закрыл подключение, не закончив ответ")
                     : tr("контроллер закрыл подключение, не ответив");
}

QString notHttp()
{
    return tr("контроллер ответил не по HTTP");
}

QString cancelled()
{
    return tr("запрос отменён");
}

QString ofSocket(QAbstractSocket::SocketError error, bool connected)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return refused();
    case QAbstractSocket::HostNotFoundError:
        return notFound();
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::SocketTimeoutError:
        return unreachable();
    default:
        // A connection never made was not broken: the controller was not reached.
        return connected ? tr("подключение к контроллеру прервано") : unreachable();
    }
}

QString ofStatus(int status)
{
    if (status == 401 || status == 403)
        return tr("контроллер отказал в доступе (HTTP %1). Выполните сопряжение с ним заново или проверьте пароль")
                .arg(status);
    if (status >= 500)
        return tr("контроллер не смог принять запрос (HTTP %1)").arg(status);
    return tr("контроллер отклонил запрос (HTTP %1)").arg(status);
}

QString ofReply(const QNetworkReply *reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError error = reply->error();
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return refused();
    case QNetworkReply::HostNotFoundError:
        return notFound();
    case QNetworkReply::RemoteHostClosedError:
        // A valid status means the answer's header had arrived, so the close came in mid-answer.
        return closed(status.isValid());
    case QNetworkReply::OperationCanceledError:
        return cancelled();
    default:
        break;
    }
    // Must precede the range checks: a 404 is also a content error and would lose its number
    // there.
    if (status.isValid() && status.toInt() >= 400)
        return ofStatus(status.toInt());
    // Must come before the next check, whose wider range includes the protocol errors.
    if (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure)
        return notHttp();
    if (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownServerError)
        return tr("контроллер отклонил запрос");
    // The network's own troubles, a proxy's included.
    return unreachable();
}

QString sentence(const QString &reason)
{
    // An empty reason has no first character to read.
    return reason.isEmpty() ? reason : reason.at(0).toUpper() + reason.mid(1);
}

} // namespace DeviceFailure
