#pragma once

#include <QByteArray>

// qUncompress with a ceiling. A qCompress block declares its size in its first four bytes,
// but qUncompress trusts it only as a first guess and grows its buffer for as long as the
// stream goes on, so a small file from a device can ask for gigabytes. This one refuses a
// declared size above the limit and a stream that runs past what it declared.
enum class UncompressResult {
    Ok,
    // Not a qCompress block, a broken stream, or a stream longer than its declared size.
    Damaged,
    // The declared size is above the limit.
    TooLarge,
};

UncompressResult uncompressBounded(const QByteArray &compressed, qsizetype limit, QByteArray *text);
