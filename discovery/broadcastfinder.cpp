/*
 * Searches the local network for devices with a UDP broadcast and gathers their answers until a
 * deadline. find() starts the search; timers repeat the request and announce the end, while
 * arriving datagrams are read from the event loop. The socket is bound on the first send and
 * serves both directions, so within the search window the finder can also answer the requests of
 * others. A device is reported once per search, recognised by its address.
 */
#include "broadcastfinder.h"

#include "discoverylogging.h"
#include "ipv4.h"
#include "vpacket.h"

#include <QNetworkInterface>
#include <QNetworkProxy>
#include <QPointer>
#include <QTimer>
#include <QUdpSocket>

BroadcastFinder::BroadcastFinder(QString deviceName, uint deviceID, QObject *parent)
    : QObject(parent), m_deviceID(deviceID), m_socket(new QUdpSocket(this)), m_repeatTimer(new QTimer(this)),
      m_endTimer(new QTimer(this))
{
    setDeviceName(deviceName);
    m_repeatTimer->setSingleShot(true);
    m_endTimer->setSingleShot(true);
    // A coarse timer may fire early, before the deadline it is meant to follow.
    m_endTimer->setTimerType(Qt::PreciseTimer);
    connect(m_endTimer, &QTimer::timeout, this, &BroadcastFinder::slotfindTimeout);
    connect(m_repeatTimer, &QTimer::timeout, this, &BroadcastFinder::repeat);
    connect(m_socket, &QUdpSocket::readyRead, this, &BroadcastFinder::processPendingDatagrams);
    connect(m_socket, &QUdpSocket::errorOccurred, this,
            qOverload<QAbstractSocket::SocketError>(&BroadcastFinder::error));
    // A proxy set for the whole application would otherwise apply to this socket too, while the
    // broadcasts are meant for the local network.
    m_socket->setProxy(QNetworkProxy::NoProxy);
}

BroadcastFinder::~BroadcastFinder() = default;

void BroadcastFinder::setDeviceName(const QString &deviceName)
{
    // Cut before the conversion: Latin-1 takes one byte per character, so the stored name never
    // exceeds MaxDeviceNameLength bytes.
    m_deviceName = deviceName.left(MaxDeviceNameLength).toLatin1();
}

bool BroadcastFinder::find(uint timeout)
{
    // These come on top of the request sent below: repeat() counts 3, 2, 1 and then leaves its
    // timer stopped, which makes four requests in all.
    m_repeatsLeft = 3;
    m_repeatTimer->start(m_repeatInterval);
    sendDatagrame();
    qCDebug(lcDiscovery) << "VProtocol WHOISHERE requested";
    m_searchDeadline = QDeadlineTimer(qint64(timeout));
    // Forgetting the earlier finds lets a new search report the same devices again.
    m_foundDevices.clear();
    // One millisecond longer than the deadline, so that the end is announced after it: 5000 gives
    // 5001. The sum is made in 64 bits because the largest uint would wrap to 0, and is capped
    // because the timer takes an int.
    m_endTimer->start(int(qMin<quint64>(quint64(timeout) + 1, quint64(INT_MAX))));
    return true;
}

void BroadcastFinder::repeat()
{
    sendDatagrame();
    --m_repeatsLeft;
    if (m_repeatsLeft > 0)
        m_repeatTimer->start(m_repeatInterval);
}

void BroadcastFinder::slotfindTimeout()
{
    Q_EMIT findTimeout();
}

void BroadcastFinder::error(QAbstractSocket::SocketError err)
{
    qCDebug(lcDiscovery) << QStringLiteral("Error %1").arg(int(err));
    Q_EMIT error(m_socket->errorString());
}

bool BroadcastFinder::sendDatagrame()
{
    if (m_socket->state() != QAbstractSocket::BoundState) {
        // Requests leave from the same port they are sent to, so an answer returned to the
        // sender's port arrives here. Sharing the address lets other sockets on this machine use
        // the port as well.
        if (!m_socket->bind(QHostAddress::AnyIPv4, Port,
                            QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint))
            return false;
    }

    char buffer[DatagramCapacity];
    VPacket packet;
    if (!packet.assign(buffer, sizeof buffer)) {
        qCDebug(lcDiscovery) << "VPacket assign with buffer failed";
        return false;
    }
    packet.setFunction(VPacket::FunctionWhoIsHere);
    packet.setStatus(VPacket::StatusRequest);
    if (packet.serialize() != VPacket::SerializeOk) {
        qCDebug(lcDiscovery) << "VPacket serialization failed";
        return false;
    }
    const QByteArray datagram(buffer, packet.totalLength());

    const QList<QHostAddress> targets = Ipv4::broadcastTargets();
    for (const QHostAddress &target : targets) {
        m_socket->writeDatagram(datagram, target, Port);
        qCDebug(lcDiscovery).noquote() << "Sent to" << target.toString();
    }
    return true;
}

void BroadcastFinder::processPendingDatagrams()
{
    // Datagrams after the search window stay unread, and none is answered.
    if (m_searchDeadline.hasExpired())
        return;

    // A receiver of founded may delete the finder.
    const QPointer<BroadcastFinder> guard(this);
    char buffer[DatagramCapacity];
    while (guard && m_socket->hasPendingDatagrams()) {
        QHostAddress sender;
        quint16 senderPort = 0;
        // Asked before reading, because readDatagram() drops whatever exceeds the buffer and its
        // result alone would not show that the datagram was cut.
        const qint64 pending = m_socket->pendingDatagramSize();
        const qint64 size = m_socket->readDatagram(buffer, sizeof buffer, &sender, &senderPort);
        if (size < 0 || pending > DatagramCapacity) {
            qCDebug(lcDiscovery) << "Recieved big data";
            continue;
        }
        qCDebug(lcDiscovery).noquote()
            << QStringLiteral("Recieved datagram from %1:%2 size %3").arg(sender.toString()).arg(senderPort).arg(size);
        qCDebug(lcDiscoveryLowLevel) << QByteArray(buffer, int(size)).toHex(' ');

        VPacket packet;
        if (!packet.assign(buffer, sizeof buffer)) {
            qCDebug(lcDiscovery) << "VPacket assign with buffer failed";
            continue;
        }
        // The received size matters: the buffer is reused, and behind a short datagram the bytes
        // of a longer earlier one may remain.
        if (packet.deserialize(int(size)) != VPacket::DeserializeOk) {
            qCDebug(lcDiscovery) << "VPacket deserialization failed";
            continue;
        }
        if (packet.function() != VPacket::FunctionWhoIsHere) {
            qCDebug(lcDiscovery).noquote() << QStringLiteral("VPacket functionID = %1 status %2")
                                                  .arg(packet.function())
                                                  .arg(packet.status() ? QStringLiteral("response")
                                                                       : QStringLiteral("request"));
            continue;
        }
        if (packet.status() == VPacket::StatusRequest) {
            // A broadcast can come back to the machine that sent it; without the address test the
            // finder would answer itself.
            if (!m_needAnswer || QNetworkInterface::allAddresses().contains(sender))
                continue;
            answerRequest(sender, senderPort, buffer);
        } else if (packet.status() == VPacket::StatusResponse) {
            takeResponse(sender, senderPort, packet);
        }
    }
}

// Builds the answer over the request in the caller's buffer, which must therefore have
// DatagramCapacity bytes and is not read as a request afterwards.
void BroadcastFinder::answerRequest(const QHostAddress &sender, quint16 senderPort, char *buffer)
{
    VPacket packet;
    packet.assign(buffer, DatagramCapacity);
    packet.setFunction(VPacket::FunctionWhoIsHere);
    packet.setStatus(VPacket::StatusResponse);
    // Name first, then id: takeResponse() extracts them in this order, so both have to change
    // together.
    if (!packet.addByteArray(m_deviceName.constData(), quint16(m_deviceName.size()))) {
        qCDebug(lcDiscovery) << "VPacket adding byte array(device name) failed";
        return;
    }
    if (!packet.addU32(m_deviceID)) {
        qCDebug(lcDiscovery) << "VPacket adding u32(device id) failed";
        return;
    }
    if (packet.serialize() != VPacket::SerializeOk) {
        qCDebug(lcDiscovery) << "VPacket serialization failed";
        return;
    }
    m_socket->writeDatagram(buffer, packet.totalLength(), sender, senderPort);
    qCDebug(lcDiscovery) << "VProtocol WHOISHERE responsed";
}

void BroadcastFinder::takeResponse(const QHostAddress &sender, quint16 senderPort, VPacket &packet)
{
    char name[NameCapacity];
    quint16 nameLength = 0;
    if (!packet.extractByteArray(name, sizeof name, &nameLength)) {
        qCDebug(lcDiscovery) << "VPacket extract byte array(device name) failed";
        return;
    }
    quint32 id = 0;
    if (!packet.extractU32(&id)) {
        qCDebug(lcDiscovery) << "VPacket extract u32 (device id) failed";
        return;
    }
    const QByteArray deviceName(name, nameLength);
    qCDebug(lcDiscovery).noquote()
        << QStringLiteral("Device name = %1 device id = %2").arg(QString::fromUtf8(deviceName)).arg(id);

    bool known = false;
    for (const Found &found : qAsConst(m_foundDevices)) {
        // The address alone decides, so the answers to repeated requests are dropped, even if they
        // carry another port or id.
        if (found.address == sender) {
            known = true;
            break;
        }
    }
    qCDebug(lcDiscovery).noquote() << QStringLiteral("Device id %1 isFind = %2").arg(id).arg(known ? 1 : 0);
    if (known)
        return;
    // Recorded before the signal, and nothing follows the signal: a receiver may delete the
    // finder, after which no member can be touched.
    m_foundDevices.append({ sender, senderPort, deviceName, id });
    Q_EMIT founded(sender, senderPort, deviceName, id);
}
