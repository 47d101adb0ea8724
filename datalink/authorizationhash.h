#pragma once

#include <QByteArray>
#include <QString>

// The answer to a controller's login challenge: the MD5 digest of the challenge and the
// transport password, each as 4 bytes little-endian, followed by the user name. Shared by
// the data link's login and the programming steps, which both sit above this library.
QByteArray authorizationHash(quint32 transportPassword, quint32 challenge, const QString &userName);
