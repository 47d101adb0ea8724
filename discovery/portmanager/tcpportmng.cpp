/*
 * Finds controllers on the network and talks to them over HTTP and Modbus TCP. A found address
 * first gives its settings document over HTTP, then a Modbus connection completes the same record,
 * which travels by value through the callbacks so that several devices can be under way at once.
 * Pairing, firmware upload and setting the clock are separate exchanges, each with its own
 * connection object that is deleted when it ends. Results come back as signals, or through a
 * script callback for control requests. Requests that get() and exchange() make are tied to the
 * abortHTTP signal, which stops them together.
 */
#include "tcpportmng.h"

#include "broadcastfinder.h"
#include "controlexchange.h"
#include "devicefailure.h"
#include "devicehttp.h"
#include "discoverylogging.h"
#include "ipv4.h"
#include "qmodbustcpclient.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QSettings>

#include <memory>

namespace {
constexpr int ModbusTcpPort = 502;
// These come on top of the first try. clockFailure relies on that when it works out how long the
// controller was silent.
constexpr int ClockRetries = 3;

// The last part of the path without the query: "/data.json?token=1" gives "data.json". It serves
// to tell which request a reply belongs to.
QString urlFileName(const QNetworkReply *reply)
{
    return reply->url().fileName();
}

// Why a request ended without its answer, as a sentence in the user's words.
QString failureOf(const QNetworkReply *reply)
{
    return DeviceFailure::sentence(DeviceHttp::errorText(reply));
}

// The system's own words on a failed request, for the log. They may quote the URL, whose
// query (a pairing token) stays out, as the password does.
void logFailure(const QNetworkReply *reply)
{
    QString system = reply->errorString();
    if (reply->url().hasQuery())
        system.replace(reply->url().query(QUrl::FullyEncoded), QStringLiteral("(query hidden)"));
    qCWarning(lcDiscovery).noquote() << "Request" << reply->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                                     << "failed:" << reply->error() << system;
}

// Puts a key back as it was before a write that could not be stored.
void restore(QSettings &settings, const QString &key, const QVariant &old)
{
    // An invalid value means the key did not exist before. It is removed then, as storing the
    // empty value would leave a key behind.
    if (old.isValid())
        settings.setValue(key, old);
    else
        settings.remove(key);
}

// High byte first, as Modbus registers are sent: 24 becomes 00 18. Only the low 16 bits of the
// value are kept.
void appendWord(QByteArray &data, int value)
{
    data.append(char((value >> 8) & 0xFF)).append(char(value & 0xFF));
}
} // namespace

// The clock is a function and not a value, so each setCurrentTime asks for the time anew.
TCPPortMng::TCPPortMng(QObject *parent)
    : DeviceFinder(parent), m_network(new QNetworkAccessManager(this)),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    // Each request is bounded by limitTime, whose texts say why it ended.
    m_network->setTransferTimeout(0);
    // A redirect is never the device's document: it is reported, not followed.
    m_network->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

TCPPortMng::~TCPPortMng() = default;

// --- search -----------------------------------------------------------------

void TCPPortMng::mbSearch()
{
    qCDebug(lcDiscovery) << "TCPPortMng::mbSearch()";
    auto *finder = new BroadcastFinder(QStringLiteral("Unnamed device"), 0, this);
    // Set before find() so that a signal sent during that call already belongs to the current
    // search. An earlier finder is not stopped here: its signals stay connected until its own
    // time-out deletes it.
    m_finder = finder;
    connect(finder, &BroadcastFinder::findTimeout, this, &TCPPortMng::findTimeout);
    connect(finder, &BroadcastFinder::founded, this, &TCPPortMng::founded);
    connect(finder, qOverload<QString>(&BroadcastFinder::error), this, &TCPPortMng::error);
    // A search that could not start is dropped at once, and timeoutFindDevice is not emitted from
    // here.
    if (!finder->find(uint(m_searchTimeout))) {
        delete finder;
        m_finder = nullptr;
    }
}

void TCPPortMng::findTimeout()
{
    auto *finder = qobject_cast<BroadcastFinder *>(sender());
    if (!finder)
        return;
    // Deleted after its signal has returned.
    finder->deleteLater();
    // A finder replaced by a later mbSearch ends quietly.
    if (finder != m_finder)
        return;
    m_finder = nullptr;
    Q_EMIT timeoutFindDevice();
}

void TCPPortMng::error(QString err)
{
    qCDebug(lcDiscovery).noquote() << QStringLiteral("Ошибка поиска по широковещанию  %1").arg(err);
}

void TCPPortMng::abortSearch()
{
    // Deleting the finder also cuts its connections, so no timeoutFindDevice follows an abort.
    delete m_finder.data();
    m_finder = nullptr;
    releaseOwnClient();
}

void TCPPortMng::resetCallbacks()
{
    disconnectReceivers();
    // Null for receiver and slot drops every connection of the signal, also those made inside the
    // program. The class must therefore hang nothing of its own on these three signals, and
    // abortHTTP, which stops requests, must not be added to them.
    disconnect(this, &TCPPortMng::timeoutFindDevice, nullptr, nullptr);
    disconnect(this, &TCPPortMng::successPairing, nullptr, nullptr);
    disconnect(this, &TCPPortMng::errorPairing, nullptr, nullptr);
    releaseOwnClient();
}

void TCPPortMng::readSettings(QString ipAddress)
{
    // A known address enters the same path as a broadcast answer. It has no name or device number
    // to give, so the record carries an empty devName and a devType of 0.
    founded(QHostAddress(ipAddress), 0, QByteArray(), 0);
}

void TCPPortMng::founded(QHostAddress address, quint16 port, QByteArray deviceName, quint32 deviceID)
{
    Q_UNUSED(port);
    const QString ip = Ipv4::dotted(address, QStringLiteral("0.0.0.0"));
    const QVariantMap connection{
        { QStringLiteral("protocol"), QStringLiteral("Ethernet") },
        { QStringLiteral("devType"), qlonglong(deviceID) },
        { QStringLiteral("devIP"), ip },
        { QStringLiteral("devName"), QString::fromUtf8(deviceName) },
    };
    const QVariantMap record{ { QStringLiteral("connection"), connection } };
    QNetworkReply *reply = get(ip, QStringLiteral("/data.json"));
    // The record and the address are copied into the callback, as other devices may be found
    // before this answer comes.
    DeviceHttp::whenEnded(reply, this, [this, record, ip](QNetworkReply *ended) { settingsReplied(ended, record, ip); });
}

// There are three ways on. A failed request is reported with its error in the record, an answer
// that is not the expected document is only logged, and anything else leads to the identification.
void TCPPortMng::settingsReplied(QNetworkReply *reply, QVariantMap record, const QString &address)
{
    if (reply->error() != QNetworkReply::NoError) {
        record.insert(kError, int(reply->error()));
        record.insert(kErrorDetail, failureOf(reply));
        Q_EMIT foundDevice(record);
        return;
    }
    if (const QString unexpected = DeviceHttp::unexpectedAnswer(reply, QStringLiteral("data.json"));
        !unexpected.isEmpty()) {
        qCWarning(lcDiscovery).noquote() << QStringLiteral("Search: %1 skipped, %2").arg(address, unexpected);
        return;
    }

    const QJsonDocument doc = QJsonDocument::fromJson(DeviceHttp::answer(reply));
    // An answer that is no JSON object does not end the search for this device: it is identified
    // all the same, and its record lacks the settings key.
    if (doc.isObject())
        record.insert(QStringLiteral("settings"), doc.object().toVariantMap());
    // The settings may carry the device's accounts: only their size is logged.
    qCDebug(lcDiscovery).noquote() << "QNetworkReply::finished data.json:" << doc.object().size() << "keys";
    identifyOverTcp(address, record);
}

void TCPPortMng::identifyOverTcp(const QString &address, const QVariantMap &record)
{
    // Handed over to the identification, which deletes it when done; owned by the
    // manager only so that nothing outlives it.
    auto *tcp = new QModbusTcpClient(this);
    tcp->setConnectionParameter(QModbusDevice::NetworkAddressParameter, address);
    tcp->setConnectionParameter(QModbusDevice::NetworkPortParameter, ModbusTcpPort);
    // Shared because the callback outlives this call. It lets the identification start once per
    // client, even if the client reports the connected state again.
    auto started = std::make_shared<bool>(false);
    connect(tcp, &QModbusDevice::stateChanged, this, [this, tcp, record, started](QModbusDevice::State state) {
        if (state == QModbusDevice::ConnectedState && !*started) {
            *started = true;
            mbReportServerId(tcp, 0, record);
        } else if (state == QModbusDevice::UnconnectedState) {
            // A connection that failed or fell: nothing may keep the client alive.
            tcp->deleteLater();
        }
    });
    // A refusal at this point is only logged: neither this branch nor a connection that fails
    // later emits a record.
    if (!tcp->connectDevice()) {
        qCDebug(lcDiscovery).noquote() << "Connect failed: " + tcp->errorString();
        tcp->deleteLater();
    }
}

// --- HTTP requests ----------------------------------------------------------

QNetworkReply *TCPPortMng::get(const QString &address, const QString &path)
{
    const QUrl url = DeviceHttp::url(address, path);
    // A pairing token in the query works like the password: it stays out of the log.
    qCDebug(lcDiscovery).noquote() << "send request " + url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo)
                                          + (url.hasQuery() ? QStringLiteral(" (query hidden)") : QString());
    // The caller has to handle the end of the reply. The two limits set here are the only time
    // bounds of the request, since the constructor switched off the manager's own time-out.
    QNetworkReply *reply = m_network->get(DeviceHttp::request(url, true));
    DeviceHttp::limitAnswer(reply);
    DeviceHttp::limitTime(reply, m_limits.requestIdleMs, m_limits.requestTotalMs);
    connect(this, &TCPPortMng::abortHTTP, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::errorOccurred, this, &TCPPortMng::replyError);
    return reply;
}

int TCPPortMng::control(QString address, QString authorization, QString body, QJSValue done)
{
    const QString plain = address.startsWith(QLatin1String("::ffff:")) ? address.mid(7) : address;
    auto *exchange = new ControlExchange(plain, authorization.toUtf8(), body.toUtf8(), m_limits.controlIdleMs,
                                         m_limits.controlTotalMs, this);
    const int id = ++m_lastControl;
    m_controls.insert(id, exchange);
    connect(exchange, &ControlExchange::finished, this,
            [this, exchange, id, done](int status, const QString &statusText, const QString &reason,
                                       const QByteArray &answer) mutable {
        exchange->deleteLater();
        // The id is gone if abortControl took it, and then the script is not called back.
        // Otherwise removing it here makes a later abortControl with this id do nothing.
        if (!m_controls.remove(id))
            return;
        qCDebug(lcDiscovery) << "control answered" << status << statusText << reason << answer;
        // The script gets the status, its text and a reason. With an HTTP status the reason is
        // derived from that status; with 0, when no answer came, it is what the exchange itself
        // reports.
        if (done.isCallable())
            done.call({ status, statusText, status > 0 ? DeviceFailure::ofStatus(status) : reason });
    });
    // Started only after it is listed and connected, so that even an immediate end finds its id
    // and its callback.
    exchange->start();
    return id;
}

void TCPPortMng::abortControl(int id)
{
    // Taken out of the list before the abort, so a finished signal sent by the abort finds no id
    // and stays quiet. An unknown or already finished id gives null and nothing happens.
    const QPointer<ControlExchange> exchange = m_controls.take(id);
    if (exchange) {
        exchange->abort();
        exchange->deleteLater();
    }
}

void TCPPortMng::replyError(QNetworkReply::NetworkError e)
{
    auto *reply = qobject_cast<QNetworkReply *>(sender());
    if (!reply)
        return;
    const QString file = urlFileName(reply);
    // A request the program gave up itself has said why in the log already.
    if (e != QNetworkReply::OperationCanceledError)
        logFailure(reply);
    // The file name selects the receiver: failures of "pairing" and "data.json" go to errorPairing
    // as well, those of other requests only to the log. A cancelled request reaches neither.
    if ((file == QLatin1String("pairing") || file == QLatin1String("data.json"))
        && e != QNetworkReply::OperationCanceledError)
        Q_EMIT errorPairing(failureOf(reply));
}

ControlExchange *TCPPortMng::exchange(const QString &address, const QByteArray &method, const QByteArray &target,
                                      const QList<QByteArray> &headers, const QByteArray &body, int idleMs,
                                      int totalMs)
{
    // A pairing token in the query works like the password: it stays out of the log.
    const QByteArray path = target.left(target.indexOf('?'));
    qCDebug(lcDiscovery).noquote() << "send request http://" + address + QString::fromLatin1(path)
                                          + (path.size() < target.size() ? QStringLiteral(" (query hidden)") : QString());
    // The exchange is returned before it is started. The caller connects its own handlers first
    // and then calls start(), or an early end could pass unseen.
    auto *exchange = new ControlExchange(address, method, target, headers, body, idleMs, totalMs, this);
    connect(this, &TCPPortMng::abortHTTP, exchange, &ControlExchange::cancel);
    connect(exchange, &ControlExchange::finished, this,
            [exchange, address, path](int status, const QString &, const QString &reason, const QByteArray &) {
        const QString url = QStringLiteral("http://") + address + QString::fromLatin1(path);
        // A request the program gave up says why, as the other requests' limits do; the
        // user's own cancel is no failure.
        if (status == 0 && exchange->gaveUp()) {
            if (reason != DeviceFailure::cancelled())
                qCWarning(lcDiscovery).noquote() << reason + QStringLiteral(": ") + url;
        } else if (status == 0 || status >= 400) {
            qCWarning(lcDiscovery).noquote() << "Request" << url << "failed:"
                                             << (status ? QStringLiteral("HTTP %1").arg(status) : reason);
        }
    });
    // Deletion waits for the event loop, so handlers that callers connect after this one can still
    // read the exchange, as pairing does with its header.
    connect(exchange, &ControlExchange::finished, exchange, &QObject::deleteLater);
    return exchange;
}

int TCPPortMng::pairing(QString ipAddress, QString password, QString uid)
{
    const QByteArray token = DeviceHttp::pairingToken(password.toLatin1());
    const QString address = Ipv4::hostText(ipAddress);
    ControlExchange *pairing = exchange(address, "GET", "/data.json?token=" + token,
                                        { QByteArray("User-Agent: ") + DeviceHttp::UserAgent }, QByteArray(),
                                        m_limits.requestIdleMs, m_limits.requestTotalMs);
    // The number is returned to the caller and comes back in pairingAnswered, so that an answer
    // can be matched to its request when several are made.
    const int request = ++m_lastPairing;
    connect(pairing, &ControlExchange::finished, this,
            [this, pairing, request, password, uid](int status, const QString &, const QString &reason,
                                                    const QByteArray &answer) {
        // What the controller or the network did is told bare first, as for every request.
        if ((status == 0 && !pairing->gaveUp()) || status >= 400)
            Q_EMIT errorPairing(DeviceFailure::sentence(status ? DeviceFailure::ofStatus(status) : reason));
        pairingReplied(status, reason, pairing->header("Location"), answer, request, password, uid);
    });
    pairing->start();
    return request;
}

// The checks go from the outside in: connection and status, redirection, JSON, then the password.
// Each failure emits both errorPairing and pairingAnswered and returns, so one request gets
// exactly one pairingAnswered.
void TCPPortMng::pairingReplied(int status, const QString &reason, const QByteArray &location,
                                const QByteArray &answer, int request, const QString &password, const QString &uid)
{
    const auto failed = [this, request](const QString &text) {
        Q_EMIT errorPairing(text);
        Q_EMIT pairingAnswered(request, false, text);
    };
    if (status == 0 || status >= 400) {
        const QString why = status ? DeviceFailure::ofStatus(status) : reason;
        failed(tr("Ошибка связи с устройством. %1.").arg(DeviceFailure::sentence(why)));
        return;
    }
    if (const QString unexpected = DeviceHttp::redirection(status, location, QStringLiteral("data.json"));
        !unexpected.isEmpty()) {
        failed(tr("Ошибка связи с устройством. %1.").arg(unexpected));
        return;
    }

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(answer, &parseError);
    // An empty answer counts as a parse error too and ends here.
    if (parseError.error != QJsonParseError::NoError) {
        qCWarning(lcDiscovery).noquote() << "The pairing answer is no JSON:" << parseError.errorString() << "at"
                                         << parseError.offset;
        failed(tr("Ошибка расшифровки данных, полученных от устройства. %1.")
                       .arg(tr("Контроллер прислал повреждённый документ настроек")));
        return;
    }
    // A negative result means the document yielded no transport password, which is told as a wrong
    // password. JSON that is valid but no object is passed on as an empty object.
    const qint64 transportPassword = DeviceHttp::transportPassword(doc.object());
    if (transportPassword < 0) {
        failed(tr("Проверьте правильность ввода пароля."));
        return;
    }

    QSettings settings;
    settings.beginGroup(QStringLiteral("Authorization"));
    // The old values are read before they are overwritten, as they are needed to undo the change
    // if storing fails.
    const QVariant oldToken = settings.value(uid + QLatin1Char('t'));
    const QVariant oldPassword = settings.value(uid + QLatin1Char('m'));
    settings.setValue(uid + QLatin1Char('t'), transportPassword);
    settings.setValue(uid + QLatin1Char('m'), password);
    settings.endGroup();
    // setValue alone changes only what is held in memory. The write is forced here so that the
    // status checked next tells whether it reached the storage.
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        // Not kept for this run either: what the program holds is what it finds after a restart.
        qCWarning(lcDiscovery).noquote() << "Pairing not stored:" << settings.fileName() << settings.status();
        settings.beginGroup(QStringLiteral("Authorization"));
        restore(settings, uid + QLatin1Char('t'), oldToken);
        restore(settings, uid + QLatin1Char('m'), oldPassword);
        settings.endGroup();
        settings.sync();
        failed(tr("Не удалось сохранить сопряжение в настройках программы (%1).")
                       .arg(QDir::toNativeSeparators(settings.fileName())));
        return;
    }
    // Emitted after the values are stored, so a receiver that reads the settings at once finds the
    // new pairing.
    Q_EMIT successPairing();
    Q_EMIT pairingAnswered(request, true, QString());
}

void TCPPortMng::showPairingCode(QString ipAddress)
{
    QNetworkReply *reply = get(Ipv4::hostText(ipAddress), QStringLiteral("/pairing"));
    DeviceHttp::whenEnded(reply, this, [this](QNetworkReply *reply) {
        // Status 204, success without content, is how the device says that it shows no code, and
        // this is told through errorPairing. Any other successful answer emits nothing, and a
        // failed request is already handled by replyError.
        if (reply->error() == QNetworkReply::NoError && urlFileName(reply) == QLatin1String("pairing")
            && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() == 204)
            Q_EMIT errorPairing(tr("Пароль не может быть отображен на экране устройства, так как имеет большую "
                                   "длину или установлен запрет отображения в настройках."));
    });
}

void TCPPortMng::blink(QString ipAddress)
{
    const QString address = Ipv4::hostText(ipAddress);
    // Opens the connection ahead of the request. The answer itself is ignored, while a failure
    // still reaches the log through replyError.
    m_network->connectToHost(address, 80);
    DeviceHttp::whenEnded(get(address, QStringLiteral("/blink")), this, [](QNetworkReply *) { });
}

// --- clock ------------------------------------------------------------------

QByteArray TCPPortMng::clockData(const QDateTime &time)
{
    // Registers 0x0020..0x0025: year - 2000, month, day, hour, minute, second.
    QByteArray data = QByteArray::fromHex("002000060C");
    // Date and time are taken from one value, so they cannot fall on two sides of midnight.
    const QDate date = time.date();
    const QTime clock = time.time();
    // Six registers make the twelve bytes announced in the header. 5 March 2024, 14:07:09 becomes
    // 00 18 00 03 00 05 00 0E 00 07 00 09.
    appendWord(data, date.year() - 2000);
    appendWord(data, date.month());
    appendWord(data, date.day());
    appendWord(data, clock.hour());
    appendWord(data, clock.minute());
    appendWord(data, clock.second());
    return data;
}

void TCPPortMng::setCurrentTime(QString ipAddress)
{
    // The time of the call, not of the connection.
    const QByteArray data = clockData(m_clock());
    // Each call has a client of its own, which the handlers below delete on every way out.
    auto *clock = new QModbusTcpClient(this);
    clock->setConnectionParameter(QModbusDevice::NetworkPortParameter, ModbusTcpPort);
    clock->setConnectionParameter(QModbusDevice::NetworkAddressParameter, ipAddress);
    clock->setTimeout(m_limits.clockTimeoutMs);
    clock->setNumberOfRetries(ClockRetries);

    // The state signal tells only the new state. The one before it is kept to tell a connection
    // that never came about from one that was closed later.
    auto previous = std::make_shared<QModbusDevice::State>(QModbusDevice::UnconnectedState);
    // A connection refused inside connectDevice is reported by its caller, once.
    auto inConnectCall = std::make_shared<bool>(true);
    connect(clock, &QModbusDevice::stateChanged, this,
            [this, clock, data, previous, inConnectCall](QModbusDevice::State state) {
        const QModbusDevice::State before = *previous;
        *previous = state;
        if (state == QModbusDevice::ConnectedState) {
            clockConnected(clock, data);
        } else if (state == QModbusDevice::UnconnectedState && !*inConnectCall) {
            // Once connected, a failure is told by the reply of the request, so here the client is
            // only cleaned up. Reporting it as well would show the user a second error.
            if (before != QModbusDevice::ConnectingState) {
                clock->deleteLater();
                return;
            }
            // The client records its error right after it falls to unconnected.
            const QPointer<QModbusTcpClient> guard(clock);
            // The pointer is guarded because the client may be gone when the queued call runs. The
            // message then stays without a cause, as it does when the client recorded no error.
            QMetaObject::invokeMethod(this, [this, guard] {
                QString message = tr("Ошибка подключения к контроллеру");
                if (guard && guard->error() != QModbusDevice::NoError) {
                    qCWarning(lcDiscovery).noquote() << "Clock: no connection:" << guard->errorString();
                    message += QStringLiteral(" - ") + DeviceFailure::ofSocket(guard->socketError(), false);
                }
                Q_EMIT errorSetCurrentTime(message);
                if (guard)
                    guard->deleteLater();
            }, Qt::QueuedConnection);
        }
    });
    // States may change inside this call. The flag is lowered only after it returns, so a refusal
    // at once is reported by the branch below and not by the state handler too.
    const bool started = clock->connectDevice();
    *inConnectCall = false;
    if (!started) {
        qCWarning(lcDiscovery).noquote() << "Clock: no connection to" << ipAddress << clock->errorString();
        const QString why = ipAddress.trimmed().isEmpty() ? tr("адрес контроллера не задан")
                                                          : tr("адрес контроллера \"%1\" задан неверно").arg(ipAddress);
        Q_EMIT errorSetCurrentTime(tr("Ошибка открытия порта") + QStringLiteral(" - ") + why);
        clock->deleteLater();
    }
}

void TCPPortMng::clockConnected(QModbusTcpClient *clock, const QByteArray &data)
{
    // A null reply means that nothing was sent and no finished signal will come, so the error is
    // reported and the client deleted right here.
    QModbusReply *reply = clock->sendRawRequest(QModbusRequest(QModbusPdu::FunctionCode(0x47), data), 0);
    if (!reply) {
        qCWarning(lcDiscovery).noquote() << "Clock: not sent:" << clock->errorString();
        Q_EMIT errorSetCurrentTime(DeviceFailure::sentence(DeviceFailure::ofSocket(clock->socketError(), true)));
        clock->deleteLater();
        return;
    }
    connect(reply, &QModbusReply::finished, this, [this, reply, clock] { clockReplied(reply, clock); });
}

// Gives the cause without a full sentence; the caller makes one of it.
QString TCPPortMng::clockFailure(const QModbusReply *reply, const QModbusTcpClient *clock) const
{
    switch (reply->error()) {
    case QModbusDevice::TimeoutError:
        // Every try waited its time-out.
        return DeviceFailure::silent(m_limits.clockTimeoutMs * (ClockRetries + 1));
    case QModbusDevice::ConnectionError:
    case QModbusDevice::ReplyAbortedError:
    case QModbusDevice::ReadError:
    case QModbusDevice::WriteError:
        // For a lost connection the reply knows only that it ended, so the cause is taken from the
        // socket.
        return DeviceFailure::ofSocket(clock->socketError(), true);
    default:
        return tr("контроллер прислал ответ, который не удалось разобрать");
    }
}

// Success emits no signal: only the two kinds of failure are told, and then both objects are
// deleted in each case.
void TCPPortMng::clockReplied(QModbusReply *reply, QModbusTcpClient *clock)
{
    if (reply->error() == QModbusDevice::ProtocolError) {
        const QByteArray data = reply->rawResult().data();
        // A protocol error is an exception answer whose first data byte is the exception code. If
        // that byte is missing, 255 is shown in its place.
        const int code = data.isEmpty() ? 255 : quint8(data.at(0));
        Q_EMIT errorSetCurrentTime(tr("Устройство вернуло ошибку %1").arg(code));
    } else if (reply->error() != QModbusDevice::NoError) {
        qCWarning(lcDiscovery).noquote() << "Clock: failed:" << reply->error() << reply->errorString();
        Q_EMIT errorSetCurrentTime(DeviceFailure::sentence(clockFailure(reply, clock)));
    }
    reply->deleteLater();
    clock->deleteLater();
}

// --- firmware ---------------------------------------------------------------

void TCPPortMng::upload(QString masterPass, QString uid, QString address, QString filePath)
{
    address = Ipv4::withoutMappedPrefix(address);
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcDiscovery) << "cannot open the firmware image" << filePath << file.errorString();
        // Reported as any other failed upload, and after the call, as they are.
        const QString text = tr("Не удалось прочитать файл прошивки %1").arg(QDir::toNativeSeparators(filePath));
        QMetaObject::invokeMethod(this, [this, uid, text] { Q_EMIT uploadError(uid, text); }, Qt::QueuedConnection);
        return;
    }
    // The whole image is read into memory and wrapped into one request body, so the file is not
    // needed once the upload runs.
    const QByteArray body = DeviceHttp::uploadBody(file.readAll());
    ControlExchange *upload = exchange(address, "POST", "/updateFirmware",
                                       { "Authorization: " + DeviceHttp::basicAuthorization(masterPass.toLocal8Bit()),
                                         "Content-Type: " + DeviceHttp::uploadContentType() },
                                       body, m_limits.uploadIdleMs, m_limits.uploadTotalMs);
    connect(upload, &ControlExchange::uploadProgress, this, [this, uid](qint64 sent, qint64 total) {
        // Progress without a known total is dropped, so a receiver can divide by the total.
        if (total > 0)
            Q_EMIT uploadProgress(uid, sent, total);
    });
    // Judged on the whole answer, which may come in several pieces.
    connect(upload, &ControlExchange::finished, this,
            [this, uid](int status, const QString &, const QString &reason, const QByteArray &answer) {
        // No answer or a status from 400 up is an uploadError. Any other status ends in
        // uploadFinished, whose flag comes from the text of the answer, so a refusal sent with
        // status 200 arrives there as false.
        if (status == 0 || status >= 400)
            Q_EMIT uploadError(uid, DeviceFailure::sentence(status ? DeviceFailure::ofStatus(status) : reason));
        else
            Q_EMIT uploadFinished(uid, DeviceHttp::uploadAnswerOk(answer));
    });
    upload->start();
}

// Builds a JSON object with one entry per device key, each holding a "firmwares" array of version,
// build and path. Images with the same key from different folders end up in one entry.
QString TCPPortMng::avaliableUploads()
{
    QJsonObject list;
    const QDir devices(QStringLiteral(":/Devices"));
    QFileInfoList folders = devices.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Unsorted);
    // The Sorel images lie outside the device folders.
    folders.append(QFileInfo(QStringLiteral(":/Sorel")));
    for (const QFileInfo &folder : folders) {
        qCDebug(lcDiscovery) << "firmware folder" << folder.filePath();
        const QFileInfoList files = QDir(folder.filePath())
                                        .entryInfoList({ QStringLiteral("firmware-*-*-*.cbin") }, QDir::Files,
                                                       QDir::Unsorted);
        for (const QFileInfo &file : files) {
            // "firmware-12-105-7.cbin" gives device 12, version 105 and build 7. The name is cut
            // at its first dot, so a dot inside the version loses the pieces after it.
            const QStringList pieces = file.baseName().split(QLatin1Char('-'), Qt::KeepEmptyParts);
            // The star in the pattern matches hyphens as well, so a name with more parts gets
            // through the filter and is skipped here.
            if (pieces.size() != 4)
                continue;
            QJsonObject entry = list.value(pieces.at(1)).toObject();
            QJsonArray firmwares = entry.value(QLatin1String("firmwares")).toArray();
            firmwares.append(QJsonObject{ { QStringLiteral("version"), pieces.at(2) },
                                          { QStringLiteral("build"), pieces.at(3) },
                                          { QStringLiteral("path"), file.filePath() } });
            // The JSON values taken out above are copies. Without putting the array back into the
            // entry and the entry back into the list, the new image would be lost.
            entry.insert(QStringLiteral("firmwares"), firmwares);
            list.insert(pieces.at(1), entry);
        }
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

// Chooses among the three forms a Russian noun takes after a number: one, two to four, many. With
// only one or two forms given the first is used whatever the number, and an empty list gives an
// empty string.
QString TCPPortMng::getRulesForPlurals(int n, QStringList str)
{
    if (str.isEmpty())
        return QString();
    if (str.size() <= 2)
        return str.at(0);
    // 1, 21 and 101 take the first form, while 11 and 111 do not and fall through to the last.
    if (n % 10 == 1 && n % 100 != 11)
        return str.at(0);
    // 2 to 4 and 22 to 24 take the second form. The test on the last two digits keeps 12 to 14
    // out, so they take the third, as 0, 5 and negative numbers do.
    if (n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 > 20))
        return str.at(1);
    return str.at(2);
}
