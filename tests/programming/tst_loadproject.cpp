/*
 * Drives LoadProject with project files generated on the spot and compares the reports it emits,
 * without a controller on the line. Targets given to startLoad use the protocol "none", so a
 * machine that starts gives one message and one error and is finished before startLoad returns;
 * the tests can therefore count reports right after the call. Each test function and data row gets
 * a new loader, while the temporary directory with its files and settings lasts for the whole run.
 * Other tests look at what the loader keeps after a load, at the interface and device table the
 * pages use, and at the keys that tell controllers apart.
 */
#include "loadproject.h"
#include "projectgen.h"

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

using namespace ProjectGen;

namespace {

// A target whose protocol opens no connection: its machine says its first text, then why
// it cannot connect.
QVariantMap target(const QString &uid, int hwType, int build = 0, const QString &devIP = QString())
{
    // The same two halves, "connection" and "parameters", serve as an entry of "loadModel" or
    // directly as top-level keys of startLoad, which is why some tests take them out again with
    // value().
    return { { QStringLiteral("connection"), QVariantMap { { QStringLiteral("protocol"), QStringLiteral("none") },
                                                           { QStringLiteral("devIP"), devIP } } },
             { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("uid"), uid },
                                                           { QStringLiteral("hwType"), hwType },
                                                           { QStringLiteral("build"), build } } } };
}

// The report's first argument is a map and its second the uid; a map without "errorDetail" gives
// an empty string. The index i must be below spy.size().
QString detail(const QSignalSpy &spy, int i)
{
    return spy.at(i).at(0).toMap().value(QStringLiteral("errorDetail")).toString();
}

// The text as it comes with no translator installed; englishTexts expects the same report in
// English.
const QString noConnection = QStringLiteral("Ошибка подключения к контроллеру - тип подключения \"none\" не поддерживается");

} // namespace

class TestLoadProject : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void interfaceOrder();
    void devicesFromQml();
    void wholeLoadErrors_data();
    void wholeLoadErrors();
    void targetChecks();
    void projectContent();
    void duiReadNeedsNoFile();
    void configurationFile();
    void abortFromInsideAReport_data();
    void abortFromInsideAReport();
    void englishTexts();
    void controllerKeys_data();
    void controllerKeys();

private:
    QString project(const QString &name, const QByteArray &content)
    {
        return write(m_dir.path(), name, content);
    }

    // Removes itself with everything in it when the test object is destroyed, so files written by
    // one test stay readable for the later ones.
    QTemporaryDir m_dir;
    // Owned by the test: it has no parent, so cleanup has to delete it.
    LoadProject *m_loader = nullptr;
};

void TestLoadProject::initTestCase()
{
    // Checked first, because the settings path below is built from this directory. QtTest runs
    // this function before the first init, so the paths are in place when the first loader is
    // made.
    QVERIFY(m_dir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
}

void TestLoadProject::init()
{
    // Runs before each data row too, not just before each test function, so members set by one row
    // do not reach the next.
    m_loader = new LoadProject(nullptr);
}

void TestLoadProject::cleanup()
{
    delete m_loader;
}

// The pages see the members in this order, with these parameter names.
void TestLoadProject::interfaceOrder()
{
    const QMetaObject *meta = &LoadProject::staticMetaObject;
    QStringList members;
    // Starting at methodOffset leaves out the methods inherited from QObject.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        QStringList names;
        for (const QByteArray &name : method.parameterNames())
            names.append(QString::fromLatin1(name));
        // Gives entries such as "onMessage(msg,uid)", so a renamed parameter fails the comparison
        // just as a moved method does.
        members.append(QString::fromLatin1(method.name()) + QLatin1Char('(') + names.join(QLatin1Char(',')) + QLatin1Char(')'));
    }
    // moc lists signals first, then slots, then other invokable methods. controllerState stands
    // here twice because pages can call it with or without the connection.
    QCOMPARE(members, QStringList({ QStringLiteral("onMessage(msg,uid)"), QStringLiteral("onEndLoad(result,uid)"),
                                    QStringLiteral("onError(result,uid)"), QStringLiteral("abortLoad()"),
                                    QStringLiteral("startLoad(params)"), QStringLiteral("resetCallbacks()"),
                                    QStringLiteral("projectFile(filePath)"), QStringLiteral("controllerState(uid,connection)"),
                                    QStringLiteral("controllerState(uid)") }));
    // Index 3 is abortLoad, the first entry after the three signals.
    QCOMPARE(meta->method(meta->methodOffset() + 3).methodType(), QMetaMethod::Slot);
    // An unknown name gives index -1 and an invalid property, which is not writable, so a missing
    // "devices" fails in the line below.
    const QMetaProperty devices = meta->property(meta->indexOfProperty("devices"));
    QVERIFY(devices.isWritable() && !devices.hasNotifySignal());
}

// The device table comes from the pages as a JavaScript object with functions in it.
void TestLoadProject::devicesFromQml()
{
    QQmlEngine engine;
    engine.rootContext()->setContextProperty(QStringLiteral("LOADER"), m_loader);
    QQmlComponent component(&engine);
    // Three kinds of entry: a function that accepts only 27, a function that accepts nothing, and
    // an entry with no function. The keys are strings, while isCompatible is asked with integers.
    component.setData("import QtQml\nQtObject { Component.onCompleted: LOADER.devices = {"
                      "\"26\": { caption: \"A\", compatible: function(type) { return type === 27 } },"
                      "\"5\": { compatible: function(type) { return false } },"
                      "\"9\": { caption: \"no function\" } } }",
                      QUrl());
    // Component.onCompleted runs inside create(), so the table is already set when the next lines
    // look at it. The object is declared after the engine and is therefore destroyed before it.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    QVERIFY(m_loader->devices().isObject());

    struct Case { int device; int file; bool compatible; };
    // Where there is a function, it alone decides: 26 refuses file type 26 although the numbers
    // are equal, and 5 refuses 5. Without a function (9) or without an entry (3), only the same
    // number is compatible.
    const Case cases[] = { { 26, 27, true }, { 26, 26, false }, { 5, 5, false }, { 9, 9, true },
                           { 9, 10, false }, { 3, 3, true }, { 3, 4, false } };
    for (const Case &c : cases)
        QVERIFY2(m_loader->isCompatible(c.device, c.file) == c.compatible, qPrintable(QStringLiteral("%1/%2").arg(c.device).arg(c.file)));
}

// An empty name or config leaves that path out of the parameters. The error column holds the
// beginning of the expected text, not always the whole of it.
void TestLoadProject::wholeLoadErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("config");
    QTest::addColumn<QString>("error");

    // Five bytes are fewer than a 16-byte digest, so the loader must cope with a file too short to
    // have a trailer and report it as a checksum mismatch.
    QTest::newRow("damaged project") << "d.bin" << QByteArray("short") << QString()
                                     << "Файл проекта поврежден, не совпадает контрольная сумма";
    // The list given last to document() sets single fields, so each row spoils one thing in a
    // project that is otherwise sound and has a valid checksum.
    QTest::newRow("update without SWUid")
            << "u.upd" << updateBytes(document(1, "\x01", { { QStringLiteral("SWUid"), QString() } })) << QString()
            << "Файл обновления не содержит информации о коде программы. Создайте новый файл обновления в поледней версии программы";
    QTest::newRow("version 4")
            << "v.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("version"), 4 } })) << QString()
            << "Формат открываемого файла создан для более новой версии, необходимо обновить приложение.";
    // Qt's hex reading skips what it cannot read: each of these loaded garbage, checksum sound.
    const QString damagedCode = QStringLiteral("Файл проекта поврежден: код программы не читается.");
    // QByteArray::fromHex would drop the "g" and read the rest, so the loader has to look at the
    // characters itself.
    QTest::newRow("code with a letter that is no digit")
            << "h.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), QStringLiteral("0a1g") } }))
            << QString() << damagedCode;
    // fromHex pairs digits from the end and would turn "0a1" into the two bytes 00 a1 instead of
    // failing.
    QTest::newRow("code of an odd count of digits")
            << "o.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), QStringLiteral("0a1") } }))
            << QString() << damagedCode;
    // Blanks between the digits are read; other characters that separate them are not.
    QTest::newRow("code with a no-break space")
            << "b.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), QStringLiteral("0a\u00a01b") } }))
            << QString() << damagedCode;
    QTest::newRow("code with commas")
            << "b.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), QStringLiteral("0a,1b") } }))
            << QString() << damagedCode;
    // Blanks are allowed but do not count: 0, a, 1, b and 2 are five digits, and the last byte is
    // incomplete.
    QTest::newRow("code with blanks and an odd count of digits")
            << "b.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), QStringLiteral(" 0a 1b 2\n") } }))
            << QString() << damagedCode;
    // QJsonValue::toString gives an empty string for a number or an array. Without a look at the
    // type, this project would pass for one that has no program.
    QTest::newRow("code as a number")
            << "n.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), 1234 } })) << QString()
            << damagedCode;
    QTest::newRow("code as an array")
            << "a.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("code"), QJsonArray { 1, 2 } } }))
            << QString() << damagedCode;
    // Three digits make no whole bytes. The file's name goes into the report, so the user learns
    // which one is unreadable.
    QTest::newRow("file data not hex")
            << "x.bin"
            << projectBytes(document(1, "\x01", { { QStringLiteral("files"),
                                                    QJsonArray { QJsonObject { { QStringLiteral("fileName"), QStringLiteral("/ui.json") },
                                                                               { QStringLiteral("data"), QStringLiteral("7b7") } } } } }))
            << QString() << "Файл проекта поврежден: файл /ui.json в нём не читается.";
    // Data of a wrong type is an error, unlike data that is absent, which projectContent shows to
    // be accepted.
    QTest::newRow("file data as a number")
            << "y.bin"
            << projectBytes(document(1, "\x01", { { QStringLiteral("files"),
                                                    QJsonArray { QJsonObject { { QStringLiteral("fileName"), QStringLiteral("/a") },
                                                                               { QStringLiteral("data"), 12 } } } } }))
            << QString() << "Файл проекта поврежден: файл /a в нём не читается.";
    // A newer format may write its program otherwise: that is what the user is told.
    QTest::newRow("version 4 with a code of its own")
            << "w.bin" << projectBytes(document(1, "\x01", { { QStringLiteral("version"), 4 },
                                                             { QStringLiteral("code"), QStringLiteral("AQI=") } }))
            << QString() << "Формат открываемого файла создан для более новой версии, необходимо обновить приложение.";
    // Neither path is given, and the load is not a DUI read either, which would need no file.
    QTest::newRow("nothing to do") << QString() << QByteArray() << QString()
                                   << "Не выбран файл проекта или конфигурации.";
    // The project itself is sound, but its code is empty; carrying files is not enough to make it
    // something to load.
    QTest::newRow("files alone do not count")
            << "f.bin" << projectBytes(document(1, QByteArray(), { { QStringLiteral("files"), QJsonArray { file(QStringLiteral("/a"), "1") } } }))
            << QString() << "Не выбран файл проекта или конфигурации.";
    // No test writes missing.json. The expected text stops after the dash, since what follows
    // depends on the failure.
    QTest::newRow("configuration missing") << QString() << QByteArray() << "missing.json"
                                           << "Ошибка открытия файла конфигурации - ";
    QTest::newRow("configuration not JSON") << QString() << QByteArray() << "bad.json"
                                            << "Ошибочный формат файла конфигурации. ";
}

void TestLoadProject::wholeLoadErrors()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, config);
    QFETCH(QString, error);
    // Cut off inside the array, so it cannot be parsed. It is written for each row, although only
    // the last one reads it.
    QVERIFY(!write(m_dir.path(), QStringLiteral("bad.json"), "{\"data\": [").isEmpty());
    QVariantMap params { { QStringLiteral("loadModel"), QVariantList { target(QStringLiteral("a"), 1) } } };
    if (!name.isEmpty())
        params.insert(QStringLiteral("binFilePath"), project(name, content));
    if (!config.isEmpty())
        params.insert(QStringLiteral("configFilePath"), m_dir.filePath(config));

    QSignalSpy messages(m_loader, &LoadProject::onMessage);
    QSignalSpy errors(m_loader, &LoadProject::onError);
    m_loader->startLoad(params);
    QCOMPARE(errors.size(), 1);
    // Compared by its beginning, because the configuration errors go on with details after the
    // fixed part.
    QVERIFY2(detail(errors, 0).startsWith(error), qPrintable(detail(errors, 0)));
    // An empty uid marks an error of the whole load rather than of one target. The absence of
    // messages below shows that target "a" was not even started.
    QCOMPARE(errors.at(0).at(1).toString(), QString());
    QVERIFY(messages.isEmpty());
    // A load refused as a whole leaves no machine behind as a child of the loader.
    QVERIFY(m_loader->findChildren<QObject *>().isEmpty());
}

// Each target is checked on its own; a refused one does not stop the others.
void TestLoadProject::targetChecks()
{
    const QString path = project(QStringLiteral("t.bin"),
                                 projectBytes(document(26, "\x01", { { QStringLiteral("HWBuildMin"), 3 } })));
    // The project wants type 26 and build 3 or higher. "a" has exactly 3 and passes, "b" has the
    // wrong type in spite of its build 9, "c" has build 2 and is too old, and "d" passes without
    // an IP address.
    const QVariantList targets { target(QStringLiteral("a"), 26, 3, QStringLiteral("10.0.0.1")),
                                 target(QStringLiteral("b"), 27, 9, QStringLiteral("10.0.0.2")),
                                 target(QStringLiteral("c"), 26, 2, QStringLiteral("10.0.0.3")),
                                 target(QStringLiteral("d"), 26, 4) };
    QSignalSpy messages(m_loader, &LoadProject::onMessage);
    QSignalSpy errors(m_loader, &LoadProject::onError);
    m_loader->startLoad({ { QStringLiteral("binFilePath"), path }, { QStringLiteral("loadModel"), targets } });

    // The started machines of "a" and "d" end at once: their protocol opens no connection.
    QCOMPARE(errors.size(), 4);
    QCOMPARE(detail(errors, 0), noConnection);
    QCOMPARE(errors.at(0).at(1).toString(), QStringLiteral("a"));
    // The types appear as four hex digits: 27 is 0x001b and 26 is 0x001a.
    QCOMPARE(detail(errors, 1), QStringLiteral("Тип контроллера (0x001b) не совпадает с типом указанном в файле (0x001a)."));
    // A refused target is named by its devIP, but a started one by its uid: "a" has an address as
    // well and is still reported as "a".
    QCOMPARE(errors.at(1).at(1).toString(), QStringLiteral("10.0.0.2"));
    QCOMPARE(detail(errors, 2), QStringLiteral("Для загрузки этого проекта номер сборки ядра контроллера должен быть не меньше 3."));
    QCOMPARE(errors.at(2).at(1).toString(), QStringLiteral("10.0.0.3"));
    QCOMPARE(detail(errors, 3), noConnection);
    QCOMPARE(errors.at(3).at(1).toString(), QStringLiteral("d"));
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages.at(0), QVariantList({ QStringLiteral("Подключение к контроллеру"), QStringLiteral("a") }));
    QCOMPARE(messages.at(1).at(1).toString(), QStringLiteral("d"));

    // HWType 0 checks no type.
    messages.clear();
    errors.clear();
    m_loader->resetCallbacks();
    // Connected after resetCallbacks, so it counts whether or not the earlier spies are still
    // connected.
    QSignalSpy again(m_loader, &LoadProject::onMessage);
    // Here the single target stands at the top level instead of in "loadModel". Its type 99 would
    // be refused if the project's type 0 were compared.
    m_loader->startLoad({ { QStringLiteral("binFilePath"), project(QStringLiteral("z.bin"), projectBytes(document(0, "\x01"))) },
                          { QStringLiteral("connection"), target(QStringLiteral("x"), 99).value(QStringLiteral("connection")) },
                          { QStringLiteral("parameters"), target(QStringLiteral("x"), 99).value(QStringLiteral("parameters")) } });
    QCOMPARE(again.size(), 1);
    QCOMPARE(again.at(0).at(1).toString(), QStringLiteral("x"));
}

void TestLoadProject::projectContent()
{
    // Covers what can stand in the list: a name under "res/", the same prefix in capitals, an
    // entry that is no object, a name given twice, an empty file, one without data, and hex digits
    // in mixed case.
    const QJsonArray files { file(QStringLiteral("res/ui.json"), "resource"),
                             file(QStringLiteral("/ui.json"), "first"),
                             file(QStringLiteral("RES/x"), "capitals"),
                             QJsonValue(5),
                             file(QStringLiteral("/ui.json"), "second"),
                             file(QStringLiteral("/empty"), QByteArray()),
                             // Without data, as without bytes: the file goes from the controller.
                             QJsonObject { { QStringLiteral("fileName"), QStringLiteral("/nodata") } },
                             QJsonObject { { QStringLiteral("fileName"), QStringLiteral("/upper") },
                                           { QStringLiteral("data"), QStringLiteral("0A0b") } } };
    const QString path = project(QStringLiteral("c.bin"),
                                 projectBytes(document(0, QByteArray::fromHex("00ff10"), { { QStringLiteral("files"), files } })));
    // With no targets in the list no machine starts, so what is compared below comes from reading
    // the project alone.
    m_loader->startLoad({ { QStringLiteral("binFilePath"), path }, { QStringLiteral("lock"), true },
                          { QStringLiteral("loadModel"), QVariantList() } });
    QCOMPARE(m_loader->code(), QByteArray::fromHex("00ff10"));
    // "res/ui.json" is left out while "RES/x" stays, so the prefix is matched by case. The number
    // 5 is skipped without an error, and empty files keep their keys.
    QCOMPARE(m_loader->files().keys(), QStringList({ QStringLiteral("/empty"), QStringLiteral("/nodata"), QStringLiteral("/ui.json"),
                                                     QStringLiteral("/upper"), QStringLiteral("RES/x") }));
    // Of two entries with one name, the later wins.
    QCOMPARE(m_loader->files().value(QStringLiteral("/ui.json")), QByteArray("second"));
    QCOMPARE(m_loader->files().value(QStringLiteral("/nodata")), QByteArray());
    QCOMPARE(m_loader->files().value(QStringLiteral("/upper")), QByteArray::fromHex("0a0b"));
    QVERIFY(m_loader->lock());

    // resetCallbacks drops the code and the files but leaves the lock as it was set.
    m_loader->resetCallbacks();
    QVERIFY(m_loader->code().isEmpty());
    QVERIFY(m_loader->files().isEmpty());
    QVERIFY(m_loader->lock());
}

void TestLoadProject::duiReadNeedsNoFile()
{
    QSignalSpy messages(m_loader, &LoadProject::onMessage);
    QSignalSpy errors(m_loader, &LoadProject::onError);
    // Without "loadDUIFile" these parameters would end in "nothing to do"; with it, the load goes
    // on to the target although no file is given.
    m_loader->startLoad({ { QStringLiteral("loadDUIFile"), true },
                          { QStringLiteral("connection"), target(QStringLiteral("u"), 1).value(QStringLiteral("connection")) },
                          { QStringLiteral("parameters"), target(QStringLiteral("u"), 1).value(QStringLiteral("parameters")) } });
    // The machine starts: only the target's connection stops it.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(detail(errors, 0), noConnection);
    QCOMPARE(messages.size(), 1);
    QVERIFY(m_loader->loadDUIFile());
}

void TestLoadProject::configurationFile()
{
    const QString path = write(m_dir.path(), QStringLiteral("c.vcfg"), "{\"data\": [{\"name\": \"v\"}]}");
    // The path goes in as a file URL here, while other tests give plain paths; the loader has to
    // accept both.
    m_loader->startLoad({ { QStringLiteral("configFilePath"), QUrl::fromLocalFile(path).toString() },
                          { QStringLiteral("loadModel"), QVariantList() } });
    QCOMPARE(m_loader->configuration().value(QStringLiteral("data")).toList().size(), 1);
}

// A receiver that stops the load from inside a report hears nothing more.
void TestLoadProject::abortFromInsideAReport_data()
{
    // "reset" chooses the call made from inside the report, resetCallbacks or abortLoad; "onError"
    // chooses the signal it is made from.
    QTest::addColumn<bool>("reset");
    QTest::addColumn<bool>("onError");
    QTest::newRow("abort on an error") << false << true;
    QTest::newRow("abort on a message") << false << false;
    QTest::newRow("reset on an error") << true << true;
    QTest::newRow("reset on a message") << true << false;
}

void TestLoadProject::abortFromInsideAReport()
{
    QFETCH(bool, reset);
    QFETCH(bool, onError);
    const QString path = project(QStringLiteral("a.bin"), projectBytes(document(26, "\x01")));
    // The first target is refused by type (an error), the second starts (a message).
    const QVariantList targets { target(QStringLiteral("a"), 27), target(QStringLiteral("b"), 26),
                                 target(QStringLiteral("c"), 27), target(QStringLiteral("d"), 26) };
    int reports = 0;
    // Called directly by the signal, so it runs while startLoad is still going through the
    // targets. The loader must notice the stop when the emit returns and not go on with the next
    // target.
    auto stop = [&] {
        ++reports;
        if (reset)
            m_loader->resetCallbacks();
        else
            m_loader->abortLoad();
    };
    // Connected before the spies: Qt calls receivers in the order of connection, so the load is
    // already stopped when the spies get the same report.
    if (onError)
        connect(m_loader, &LoadProject::onError, this, stop);
    else
        connect(m_loader, &LoadProject::onMessage, this, stop);
    QSignalSpy messages(m_loader, &LoadProject::onMessage);
    QSignalSpy errors(m_loader, &LoadProject::onError);
    m_loader->startLoad({ { QStringLiteral("binFilePath"), path }, { QStringLiteral("loadModel"), targets } });
    // More than one means that a target after the stop was still refused or started.
    QCOMPARE(reports, 1);
    // Nothing was started after the stop (stopped machines leave their parent at once).
    QVERIFY(m_loader->findChildren<QObject *>().isEmpty());
    // Stopping at the error of "a" leaves one report in all. Stopping at a message leaves two: the
    // error of "a", then the message of "b". The count is compared for abortLoad only.
    if (!reset)
        QCOMPARE(messages.size() + errors.size(), onError ? 1 : 2);
    // Lets queued calls run and then carries out pending deleteLater calls, so a machine started
    // late from the event loop would show up in the second look at the children.
    QTest::qWait(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(m_loader->findChildren<QObject *>().isEmpty());
}

// The service and its step machines translate under their own class names.
void TestLoadProject::englishTexts()
{
    QTranslator translator;
    // QM_FILE is a macro set by the build; a translation that is missing or cannot be read fails
    // the test here.
    QVERIFY(translator.load(QStringLiteral(QM_FILE)));
    QCoreApplication::installTranslator(&translator);
    QSignalSpy messages(m_loader, &LoadProject::onMessage);
    QSignalSpy errors(m_loader, &LoadProject::onError);
    // The first load fails in the service itself and the second in a step machine, so the two
    // together cover both translation contexts. The first gives no message, which makes
    // messages.at(0) belong to the second.
    m_loader->startLoad({ { QStringLiteral("loadModel"), QVariantList { target(QStringLiteral("a"), 1) } } });
    m_loader->startLoad({ { QStringLiteral("loadDUIFile"), true }, { QStringLiteral("loadModel"), QVariantList { target(QStringLiteral("a"), 1) } } });
    // Taken out before the comparisons, because a failed QCOMPARE leaves the function at once.
    QCoreApplication::removeTranslator(&translator);
    QCOMPARE(detail(errors, 0), QStringLiteral("No project or configuration file chosen."));
    QCOMPARE(messages.at(0).at(0).toString(), QStringLiteral("Connecting to the controller"));
    QCOMPARE(detail(errors, 1), QStringLiteral("Cannot connect to the controller - connection type \"none\" is not supported"));
}

// A controller without a uid is the one reached where it was: the same port and address,
// or the same IP address; the line's speed changes with a reset and does not count.
void TestLoadProject::controllerKeys_data()
{
    QTest::addColumn<QString>("firstUid");
    QTest::addColumn<QVariantMap>("first");
    QTest::addColumn<QString>("secondUid");
    QTest::addColumn<QVariantMap>("second");
    QTest::addColumn<bool>("same");
    // The baud rate can be given separately, so that a row can change it and nothing else.
    auto com = [](const QString &port, int addr, int baudrate = 19200) {
        return QVariantMap { { QStringLiteral("protocol"), QStringLiteral("RS485") }, { QStringLiteral("port"), port },
                             { QStringLiteral("addr"), addr }, { QStringLiteral("baudrate"), baudrate },
                             { QStringLiteral("parity"), 0 } };
    };
    auto net = [](const QString &devIP) {
        return QVariantMap { { QStringLiteral("protocol"), QStringLiteral("Ethernet") }, { QStringLiteral("devIP"), devIP } };
    };
    const QString none;
    const QString uid = QStringLiteral("0123456789abcdef0123456789abcdef");
    // 19200 against 9600 on the same port and address still gives the same controller.
    QTest::newRow("one serial controller") << none << com(QStringLiteral("COM3"), 5) << none
                                           << com(QStringLiteral("COM3"), 5, 9600) << true;
    QTest::newRow("other address") << none << com(QStringLiteral("COM3"), 5) << none << com(QStringLiteral("COM3"), 6) << false;
    QTest::newRow("other port") << none << com(QStringLiteral("COM3"), 5) << none << com(QStringLiteral("COM4"), 5) << false;
    QTest::newRow("one network controller") << none << net(QStringLiteral("10.0.0.5")) << none << net(QStringLiteral("10.0.0.5"))
                                            << true;
    QTest::newRow("other IP address") << none << net(QStringLiteral("10.0.0.5")) << none << net(QStringLiteral("10.0.0.6"))
                                      << false;
    // A uid outweighs the connection: a serial line and an IP address with the same uid are one
    // controller.
    QTest::newRow("a uid wherever it is") << uid << com(QStringLiteral("COM3"), 5) << uid << net(QStringLiteral("10.0.0.5"))
                                          << true;
    // The line is the same, but a controller with a uid is not matched with one known only by its
    // place.
    QTest::newRow("a uid and none") << uid << com(QStringLiteral("COM3"), 5) << none << com(QStringLiteral("COM3"), 5) << false;
}

void TestLoadProject::controllerKeys()
{
    QFETCH(QString, firstUid);
    QFETCH(QVariantMap, first);
    QFETCH(QString, secondUid);
    QFETCH(QVariantMap, second);
    QFETCH(bool, same);
    QCOMPARE(LoadProject::controllerKey(firstUid, first) == LoadProject::controllerKey(secondUid, second), same);
    // Stored under the key of the first controller and read back through the uid and connection of
    // the second, so the state lookup has to build its key by the same rules as controllerKey.
    m_loader->setProgrammingMode(LoadProject::controllerKey(firstUid, first), LoadProject::Left);
    m_loader->setSettingsReset(LoadProject::controllerKey(firstUid, first), true);
    const QVariantMap state = m_loader->controllerState(secondUid, second);
    // A controller under another key shows the starting values, NotLeft and false, and not those
    // of its neighbour.
    QCOMPARE(state.value(QStringLiteral("programmingMode")).toInt(), same ? int(LoadProject::Left) : int(LoadProject::NotLeft));
    QCOMPARE(state.value(QStringLiteral("settingsReset")).toBool(), same);
}

QTEST_GUILESS_MAIN(TestLoadProject)
#include "tst_loadproject.moc"
