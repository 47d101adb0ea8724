/*
 * Opens system-scope INI settings, with a folder given to setDirectory() taking precedence over
 * the platform's own. The override is a function-local static, so it holds for the whole process.
 */
#include "systemsettings.h"

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}

QString platformDir()
{
#ifdef Q_OS_WIN
    return QString();
#else
    // /etc/xdg, Qt's default here, is writable by root alone.
    return QStringLiteral("/var/tmp/quorvel");
#endif
}
} // namespace

std::unique_ptr<QSettings> SystemSettings::open(const QString &organization, const QString &application)
{
    const QString dir = directory();
    // Qt applies setPath only to QSettings objects created afterwards, so this comes before the
    // constructor.
    if (!dir.isEmpty())
        QSettings::setPath(QSettings::IniFormat, QSettings::SystemScope, dir);
    return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::SystemScope, organization,
                                       application);
}

void SystemSettings::setDirectory(const QString &dir)
{
    overrideDir() = dir;
}

QString SystemSettings::directory()
{
    return overrideDir().isEmpty() ? platformDir() : overrideDir();
}
