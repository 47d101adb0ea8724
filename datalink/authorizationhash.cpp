#include "authorizationhash.h"

#include "datalinklogging.h"

#include <QCryptographicHash>
#include <QtEndian>

QByteArray authorizationHash(quint32 transportPassword, quint32 challenge, const QString &userName)
{
    QByteArray input(8, '\0');
    qToLittleEndian(challenge, input.data());
    qToLittleEndian(transportPassword, input.data() + 4);
    input.append(userName.toUtf8());
    const QByteArray digest = QCryptographicHash::hash(input, QCryptographicHash::Md5);
    // Password, challenge and whole digest stay out of the log: with the challenge from
    // the wire, the digest gives the password away to a brute-force search.
    qCDebug(lcDataLink).noquote() << QStringLiteral("authorizationHash: answer for %1, digest %2…")
                                             .arg(userName, QString::fromLatin1(digest.left(2).toHex()));
    return digest;
}
