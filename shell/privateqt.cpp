/*
 * Compares the Qt version in use with the one compiled in, as exact strings, and words a fallback
 * reason only when they differ, so even another patch release counts as different.
 */
#include "privateqt.h"

#include "shelllogging.h"

#include <QMutex>
#include <QSet>

namespace PrivateQt {

QString versionInUse()
{
    const QString seen = qEnvironmentVariable("QUORVEL_QT_IN_USE");
    return seen.isEmpty() ? QString::fromLatin1(qVersion()) : seen;
}

bool inUseIsBuilt()
{
    return versionInUse() == QLatin1String(QT_VERSION_STR);
}

QString whyNotInUse()
{
    if (inUseIsBuilt())
        return QString();
    return QStringLiteral("it runs on Qt %1, and was built against Qt %2")
            .arg(versionInUse(), QLatin1String(QT_VERSION_STR));
}

void tellFallback(const QString &use, const QString &why)
{
    static QBasicMutex mutex;
    static QSet<QString> told;
    // The lock covers look-up and insertion together, so two threads reporting the same use log it
    // once.
    QMutexLocker locker(&mutex);
    if (told.contains(use))
        return;
    told.insert(use);
    qCWarning(lcShell).noquote() << QStringLiteral("%1: %2").arg(use, why);
}

} // namespace PrivateQt
