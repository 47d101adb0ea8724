#include "authorizationhash.h"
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
    QCOMPARE(expected.size(), 16);
    QCOMPARE(authorizationHash(password, challenge, user), expected);
}

void tst_AuthorizationHash::diagnostics()
{
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral(
            "password 0001e240 challenge 12345678 digest [0-9a-f]{32}$")));
    authorizationHash(123456u, 0x12345678u, QStringLiteral("admin"));
}

QTEST_GUILESS_MAIN(tst_AuthorizationHash)
#include "tst_authorizationhash.moc"
