#pragma once

#include <QtGlobal>

// Codec of the VProtocol discovery datagram, working in a caller's buffer.
// Header (little-endian): total length, header length (8), function, status,
// reserved; then, only when elements follow, their count and the elements.
class VPacket
{
public:
    static constexpr quint16 MinCapacity = 256;
    static constexpr quint16 HeaderLength = 8;
    static constexpr quint8 TagByteArray = 0x0A;
    static constexpr quint8 TagU32 = 0x04;
    static constexpr quint8 FunctionWhoIsHere = 0;
    static constexpr quint8 StatusRequest = 0;
    static constexpr quint8 StatusResponse = 1;

    enum DeserializeResult {
        DeserializeOk = 0,
        DatagramTooLong = 1,   // longer than the capacity
        DatagramTooShort = 2,  // shorter than the header or than its total length
        BadHeader = 3,         // total length below the header length
    };

    enum SerializeResult {
        SerializeOk = 0,
        TooLongForBuffer = 1,
    };

    VPacket();

    // Attaches a buffer of at least MinCapacity bytes and resets the packet.
    bool assign(char *buffer, int capacity);
    void reset();

    int deserialize(int datagramLength);
    int serialize();

    bool addByteArray(const char *bytes, quint16 length);
    bool addU32(quint32 value);

    // Copies at most destinationCapacity bytes of the element's value; a longer value
    // is cut there. The cursor moves past the whole element either way.
    bool extractByteArray(char *destination, quint16 destinationCapacity, quint16 *length);
    bool extractU32(quint32 *value);

    quint16 capacity() const { return m_capacity; }
    quint16 datagramLength() const { return m_datagramLength; }
    quint16 totalLength() const { return m_totalLength; }
    quint16 headerLength() const { return m_headerLength; }
    quint8 function() const { return m_function; }
    quint8 status() const { return m_status; }
    quint16 reserved() const { return m_reserved; }
    quint16 elementCount() const { return m_elementCount; }
    quint16 elementAreaLength() const { return m_elementAreaLength; }

    void setFunction(quint8 function) { m_function = function; }
    void setStatus(quint8 status) { m_status = status; }

private:
    static constexpr int ElementAreaStart = 10;

    bool appendElement(quint8 tag, const char *value, quint16 valueLength, bool withLength);
    quint16 readU16(int offset) const;
    void writeU16(int offset, quint16 value);

    char *m_buffer = nullptr;
    quint16 m_capacity = 0;
    quint16 m_datagramLength = 0;
    quint16 m_totalLength = HeaderLength;
    quint16 m_headerLength = HeaderLength;
    quint8 m_function = 0xFF;
    quint8 m_status = 0xFF;
    quint16 m_reserved = 0;
    quint16 m_elementCount = 0;
    quint16 m_elementAreaLength = 0;
    quint16 m_cursor = 0; // offset into the element area
};
