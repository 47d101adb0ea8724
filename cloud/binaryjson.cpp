#include "binaryjson.h"

#include <QtCore5Compat/QBinaryJson>
#include <QtEndian>

namespace Orvix {

namespace {
constexpr qint64 HeaderSize = 8; // "qbjs", version
constexpr qint64 BaseSize = 12;  // size, is_object and length, table offset
constexpr qint64 EntryValueSize = 4;
// Cloud documents nest a few levels; a damaged one could nest deep enough to exhaust
// the stack of the converter, which recurses as this check does.
constexpr int MaxDepth = 64;

enum ValueType { Null = 0, Bool = 1, Double = 2, String = 3, Array = 4, Object = 5 };

class Checker
{
public:
    explicit Checker(const QByteArray &data)
        : m_data(reinterpret_cast<const uchar *>(data.constData())), m_size(data.size())
    {
    }

    bool document() const
    {
        if (m_size < HeaderSize + BaseSize)
            return false;
        if (u32(0) != 0x736a6271u || u32(4) != 1u) // "qbjs", version 1
            return false;
        return base(HeaderSize, m_size - HeaderSize, -1, 0);
    }

private:
    quint32 u32(qint64 at) const { return qFromLittleEndian<quint32>(m_data + at); }
    quint16 u16(qint64 at) const { return qFromLittleEndian<quint16>(m_data + at); }

    // A container at absolute position at, with room bytes it may use; wantObject -1
    // takes either kind (the root).
    bool base(qint64 at, qint64 room, int wantObject, int depth) const
    {
        if (depth > MaxDepth || room < BaseSize || at + room > m_size)
            return false;
        const qint64 size = u32(at);
        if (size < BaseSize || size > room)
            return false;
        const quint32 bits = u32(at + 4);
        const bool isObject = bits & 1u;
        const qint64 length = bits >> 1;
        const qint64 tableOffset = u32(at + 8);
        if (wantObject >= 0 && isObject != bool(wantObject))
            return false;
        if (length > 0 && tableOffset < BaseSize)
            return false;
        if (tableOffset + 4 * length > size)
            return false;
        for (qint64 i = 0; i < length; ++i) {
            const qint64 slot = at + tableOffset + 4 * i;
            if (isObject) {
                if (!entry(at, tableOffset, u32(slot), depth))
                    return false;
            } else if (!value(at, tableOffset, u32(slot), depth)) {
                return false;
            }
        }
        return true;
    }

    // An object's entry: its value, then its key, all before the table.
    bool entry(qint64 at, qint64 tableOffset, qint64 offset, int depth) const
    {
        if (offset < BaseSize || offset + EntryValueSize + 2 > tableOffset)
            return false;
        const quint32 raw = u32(at + offset);
        const qint64 key = offset + EntryValueSize;
        const bool latinKey = raw & (1u << 4);
        if (latinKey) {
            if (key + 2 + u16(at + key) > tableOffset)
                return false;
        } else if (key + 4 > tableOffset || key + 4 + 2 * qint64(u32(at + key)) > tableOffset) {
            return false;
        }
        return value(at, tableOffset, raw, depth);
    }

    // A value's data lies in its container, between the header and the table.
    bool value(qint64 at, qint64 tableOffset, quint32 raw, int depth) const
    {
        const int type = int(raw & 7u);
        const bool inlineOrLatin = raw & (1u << 3);
        const qint64 offset = raw >> 5;
        switch (type) {
        case Null:
        case Bool:
            return true;
        case Double:
            return inlineOrLatin || (offset >= BaseSize && offset + 8 <= tableOffset);
        case String:
            if (offset < BaseSize)
                return false;
            if (inlineOrLatin)
                return offset + 2 <= tableOffset && offset + 2 + u16(at + offset) <= tableOffset;
            return offset + 4 <= tableOffset && offset + 4 + 2 * qint64(u32(at + offset)) <= tableOffset;
        case Array:
        case Object:
            if (offset < BaseSize || offset + BaseSize > tableOffset)
                return false;
            return base(at + offset, tableOffset - offset, type == Object, depth + 1);
        default:
            return false;
        }
    }

    const uchar *m_data;
    qint64 m_size;
};
} // namespace

bool isSoundBinaryJson(const QByteArray &data)
{
    return Checker(data).document();
}

QJsonDocument binaryJsonDocument(const QByteArray &data)
{
    if (!isSoundBinaryJson(data))
        return QJsonDocument();
    return QBinaryJson::fromBinaryData(data, QBinaryJson::Validate);
}

} // namespace Orvix
