/*
 * Loops until the file has taken all bytes, moving past each partial write; empty input is only
 * flushed.
 */
#include "wholewrite.h"

#include <QFileDevice>

bool writeWhole(QFileDevice &file, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return file.flush() || file.flush();
}
