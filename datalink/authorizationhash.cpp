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
    qCDebug(lcDataLink).noquote() << QStringLiteral("authorizationHash: password %1 challenge %2 digest %3")
                                             .arg(transportPassword, 8, 16, QLatin1Char('0'))
                                             .arg(challenge, 8, 16, QLatin1Char('0'))
                                             .arg(QString::fromLatin1(digest.toHex()));
    return digest;
}
