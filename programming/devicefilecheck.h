#pragma once

#include <QByteArray>
#include <QString>

// What a device file read may hold, and the check of what it holds. The DUI descriptions seen
// so far, pictures included, are a few hundred kilobytes packed and a few megabytes unpacked;
// the limits leave room for far larger ones and still keep a hostile device from filling
// the memory.
namespace DeviceFile {

constexpr qint64 sizeLimit = 16 * 1024 * 1024;
constexpr qsizetype textLimit = 32 * 1024 * 1024;

// An error text when content does not match the digest the device gave, or does not unpack
// within textLimit; else an empty text, with the unpacked content in *text.
QString check(const QString &name, const QByteArray &content, const QByteArray &digest, QByteArray *text);

} // namespace DeviceFile
