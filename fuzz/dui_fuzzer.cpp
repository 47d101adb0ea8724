// Feeds a device's answers to the read of its DUI description, as a hostile controller on the
// line would give them: the blocks of the digest file and of the content, the check of the
// content against the digest, the bounded unpacking, and the description the device object
// parses from it, with its HMI entries and screens opened.
//
// Input: a sequence of answers, each a 2-byte big-endian length and that many bytes of the
// 0x64 answer's data (sub-function, length word, handle, the block).

#include "devicefilecheck.h"
#include "device.h"
#include "mbfileread.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QJsonObject>
#include <QtEndian>

#include <cstddef>
#include <cstdint>

namespace {

// Enough entries and screens to reach every branch; a hostile description may hold thousands.
const int entryLimit = 8;
const int screenLimit = 8;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString name = QStringLiteral("res/ui.json");
    MBFileRead read(nullptr, nullptr, name);
    read.setSizeLimit(DeviceFile::sizeLimit);
    QByteArray digest;
    QObject::connect(&read, &MBFileRead::hashMd5Ready, [&digest](const QByteArray &hash, bool *) { digest = hash; });

    bool failed = false;
    size_t at = 0;
    while (at + 2 <= size) {
        // The read stops asking once it has the last block.
        if (!read.request().isValid())
            break;
        const size_t length = qFromBigEndian<quint16>(data + at);
        at += 2;
        if (length > size - at)
            break;
        const QByteArray answer(reinterpret_cast<const char *>(data + at), qsizetype(length));
        at += length;
        if (!read.processReply(answer)) {
            failed = true;
            break;
        }
    }
    if (failed || read.request().isValid() || digest.isEmpty())
        return 0;

    const QByteArray content = read.data();
    QByteArray text;
    DeviceFile::check(name, content, digest, &text);
    // A cache entry holds content that matched its digest: from here on, what a device whose
    // digest is right can make the program parse.
    if (!DeviceFile::check(name, content, QCryptographicHash::hash(content, QCryptographicHash::Md5), &text).isEmpty())
        return 0;

    {
        Device device;
        device.setDUIProject(text);
        const QJsonObject entries = device.solution().value(QLatin1String("hmi")).toObject();
        int entryCount = 0;
        for (auto entry = entries.constBegin(); entry != entries.constEnd() && entryCount < entryLimit; ++entry, ++entryCount) {
            bool number = false;
            const int index = entry.key().toInt(&number);
            if (!number)
                continue;
            device.writeHmiIndex(index);
            const QJsonObject screens =
                    entry.value().toObject().value(QLatin1String("ui")).toObject().value(QLatin1String("screens")).toObject();
            int screenCount = 0;
            for (auto screen = screens.constBegin(); screen != screens.constEnd() && screenCount < screenLimit;
                 ++screen, ++screenCount)
                device.openHMIScreen(screen.key());
            device.hmiTrigger(QStringLiteral("expressions/1"));
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
