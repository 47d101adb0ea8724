/*
 * Checks each serial model in the script's table twice over one simulated port: first a project
 * load that resets the controller's settings, then a search that is told nothing about the
 * address. scriptModels() parses the table, foundAt247_data() turns it into test rows, and
 * foundAt247() shapes a SimDevice into the model by JSON commands before using it. The simulated
 * device has to live through both phases, because the search looks for the state that the load
 * left in it. The load run goes out of scope before the search begins on the same port.
 */
#include "loadharness.h"
#include "loadprojectctrl.h"
#include "serialportmng.h"
#include "simdevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace LoadTest;
using namespace ProjectGen;

// Every model that scripts/run-simulated.sh offers, set up as the script sets it up: a load
// that resets the controller's settings, then a plain new search of its port, which is the
// road a new user takes. The search finds the controller at 247.
class tst_SearchAfterReset : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void foundAt247_data();
    void foundAt247();

private:
    QTemporaryDir m_dir;
};

namespace {
// Compared with endsWith(), so this has to be the last line of the load's closing text. The
// literal is UTF-8 and goes through QString::fromUtf8() before the comparison.
const char resetLine[] = "\nАдрес устройства установлен в 247, параметры всех портов - 9600/Чёт";

// The script's model table: name|caption|hardware type|firmware version|build|program id|
// program version|build.
QList<QStringList> scriptModels()
{
    QFile script(QStringLiteral(SOURCE_DIR "/scripts/run-simulated.sh"));
    // An unreadable script gives an empty list, which the count check in foundAt247_data() turns
    // into a failure.
    if (!script.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(script.readAll());
    // The class [^'] also matches line breaks, so the group takes the whole table up to the
    // closing quote. Without a match captured(1) is empty and the list stays empty.
    const QRegularExpressionMatch table = QRegularExpression(QStringLiteral("models='([^']*)'")).match(text);
    QList<QStringList> models;
    // Blank lines are dropped, but empty fields inside a row keep their place: "a||c" splits into
    // three parts, so the later indexes do not shift.
    for (const QString &line : table.captured(1).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        models.append(line.split(QLatin1Char('|')));
    return models;
}
} // namespace

// The first field names the test row and also the fixture and the .bin file that foundAt247()
// uses, so it should be unique in the table.
void tst_SearchAfterReset::foundAt247_data()
{
    QTest::addColumn<QStringList>("model");
    const QList<QStringList> models = scriptModels();
    // Fails early when the table was not found or has shrunk; an empty list would pass the loop
    // below without checking a single model.
    QVERIFY2(models.size() >= 8, "the script's model table is read");
    for (const QStringList &model : models) {
        // foundAt247() reads the fields up to model.at(7), so a row with fewer than eight would be
        // read out of range there.
        QVERIFY2(model.size() == 8, qPrintable(model.join(QLatin1Char('|'))));
        // The Aerix is a network device only: the script runs it on the network.
        if (model.first() == QLatin1String("aerix"))
            continue;
        QTest::newRow(qPrintable(model.first())) << model;
    }
}

// The load talks to address 12, while the search is given only port, speed and parity. The 247 in
// the found record therefore cannot come from the values passed in here.
void tst_SearchAfterReset::foundAt247()
{
    QFETCH(QStringList, model);
    // A serial answer gets its full second, whatever the machine's load.
    LoadProjectCtrl::setTimeScale(1.0);
    SimDevice device;
    // 9600 with even parity is also what the load and the search below use; their parity 2 is the
    // value of QSerialPort::EvenParity.
    QVERIFY2(device.startPty(QStringLiteral("9600:E"), { QStringLiteral("--any-unit") }), qPrintable(device.errorString()));
    QJsonArray commands{
        QJsonObject{ { QStringLiteral("cmd"), QStringLiteral("identity") }, { QStringLiteral("hwType"), model.at(2).toInt() },
                     { QStringLiteral("swType"), 4 }, { QStringLiteral("version"), model.at(3).toInt() },
                     { QStringLiteral("build"), model.at(4).toInt() },
                     { QStringLiteral("uid"), QStringLiteral("00112233445566778899aabbccddeeff") } },
        QJsonObject{ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 0 },
                     { QStringLiteral("hex"), QStringLiteral("000c") } },
        QJsonObject{ { QStringLiteral("cmd"), QStringLiteral("size") }, { QStringLiteral("size"), 65536 } },
        QJsonObject{ { QStringLiteral("cmd"), QStringLiteral("project") }, { QStringLiteral("uid"), model.at(5) },
                     { QStringLiteral("version"), model.at(6).toInt() }, { QStringLiteral("build"), model.at(7).toInt() } },
    };
    // The fixture is optional: without the file the model gets only the commands above. A file
    // that exists must hold a non-empty array, and since a parse error gives an empty one, broken
    // JSON fails the test too.
    QFile module(QStringLiteral(SOURCE_DIR "/tests/fixtures/modules/") + model.first() + QStringLiteral(".json"));
    if (module.open(QIODevice::ReadOnly)) {
        const QJsonArray more = QJsonDocument::fromJson(module.readAll()).array();
        QVERIFY(!more.isEmpty());
        for (const QJsonValue &command : more)
            commands.append(command);
    }
    // The commands are sent in array order, the fixture's after the common ones. A reply without
    // "ok" reads as false, and the failure prints the refused command.
    for (const QJsonValue &command : commands)
        QVERIFY2(device.command(command.toObject()).value(QStringLiteral("ok")).toBool(),
                 qPrintable(QJsonDocument(command.toObject()).toJson(QJsonDocument::Compact)));

    // The load, as the project page starts it for a controller found at 12.
    QVariantMap load{
        { QStringLiteral("connection"), QVariantMap{ { QStringLiteral("protocol"), QStringLiteral("RS485") },
                                                     { QStringLiteral("port"), device.ptyPath() },
                                                     { QStringLiteral("addr"), 12 },
                                                     { QStringLiteral("baudrate"), 9600 },
                                                     { QStringLiteral("parity"), 2 } } },
        { QStringLiteral("parameters"), QVariantMap{ { QStringLiteral("uid"), QStringLiteral("u1") } } },
        { QStringLiteral("binFilePath"),
          write(m_dir.path(), model.first() + QStringLiteral(".bin"), projectBytes(document(0, pattern(130)))) },
        { QStringLiteral("resetEEPROM"), true },
    };
    {
        LoadRun run;
        run.loader.startLoad(load);
        QVERIFY(run.finish(60000));
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QVERIFY2(run.endText().endsWith(QString::fromUtf8(resetLine)), qPrintable(run.endText()));
    }

    SerialPortMng search;
    search.resetCallbacks();
    QSignalSpy found(&search, &DeviceFinder::foundDevice);
    search.mbFastSearch(device.ptyPath(), 9600, 2);
    // Waits up to 30 seconds. The checks below use the first argument of the first signal, so
    // later records do not change the result.
    QVERIFY(found.wait(30000));
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    const QVariantMap connection = record.value(QStringLiteral("connection")).toMap();
    QCOMPARE(connection.value(QStringLiteral("addr")).toInt(), 247);
    QCOMPARE(connection.value(QStringLiteral("baudrate")).toInt(), 9600);
    // Compares with the hardware type given to the simulator above, so the record has to describe
    // this model and not just some answer at 247.
    QCOMPARE(record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), model.at(2).toInt());
}

QTEST_MAIN(tst_SearchAfterReset)
#include "tst_searchafterreset.moc"
