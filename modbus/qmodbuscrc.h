#pragma once

#include <QByteArray>

// CRC-16/MODBUS (polynomial 0xA001 reflected, start 0xFFFF), as an RTU frame
// carries it low-order byte first.
quint16 qModbusCrc16(const char *data, qsizetype size);

inline quint16 qModbusCrc16(const QByteArray &data)
{
    return qModbusCrc16(data.constData(), data.size());
}
