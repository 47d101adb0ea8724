#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

// IPv4 addresses as the search and the device requests handle them: a network device
// may be named by its IPv4 address written as an IPv4-mapped IPv6 one
// ("::ffff:192.0.2.1"), and the devices listen for a search on each local network's
// address ending in 255.
namespace Ipv4 {

// An IPv4 address, or the IPv4 part of an IPv4-mapped IPv6 one, in dotted form;
// `other` for any other address.
QString dotted(const QHostAddress &address, const QString &other = QString());

// The text read as a host address and written back, fit for a URL's host: an
// IPv4-mapped address in dotted form, which a URL could not carry otherwise; any
// other as the host address type writes it (empty for text that is no address).
QString hostText(const QString &address);

// "::ffff:192.0.2.1" -> "192.0.2.1"; any other text is left as it is.
QString withoutMappedPrefix(const QString &address);

// Where a search asks: each local IPv4 address (loopback, broadcast and multicast
// aside) with its last byte set to 255, whatever the netmask.
QList<QHostAddress> broadcastTargets();

} // namespace Ipv4
