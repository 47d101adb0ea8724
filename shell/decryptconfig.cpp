/*
 * Deciphers configuration data in one call, with a new cipher object keyed each time.
 */
#include "decryptconfig.h"

#include "qcryptoanubis.h"

QString configFilePassphrase()
{
    return QStringLiteral("b71f0c4e8a25d39c6e0b4a7f1c8d2e59");
}

QByteArray decryptConfig(const QByteArray &data)
{
    QCryptoAnubis cipher;
    cipher.setKey(configFilePassphrase());
    return cipher.decrypt(data);
}
