#pragma once

#include <QSettings>
#include <QString>

#include <memory>

// The machine-wide INI settings that every user of the computer shares. On Windows they
// are Qt's system scope, under ProgramData. Elsewhere the system scope is pointed at a
// machine-wide folder every user can write, which tests redirect.
class SystemSettings
{
public:
    static std::unique_ptr<QSettings> open(const QString &organization,
                                           const QString &application = QString());

    // The folder the INI files live in; empty keeps the platform's own.
    static void setDirectory(const QString &dir);
    static QString directory();
};
