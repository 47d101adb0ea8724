#pragma once

#include <QObject>

class QGuiApplication;

// Branding constants of this build (context property CUSTOMIZATION).
class Customization : public QObject
{
    Q_OBJECT
public:
    explicit Customization(QObject *parent = nullptr);

    Q_INVOKABLE QString startPage() const;
    Q_INVOKABLE QString applicationName() const;
    Q_INVOKABLE bool darkTheme() const;
    Q_INVOKABLE QString backgroundColor() const;
    Q_INVOKABLE QString getWebHelp() const;
    Q_INVOKABLE bool uploadOnlyUpdateFiles() const;
    Q_INVOKABLE QString prefix() const;

    // Fixes the identity the settings store is keyed by; call before anything reads settings.
    static void setupApplication(QGuiApplication *app);

    static QString organizationDomain();
};
