/*
 * Keeps one Device per uid and tag, describes the models from a fixed catalogue and searches the
 * network for devices. The broadcast search gathers distinct answers in properties of its socket
 * and publishes them together at its time-out. The search of a single host sends one Modbus
 * request, turns the answer into a reference tagged "search" and asks that device for its
 * settings, whose name ends the search. Both raise inSearch at the start and publish what they
 * found before they lower it, so a listener to inSearchChanged finds the result in place.
 */
#include "devices.h"

#include "device.h"
#include "devicehttp.h"
#include "discoverylogging.h"
#include "ipv4.h"

#include <QGeoPositionInfoSource>
#include <QNetworkDatagram>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>
#include <QUuid>
#include <QtEndian>

#include <cmath>
#include <memory>

namespace {
struct CatalogueRow {
    const char *code;
    const char *name;
    const char *image;
    bool keyboard;
};

const char KoralImage[] = "qrc:/vcontrol/resources/PNG/koral-1024x1024.png";
const char PelnoImage[] = "qrc:/vcontrol/resources/PNG/pelno-1024x1024.png";
const char UmbraImage[] = "qrc:/vcontrol/resources/PNG/umbro-1024x1024.png";
const char Umbra5Image[] = "qrc:/vcontrol/resources/PNG/umbro-5co.png";

// The models, in ascending order of code: "0000" and the model number's bytes, low first.
const CatalogueRow Catalogue[] = {
    { "00000013", QT_TRANSLATE_NOOP("Devices", "ПЛК Koral"), KoralImage, false },
    { "00000031", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-02"), PelnoImage, true },
    { "00000113", QT_TRANSLATE_NOOP("Devices", "ПЛК Koral-01"), KoralImage, false },
    { "00000131", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-01"), PelnoImage, true },
    { "00000213", QT_TRANSLATE_NOOP("Devices", "ПЛК Koral-02"), KoralImage, false },
    { "00000313", QT_TRANSLATE_NOOP("Devices", "ПЛК Koral-03"), KoralImage, false },
    { "00000331", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-03"), PelnoImage, true },
    { "00000337", QT_TRANSLATE_NOOP("Devices", "Панель Umbra-03"), UmbraImage, false },
    { "00000431", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-04"), PelnoImage, true },
    { "00000437", QT_TRANSLATE_NOOP("Devices", "Панель Umbra-04"), UmbraImage, false },
    { "00000531", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-05"), PelnoImage, true },
    { "00000537", QT_TRANSLATE_NOOP("Devices", "Панель Umbra-05"), Umbra5Image, false },
    { "00000731", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-07"), PelnoImage, true },
    { "00000737", QT_TRANSLATE_NOOP("Devices", "Панель Umbra-07"), Umbra5Image, false },
    { "00000831", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-08"), PelnoImage, true },
    { "00000b31", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-11"), PelnoImage, true },
    { "00000d31", QT_TRANSLATE_NOOP("Devices", "Панель Pelno-13"), PelnoImage, true },
    { "00001004", QT_TRANSLATE_NOOP("Devices", "ПЛК Dravo"), "qrc:/vcontrol/resources/PNG/dravo-1024x1024.png", false },
    { "00002003", QT_TRANSLATE_NOOP("Devices", "ПЛК Sorel"), "qrc:/vcontrol/resources/PNG/sorel-1024x1024.png", false },
    { "0000b004", QT_TRANSLATE_NOOP("Devices", "Контроллер Aerix"), "", false },
};

QJsonObject rowObject(const char *name, const char *image, bool keyboard)
{
    return { { QStringLiteral("name"), Devices::tr(name) },
             { QStringLiteral("image"), QString::fromLatin1(image) },
             { QStringLiteral("keyboard"), keyboard } };
}

QJsonObject fallbackRow()
{
    return rowObject(QT_TRANSLATE_NOOP("Devices", "Неизвестный"),
                     "qrc:/vcontrol/resources/PNG/lumo-1024x1024.png", false);
}

QString textOf(const QJsonObject &object, const char *key, const QString &fallback)
{
    const QJsonValue value = object.value(QLatin1String(key));
    // A member of another type counts as missing: a number under "name" gives the fallback, while
    // an empty string stays empty.
    return value.isString() ? value.toString() : fallback;
}

double numberOf(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isDouble() ? value.toDouble() : 0;
}

// Equal within twelve decimal digits of the smaller magnitude.
bool sameCoordinate(double held, double given)
{
    // Held 50 and given 50.00000000001 are equal, as the difference times 1e12 is about 10; at
    // 50.0000000001 it is about 100, more than 50. Zero equals only zero, and NaN equals nothing,
    // not even itself.
    return std::fabs(held - given) * 1e12 <= std::min(std::fabs(held), std::fabs(given));
}

QJsonObject searchResultObject(const QString &name, quint32 code, const QByteArray &uid, const QString &ip,
                               const QGeoPositionInfo &position)
{
    const QGeoCoordinate coordinate = position.coordinate();
    return { { QStringLiteral("name"), name },
             { QStringLiteral("type"), QStringLiteral("device") },
             { QStringLiteral("code"), QStringLiteral("%1").arg(code, 8, 16, QLatin1Char('0')) },
             { QStringLiteral("uid"), QString::fromLatin1(uid.toHex()) },
             { QStringLiteral("ip"), ip },
             { QStringLiteral("longitude"), coordinate.longitude() },
             { QStringLiteral("latitude"), coordinate.latitude() } };
}

int searchInterval(int timeout)
{
    // 0 and negative values count as unset; a timer of 0 would end the search before an answer
    // could come.
    return timeout < 1 ? 3000 : timeout;
}

// The MBAP header's length counts the bytes after its first six.
constexpr int MbapPrefix = 6;
// With the prefix this allows frames of 260 bytes, the most Modbus TCP permits.
constexpr int MaxMbapLength = 254;
// Enough for what is read from the answer: the code at bytes 11 and 12, the uid at 19 to 24.
constexpr int ServerIdAnswerMinimum = 26;
} // namespace

Devices::Devices(QObject *parent)
    : QObject(parent), m_positionSource(QGeoPositionInfoSource::createDefaultSource(this))
{
}

void Devices::setSmartConfigState(const QJsonObject &state)
{
    if (m_smartConfigState == state)
        return;
    m_smartConfigState = state;
    Q_EMIT smartConfigStateChanged();
}

Device *Devices::getReference(const QString &uid, const QString &tag)
{
    // operator[] adds an empty map for a new uid. The same uid under another tag gives a separate
    // Device, with its own state.
    QMap<QString, Device *> &tags = m_references[uid];
    if (Device *device = tags.value(tag))
        return device;
    auto *device = new Device(uid, this);
    tags.insert(tag, device);
    return device;
}

Device *Devices::getReference(const QJsonObject &object, const QString &tag)
{
    // An existing reference is overwritten too: a member missing from the object resets the device
    // to the default here, and a missing masterPass empties the password.
    Device *device = getReference(textOf(object, "uid", QString()), tag);
    device->setCode(textOf(object, "code", QStringLiteral("00000000")));
    device->setName(textOf(object, "name", QStringLiteral("VUnknowDevice")));
    device->setIp(textOf(object, "ip", QStringLiteral("192.168.0.1")));
    const double longitude = numberOf(object, "longitude");
    if (!sameCoordinate(device->longitude(), longitude))
        device->setLongitude(longitude);
    const double latitude = numberOf(object, "latitude");
    if (!sameCoordinate(device->latitude(), latitude))
        device->setLatitude(latitude);
    device->setMasterPass(textOf(object, "masterPass", QString()));

    // Comes last, so that a restarted HMI finds the address and the master password already set.
    const quint64 transportPass = DeviceHttp::transportPassOf(object.value(QLatin1String("transportPass")));
    // New credentials: a started HMI starts again with them.
    if (device->setTransportPass(transportPass))
        device->initHMI(true, Device::ConnectTimeout);
    return device;
}

void Devices::updateReferencesConfig(const QString &uid, const QJsonObject &configs)
{
    const auto found = m_references.constFind(uid);
    if (found == m_references.constEnd())
        return;
    for (Device *device : found.value())
        device->setConfigs(configs);
}

void Devices::freeReferences()
{
    // deleteLater lets a device finish a signal it is in the middle of. The map is emptied at
    // once, so the next getReference creates a new Device.
    for (const QMap<QString, Device *> &tags : std::as_const(m_references)) {
        for (Device *device : tags)
            device->deleteLater();
    }
    m_references.clear();
}

QJsonObject Devices::meta(const QString &code) const
{
    // "113" becomes "00000113" and "B004" becomes "0000b004". Longer codes are not cut, so they
    // match no row and get the fallback.
    const QString key = code.rightJustified(8, QLatin1Char('0')).toLower();
    for (const CatalogueRow &row : Catalogue) {
        if (key == QLatin1String(row.code))
            return rowObject(row.name, row.image, row.keyboard);
    }
    return fallbackRow();
}

QJsonArray Devices::metaModel() const
{
    QJsonObject fallback = fallbackRow();
    fallback.insert(QStringLiteral("code"), QString());
    QJsonArray model{ fallback };
    for (const CatalogueRow &row : Catalogue) {
        QJsonObject entry = rowObject(row.name, row.image, row.keyboard);
        entry.insert(QStringLiteral("code"), QLatin1String(row.code));
        model.append(entry);
    }
    return model;
}

void Devices::smartConfig(const QString &, const QString &, const QString &)
{
    setSmartConfigState({ { QStringLiteral("error"), QString() },
                          { QStringLiteral("bssid"), QString() },
                          { QStringLiteral("hostAdress"), QString() } });
}

void Devices::cancelSmartConfig() { }

// --- network search

void Devices::setInSearch(bool inSearch)
{
    if (m_inSearch == inSearch)
        return;
    m_inSearch = inSearch;
    Q_EMIT inSearchChanged();
}

void Devices::setSearchResult(const QJsonArray &result)
{
    if (m_searchResult == result)
        return;
    m_searchResult = result;
    Q_EMIT searchResultChanged();
}

void Devices::search(int timeout, bool clear, const QString &ip)
{
    setInSearch(true);
    if (clear)
        setSearchResult(QJsonArray());
    if (ip.isEmpty())
        searchByUDP(timeout, clear, QGeoPositionInfo());
    else
        searchByTCP(timeout, clear, QHostAddress(ip), QGeoPositionInfo());
}

void Devices::searchByUDP(int timeout, bool clear, const QGeoPositionInfo &update)
{
    setInSearch(true);
    auto *socket = new QUdpSocket(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    timer->setInterval(searchInterval(timeout));
    connect(timer, &QTimer::timeout, this, [this, socket] {
        setSearchResult(socket->property("searchResults").toJsonArray());
        socket->close();
        socket->deleteLater();
        setInSearch(false);
    });
    connect(socket, &QUdpSocket::readyRead, this, [this, socket, update] { readAnswers(socket, update); });
    // Port 0 lets the system pick a free one. A failure is only logged; the timer still ends the
    // search.
    if (!socket->bind(QHostAddress::AnyIPv4, 0))
        qCWarning(lcDiscovery).noquote() << "Device search cannot bind its socket:" << socket->errorString();

    // Seeded with the list held, the search adds to it.
    QJsonArray results;
    QStringList uids;
    // uids runs beside the results, so a device already listed is not added a second time.
    if (!clear) {
        results = m_searchResult;
        for (const QJsonValue &found : std::as_const(results))
            uids.append(found.toObject().value(QLatin1String("uid")).toString());
    }
    socket->setProperty("searchResults", results);
    socket->setProperty("uidsSet", uids);

    static const QByteArray whoIsHere = QByteArray::fromHex("0800080000000000");
    // UDP may lose a datagram, so the question goes out twice; a device that answers both is
    // listed once, by its uid.
    for (int pass = 0; pass < 2; ++pass) {
        const QList<QHostAddress> targets = Ipv4::broadcastTargets();
        for (const QHostAddress &target : targets) {
            const qint64 sent = socket->writeDatagram(whoIsHere, target, DiscoveryPort);
            qCDebug(lcDiscovery) << "broadcasted" << sent;
        }
    }
    timer->start();
}

void Devices::readAnswers(QUdpSocket *socket, const QGeoPositionInfo &position)
{
    // The lists live in the socket's properties between signals: taken out here, put back at the
    // end, or a later call would start without them.
    QJsonArray results = socket->property("searchResults").toJsonArray();
    QStringList uids = socket->property("uidsSet").toStringList();
    while (socket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = socket->receiveDatagram();
        const QByteArray data = datagram.data();
        qCDebug(lcDiscovery) << "recivied datagram" << datagram.senderAddress();
        qCDebug(lcDiscoveryLowLevel) << data.toHex(' ');
        if (data.size() < 9)
            break;
        // Logged only: the fields below depend on their own length checks, so a short answer can
        // still be listed with the fields it has.
        if (qint8(data.at(8)) < 3)
            qCWarning(lcDiscovery) << "Old broadcast format, UID not send";

        // n is the name's length in bytes, and later fields move with it. With n = 5 the name is
        // at 13 to 17, the code at 19 to 22 (23 bytes needed) and the uid at 26 to 31 (32 needed).
        const int n = data.size() > 11 ? quint8(data.at(11)) : 0;
        const QString name = data.size() >= 12 ? QString::fromUtf8(data.mid(13, n)) : QString();
        // Low byte first: 13 01 00 00 in hex is 0x113, which the list shows as "00000113".
        const quint32 code = data.size() >= n + 18 ? qFromLittleEndian<quint32>(data.constData() + n + 14) : 0;
        const QByteArray uid = data.size() >= n + 27 ? data.mid(n + 21, 6) : QByteArray(6, '\0');
        const QString ip = Ipv4::dotted(datagram.senderAddress(), datagram.senderAddress().toString());
        qCDebug(lcDiscovery) << "recivied datagram data" << uid.toHex() << ip;

        const QString uidText = QString::fromLatin1(uid.toHex());
        if (uids.contains(uidText))
            continue;
        uids.append(uidText);
        results.append(searchResultObject(name, code, uid, ip, position));
    }
    socket->setProperty("searchResults", results);
    socket->setProperty("uidsSet", uids);
}

void Devices::searchByTCP(int timeout, bool, const QHostAddress &host, const QGeoPositionInfo &update)
{
    setInSearch(true);
    const QString address = Ipv4::dotted(host);
    if (address.isEmpty()) {
        qCDebug(lcDiscovery).noquote() << "Device search over TCP: no IPv4 address:" << host.toString();
        setInSearch(false);
        return;
    }
    // Everything of one search lives in one object, gone when the search ends.
    auto *search = new QObject(this);
    auto *socket = new QTcpSocket(search);
    auto *timer = new QTimer(search);
    timer->setSingleShot(true);
    timer->setInterval(searchInterval(timeout));
    // The lambdas are copied into their connections, so what they share is held by shared
    // pointers.
    auto received = std::make_shared<QByteArray>();
    // A QPointer, as freeReferences may delete the device while its settings are awaited; finish
    // then finds none to list.
    auto reference = std::make_shared<QPointer<Device>>();

    // The found device is listed when its settings give it a name, or at the time-out
    // when they never do.
    auto finish = [this, search, reference] {
        // deleteLater leaves the connections alive for a while, so an error, the time-out or a new
        // name can still call this again.
        if (search->property("ended").toBool())
            return;
        search->setProperty("ended", true);
        if (Device *device = *reference) {
            disconnect(device, &Device::nameChanged, search, nullptr);
            // The device replaces the list held and is not added to it. Without one the list stays
            // as it is.
            setSearchResult(QJsonArray{ device->toJsonObject() });
        }
        setInSearch(false);
        search->deleteLater();
    };
    connect(timer, &QTimer::timeout, search, finish);

    connect(socket, &QTcpSocket::connected, search, [socket] {
        // Transaction 1, protocol 0, length 2, unit 0, then function 17, Report Server ID.
        socket->write(QByteArray::fromHex("0001000000020011"));
    });
    connect(socket, &QTcpSocket::errorOccurred, search, [socket, finish](QAbstractSocket::SocketError) {
        qCDebug(lcDiscovery).noquote() << "Device search over TCP:" << socket->errorString();
        finish();
    });
    connect(socket, &QTcpSocket::readyRead, search,
            [this, socket, search, received, reference, address, update, finish] {
        // TCP may deliver the answer in pieces, so the bytes are collected until the frame is
        // complete.
        received->append(socket->readAll());
        if (received->size() < MbapPrefix)
            return;
        // The length is big-endian in bytes 4 and 5: with 20 there, 26 bytes are awaited.
        const int length = qFromBigEndian<quint16>(received->constData() + 4);
        if (length > MaxMbapLength) {
            qCDebug(lcDiscovery) << "Device search over TCP: no Modbus answer" << received->toHex(' ');
            socket->disconnect(search);
            socket->deleteLater();
            finish();
            return;
        }
        if (received->size() < MbapPrefix + length)
            return;
        const QByteArray frame = received->left(MbapPrefix + length);
        // The frame is complete, so the peer closing the connection must not end the search
        // through errorOccurred while the settings are still awaited.
        socket->disconnect(search);
        socket->deleteLater();
        if (frame.size() < ServerIdAnswerMinimum) {
            qCDebug(lcDiscovery) << "Device search over TCP: short answer" << frame.toHex(' ');
            finish();
            return;
        }
        // Low byte at 11, high at 12: 0x13 and 0x01 make 0x113.
        const quint32 code = (quint32(quint8(frame.at(12))) << 8) | quint8(frame.at(11));
        const QByteArray uid = frame.mid(19, 6);
        qCDebug(lcDiscovery) << "Device search over TCP found" << code << uid.toHex() << address;
        // A random placeholder that no real name should equal: when the settings bring the name,
        // that is a change and nameChanged ends the search, even for a device found before.
        const QString name = QUuid::createUuid().toString() + QUuid::createUuid().toString();
        Device *device = getReference(searchResultObject(name, code, uid, address, update),
                                      QStringLiteral("search"));
        *reference = device;
        // Connected after getReference, which sets the placeholder and could otherwise end the
        // search at once, and before the settings are asked for.
        connect(device, &Device::nameChanged, search, finish);
        // No callbacks are given: if the settings cannot be read, the time-out ends the search.
        device->requestConfigs();
    });

    socket->connectToHost(QHostAddress(address), ModbusPort);
    timer->start();
}
