// The built-in resource trees: the storage rule, the device files and the compiled pages.
#include <QDirIterator>
#include <QFile>
#include <QResource>
#include <QTest>
#include <QUrl>

#include <private/qqmlmetatype_p.h>

namespace {
bool isOurs(const QString &path)
{
    // Qt's own libraries carry trees of their own.
    return !path.startsWith(QLatin1String(":/qt-project.org"))
        && !path.startsWith(QLatin1String(":/qt/"));
}

QStringList ourFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isOurs(path))
            files << path;
    }
    files.sort();
    return files;
}

bool hasUnit(const QString &url)
{
    QQmlMetaType::CachedUnitLookupError status;
    return QQmlMetaType::findCachedCompilationUnit(QUrl(url), &status) != nullptr;
}
} // namespace

class tst_Resources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storageRule();
    void translationReadsUncompressed();
    void deviceFiles_data();
    void deviceFiles();
    void projectFileTrailer();
    void everyPageHasAUnit();
    void unitLookup_data();
    void unitLookup();
};

void tst_Resources::storageRule()
{
    const QStringList files = ourFiles();
    QVERIFY(files.contains(QStringLiteral(":/main.qml")));
    int compressed = 0;
    for (const QString &path : files) {
        QResource res(path);
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray data = f.readAll();
        QCOMPARE(data.size(), res.uncompressedSize());
        // Compressed exactly when zlib at level 9, with its 4-byte length, saves 70 per cent.
        const QByteArray packed = qCompress(data, 9);
        const bool worth = !data.isEmpty() && int(100.0 * (data.size() - packed.size()) / data.size()) >= 70;
        const QResource::Compression expected = worth ? QResource::ZlibCompression : QResource::NoCompression;
        QVERIFY2(res.compressionAlgorithm() == expected, qPrintable(path));
        compressed += worth;
    }
    QVERIFY(compressed > 0);
}

void tst_Resources::translationReadsUncompressed()
{
    QFile built(QStringLiteral(QM_FILE));
    QVERIFY(built.open(QIODevice::ReadOnly));
    QFile carried(QStringLiteral(":/i18n/quorvel_en.qm"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(carried.readAll(), built.readAll());
}

void tst_Resources::deviceFiles_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<qint64>("size");

    QTest::newRow("dravo") << ":/Devices/Dravo/firmware-1410-1-21.cbin" << qint64(1245184);
    QTest::newRow("pelna large") << ":/Devices/Pelna/firmware-310e-5-95.cbin" << qint64(2621440);
    QTest::newRow("umbra") << ":/Devices/Umbra_04/firmware-3704-3-37.cbin" << qint64(2621440);
    QTest::newRow("aerix") << ":/Devices/Aerix/firmware-4b0-1-51.cbin" << qint64(1245184);
    QTest::newRow("koral") << ":/Devices/Koral/firmware-1303-4-35.cbin" << qint64(2621440);
    QTest::newRow("sorel at the root") << ":/Sorel/firmware-0321-1-25.cbin" << qint64(1245184);
    QTest::newRow("korin") << ":/Devices/Korin/firmware-3030-1-25.cbin" << qint64(2621440);
    QTest::newRow("lumo5 project") << ":/Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin" << qint64(4367);
    QTest::newRow("testcal project") << ":/Devices/TestCal/KX_CAL.bin" << qint64(1836);
    QTest::newRow("umbra project") << ":/Devices/Umbra_05/190d1b52ea1c42f295c9bc8a89e0dc0d-01-01.bin"
                                   << qint64(2088590);
    QTest::newRow("window icon") << ":/mainframe.ico" << qint64(-1);
    QTest::newRow("logo") << ":/logo.svg" << qint64(-1);
    QTest::newRow("icon font") << ":/resources/WebSymbols-Regular.otf" << qint64(-1);
    QTest::newRow("kit font") << ":/vcontrol/resources/Fonts/Sansation_Regular.ttf" << qint64(-1);
}

void tst_Resources::deviceFiles()
{
    QFETCH(QString, path);
    QFETCH(qint64, size);
    QFileInfo info(path);
    QVERIFY2(info.exists(), qPrintable(path));
    if (size >= 0)
        QCOMPARE(info.size(), size);
    else
        QVERIFY(info.size() > 0);
}

void tst_Resources::projectFileTrailer()
{
    QFile f(QStringLiteral(":/Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    const QByteArray body = all.left(all.size() - 16);
    QCOMPARE(all.right(16), QCryptographicHash::hash(body, QCryptographicHash::Md5));
    QVERIFY(body.startsWith('{') && body.endsWith('}'));
}

void tst_Resources::everyPageHasAUnit()
{
    for (const QString &path : ourFiles()) {
        const bool page = path.endsWith(QLatin1String(".qml")) || path.endsWith(QLatin1String(".js"));
        const QString url = QStringLiteral("qrc") + path;
        QVERIFY2(hasUnit(url) == page, qPrintable(path));
    }
}

void tst_Resources::unitLookup_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("found");

    QTest::newRow("plain") << "qrc:/main.qml" << true;
    QTest::newRow("no leading slash") << "qrc:main.qml" << true;
    QTest::newRow("up and over") << "qrc:/vcontrol/DUI/../Api/API.qml" << true;
    QTest::newRow("dot and double slash") << "qrc:/vcontrol/./DUI//DUITaskManager.qml" << true;
    QTest::newRow("encoded") << "qrc:/vcontrol/%44UI/DUITaskManager.qml" << true;
    QTest::newRow("file scheme") << "file:///main.qml" << false;
    QTest::newRow("unknown page") << "qrc:/nothing.qml" << false;
    QTest::newRow("empty path") << "qrc:" << false;
}

void tst_Resources::unitLookup()
{
    QFETCH(QString, url);
    QFETCH(bool, found);
    QCOMPARE(hasUnit(url), found);
}

QTEST_GUILESS_MAIN(tst_Resources)
#include "tst_resources.moc"
