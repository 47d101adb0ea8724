#pragma once

#include <QAbstractSocket>
#include <QString>

class QNetworkReply;

// An exchange with a network controller that failed, told in the user's words and
// language: what the controller did, or why it could not be reached. The system's own
// words are for the log.
//
// Each reason is a clause that ends a sentence of the caller's ("Запись настроек не
// подтверждена: контроллер не отвечает 2 с."): it begins in lower case and has no full
// stop. sentence() makes it a sentence of its own.
namespace DeviceFailure {

// The controller accepted the request and stayed silent for idleMs, or did not finish its
// answer within totalMs, or answered more than maxBytes.
QString silent(int idleMs);
QString overdue(int totalMs);
QString tooLong(qint64 maxBytes);

// The controller closed the connection: before a byte of its answer, or in the middle.
QString closed(bool answering);
// What came back is no HTTP.
QString notHttp();
// The user gave the request up.
QString cancelled();

// Why a connection to the controller failed: `connected` tells whether it had been made.
QString ofSocket(QAbstractSocket::SocketError error, bool connected);

// What an HTTP status the controller answered with means, where the request wanted
// another; the status itself stays, for whoever the user asks for help.
QString ofStatus(int status);

// Why a finished reply brought no answer to use: the controller's status, the network's
// failure, or the user's cancel. Limits that the program set itself are told by the
// caller, which knows them.
QString ofReply(const QNetworkReply *reply);

// A reason as a sentence of its own, its first letter in upper case.
QString sentence(const QString &reason);

} // namespace DeviceFailure
