#pragma once

// Internal helpers of the PDU types: the size rules shared by requests and
// responses, and the stream reader of both flavours.

#include "qmodbuspdu.h"

#include <QDataStream>
#include <QIODevice>

namespace QModbusPduRules {

inline int byteAt(const QModbusPdu &pdu, int index)
{
    const QByteArray data = pdu.data();
    return index < data.size() ? quint8(data.at(index)) : -1;
}

// The first data byte, unsigned, plus one; -1 until that byte is there.
inline int byteCountPlusOne(const QModbusPdu &pdu)
{
    const int count = byteAt(pdu, 0);
    return count < 0 ? -1 : count + 1;
}

// A fixed head of `offset` bytes whose last byte counts the bytes that follow.
inline int headPlusCount(const QModbusPdu &pdu, int offset)
{
    const int count = byteAt(pdu, offset);
    return count < 0 ? -1 : offset + 1 + count;
}

// Reads a PDU from a stream; the flavour decides the size rules. Only the code
// byte and the data bytes are consumed. On any failure the PDU ends empty.
template<typename Pdu>
QDataStream &readPdu(QDataStream &stream, Pdu &pdu, bool responseFlavour)
{
    pdu = Pdu();
    QIODevice *device = stream.device();
    if (!device || stream.atEnd() || stream.status() != QDataStream::Ok)
        return stream;

    quint8 code = 0;
    stream >> code;
    if (stream.status() != QDataStream::Ok)
        return stream;
    Pdu candidate;
    candidate.setReceivedCode(code);
    if (code == 0) {
        pdu = candidate;
        return stream;
    }

    const QByteArray lookahead = device->peek(QModbusPdu::MaximumDataSize);
    candidate.setData(lookahead);
    int size = Pdu::calculateDataSize(candidate);
    qint64 provisionalLength = lookahead.size();

    const bool meiRead = responseFlavour && code == QModbusPdu::EncapsulatedInterfaceTransport;
    if (meiRead && !lookahead.isEmpty() && quint8(lookahead.at(0)) == 0x0E) {
        // Device identification objects: the size grows with what is read.
        QByteArray data;
        while (size > 0 && size <= QModbusPdu::MaximumDataSize) {
            const int missing = size - int(data.size());
            if (missing <= 0)
                break;
            const QByteArray chunk = device->read(missing);
            if (chunk.size() != missing) {
                stream.setStatus(QDataStream::ReadCorruptData);
                return stream;
            }
            data += chunk;
            candidate.setData(data);
            const int grown = Pdu::calculateDataSize(candidate);
            if (grown <= size)
                break;
            size = grown;
        }
        if (stream.status() == QDataStream::Ok && size <= QModbusPdu::MaximumDataSize) {
            candidate.setData(data);
            pdu = candidate;
        }
        return stream;
    }

    // These carry data whose length no rule tells: the rest of the buffer is theirs.
    const bool diagnosticsEcho = code == QModbusPdu::Diagnostics && lookahead.size() >= 2
            && lookahead.at(0) == 0 && lookahead.at(1) == 0;
    if (meiRead || diagnosticsEcho) {
        provisionalLength = device->bytesAvailable();
        size = int(qMin<qint64>(provisionalLength, std::numeric_limits<int>::max()));
    }

    if (size < 0 || provisionalLength > QModbusPdu::MaximumDataSize)
        return stream;
    const QByteArray data = device->read(size);
    if (data.size() != size)
        return stream;
    candidate.setData(data);
    pdu = candidate;
    return stream;
}

} // namespace QModbusPduRules
