#include "qmodbustcp_p.h"

#include <QDataStream>
#include <QIODevice>

namespace QModbusTcp {

bool readHeader(const QByteArray &buffer, MbapHeader *header)
{
    if (buffer.size() < MbapHeaderSize)
        return false;
    QDataStream input(buffer);
    input >> header->transactionId >> header->protocolId >> header->length >> header->unitId;
    return true;
}

QByteArray wrapAdu(quint16 transactionId, quint16 protocolId, quint8 unitId, const QModbusPdu &pdu)
{
    QByteArray adu;
    adu.reserve(MbapHeaderSize + pdu.size());
    QDataStream output(&adu, QIODevice::WriteOnly);
    output << transactionId << protocolId << quint16(pdu.dataSize() + 2) << unitId << pdu;
    return adu;
}

QUrl connectionUrl(const QString &address, int port)
{
    return QUrl::fromUserInput(address + QLatin1Char(':') + QString::number(port));
}

bool isUsable(const QUrl &url)
{
    return url.isValid() && !url.host().isEmpty() && url.port() >= 0;
}

} // namespace QModbusTcp
