/*
 * Converts between the seven-byte big-endian MBAP header and its fields, and turns an address and
 * port into a URL to check before use; no state is kept, and readHeader() leaves judging protocol
 * and length to its caller.
 */
#include "qmodbustcp_p.h"

#include <cstring>

namespace QModbusTcp {

namespace {
quint16 wordAt(const char *bytes)
{
    // Without the quint8 casts, a signed char of 0xF6 would sign-extend and overwrite the high
    // byte; 0x01 0xF6 must give 0x01F6.
    return quint16(quint8(bytes[0]) << 8 | quint8(bytes[1]));
}

void putWord(char *bytes, quint16 word)
{
    bytes[0] = char(word >> 8);
    bytes[1] = char(word & 0xFF);
}
} // namespace

bool readHeader(const QByteArray &buffer, MbapHeader *header)
{
    if (buffer.size() < MbapHeaderSize)
        return false;
    // Read in place: a stream over the buffer would cost more than the frame.
    const char *bytes = buffer.constData();
    header->transactionId = wordAt(bytes);
    header->protocolId = wordAt(bytes + 2);
    header->length = wordAt(bytes + 4);
    header->unitId = quint8(bytes[6]);
    return true;
}

QByteArray wrapAdu(quint16 transactionId, quint16 protocolId, quint8 unitId, const QModbusPdu &pdu)
{
    const QByteArray data = pdu.data();
    QByteArray adu(MbapHeaderSize + 1 + data.size(), Qt::Uninitialized);
    char *bytes = adu.data();
    putWord(bytes, transactionId);
    putWord(bytes + 2, protocolId);
    // Counts the unit identifier and function code besides the data: 4 data bytes give 6, in a
    // 12-byte frame.
    putWord(bytes + 4, quint16(data.size() + 2));
    bytes[6] = char(unitId);
    bytes[7] = char(pdu.codeByte());
    if (!data.isEmpty())
        memcpy(bytes + 8, data.constData(), size_t(data.size()));
    return adu;
}

QUrl connectionUrl(const QString &address, int port)
{
    return QUrl::fromUserInput(address + QLatin1Char(':') + QString::number(port));
}

bool isUsable(const QUrl &url)
{
    // port() is -1 when the URL names none; port 0 passes.
    return url.isValid() && !url.host().isEmpty() && url.port() >= 0;
}

} // namespace QModbusTcp
