/*
 * Puts host addresses into text with Qt's QHostAddress and works out where a search is sent. The
 * functions share no state; hostText() leans on dotted().
 */
#include "ipv4.h"

#include <QNetworkInterface>

namespace Ipv4 {

QString dotted(const QHostAddress &address, const QString &other)
{
    bool ok = false;
    // `ok` turns true for an IPv4-mapped IPv6 address as well, while a plain IPv6 one leaves it
    // false and gives `other`.
    const quint32 ipv4 = address.toIPv4Address(&ok);
    return ok ? QHostAddress(ipv4).toString() : other;
}

QString hostText(const QString &address)
{
    const QHostAddress host(address);
    return dotted(host, host.toString());
}

QString withoutMappedPrefix(const QString &address)
{
    static const QLatin1String prefix("::ffff:");
    return address.startsWith(prefix) ? address.mid(prefix.size()) : address;
}

QList<QHostAddress> broadcastTargets()
{
    QList<QHostAddress> targets;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            const QHostAddress ip = entry.ip();
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isBroadcast()
                || ip.isMulticast())
                continue;
            // What the devices listen for.
            targets.append(QHostAddress(ip.toIPv4Address() | 0xFFu));
        }
    }
    // Two local addresses that differ just in the last byte give the same target twice; the list
    // keeps both.
    return targets;
}

} // namespace Ipv4
