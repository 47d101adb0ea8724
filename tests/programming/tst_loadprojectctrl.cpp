/*
 * Runs whole controller loads against a simulated Modbus device, over TCP and over serial lines,
 * and checks the requests on the wire, the loader's reports and the state the device is left in. A
 * typical test prepares faults or commands on a SimDevice, starts the loader of a LoadRun with a
 * map describing the target, waits in finish() for an end or an error, and then compares the
 * recorded requests and texts. Time scale, client factory and settings are shared by the whole
 * process, so init() and cleanup() put them back around each data row. Progress texts also serve
 * as hooks: several tests act on the device from a slot when a certain step is announced.
 */
#include "loadharness.h"
#include "loadprojectctrl.h"
#include "ptypair.h"
#include "qmodbustcpclient.h"
#include "simdevice.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSerialPort>
#include <QSettings>
#include <QTemporaryDir>

using namespace LoadTest;
using namespace ProjectGen;

namespace {
// A loopback address of the test's own, so that the standard Modbus port can be taken there
// without meeting a server on the usual local address.
const char deviceAddress[] = "127.0.0.125";
// No test starts a device here, so a connection to it fails; refusedConnection() depends on that.
const char silentAddress[] = "127.0.0.126";
// Compared through QString::fromUtf8, so the source has to stay encoded in UTF-8.
const char success[] = "Загрузка успешно завершена.";
// Begins with a line break because the loader's end text is this line appended straight to the
// success text. It is expected when the load resets the settings and writes no configuration;
// configurationOverSerial() resets too and still expects the bare success text.
const char resetLine[] = "\nАдрес устройства установлен в 247, параметры всех портов - 9600/Чёт";
// 32 hex digits, thus 16 bytes. init() writes them at block address 0x50, where a load from an
// update file compares them with the file's own program.
const char programUid[] = "0123456789abcdef0123456789abcdef";
}

// Qt Test calls the private slots in the order of declaration, and a slot named with _data feeds
// rows to the slot of the same name. For each row init() runs before and cleanup() after, so every
// row meets a fresh device.
class TestLoadProjectCtrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void fullLoadOverTcp();
    void refusedChunkFallsBackTo64();
    void blanksBetweenHexDigits_data();
    void blanksBetweenHexDigits();
    void stepFaults_data();
    void stepFaults();
    void accessMask_data();
    void accessMask();
    void loginAndLock();
    void resetOverTcp();
    void specialAddressEndsAfterWorkingMode();
    void restartAfterWorkingMode_data();
    void restartAfterWorkingMode();
    void echoRetries_data();
    void echoRetries();
    void echoDropped_data();
    void echoDropped();
    void finalCheckIsPaced_data();
    void finalCheckIsPaced();
    void loginAtTheFinalCheck_data();
    void loginAtTheFinalCheck();
    void workingModeRequestLost_data();
    void workingModeRequestLost();
    void modeReadNotAnswered_data();
    void modeReadNotAnswered();
    void reconnectionToAVanishedPortIsPaced();
    void refusedConnection();
    void configurationOnly_data();
    void configurationOnly();
    void configurationRefused_data();
    void configurationRefused();
    void configurationOverSerial_data();
    void configurationOverSerial();
    void targetWithoutConnection_data();
    void targetWithoutConnection();
    void abortLeavesTheControllerAsItIs();
    void programmingModeLeft_data();
    void programmingModeLeft();
    void controllersWithoutUid();
    void fullLoadOverRtuWithReset_data();
    void fullLoadOverRtuWithReset();
    void busySerialPort();
    void vanishedSerialPortEndsTheLoad();
    void serialPortFreeWhenTheLoadReports_data();
    void serialPortFreeWhenTheLoadReports();

private:
    // Writes the project into the shared temporary directory and returns its path. The name is
    // p.bin or p.upd whatever the content, so a test needing two projects at once must not call it
    // twice with the same kind.
    QString projectPath(const QByteArray &code, const QJsonArray &files = {}, bool update = false);
    // The fault, or command, from the first request for working mode on: the steps before it
    // meet none.
    void atWorkingMode(LoadRun &run, const QJsonObject &faultOrCommand);
    // Returns the mode register as four hex digits, for example "0001" in programming mode and
    // "0002" in working mode. It asks the simulator through its command channel and not over
    // Modbus, so the read does not show among the recorded requests; modeReadNotAnswered() counts
    // on that.
    QString register7() { return command({ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 7 },
                                           { QStringLiteral("count"), 1 } }).value(QStringLiteral("hex")).toString(); }
    // Copies the target and adds the project's path to it. A target passed to the loader without
    // this step carries no program, which is how the configuration-only tests work.
    QVariantMap params(const QString &path, const QVariantMap &target);
    // Static, so that its address can be given to the loader and the capture-free factory in
    // modeReadNotAnswered() can call it.
    static QModbusClient *clientFactory(const QVariantMap &connection, QObject *parent);
    QJsonObject command(const QJsonObject &cmd) { return m_device->command(cmd); }

    // One directory for the whole run. It also holds the settings written by the tests, and Qt
    // removes it together with the test object.
    QTemporaryDir m_dir;
    // Owned by the class between init() and cleanup(). Tests that need a serial line create a
    // second device of their own next to it.
    SimDevice *m_device = nullptr;
};

void TestLoadProjectCtrl::initTestCase()
{
    // Everything below writes into this directory, so a failure here has to stop the run.
    QVERIFY(m_dir.isValid());
    // Default-constructed QSettings follow the default format only. Without this line they would
    // use the native format and ignore the path set next.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    // Sends the settings to the temporary directory. Without it the clear() in init() would wipe
    // the settings of the user who runs the tests.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    // Limits of a fifth: 200 ms between attempts, 6 s to reconnect, 2 s of echoes, 1 s for a
    // TCP answer.
    LoadProjectCtrl::setTimeScale(0.2);
    // Set for every load, though it changes only one address, so that no test can reach the
    // special address by mistake.
    LoadProjectCtrl::setClientFactory(&clientFactory);
}

// The special address must never see traffic: it is the simulated device here.
QModbusClient *TestLoadProjectCtrl::clientFactory(const QVariantMap &connection, QObject *parent)
{
    // The client is built by the loader's own code first, so the tests exercise the real
    // connection parameters and change just the network address afterwards.
    QModbusClient *client = LoadProjectCtrl::createClient(connection, parent);
    // Only the client is redirected. The connection map keeps the special address, and the loader
    // can go on treating the target as special.
    if (connection.value(QStringLiteral("devIP")).toString() == QLatin1String("192.168.1.1"))
        client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QString::fromLatin1(deviceAddress));
    return client;
}

// Builds the state each row starts from: no stored keys, an idle network device and a known
// program identity.
void TestLoadProjectCtrl::init()
{
    // Pairing keys stored by one test would let accessMask() get past the login that it expects to
    // stop.
    QSettings().clear();
    m_device = new SimDevice;
    // The loader addresses unit 0 on a network, which a Modbus server may leave unanswered, hence
    // the two options. Port 502 is a privileged port on many Unix systems, so the environment has
    // to allow binding it.
    QVERIFY2(m_device->startTcp(QString::fromLatin1(deviceAddress), { QStringLiteral("--any-unit"),
                                                                      QStringLiteral("--answer-unit-zero") }, 502),
             qPrintable(m_device->errorString()));
    // Twenty bytes, ten registers: the 16 of the identity and then 0003 and 0004. The row for
    // another program in stepFaults_data() overwrites the first byte with ff to make the
    // comparison fail.
    QVERIFY(m_device->setBlock(0x50, QByteArray::fromHex(programUid) + QByteArray::fromHex("00030004")));
}

// Qt Test runs it after a failed row too, so scales and factories changed inside a test are
// restored here and not at the end of that test, which a failing check would never reach.
void TestLoadProjectCtrl::cleanup()
{
    // Frees the address and port that the next init() binds again.
    delete m_device;
    m_device = nullptr;
    LoadProjectCtrl::setTimeScale(0.2);
    LoadProjectCtrl::setClientFactory(&clientFactory);
}

// Turns code and files into a document and writes it in the packing that its kind needs:
// projectBytes() for a full project, updateBytes() for an update.
QString TestLoadProjectCtrl::projectPath(const QByteArray &code, const QJsonArray &files, bool update)
{
    QJsonObject extra;
    // The "files" member is left out, not written as an empty array, when there are none.
    if (!files.isEmpty())
        extra.insert(QStringLiteral("files"), files);
    const QJsonObject doc = document(0, code, extra);
    return write(m_dir.path(), update ? QStringLiteral("p.upd") : QStringLiteral("p.bin"),
                 update ? updateBytes(doc) : projectBytes(doc));
}

// The argument stays untouched, so one target map can serve several loads, as in
// controllersWithoutUid().
QVariantMap TestLoadProjectCtrl::params(const QString &path, const QVariantMap &target)
{
    QVariantMap map = target;
    map.insert(QStringLiteral("binFilePath"), path);
    return map;
}

// The reference run: every step of a network load in order, with the exact texts and the exact
// bytes. The fault tests vary single steps of this sequence.
void TestLoadProjectCtrl::fullLoadOverTcp()
{
    // 1030 is 1024 + 6, which forces a second chunk of six real bytes and 1018 zeros.
    const QByteArray code = pattern(1030);
    LoadRun run;
    // The files are given in the reverse of their name order, so the order on the wire proves the
    // sorting. A file without data stands for a deletion.
    run.loader.startLoad(params(projectPath(code, { file(QStringLiteral("/b"), QByteArray()), file(QStringLiteral("/a"), "abc") }),
                                ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    // Checked before the end text, because the message then shows the loader's own reason for a
    // failure.
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    // The second argument of the signal tells which controller the end belongs to; "u1" is the uid
    // that ethernet() gives by default.
    QCOMPARE(run.ends.at(0).at(1).toString(), QStringLiteral("u1"));
    // Percentages are of the real code length, cut to whole numbers: 0 of 1030 gives 0%, 1024 of
    // 1030 gives 99%. The comparison covers the whole list, so one more or one less text fails it.
    QCOMPARE(run.texts(), QStringList({ QStringLiteral("Подключение к контроллеру"),
                                        QStringLiteral("Проверка персонализации..."),
                                        QStringLiteral("Проверка устройства перед программированием..."),
                                        QStringLiteral("Установка режима программирования..."),
                                        QStringLiteral("Загрузка проекта 0%"), QStringLiteral("Загрузка проекта 99%"),
                                        QStringLiteral("Загрузка файла /a - 0%"), QStringLiteral("Загрузка файла /a - 100%"),
                                        QStringLiteral("Установка рабочего режима"),
                                        QStringLiteral("Проверка связи после программирования..."),
                                        QStringLiteral("Проверка связи после программирования..."),
                                        QStringLiteral("Проверка связи после программирования...") }));

    const QList<QByteArray> adus = m_device->requests();
    // Byte 6 of a Modbus TCP frame is the unit identifier: two bytes each of transaction, protocol
    // and length come before it.
    for (const QByteArray &adu : adus)
        QCOMPARE(int(quint8(adu.at(6))), 0);
    const QList<QByteArray> all = pdus(adus);
    // Two chunks of 1024 bytes, the last padded with zeros.
    const QList<QByteArray> chunks = withCode(all, 0x15);
    // After the function code 0x15 come a four-byte offset and the length, then the data. With
    // 1024 bytes the length takes two bytes, 0400.
    QCOMPARE(chunks.size(), 2);
    QCOMPARE(chunks.at(0), QByteArray::fromHex("15000000000400") + code.left(1024));
    // The offset 00000400 is 1024, and the length is still the full 1024 although only six bytes
    // are left.
    QCOMPARE(chunks.at(1), QByteArray::fromHex("15000004000400") + code.mid(1024) + QByteArray(1018, '\0'));
    // Reads the code back from the device as well, so that the padding is checked where it arrives
    // and not just in the requests.
    QCOMPARE(command({ { QStringLiteral("cmd"), QStringLiteral("code") } }).value(QStringLiteral("hex")).toString(),
             QString::fromLatin1((code + QByteArray(1018, '\0')).toHex()));
    // Files by name: "/a" created, written in one block, closed; then "/b" deleted.
    QCOMPARE(withCode(all, 0x64), QList<QByteArray>({ QByteArray::fromHex("6412000202") + QByteArray("/a\0", 3),
                                                       QByteArray::fromHex("64130000000000030101616263"),
                                                       QByteArray::fromHex("64140101"),
                                                       QByteArray::fromHex("6415") + QByteArray("/b\0", 3) }));
    // Register 7 is written twice: 1 asks for programming mode, 2 for working mode.
    QCOMPARE(withCode(all, 0x4F), QList<QByteArray>({ QByteArray::fromHex("4f00070001"), QByteArray::fromHex("4f00070002") }));
    // The load ends with a Modbus diagnostic echo. Anything sent after it would mean that the
    // loader goes on after its end.
    QCOMPARE(all.last(), QByteArray::fromHex("080000438a"));
    // The first question is the read of six registers at 0x80, the one that stepFaults_data()
    // refuses or alters for the personalization rows.
    QCOMPARE(all.first(), QByteArray::fromHex("4500800006"));
}

// A device that cannot take 1024 bytes at once gets the code again from the beginning in chunks of
// 64.
void TestLoadProjectCtrl::refusedChunkFallsBackTo64()
{
    // Exception 3 is what brings about the smaller chunks; the same request refused with 2 ends
    // the load in stepFaults(). The fault names no count and is used up by the first chunk.
    QVERIFY(m_device->fault({ { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("code"), 3 },
                              { QStringLiteral("prefix"), QStringLiteral("15") } }));
    // 200 bytes fill three chunks of 64 and leave eight bytes for a fourth.
    const QByteArray code = pattern(200);
    LoadRun run;
    run.loader.startLoad(params(projectPath(code), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    const QList<QByteArray> chunks = withCode(pdus(m_device->requests()), 0x15);
    // One refused chunk of 1024 and four accepted ones of 64.
    QCOMPARE(chunks.size(), 5);
    // 1 byte of function code, 4 of offset, 2 of length and 1024 of data make 1031.
    QCOMPARE(chunks.at(0).size(), 1031);
    // The length takes a single byte here, 40 hex, so the header is one byte shorter than in the
    // large chunk.
    QCOMPARE(chunks.at(1), QByteArray::fromHex("150000000040") + code.left(64));
    // The offset c0 is 192, where the last eight bytes start; 56 zeros fill the chunk.
    QCOMPARE(chunks.at(4), QByteArray::fromHex("15000000c040") + code.mid(192) + QByteArray(56, '\0'));
    // The fourth small chunk starts at 192 of 200, which is 96%.
    QVERIFY(run.texts().contains(QStringLiteral("Загрузка проекта 96%")));
    // Progress goes back to the start: 0% is told for the refused chunk and again for the first
    // small one.
    QCOMPARE(run.texts().count(QStringLiteral("Загрузка проекта 0%")), 2);
}

// Blanks anywhere between the digits of the program and of its files, as Qt's own hex
// reading skips them: what reaches the controller is the same bytes.
void TestLoadProjectCtrl::blanksBetweenHexDigits_data()
{
    // The Windows line break is treated apart by the test: it goes in after every 16 bytes, any
    // other separator after every byte.
    QTest::addColumn<QString>("separator"); // between bytes
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<bool>("splitBytes"); // a blank between the two digits of each byte too
    // Lets a row leave the code as plain hex, so that a failure can be pinned to the reading of
    // the file's data.
    QTest::addColumn<bool>("inCode"); // false: in the file's data only
    QTest::newRow("spaces") << QStringLiteral(" ") << QString() << QString() << false << true;
    QTest::newRow("tabs") << QStringLiteral("\t") << QString() << QString() << false << true;
    QTest::newRow("line breaks") << QStringLiteral("\n") << QString() << QString() << false << true;
    QTest::newRow("Windows line breaks every 16 bytes") << QStringLiteral("\r\n") << QString() << QString() << false
                                                        << true;
    // The separator is empty, so the digits run on and blanks stand just at the two ends.
    QTest::newRow("leading and trailing") << QString() << QStringLiteral(" \n\t") << QStringLiteral("\r\n ") << false
                                          << true;
    // The hardest row: blanks at every place where one can stand, and capital digits.
    QTest::newRow("within bytes, upper case") << QStringLiteral("  ") << QStringLiteral("\t") << QStringLiteral("\n")
                                              << true << true;
    QTest::newRow("in the file's data only") << QStringLiteral(" ") << QString() << QStringLiteral("\n") << false << false;
}

// Writes the same bytes as a text with blanks and expects the device to hold the plain bytes
// afterwards.
void TestLoadProjectCtrl::blanksBetweenHexDigits()
{
    QFETCH(QString, separator);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(bool, splitBytes);
    QFETCH(bool, inCode);
    // Renders bytes as hex text in the style of the current row. With splitting on, the byte ab
    // becomes "A B"; with it off, "ab".
    auto spaced = [&](const QByteArray &bytes) {
        QStringList parts;
        for (qsizetype i = 0; i < bytes.size(); ++i) {
            QString digits = QString::fromLatin1(bytes.mid(i, 1).toHex());
            // The blank is inserted at index 1, between the two digits, after they have been
            // turned to capitals.
            if (splitBytes)
                digits = digits.toUpper().insert(1, QLatin1Char(' '));
            parts.append(digits);
        }
        // Line breaks of a text editor: every 16 bytes.
        const bool everySixteen = separator == QLatin1String("\r\n");
        QString text;
        for (qsizetype i = 0; i < parts.size(); ++i) {
            // No separator precedes the first byte. With line breaks at every 16th byte, 100 bytes
            // get six of them, before bytes 16, 32, 48, 64, 80 and 96.
            if (i > 0 && (!everySixteen || i % 16 == 0))
                text += separator;
            text += parts.at(i);
        }
        return before + text + after;
    };
    const QByteArray code = pattern(100);
    // 293 bytes that begin seven steps further into the pattern, so the file's content cannot be
    // mistaken for the code.
    const QByteArray data = pattern(300).mid(7);
    const QString codeText = inCode ? spaced(code) : QString::fromLatin1(code.toHex());
    // The prepared text goes in through the extra members, because the code parameter of
    // document() takes raw bytes and would not keep the blanks.
    const QJsonObject doc = document(0, QByteArray(), { { QStringLiteral("code"), codeText },
                                                         { QStringLiteral("files"), QJsonArray { QJsonObject {
                                                               { QStringLiteral("fileName"), QStringLiteral("/a") },
                                                               { QStringLiteral("data"), spaced(data) } } } } });
    LoadRun run;
    run.loader.startLoad(params(write(m_dir.path(), QStringLiteral("s.bin"), projectBytes(doc)),
                                ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    // 100 bytes of code travel in one chunk of 1024, so the device holds 924 zeros after them.
    QCOMPARE(command({ { QStringLiteral("cmd"), QStringLiteral("code") } }).value(QStringLiteral("hex")).toString(),
             QString::fromLatin1((code + QByteArray(1024 - code.size(), '\0')).toHex()));
    // Collects the file's data from all write requests in order, so the check does not depend on
    // the block size the device asked for.
    QByteArray written;
    for (const QByteArray &pdu : withCode(pdus(m_device->requests()), 0x64)) {
        // Function 0x64 carries all file requests, told apart by the second byte; 0x13 is a write.
        // Its data starts after ten bytes, as in the request for "abc" in fullLoadOverTcp().
        if (quint8(pdu.at(1)) == 0x13)
            written += pdu.mid(10);
    }
    QCOMPARE(written, data);
}

// One row for each step of a load and each way it can go wrong, with the error the page is to
// receive. Faults are matched by the first bytes of the request in hex, so a prefix picks both the
// function and its arguments.
void TestLoadProjectCtrl::stepFaults_data()
{
    // Entries with a "cmd" member change the device, the others are faults; stepFaults() tells
    // them apart by that member.
    QTest::addColumn<QJsonArray>("setup");
    // True loads an update file, whose program identity has to match the device's.
    QTest::addColumn<bool>("update");
    // Expected "error" and "errorCode" (-1: absent) and the start of "errorDetail"; an
    // empty detail expects the load to succeed.
    QTest::addColumn<int>("error");
    // Kept apart from "error" because its mere presence matters: it is expected for refusals of
    // programming mode alone.
    QTest::addColumn<int>("errorCode");
    QTest::addColumn<QString>("detail");

    // Leaves the code out when it is 0, which suits kinds such as a dropped connection that have
    // no exception code.
    auto fault = [](const QString &prefix, const QString &kind, int code = 0) {
        QJsonObject f { { QStringLiteral("prefix"), prefix }, { QStringLiteral("kind"), kind } };
        if (code)
            f.insert(QStringLiteral("code"), code);
        return f;
    };
    // Makes the device answer with a ready-made reply that is no exception but has the wrong
    // content.
    auto pdu = [](const QString &prefix, const QString &hex) {
        return QJsonObject { { QStringLiteral("prefix"), prefix }, { QStringLiteral("kind"), QStringLiteral("pdu") },
                             { QStringLiteral("hex"), hex } };
    };
    const int protocol = QModbusDevice::ProtocolError;
    const QString checkText = QStringLiteral("Не возможно проверить код программы, загруженной в контроллер. Возможно "
                                             "контроллер не поддерживает такую возможность.");

    // init() has stored the identity that the update carries, so this row passes the comparison
    // and loads.
    QTest::newRow("update for this program") << QJsonArray() << true << 0 << -1 << QString();
    // The first byte of the identity is changed to ff. Expected error 0 also matches a map without
    // an "error" member, since toInt() of an absent value is 0.
    QTest::newRow("update for another program")
            << QJsonArray { QJsonObject { { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 0x50 },
                                          { QStringLiteral("hex"), QStringLiteral("ff") } } }
            << true << 0 << -1 << QStringLiteral("Выбранный файл предназначен для контроллера с другим кодом программы.");
    QTest::newRow("device check unsupported") << QJsonArray { fault(QStringLiteral("450050"), QStringLiteral("exception"), 2) }
                                              << true << protocol << -1 << checkText;
    // The request goes out once and is resent three times by the client, so four silences are
    // needed to exhaust it. The detail "R" is a marker: any text will do, as long as there is one.
    QTest::newRow("device check silent") << QJsonArray { QJsonObject { { QStringLiteral("prefix"), QStringLiteral("450050") },
                                                                       { QStringLiteral("kind"), QStringLiteral("silence") },
                                                                       { QStringLiteral("count"), 4 } } }
                                         << true << int(QModbusDevice::TimeoutError) << -1 << QStringLiteral("R");
    // Nonzero bytes at 0x80 mark the device as personalised, and no key is present here, so the
    // load has to stop before it programs anything.
    QTest::newRow("personalised, no key installed")
            << QJsonArray { QJsonObject { { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 0x80 },
                                          { QStringLiteral("hex"), QStringLiteral("0a0b0c0d0100000000000000") } } }
            << false << 8 << -1 << QStringLiteral("Загрузка проекта невозможна, отсутствует ключ персонализации.");
    // A refused read at the same address is no obstacle: the load goes on as if the device had no
    // personalization.
    QTest::newRow("personalization read refused") << QJsonArray { fault(QStringLiteral("450080"), QStringLiteral("exception"), 2) }
                                                  << false << 0 << -1 << QString();
    // Exception 8 gets a text of its own, which asks for pairing, while the next row shows how
    // another code is put into the general text. Both hand the code over in "errorCode".
    QTest::newRow("pairing required") << QJsonArray { fault(QStringLiteral("4f00070001"), QStringLiteral("exception"), 8) }
                                      << false << protocol << 8
                                      << QStringLiteral("Ошибка перехода в режим программирования - Требуется сопряжение с устройством");
    QTest::newRow("programming mode refused") << QJsonArray { fault(QStringLiteral("4f00070001"), QStringLiteral("exception"), 4) }
                                              << false << protocol << 4
                                              << QStringLiteral("Ошибка перехода в режим программирования - Ошибка протокола Modbus 4");
    // Exception 2 has no fallback to smaller chunks, unlike the 3 in refusedChunkFallsBackTo64().
    QTest::newRow("code refused") << QJsonArray { fault(QStringLiteral("15"), QStringLiteral("exception"), 2) }
                                  << false << protocol << -1 << QStringLiteral("Ошибка команды записи кода интерпретатора - ");
    QTest::newRow("create refused") << QJsonArray { fault(QStringLiteral("6412"), QStringLiteral("exception"), 2) }
                                    << false << protocol << -1 << QStringLiteral("Ошибка команды создания файла /a. ");
    // The reply is no exception, yet it is not taken for a success: its length is checked too.
    QTest::newRow("create answer short") << QJsonArray { pdu(QStringLiteral("6412"), QStringLiteral("6412010101")) }
                                         << false << 0 << -1 << QStringLiteral("Ошибка команды создания файла /a. ");
    // The device itself is set up to offer a block length of 0. No file could advance in blocks of
    // that size, so the load ends at the creation and never gets to a write.
    QTest::newRow("create with block length 0")
            << QJsonArray { QJsonObject { { QStringLiteral("cmd"), QStringLiteral("fileblock") }, { QStringLiteral("create"), 0 } } }
            << false << 0 << -1 << QStringLiteral("Ошибка команды создания файла /a. ");
    // The reply has to repeat the handle of the request; ffff belongs to no file that this load
    // has created.
    QTest::newRow("write answers another handle") << QJsonArray { pdu(QStringLiteral("6413"), QStringLiteral("6413ffff")) }
                                                  << false << 6 << -1 << QStringLiteral("Ошибка команды загрузки файла. ");
    QTest::newRow("write refused") << QJsonArray { fault(QStringLiteral("6413"), QStringLiteral("exception"), 4) }
                                   << false << protocol << -1 << QStringLiteral("Ошибка команды загрузки файла. ");
    QTest::newRow("close refused") << QJsonArray { fault(QStringLiteral("6414"), QStringLiteral("exception"), 4) }
                                   << false << protocol << -1 << QStringLiteral("Ошибка команды закрытия файла. ");
    // Reported with the text of a failed write, not with the text of a refused close that the row
    // before expects.
    QTest::newRow("close answers another handle") << QJsonArray { pdu(QStringLiteral("6414"), QStringLiteral("6414ffff")) }
                                                  << false << 6 << -1 << QStringLiteral("Ошибка команды загрузки файла. ");
    // Expected error 4 is the exception code itself; the refusals of the other file requests are
    // expected as ProtocolError.
    QTest::newRow("delete refused") << QJsonArray { fault(QStringLiteral("6415"), QStringLiteral("exception"), 4) }
                                    << false << 4 << -1 << QStringLiteral("Ошибка команды удаления файла /b. ");
    // Exception 5 on a deletion counts as done, because the file is not there, which is what the
    // deletion was to reach.
    QTest::newRow("delete of a missing file") << QJsonArray { fault(QStringLiteral("6415"), QStringLiteral("exception"), 5) }
                                              << false << 0 << -1 << QString();
    QTest::newRow("working mode refused") << QJsonArray { fault(QStringLiteral("4f00070002"), QStringLiteral("exception"), 4) }
                                          << false << protocol << -1 << QStringLiteral("Ошибка перевода устройства в рабочий режим - ");
    // Losing the connection at this request is normal for a controller that restarts into its
    // program, so the load goes on to the reconnection and succeeds.
    QTest::newRow("dropped on the working mode") << QJsonArray { fault(QStringLiteral("4f00070002"), QStringLiteral("drop")) }
                                                 << false << 0 << -1 << QString();
    // The connection drops at the first request of all, before any programming, so it is told with
    // the text of a failed connection.
    QTest::newRow("request refused without a reply")
            << QJsonArray { fault(QStringLiteral("450080"), QStringLiteral("drop")) }
            << false << int(QModbusDevice::ConnectionError) << -1 << QStringLiteral("Ошибка подключения к контроллеру - ");
}

// Applies the row's setup to the device, runs one load and checks either a plain success or each
// part of the reported error.
void TestLoadProjectCtrl::stepFaults()
{
    QFETCH(QJsonArray, setup);
    QFETCH(bool, update);
    QFETCH(int, error);
    QFETCH(int, errorCode);
    QFETCH(QString, detail);
    // as_const keeps the loop from detaching the shared JSON array.
    for (const QJsonValue &value : std::as_const(setup)) {
        const QJsonObject object = value.toObject();
        // A command is carried out at once; a fault waits for a request with its prefix.
        if (object.contains(QStringLiteral("cmd")))
            QVERIFY(command(object).value(QStringLiteral("ok")).toBool());
        else
            QVERIFY(m_device->fault(object));
    }
    LoadRun run;
    // The project holds ten bytes of code, one file to write and one to delete, so that every
    // request named in the rows is really sent.
    run.loader.startLoad(params(projectPath(pattern(10), { file(QStringLiteral("/a"), "abc"), file(QStringLiteral("/b"), QByteArray()) }, update),
                                ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    if (detail.isEmpty()) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        return;
    }
    // An error and an end exclude each other: exactly one of the two kinds of report is expected
    // from a load.
    QVERIFY(run.ends.isEmpty());
    const QVariantMap map = run.error();
    const QString text = map.value(QStringLiteral("errorDetail")).toString();
    QVERIFY2(detail == QLatin1String("R") ? !text.isEmpty() : text.startsWith(detail), qPrintable(text));
    QCOMPARE(map.value(QStringLiteral("error")).toInt(), error);
    // Compares the presence of the member first, so a stray "errorCode" fails the rows that expect
    // none.
    QCOMPARE(map.contains(QStringLiteral("errorCode")), errorCode >= 0);
    if (errorCode >= 0)
        QCOMPARE(map.value(QStringLiteral("errorCode")).toInt(), errorCode);
    // Errors name the controller just as successful ends do.
    QCOMPARE(run.errors.at(0).at(1).toString(), QStringLiteral("u1"));
}

// Only a mask with all 28 access bits spares a paired controller the login.
void TestLoadProjectCtrl::accessMask_data()
{
    QTest::addColumn<QVariantMap>("settings");
    QTest::addColumn<bool>("needPairing");
    QTest::addColumn<bool>("login");
    const QString key = QStringLiteral("modbusTcpAccess");
    // Settings without the mask count as no access, the same as no settings at all.
    QTest::newRow("no mask") << QVariantMap { { QStringLiteral("other"), 1 } } << true << true;
    QTest::newRow("no settings") << QVariantMap() << true << true;
    // Seven hex digits f are the 28 bits; the mask makes the login unnecessary even though pairing
    // is needed.
    QTest::newRow("28 bits") << QVariantMap { { key, 0x0FFFFFFFu } } << true << false;
    // Bits above the 28 are ignored, so the comparison has to mask the value and not test it for
    // equality.
    QTest::newRow("32 bits") << QVariantMap { { key, 0xFFFFFFFFu } } << true << false;
    // Only the lowest bit is cleared, which is enough to require the login.
    QTest::newRow("one bit short") << QVariantMap { { key, 0x0FFFFFFEu } } << true << true;
    // Without the need for pairing the mask is of no interest.
    QTest::newRow("no pairing needed") << QVariantMap() << false << false;
}

// Tells by the outcome whether a login was attempted: no key is stored, so a load that needs one
// fails at that point, and a load that does not runs through.
void TestLoadProjectCtrl::accessMask()
{
    QFETCH(QVariantMap, settings);
    QFETCH(bool, needPairing);
    QFETCH(bool, login);
    LoadRun run;
    // A uid other than the default, to match the name under which loginAndLock() stores its key.
    QVariantMap p = params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress), QStringLiteral("u7"), settings));
    p.insert(QStringLiteral("needPairing"), needPairing);
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    if (login) {
        // Not paired: the login stops before any request.
        QCOMPARE(run.error().value(QStringLiteral("errorDetail")).toString(), QStringLiteral("Требуется сопряжение контроллера."));
        // The refusal is decided from the stored settings; the device is asked nothing.
        QVERIFY(m_device->requests().isEmpty());
    } else {
        QCOMPARE(run.endText(), QString::fromUtf8(success));
    }
}

// A paired controller answers the challenge first; the lock without a key writes zeros.
void TestLoadProjectCtrl::loginAndLock()
{
    // The key stored for the controller "u7". It goes into the digest below, so the two values
    // have to be changed together.
    QSettings().setValue(QStringLiteral("Authorization/u7t"), 5);
    // The challenge that the device hands out at 0x38.
    QVERIFY(m_device->setBlock(0x38, QByteArray::fromHex("01020304")));
    LoadRun run;
    QVariantMap p = params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress), QStringLiteral("u7")));
    p.insert(QStringLiteral("needPairing"), true);
    p.insert(QStringLiteral("lock"), true);
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    // The login comes directly after the connection, ahead of the personalization check and any
    // other read.
    QCOMPARE(run.texts().mid(1, 2), QStringList({ QStringLiteral("Запрос авторизации..."), QStringLiteral("Проверка персонализации...") }));
    // Once per connection: before programming and again after the reconnection.
    const QJsonArray logins = command({ { QStringLiteral("cmd"), QStringLiteral("logins") } }).value(QStringLiteral("logins")).toArray();
    // The digest is MD5 over the challenge, the stored key as four bytes with the lowest first,
    // and the name. For the challenge 01020304 and the key 5 that is 0102030405000000 followed by
    // "admin".
    const QByteArray digest = QCryptographicHash::hash(QByteArray::fromHex("0102030405000000") + "admin", QCryptographicHash::Md5);
    QCOMPARE(logins.size(), 2);
    QCOMPARE(logins.at(0).toString(), QString::fromLatin1(digest.toHex()));
    const QList<QByteArray> writes = withCode(pdus(m_device->requests()), 0x47);
    // Eight registers at 0x82, 16 bytes, all zero as no key was given. Nothing else in the load
    // may use this function.
    QCOMPARE(writes, QList<QByteArray>({ QByteArray::fromHex("470082000810") + QByteArray(16, '\0') }));
}

// With the reset asked for, the last write to register 7 is 0 in place of 2, and the end text
// gains the line about the default address and port settings.
void TestLoadProjectCtrl::resetOverTcp()
{
    LoadRun run;
    QVariantMap p = params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress)));
    p.insert(QStringLiteral("resetEEPROM"), true);
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    QCOMPARE(run.endText(), QString::fromUtf8(success) + QString::fromUtf8(resetLine));
    QCOMPARE(withCode(pdus(m_device->requests()), 0x4F).last(), QByteArray::fromHex("4f00070000"));
}

// A target at the special address is left alone after the request for working mode: no
// reconnection, no echo and no configuration, even though one is given.
void TestLoadProjectCtrl::specialAddressEndsAfterWorkingMode()
{
    const QString config = write(m_dir.path(), QStringLiteral("c.vcfg"),
                                 "{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                                 "\"source\": {\"modbus\": {\"register\": 4, \"address\": 1}}}]}");
    LoadRun run;
    QVariantMap p = params(projectPath(pattern(4)), ethernet(QStringLiteral("192.168.1.1")));
    // Passed to show that it is skipped; the last text and the last request below would differ if
    // it were written.
    p.insert(QStringLiteral("configFilePath"), config);
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    QCOMPARE(run.texts().last(), QStringLiteral("Установка рабочего режима"));
    const QList<QByteArray> all = pdus(m_device->requests());
    QCOMPARE(all.last(), QByteArray::fromHex("4f00070002"));
}

// A controller restarting after the working mode refuses connections for a while.
void TestLoadProjectCtrl::restartAfterWorkingMode_data()
{
    QTest::addColumn<int>("restartMs");
    QTest::addColumn<bool>("reconnects");
    // 600 ms of refused connections fit well into the 6 s allowed at the scale of a fifth.
    QTest::newRow("back within the limit") << 600 << true;
    // Longer than the limit plus the margin of the upper bound, so the device cannot come back
    // during the test.
    QTest::newRow("never back in time") << 15000 << false;
}

void TestLoadProjectCtrl::restartAfterWorkingMode()
{
    QFETCH(int, restartMs);
    QFETCH(bool, reconnects);
    // Set before the load starts, but it takes effect when the device receives the request for
    // working mode.
    QVERIFY(command({ { QStringLiteral("cmd"), QStringLiteral("restart") }, { QStringLiteral("ms"), restartMs } })
                    .value(QStringLiteral("ok")).toBool());
    LoadRun run;
    QElapsedTimer clock;
    clock.start();
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    if (reconnects) {
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        // An undisturbed load shows this text three times, so a fourth proves at least one attempt
        // more.
        QVERIFY(run.texts().count(QStringLiteral("Проверка связи после программирования...")) >= 4);
    } else {
        // The whole map is compared: error 1, the text and no "errorCode".
        QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("error"), 1 },
                                            { QStringLiteral("errorDetail"),
                                              QStringLiteral("Ошибка подключения к устройству после программирования.") } }));
        // 6 s of attempts at this scale, counted from the first one.
        QVERIFY2(clock.elapsed() >= 6000 && clock.elapsed() < 13000, qPrintable(QString::number(clock.elapsed())));
    }
}

void TestLoadProjectCtrl::echoRetries_data()
{
    QTest::addColumn<int>("refusals");
    QTest::addColumn<bool>("answers");
    // Two refusals and the answer make the three echoes counted below.
    QTest::newRow("answers on the third echo") << 2 << true;
    // The count is just far more than the echoes that fit into the time limit.
    QTest::newRow("never answers") << 100000 << false;
}

// The device is reachable here but refuses the echo. That is told apart from a device that cannot
// be reached: the error is ProtocolError, and the text speaks of default port settings.
void TestLoadProjectCtrl::echoRetries()
{
    QFETCH(int, refusals);
    QFETCH(bool, answers);
    // The delay makes each refusal take a little time, as on a real network.
    QVERIFY(m_device->fault({ { QStringLiteral("prefix"), QStringLiteral("08") }, { QStringLiteral("kind"), QStringLiteral("exception") },
                              { QStringLiteral("code"), 4 }, { QStringLiteral("count"), refusals }, { QStringLiteral("delay_ms"), 20 } }));
    LoadRun run;
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    if (answers) {
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        QCOMPARE(withCode(pdus(m_device->requests()), 0x08).size(), 3);
    } else {
        QCOMPARE(run.error().value(QStringLiteral("error")).toInt(), int(QModbusDevice::ProtocolError));
        QCOMPARE(run.error().value(QStringLiteral("errorDetail")).toString(),
                 QStringLiteral("Устройство не ответило после программирования. Адрес и параметры порта устройства были "
                                "выставлены по умолчанию. Необходимо повторить поиск."));
    }
}

// A controller restarting into its program may drop the connection at the echo: the check
// connects anew and asks again, and only a controller that keeps dropping fails the load.
void TestLoadProjectCtrl::echoDropped_data()
{
    QTest::addColumn<int>("drops");
    QTest::addColumn<bool>("answers");
    QTest::newRow("dropped once") << 1 << true;
    QTest::newRow("dropped twice") << 2 << true;
    QTest::newRow("dropped at every echo") << 100000 << false;
}

void TestLoadProjectCtrl::echoDropped()
{
    QFETCH(int, drops);
    QFETCH(bool, answers);
    // The limits of a twentieth: 1.5 s of reconnecting.
    LoadProjectCtrl::setTimeScale(0.05);
    // The request is received and recorded, and then the connection is cut, so each echo also
    // costs a connection.
    QVERIFY(m_device->fault({ { QStringLiteral("prefix"), QStringLiteral("08") }, { QStringLiteral("kind"), QStringLiteral("drop") },
                              { QStringLiteral("count"), drops } }));
    LoadRun run;
    QElapsedTimer clock;
    clock.start();
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    const QList<QByteArray> echoes = withCode(pdus(m_device->requests()), 0x08);
    if (answers) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        QCOMPARE(echoes.size(), drops + 1);
        // One connection to program, and one for each echo.
        int connections = 0;
        // Adds the comparison's bool to the counter: 1 for a connection event, 0 for any other.
        for (const QJsonObject &event : m_device->events())
            connections += event.value(QStringLiteral("event")).toString() == QLatin1String("connected");
        // Dropped once means three connections: one to program, one whose echo is cut and one
        // whose echo is answered.
        QCOMPARE(connections, drops + 2);
    } else {
        // The same report as for a device that never accepts a connection again: a cut echo counts
        // as a failed reconnection.
        QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("error"), 1 },
                                            { QStringLiteral("errorDetail"),
                                              QStringLiteral("Ошибка подключения к устройству после программирования.") } }));
        QVERIFY(echoes.size() > 2);
        // 1.5 s of attempts at this scale, counted from the first one.
        QVERIFY2(clock.elapsed() >= 1500 && clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }
}

// A controller whose network is up before its program cuts or refuses every echo: the
// check asks again a pace apart, a handful of times, and ends within its limit with the
// usual text.
void TestLoadProjectCtrl::finalCheckIsPaced_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("limit"); // ms, at full scale
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("detail");
    // A cut echo falls under the limit for reconnecting, 30 s at full scale, while a refused echo
    // falls under the limit for echoes, 10 s.
    QTest::newRow("every echo cut") << QStringLiteral("drop") << 30000 << 1
                                    << QStringLiteral("Ошибка подключения к устройству после программирования.");
    QTest::newRow("every echo refused") << QStringLiteral("exception") << 10000 << int(QModbusDevice::ProtocolError)
                                        << QStringLiteral("Устройство не ответило после программирования. Адрес и "
                                                          "параметры порта устройства были выставлены по умолчанию. "
                                                          "Необходимо повторить поиск.");
}

void TestLoadProjectCtrl::finalCheckIsPaced()
{
    QFETCH(QString, kind);
    QFETCH(int, limit);
    QFETCH(int, error);
    QFETCH(QString, detail);
    const double scale = 0.05;
    // One attempt a second at full scale, thus 50 ms here.
    const double pace = 1000 * scale;
    // 1500 ms for cut echoes and 500 ms for refused ones. With a pace of 50 ms the upper bound
    // below comes to 32 and 12 echoes.
    const double scaledLimit = limit * scale;
    LoadProjectCtrl::setTimeScale(scale);
    // One fault serves both kinds; the code matters for the exception only.
    QVERIFY(m_device->fault({ { QStringLiteral("prefix"), QStringLiteral("08") }, { QStringLiteral("kind"), kind },
                              { QStringLiteral("code"), 4 }, { QStringLiteral("count"), 1000000 } }));
    LoadRun run;
    QElapsedTimer clock;
    // Starts the clock at the first text of the check, so programming time does not count towards
    // the limit.
    QObject::connect(&run.loader, &LoadProject::onMessage, &run.loader, [&clock](const QString &text) {
        // A default-constructed QElapsedTimer is not valid, which makes isValid() the sign that
        // the text has been seen already.
        if (!clock.isValid() && text == QStringLiteral("Проверка связи после программирования..."))
            clock.start();
    });
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish(30000));
    const qint64 elapsed = clock.elapsed();
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("error"), error }, { QStringLiteral("errorDetail"), detail } }));

    QList<double> echoes;
    // These records carry the arrival time in milliseconds next to each frame.
    for (const auto &[at, adu] : m_device->timedRequests()) {
        // The function code is byte 7, after six bytes of header and the unit; the size check
        // comes first, so a short frame is not read past its end.
        if (adu.size() > 7 && quint8(adu.at(7)) == 0x08)
            echoes.append(at);
    }
    // A handful of attempts, one a pace at most.
    QVERIFY2(echoes.size() >= 3 && echoes.size() <= scaledLimit / pace + 2, qPrintable(QString::number(echoes.size())));
    // Every gap is checked, not the average, so two attempts in quick succession cannot hide among
    // slow ones. The tenth of tolerance allows for timer jitter: 45 ms pass at a pace of 50.
    for (qsizetype i = 1; i < echoes.size(); ++i)
        QVERIFY2(echoes.at(i) - echoes.at(i - 1) >= 0.9 * pace,
                 qPrintable(QStringLiteral("echo %1 after %2 ms").arg(i).arg(echoes.at(i) - echoes.at(i - 1))));
    // Counted from the reconnection, which begins a pace after the working mode.
    QVERIFY2(elapsed >= scaledLimit - pace && elapsed <= scaledLimit + 3 * pace + 2000, qPrintable(QString::number(elapsed)));
    // Refused echoes can share a connection, so connections are counted for the cut ones only.
    if (kind == QLatin1String("drop")) {
        int connections = 0;
        for (const QJsonObject &event : m_device->events())
            connections += event.value(QStringLiteral("event")).toString() == QLatin1String("connected");
        // The load's own connection, then one an echo; the limit may end the last one
        // between its connection and its echo.
        QVERIFY2(connections == echoes.size() + 1 || connections == echoes.size() + 2,
                 qPrintable(QStringLiteral("%1 connections, %2 echoes").arg(connections).arg(echoes.size())));
    }
}

// Hooks onto the text that announces working mode, which comes before the request itself, so the
// device is prepared in time and all earlier steps run undisturbed. Call it before startLoad().
void TestLoadProjectCtrl::atWorkingMode(LoadRun &run, const QJsonObject &faultOrCommand)
{
    // Shared and not a local variable, because the slot runs long after this function has
    // returned. Each call has a flag of its own, so several hooks can be put on one run.
    auto done = std::make_shared<bool>(false);
    // The loader is also the context object, so the connection ends with it. A failing QVERIFY
    // inside leaves the slot only, but the test is still marked as failed.
    QObject::connect(&run.loader, &LoadProject::onMessage, &run.loader, [this, faultOrCommand, done](const QString &text) {
        // Once: a working mode asked for again meets what the first one left.
        if (text != QStringLiteral("Установка рабочего режима") || std::exchange(*done, true))
            return;
        // The same rule as in stepFaults(): "cmd" makes it a command, otherwise it is a fault.
        if (faultOrCommand.contains(QStringLiteral("cmd")))
            QVERIFY(command(faultOrCommand).value(QStringLiteral("ok")).toBool());
        else
            QVERIFY(m_device->fault(faultOrCommand));
    });
}

// A paired network controller whose network is up before its program: the login on the
// new connection is cut, refused as busy or never answered. The final check is one step,
// connection, login and echo, and is attempted again as a whole, a pace apart, within the
// limits of the echo.
void TestLoadProjectCtrl::loginAtTheFinalCheck_data()
{
    // Holds no count, and a prefix only where the challenge read is not the target; the test fills
    // in both.
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("error"); // -1: the load succeeds
    QTest::addColumn<QString>("detail");
    QTest::addColumn<int>("limit"); // ms at full scale, when it fails
    QTest::addColumn<int>("challenges"); // when it succeeds: the one met and the next
    // Of the time limits: a twentieth (a pace of 50 ms, 1.5 s to reconnect, 0.5 s of refusals,
    // 250 ms for a TCP answer), a tenth where a silent challenge takes four of them.
    QTest::addColumn<double>("scale");
    // Three ways to spoil the login: the connection is cut, the request is refused with exception
    // 6, or the connection stays open and answers nothing more.
    const QJsonObject cut { { QStringLiteral("kind"), QStringLiteral("drop") } };
    const QJsonObject busy { { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("code"), 6 } };
    const QJsonObject deaf { { QStringLiteral("kind"), QStringLiteral("deaf") } };
    const QString lost = QStringLiteral("Ошибка подключения к устройству после программирования.");
    // Two challenges: the one that is cut and the one on the next connection.
    QTest::newRow("challenge cut once") << cut << 1 << -1 << QString() << 0 << 2 << 0.05;
    QTest::newRow("challenge busy once") << busy << 1 << -1 << QString() << 0 << 2 << 0.05;
    // Sent and resent three times on the connection that answers nothing any more.
    QTest::newRow("challenge silent once") << deaf << 1 << -1 << QString() << 0 << 5 << 0.1;
    // The challenge is answered here and the cut hits the login that follows it; the whole step
    // still starts over, challenge included.
    QTest::newRow("login answer cut once") << QJsonObject { { QStringLiteral("kind"), QStringLiteral("drop") },
                                                            { QStringLiteral("prefix"), QStringLiteral("6440") } }
                                           << 1 << -1 << QString() << 0 << 2 << 0.05;
    // Cut connections end with the reconnection's error and limit, as with the echo.
    QTest::newRow("challenge cut every time") << cut << 1000000 << 1 << lost << 30000 << 0 << 0.05;
    // Refusals end sooner, after 10 s at full scale, and report the login's error and not the text
    // about the echo.
    QTest::newRow("challenge busy every time") << busy << 1000000 << int(QModbusDevice::ProtocolError)
                                               << QStringLiteral("Ошибка запроса авторизации. Modbus Exception Response.")
                                               << 10000 << 0 << 0.05;
    // At a tenth an answer is awaited for 500 ms, so one silent challenge takes about 2 s of the 3
    // s limit.
    QTest::newRow("challenge silent every time") << deaf << 1000000 << int(QModbusDevice::TimeoutError)
                                                 << QStringLiteral("Ошибка запроса авторизации. Request timeout.") << 30000
                                                 << 0 << 0.1;
}

// The first login, before programming, always succeeds; just the one after the restart meets the
// fault. Checks the number and spacing of the challenges and that no echo is sent without a login.
void TestLoadProjectCtrl::loginAtTheFinalCheck()
{
    QFETCH(QJsonObject, fault);
    QFETCH(int, count);
    QFETCH(int, error);
    QFETCH(QString, detail);
    QFETCH(int, limit);
    QFETCH(int, challenges);
    QFETCH(double, scale);
    const double pace = 1000 * scale;
    LoadProjectCtrl::setTimeScale(scale);
    // The device is given the same password by the next command. Both sides need the value 5,
    // otherwise the first login would fail already.
    QSettings().setValue(QStringLiteral("Authorization/u7t"), 5);
    QVERIFY(command({ { QStringLiteral("cmd"), QStringLiteral("pairing") }, { QStringLiteral("password"), 5 } })
                    .value(QStringLiteral("ok")).toBool());
    QVERIFY(m_device->setBlock(0x38, QByteArray::fromHex("01020304")));
    // The read of the challenge at 0x38 is the usual target; rows that name another request keep
    // theirs.
    if (!fault.contains(QStringLiteral("prefix")))
        fault.insert(QStringLiteral("prefix"), QStringLiteral("450038"));
    fault.insert(QStringLiteral("count"), count);
    LoadRun run;
    // Armed no earlier than working mode, or the login before programming would use up the fault.
    atWorkingMode(run, fault);
    QElapsedTimer clock;
    QObject::connect(&run.loader, &LoadProject::onMessage, &run.loader, [&clock](const QString &text) {
        if (!clock.isValid() && text == QStringLiteral("Проверка связи после программирования..."))
            clock.start();
    });
    QVariantMap p = params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress), QStringLiteral("u7")));
    p.insert(QStringLiteral("needPairing"), true);
    run.loader.startLoad(p);
    QVERIFY(run.finish(30000));
    const qint64 elapsed = clock.elapsed();
    const QList<QPair<double, QByteArray>> timed = m_device->timedRequests();
    // -1 until the request for working mode is seen; challenges before it belong to the first
    // login and are not counted.
    double workingModeAt = -1;
    QList<double> asked;
    for (const auto &[at, adu] : timed) {
        // Drops the six bytes of header and the unit, leaving the function code in front.
        const QByteArray pdu = adu.mid(7);
        if (pdu.startsWith(QByteArray::fromHex("4f00070002")))
            workingModeAt = at;
        else if (workingModeAt >= 0 && pdu.startsWith(QByteArray::fromHex("450038")))
            asked.append(at);
    }
    if (error < 0) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        // For the silent row this is four sendings on the dead connection and one on the new one.
        QCOMPARE(asked.size(), challenges);
        // The echo is sent once only, after the login that worked.
        QCOMPARE(withCode(pdus(m_device->requests()), 0x08).size(), 1);
        QCOMPARE(run.loader.controllerState(QStringLiteral("u7")).value(QStringLiteral("programmingMode")).toInt(),
                 int(LoadProject::NotLeft));
        return;
    }
    // A login that keeps failing fails the load although the program is already in the controller.
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("error"), error }, { QStringLiteral("errorDetail"), detail } }));
    // Never past the login, and never faster than a pace.
    QVERIFY(withCode(pdus(m_device->requests()), 0x08).isEmpty());
    const double scaledLimit = limit * scale;
    // The pace divides out of the scale: 30 s allow at most 32 challenges and 10 s at most 12. At
    // least two prove that the step was repeated.
    QVERIFY2(asked.size() >= 2 && asked.size() <= scaledLimit / pace + 2, qPrintable(QString::number(asked.size())));
    // Holds for the silent case too, whose resends are a whole time-out apart.
    for (qsizetype i = 1; i < asked.size(); ++i)
        QVERIFY2(asked.at(i) - asked.at(i - 1) >= 0.9 * pace,
                 qPrintable(QStringLiteral("login %1 after %2 ms").arg(i).arg(asked.at(i) - asked.at(i - 1))));
    QVERIFY2(elapsed >= scaledLimit - pace && elapsed <= scaledLimit + 3 * pace + 2000, qPrintable(QString::number(elapsed)));
}

// The connection is cut on the working mode's request before the controller took it: the
// echo on the new connection is answered in programming mode. Success rests on the
// controller's own mode; still in programming mode, it is asked for working mode again.
void TestLoadProjectCtrl::workingModeRequestLost_data()
{
    QTest::addColumn<int>("lost"); // requests for working mode lost in a row
    QTest::addColumn<QJsonObject>("then"); // the fault of the requests after them
    QTest::addColumn<int>("mode"); // what the load leaves the controller said to be in
    QTest::addColumn<QString>("detail"); // empty: the load succeeds
    QTest::newRow("lost once") << 1 << QJsonObject() << int(LoadProject::NotLeft) << QString();
    QTest::newRow("lost twice") << 2 << QJsonObject() << int(LoadProject::NotLeft) << QString();
    // The loader cannot know whether one of the lost requests was taken, so it says that the mode
    // may have stayed.
    QTest::newRow("lost every time") << 1000000 << QJsonObject() << int(LoadProject::PossiblyStayed)
                                     << QStringLiteral("Ошибка подключения к устройству после программирования.");
    // The refusal is an answer: the controller is known to be in programming mode still, hence
    // Left and the text of a refused working mode in place of the connection's.
    QTest::newRow("lost, then refused") << 1 << QJsonObject { { QStringLiteral("kind"), QStringLiteral("exception") },
                                                              { QStringLiteral("code"), 4 }, { QStringLiteral("count"), 1000000 } }
                                        << int(LoadProject::Left)
                                        << QStringLiteral("Ошибка перевода устройства в рабочий режим - Modbus Exception Response.");
}

// Loses the given number of requests for working mode and compares three things: how often the
// mode was asked for and read, what the loader says of the mode, and what the device's register
// holds.
void TestLoadProjectCtrl::workingModeRequestLost()
{
    QFETCH(int, lost);
    QFETCH(QJsonObject, then);
    QFETCH(int, mode);
    QFETCH(QString, detail);
    LoadProjectCtrl::setTimeScale(0.05);
    const QString workingMode = QStringLiteral("4f00070002");
    LoadRun run;
    // With "unheard" the device drops the connection without carrying out the request. A plain
    // drop, as in modeReadNotAnswered(), carries it out first.
    atWorkingMode(run, { { QStringLiteral("kind"), QStringLiteral("drop") }, { QStringLiteral("unheard"), true },
                         { QStringLiteral("prefix"), workingMode }, { QStringLiteral("count"), lost } });
    // Both hooks act on the first announcement, in the order in which they were connected, so the
    // lost requests come first and the refusals follow.
    if (!then.isEmpty()) {
        then.insert(QStringLiteral("prefix"), workingMode);
        atWorkingMode(run, then);
    }
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish(30000));
    const QList<QByteArray> all = pdus(m_device->requests());
    // Whole requests are compared, so the one for programming mode, which differs in its last
    // byte, does not count.
    const int asked = int(std::count(all.cbegin(), all.cend(), QByteArray::fromHex(workingMode.toLatin1())));
    QCOMPARE(run.loader.controllerState(QStringLiteral("u1")).value(QStringLiteral("programmingMode")).toInt(), mode);
    if (detail.isEmpty()) {
        QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        QCOMPARE(register7(), QStringLiteral("0002"));
        // Each lost request is followed by another, and the last one is taken: lost twice means
        // three in all.
        QCOMPARE(asked, lost + 1);
        // Asked once for each request that got no answer; not again once it answered.
        QCOMPARE(all.count(QByteArray::fromHex("4500070001")), lost);
        return;
    }
    // The two failing rows end here: one where no request arrives and one where a later request is
    // refused.
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error().value(QStringLiteral("errorDetail")).toString(), detail);
    // The device has never taken a request for working mode, so it still holds 1.
    QCOMPARE(register7(), QStringLiteral("0001"));
    // Limit and pace shrink alike with the scale, so the full-scale numbers give the bound
    // directly: 32.
    QVERIFY2(asked >= 2 && asked <= 30000 / 1000 + 2, qPrintable(QString::number(asked)));
}

// A controller that takes working mode and restarts before its answer goes out, as a real
// one does: the load is the success the echo makes it, whatever becomes of the one question
// of its mode, which not every controller answers. Only an answer that says programming mode
// is acted on (workingModeRequestLost).
void TestLoadProjectCtrl::modeReadNotAnswered_data()
{
    QTest::addColumn<QJsonObject>("fault"); // of the mode read; empty: answered (working mode)
    const QJsonObject refused { { QStringLiteral("kind"), QStringLiteral("exception") } };
    QTest::newRow("answered") << QJsonObject();
    QJsonObject illegalFunction = refused;
    illegalFunction.insert(QStringLiteral("code"), 1);
    QTest::newRow("refused, exception 1") << illegalFunction;
    QJsonObject illegalAddress = refused;
    illegalAddress.insert(QStringLiteral("code"), 2);
    QTest::newRow("refused, exception 2") << illegalAddress;
    // The count added by the test makes this silence endless; the load has to succeed without the
    // answer.
    QTest::newRow("not answered") << QJsonObject { { QStringLiteral("kind"), QStringLiteral("silence") } };
    // A reply that is no exception but has an unusual form. It does contain 0001, and still it may
    // not be taken for a report of programming mode.
    QTest::newRow("an odd answer") << QJsonObject { { QStringLiteral("kind"), QStringLiteral("pdu") },
                                                    { QStringLiteral("hex"), QStringLiteral("450400010001") } };
}

void TestLoadProjectCtrl::modeReadNotAnswered()
{
    QFETCH(QJsonObject, fault);
    // The client waits for an answer a third of the pace the mode read is given: a resend
    // of it, were there one, would go out before the pace ends the check. At full time the
    // requests before it keep a time-out a crowded machine answers within.
    LoadProjectCtrl::setTimeScale(1.0);
    // Builds on clientFactory(), so the redirection of the special address stays in force;
    // cleanup() puts the usual factory back.
    LoadProjectCtrl::setClientFactory([](const QVariantMap &connection, QObject *parent) {
        QModbusClient *client = clientFactory(connection, parent);
        // The loader sets the time-out after the client is made, so a value set here once would be
        // lost. The slot cuts each new value down to 330 ms: 1000 becomes 330, and 200 stays.
        // Setting the value it already has emits no further signal, which ends the recursion.
        QObject::connect(client, &QModbusClient::timeoutChanged, client, [client](int ms) {
            client->setTimeout(qMin(ms, 330));
        });
        return client;
    });
    const QString modeRead = QStringLiteral("4500070001");
    // Every mode read alike: a second one would meet the same.
    if (!fault.isEmpty()) {
        // Can be set before the load, because this register is not read until the echo has been
        // answered.
        fault.insert(QStringLiteral("prefix"), modeRead);
        fault.insert(QStringLiteral("count"), 1000000);
        QVERIFY(m_device->fault(fault));
    }
    // The device is away for 100 ms after it has taken working mode, which is well within the time
    // for reconnecting.
    QVERIFY(command({ { QStringLiteral("cmd"), QStringLiteral("restart") }, { QStringLiteral("ms"), 100 } })
                    .value(QStringLiteral("ok")).toBool());
    LoadRun run;
    // Taken, and the connection dropped by the restart before the answer went out.
    atWorkingMode(run, { { QStringLiteral("kind"), QStringLiteral("drop") },
                         { QStringLiteral("prefix"), QStringLiteral("4f00070002") } });
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish(30000));
    // Must hold for every row, including those whose mode read fails.
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    // Confirms that the dropped request was carried out, which is the difference from
    // workingModeRequestLost().
    QCOMPARE(register7(), QStringLiteral("0002"));
    const QList<QByteArray> all = pdus(m_device->requests());
    // Asked for working mode once, its mode once after the echo, and nothing after that.
    QCOMPARE(all.count(QByteArray::fromHex("4f00070002")), 1);
    QCOMPARE(all.count(QByteArray::fromHex(modeRead.toLatin1())), 1);
    QCOMPARE(all.count(QByteArray::fromHex("080000438a")), 1);
    // The read of the mode comes last, so neither its refusal nor its silence sets off another
    // request.
    QCOMPARE(all.last(), QByteArray::fromHex(modeRead.toLatin1()));
    // The page has nothing to say of programming mode.
    QCOMPARE(run.loader.controllerState(QStringLiteral("u1")).value(QStringLiteral("programmingMode")).toInt(),
             int(LoadProject::NotLeft));
}

// A serial adapter pulled after the working mode: every reconnection fails inside the
// attempt itself, and one attempt a pace is made, not two for each one before.
void TestLoadProjectCtrl::reconnectionToAVanishedPortIsPaced()
{
    LoadProjectCtrl::setTimeScale(0.05);
    // Held by pointer so that the slot below can destroy the device in the middle of the load.
    auto device = std::make_unique<SimDevice>();
    QVERIFY2(device->startPty(QString(), { QStringLiteral("--unit"), QStringLiteral("5") }), qPrintable(device->errorString()));
    // The port by a name of the test's own: a pty number is soon another test's.
    const QString port = m_dir.filePath(QStringLiteral("adapter"));
    // Creating a link fails if the name exists already, so a leftover is removed first.
    QFile::remove(port);
    // The loader opens the link and the device serves the pty behind it.
    QVERIFY(QFile::link(device->ptyPath(), port));
    LoadRun run;
    QElapsedTimer clock;
    // Takes the locals by reference; this works because the load, and with it the signal, is over
    // before they go out of scope.
    QObject::connect(&run.loader, &LoadProject::onMessage, &run.loader, [&](const QString &text) {
        if (!clock.isValid() && text == QStringLiteral("Проверка связи после программирования...")) {
            clock.start();
            // The name goes first and the device after it, so a reconnection finds neither a port
            // nor anybody behind it.
            QFile::remove(port);
            device.reset();
        }
    });
    run.loader.startLoad(params(projectPath(pattern(4)), serial(port, 5)));
    QVERIFY(run.finish(20000));
    const qint64 elapsed = clock.elapsed();
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("error"), 1 },
                                        { QStringLiteral("errorDetail"),
                                          QStringLiteral("Ошибка подключения к устройству после программирования.") } }));
    // The first text opens the check and is no attempt, so it is taken off.
    const int attempts = run.texts().count(QStringLiteral("Проверка связи после программирования...")) - 1;
    // Three attempts prove the repetition. The upper bound, 32, would be passed quickly if each
    // failure started two new attempts.
    QVERIFY2(attempts >= 3 && attempts <= 30000 / 1000 + 2, qPrintable(QString::number(attempts)));
    // 1.5 s at this scale, counted from the first attempt, a pace after the working mode.
    QVERIFY2(elapsed >= 1500 && elapsed <= 1500 + 150 + 2000, qPrintable(QString::number(elapsed)));
}

void TestLoadProjectCtrl::refusedConnection()
{
    LoadRun run;
    run.loader.startLoad(params(projectPath(pattern(4)), ethernet(QString::fromLatin1(silentAddress))));
    QVERIFY(run.finish());
    // Leaves time for a second report, which would be wrong: one failed connection is one error.
    QTest::qWait(200);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY2(run.error().value(QStringLiteral("errorDetail")).toString().startsWith(QStringLiteral("Ошибка подключения к контроллеру - ")),
             qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.error().value(QStringLiteral("error")).toInt(), int(QModbusDevice::ConnectionError));
    // The load stops at the connection and announces no further step.
    QCOMPARE(run.texts(), QStringList({ QStringLiteral("Подключение к контроллеру") }));
}

// The loader is given a configuration and no program, so it goes from the connection straight to
// the writing.
void TestLoadProjectCtrl::configurationOnly_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QByteArray>("extra");
    QTest::newRow("written") << false << QByteArray();
    QTest::newRow("refused") << true << QByteArray();
    // A period would keep the write polling, and the load waiting, for ever.
    QTest::newRow("with a polling period") << false << QByteArray(", \"period\": 200");
}

void TestLoadProjectCtrl::configurationOnly()
{
    QFETCH(bool, refused);
    QFETCH(QByteArray, extra);
    if (refused) {
        // The fault has no prefix, so it meets any request; the count outlasts the few that this
        // load can send.
        QVERIFY(m_device->fault({ { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("code"), 2 },
                                  { QStringLiteral("count"), 100 } }));
    }
    // The description names address 1 on purpose; the requests below have to go to unit 0 all the
    // same.
    const QString config = write(m_dir.path(), QStringLiteral("c.vcfg"),
                                 "{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                                 "\"source\": {\"modbus\": {\"register\": 4, \"address\": 1" + extra + "}}}]}");
    LoadRun run;
    // The target goes to the loader without binFilePath, which leaves out all program steps.
    QVariantMap p = ethernet(QString::fromLatin1(deviceAddress));
    p.insert(QStringLiteral("configFilePath"), config);
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    QCOMPARE(run.texts(), QStringList({ QStringLiteral("Подключение к контроллеру"), QStringLiteral("Загрузка конфигурации") }));
    if (refused) {
        // There is a text but no "error" member, unlike the errors of the program steps.
        QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), QStringLiteral("Ошибка загрузки конфигурации.") } }));
    } else {
        QCOMPARE(run.endText(), QString::fromUtf8(success));
        // Read from the device's table, so the value has to arrive in register 4 and not just be
        // sent.
        QCOMPARE(m_device->table(QStringLiteral("holding"), 4, 1), QList<int>({ 3 }));
    }
    // Written once, to the unit of the program steps (0 on a network), whatever the file says.
    QTest::qWait(300);
    // One register may be written with function 0x10 or 0x06; both are accepted, the total has to
    // be one. A refused write is not repeated either.
    const QList<QByteArray> writes = withCode(pdus(m_device->requests()), 0x10) + withCode(pdus(m_device->requests()), 0x06);
    QCOMPARE(writes.size(), 1);
    for (const QByteArray &adu : m_device->requests())
        QCOMPARE(int(quint8(adu.at(6))), 0);
}

// A description the data link refuses, or one without a Modbus variable, ends the load
// with the reason; nothing is written.
void TestLoadProjectCtrl::configurationRefused_data()
{
    QTest::addColumn<QByteArray>("config");
    QTest::addColumn<bool>("program");
    QTest::addColumn<QString>("detail");
    const QString refused = QStringLiteral("Ошибка загрузки конфигурации. Описание данных содержит ошибочные записи и не принято.");
    const QString noModbus = QStringLiteral("Ошибка загрузки конфигурации. В описании данных нет переменных Modbus.");
    // Valid in every respect but the name, so the refusal can come from nothing else.
    const QByteArray nameless = "{\"data\": [{\"type\": \"ushort\", \"source\": {\"modbus\": {\"register\": 4}}}]}";
    QTest::newRow("entry without a name") << nameless << false << refused;
    // The same refusal after a complete program load, to show that a bad description is reported
    // at that stage too.
    QTest::newRow("entry without a name, after programming") << nameless << true << refused;
    QTest::newRow("no variables") << QByteArray("{\"data\": []}") << false << noModbus;
    // A variable whose only source is a file is accepted as a description but leaves nothing to
    // write to the controller.
    QTest::newRow("file source only") << QByteArray("{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                                                    "\"source\": {\"File\": {\"path\": \"\"}}}]}")
                                      << false << noModbus;
    // An empty source counts as no Modbus variable, because it names no register.
    QTest::newRow("empty Modbus source") << QByteArray("{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                                                       "\"source\": {\"modbus\": {}}}]}")
                                         << false << noModbus;
}

void TestLoadProjectCtrl::configurationRefused()
{
    QFETCH(QByteArray, config);
    QFETCH(bool, program);
    QFETCH(QString, detail);
    LoadRun run;
    // With the program the configuration comes as the last step, without it as the first; the
    // report is the same.
    QVariantMap p = program ? params(projectPath(pattern(4)), ethernet(QString::fromLatin1(deviceAddress)))
                            : ethernet(QString::fromLatin1(deviceAddress));
    p.insert(QStringLiteral("configFilePath"), write(m_dir.path(), QStringLiteral("c.vcfg"), config));
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    // The refusal comes after the step has been announced, so the page shows where the load ended.
    QCOMPARE(run.texts().last(), QStringLiteral("Загрузка конфигурации"));
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.errors.size(), 1);
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), detail } }));
    QCOMPARE(run.errors.at(0).at(1).toString(), QStringLiteral("u1"));
    // Gives a late second error the time to arrive before the count is taken again.
    QTest::qWait(100);
    QCOMPARE(run.errors.size(), 1);
    const QList<QByteArray> all = pdus(m_device->requests());
    // Neither function for writing registers was used. In the row with a program other requests do
    // exist, so the list as a whole is not empty.
    QVERIFY(withCode(all, 0x10).isEmpty() && withCode(all, 0x06).isEmpty());
}

// The configuration reaches a serial controller as the program steps do: on their port,
// at their speed, parity and address, once the steps have let go of the port.
void TestLoadProjectCtrl::configurationOverSerial_data()
{
    QTest::addColumn<bool>("program");
    QTest::newRow("configuration only") << false;
    // After the reset: address 247 at 9600 baud, even parity.
    QTest::newRow("after programming with a reset") << true;
}

// Writes two variables over a strict serial line, alone or after programming with a reset, and
// checks that the last request went to the address the controller has by then.
void TestLoadProjectCtrl::configurationOverSerial()
{
    QFETCH(bool, program);
    // The serial timing needs real time; the shortened limits suit the network tests only.
    LoadProjectCtrl::setTimeScale(1.0);
    SimDevice device;
    // It hears only 19200 baud with odd parity, at address 5.
    QVERIFY2(device.startPty(QStringLiteral("19200:O"), { QStringLiteral("--unit"), QStringLiteral("5") }),
             qPrintable(device.errorString()));
    // Two nested maps: value() returns a copy of the connection, so the changed copy has to be put
    // back, or the parity would be lost.
    QVariantMap target = serial(device.ptyPath(), 5);
    QVariantMap connection = target.value(QStringLiteral("connection")).toMap();
    connection.insert(QStringLiteral("parity"), int(QSerialPort::OddParity));
    target.insert(QStringLiteral("connection"), connection);

    // The file gives "v" an address and "w" none. Both have to follow the target's address and not
    // the file's.
    const QString config = write(m_dir.path(), QStringLiteral("c.vcfg"),
                                 "{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                                 "\"source\": {\"modbus\": {\"register\": 4, \"address\": 1}}},"
                                 "{\"name\": \"w\", \"type\": \"uint\", \"value\": 70000, "
                                 "\"source\": {\"modbus\": {\"register\": 8}}}]}");
    LoadRun run;
    QVariantMap p = program ? params(projectPath(pattern(70)), target) : target;
    p.insert(QStringLiteral("configFilePath"), config);
    // The reset goes together with the program: after it the configuration has to be written at
    // 247 and no longer at 5.
    p.insert(QStringLiteral("resetEEPROM"), program);
    run.loader.startLoad(p);
    QVERIFY(run.finish(30000));
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    // No line about the reset here, even in the row that resets, unlike in
    // fullLoadOverRtuWithReset().
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    QCOMPARE(run.texts().last(), QStringLiteral("Загрузка конфигурации"));
    QCOMPARE(device.table(QStringLiteral("holding"), 4, 1), QList<int>({ 3 }));
    // 70000 is 1 * 65536 + 4464, stored with the high word in the lower register: 1 in register 8,
    // 4464 in register 9.
    QCOMPARE(device.table(QStringLiteral("holding"), 8, 2), QList<int>({ 1, 70000 - 65536 }));
    const QList<QByteArray> adus = device.requests();
    // The false tells pdus() that these are serial frames, which have a one-byte address in front
    // in place of the network header.
    const QList<QByteArray> writes = withCode(pdus(adus, false), 0x10) + withCode(pdus(adus, false), 0x06);
    QCOMPARE(writes.size(), 2);
    // Byte 0 of a serial frame is the controller's address.
    QCOMPARE(int(quint8(adus.last().at(0))), program ? 247 : 5);
}

// A target the step machine cannot reach ends at once, with the reason.
void TestLoadProjectCtrl::targetWithoutConnection_data()
{
    QTest::addColumn<QString>("protocol");
    QTest::addColumn<bool>("noClient");
    QTest::addColumn<QString>("detail");
    // An empty protocol has a text of its own; an unknown one is named in the text, so the user
    // can see what was asked for.
    QTest::newRow("no protocol") << QString() << false
                                 << QStringLiteral("Ошибка подключения к контроллеру - не указан тип подключения");
    QTest::newRow("unknown protocol") << QStringLiteral("USB") << false
                                      << QStringLiteral("Ошибка подключения к контроллеру - тип подключения \"USB\" не поддерживается");
    QTest::newRow("no client") << QStringLiteral("Ethernet") << true
                               << QStringLiteral("Ошибка подключения к контроллеру - не удалось создать клиент Modbus");
}

void TestLoadProjectCtrl::targetWithoutConnection()
{
    QFETCH(QString, protocol);
    QFETCH(bool, noClient);
    QFETCH(QString, detail);
    if (noClient)
        LoadProjectCtrl::setClientFactory([](const QVariantMap &, QObject *) -> QModbusClient * { return nullptr; });
    QVariantMap target = ethernet(QString::fromLatin1(deviceAddress));
    // Replaces the whole connection map, so the protocol is the one thing that differs from a
    // usable target.
    target.insert(QStringLiteral("connection"), QVariantMap { { QStringLiteral("protocol"), protocol },
                                                              { QStringLiteral("devIP"), QString::fromLatin1(deviceAddress) } });
    LoadRun run;
    run.loader.startLoad(params(projectPath(pattern(4)), target));
    QVERIFY(run.finish(5000));
    QCOMPARE(run.texts(), QStringList({ QStringLiteral("Подключение к контроллеру") }));
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), detail } }));
    QCOMPARE(run.errors.at(0).at(1).toString(), QStringLiteral("u1"));
    // The error must not be followed by a second one once the event loop runs on.
    QTest::qWait(50);
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.ends.isEmpty());
    // The simulated device is up and reachable all the time, so no request means that nothing was
    // attempted.
    QVERIFY(m_device->requests().isEmpty());
}

// Cancels from inside the loader's own signal, during the first chunk. The loader has to survive
// that, fall silent and send nothing to bring the controller back to working mode.
void TestLoadProjectCtrl::abortLeavesTheControllerAsItIs()
{
    LoadRun run;
    QObject::connect(&run.loader, &LoadProject::onMessage, &run.loader, [&run](const QString &text) {
        if (text.startsWith(QStringLiteral("Загрузка проекта")))
            run.loader.abortLoad();
    });
    // 3000 bytes make three chunks, so plenty of the load is left when it is cancelled.
    run.loader.startLoad(params(projectPath(pattern(3000)), ethernet(QString::fromLatin1(deviceAddress))));
    // The first percentage is the fifth text, after the four of the preparation.
    QVERIFY(QTest::qWaitFor([&run] { return run.texts().size() >= 5; }, 10000));
    QTest::qWait(300);
    // The later percentages must not appear, nor any report of an end or an error.
    QCOMPARE(run.texts().last(), QStringLiteral("Загрузка проекта 0%"));
    QVERIFY(run.ends.isEmpty() && run.errors.isEmpty());
    // The object that carries out the load is a child of the loader; cancelling has to remove it
    // as well.
    QVERIFY(run.loader.findChildren<LoadProjectCtrl *>().isEmpty());
    // Register 7 still holds 1: the controller stays in programming mode.
    QCOMPARE(command({ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 7 }, { QStringLiteral("count"), 1 } })
                     .value(QStringLiteral("hex")).toString(),
             QStringLiteral("0001"));
}

// Serial: 64-byte chunks, and after the reset the controller answers at 247 only.
// What a load leaves the controller in, as the service tells the pages: nothing asks the
// controller for it.
void TestLoadProjectCtrl::programmingModeLeft_data()
{
    QTest::addColumn<QJsonObject>("fault");
    // Stop the load once this request is out, as Cancel does; empty: let it end.
    QTest::addColumn<QString>("cancelAt");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("settingsReset");

    // A silence has to cover the request and its three resends, hence the count of 4; otherwise a
    // resend would be answered.
    auto fault = [](const QString &prefix, const QString &kind, int code = 0) {
        QJsonObject f { { QStringLiteral("prefix"), prefix }, { QStringLiteral("kind"), kind } };
        if (code)
            f.insert(QStringLiteral("code"), code);
        if (kind == QLatin1String("silence"))
            f.insert(QStringLiteral("count"), 4);
        return f;
    };
    // Local names that say what happened in the test's terms: "PossiblyLeft" is used when
    // programming mode may or may not have been entered, "PossiblyStayed" when it was entered and
    // may not have been left.
    const int notLeft = LoadProject::NotLeft;
    const int mayHaveEntered = LoadProject::PossiblyLeft;
    const int left = LoadProject::Left;
    const int mayHaveStayed = LoadProject::PossiblyStayed;
    // The only row that runs to its end, and therefore the only one that may say the settings were
    // reset.
    QTest::newRow("loaded") << QJsonObject() << QString() << notLeft << true;
    QTest::newRow("device check fails") << fault(QStringLiteral("450050"), QStringLiteral("exception"), 2) << QString()
                                        << notLeft << false;
    // A refusal is an answer: the mode was never entered, so nothing is left behind.
    QTest::newRow("programming mode refused") << fault(QStringLiteral("4f00070001"), QStringLiteral("exception"), 4)
                                              << QString() << notLeft << false;
    // Without an answer the controller may have taken the request all the same.
    QTest::newRow("programming mode unanswered") << fault(QStringLiteral("4f00070001"), QStringLiteral("silence"))
                                                 << QString() << mayHaveEntered << false;
    // A refusal in programming mode tells nothing of the mode: a controller that has been
    // reset refuses the code too.
    QTest::newRow("code refused") << fault(QStringLiteral("15"), QStringLiteral("exception"), 2) << QString()
                                  << mayHaveStayed << false;
    QTest::newRow("code unanswered") << fault(QStringLiteral("15"), QStringLiteral("silence")) << QString()
                                     << mayHaveStayed << false;
    // Not a fault for the device but a sign to the test, which then sets the mode register itself.
    QTest::newRow("reset during the code") << QJsonObject { { QStringLiteral("reset"), true } } << QString()
                                           << mayHaveStayed << false;
    QTest::newRow("file refused") << fault(QStringLiteral("6412"), QStringLiteral("exception"), 2) << QString()
                                  << mayHaveStayed << false;
    // All rows ask for the reset, so the request that leaves programming mode writes 0 and not 2.
    // Its refusal proves that the controller is still in programming mode.
    QTest::newRow("working mode refused") << fault(QStringLiteral("4f00070000"), QStringLiteral("exception"), 4) << QString()
                                          << left << false;
    QTest::newRow("working mode unanswered") << fault(QStringLiteral("4f00070000"), QStringLiteral("silence")) << QString()
                                             << mayHaveStayed << false;
    QTest::newRow("cancelled at programming mode") << QJsonObject() << QStringLiteral("4f00070001") << mayHaveEntered << false;
    // Code is sent only after programming mode was granted, so here the mode is certain.
    QTest::newRow("cancelled at the code") << QJsonObject() << QStringLiteral("15") << left << false;
    QTest::newRow("cancelled at a file") << QJsonObject() << QStringLiteral("6413") << left << false;
    // Cancelled while the request is unanswered, so it is unknown whether the controller took it.
    QTest::newRow("cancelled at the working mode") << QJsonObject() << QStringLiteral("4f00070000") << mayHaveStayed
                                                   << false;
    // The request for working mode was answered by then. The settings are still not said to be
    // reset, because the load never reached its end.
    QTest::newRow("cancelled at the check") << QJsonObject() << QStringLiteral("08") << notLeft << false;
}

// Ends one load by a fault, a cancellation or success, then compares the loader's note on the
// controller with the expected one and, where the note is certain, with the mode register.
void TestLoadProjectCtrl::programmingModeLeft()
{
    QFETCH(QJsonObject, fault);
    QFETCH(QString, cancelAt);
    QFETCH(int, mode);
    QFETCH(bool, settingsReset);
    const bool reset = fault.value(QStringLiteral("reset")).toBool();
    if (!fault.isEmpty() && !reset)
        QVERIFY(m_device->fault(fault));
    // A silent controller is given up within a second: 250 ms a try.
    if (fault.value(QStringLiteral("kind")).toString() == QLatin1String("silence"))
        LoadProjectCtrl::setTimeScale(0.05);
    // A parked request is received and recorded but not answered, which holds the load at exactly
    // this step.
    if (!cancelAt.isEmpty()) {
        // The request stays unanswered while the test cancels.
        QVERIFY(m_device->fault({ { QStringLiteral("prefix"), cancelAt }, { QStringLiteral("kind"), QStringLiteral("park") } }));
    }
    LoadRun run;
    if (reset) {
        // The controller restarts before the second chunk: back in working mode, it refuses
        // the code.
        QObject::connect(&run.loader, &LoadProject::onMessage, &run.loader, [this](const QString &text) {
            // 1024 of 3000 bytes is 34%, told before the second chunk goes out. Writing 0 to the
            // register makes the device refuse that chunk.
            if (text == QStringLiteral("Загрузка проекта 34%"))
                QVERIFY(command({ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 7 },
                                  { QStringLiteral("hex"), QStringLiteral("0000") } }).value(QStringLiteral("ok")).toBool());
        });
    }
    // The reset row needs 3000 bytes to have a second chunk. The update kind is used because the
    // row for the device check relies on the comparison with the device's identity.
    QVariantMap p = params(projectPath(pattern(reset ? 3000 : 200), { file(QStringLiteral("/a"), "abc") }, true),
                           ethernet(QString::fromLatin1(deviceAddress)));
    p.insert(QStringLiteral("resetEEPROM"), true);
    // An earlier load of another controller changes nothing for this one.
    run.loader.setProgrammingMode(QStringLiteral("other"), LoadProject::Left);
    run.loader.startLoad(p);
    if (cancelAt.isEmpty()) {
        QVERIFY(run.finish());
    } else {
        // Waits until the device has the request, and not just for its text, so that the
        // cancellation falls between request and answer.
        QVERIFY(QTest::qWaitFor([&] {
            const QList<QByteArray> all = pdus(m_device->requests());
            return std::any_of(all.cbegin(), all.cend(), [&](const QByteArray &pdu) {
                return pdu.toHex().startsWith(cancelAt.toLatin1());
            });
        }, 10000));
        run.loader.abortLoad();
        // A cancelled load reports neither an end nor an error; the note is all that is left of
        // it.
        QVERIFY(run.ends.isEmpty() && run.errors.isEmpty());
    }
    const QVariantMap state = run.loader.controllerState(QStringLiteral("u1"));
    QCOMPARE(state.value(QStringLiteral("programmingMode")).toInt(), mode);
    QCOMPARE(state.value(QStringLiteral("settingsReset")).toBool(), settingsReset);
    // What the program is sure of, the controller agrees with.
    const QString register7 = command({ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 7 },
                                        { QStringLiteral("count"), 1 } }).value(QStringLiteral("hex")).toString();
    // Only the two certain notes are compared with the register. The "possibly" ones allow either
    // state.
    if (mode == LoadProject::Left)
        QCOMPARE(register7, QStringLiteral("0001"));
    // Not compared with one value: before programming mode the register holds what the device
    // started with, after the reset it holds 0.
    if (mode == LoadProject::NotLeft)
        QVERIFY(register7 != QLatin1String("0001"));
    // The device is back in working mode while the loader says PossiblyStayed, which shows why a
    // refused code proves nothing.
    if (reset)
        QCOMPARE(register7, QStringLiteral("0000"));
    // The note set before the load belongs to another controller and has to outlast this one.
    QCOMPARE(run.loader.controllerState(QStringLiteral("other")).value(QStringLiteral("programmingMode")).toInt(),
             int(LoadProject::Left));
}

// Two network controllers whose identification carries no uid: cancelled during the code,
// the first is said to stay in programming mode, the second is not; the second's good load
// leaves the first's note as it was.
void TestLoadProjectCtrl::controllersWithoutUid()
{
    SimDevice second;
    QVERIFY2(second.startTcp(QStringLiteral("127.0.0.127"), { QStringLiteral("--any-unit"), QStringLiteral("--answer-unit-zero") }, 502),
             qPrintable(second.errorString()));
    // The second argument is the uid; empty here, so the two targets differ in nothing but their
    // address.
    const QVariantMap a = ethernet(QString::fromLatin1(deviceAddress), QString());
    const QVariantMap b = ethernet(QStringLiteral("127.0.0.127"), QString());
    // Asks with the uid and the connection together. With an empty uid the connection is what
    // tells two controllers apart.
    auto mode = [](const LoadProject &loader, const QVariantMap &target) {
        return loader.controllerState(target.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("uid")).toString(),
                                      target.value(QStringLiteral("connection")).toMap())
                .value(QStringLiteral("programmingMode")).toInt();
    };
    const QString path = projectPath(pattern(200));

    LoadRun run;
    // Set on the first device only, so the second takes the same project without a hitch.
    QVERIFY(m_device->fault({ { QStringLiteral("prefix"), QStringLiteral("15") }, { QStringLiteral("kind"), QStringLiteral("park") } }));
    run.loader.startLoad(params(path, a));
    QVERIFY(QTest::qWaitFor([this] { return !withCode(pdus(m_device->requests()), 0x15).isEmpty(); }, 10000));
    run.loader.abortLoad();
    // Certain, because the controller was waiting for code when the load was cancelled.
    QCOMPARE(mode(run.loader, a), int(LoadProject::Left));
    QCOMPARE(mode(run.loader, b), int(LoadProject::NotLeft));
    // A controller with a uid at that address is another one.
    QCOMPARE(mode(run.loader, ethernet(QString::fromLatin1(deviceAddress))), int(LoadProject::NotLeft));

    // The same loader is used again, since the notes are kept in it. The cancelled load has
    // reported nothing, so the first report comes from this one.
    run.loader.startLoad(params(path, b));
    QVERIFY(run.finish());
    QCOMPARE(run.endText(), QString::fromUtf8(success));
    QCOMPARE(mode(run.loader, b), int(LoadProject::NotLeft));
    QCOMPARE(mode(run.loader, a), int(LoadProject::Left));
    // The device confirms the note: the first controller was left in programming mode by the
    // cancelled load and nothing has touched it since.
    QCOMPARE(command({ { QStringLiteral("cmd"), QStringLiteral("block") }, { QStringLiteral("address"), 7 }, { QStringLiteral("count"), 1 } })
                     .value(QStringLiteral("hex")).toString(),
             QStringLiteral("0001"));
}

void TestLoadProjectCtrl::fullLoadOverRtuWithReset_data()
{
    QTest::addColumn<bool>("ownPty");
    QTest::newRow("socat pair") << false;
    // The device's own pty tells the line speed: after the reset it hears 9600 baud only.
    QTest::newRow("line speed checked") << true;
}

// The serial counterpart of fullLoadOverTcp(), with the reset: programming runs at address 5 and
// the final check at 247, with the default port settings.
void TestLoadProjectCtrl::fullLoadOverRtuWithReset()
{
    QFETCH(bool, ownPty);
    // A serial answer gets its full second, whatever the machine's load.
    LoadProjectCtrl::setTimeScale(1.0);
    // Declared before the device, so it is destroyed after it and the line outlives its user.
    PtyPair pty;
    SimDevice device;
    QString port;
    if (ownPty) {
        QVERIFY2(device.startPty(QString(), { QStringLiteral("--unit"), QStringLiteral("5") }), qPrintable(device.errorString()));
        port = device.ptyPath();
    } else {
        QVERIFY2(pty.open(), qPrintable(pty.errorString()));
        // The device holds one end of the pair and the loader opens the other.
        QVERIFY2(device.startRtu(pty.second(), { QStringLiteral("--unit"), QStringLiteral("5") }), qPrintable(device.errorString()));
        port = pty.first();
    }
    // 130 is 64 + 64 + 2, so three chunks are needed and the last carries two real bytes and 62
    // zeros.
    const QByteArray code = pattern(130);
    LoadRun run;
    QVariantMap p = params(projectPath(code), serial(port, 5));
    p.insert(QStringLiteral("resetEEPROM"), true);
    run.loader.startLoad(p);
    QVERIFY(run.finish());
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromUtf8(success) + QString::fromUtf8(resetLine));
    const QStringList texts = run.texts();
    // 0, 64 and 128 of 130 bytes give 0%, 49% and 98%. The four texts of the preparation come
    // before them.
    QCOMPARE(texts.mid(4, 3), QStringList({ QStringLiteral("Загрузка проекта 0%"), QStringLiteral("Загрузка проекта 49%"),
                                            QStringLiteral("Загрузка проекта 98%") }));

    const QList<QByteArray> adus = device.requests();
    const QList<QByteArray> chunks = withCode(pdus(adus, false), 0x15);
    QCOMPARE(chunks.size(), 3);
    // The header takes 6 bytes, function code included, and the data 64, also for the last, padded
    // chunk. The small size is used from the start, with no large one tried first.
    for (const QByteArray &chunk : chunks)
        QCOMPARE(chunk.size(), 1 + 69);
    // The offset 80 hex is 128.
    QCOMPARE(chunks.at(2), QByteArray::fromHex("150000008040") + code.mid(128) + QByteArray(62, '\0'));
    QCOMPARE(withCode(pdus(adus, false), 0x4F).last(), QByteArray::fromHex("4f00070000"));
    QCOMPARE(int(quint8(adus.first().at(0))), 5);
    // The echo has to go to the address that the reset has set. At 5 nobody would answer any more.
    QCOMPARE(int(quint8(adus.last().at(0))), 247);
    QCOMPARE(pdus(adus, false).last(), QByteArray::fromHex("080000438a"));
}

// A port that cannot be opened is reported twice, the opening error last.
void TestLoadProjectCtrl::busySerialPort()
{
    LoadProjectCtrl::setTimeScale(1.0);
    LoadRun run;
    // A path inside the temporary directory that is never created, so the opening fails the same
    // way on every machine.
    run.loader.startLoad(params(projectPath(pattern(4)), serial(m_dir.filePath(QStringLiteral("no-such-port")), 5)));
    QVERIFY(run.finish());
    // Lets a report that is still on its way arrive, so that the count of two is final.
    QTest::qWait(50);
    QCOMPARE(run.errors.size(), 2);
    const QString first = run.errors.at(0).at(0).toMap().value(QStringLiteral("errorDetail")).toString();
    const QString second = run.errors.at(1).at(0).toMap().value(QStringLiteral("errorDetail")).toString();
    // In the user's words, with what to do on the load's page; the system's go to the log.
    const QString told = QStringLiteral("Порта %1 нет в системе: адаптер отключён или порт удалён. Подключите адаптер и "
                                        "запустите загрузку снова.")
                                 .arg(m_dir.filePath(QStringLiteral("no-such-port")));
    // Both reports carry the same words, so it does not matter which of them the page shows.
    QCOMPARE(first, told);
    QCOMPARE(second, told);
}

// The adapter is pulled while a chunk of code is on the line: the load ends at once with a
// text that names the port.
void TestLoadProjectCtrl::vanishedSerialPortEndsTheLoad()
{
    LoadProjectCtrl::setTimeScale(1.0);
    // Held by pointer, so that it can be destroyed while the load is waiting.
    auto device = std::make_unique<SimDevice>();
    QVERIFY2(device->startPty(QString(), { QStringLiteral("--unit"), QStringLiteral("5") }), qPrintable(device->errorString()));
    const QString port = device->ptyPath();
    // The second chunk is never answered.
    QVERIFY(device->fault({ { QStringLiteral("prefix"), QStringLiteral("1500000040") }, { QStringLiteral("kind"), QStringLiteral("silence") } }));
    LoadRun run;
    run.loader.startLoad(params(projectPath(pattern(200)), serial(port, 5)));
    // Waits for the second chunk to reach the device: from then on the loader has a request
    // without an answer.
    QTRY_VERIFY_WITH_TIMEOUT(withCode(pdus(device->requests(), false), 0x15).size() == 2, 20000);
    // Destroying the device closes its side of the pty, which is how a pulled adapter shows itself
    // to the loader.
    device.reset();

    // Its time-outs would take four seconds and end in a text without the port.
    QVERIFY(run.finish(10000));
    // One failure, one report, although both the port and the open request fail at this moment.
    QCOMPARE(run.errors.size(), 1);
    QVERIFY(run.ends.isEmpty());
    const QString detail = run.error().value(QStringLiteral("errorDetail")).toString();
    // The text names the step that was interrupted and the port, so the user can tell a pulled
    // cable from a refusing controller.
    QVERIFY2(detail.startsWith(QStringLiteral("Ошибка команды записи кода интерпретатора - ")) && detail.contains(port),
             qPrintable(detail));
    QVERIFY(run.texts().contains(QStringLiteral("Загрузка проекта 0%")));
}

// Whoever hears the end of a load opens its port next (the DUI host's first read, a
// parameter page): by then the load has let go of it, its configuration link too.
void TestLoadProjectCtrl::serialPortFreeWhenTheLoadReports_data()
{
    // Picks the setup in the test. "description" is looked for as a part of the word, so the row
    // without a description asks for it too but finds no files.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("ends"); // false: the load reports an error
    QTest::newRow("description read") << QStringLiteral("description") << true;
    QTest::newRow("description missing") << QStringLiteral("no description") << false;
    QTest::newRow("configuration written") << QStringLiteral("configuration") << true;
    QTest::newRow("programming mode refused") << QStringLiteral("refused") << false;
}

// Tries to open the port from within the loader's own signals, at the very moment a listener hears
// the result.
void TestLoadProjectCtrl::serialPortFreeWhenTheLoadReports()
{
    QFETCH(QString, kind);
    QFETCH(bool, ends);
    SimDevice device;
    QVERIFY2(device.startPty(QString(), { QStringLiteral("--unit"), QStringLiteral("5") }), qPrintable(device.errorString()));
    const QString port = device.ptyPath();
    QVariantMap p = serial(port, 5);
    if (kind == QLatin1String("description")) {
        // The description is stored compressed, and the checksum file holds the MD5 of the
        // compressed bytes, not of the text.
        const QByteArray content = qCompress("{\"hmi\": {}}");
        QVERIFY(device.setFile(QStringLiteral("res/ui.json"), content));
        QVERIFY(device.setFile(QStringLiteral("res/ui.json.hmd5"), QCryptographicHash::hash(content, QCryptographicHash::Md5)));
    }
    // True for both rows about the description; only the files put on the device differ.
    if (kind.contains(QLatin1String("description")))
        p.insert(QStringLiteral("loadDUIFile"), true);
    if (kind == QLatin1String("configuration"))
        p.insert(QStringLiteral("configFilePath"),
                 write(m_dir.path(), QStringLiteral("c.vcfg"),
                       "{\"data\": [{\"name\": \"v\", \"type\": \"ushort\", \"value\": 3, "
                       "\"source\": {\"modbus\": {\"register\": 4}}}]}"));
    if (kind == QLatin1String("refused")) {
        // Adds the program to the serial target, because only a load with a program asks for
        // programming mode.
        p = params(projectPath(pattern(4)), p);
        // Matched by function and not by prefix, so any write of the mode is refused.
        QVERIFY(device.fault({ { QStringLiteral("kind"), QStringLiteral("exception") }, { QStringLiteral("function"), 0x4F },
                               { QStringLiteral("code"), 4 } }));
    }

    LoadRun run;
    QStringList opened;
    // Runs synchronously in the signal, before the loader gets control back, so a port closed a
    // moment later would still count as taken. The port object closes again when the lambda
    // returns.
    auto tryPort = [&opened, port] {
        QSerialPort next(port);
        // Keeps the system's reason on failure, which then shows up in the failed comparison.
        opened.append(next.open(QIODevice::ReadWrite) ? QStringLiteral("free") : next.errorString());
    };
    // Both signals are watched, as the rows end in one or the other.
    QObject::connect(&run.loader, &LoadProject::onEndLoad, &run.loader, tryPort);
    QObject::connect(&run.loader, &LoadProject::onError, &run.loader, tryPort);
    run.loader.startLoad(p);
    QVERIFY(run.finish(20000));
    QCOMPARE(run.ends.size(), ends ? 1 : 0);
    QVERIFY2(ends || !run.error().value(QStringLiteral("errorDetail")).toString().isEmpty(),
             qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    // Exactly one entry: the load reports once, and the port could be opened at that time.
    QCOMPARE(opened, QStringList { QStringLiteral("free") });
}

// An application object without a GUI is enough, but it is needed: sockets, serial ports and
// timers depend on its event loop. The moc output is included next because the class with Q_OBJECT
// is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestLoadProjectCtrl)
#include "tst_loadprojectctrl.moc"
