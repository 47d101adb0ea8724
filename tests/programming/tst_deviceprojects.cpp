/*
 * Checks project files read from ":/Devices" resource paths against a table of expected sizes,
 * hardware types and uids. Each row is first taken apart by hand: the last 16 bytes must be the
 * digest of everything before them, and what is before them must end as the row says and parse as
 * JSON. The same path then goes through the loader, whose map has to agree with the row. A
 * separate test unpacks the description carried inside one project and looks at its registers.
 */
#include "loadproject.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The standard projects the device pages name: their header, their check trailer, and
// the reader that takes them.
class TestDeviceProjects : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void project_data();
    void project();
    void pelnaDescription();

private:
    // Built together with the test object, so before initTestCase runs, and shared by all rows and
    // by pelnaDescription.
    LoadProject m_loader { nullptr };
};

void TestDeviceProjects::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("quorvel-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_deviceprojects"));
}

void TestDeviceProjects::project_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("hwType");
    QTest::addColumn<QString>("uid");
    // Picks the digest of the trailer, MD4 or MD5, and also turns on the byte-for-byte comparison
    // with Qt's compact JSON.
    QTest::addColumn<bool>("md4");
    QTest::addColumn<QByteArray>("ending");

    QTest::newRow("Lumo5") << ":/Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin" << 4367 << 261
                           << "03d541fd35d547cb9cb13aa2f344c41a" << true << QByteArray("}");
    QTest::newRow("TestCal") << ":/Devices/TestCal/KX_CAL.bin" << 1836 << 65534
                             << "d4bb5c2d00b5407d86ff9f1c5d44e475" << false << QByteArray("}");
    QTest::newRow("Selvo") << ":/Devices/Selvo/368eea9cbfb943308168c20dcf3b311a.bin" << 25685 << 4096
                           << "368eea9cbfb943308168c20dcf3b311a" << false << QByteArray("}");
    QTest::newRow("Selka") << ":/Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin" << 2691 << 4129
                           << "77c675efb3234842ac479c8486b7f8b1" << false << QByteArray("}\n");
    QTest::newRow("Pelna") << ":/Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97.bin" << 159412 << 12555
                           << "c21d14c83c564a8b950e0bb5e78bec97" << false << QByteArray("}");
    // Same uid as the row above but another hwType, 12558 against 12555: the uid alone does not
    // tell these two files apart.
    QTest::newRow("Pelna-14") << ":/Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97_014.bin" << 159547 << 12558
                              << "c21d14c83c564a8b950e0bb5e78bec97" << false << QByteArray("}");
}

void TestDeviceProjects::project()
{
    QFETCH(QString, path);
    QFETCH(int, size);
    QFETCH(int, hwType);
    QFETCH(QString, uid);
    QFETCH(bool, md4);
    QFETCH(QByteArray, ending);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray all = file.readAll();
    QCOMPARE(all.size(), size);
    // MD4 and MD5 digests are both 16 bytes long, so one cut fits either row kind: Lumo5 has 4367
    // bytes, which leaves a body of 4351.
    const QByteArray body = all.left(all.size() - 16);
    QCOMPARE(all.right(16), QCryptographicHash::hash(body, md4 ? QCryptographicHash::Md4
                                                                 : QCryptographicHash::Md5));
    // Looked at in the raw bytes, because the JSON parser ignores blanks at the end and would take
    // "}" and "}\n" alike.
    QVERIFY(body.endsWith(ending));
    const QJsonObject json = QJsonDocument::fromJson(body).object();
    // Whole bytes of program.
    QCOMPARE(json.value(QStringLiteral("code")).toString().size() % 2, 0);
    if (md4)
        QCOMPARE(body, QJsonDocument(json).toJson(QJsonDocument::Compact));

    const QVariantMap map = m_loader.projectFile(path);
    QVERIFY2(!map.contains(QStringLiteral("errorDetail")),
             qPrintable(map.value(QStringLiteral("errorDetail")).toString()));
    // A missing key would read as 0, which no row expects, so it fails here too.
    QCOMPARE(map.value(QStringLiteral("HWType")).toInt(), hwType);
    QCOMPARE(map.value(QStringLiteral("SWUid")).toString(), uid);
}

void TestDeviceProjects::pelnaDescription()
{
    const QVariantMap map = m_loader.projectFile(QStringLiteral(":/Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97.bin"));
    const QVariantList files = map.value(QStringLiteral("files")).toList();
    QCOMPARE(files.size(), 1);
    const QVariantMap file = files.first().toMap();
    QCOMPARE(file.value(QStringLiteral("fileName")).toString(), QStringLiteral("/ui.json"));
    // The data is hex text over qCompress output. qUncompress returns an empty array for damaged
    // input, and the "purpose" comparison below then fails.
    const QByteArray text = qUncompress(QByteArray::fromHex(file.value(QStringLiteral("data")).toByteArray()));
    const QJsonObject dui = QJsonDocument::fromJson(text).object();
    QCOMPARE(dui.value(QStringLiteral("purpose")).toString(), QStringLiteral("DUI"));
    QCOMPARE(dui.value(QStringLiteral("version")).toInt(), 2);
    const QJsonObject index = dui.value(QStringLiteral("data")).toArray().first().toObject();
    QCOMPARE(index.value(QStringLiteral("name")).toString(), QStringLiteral("IndexHMI"));
    QCOMPARE(index.value(QStringLiteral("source")).toObject().value(QStringLiteral("modbus")).toObject()
                     .value(QStringLiteral("register")).toInt(), 65488);
    const QJsonObject hmi = dui.value(QStringLiteral("hmi")).toObject();
    // QJsonObject gives its keys in string order, so "10" and "11" come before "2".
    QCOMPARE(hmi.keys(), QStringList({ "1", "10", "11", "2", "21" }));
    const QJsonArray vars = hmi.value(QStringLiteral("1")).toObject().value(QStringLiteral("data")).toArray();
    QCOMPARE(vars.size(), 56);
    QCOMPARE(vars.first().toObject().value(QStringLiteral("source")).toObject().value(QStringLiteral("modbus"))
                     .toObject().value(QStringLiteral("register")).toInt(), 50000);
    // 56 variables from register 50000, one register apart, end at 50000 + 55 = 50055; only the
    // two ends are compared.
    QCOMPARE(vars.last().toObject().value(QStringLiteral("source")).toObject().value(QStringLiteral("modbus"))
                     .toObject().value(QStringLiteral("register")).toInt(), 50055);
}

QTEST_MAIN(TestDeviceProjects)

#include "tst_deviceprojects.moc"
