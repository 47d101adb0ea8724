/*
 * Checks the helpers that reduce addresses and address texts to plain dotted IPv4, and the list of
 * broadcast targets, with Qt Test. Three checks read their rows from a table: Qt Test runs the
 * slot ending in _data and then calls the slot of the same name once for each row. The broadcast
 * check has no table, since its expected values come from the interfaces of the computer it runs
 * on, and it compares the two lists in both directions.
 */
#include "ipv4.h"

#include <QNetworkInterface>
#include <QTest>

class tst_Ipv4 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dotted_data();
    void dotted();
    void hostText_data();
    void hostText();
    void mappedPrefix_data();
    void mappedPrefix();
    void broadcastTargets();
};

void tst_Ipv4::dotted_data()
{
    QTest::addColumn<QHostAddress>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("IPv4") << QHostAddress(QStringLiteral("10.231.0.2")) << QStringLiteral("10.231.0.2");
    QTest::newRow("mapped") << QHostAddress(QStringLiteral("::ffff:10.231.0.2")) << QStringLiteral("10.231.0.2");
    // QHostAddress parses the text before the helper sees it, so the case of the prefix is lost
    // here. The check of withoutMappedPrefix(), which works on text, does tell the two cases
    // apart.
    QTest::newRow("mapped, upper case") << QHostAddress(QStringLiteral("::FFFF:10.231.0.2"))
                                        << QStringLiteral("10.231.0.2");
    QTest::newRow("IPv6") << QHostAddress(QStringLiteral("fe80::1")) << QStringLiteral("other");
    QTest::newRow("loopback IPv6") << QHostAddress(QHostAddress::LocalHostIPv6) << QStringLiteral("other");
    QTest::newRow("null") << QHostAddress() << QStringLiteral("other");
}

void tst_Ipv4::dotted()
{
    QFETCH(QHostAddress, address);
    QFETCH(QString, expected);
    // The word "other" is both the fallback passed in and the expected text of the rows without an
    // IPv4 form, so the table, this call and the comparison below must use the same word.
    QCOMPARE(Ipv4::dotted(address, QStringLiteral("other")), expected);
    // Without a fallback a caller can tell that there is no IPv4 address.
    QCOMPARE(Ipv4::dotted(address).isEmpty(), expected == QLatin1String("other"));
}

void tst_Ipv4::hostText_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dotted") << QStringLiteral("10.231.0.2") << QStringLiteral("10.231.0.2");
    QTest::newRow("mapped") << QStringLiteral("::ffff:10.231.0.2") << QStringLiteral("10.231.0.2");
    QTest::newRow("mapped, upper case") << QStringLiteral("::FFFF:10.231.0.2") << QStringLiteral("10.231.0.2");
    // The expected text is in lower case: an IPv6 address comes back as a normalised address text,
    // not as a copy of the input.
    QTest::newRow("IPv6") << QStringLiteral("FE80::1") << QStringLiteral("fe80::1");
    QTest::newRow("no address") << QStringLiteral("device.local") << QString();
    QTest::newRow("empty") << QString() << QString();
}

void tst_Ipv4::hostText()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(Ipv4::hostText(address), expected);
}

void tst_Ipv4::mappedPrefix_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("expected");
    QTest::newRow("mapped") << QStringLiteral("::ffff:10.231.0.2") << QStringLiteral("10.231.0.2");
    QTest::newRow("dotted") << QStringLiteral("10.231.0.2") << QStringLiteral("10.231.0.2");
    QTest::newRow("upper case is no prefix") << QStringLiteral("::FFFF:10.231.0.2") << QStringLiteral("::FFFF:10.231.0.2");
    QTest::newRow("empty") << QString() << QString();
}

void tst_Ipv4::mappedPrefix()
{
    QFETCH(QString, address);
    QFETCH(QString, expected);
    QCOMPARE(Ipv4::withoutMappedPrefix(address), expected);
}

// Each local IPv4 address, the loopback aside, has its target ending in 255, and
// there is no other.
void tst_Ipv4::broadcastTargets()
{
    QList<quint32> localNetworks;
    const QList<QNetworkInterface> interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const QList<QNetworkAddressEntry> entries = iface.addressEntries();
        for (const QNetworkAddressEntry &entry : entries) {
            if (entry.ip().protocol() == QAbstractSocket::IPv4Protocol)
                localNetworks.append(entry.ip().toIPv4Address() | 0xFFu);
        }
    }
    const QList<QHostAddress> targets = Ipv4::broadcastTargets();
    for (const QHostAddress &target : targets) {
        QCOMPARE(target.protocol(), QAbstractSocket::IPv4Protocol);
        QVERIFY2(!target.isLoopback(), qPrintable(target.toString()));
        QVERIFY2(localNetworks.contains(target.toIPv4Address()), qPrintable(target.toString()));
    }
    const QList<QHostAddress> local = QNetworkInterface::allAddresses();
    for (const QHostAddress &address : local) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        QVERIFY2(targets.contains(QHostAddress(address.toIPv4Address() | 0xFFu)), qPrintable(address.toString()));
    }
}

QTEST_APPLESS_MAIN(tst_Ipv4)
#include "tst_ipv4.moc"
