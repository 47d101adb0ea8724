/*
 * Supplies two fixed texts and one lazily made network access manager, held by a QPointer that
 * turns null when the object is deleted.
 */
#include "processglobals.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QPointer>

namespace {
QPointer<QNetworkAccessManager> g_sharedNam;

void destroySharedNam()
{
    delete g_sharedNam.data();
}
} // namespace

QString defaultCloudServerUrl()
{
    return QStringLiteral("https://cloud.brantel.example");
}

QString updateFilePassphrase()
{
    return QStringLiteral("5b0c7e2a91d84f36c0a7e5b2d9146f08");
}

QNetworkAccessManager *sharedNetworkAccessManager()
{
    if (!g_sharedNam) {
        // Without an application no post routine could be relied on to delete the manager, so none
        // is made.
        if (!QCoreApplication::instance())
            return nullptr;
        g_sharedNam = new QNetworkAccessManager;
        // Post routines run from the application's destructor.
        qAddPostRoutine(destroySharedNam);
    }
    return g_sharedNam.data();
}
