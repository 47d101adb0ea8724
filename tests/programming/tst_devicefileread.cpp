/*
 * Tests how a description file is read from a device over Modbus, checked against its digest,
 * unpacked and cached. Each test gives a simulated device its files and faults, starts a load
 * through LoadRun or a bare MBFileRead, and then checks the result, the cache entry and the
 * device's record of requests. That record shows what the result cannot: whether the cache was
 * used, whether the root file was tried and whether the reading stopped. init() gives each test an
 * empty cache folder and a new device.
 */
#include "loadharness.h"
#include "loadprojectctrl.h"
#include "mbfileread.h"
#include "ptypair.h"
#include "qmodbustcpclient.h"
#include "simdevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace LoadTest;

namespace {
const char deviceAddress[] = "127.0.0.127";

// The raw 16 bytes, not hex: the form the ".hmd5" files hold and duiCacheFilePath() takes.
QByteArray digestOf(const QByteArray &content)
{
    return QCryptographicHash::hash(content, QCryptographicHash::Md5);
}
}

class TestDeviceFileRead : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cachePath_data();
    void cachePath();
    void readFailures_data();
    void readFailures();
    void readWithoutConnection();
    void closedPort();
    void largeFileInDeviceBlocks();
    void emptyFile();
    void notCompressed_data();
    void notCompressed();
    void cache_data();
    void cache();
    void cacheFolderMadeWhenMissing();
    void poisonedDigest();
    void endlessFile();
    void deadline();
    void decompressionBomb_data();
    void decompressionBomb();
    void fallBackToRootFile_data();
    void fallBackToRootFile();
    void overRtuAtTheTargetsAddress();
    void slowSerialLine_data();
    void slowSerialLine();
    void fallBackKeepsTheFirstCause();

private:
    // Stores the file together with its true digest in "<name>.hmd5", which the loader asks for
    // first. Tests that need a missing or false digest pass withDigest as false or call the device
    // directly.
    bool setFile(const QString &name, const QByteArray &content, bool withDigest = true)
    {
        return m_device->setFile(name, content)
                && (!withDigest || m_device->setFile(name + QStringLiteral(".hmd5"), digestOf(content)));
    }
    // Limits how many bytes the device puts in one read answer, so a short file can be made to
    // take several blocks.
    bool readCap(int bytes)
    {
        return m_device->command({ { QStringLiteral("cmd"), QStringLiteral("fileblock") }, { QStringLiteral("read"), bytes } })
                .value(QStringLiteral("ok")).toBool();
    }
    QVariantMap duiLoad(const QVariantMap &target)
    {
        QVariantMap params = target;
        params.insert(QStringLiteral("loadDUIFile"), true);
        return params;
    }

    // Both are made in init() and deleted in cleanup(), so files, faults and recorded requests do
    // not pass from one test to the next.
    SimDevice *m_device = nullptr;
    QModbusTcpClient *m_client = nullptr;
};

void TestDeviceFileRead::initTestCase()
{
    // Test mode moves the standard folders to a place of their own. Without it, init() and
    // cleanup() would delete the user's real application data.
    QStandardPaths::setTestModeEnabled(true);
    // LoadRun registers these too, but readFailures() uses MBFileRead without a LoadRun and must
    // also work when it is run alone.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
}

void TestDeviceFileRead::init()
{
    const QString cacheDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QVERIFY(!cacheDir.isEmpty());
    // An entry left from an earlier run would turn a device read into a cache hit and change the
    // request counts. The folder is made again because cache() writes its entry there itself, and
    // QFile does not create folders.
    QDir(cacheDir).removeRecursively();
    QVERIFY(QDir().mkpath(cacheDir));
    m_device = new SimDevice;
    QVERIFY2(m_device->startTcp(QString::fromLatin1(deviceAddress), { QStringLiteral("--any-unit"),
                                                                      QStringLiteral("--answer-unit-zero") }, 502),
             qPrintable(m_device->errorString()));
    // Set up but not connected: readWithoutConnection() depends on that, and the tests that need a
    // connection open it themselves.
    m_client = new QModbusTcpClient;
    m_client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, QString::fromLatin1(deviceAddress));
    m_client->setConnectionParameter(QModbusDevice::NetworkPortParameter, 502);
    m_client->setTimeout(1000);
    // With no retries a failed request is reported after one timeout, and the device's record
    // holds each request once.
    m_client->setNumberOfRetries(0);
}

void TestDeviceFileRead::cleanup()
{
    delete m_client;
    delete m_device;
    QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).removeRecursively();
}

// The name is made from the digest's base64url form; the file is named by its SHA-256.
void TestDeviceFileRead::cachePath_data()
{
    QTest::addColumn<QByteArray>("digest");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << QByteArray::fromHex("000102030405060708090a0b0c0d0e0f")
                           << "1f70ea0b7ae9b0e213febdede430d07896570913acfa9ff7b751c3bb76f73717";
    // The bytes fb ff bf give "+/+/" in plain base64 and "-_-_" in the url alphabet, so this row
    // fails if the name is made from the wrong one.
    QTest::newRow("url alphabet") << QByteArray::fromHex("fbffbf00000000000000000000000000")
                                  << "2bf124c4acda0042103166f6d3b3d57cda04fc330acb00ce80cdde91bb43d266";
}

void TestDeviceFileRead::cachePath()
{
    QFETCH(QByteArray, digest);
    QFETCH(QString, name);
    QCOMPARE(LoadProjectCtrl::duiCacheFilePath(digest),
             QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QLatin1Char('/') + name);
}

// Each row is one way for the read to fail. An empty digestFile means the device has no digest
// file, cap is the most bytes per answer, and an empty fault leaves the device answering normally.
void TestDeviceFileRead::readFailures_data()
{
    QTest::addColumn<QByteArray>("digestFile");
    QTest::addColumn<int>("cap");
    QTest::addColumn<QJsonObject>("fault");
    QTest::addColumn<QString>("error");
    QTest::newRow("digest of 17 bytes") << QByteArray(17, 'd') << 4096 << QJsonObject() << "Ошибочная длина хеша";
    // The length is right here, but with 10 bytes to a block the digest comes as 10 and 6, and a
    // digest must fit in one block.
    QTest::newRow("digest not in the final block") << QByteArray(16, 'd') << 10 << QJsonObject() << "Ошибочная длина хеша";
    QTest::newRow("no digest file") << QByteArray() << 4096 << QJsonObject() << "Устройство вернуло ошибку 2";
    // Content blocks that never end: answered empty, without the end mark, again and again.
    QTest::newRow("empty blocks without end")
            << QByteArray(16, 'd') << 4096
            << QJsonObject { { QStringLiteral("prefix"), QStringLiteral("64110000000010000101") }, { QStringLiteral("kind"), QStringLiteral("pdu") },
                             { QStringLiteral("hex"), QStringLiteral("641100000101") }, { QStringLiteral("count"), 1000 } }
            << "Ошибочная длина ответа";
    // The first answer is in order: three bytes under the handle 0101. The next request therefore
    // starts at offset 3, and the fault that readFailures() adds for that offset answers it with
    // the handle 7777.
    QTest::newRow("another handle")
            << QByteArray(16, 'd') << 4096
            << QJsonObject { { QStringLiteral("prefix"), QStringLiteral("64110000000010000101") }, { QStringLiteral("kind"), QStringLiteral("pdu") },
                             { QStringLiteral("hex"), QStringLiteral("641100030101636363") } }
            << "В ответе ошибочный handle";
    // The second byte of the answer is 12 where the request had 11. The short prefix matches every
    // read, so the very first one, for the digest, already fails.
    QTest::newRow("not a read answer")
            << QByteArray(16, 'd') << 4096
            << QJsonObject { { QStringLiteral("prefix"), QStringLiteral("6411") }, { QStringLiteral("kind"), QStringLiteral("pdu") },
                             { QStringLiteral("hex"), QStringLiteral("641280000101") } }
            << "Ошибочный ответ при чтении файла f";
}

void TestDeviceFileRead::readFailures()
{
    QFETCH(QByteArray, digestFile);
    QFETCH(int, cap);
    QFETCH(QJsonObject, fault);
    QFETCH(QString, error);
    QVERIFY(m_device->setFile(QStringLiteral("f"), QByteArray(20, 'c')));
    if (!digestFile.isEmpty())
        QVERIFY(m_device->setFile(QStringLiteral("f.hmd5"), digestFile));
    QVERIFY(readCap(cap));
    bool digestSeen = false;
    if (QTest::currentDataTag() == QByteArray("another handle")) {
        // The second block of the content comes with another handle.
        QJsonObject other { { QStringLiteral("prefix"), QStringLiteral("64110000000310000101") },
                            { QStringLiteral("kind"), QStringLiteral("pdu") },
                            { QStringLiteral("hex"), QStringLiteral("64110003777763636363") } };
        QVERIFY(m_device->fault(other));
    }
    if (!fault.isEmpty())
        QVERIFY(m_device->fault(fault));
    // The read does not wait for a connection: a request sent before the client is connected
    // fails, as readWithoutConnection() shows.
    m_client->connectDevice();
    QTRY_COMPARE(m_client->state(), QModbusDevice::ConnectedState);

    MBFileRead read(nullptr, m_client, QStringLiteral("f"));
    // Notes that the digest was accepted. The bool behind the pointer is left alone, and the read
    // goes on to the content.
    connect(&read, &MBFileRead::hashMd5Ready, this, [&digestSeen](const QByteArray &, bool *) { digestSeen = true; });
    QSignalSpy complete(&read, &MBFileRead::complete);
    read.sendNext();
    QVERIFY(complete.wait(5000));
    QCOMPARE(read.errorString(), error);
    QVERIFY(read.data().isEmpty());
    // Gives a second complete() time to arrive: the read must report its end exactly once, even
    // after an error.
    QTest::qWait(50);
    QCOMPARE(complete.size(), 1);
    // The fault would serve 1000 empty answers, so fewer than 10 requests show that the read gave
    // up by itself. digestSeen shows that it had got as far as the content.
    if (QTest::currentDataTag() == QByteArray("empty blocks without end"))
        QVERIFY(digestSeen && m_device->requests().size() < 10);
}

// A request that gets no reply object still ends the read.
void TestDeviceFileRead::readWithoutConnection()
{
    MBFileRead read(nullptr, m_client, QStringLiteral("f"));
    QSignalSpy complete(&read, &MBFileRead::complete);
    read.sendNext();
    // Accepts an end reported inside sendNext() as well as one that comes later from the event
    // loop.
    QTRY_COMPARE(complete.size(), 1);
    QVERIFY(!read.errorString().isEmpty());
    QCOMPARE(read.errorCode(), int(QModbusDevice::ConnectionError));
}

void TestDeviceFileRead::closedPort()
{
    MBFileRead read(nullptr, m_client, QStringLiteral("f"));
    // The read is built while the client still exists and must notice that it has gone.
    delete m_client;
    // cleanup() deletes m_client again, which does nothing for a null pointer.
    m_client = nullptr;
    QSignalSpy complete(&read, &MBFileRead::complete);
    read.sendNext();
    // No events are processed in between, so complete() has to come from within sendNext().
    QCOMPARE(complete.size(), 1);
    QCOMPARE(read.errorString(), QStringLiteral("Closed port"));
}

void TestDeviceFileRead::largeFileInDeviceBlocks()
{
    // 7919 leaves 15 when divided by 26, so the letters run a, p, e and on, and repeat every 26
    // bytes. 1000 is no multiple of 26, so neighbouring blocks differ and a lost, doubled or
    // swapped block changes the text.
    QByteArray text(9980, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = char('a' + (i * 7919 % 26));
    // Level 0 stores the text without shrinking it, so the packed file still needs many blocks.
    QVERIFY(setFile(QStringLiteral("res/ui.json"), qCompress(text, 0)));
    QVERIFY(readCap(1000));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromLatin1(text));

    const QList<QByteArray> reads = pdus(m_device->requests());
    // One request for the digest, then the content rounded up to whole blocks: 9995 packed bytes,
    // for instance, give (9995 + 999) / 1000 = 10 reads, 11 in all.
    const int size = int(qCompress(text, 0).size());
    QCOMPARE(reads.size(), 1 + (size + 999) / 1000);
    // After the function code and the 11 come four bytes of offset, the length asked for (hex
    // 1000, which is 4096), two more bytes and the name. The count of 17 takes in the name's
    // closing zero byte.
    QCOMPARE(reads.at(0), QByteArray::fromHex("6411000000001000" "0000") + QByteArray("res/ui.json.hmd5\0", 17));
    // The offset must grow by the 1000 bytes received, not by the 4096 asked for: request 3 starts
    // at 2000, which is 000007d0.
    for (int i = 1; i < reads.size(); ++i) {
        QCOMPARE(reads.at(i).mid(2, 4), QByteArray::fromHex(QByteArray::number(quint32((i - 1) * 1000), 16).rightJustified(8, '0')));
        QCOMPARE(reads.at(i).mid(6, 4), QByteArray::fromHex("10000101"));
        QCOMPARE(reads.at(i).mid(10), QByteArray("res/ui.json\0", 12));
    }
    // The content went to the cache under its digest.
    QFile cache(LoadProjectCtrl::duiCacheFilePath(digestOf(qCompress(text, 0))));
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QCOMPARE(cache.readAll(), qCompress(text, 0));
}

// An empty file is read whole, but it is no packed description: the load says so.
void TestDeviceFileRead::emptyFile()
{
    QVERIFY(setFile(QStringLiteral("res/ui.json"), QByteArray()));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"),
                                          QStringLiteral("Файл res/ui.json повреждён: его не удалось распаковать") } }));
    // The connection message is the only one: nothing is announced after the content is refused.
    QCOMPARE(run.texts(), QStringList({ QStringLiteral("Подключение к контроллеру") }));

    // The read itself ends well: only the step machine refuses the content.
    m_client->connectDevice();
    QTRY_COMPARE(m_client->state(), QModbusDevice::ConnectedState);
    MBFileRead read(nullptr, m_client, QStringLiteral("res/ui.json"));
    QSignalSpy complete(&read, &MBFileRead::complete);
    read.sendNext();
    QVERIFY(complete.wait(5000));
    QCOMPARE(read.errorString(), QString());
    QVERIFY(read.data().isEmpty());
}

// A description that is not in packed form is an error, never an empty screen.
void TestDeviceFileRead::notCompressed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    // Its first four bytes read as a length of about 2 GB.
    QTest::newRow("plain text") << QByteArray("{\"version\": 1, \"hmi\": {}}")
                                << "Файл res/ui.json после распаковки превышает допустимый размер";
    // A length of 5, then bytes that are no zlib stream. The size is given because the literal
    // starts with zero bytes, at which a plain conversion would stop. The "g" is no hex digit, so
    // it ends the \x05.
    QTest::newRow("broken stream") << QByteArray("\x00\x00\x00\x05garbage", 11)
                                   << "Файл res/ui.json повреждён: его не удалось распаковать";
    // The declared length of 5000 is right and the stream starts well, but its end is missing.
    QTest::newRow("cut short") << qCompress(QByteArray(5000, 'x')).left(20)
                               << "Файл res/ui.json повреждён: его не удалось распаковать";
}

void TestDeviceFileRead::notCompressed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    QVERIFY(setFile(QStringLiteral("res/ui.json"), content));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error().value(QStringLiteral("errorDetail")).toString(), error);
    // The digest beside the file is its true one, so a matching digest is not enough: content that
    // does not unpack must stay out of the cache.
    QVERIFY(!QFile::exists(LoadProjectCtrl::duiCacheFilePath(digestOf(content))));
}

// What the cache holds under the device's digest decides whether the device is asked:
// only an entry that still matches its digest and unpacks is taken.
void TestDeviceFileRead::cache_data()
{
    // The file fits in one block, so a full read is 2 requests, digest and content, and a cache
    // hit is 1.
    const QByteArray content = qCompress("from the device");
    QTest::addColumn<QByteArray>("cached");
    QTest::addColumn<int>("requests");
    QTest::newRow("hit: only the digest is read") << content << 1;
    QTest::newRow("empty entry is read again") << QByteArray() << 2;
    QTest::newRow("half an entry is read again") << content.left(content.size() / 2) << 2;
    // This entry unpacks without error, so nothing but the comparison with the digest can turn it
    // down.
    QTest::newRow("planted entry is read again") << qCompress("planted") << 2;
}

void TestDeviceFileRead::cache()
{
    QFETCH(QByteArray, cached);
    QFETCH(int, requests);
    const QByteArray content = qCompress("from the device");
    QVERIFY(setFile(QStringLiteral("res/ui.json"), content));
    const QString path = LoadProjectCtrl::duiCacheFilePath(digestOf(content));
    {
        // The inner block closes the file, so the entry is fully on disk before the load looks at
        // it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(cached);
    }
    // ignoreMessage() also demands the message: the test fails if no such warning comes. The row
    // with a hit must therefore not announce one.
    if (requests > 1)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^DUI cache .* removed: ")));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QStringLiteral("from the device"));
    QCOMPARE(m_device->requests().size(), requests);
    // A refused entry must have been replaced by the device's content, and a good one left as it
    // was.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
}

void TestDeviceFileRead::cacheFolderMadeWhenMissing()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Takes away the folder that init() made, so the load has to create it before it can keep the
    // file.
    QVERIFY(QDir(folder).removeRecursively());
    const QByteArray content = qCompress("kept");
    QVERIFY(setFile(QStringLiteral("res/ui.json"), content));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QCOMPARE(run.endText(), QStringLiteral("kept"));
    QFile file(LoadProjectCtrl::duiCacheFilePath(digestOf(content)));
    QVERIFY(file.fileName().startsWith(folder + QLatin1Char('/')));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    // Nothing went to the shared temporary folder.
    const QString name = QStringLiteral("ui")
            + QString::fromLatin1(digestOf(content).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals))
            + QStringLiteral(".json");
    QVERIFY(!QFile::exists(QDir::temp().filePath(name)));
}

// A device that serves other content beside a digest: nothing is kept under that digest,
// and an honest device with that digest later shows its own content.
void TestDeviceFileRead::poisonedDigest()
{
    const QByteArray good = qCompress("{\"good\":1}");
    const QByteArray evil = qCompress("{\"evil\":1}");
    // Set on the device directly, because the setFile() helper would store the digest that belongs
    // to this content.
    QVERIFY(m_device->setFile(QStringLiteral("res/ui.json"), evil));
    QVERIFY(m_device->setFile(QStringLiteral("res/ui.json.hmd5"), digestOf(good)));
    {
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Device file res/ui.json refused: ")));
        LoadRun run;
        run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
        QVERIFY(run.finish());
        QVERIFY(run.ends.isEmpty());
        QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"),
                                              QStringLiteral("Содержимое файла res/ui.json не совпадает с его контрольной суммой") } }));
        QCOMPARE(run.errors.size(), 1);
    }
    // The cache is looked up by digest alone, so an entry kept here would be shown for any other
    // device that reports the same digest.
    QVERIFY(!QFile::exists(LoadProjectCtrl::duiCacheFilePath(digestOf(good))));
    // No fall-back to the root file: the device has the file, and it is wrong.
    for (const QByteArray &pdu : pdus(m_device->requests()))
        QVERIFY(!pdu.contains(QByteArray("\0/ui.json", 9)));

    QVERIFY(m_device->clear());
    QVERIFY(setFile(QStringLiteral("res/ui.json"), good));
    LoadRun honest;
    honest.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(honest.finish());
    QCOMPARE(honest.endText(), QStringLiteral("{\"good\":1}"));
    // The content fits in one block, so this is 1 + 1 = 2 requests. A single request would mean
    // that something had been kept from the first load.
    QCOMPARE(m_device->requests().size(), 1 + (good.size() + 4095) / 4096);
}

// A device that never says "last block" and answers far more than it is asked for.
void TestDeviceFileRead::endlessFile()
{
    QVERIFY(m_device->command({ { QStringLiteral("cmd"), QStringLiteral("file") }, { QStringLiteral("name"), QStringLiteral("res/ui.json") },
                                { QStringLiteral("endless"), true } })
                    .value(QStringLiteral("ok")).toBool());
    // Any 16 bytes will do: they pass the length check, and the read is stopped before there is a
    // whole file to compare them with.
    QVERIFY(m_device->setFile(QStringLiteral("res/ui.json.hmd5"), QByteArray(16, 'd')));
    // The device now sends up to 32767 bytes an answer although 4096 are asked for, so the limit
    // has to count the bytes received, not those requested.
    QVERIFY(m_device->command({ { QStringLiteral("cmd"), QStringLiteral("fileblock") }, { QStringLiteral("read"), 0x7FFF },
                                { QStringLiteral("ignore_length"), true } })
                    .value(QStringLiteral("ok")).toBool());
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish(60000));
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), QStringLiteral("Файл res/ui.json слишком большой") } }));
    // The limit is well above any description (16 MB) and the read stops at it.
    const QList<QByteArray> reads = pdus(m_device->requests());
    // 16 MB in answers of 32767 bytes is about 490 to 513 blocks, depending on how a megabyte is
    // counted. The lower bound shows that the read was not cut off early, the upper one that it
    // stopped at the limit.
    QVERIFY2(reads.size() > 400 && reads.size() < 520, qPrintable(QString::number(reads.size())));
    for (const QByteArray &pdu : reads)
        QVERIFY(!pdu.contains(QByteArray("\0/ui.json", 9)));
}

// A device that answers each block slowly and never ends: the read has an overall deadline.
void TestDeviceFileRead::deadline()
{
    QVERIFY(m_device->command({ { QStringLiteral("cmd"), QStringLiteral("file") }, { QStringLiteral("name"), QStringLiteral("res/ui.json") },
                                { QStringLiteral("endless"), true } })
                    .value(QStringLiteral("ok")).toBool());
    QVERIFY(m_device->setFile(QStringLiteral("res/ui.json.hmd5"), QByteArray(16, 'd')));
    // Answers of 16 bytes keep the total far below the size limit, so that limit cannot end the
    // read first. A smaller cap would split the 16-byte digest and fail the read at once.
    QVERIFY(readCap(16));
    QVERIFY(m_device->fault({ { QStringLiteral("prefix"), QStringLiteral("6411") }, { QStringLiteral("kind"), QStringLiteral("delay") },
                              { QStringLiteral("delay_ms"), 50 }, { QStringLiteral("count"), 100000 } }));
    // The setting is static and holds for later loads too. It is put back before the first QVERIFY
    // after the run, because a failed QVERIFY leaves the function at once.
    LoadProjectCtrl::setDeviceFileDeadline(1500);
    LoadRun run;
    QElapsedTimer clock;
    clock.start();
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    const bool ended = run.finish(30000);
    LoadProjectCtrl::setDeviceFileDeadline(-1);
    QVERIFY(ended);
    // The clock starts just before the load, and 100 ms are allowed for timer inaccuracy.
    QVERIFY(clock.elapsed() >= 1400);
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), QStringLiteral("Превышено время чтения файла res/ui.json") } }));
    QCOMPARE(run.errors.size(), 1);
    const int requests = int(m_device->requests().size());
    // Several answers came through, each within its own time: the sum of them broke the deadline,
    // not one slow request.
    QVERIFY(requests > 3);
    // Nothing more is asked once the read has given up.
    QTest::qWait(300);
    // The device would go on answering, so any request sent after the error would show up as a
    // higher count.
    QCOMPARE(m_device->requests().size(), requests);
}

void TestDeviceFileRead::decompressionBomb_data()
{
    // qCompress() puts the unpacked length in front as four bytes, highest first. 40 MB is
    // 41943040, or 02 80 00 00 in hex; the second row overwrites this with 00 00 00 64, which is
    // 100.
    const QByteArray bomb = qCompress(QByteArray(40 * 1024 * 1024, ' '), 9);
    QByteArray lying = bomb;
    // It says 100 bytes and unpacks to 40 MB.
    lying[0] = 0;
    lying[1] = 0;
    lying[2] = 0;
    lying[3] = 100;
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("error");
    QTest::newRow("declares 40 MB") << bomb << "Файл res/ui.json после распаковки превышает допустимый размер";
    // The small length passes the size check, so the refusal has to come while unpacking, when the
    // data turns out not to fit what was declared.
    QTest::newRow("declares 100 bytes") << lying << "Файл res/ui.json повреждён: его не удалось распаковать";
}

void TestDeviceFileRead::decompressionBomb()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, error);
    // The packed file is tiny, so the limit on the size of the file read cannot be what refuses
    // it.
    QVERIFY(content.size() < 100 * 1024);
    // Stored with its true digest, so the checksum does not refuse it either.
    QVERIFY(setFile(QStringLiteral("res/ui.json"), content));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Device file res/ui.json refused: ")));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    QVERIFY(run.ends.isEmpty());
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), error } }));
    QVERIFY(!QFile::exists(LoadProjectCtrl::duiCacheFilePath(digestOf(content))));
}

void TestDeviceFileRead::fallBackToRootFile_data()
{
    QTest::addColumn<bool>("rootFile");
    QTest::newRow("root file read") << true;
    QTest::newRow("neither file") << false;
}

void TestDeviceFileRead::fallBackToRootFile()
{
    QFETCH(bool, rootFile);
    // Without the root file the device has no files at all, and both digest requests are answered
    // with error 2.
    if (rootFile)
        QVERIFY(setFile(QStringLiteral("/ui.json"), qCompress("root")));
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    QVERIFY(run.finish());
    if (rootFile) {
        QCOMPARE(run.endText(), QStringLiteral("root"));
    } else {
        QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), QStringLiteral("Устройство вернуло ошибку 2") } }));
        QCOMPARE(run.errors.size(), 1);
    }
    // Once the digest of "res/ui.json" cannot be read, its content is not asked for: the second
    // request is already for the root file's digest. The zero byte before the slash ends the field
    // in front of the name, so "res/ui.json" cannot match.
    const QList<QByteArray> reads = pdus(m_device->requests());
    QVERIFY(reads.at(0).endsWith(QByteArray("res/ui.json.hmd5\0", 17)));
    QVERIFY(reads.at(1).endsWith(QByteArray("\0/ui.json.hmd5\0", 15)));
}

// A serial controller takes address 0 as a broadcast: the read goes to the target's address.
void TestDeviceFileRead::overRtuAtTheTargetsAddress()
{
    // This test starts a device of its own on one end of the pty pair and gives the other end to
    // the loader. The TCP device from init() takes no part.
    PtyPair pty;
    QVERIFY2(pty.open(), qPrintable(pty.errorString()));
    SimDevice device;
    QVERIFY2(device.startRtu(pty.second(), { QStringLiteral("--unit"), QStringLiteral("5") }), qPrintable(device.errorString()));
    QByteArray text(1500, 'r');
    // Stored without shrinking, the 1500 bytes stay above 1500 and need eight reads of 200, so the
    // address is checked on later blocks as well as on the first request.
    const QByteArray content = qCompress(text, 0);
    QVERIFY(device.setFile(QStringLiteral("res/ui.json"), content));
    QVERIFY(device.setFile(QStringLiteral("res/ui.json.hmd5"), digestOf(content)));
    QVERIFY(device.command({ { QStringLiteral("cmd"), QStringLiteral("fileblock") }, { QStringLiteral("read"), 200 } })
                    .value(QStringLiteral("ok")).toBool());
    LoadRun run;
    run.loader.startLoad(duiLoad(serial(pty.first(), 5)));
    QVERIFY(run.finish());
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromLatin1(text));
    // The first byte of an RTU frame is the address it is sent to.
    for (const QByteArray &adu : device.requests())
        QCOMPARE(int(quint8(adu.at(0))), 5);
}

// A block of 4 KiB takes 4.7 s on a line at 9600 baud: each block read waits for its answer
// to come through, and the description is read once, without the fall-back.
void TestDeviceFileRead::slowSerialLine_data()
{
    QTest::addColumn<int>("baud");
    QTest::addColumn<int>("size");
    // 7000 bytes make two blocks. The 4.7 s above come to 11 bits a byte, and at that rate the
    // single block of the 2400 baud row takes about 6.9 s.
    QTest::newRow("9600 baud, 7 KB") << 9600 << 7000;
    QTest::newRow("2400 baud, 1.5 KB") << 2400 << 1500;
}

void TestDeviceFileRead::slowSerialLine()
{
    QFETCH(int, baud);
    QFETCH(int, size);
    SimDevice device;
    // A pty hands bytes over at once whatever baud rate is set, so the slowness has to come from
    // the device, which is started with --pace.
    QVERIFY2(device.startPty(QString(), { QStringLiteral("--unit"), QStringLiteral("5"), QStringLiteral("--pace") }),
             qPrintable(device.errorString()));
    QByteArray text(size, Qt::Uninitialized);
    for (int i = 0; i < text.size(); ++i)
        text[i] = char('a' + (i * 7919 % 26));
    const QByteArray content = qCompress(text, 0);
    QVERIFY(device.setFile(QStringLiteral("res/ui.json"), content));
    QVERIFY(device.setFile(QStringLiteral("res/ui.json.hmd5"), digestOf(content)));
    QVariantMap target = serial(device.ptyPath(), 5);
    // value() returns a copy of the inner map, so the changed copy has to be put back into the
    // target.
    QVariantMap connection = target.value(QStringLiteral("connection")).toMap();
    connection.insert(QStringLiteral("baudrate"), baud);
    target.insert(QStringLiteral("connection"), connection);

    LoadRun run;
    run.loader.startLoad(duiLoad(target));
    // The bytes alone take about 8 s at 9600 baud, so the default wait of 20 s would leave little
    // to spare.
    QVERIFY(run.finish(90000));
    QVERIFY2(run.errors.isEmpty(), qPrintable(run.error().value(QStringLiteral("errorDetail")).toString()));
    QCOMPARE(run.endText(), QString::fromLatin1(text));
    // The digest, then each block once: nothing timed out and was asked again.
    const QList<QByteArray> reads = pdus(device.requests(), false);
    QCOMPARE(reads.size(), 1 + int(content.size() + 4095) / 4096);
    // A root file request has a zero byte just before "/ui.json". None may appear, since a slow
    // answer is not a failed read.
    for (const QByteArray &pdu : reads)
        QVERIFY(!pdu.contains(QByteArray("\0/ui.json", 9)));
}

// The root file is tried when "res/ui.json" cannot be read; a device that has no root file
// does not hide why the first read failed.
void TestDeviceFileRead::fallBackKeepsTheFirstCause()
{
    QVERIFY(setFile(QStringLiteral("res/ui.json"), qCompress("{}")));
    // The whole request serves as the prefix, so just the digest read of "res/ui.json" goes
    // unanswered. The root file's request differs in its name and is answered.
    const QByteArray firstRequest = QByteArray::fromHex("64110000000010000000") + QByteArray("res/ui.json.hmd5\0", 17);
    QVERIFY(m_device->fault({ { QStringLiteral("prefix"), QString::fromLatin1(firstRequest.toHex()) },
                              { QStringLiteral("kind"), QStringLiteral("silence") }, { QStringLiteral("count"), 100 } }));
    // A TCP answer is waited for 250 ms.
    LoadProjectCtrl::setTimeScale(0.05);
    LoadRun run;
    run.loader.startLoad(duiLoad(ethernet(QString::fromLatin1(deviceAddress))));
    const bool ended = run.finish(20000);
    // Put back before any check can leave the function, or later tests would run with the
    // shortened times.
    LoadProjectCtrl::setTimeScale(1.0);
    QVERIFY(ended);
    // The root file's own failure would read as error 2. The timeout of the first read must be
    // what is reported, and once.
    QCOMPARE(run.error(), QVariantMap({ { QStringLiteral("errorDetail"), QStringLiteral("Request timeout.") } }));
    QCOMPARE(run.errors.size(), 1);
    // The root file was asked for, and the device had none.
    const QList<QByteArray> reads = pdus(m_device->requests());
    QVERIFY(reads.last().endsWith(QByteArray("\0/ui.json.hmd5\0", 15)));
}

// The test needs an event loop for its sockets but no display. The moc file is included after it
// because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(TestDeviceFileRead)
#include "tst_devicefileread.moc"
