#pragma once

#include <QString>

class QNetworkAccessManager;

// Base address of the cloud service: https and the host, no port, no path.
QString defaultCloudServerUrl();

// Passphrase of the project and update files.
QString updateFilePassphrase();

// The network access manager shared by the device objects' HTTP requests. Made on
// first use once the application exists, and destroyed while the application is
// being destroyed, never after it. Null without an application.
QNetworkAccessManager *sharedNetworkAccessManager();
