/*
 * Unpacks a block in one inflate call, into a buffer sized from the block's own header once that
 * size has passed the limit.
 */
#include "boundeduncompress.h"

#include <QtEndian>

#include <limits>
#include <zlib.h>

UncompressResult uncompressBounded(const QByteArray &compressed, qsizetype limit, QByteArray *text)
{
    text->clear();
    if (compressed.size() < 4)
        return UncompressResult::Damaged;
    // Bytes 00 00 01 00 declare 256.
    const quint32 declared = qFromBigEndian<quint32>(compressed.constData());
    if (qint64(declared) > qint64(limit))
        return UncompressResult::TooLarge;
    const qsizetype streamSize = compressed.size() - 4;
    if (streamSize == 0)
        return declared == 0 ? UncompressResult::Ok : UncompressResult::Damaged;
    // zlib counts in uInt, and the buffer needs declared + 1 to fit.
    if (quint64(streamSize) > std::numeric_limits<uInt>::max() || declared >= std::numeric_limits<uInt>::max())
        return UncompressResult::Damaged;

    // One byte more than declared: a stream that fills it is longer than it said.
    QByteArray out(qsizetype(declared) + 1, Qt::Uninitialized);
    z_stream stream = {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(compressed.constData() + 4));
    stream.avail_in = uInt(streamSize);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (inflateInit(&stream) != Z_OK)
        return UncompressResult::Damaged;
    // Z_FINISH yields Z_STREAM_END only if the whole stream fitted. With 10 declared, an 11-byte
    // stream fills the buffer and is rejected by the second test.
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    if (result != Z_STREAM_END || produced > declared)
        return UncompressResult::Damaged;
    // A stream shorter than declared is accepted.
    out.resize(qsizetype(produced));
    *text = out;
    return UncompressResult::Ok;
}
