#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>

class QNetworkReply;
class QObject;
class QNetworkRequest;

// Requests of the network devices' HTTP interface, shared by TCPPortMng and the
// device object: addresses, the pairing token, credentials, the firmware upload
// body and the rules for the settings document.
namespace DeviceHttp {

inline constexpr char UserAgent[] = "Quorvel";
inline constexpr char AdminLogin[] = "admin";
inline constexpr char PairingSalt[] = "static_spice_of_devicepage";
inline constexpr char UploadBoundary[] = "QuorvelBoundaryDQWRD9ZGHCA49Fqu";
inline constexpr char FormContentType[] = "application/x-www-form-urlencoded";

// The device's documents (data.json, the settings, the answers of /control and of the
// firmware upload) are a few KiB; an answer beyond this is none of them.
inline constexpr qint64 MaxAnswerBytes = 256 * 1024;

// "http://" + address + path, on port 80.
QUrl url(const QString &address, const QString &path);

// The request with the manager's User-Agent, or without one.
QNetworkRequest request(const QUrl &url, bool withUserAgent);

// Takes the reply's answer in as it arrives and aborts the reply as soon as the answer is
// announced or found to be longer than maxBytes; errorText then says so instead of the
// bare abort.
void limitAnswer(QNetworkReply *reply, qint64 maxBytes = MaxAnswerBytes);
// Aborts the reply once it has moved no byte either way for idleMs, or once totalMs have
// passed (0 leaves that bound out); errorText then says which. A device that accepts the
// connection and stays silent, or trickles its answer, cannot hold the request for ever.
void limitTime(QNetworkReply *reply, int idleMs, int totalMs);
// Calls `end` once, when the reply has ended, and deletes the reply after it: at the first
// of its error and its finished (Qt emits both, in either order, or finished alone, and an
// abort of a reply that has failed emits nothing more), or when limitTime gives the reply
// up, whatever Qt does then. Nothing is called once `context` is gone.
void whenEnded(QNetworkReply *reply, QObject *context, std::function<void(QNetworkReply *)> end);
// The whole answer of a finished reply, limited or not.
QByteArray answer(QNetworkReply *reply);
// Why a failed reply brought no answer, in the user's words (a clause, as DeviceFailure
// gives them): why limitAnswer or limitTime aborted it, or what the device or the network
// did.
QString errorText(const QNetworkReply *reply);
// Why an answer without a network error is not the document asked for: a redirect
// (never followed) or another file; empty when it is the document.
QString unexpectedAnswer(const QNetworkReply *reply, const QString &fileName);
// The same for an answer read by the program itself: its status and Location header.
QString redirection(int status, const QByteArray &location, const QString &fileName);

// MD5 of the password's bytes followed by the salt, as 32 lower-case hex digits.
QByteArray pairingToken(const QByteArray &passwordBytes);

// "Basic " + Base64 of "admin:" followed by the password's bytes.
QByteArray basicAuthorization(const QByteArray &passwordBytes);

QByteArray uploadContentType();
// The one-part multipart body that carries a firmware image as "firmware.cbin".
QByteArray uploadBody(const QByteArray &image);
// Success of an upload is told by the answer's last two characters.
bool uploadAnswerOk(const QByteArray &answer);

// The transport password of the first "admin" entry of identification.access,
// truncated toward zero; -1 when there is none or it is no usable number.
qint64 transportPassword(const QJsonObject &document);

// A transport password value as the device object keeps it: a whole non-negative
// number exactly as given, anything else 0.
quint64 transportPassOf(const QJsonValue &password);

// The document as the device object writes it: read-only members and the
// serial port removed, everything else unchanged.
QJsonObject settingsForWrite(const QJsonObject &document);

// "CMD=CFG&ARGS=" and the document as indented JSON, URL-query encoded, UTF-8.
QByteArray configurationForm(const QJsonObject &document);

} // namespace DeviceHttp
