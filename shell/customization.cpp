/*
 * Supplies fixed branding values to the pages and gives the application its icon and identity at
 * startup.
 */
#include "customization.h"

#include <QGuiApplication>
#include <QIcon>

Customization::Customization(QObject *parent) : QObject(parent) { }

QString Customization::startPage() const { return QStringLiteral("qrc:/Home.qml"); }
QString Customization::applicationName() const { return QStringLiteral("Quorvel"); }
bool Customization::darkTheme() const { return true; }
QString Customization::backgroundColor() const { return QString(); }
QString Customization::getWebHelp() const
{
    return QStringLiteral("https://files.brantel.example/quorvel/doc/index.html");
}
bool Customization::uploadOnlyUpdateFiles() const { return false; }
QString Customization::prefix() const { return QStringLiteral("brantel"); }

QString Customization::organizationDomain() { return QStringLiteral("brantel.example"); }

void Customization::setupApplication(QGuiApplication *app)
{
    // QIcon reads resource paths, not "qrc:" URLs.
    app->setWindowIcon(QIcon(QStringLiteral(":/mainframe.ico")));
    // A QSettings made without arguments, as in BuidInfo, finds its store by these names, or by
    // the domain on Apple systems. Changing them makes settings saved earlier, such as the
    // language, seem lost.
    QCoreApplication::setOrganizationName(QStringLiteral("Brantel"));
    QCoreApplication::setOrganizationDomain(organizationDomain());
    QCoreApplication::setApplicationName(QStringLiteral("quorvel"));
}
