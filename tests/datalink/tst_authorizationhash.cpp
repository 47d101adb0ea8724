/*
 * Compares authorizationHash() with an MD5 that a Python child process works out from the same
 * password, challenge and user, then checks that its debug line shows neither the inputs nor the
 * digest beyond a short prefix.
 */
#include "authorizationhash.h"
#include "messagecapture.h"
#include "transportharness.h"

#include <QTest>

using TransportTest::pythonLoginDigest;


class tst_AuthorizationHash : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void digest_data();
    void digest();
    void diagnostics();
};

void tst_AuthorizationHash::digest_data()
{
    QTest::addColumn<quint32>("password");
    QTest::addColumn<quint32>("challenge");
    QTest::addColumn<QString>("user");

    QTest::newRow("zero") << 0u << 0u << "admin";
    // Python packs the challenge before the password, both little-endian: 0x12345678 goes in as 78
    // 56 34 12, so a swapped byte order or field order changes the digest.
    QTest::newRow("known challenge") << 123456u << 0x12345678u << "admin";
    QTest::newRow("all bits") << 0xFFFFFFFFu << 0x89ABCDEFu << "admin";
    QTest::newRow("no user") << 1u << 2u << "";
}

void tst_AuthorizationHash::digest()
{
    QFETCH(quint32, password);
    QFETCH(quint32, challenge);
    QFETCH(QString, user);

    const QByteArray expected = pythonLoginDigest(password, challenge, user);
    // The helper returns an empty array when Python fails; the size of an MD5 tells that apart
    // from a wrong hash.
    QCOMPARE(expected.size(), 16);
    QCOMPARE(authorizationHash(password, challenge, user), expected);
}

void tst_AuthorizationHash::diagnostics()
{
    // The line names what was done, never the password, the challenge or the digest.
    MessageCapture capture;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
            "^authorizationHash: answer for admin, digest [0-9a-f]{4}…$")));
    const QByteArray digest = authorizationHash(123456u, 0x12345678u, QStringLiteral("admin"));
    // 0001e240 is 123456 in hex and 78563412 the challenge in packed order; mid(2) drops the two
    // bytes whose hex digits the line may show.
    const QString leaked = capture.anyOf({ QStringLiteral("0001e240"), QStringLiteral("123456"),
                                           QStringLiteral("12345678"), QStringLiteral("78563412"),
                                           QString::fromLatin1(digest.toHex()),
                                           QString::fromLatin1(digest.mid(2).toHex()) });
    QVERIFY2(leaked.isEmpty(), qPrintable(capture.text()));
}

QTEST_GUILESS_MAIN(tst_AuthorizationHash)
#include "tst_authorizationhash.moc"
