#pragma once

#include <QByteArray>

class QFileDevice;

// Writes all of bytes and flushes them. On false the file's errorString() tells why:
// a short write (a full disk) sets no reason of its own, so the rest is tried once more
// to get the system's.
bool writeWhole(QFileDevice &file, const QByteArray &bytes);
