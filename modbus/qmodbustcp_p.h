#pragma once

// What the TCP client and server share: the MBAP header in front of a PDU and
// the address a device's network parameters name.

#include "qmodbuspdu.h"

#include <QByteArray>
#include <QUrl>

namespace QModbusTcp {

// Transaction and protocol identifiers, length and unit identifier.
constexpr int MbapHeaderSize = 7;

struct MbapHeader
{
    quint16 transactionId = 0;
    quint16 protocolId = 0;
    quint16 length = 0; // bytes after the length field: unit identifier and PDU
    quint8 unitId = 0;
};

// The header at the start of the buffer; false while fewer than 7 bytes are there.
bool readHeader(const QByteArray &buffer, MbapHeader *header);

// The header, with the length of this PDU, followed by the PDU.
QByteArray wrapAdu(quint16 transactionId, quint16 protocolId, quint8 unitId, const QModbusPdu &pdu);

// The network address and port read as a user would enter them.
QUrl connectionUrl(const QString &address, int port);
// A URL without host or port would reach somewhere the user did not ask for.
bool isUsable(const QUrl &url);

} // namespace QModbusTcp
