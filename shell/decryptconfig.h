#pragma once

#include <QByteArray>
#include <QString>

// Passphrase of the constructor configuration files (.cfg); the cipher key is its MD5.
QString configFilePassphrase();

// Deciphers the bytes of a configuration file. A damaged or foreign file gives bytes
// that do not parse; nothing is reported here.
QByteArray decryptConfig(const QByteArray &data);
