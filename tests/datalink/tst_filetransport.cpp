/*
 * Drives the "file" transport of a DataSource through saves and restores, and checks the files
 * written, the values read back, the questions put to the user and the error texts. init builds a
 * new source from kDescription for each test, answer replaces the file dialog with a fixed reply,
 * and the test then calls syncTo or syncFrom and reads the outcome from the syncEnd signal. The
 * sync finishes inside that call, so the chooser, the signal spies and the expected warnings have
 * to be set up before it. One test leaves the chooser empty and operates the program's own dialog
 * from a timer.
 */
#include "datasource.h"
#include "filechooser.h"
#include "filetransport.h"
#include "messagecapture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <sys/resource.h>

namespace {
// One call of the chooser, as recorded by answer. The fields are filled by position from the
// chooser's arguments, and three of them are strings, so a changed order would still compile and
// mix them up.
struct Question
{
    FileChooser::Mode mode;
    QString caption;
    QString startPath;
    QString filter;
};

// The four variables differ in their "File" source on purpose: f has an empty path, flag and
// уставка have different ones, and text has none. The start path tests depend on this, and on flag
// coming before уставка in the group Default.
const QByteArray kDescription = R"({"data": [
    {"name": "f", "group": "Default", "type": "float", "value": 0.5, "source": {"File": {"path": ""}}},
    {"name": "flag", "group": "Default", "type": "bool", "value": true, "source": {"File": {"path": "/start/here.vcfg"}}},
    {"name": "уставка", "group": "Default", "type": "ushort", "value": 12, "source": {"File": {"path": "/not/this.vcfg"}}},
    {"name": "text", "group": "Other", "type": "QString", "value": "Котёл", "source": {"File": {}}}
]})";

// What the save of the group Default writes, byte for byte.
const QByteArray kDefaultFile = "[\n"
                                "    {\n"
                                "        \"group\": \"Default\",\n"
                                "        \"name\": \"f\",\n"
                                "        \"value\": \"0.5\"\n"
                                "    },\n"
                                "    {\n"
                                "        \"group\": \"Default\",\n"
                                "        \"name\": \"flag\",\n"
                                "        \"value\": \"1\"\n"
                                "    },\n"
                                "    {\n"
                                "        \"group\": \"Default\",\n"
                                "        \"name\": \"уставка\",\n"
                                "        \"value\": \"12\"\n"
                                "    }\n"
                                "]\n";
} // namespace

// Qt Test runs the private slots as tests, except init, cleanup and those ending in _data, which
// supply the rows for the slot of the same name.
class tst_FileTransport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void saveWritesTheGroup();
    void saveStartsWhereTheLastDialogEnded();
    void saveDialogAddsTheSuffix_data();
    void saveDialogAddsTheSuffix();
    void saveFailures_data();
    void saveFailures();
    void saveOnAFullDiskKeepsTheOldFile();
    void restore_data();
    void restore();
    void restoreStartsAtTheVariablesPath();
    void restoreMissingFile();
    void roundTrip();
    void debugOutputHoldsNoValues();

private:
    // Makes each later file dialog return path at once and adds its arguments to m_questions. An
    // empty path stands for a cancelled dialog.
    void answer(const QString &path);
    QString writeFile(const QByteArray &content);

    // Shared by all tests of the run, so files stay behind from one test to the next; tests that
    // care about earlier content use a file name of their own.
    QTemporaryDir m_dir;
    // Grows by one with each dialog answered and is emptied by init, so at(1) is the second dialog
    // of the same test.
    QList<Question> m_questions;
    std::unique_ptr<DataSource> m_source;
    // Belongs to the current m_source and is fetched again in init, since the pointer of the
    // previous test goes stale when its source is replaced.
    FileTransport *m_transport = nullptr;
};

void tst_FileTransport::init()
{
    m_questions.clear();
    m_source = std::make_unique<DataSource>();
    QVERIFY(m_source->appendFromObj(QJsonDocument::fromJson(kDescription).object().toVariantMap()));
    // The cast gives null if the source has no transport of that name or one of another type; the
    // check below then stops the test before it uses the pointer.
    m_transport = qobject_cast<FileTransport *>(m_source->transport(QStringLiteral("file")));
    QVERIFY(m_transport);
}

void tst_FileTransport::cleanup()
{
    // An empty chooser takes away the fixed reply, which holds a pointer to this object, so no
    // test inherits the answer of the one before.
    FileChooser::setChooser({});
}

void tst_FileTransport::answer(const QString &path)
{
    // The path is captured by value because the chooser is called later, after answer has
    // returned. A second call of answer replaces the reply but keeps the questions recorded so
    // far.
    FileChooser::setChooser([this, path](FileChooser::Mode mode, const QString &caption,
                                         const QString &startPath, const QString &filter) {
        m_questions.append({ mode, caption, startPath, filter });
        return path;
    });
}

QString tst_FileTransport::writeFile(const QByteArray &content)
{
    const QString path = m_dir.filePath(QStringLiteral("in.vcfg"));
    QFile file(path);
    // qFatal ends the run, since the QVERIFY macro contains a plain return and cannot be used in a
    // function that returns a value. The file is closed, and so flushed, when it goes out of scope
    // on return.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write the test file");
    return path;
}

void tst_FileTransport::saveWritesTheGroup()
{
    const QString path = m_dir.filePath(QStringLiteral("out.vcfg"));
    answer(path);
    // Both spies are created before the sync, as they record only what is emitted after their
    // construction.
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    QSignalSpy pathChanges(m_transport, &FileTransport::lastPathChanged);

    QVERIFY(m_source->syncTo(QStringLiteral("file"), QStringLiteral("Default")));
    // The whole job is done inside the call.
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(true));

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kDefaultFile);

    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.at(0).mode, FileChooser::Save);
    QCOMPARE(m_questions.at(0).caption, QStringLiteral("Сохранить конфигурацию"));
    QCOMPARE(m_questions.at(0).filter, QStringLiteral("Конфигурация (*.vcfg)"));
    // The first variable in the list whose "File" source names a path.
    QCOMPARE(m_questions.at(0).startPath, QStringLiteral("/start/here.vcfg"));
    QCOMPARE(m_transport->filePath(), path);
    QCOMPARE(m_transport->property("filePath").toString(), path);
    QCOMPARE(pathChanges.count(), 1);
}

void tst_FileTransport::saveStartsWhereTheLastDialogEnded()
{
    const QString first = m_dir.filePath(QStringLiteral("first.vcfg"));
    answer(first);
    // The sync takes the name of a single variable as well as that of a group.
    m_source->syncTo(QStringLiteral("file"), QStringLiteral("f"));
    answer(m_dir.filePath(QStringLiteral("second.vcfg")));
    m_source->syncTo(QStringLiteral("file"), QStringLiteral("flag"));
    QCOMPARE(m_questions.size(), 2);
    // flag has a path of its own, /start/here.vcfg, but the path chosen in the last dialog goes
    // first.
    QCOMPARE(m_questions.at(1).startPath, first);

    // A page may set the path itself.
    QSignalSpy pathChanges(m_transport, &FileTransport::lastPathChanged);
    // Setting the same path twice must give one change signal, hence the count of 1 below.
    m_transport->setProperty("filePath", QStringLiteral("/chosen/by/page.vcfg"));
    m_transport->setProperty("filePath", QStringLiteral("/chosen/by/page.vcfg"));
    QCOMPARE(pathChanges.count(), 1);
    m_source->syncTo(QStringLiteral("file"), QStringLiteral("flag"));
    QCOMPARE(m_questions.at(2).startPath, QStringLiteral("/chosen/by/page.vcfg"));
}

void tst_FileTransport::saveFailures_data()
{
    // answer is what the dialog returns, nextStart is where the dialog after the failed save
    // opens, and error is the text for the user, empty if there is nothing to tell.
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("nextStart");
    QTest::addColumn<QString>("error");

    // A cancelled dialog is no failure to report.
    QTest::newRow("dialog cancelled") << QString() << "/start/here.vcfg" << QString();
    QTest::newRow("folder does not exist") << "/nonexistent-folder/x.vcfg" << "/nonexistent-folder/x.vcfg"
                                           << "Не удалось сохранить файл /nonexistent-folder/x.vcfg: No such file or directory";
}

void tst_FileTransport::saveFailures()
{
    QFETCH(QString, answer);
    QFETCH(QString, nextStart);
    QFETCH(QString, error);

    // The fetched variable hides the method of the same name, so the call needs this->.
    this->answer(answer);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    // The warning is expected for a cancelled dialog too. ignoreMessage covers one message only
    // and fails the test if it never comes, so it is repeated before the second save.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    m_source->syncTo(QStringLiteral("file"), QStringLiteral("Default"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(false));
    // The chosen path is kept even though the save failed, which is why the next dialog opens at
    // /nonexistent-folder/x.vcfg in the second row.
    QCOMPARE(m_transport->filePath(), answer);
    // The pages read it as a property.
    QCOMPARE(m_transport->property("errorString").toString(), error);

    // A cancelled dialog lets the next one start at the variables' path again.
    QTest::ignoreMessage(QtWarningMsg, "Couldn't open save file.");
    m_source->syncTo(QStringLiteral("file"), QStringLiteral("Default"));
    QCOMPARE(m_questions.at(1).startPath, nextStart);
}

void tst_FileTransport::saveOnAFullDiskKeepsTheOldFile()
{
    const QString path = m_dir.filePath(QStringLiteral("kept.vcfg"));
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old settings");
    old.close();
    answer(path);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);

    // A file size limit fails the write part-way, as a full disk would.
    struct rlimit saved;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // 20 bytes leave room for the 12 of the old content but not for kDefaultFile. Only the soft
    // limit is lowered, so the process may raise it again afterwards.
    small.rlim_cur = 20;
    // By default SIGXFSZ kills the process; with the signal ignored, the write fails with the
    // error "File too large" instead.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Couldn't write save file\\. .*kept.vcfg File too large$")));
    m_source->syncTo(QStringLiteral("file"), QStringLiteral("Default"));
    // The limit holds for the whole process, so it is lifted before the checks, whose own output
    // may go to a file.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(false));
    QCOMPARE(m_transport->property("errorString").toString(),
             QStringLiteral("Не удалось сохранить файл %1: File too large").arg(path));
    // Opening by name again reads whatever file now stands at the path, so this would notice a
    // replaced file as well as a truncated one.
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old settings"));
    // No partly written file with a name starting with "kept" may remain beside the old one.
    QCOMPARE(QDir(m_dir.path()).entryList({ QStringLiteral("kept*") }, QDir::Files), QStringList { QStringLiteral("kept.vcfg") });
}

void tst_FileTransport::restore_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<QVariantMap>("values");

    // The values from kDescription, expected unchanged whenever the file is rejected as a whole.
    const QVariantMap untouched { { "f", 0.5f }, { "flag", true }, { "уставка", ushort(12) }, { "text", "Котёл" } };

    // The sync asks only for f, yet text and flag change too: an entry is matched by its name, and
    // neither a missing group nor the wrong group "x" matters. The text "0" turns the bool flag to
    // false.
    QTest::newRow("every entry applies, listed or not")
            << QByteArray(R"([{"group": "Default", "name": "f", "value": "1.25"},
                             {"name": "text", "value": "Насос"},
                             {"group": "x", "name": "flag", "value": "0"}])")
            << true << QString()
            << QVariantMap { { "f", 1.25f }, { "flag", false }, { "уставка", ushort(12) }, { "text", "Насос" } };
    // Skipped here are a missing name, an empty one, one no variable has, and the bare 7, which is
    // no object. The last entry still applies, and shows that a JSON number is taken as well as
    // text.
    QTest::newRow("entries without a usable name are skipped")
            << QByteArray(R"([{"value": "3"}, {"name": "", "value": "3"}, {"name": "missing", "value": "3"},
                             7, {"name": "уставка", "value": 13}])")
            << true << QString()
            << QVariantMap { { "f", 0.5f }, { "flag", true }, { "уставка", ushort(13) }, { "text", "Котёл" } };
    // "много" is no number, so уставка stays at 12, while the entry after it still sets f to 2.
    QTest::newRow("a value that does not convert is skipped")
            << QByteArray(R"([{"name": "уставка", "value": "много"}, {"name": "f", "value": "2"}])") << true
            << QString()
            << QVariantMap { { "f", 2.0f }, { "flag", true }, { "уставка", ushort(12) }, { "text", "Котёл" } };
    QTest::newRow("an object instead of a list") << QByteArray(R"({"name": "f", "value": "9"})") << false
                                                 << "No values in the loaded file" << untouched;
    // The closing bracket is missing, so f stays at 0.5 although its entry is complete.
    QTest::newRow("not JSON") << QByteArray(R"([{"name": "f", "value": "9"})") << false
                              << "Couldn't parse loaded file. " << untouched;
    QTest::newRow("empty file") << QByteArray() << false << "Couldn't parse loaded file. " << untouched;
}

void tst_FileTransport::restore()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, ok);
    QFETCH(QString, warning);
    QFETCH(QVariantMap, values);

    answer(writeFile(content));
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    QSignalSpy changes(m_source.get(), &DataSource::dataChanged);
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(warning)));
    // The call returns true even in the rows where the restore fails; success or failure is told
    // by the argument of syncEnd.
    QVERIFY(m_source->syncFrom(QStringLiteral("file"), QStringLiteral("f")));

    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(ok));
    QCOMPARE(m_questions.size(), 1);
    QCOMPARE(m_questions.at(0).mode, FileChooser::Open);
    QCOMPARE(m_questions.at(0).caption, QStringLiteral("Прочитать конфигурацию"));
    QCOMPARE(m_questions.at(0).filter, QStringLiteral("Конфигурация (*.vcfg)"));
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        QCOMPARE(m_source->variable(it.key())->value(), it.value());
    // A failure the page can tell the user about, and no reason after a success.
    QCOMPARE(m_transport->property("errorString").toString().isEmpty(), ok);
    // Values from a file are the pages' own, not announced as device changes.
    QCOMPARE(changes.count(), 0);
}

void tst_FileTransport::restoreStartsAtTheVariablesPath()
{
    answer(writeFile("[]"));
    // The order of the request decides, not that of the description: text and f offer no path, so
    // уставка gives the start path and flag, though described earlier, is not reached.
    m_source->syncFrom(QStringLiteral("file"), QStringList { "text", "f", "уставка", "flag" });
    QCOMPARE(m_questions.at(0).startPath, QStringLiteral("/not/this.vcfg"));
}

void tst_FileTransport::restoreMissingFile()
{
    answer(m_dir.filePath(QStringLiteral("missing.vcfg")));
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not open file: .*missing.vcfg.* Error: ")));
    m_source->syncFrom(QStringLiteral("file"));
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(false));

    // An empty path from the dialog ends the same way as a missing file, with a warning and a
    // syncEnd of false.
    answer(QString());
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Could not open file: ")));
    m_source->syncFrom(QStringLiteral("file"));
    QCOMPARE(ends.count(), 2);
    QCOMPARE(ends.at(1).at(0), QVariant(false));
}

void tst_FileTransport::roundTrip()
{
    answer(m_dir.filePath(QStringLiteral("all.vcfg")));
    // Without a name the sync covers both groups, so text from the group Other is saved too.
    m_source->syncTo(QStringLiteral("file"));
    // Has to match names index by index, and holds the values of kDescription, which were saved
    // before the changes below.
    const QVariantList before { 0.5f, true, ushort(12), QStringLiteral("Котёл") };
    const QStringList names { "f", "flag", "уставка", "text" };
    m_source->variable(QStringLiteral("f"))->setValue(-3);
    m_source->variable(QStringLiteral("flag"))->setValue(false);
    m_source->variable(QStringLiteral("уставка"))->setValue(1);
    m_source->variable(QStringLiteral("text"))->setValue(QString());

    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    m_source->syncFrom(QStringLiteral("file"), QVariantList());
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.at(0).at(0), QVariant(true));
    for (int i = 0; i < names.size(); ++i)
        QCOMPARE(m_source->variable(names.at(i))->value(), before.at(i));
}

void tst_FileTransport::debugOutputHoldsNoValues()
{
    m_source->variable(QStringLiteral("text"))->setValue(QStringLiteral("Код доступа 4711"));
    answer(m_dir.filePath(QStringLiteral("quiet.vcfg")));
    // Created before the syncs so that their messages land in it.
    MessageCapture capture;
    m_source->syncTo(QStringLiteral("file"));
    m_source->syncFrom(QStringLiteral("file"));
    // Without any captured output the search below would pass without proving anything.
    QVERIFY(!capture.text().isEmpty());
    // The first string is part of the value of text; the second would show up if the JSON of the
    // file itself were logged.
    const QString leaked = capture.anyOf({ QStringLiteral("4711"), QStringLiteral("\"group\"") });
    QVERIFY2(leaked.isEmpty(), qPrintable(capture.text()));
}

// The program's own save dialog: a name typed without a suffix is saved as a file the open
// dialog lists, and a file of that name is not overwritten unasked; a name with a suffix keeps it.
void tst_FileTransport::saveDialogAddsTheSuffix_data()
{
    // typed is the name entered in the dialog, there a file created beforehand (empty for none),
    // and saved the name the file must end up with.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("there");
    QTest::addColumn<QString>("saved");
    QTest::newRow("no suffix") << "plant" << "" << "plant.vcfg";
    QTest::newRow("no suffix, the file is there") << "plant" << "plant.vcfg" << "plant.vcfg";
    QTest::newRow("no suffix, another file of the name is there") << "plant" << "plant" << "plant.vcfg";
    QTest::newRow("the suffix") << "plant.vcfg" << "" << "plant.vcfg";
    QTest::newRow("another suffix") << "plant.json" << "" << "plant.json";
}

void tst_FileTransport::saveDialogAddsTheSuffix()
{
    QFETCH(QString, typed);
    QFETCH(QString, there);
    QFETCH(QString, saved);
    QTemporaryDir dir;
    if (!there.isEmpty()) {
        QFile old(dir.filePath(there));
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    FileChooser::setChooser({});
    // Makes the dialog open in the temporary folder, so that the bare name typed there is resolved
    // against it.
    m_transport->setFilePath(dir.filePath(QStringLiteral("start.vcfg")));
    // The user types the name into the dialog and accepts it, and agrees to replace a file.
    bool typedIn = false;
    QStringList asked;
    QTimer user;
    // syncTo blocks while the dialog is open, but the dialog's event loop keeps timers running, so
    // each tick can act as the user on whichever modal window is in front. The lambda refers to
    // the locals by reference and they must outlive the timer.
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (auto *question = qobject_cast<QMessageBox *>(modal)) {
            // Each tick that finds a question adds it, so the count checked at the end relies on
            // the click closing the box before the next tick.
            asked << question->text();
            QMetaObject::invokeMethod(question->button(QMessageBox::Yes), "click", Qt::QueuedConnection);
        } else if (auto *dialog = qobject_cast<QFileDialog *>(modal); dialog && !typedIn) {
            // Later ticks may still find the dialog open; the flag keeps them from typing and
            // accepting a second time.
            typedIn = true;
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            // fileNameEdit is the name field inside Qt's own dialog. If it is not found, rejecting
            // the dialog lets syncTo return and the test fail instead of waiting forever.
            if (!name) {
                QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection);
                return;
            }
            name->setText(typed);
            // Queued: a question the dialog asks now comes while the user is not busy here.
            QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
        }
    });
    user.start(20);
    QSignalSpy ends(m_source.get(), &DataSource::syncEnd);
    QVERIFY(m_source->syncTo(QStringLiteral("file"), QStringLiteral("Default")));
    user.stop();
    QCOMPARE(ends.count(), 1);
    QCOMPARE(ends.first().first().toBool(), true);
    QCOMPARE(m_transport->filePath(), dir.filePath(saved));
    QFile file(dir.filePath(saved));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), kDefaultFile);
    // Only the file about to be replaced is asked about, by the name it is saved under.
    QCOMPARE(asked.size(), there == saved ? 1 : 0);
    if (!asked.isEmpty())
        QVERIFY2(asked.first().contains(saved), qPrintable(asked.first()));
}

// The dialog test needs a QApplication, which QTEST_MAIN creates when Qt Widgets is in use. The
// moc file is included because the Q_OBJECT class is defined in a source file, and it has to come
// after the class.
QTEST_MAIN(tst_FileTransport)
#include "tst_filetransport.moc"
