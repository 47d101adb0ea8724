#include "heldports.h"

#include <QFileInfo>
#include <QHash>

namespace HeldPorts {

namespace {

// One name for one port however it was given: "ttyUSB0" and "/dev/ttyUSB0", a link to it,
// "COM3" and "\\.\com3".
QString canonical(const QString &port)
{
#ifdef Q_OS_WIN
    QString name = port.startsWith(QLatin1String("\\\\.\\")) ? port.mid(4) : port;
    return name.toUpper();
#else
    const QString path = port.startsWith(QLatin1Char('/')) ? port : QStringLiteral("/dev/") + port;
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
#endif
}

// The GUI thread alone opens ports.
QHash<const void *, QString> &held()
{
    static QHash<const void *, QString> ports;
    return ports;
}

} // namespace

void hold(const void *owner, const QString &port)
{
    held().insert(owner, canonical(port));
}

void release(const void *owner)
{
    held().remove(owner);
}

bool heldHere(const QString &port)
{
    const QString name = canonical(port);
    for (const QString &open : std::as_const(held())) {
        if (open == name)
            return true;
    }
    return false;
}

} // namespace HeldPorts
