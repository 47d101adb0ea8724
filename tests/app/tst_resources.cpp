// The built-in resource trees: the storage rule, the device files and the compiled pages.
#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRawFont>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QResource>
#include <QSvgRenderer>
#include <QTest>
#include <QUrl>
#include <QXmlStreamReader>

#include <private/qqmlmetatype_p.h>

namespace {
// The two prefixes differ in reach: ":/qt-project.org" drops everything that starts with that
// text, while ":/qt/" ends in a slash and drops that one folder only. A path such as ":/qtfoo.png"
// therefore still counts as ours.
bool isOurs(const QString &path)
{
    // Qt's own libraries carry trees of their own.
    return !path.startsWith(QLatin1String(":/qt-project.org"))
        && !path.startsWith(QLatin1String(":/qt/"));
}

// Walks the whole resource root, so a file added to a tree is picked up by storageRule() and
// everyPageHasAUnit() without being listed anywhere.
QStringList ourFiles()
{
    QStringList files;
    QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (isOurs(path))
            files << path;
    }
    // A sorted list makes the callers visit the files in the same order on each run, so the same
    // fault stops at the same path.
    files.sort();
    return files;
}

// Asks the QML engine's registry for a unit compiled ahead of time; the page itself is neither
// loaded nor run. The argument is a URL such as "qrc:/main.qml", not a ":/" path.
bool hasUnit(const QString &url)
{
    // The lookup wants somewhere to write its status, but only the returned pointer decides the
    // answer.
    QQmlMetaType::CachedUnitLookupError status;
    return QQmlMetaType::findCachedCompilationUnit(QUrl(url), &status) != nullptr;
}
} // namespace

// Qt Test runs the private slots in the order they are declared. A slot ending in _data is not a
// test: it fills the table for the slot of the same name, which then runs once for each row. The
// class has no fields, so each test opens its resources anew and can be run alone.
class tst_Resources : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void storageRule();
    void translationReadsUncompressed();
    void deviceFiles_data();
    void deviceFiles();
    void projectFileTrailer();
    void standInHeaders_data();
    void standInHeaders();
    void modelPictures_data();
    void modelPictures();
    void iconFontMarks();
    void everyPageHasAUnit();
    void unitLookup_data();
    void unitLookup();
    void kitFiles_data();
    void kitFiles();
    void kitDrawingsRender();
    void kitPictures_data();
    void kitPictures();
    void packIconForm();
    void tabletFrameIsDesktopFrame();
};

// Checks the stored form of each file against a rule worked out afresh from its contents, so a new
// or changed file needs no entry here.
void tst_Resources::storageRule()
{
    const QStringList files = ourFiles();
    // Without one file known to be there, an empty tree would pass the loop untested.
    QVERIFY(files.contains(QStringLiteral(":/main.qml")));
    int compressed = 0;
    for (const QString &path : files) {
        // QResource tells how the file is stored, QFile reads it back unpacked. Both views are
        // needed, since the rule compares the stored form with the plain bytes.
        QResource res(path);
        QFile f(path);
        QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
        const QByteArray data = f.readAll();
        QCOMPARE(data.size(), res.uncompressedSize());
        // Compressed exactly when zlib at level 9, with its 4-byte length, saves 70 per cent.
        const QByteArray packed = qCompress(data, 9);
        // The percentage is cut to a whole number before the comparison. 1000 bytes packed into
        // 300 save 70 and are worth it; packed into 301 they save 69.9, which becomes 69 and is
        // not. A file that grows gives a negative saving and stays plain. The test for empty data
        // comes first because the sum divides by the size.
        const bool worth = !data.isEmpty() && int(100.0 * (data.size() - packed.size()) / data.size()) >= 70;
        const QResource::Compression expected = worth ? QResource::ZlibCompression : QResource::NoCompression;
        QVERIFY2(res.compressionAlgorithm() == expected, qPrintable(path));
        compressed += worth;
    }
    // At least one file must have taken the compressed side, otherwise the loop has shown only
    // half of the rule.
    QVERIFY(compressed > 0);
}

// Compares the carried translation with the file that the QM_FILE macro names at build time.
// Reading through QFile unpacks a compressed resource, so the bytes must agree however the file is
// stored.
void tst_Resources::translationReadsUncompressed()
{
    QFile built(QStringLiteral(QM_FILE));
    QVERIFY(built.open(QIODevice::ReadOnly));
    QFile carried(QStringLiteral(":/i18n/quorvel_en.qm"));
    QVERIFY(carried.open(QIODevice::ReadOnly));
    QCOMPARE(carried.readAll(), built.readAll());
}

// A size of -1 means that the exact length is not pinned and the file only has to exist and hold
// something. The sizes are wrapped in qint64 because Qt Test requires a value's type to match its
// column exactly; a bare int would stop the run.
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
    // The size of a resource is its unpacked length, so these numbers hold whether or not the
    // storage rule compresses the file.
    if (size >= 0)
        QCOMPARE(info.size(), size);
    else
        QVERIFY(info.size() > 0);
}

// A project file is a JSON text followed by a 16-byte MD5 digest of that text. The digest is raw
// binary, not 32 hex digits, and it does not cover itself.
void tst_Resources::projectFileTrailer()
{
    QFile f(QStringLiteral(":/Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray all = f.readAll();
    const QByteArray body = all.left(all.size() - 16);
    QCOMPARE(all.right(16), QCryptographicHash::hash(body, QCryptographicHash::Md5));
    // The module's standard project ends its JSON with a line feed.
    QVERIFY(body.startsWith('{') && body.endsWith("}\n"));
}

// Each stand-in project reads as its model's: the project page shows its caption and version.
void tst_Resources::standInHeaders_data()
{
    // The uid has a column of its own because it cannot be taken from the file name: some names
    // add a suffix to it, and KX_CAL.bin does not contain it at all.
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("hwType");
    QTest::addColumn<QString>("uid");
    QTest::addColumn<int>("version");
    QTest::addColumn<int>("build");

    // Three files share this uid and differ in their hardware type: 4610, 4612 and 4614. The "-04"
    // and "-06" belong to the file names only, so the header must still give the plain uid.
    const QString hvac = QStringLiteral("ca734696f9b846c8a78ff37a5f91ae62");
    QTest::newRow("Vesko-1b1") << ":/Devices/Vesko/" + hvac + ".bin" << 4610 << hvac << 4 << 0;
    QTest::newRow("Vesko-1b1-04") << ":/Devices/Vesko/" + hvac + "-04.bin" << 4612 << hvac << 4 << 0;
    QTest::newRow("Vesko-1b1-06") << ":/Devices/Vesko/" + hvac + "-06.bin" << 4614 << hvac << 4 << 0;
    QTest::newRow("Selmo") << ":/Devices/Selmo/78b985f8ed2e44239d038d9a1f0e51bf.bin" << 4145
                           << "78b985f8ed2e44239d038d9a1f0e51bf" << 2 << 3;
    QTest::newRow("Selvo") << ":/Devices/Selvo/368eea9cbfb943308168c20dcf3b311a.bin" << 4096
                           << "368eea9cbfb943308168c20dcf3b311a" << 2 << 3;
    QTest::newRow("Selka") << ":/Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin" << 4129
                           << "77c675efb3234842ac479c8486b7f8b1" << 1 << 0;
    QTest::newRow("Umbra-05") << ":/Devices/Umbra_05/190d1b52ea1c42f295c9bc8a89e0dc0d-01-01.bin" << 14085
                              << "190d1b52ea1c42f295c9bc8a89e0dc0d" << 1 << 1;
    QTest::newRow("Pelno-11") << ":/Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97.bin" << 12555
                              << "c21d14c83c564a8b950e0bb5e78bec97" << 4 << 12;
    QTest::newRow("Lumo-5") << ":/Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin" << 261
                            << "03d541fd35d547cb9cb13aa2f344c41a" << 1 << 0;
    QTest::newRow("Tester-Cal") << ":/Devices/TestCal/KX_CAL.bin" << 65534
                                << "d4bb5c2d00b5407d86ff9f1c5d44e475" << 1 << 0;
}

void tst_Resources::standInHeaders()
{
    QFETCH(QString, path);
    QFETCH(int, hwType);
    QFETCH(QString, uid);
    QFETCH(int, version);
    QFETCH(int, build);
    QFile f(path);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
    const QByteArray all = f.readAll();
    QJsonParseError error;
    // The trailer has to come off first, because the JSON parser reports bytes after the closing
    // brace as an error. For the Lumo-5 file of 4367 bytes, 4351 are parsed.
    const QJsonObject header = QJsonDocument::fromJson(all.left(all.size() - 16), &error).object();
    // Checked before the values: a failed parse yields an empty object, and the comparisons below
    // would then hide the real cause.
    QCOMPARE(error.error, QJsonParseError::NoError);
    // A missing or non-numeric key reads as 0, which no row expects for the type or the version.
    QCOMPARE(header.value(QStringLiteral("HWType")).toInt(), hwType);
    QCOMPARE(header.value(QStringLiteral("SWUid")).toString(), uid);
    QCOMPARE(header.value(QStringLiteral("SWVersion")).toInt(), version);
    QCOMPARE(header.value(QStringLiteral("SWBuild")).toInt(), build);
}

// The model pictures the resource trees carry, rendered from their drawings.
void tst_Resources::modelPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::newRow("Selvo") << ":/Devices/Selvo/image.png" << QSize(905, 1448);
    QTest::newRow("Selka") << ":/Devices/Selka/image.png" << QSize(905, 1448);
    QTest::newRow("Selmo") << ":/Devices/Selmo/image.png" << QSize(905, 1448);
    QTest::newRow("Vesko") << ":/Devices/Vesko/image.png" << QSize(258, 376);
    QTest::newRow("Pelna") << ":/Devices/Pelna/image.png" << QSize(573, 572);
    QTest::newRow("Koral") << ":/Devices/Koral/image.png" << QSize(480, 480);
    QTest::newRow("Korin") << ":/Devices/Korin/image.png" << QSize(480, 480);
}

// The order of the checks matters. A picture that cannot be decoded is a null image of size 0 by
// 0, so the size comparison stops the test before a pixel is asked for. For 905 by 1448 the middle
// is the pixel (452, 724).
void tst_Resources::modelPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QImageReader reader(path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // Something is drawn in the middle, on a clear ground at the corner.
    QCOMPARE(qAlpha(image.pixel(image.width() / 2, image.height() / 2)), 255);
    QCOMPARE(qAlpha(image.pixel(0, 0)), 0);
}

// The Wi-Fi list's marks are glyphs the shipped icon font has; plain letters it has not.
void tst_Resources::iconFontMarks()
{
    const QRawFont font(QStringLiteral(":/resources/WebSymbols-Regular.otf"), 16);
    // An unloaded font supports no character, so without this line the two negative checks below
    // would prove nothing.
    QVERIFY(font.isValid());
    QVERIFY(font.supportsCharacter(QChar(0xf005)));    // star: a favourite
    QVERIFY(font.supportsCharacter(QChar(0xf1eb)));    // signal: found by the scan
    QVERIFY(!font.supportsCharacter(QLatin1Char('R')));
    QVERIFY(!font.supportsCharacter(QLatin1Char('B')));
}

// The comparison works both ways: a page or script without a unit fails, and so does a unit
// registered for a file that is neither.
void tst_Resources::everyPageHasAUnit()
{
    for (const QString &path : ourFiles()) {
        const bool page = path.endsWith(QLatin1String(".qml")) || path.endsWith(QLatin1String(".js"));
        // The path already begins with a colon, so ":/main.qml" becomes "qrc:/main.qml".
        const QString url = QStringLiteral("qrc") + path;
        QVERIFY2(hasUnit(url) == page, qPrintable(path));
    }
}

// The same page can be written in several ways. These rows pin which spellings reach its unit and
// which do not.
void tst_Resources::unitLookup_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("found");

    QTest::newRow("plain") << "qrc:/main.qml" << true;
    QTest::newRow("no leading slash") << "qrc:main.qml" << true;
    // The ".." takes back the DUI folder, leaving /vcontrol/Api/API.qml.
    QTest::newRow("up and over") << "qrc:/vcontrol/DUI/../Api/API.qml" << true;
    QTest::newRow("dot and double slash") << "qrc:/vcontrol/./DUI//DUITaskManager.qml" << true;
    // %44 is the letter D, so this is the DUI folder once decoded.
    QTest::newRow("encoded") << "qrc:/vcontrol/%44UI/DUITaskManager.qml" << true;
    // The path is that of the first row, so only the scheme can make this lookup fail.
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

namespace {
// Ends in a slash because the users append a file name to it directly.
const QString kitSvg = QStringLiteral(":/vcontrol/resources/SVG/");

// Bare names; the callers build "icon__NAME_shape" around them. kitFiles_data() and packIconForm()
// both read this list, so a name added here needs its file and must meet the icon form as well.
QStringList packIcons()
{
    return {"alarm", "alert", "arrow-b", "arrow-l", "arrow-r", "arrow-t", "bell", "bin", "burger",
            "check", "close", "cone", "crown", "devices_desktop", "devices_mobile", "devices_tablet",
            "docs", "edit", "error", "flash", "folder", "folder-add", "folder-move", "gear", "help",
            "lock", "mail", "new-tab", "phone", "photo", "plus", "refresh", "return", "rotate",
            "search", "seen-not", "seen", "select", "shield", "show-lines", "show-plates", "sign-in",
            "sign-out", "sort-down", "sort-up", "user", "warning", "wifi", "wrench"};
}
} // namespace

// The 49 pack icons and the 13 drawings below make up the 62 files that kitDrawingsRender()
// counts. A drawing added to or taken from the folder changes both places.
void tst_Resources::kitFiles_data()
{
    QTest::addColumn<QString>("path");
    for (const QString &name : packIcons()) {
        const QString path = kitSvg + QStringLiteral("icon__%1_shape.svg").arg(name);
        QTest::newRow(qPrintable(name)) << path;
    }
    const char *drawings[] = {"flags/1x1/gb.svg", "flags/1x1/ru.svg", "flags/4x3/gb.svg",
                              "flags/4x3/ru.svg", "frame__button.svg", "frame__desktop.svg",
                              "frame__phone.svg", "frame__tablet.svg", "logo_user.svg",
                              "addNewDevice.svg", "filter.svg", "pin.svg", "refresh.svg"};
    for (const char *name : drawings)
        QTest::newRow(name) << kitSvg + QLatin1String(name);
    for (const char *name : {"background.png", "intro__circle_lg.png", "logo.png"})
        QTest::newRow(name) << QStringLiteral(":/vcontrol/resources/PNG/") + QLatin1String(name);
    QTest::newRow("font") << QStringLiteral(":/vcontrol/resources/Fonts/Sansation_Regular.ttf");
}

void tst_Resources::kitFiles()
{
    QFETCH(QString, path);
    // A missing file reports size 0, so this one check covers both absence and emptiness.
    QVERIFY2(QFileInfo(path).size() > 0, qPrintable(path));
}

// The folder holds exactly the drawings the pages name, and each one draws something.
void tst_Resources::kitDrawingsRender()
{
    QStringList found;
    // The flags lie in subfolders, so the search has to descend for the count to come out.
    QDirIterator it(kitSvg, {QStringLiteral("*.svg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        found << path;
        QSvgRenderer renderer(path);
        // A valid document may still draw nothing, which is why the pixels are looked at as well.
        QVERIFY2(renderer.isValid(), qPrintable(path));
        QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Without the fill, leftovers could pass for a
        // drawing.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        bool drawn = false;
        // Both loops test the flag, so the search ends at the first pixel that is not fully clear.
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = qAlpha(image.pixel(x, y)) > 0;
        QVERIFY2(drawn, qPrintable(path));
    }
    // Together with the rows of kitFiles(), which name 62 different SVG files, this count rules
    // out a file nobody listed.
    QCOMPARE(found.size(), 62);
}

// "opaque" speaks of the top left corner only, and "drawn" is a point that must be solid. For the
// background and the disc that is the middle, for the logo a point near its upper edge.
void tst_Resources::kitPictures_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("opaque");
    QTest::addColumn<QPoint>("drawn");
    QTest::newRow("background") << "background.png" << QSize(360, 693) << true << QPoint(180, 346);
    QTest::newRow("busy disc") << "intro__circle_lg.png" << QSize(710, 710) << false << QPoint(355, 355);
    QTest::newRow("logo") << "logo.png" << QSize(280, 280) << false << QPoint(140, 40);
}

void tst_Resources::kitPictures()
{
    QFETCH(QString, path);
    QFETCH(QSize, size);
    QFETCH(bool, opaque);
    QFETCH(QPoint, drawn);
    QImageReader reader(QStringLiteral(":/vcontrol/resources/PNG/") + path);
    QCOMPARE(reader.format(), QByteArray("png"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    QVERIFY(image.hasAlphaChannel());
    // Written as an equality so one line serves both cases. Where the corner is not opaque any
    // alpha below 255 will do; it need not be fully clear.
    QCOMPARE(qAlpha(image.pixel(0, 0)) == 255, opaque);
    QCOMPARE(qAlpha(image.pixel(drawn)), 255);
}

// A pack icon is a mask: a 20 by 20 view box, named by its title, opaque on a clear ground.
void tst_Resources::packIconForm()
{
    for (const QString &name : packIcons()) {
        const QString base = QStringLiteral("icon__%1_shape").arg(name);
        QFile file(kitSvg + base + QStringLiteral(".svg"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(base));
        QXmlStreamReader xml(&file);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("svg"));
        QCOMPARE(xml.attributes().value(QLatin1String("id")), QLatin1String("icon-pack"));
        QCOMPARE(xml.attributes().value(QLatin1String("viewBox")), QLatin1String("0 0 20 20"));
        // The title must be the first child element of the root, since the reader goes straight to
        // the next start element.
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QLatin1String("title"));
        QCOMPARE(xml.readElementText(), base);

        QSvgRenderer renderer(file.fileName());
        // 80 pixels for a view box of 20 units draws each unit as 4 by 4 pixels without
        // distortion.
        QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        int opaque = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                opaque += qAlpha(image.pixel(x, y)) == 255;
        // More than 320 of the 6400 pixels, a twentieth of the area, must be fully solid. Smoothed
        // edge pixels have a lower alpha and do not count.
        QVERIFY2(opaque > 80 * 80 / 20, qPrintable(base));
        // One clear corner of the two is enough, so an icon may reach into the other; a picture
        // that fills the whole square fails.
        QVERIFY2(qAlpha(image.pixel(0, 0)) == 0 || qAlpha(image.pixel(79, 79)) == 0, qPrintable(base));
    }
}

// The two frames are separate files with the same bytes, so an edit to one has to be made in the
// other.
void tst_Resources::tabletFrameIsDesktopFrame()
{
    QFile desktop(kitSvg + QStringLiteral("frame__desktop.svg"));
    QFile tablet(kitSvg + QStringLiteral("frame__tablet.svg"));
    // Both opens are checked because two unopened files would each read as empty and compare
    // equal.
    QVERIFY(desktop.open(QIODevice::ReadOnly));
    QVERIFY(tablet.open(QIODevice::ReadOnly));
    QCOMPARE(tablet.readAll(), desktop.readAll());
}

// A GUI application: the icon font is opened as a font.
QTEST_MAIN(tst_Resources)
#include "tst_resources.moc"
