/*
 * Checks saving variable values to an enciphered configuration file and restoring them from it. A
 * save takes the page's description, puts the current values into its hmi["-2"].data entries and
 * enciphers the result; a restore goes the other way. init() gives each test a new source and
 * transport, and answer() stands in for the file dialog, returning a chosen path and noting what
 * was asked. Synchronisations end before the call returns, so the tests read the outcome from a
 * signal spy without waiting. File contents are compared with what withValues() builds
 * independently from the same description.
 */
#include "constructorfiletransport.h"
#include "datasource.h"
#include "decryptconfig.h"
#include "filechooser.h"
#include "messagecapture.h"
#include "qcryptoanubis.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

namespace {
// A DUI description as a device gives it: the values live in hmi["-2"].data.
const QByteArray kDui = R"({
    "info": {"name": "Котёл"},
    "hmi": {
        "-2": {
            "data": [
                {"name": "t", "group": "Main", "type": "float", "value": "0", "min": -40,
                 "source": {"modbus": {"register": 10}, "constructorfile": {"path": ""}}},
                {"name": "mode", "group": "Main", "type": "ushort", "value": "1",
                 "source": {"modbus": {"register": 12}, "constructorfile": {"path": ""}}},
                {"name": "label", "group": "Texts", "type": "QString", "value": "",
                 "source": {"constructorfile": {"path": ""}}}
            ],
            "ui": {"initial": "main", "triggers": {}}
        },
        "0": {"data": [], "ui": {}}
    }
})";

// Parsed anew on each call, so a caller may change its object without touching the description
// other tests use.
QJsonObject duiRoot()
{
    return QJsonDocument::fromJson(kDui).object();
}

// The entries under hmi["-2"].data. A level that is absent or of another type reads as empty, so
// the result is then an empty array.
QJsonArray valueEntries(const QJsonObject &root)
{
    return root.value(QLatin1String("hmi")).toObject().value(QLatin1String("-2")).toObject()
            .value(QLatin1String("data")).toArray();
}

// Builds the expected content of a saved file: the description with the "value" of the named
// entries replaced. Entries not named keep their value, and a name without an entry is ignored.
// Values are strings, as in the description itself.
QJsonObject withValues(QJsonObject root, const QMap<QString, QString> &values)
{
    QJsonArray data = valueEntries(root);
    for (qsizetype i = 0; i < data.size(); ++i) {
        QJsonObject entry = data.at(i).toObject();
        const QString name = entry.value(QLatin1String("name")).toString();
        if (values.contains(name))
            entry.insert(QStringLiteral("value"), values.value(name));
        // Qt's JSON objects and arrays are values, so entry is a copy and has to be put back; the
        // same goes for each enclosing level below.
        data.replace(i, entry);
    }
    QJsonObject hmi = root.value(QLatin1String("hmi")).toObject();
    QJsonObject values2 = hmi.value(QLatin1String("-2")).toObject();
    values2.insert(QStringLiteral("data"), data);
    hmi.insert(QStringLiteral("-2"), values2);
    root.insert(QStringLiteral("hmi"), hmi);
    return root;
}
} // namespace

class tst_ConstructorFileTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveWritesTheDescriptionWithValues();
    void saveWithoutUsableDescription_data();
    void saveWithoutUsableDescription();
    void saveCancelled();
    void roundTrip();
    void debugOutputHoldsNoPlaintext();
    void restoreRefuses_data();
    void restoreRefuses();
    void duiFileProperty();

private:
    void answer(const QString &path);
    QString save(const QVariant &names);
    void setValues(double t, int mode, const QString &label);

    // One directory for the whole run, so files outlive the test that wrote them, and each save()
    // overwrites saved.cfg.
    QTemporaryDir m_dir;
    // How often the file dialog was asked for since init(); zero proves that an operation was
    // refused before it bothered the user.
    int m_questions = 0;
    QString m_lastCaption;
    QString m_lastFilter;
    std::unique_ptr<DataSource> m_source;
    // Not owned here: it is looked up in the m_source of the current test and is gone with it.
    ConstructorFileTransport *m_transport = nullptr;
};

void tst_ConstructorFileTransport::init()
{
    m_questions = 0;
    m_source = std::make_unique<DataSource>();
    // The source gets just the array of variables, which also creates the transport they name; the
    // transport is given the whole description separately below, as a page does.
    QVERIFY(m_source->appendFromObj({ { QStringLiteral("data"), valueEntries(duiRoot()).toVariantList() } }));
    m_transport = qobject_cast<ConstructorFileTransport *>(m_source->transport(QStringLiteral("constructorfile")));
    QVERIFY(m_transport);
    m_transport->setDuiFile(kDui);
}

void tst_ConstructorFileTransport::cleanup()
{
    // The chooser is shared by the whole program and the installed function captures this object,
    // so it must not stay behind after the test.
    FileChooser::setChooser({});
}

// Replaces the file dialog by one that returns this path at once; an empty path stands for a
// cancelled dialog. The caption and filter are kept for the tests to compare.
void tst_ConstructorFileTransport::answer(const QString &path)
{
    FileChooser::setChooser([this, path](FileChooser::Mode, const QString &caption, const QString &,
                                         const QString &filter) {
        ++m_questions;
        m_lastCaption = caption;
        m_lastFilter = filter;
        return path;
    });
}

// Saves the named variables, or all of them for an invalid variant, and returns the path of the
// file. An empty string means that the save failed or did not end exactly once before syncTo()
// returned.
QString tst_ConstructorFileTransport::save(const QVariant &names)
{
    const QString path = m_dir.filePath(QStringLiteral("saved.cfg"));
    answer(path);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    m_source->syncTo(QStringLiteral("constructorfile"), names);
    if (ends.count() != 1 || !ends.at(0).at(0).toBool())
        return QString();
    return path;
}

void tst_ConstructorFileTransport::setValues(double t, int mode, const QString &label)
{
    m_source->variable(QStringLiteral("t"))->setValue(t);
    m_source->variable(QStringLiteral("mode"))->setValue(mode);
    m_source->variable(QStringLiteral("label"))->setValue(label);
}

void tst_ConstructorFileTransport::saveWritesTheDescriptionWithValues()
{
    setValues(21.5, 3, QStringLiteral("Насос"));
    // The variable "mode" is left out although it now holds 3, so its entry in the file must still
    // say "1".
    const QString path = save(QStringList { "t", "label" });
    QVERIFY(!path.isEmpty());
    QCOMPARE(m_questions, 1);
    QCOMPARE(m_lastCaption, QStringLiteral("Сохранить конфигурацию"));
    QCOMPARE(m_lastFilter, QStringLiteral("Конфигурация (*.cfg)"));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray enciphered = file.readAll();
    // The key is plain ASCII and present in the description, so finding it here would mean that
    // the file was written unenciphered.
    QVERIFY(!enciphered.contains("hmi"));
    const QByteArray plain = decryptConfig(enciphered);
    // Compact JSON, and only the listed variables take their values into it.
    QVERIFY(!plain.contains('\n'));
    const QJsonObject expected = withValues(duiRoot(), { { "t", "21.5" }, { "label", "Насос" } });
    QCOMPARE(QJsonDocument::fromJson(plain).object(), expected);
    // Objects keep their keys sorted, so equal content gives equal bytes and the compact output
    // can be compared as a whole.
    QCOMPARE(plain, QJsonDocument(expected).toJson(QJsonDocument::Compact));
}

void tst_ConstructorFileTransport::saveWithoutUsableDescription_data()
{
    QTest::addColumn<QByteArray>("dui");

    QTest::newRow("never set") << QByteArray();
    QTest::newRow("not JSON") << QByteArray("{hmi");
    QTest::newRow("no hmi") << QByteArray(R"({"info": {}})");
    // There are entries, but under "0"; a save takes them from "-2" alone.
    QTest::newRow("no -2") << QByteArray(R"({"hmi": {"0": {"data": [{"name": "t"}]}}})");
    QTest::newRow("-2 not an object") << QByteArray(R"({"hmi": {"-2": [1]}})");
    QTest::newRow("no data") << QByteArray(R"({"hmi": {"-2": {"ui": {}}}})");
    QTest::newRow("empty data") << QByteArray(R"({"hmi": {"-2": {"data": []}}})");
}

void tst_ConstructorFileTransport::saveWithoutUsableDescription()
{
    QFETCH(QByteArray, dui);

    m_transport->setDuiFile(dui);
    answer(m_dir.filePath(QStringLiteral("never.cfg")));
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    m_source->syncTo(QStringLiteral("constructorfile"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(false));
    // The description is checked before the dialog opens: nobody is asked for a file that could
    // not be written.
    QCOMPARE(m_questions, 0);
    // No other test uses this name, so the file can exist only if this save wrote it.
    QVERIFY(!QFile::exists(m_dir.filePath(QStringLiteral("never.cfg"))));
    QVERIFY(!m_transport->property("errorString").toString().isEmpty());
}

void tst_ConstructorFileTransport::saveCancelled()
{
    // An empty path is what the chooser returns when the user cancels.
    answer(QString());
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    m_source->syncTo(QStringLiteral("constructorfile"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(false));
    QCOMPARE(m_transport->filePath(), QString());
    // A cancel is no failure to show.
    QCOMPARE(m_transport->property("errorString").toString(), QString());
}

void tst_ConstructorFileTransport::roundTrip()
{
    // -12.25 is exact in binary, so its way through text and back to a float loses nothing and the
    // values can be compared for equality.
    setValues(-12.25, 7, QStringLiteral("Вентилятор"));
    const QString path = save(QVariant());
    QVERIFY(!path.isEmpty());

    // Overwrites the values so that the ones found after the restore can come only from the file.
    setValues(0, 0, QString());
    answer(path);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    // Every entry of the file applies, whatever names the sync was given.
    m_source->syncFrom(QStringLiteral("constructorfile"), QStringLiteral("t"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(true));
    QCOMPARE(m_lastCaption, QStringLiteral("Прочитать конфигурацию"));
    QCOMPARE(m_lastFilter, QStringLiteral("Конфигурация (*.cfg)"));
    // The restored value has the type of the variable, a float here and a ushort below, not the
    // string that the file holds.
    QCOMPARE(m_source->variable(QStringLiteral("t"))->value(), QVariant(-12.25f));
    QCOMPARE(m_source->variable(QStringLiteral("mode"))->value(), QVariant::fromValue<ushort>(7));
    QCOMPARE(m_source->variable(QStringLiteral("label"))->value(), QVariant(QStringLiteral("Вентилятор")));
    // The description the page gave stays the one a later save writes into.
    QCOMPARE(m_transport->duiFile(), kDui);
}

void tst_ConstructorFileTransport::debugOutputHoldsNoPlaintext()
{
    setValues(1, 2, QStringLiteral("Код доступа 4711"));
    // Installed before the save, so that the messages of both directions are captured.
    MessageCapture capture;
    const QString path = save(QVariant());
    QVERIFY(!path.isEmpty());
    answer(path);
    m_source->syncFrom(QStringLiteral("constructorfile"));
    // Without any output the search for leaked text below would pass without having proved
    // anything.
    QVERIFY(!capture.text().isEmpty());
    const QString leaked = capture.anyOf({ QStringLiteral("4711"), QStringLiteral("Котёл"), QStringLiteral("\"hmi\"") });
    QVERIFY2(leaked.isEmpty(), qPrintable(capture.text()));
}

void tst_ConstructorFileTransport::restoreRefuses_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QByteArray>("dui");
    QTest::addColumn<QString>("warning");

    QCryptoAnubis ours;
    ours.setKey(configFilePassphrase());
    QCryptoAnubis foreign;
    foreign.setKey(QStringLiteral("another passphrase"));
    // 99 differs from the values the test sets beforehand (1.5 and 2), so a restore that applies
    // entries before it refuses would be noticed.
    const QByteArray saved = QJsonDocument(withValues(duiRoot(), { { "t", "99" }, { "mode", "99" } }))
                                     .toJson(QJsonDocument::Compact);

    QTest::newRow("made with another key") << foreign.encrypt(saved) << kDui
                                           << "Couldn't parse loaded file. ";
    QTest::newRow("plain JSON, not enciphered") << saved << kDui << "Couldn't parse loaded file. ";
    // Cut to its first 40 bytes, the file cannot yield the complete JSON any more.
    QTest::newRow("damaged") << ours.encrypt(saved).left(40) << kDui << "Couldn't parse loaded file. ";
    QTest::newRow("no hmi -2 data")
            << ours.encrypt(R"({"hmi": {"0": {"data": [{"name": "t", "value": "99"}]}}})") << kDui
            << "No values in the loaded file";
    // The file itself is good here. What is absent is the page's description, and that refusal is
    // told through errorString, with no warning expected.
    QTest::newRow("page gave no description") << ours.encrypt(saved) << QByteArray() << QString();
}

void tst_ConstructorFileTransport::restoreRefuses()
{
    QFETCH(QByteArray, content);
    QFETCH(QByteArray, dui);
    QFETCH(QString, warning);

    setValues(1.5, 2, QStringLiteral("x"));
    m_transport->setDuiFile(dui);
    const QString path = m_dir.filePath(QStringLiteral("in.cfg"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    answer(path);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    // Only the beginning is matched, since the reason for a parse failure may follow; escape()
    // keeps the full stops of the text literal.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    m_source->syncFrom(QStringLiteral("constructorfile"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(false));
    QCOMPARE(m_source->variable(QStringLiteral("t"))->value(), QVariant(1.5f));
    QCOMPARE(m_source->variable(QStringLiteral("mode"))->value(), QVariant::fromValue<ushort>(2));
    // Not a cancelled dialog: the page has a reason to show.
    QVERIFY(!m_transport->property("errorString").toString().isEmpty());
}

void tst_ConstructorFileTransport::duiFileProperty()
{
    QSignalSpy changes(m_transport, &ConstructorFileTransport::duiFileChanged);
    QVERIFY(m_transport->setProperty("duiFile", QByteArray("{}")));
    // Setting an equal value again, though in another byte array, must not announce a change.
    QVERIFY(m_transport->setProperty("duiFile", QByteArray("{}")));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(m_transport->property("duiFile").toByteArray(), QByteArray("{}"));
}

QTEST_MAIN(tst_ConstructorFileTransport)
#include "tst_constructorfiletransport.moc"
