/*
 * Tests how BuidInfo switches the interface language, the texts it builds, and the fixed values of
 * Customization. The language tests call applayTranslator() on a fresh BuidInfo and then ask
 * QCoreApplication for a translation, so they see what is installed in the whole process. Settings
 * go to a temporary folder and are cleared after each test, so a language saved by one does not
 * reach the next.
 */
#include "buidinfo.h"
#include "customization.h"

#include <QGuiApplication>
#include <QIcon>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// The Russian source text is the lookup key. Without an English translator translate() returns it
// unchanged, and englishInstalled() is false.
const char *const BuildDateSource = "Дата сборки %1 at %2";

bool englishInstalled()
{
    return QCoreApplication::translate("BuidInfo", BuildDateSource)
        == QLatin1String("Build date %1 at %2");
}
} // namespace

class tst_BuidInfo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void switchLanguage_data();
    void switchLanguage();
    void emptyLanguageReadsSetting();
    void englishTwiceInstallsOnce();
    void qtTexts_data();
    void qtTexts();
    void appInfo();
    void texts();
    void customization();

private:
    QTemporaryDir m_config;
};

void tst_BuidInfo::initTestCase()
{
    QVERIFY(m_config.isValid());
    // NativeFormat is what a QSettings built without arguments uses by default. The path has to be
    // set before the first such object exists, and the two names below choose its file.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_config.path());
    QCoreApplication::setOrganizationName(QStringLiteral("BrantelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_buidinfo"));
}

// Qt Test runs this after each test function and after each data row.
void tst_BuidInfo::cleanup()
{
    QSettings().clear();
}

void tst_BuidInfo::switchLanguage_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<bool>("english");

    QTest::newRow("en") << QStringList{ "en" } << true;
    QTest::newRow("ru") << QStringList{ "ru" } << false;
    QTest::newRow("en then ru") << QStringList{ "en", "ru" } << false;
    QTest::newRow("ru then en") << QStringList{ "ru", "en" } << true;
    QTest::newRow("unknown language") << QStringList{ "de" } << false;
    // An unknown language must also remove the English installed before it, not just install
    // nothing.
    QTest::newRow("en then unknown") << QStringList{ "en", "de" } << false;
}

void tst_BuidInfo::switchLanguage()
{
    QFETCH(QStringList, languages);
    QFETCH(bool, english);

    BuidInfo info;
    QSignalSpy changed(&info, &BuidInfo::changeTranslator);
    for (const QString &lang : languages)
        info.applayTranslator(lang);
    // The signal is expected once per call, even for an unknown language: "en" then "de" gives 2.
    QCOMPARE(changed.count(), languages.size());
    QCOMPARE(info.hasTranslation(), english);
    QCOMPARE(englishInstalled(), english);
}

void tst_BuidInfo::emptyLanguageReadsSetting()
{
    BuidInfo info;
    QSignalSpy changed(&info, &BuidInfo::changeTranslator);

    // No setting: Russian, nothing installed.
    info.applayTranslator();
    QVERIFY(!englishInstalled());

    // The method reads the setting but never writes it.
    QSettings().setValue(QStringLiteral("language"), QStringLiteral("en"));
    // A null string reads the setting just as the call without an argument does.
    info.applayTranslator(QString());
    QVERIFY(englishInstalled());
    QCOMPARE(changed.count(), 2);

    // An explicit language applies without being saved: the setting still says "en" while Russian
    // is shown.
    info.applayTranslator(QStringLiteral("ru"));
    QCOMPARE(QSettings().value(QStringLiteral("language")).toString(), QStringLiteral("en"));
    QVERIFY(!englishInstalled());
}

// QCoreApplication keeps a list of translators. If the second call added another one, the switch
// to Russian would take out one and leave the other answering in English.
void tst_BuidInfo::englishTwiceInstallsOnce()
{
    BuidInfo info;
    info.applayTranslator(QStringLiteral("en"));
    info.applayTranslator(QStringLiteral("en"));
    // One removal must leave no English behind.
    info.applayTranslator(QStringLiteral("ru"));
    QVERIFY(!englishInstalled());
}

void tst_BuidInfo::qtTexts_data()
{
    QTest::addColumn<QStringList>("languages");
    QTest::addColumn<QString>("yes");
    QTest::addColumn<QString>("cancel");

    QTest::newRow("ru") << QStringList{ "ru" } << QStringLiteral("&Да") << QStringLiteral("Отмена");
    QTest::newRow("en") << QStringList{ "en" } << QStringLiteral("&Yes") << QStringLiteral("Cancel");
    QTest::newRow("ru then en") << QStringList{ "ru", "en" } << QStringLiteral("&Yes") << QStringLiteral("Cancel");
    QTest::newRow("en then ru") << QStringList{ "en", "ru" } << QStringLiteral("&Да") << QStringLiteral("Отмена");
    // The pages show their Russian source texts, and so do the buttons.
    QTest::newRow("unknown language") << QStringList{ "de" } << QStringLiteral("&Да") << QStringLiteral("Отмена");
}

// Standard buttons and dialogs take their texts from Qt's own catalogue.
void tst_BuidInfo::qtTexts()
{
    QFETCH(QStringList, languages);
    QFETCH(QString, yes);
    QFETCH(QString, cancel);

    BuidInfo info;
    for (const QString &lang : languages)
        info.applayTranslator(lang);
    // Qt looks up its standard button labels in the QPlatformTheme context. The ampersand marks
    // the shortcut key and belongs to the source text, so the key must include it.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), yes);
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), cancel);
    // Only the last language counts, and anything but "en" is reported as "ru": the row with "de"
    // expects "ru".
    QCOMPARE(info.qtLanguage(), languages.last() == QLatin1String("en") ? QStringLiteral("en") : QStringLiteral("ru"));
}

void tst_BuidInfo::appInfo()
{
    const QVariantMap info = BuidInfo().appInfo();
    QCOMPARE(info.value(QStringLiteral("versionName")).toString(), QStringLiteral("0.74"));
    QCOMPARE(info.value(QStringLiteral("cacheDBVersion")).toString(), QStringLiteral("1.0"));
    QVERIFY(!info.value(QStringLiteral("platform")).toString().isEmpty());
    // The exact size makes this test fail when a key is added to the map, so extend the checks
    // along with it.
    QCOMPARE(info.size(), 3);
}

void tst_BuidInfo::texts()
{
    BuidInfo info;
    info.applayTranslator(QStringLiteral("en"));
    // The day may be padded with a space, so [ \d]\d accepts " 5" as well as "15".
    QVERIFY2(QRegularExpression(QStringLiteral("^Build date \\w{3} [ \\d]\\d \\d{4} at \\d\\d:\\d\\d:\\d\\d$"))
                 .match(info.getCompileData()).hasMatch(),
             qPrintable(info.getCompileData()));
    QVERIFY2(QRegularExpression(QStringLiteral("^Based on Qt 6\\.\\d+\\.\\d+ \\(\\S+ [\\d.]+ (32|64) bit\\)$"))
                 .match(info.getVersionQT()).hasMatch(),
             qPrintable(info.getVersionQT()));

    // The same object must now answer in Russian, so the texts have to follow the current language
    // and cannot be kept from the first call.
    info.applayTranslator(QStringLiteral("ru"));
    QVERIFY(info.getCompileData().startsWith(QStringLiteral("Дата сборки ")));
    QVERIFY(info.getVersionQT().startsWith(QStringLiteral("Основана на Qt ")));
}

void tst_BuidInfo::customization()
{
    Customization c;
    QCOMPARE(c.startPage(), QStringLiteral("qrc:/Home.qml"));
    QCOMPARE(c.applicationName(), QStringLiteral("Quorvel"));
    QCOMPARE(c.darkTheme(), true);
    QCOMPARE(c.backgroundColor(), QString());
    QVERIFY(c.getWebHelp().startsWith(QStringLiteral("https://")));
    QVERIFY(c.getWebHelp().endsWith(QStringLiteral("/quorvel/doc/index.html")));
    QCOMPARE(c.uploadOnlyUpdateFiles(), false);
    QCOMPARE(c.prefix(), QStringLiteral("brantel"));

    // setupApplication() replaces these process-wide names. They are put back at the end so that
    // the QSettings in cleanup() opens the test's own store again.
    const QString org = QCoreApplication::organizationName();
    const QString app = QCoreApplication::applicationName();
    Customization::setupApplication(qGuiApp);
    QCOMPARE(QCoreApplication::organizationName(), QStringLiteral("Brantel"));
    QCOMPARE(QCoreApplication::applicationName(), QStringLiteral("quorvel"));
    QVERIFY(!QCoreApplication::organizationDomain().isEmpty());
    // The icon comes from the built-in resources.
    QVERIFY(!QGuiApplication::windowIcon().isNull());
    // A QIcon made from a file that cannot be found may still be non-null; a list of sizes shows
    // that an image is really there.
    QVERIFY(!QGuiApplication::windowIcon().availableSizes().isEmpty());
    QCoreApplication::setOrganizationName(org);
    QCoreApplication::setApplicationName(app);
}

// customization() needs qGuiApp, so this must stay QTEST_MAIN; the guiless variant creates only a
// QCoreApplication.
QTEST_MAIN(tst_BuidInfo)
#include "tst_buidinfo.moc"
