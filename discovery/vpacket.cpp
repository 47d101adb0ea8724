/*
 * Builds and parses a little-endian datagram in place, in a buffer the caller attaches with
 * assign() and keeps alive. To send, the add methods write elements straight into the buffer, and
 * serialize() then fills in the header before them. To receive, the caller puts the datagram in
 * the buffer, deserialize() checks and loads the header, and the extract methods walk the elements
 * in order through a shared cursor.
 */
#include "vpacket.h"

#include <cstring>

VPacket::VPacket() = default;

bool VPacket::assign(char *buffer, int capacity)
{
    // A refused buffer leaves the earlier one and its packet state in place.
    if (!buffer || capacity < MinCapacity)
        return false;
    m_buffer = buffer;
    // The length fields are 16 bits wide, so more room than that is never used.
    m_capacity = quint16(qMin(capacity, 0xFFFF));
    reset();
    return true;
}

void VPacket::reset()
{
    // The buffer's bytes and capacity stay; only the packet state starts over, as an 8-byte packet
    // without elements.
    m_datagramLength = 0;
    m_totalLength = HeaderLength;
    m_headerLength = HeaderLength;
    m_function = 0xFF;
    m_status = 0xFF;
    m_reserved = 0;
    m_elementCount = 0;
    m_elementAreaLength = 0;
    m_cursor = 0;
}

quint16 VPacket::readU16(int offset) const
{
    // Plain char may be signed, so a byte such as 0x80 would sign-extend and spoil the high half.
    // Bounds are the caller's duty.
    const auto *b = reinterpret_cast<const uchar *>(m_buffer + offset);
    return quint16(b[0] | (b[1] << 8));
}

void VPacket::writeU16(int offset, quint16 value)
{
    m_buffer[offset] = char(value & 0xFF);
    m_buffer[offset + 1] = char(value >> 8);
}

int VPacket::deserialize(int datagramLength)
{
    if (!m_buffer || datagramLength > m_capacity)
        return DatagramTooLong;
    if (datagramLength < HeaderLength)
        return DatagramTooShort;

    const quint16 total = readU16(0);
    const quint16 header = readU16(2);
    if (datagramLength < total)
        return DatagramTooShort;
    // A header shorter than 8 would put the element area past the datagram's end.
    if (total < header || header < HeaderLength)
        return BadHeader;

    // Reached only after the length checks, so a rejected datagram leaves the previous fields and
    // cursor unchanged.
    reset();
    m_datagramLength = quint16(datagramLength);
    m_totalLength = total;
    m_headerLength = header;
    m_function = quint8(m_buffer[4]);
    m_status = quint8(m_buffer[5]);
    m_reserved = readU16(6);
    // The count needs two bytes after the header. With total 20 and header 8 the area is 10 bytes;
    // with header 12 it is 6.
    if (total - header >= 2) {
        m_elementCount = readU16(8);
        // Elements start right after the count, whatever the header claims; the
        // area never reaches past the total length.
        m_elementAreaLength = quint16(qMax(0, int(total) - ElementAreaStart - (header - HeaderLength)));
    }
    return DeserializeOk;
}

int VPacket::serialize()
{
    if (!m_buffer || m_totalLength > m_capacity)
        return TooLongForBuffer;
    // Elements already lie in the buffer from offset 10, so only the header and count are written;
    // totalLength() gives the size to send.
    writeU16(0, m_totalLength);
    writeU16(2, m_headerLength);
    m_buffer[4] = char(m_function);
    m_buffer[5] = char(m_status);
    writeU16(6, m_reserved);
    if (m_elementCount > 0)
        writeU16(8, m_elementCount);
    return SerializeOk;
}

bool VPacket::appendElement(quint8 tag, const char *value, quint16 valueLength, bool withLength)
{
    // The total computed below matches the end of the elements only for an 8-byte header.
    if (!m_buffer || m_headerLength != HeaderLength)
        return false;
    // Summed as int, so a large value cannot wrap past the capacity check. A first U32 takes 5
    // bytes, making the total 15.
    const int elementLength = 1 + (withLength ? 2 : 0) + valueLength;
    const int end = ElementAreaStart + m_elementAreaLength + elementLength;
    if (end > m_capacity || m_elementCount == 0xFFFF)
        return false;

    int at = ElementAreaStart + m_elementAreaLength;
    m_buffer[at++] = char(tag);
    if (withLength) {
        writeU16(at, valueLength);
        at += 2;
    }
    if (valueLength > 0)
        std::memcpy(m_buffer + at, value, valueLength);

    m_elementAreaLength = quint16(m_elementAreaLength + elementLength);
    ++m_elementCount;
    m_totalLength = quint16(m_headerLength + 2 + m_elementAreaLength);
    return true;
}

bool VPacket::addByteArray(const char *bytes, quint16 length)
{
    if (length > 0 && !bytes)
        return false;
    return appendElement(TagByteArray, bytes, length, true);
}

bool VPacket::addU32(quint32 value)
{
    const char bytes[4] = { char(value & 0xFF), char((value >> 8) & 0xFF), char((value >> 16) & 0xFF),
                            char((value >> 24) & 0xFF) };
    return appendElement(TagU32, bytes, 4, false);
}

bool VPacket::extractByteArray(char *destination, quint16 destinationCapacity, quint16 *length)
{
    if (!m_buffer)
        return false;
    const int start = ElementAreaStart + m_cursor;
    const int areaEnd = ElementAreaStart + m_elementAreaLength;
    if (start + 3 > areaEnd || quint8(m_buffer[start]) != TagByteArray)
        return false;
    const quint16 valueLength = readU16(start + 1);
    if (start + 3 + valueLength > areaEnd)
        return false;

    // A 10-byte value read into 4 bytes stores 4 in *length, yet the cursor advances 13.
    const quint16 copied = qMin(valueLength, destinationCapacity);
    if (copied > 0) {
        if (!destination)
            return false;
        std::memcpy(destination, m_buffer + start + 3, copied);
    }
    if (length)
        *length = copied;
    m_cursor = quint16(m_cursor + 3 + valueLength);
    return true;
}

bool VPacket::extractU32(quint32 *value)
{
    if (!m_buffer)
        return false;
    const int start = ElementAreaStart + m_cursor;
    const int areaEnd = ElementAreaStart + m_elementAreaLength;
    // A wrong tag or too few bytes leaves the cursor in place, so the caller can try the other
    // type.
    if (start + 5 > areaEnd || quint8(m_buffer[start]) != TagU32)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(m_buffer + start + 1);
    if (value)
        *value = quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24);
    m_cursor = quint16(m_cursor + 5);
    return true;
}
