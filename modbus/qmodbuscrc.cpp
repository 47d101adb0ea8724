/*
 * Computes the checksum a byte at a time from a table built at compile time.
 */
#include "qmodbuscrc.h"

#include <array>

namespace {
// Entry i is byte i after eight shift steps; entry 1 is 0xC0C1.
constexpr std::array<quint16, 256> makeTable()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = quint16(i);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 1) ? quint16((crc >> 1) ^ 0xA001) : quint16(crc >> 1);
        table[size_t(i)] = crc;
    }
    return table;
}
constexpr std::array<quint16, 256> crcTable = makeTable();
} // namespace

quint16 qModbusCrc16(const char *data, qsizetype size)
{
    // Also the result for empty data.
    quint16 crc = 0xFFFF;
    for (qsizetype i = 0; i < size; ++i)
        crc = quint16((crc >> 8) ^ crcTable[(crc ^ quint8(data[i])) & 0xFF]);
    return crc;
}
