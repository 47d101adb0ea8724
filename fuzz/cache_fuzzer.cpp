// Feeds arbitrary bytes to the cloud cache as a cache file, as a damaged disk or a
// planted file would give them: the whole read, the meta record alone, and the content
// parsed as a resource parses its binary JSON. Sizes and offsets near 0xFFFFFFFF must
// not reach Qt's binary JSON reader.

#include "binaryjson.h"
#include "cachemanager.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString path = dir.filePath(QStringLiteral("cache"));
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return 0;
    }

    Orvix::CacheManager cache;
    const Orvix::TReadResult read = cache.read(path);
    cache.readMetaInfo(path);
    Orvix::binaryJsonDocument(read.data);
    // Cloud content reaches the reader without the cache's framing too.
    Orvix::binaryJsonDocument(bytes);
    return 0;
}
