/*
 * Checks a file read from a device in two steps, first its digest and then its unpacking, and
 * gives the first failure as a translated text.
 */
#include "devicefilecheck.h"

#include "boundeduncompress.h"

#include <QCoreApplication>
#include <QCryptographicHash>

QString DeviceFile::check(const QString &name, const QByteArray &content, const QByteArray &digest, QByteArray *text)
{
    // The digest covers the packed bytes and is compared in raw form, 16 bytes, not as hexadecimal
    // text.
    if (QCryptographicHash::hash(content, QCryptographicHash::Md5) != digest)
        return QCoreApplication::translate("LoadProjectCtrl", "Содержимое файла %1 не совпадает с его контрольной суммой")
                .arg(name);
    // The text limit bounds the unpacked size, whatever the packed size is.
    switch (uncompressBounded(content, textLimit, text)) {
    case UncompressResult::Ok:
        return QString();
    case UncompressResult::TooLarge:
        return QCoreApplication::translate("LoadProjectCtrl", "Файл %1 после распаковки превышает допустимый размер")
                .arg(name);
    case UncompressResult::Damaged:
        break;
    }
    return QCoreApplication::translate("LoadProjectCtrl", "Файл %1 повреждён: его не удалось распаковать").arg(name);
}
