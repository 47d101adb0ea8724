/*
 * Qt Test cases that drive TCPPortMng against simulated controllers and check search, pairing,
 * settings reading, firmware upload and clock setting. A typical network case starts a
 * NetDevicePeer with arguments from serve() that shape its answers or faults, makes a call on a
 * fresh manager, and spins the event loop until a QSignalSpy has seen the outcome. The result is
 * then checked from both ends: the signals and stored QSettings on one side, the events or
 * requests recorded by the peer on the other. Settings go to a temporary folder that init()
 * empties before every case, so no case depends on what another stored.
 */
#include "devicehttp.h"
#include "messagecapture.h"
#include "netnsenvironment.h"
#include "qmodbusresponse.h"
#include "qmodbustcpclient.h"
#include "tcpportmng.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QNetworkReply>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTranslator>
#include <QUdpSocket>

namespace {
// Both addresses must belong to live hosts of the test network even when no peer is started:
// pairingNetworkError() and setCurrentTimeNoConnection() rely on them refusing a connection,
// unlike the unowned address in setCurrentTimeUnreachable().
const QString deviceA = QStringLiteral("10.231.0.2");
const QString deviceB = QStringLiteral("10.231.0.3");
// Shared by the device, through serve(), and by the calls on the manager. A row that wants access
// refused changes one of the two sides.
const QString webPassword = QStringLiteral("secret12");
// The same id serves as the uid in the simulated identity, as the key under which a pairing is
// stored, and as the tag that comes back in the upload signals.
const QString uid = QStringLiteral("00112233445566778899aabbccddeeff");

// Builds the argument for the peer's --command option. Tests pass a distinct hwType, such as 77 or
// 5, and look for it in the "parameters" of the found record, which proves that the identity came
// from this device.
QString identityCommand(int hwType)
{
    // Compact form keeps the JSON free of line breaks and padding, so it travels as one
    // command-line argument.
    return QString::fromUtf8(QJsonDocument(QJsonObject{ { QStringLiteral("cmd"), QStringLiteral("identity") },
                                                        { QStringLiteral("hwType"), hwType },
                                                        { QStringLiteral("swType"), 4 },
                                                        { QStringLiteral("uid"), uid } })
                                 .toJson(QJsonDocument::Compact));
}

// Returns the arguments common to all simulated devices, with the caller's options after them. The
// order matters for the upload row "401" of failuresInUserWords(), which passes a second
// --web-password that has to win over the one given here.
QStringList serve(const QString &ip, const QStringList &more = {})
{
    return QStringList{ QStringLiteral("serve"), QStringLiteral("--ip"), ip, QStringLiteral("--web-password"), webPassword }
           + more;
}

// An event without headers gives an empty object, so lookups in it yield empty strings instead of
// failing.
QJsonObject header(const QJsonObject &httpEvent)
{
    return httpEvent.value(QLatin1String("headers")).toObject();
}

// A text for the user in Russian: Cyrillic words, none of the system's English (the
// protocol's name aside).
bool russianWords(const QString &text)
{
    // The protocol's name is taken out of a copy, so "(HTTP 401)" passes while a Latin word such
    // as "refused" or "data.json" does not. An empty text fails as well, since a missing message
    // must not count as a good one.
    QString words = text;
    words.remove(QStringLiteral("HTTP"));
    return !text.isEmpty() && text.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]")))
           && !words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}

// HTTP header names are case-insensitive, so the keys are compared one by one rather than looked
// up directly: "user-agent" in the event matches a request for "User-Agent".
QString headerValue(const QJsonObject &httpEvent, const QString &name)
{
    const QJsonObject headers = header(httpEvent);
    for (auto it = headers.begin(); it != headers.end(); ++it) {
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toString();
    }
    // A header that was not sent reads as an empty string. The User-Agent check in upload()
    // depends on this: it accepts both a missing header and Qt's default one.
    return QString();
}
} // namespace

class tst_TCPPortMng : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    // No network needed.
    void plurals_data();
    void plurals();
    void firmwareList();
    void clockData();
    void resetCallbacksKeepsUploadAndClockReceivers();

    // In the namespaces.
    void searchFindsTwoDevices();
    void searchWithoutModbusReportsNothing();
    void searchHttpFailureReportsTheDevice();
    void searchBodyNotJson();
    void searchRedirectIsSkipped();
    void searchAnswerWithoutEnd();
    void abortSearchEndsWithoutTimeout();
    void readSettings();
    void pairing_data();
    void pairing();
    void pairingNetworkError();
    void pairingAborted();
    void failuresInUserWords_data();
    void failuresInUserWords();
    void showPairingCode_data();
    void showPairingCode();
    void blink();
    void upload_data();
    void upload();
    void uploadAborted();
    void uploadAnswerWithoutEnd();
    void uploadOfMissingFileReportsTheFileError();
    void setCurrentTime();
    void setCurrentTimeException();
    void setCurrentTimeNoConnection();
    void setCurrentTimeBadAddressReportsOnce();
    void setCurrentTimeUnreachable();
    void requestsEndInBoundedTime_data();
    void requestsEndInBoundedTime();
    void setCurrentTimeSilentDevice();
    void pairingNotStored();

private:
    bool needNetwork();
    // Lives as long as the test object, so the settings folder outlasts every case and is removed
    // at the end of the run.
    QTemporaryDir m_settingsDir;
};

// A firmware file for an upload: its contents do not matter to these rows.
static bool writeImage(QTemporaryFile &image)
{
    // QTemporaryFile creates the file and gives it its name on open, so fileName() is of use to
    // the caller after this has succeeded.
    if (!image.open())
        return false;
    // Closing writes the buffered bytes out, so that the manager, opening the file by name, finds
    // them. The file itself stays until the QTemporaryFile is destroyed, which is why callers keep
    // that object alive during the upload.
    image.write("image");
    image.close();
    return true;
}

// Prepares process-wide state once: how Qt reads the controller's own Modbus answers, and where
// QSettings keeps its data. Both must be in place before the first manager or QSettings object is
// made.
void tst_TCPPortMng::initTestCase()
{
    // These codes lie in the ranges Modbus leaves to the user, so Qt has no built-in rule for the
    // length of their answers. The registered function supplies it; without it, such an answer
    // could not be parsed.
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    // A QSettings made without arguments, as in init() and pairing(), takes its location from
    // these two names.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_tcpportmng"));
    QVERIFY(m_settingsDir.isValid());
    // Sends user-scope settings into the temporary folder, which keeps the clear() in init() away
    // from the configuration of whoever runs the tests. It acts on QSettings objects created
    // afterwards.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
}

// Qt Test calls this before every test function and also before every data row. A pairing row that
// expects nothing stored would otherwise see the values left by the successful row before it.
void tst_TCPPortMng::init()
{
    QSettings().clear();
}

// Used by the macro below, and directly by uploadOfMissingFileReportsTheFileError(), which can do
// a part of its work without a network.
bool tst_TCPPortMng::needNetwork()
{
    return NetnsEnvironment::available();
}

// A macro rather than a function because QSKIP returns from the function it is written in; inside
// a helper it would leave the helper, and the test would run on. In a data-driven test it skips
// row by row.
#define NEED_NETWORK()                                                                                                 \
    if (!needNetwork())                                                                                                \
    QSKIP(qPrintable(NetnsEnvironment::reason()))

// Rows for the Russian choice between three word forms: one, few, many. The last digit decides,
// except that 11 to 14 take the third form: 21 is "минута", 22 "минуты", but 11, 12, 111 and 112
// are "минут".
void tst_TCPPortMng::plurals_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QStringList>("forms");
    QTest::addColumn<QString>("expected");
    const QStringList minutes{ QStringLiteral("минута"), QStringLiteral("минуты"), QStringLiteral("минут") };
    for (int n : { 1, 21, 101 })
        QTest::addRow("%d one", n) << n << minutes << minutes.at(0);
    for (int n : { 2, 3, 4, 22 })
        QTest::addRow("%d few", n) << n << minutes << minutes.at(1);
    // Zero and negative numbers take the third form too. The sign is not dropped first: -1 and -21
    // would otherwise take the first form, and -2 the second.
    for (int n : { 0, 5, 11, 12, 14, 111, 112, -1, -2, -21 })
        QTest::addRow("%d many", n) << n << minutes << minutes.at(2);
    // With fewer than three forms there is no choice to make: the first one is returned whatever
    // the number, and an empty list gives an empty string rather than an index out of range.
    QTest::newRow("two forms") << 5 << QStringList{ QStringLiteral("a"), QStringLiteral("b") } << QStringLiteral("a");
    QTest::newRow("one form") << 2 << QStringList{ QStringLiteral("a") } << QStringLiteral("a");
    QTest::newRow("no form") << 2 << QStringList() << QString();
}

void tst_TCPPortMng::plurals()
{
    QFETCH(int, n);
    QFETCH(QStringList, forms);
    QFETCH(QString, expected);
    TCPPortMng mng;
    QCOMPARE(mng.getRulesForPlurals(n, forms), expected);
}

// Checks the catalogue of built-in firmware images, JSON text with one entry per device type and a
// "firmwares" array in each.
void tst_TCPPortMng::firmwareList()
{
    TCPPortMng mng;
    const QJsonObject list = QJsonDocument::fromJson(mng.avaliableUploads().toUtf8()).object();
    // QJsonObject returns its keys sorted, so the comparison holds however the list was built. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(list.keys(), (QStringList{ QStringLiteral("1303"), QStringLiteral("4b0") }));
    QJsonArray pirra = list.value(QLatin1String("1303")).toObject().value(QLatin1String("firmwares")).toArray();
    QCOMPARE(pirra.size(), 2);
    // Versions are gathered in a set because the order of the two images within the array is not
    // part of the contract. The array size is checked separately, as a set would hide a duplicate.
    QSet<QString> versions;
    for (const QJsonValue &v : pirra) {
        const QJsonObject fw = v.toObject();
        QCOMPARE(fw.value(QLatin1String("build")).toString(), QStringLiteral("35"));
        versions.insert(fw.value(QLatin1String("version")).toString());
        // The path must agree with the other fields: type 1303, version 4 and build 35 give
        // ":/Devices/Pirra/firmware-1303-4-35.cbin".
        QCOMPARE(fw.value(QLatin1String("path")).toString(),
                 QStringLiteral(":/Devices/Pirra/firmware-1303-%1-35.cbin").arg(fw.value(QLatin1String("version")).toString()));
    }
    QCOMPARE(versions, (QSet<QString>{ QStringLiteral("3"), QStringLiteral("4") }));
    const QJsonArray selmo = list.value(QLatin1String("4b0")).toObject().value(QLatin1String("firmwares")).toArray();
    QCOMPARE(selmo, (QJsonArray{ QJsonObject{ { QStringLiteral("version"), QStringLiteral("1") },
                                              { QStringLiteral("build"), QStringLiteral("2") },
                                              { QStringLiteral("path"), QStringLiteral(":/Devices/Selmo/firmware-4b0-1-2.cbin") } } }));
    // The text has to stay on a single line, that is, in JSON's compact form.
    QVERIFY(!mng.avaliableUploads().contains(QLatin1Char('\n')));
}

// Checks the bytes of the clock request without the function code, which setCurrentTime() finds in
// front of them on the wire.
void tst_TCPPortMng::clockData()
{
    const QDateTime time(QDate(2024, 3, 5), QTime(14, 7, 9));
    // After five fixed leading bytes each part of the time takes two bytes, high byte first:
    // 0x0018 is 24 for the year 2024, then 3, 5, 0x000e for 14 hours, 7 and 9. The year is sent
    // without its century.
    QCOMPARE(TCPPortMng::clockData(time), QByteArray::fromHex("002000060c001800030005000e00070009"));
    // The upper end of each field: year 0x63 is 99, followed by month 12, day 31, hour 23, and 59
    // for both minutes and seconds.
    QCOMPARE(TCPPortMng::clockData(QDateTime(QDate(2099, 12, 31), QTime(23, 59, 59))),
             QByteArray::fromHex("002000060c0063000c001f0017003b003b"));
}

// Connects a receiver to each of eleven signals, calls resetCallbacks(), then emits them all. The
// names that still get recorded show which connections survive: the answer addressed to a request,
// the clock error and the three upload signals.
void tst_TCPPortMng::resetCallbacksKeepsUploadAndClockReceivers()
{
    TCPPortMng mng;
    QObject page;
    QStringList calls;
    // Returns a slot that records a name. The name is captured by value, since the outer lambda's
    // parameter is gone by the time the signal fires; the list is captured by reference and
    // outlives every call.
    auto note = [&calls](const char *name) { return [&calls, name] { calls.append(QLatin1String(name)); }; };
    connect(&mng, &TCPPortMng::foundDevice, &page, note("found"));
    connect(&mng, &TCPPortMng::progressSearch, &page, note("progress"));
    connect(&mng, &TCPPortMng::onMBDevicePortParams, &page, note("params"));
    connect(&mng, &TCPPortMng::timeoutFindDevice, &page, note("timeout"));
    connect(&mng, &TCPPortMng::successPairing, &page, note("success"));
    connect(&mng, &TCPPortMng::errorPairing, &page, note("errorPairing"));
    // Addressed to its request: the list under the pairing page hears it too.
    connect(&mng, &TCPPortMng::pairingAnswered, &page, note("answered"));
    connect(&mng, &TCPPortMng::errorSetCurrentTime, &page, note("clock"));
    connect(&mng, &TCPPortMng::uploadProgress, &page, note("progressUpload"));
    connect(&mng, &TCPPortMng::uploadError, &page, note("uploadError"));
    connect(&mng, &TCPPortMng::uploadFinished, &page, note("uploadFinished"));
    mng.resetCallbacks();
    Q_EMIT mng.foundDevice(QVariant());
    Q_EMIT mng.progressSearch(QVariant());
    Q_EMIT mng.onMBDevicePortParams(QVariant());
    Q_EMIT mng.timeoutFindDevice();
    Q_EMIT mng.successPairing();
    Q_EMIT mng.errorPairing(QString());
    Q_EMIT mng.pairingAnswered(1, true, QString());
    Q_EMIT mng.errorSetCurrentTime(QString());
    Q_EMIT mng.uploadProgress(QString(), 1, 2);
    Q_EMIT mng.uploadError(QString(), QString());
    Q_EMIT mng.uploadFinished(QString(), true);
    // The list is in order of emission, so it also shows that each surviving receiver ran exactly
    // once.
    QCOMPARE(calls, (QStringList{ QStringLiteral("answered"), QStringLiteral("clock"), QStringLiteral("progressUpload"),
                                  QStringLiteral("uploadError"), QStringLiteral("uploadFinished") }));
}

// The full search: two devices answer, and each is reported once with the name and type from its
// answer, the settings read over HTTP and the identity read over Modbus, joined in one record.
void tst_TCPPortMng::searchFindsTwoDevices()
{
    NEED_NETWORK();
    NetDevicePeer first, second;
    QVERIFY2(first.start(serve(deviceA, { QStringLiteral("--name"), QStringLiteral("Boiler"), QStringLiteral("--id"),
                                          QStringLiteral("1200"), QStringLiteral("--command"), identityCommand(1200) })),
             qPrintable(first.diagnostics()));
    // A Cyrillic name in the second device checks that the text survives the whole way from the
    // device's answer to the record.
    QVERIFY(second.start(serve(deviceB, { QStringLiteral("--name"), QStringLiteral("Котельная"), QStringLiteral("--id"),
                                          QStringLiteral("1303"), QStringLiteral("--command"), identityCommand(1303) })));

    TCPPortMng mng;
    // Long enough for both devices to answer several times; the last lines of the test want at
    // least two answers from each, yet one record per device.
    mng.setSearchTimeout(1500);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    QSignalSpy timeout(&mng, &TCPPortMng::timeoutFindDevice);
    QElapsedTimer clock;
    clock.start();
    mng.mbSearch();
    QTRY_COMPARE_WITH_TIMEOUT(timeout.count(), 1, 5000);
    // The clock was started before mbSearch(), so this shows that the search ran its full time and
    // did not stop at the first device found.
    QVERIFY(clock.elapsed() >= 1500);
    // The records are waited for separately: the end of the search does not promise that the HTTP
    // and Modbus reads it started are over.
    QTRY_COMPARE(found.count(), 2);

    // Clients are children of the manager, so an empty list means that each connection has been
    // released. Waiting leaves room for deletion through the event loop.
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
    // Keyed by address, because the order in which the two devices are reported is not fixed. A
    // device reported twice would leave one key too few and fail the comparison of keys below.
    QMap<QString, QVariantMap> records;
    for (const QList<QVariant> &args : qAsConst(found)) {
        const QVariantMap record = args.first().toMap();
        records.insert(record.value(QStringLiteral("connection")).toMap().value(QStringLiteral("devIP")).toString(), record);
    }
    QCOMPARE(records.keys(), (QStringList{ deviceA, deviceB }));
    const QVariantMap a = records.value(deviceA);
    QCOMPARE(a.value(QStringLiteral("error")).toInt(), 0);
    QCOMPARE(a.value(QStringLiteral("connection")).toMap(),
             (QVariantMap{ { QStringLiteral("protocol"), QStringLiteral("Ethernet") },
                           { QStringLiteral("devType"), qlonglong(1200) },
                           { QStringLiteral("devIP"), deviceA },
                           { QStringLiteral("devName"), QStringLiteral("Boiler") } }));
    QCOMPARE(a.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), 1200);
    QCOMPARE(a.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("uid")).toString(), uid);
    QCOMPARE(a.value(QStringLiteral("settings")).toMap().value(QStringLiteral("network")).toMap()
                 .value(QStringLiteral("networkName")).toString(), QStringLiteral("Boiler"));
    const QVariantMap b = records.value(deviceB);
    QCOMPARE(b.value(QStringLiteral("connection")).toMap().value(QStringLiteral("devName")).toString(), QStringLiteral("Котельная"));
    QCOMPARE(b.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), 1303);

    // One settings request per device, with the manager's User-Agent, whatever the answers.
    for (NetDevicePeer *device : { &first, &second }) {
        // Repeated answers to the search must not lead to repeated reads: however often a device
        // answered, it has seen one HTTP request.
        const QList<QJsonObject> requests = device->events(QStringLiteral("http"));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().value(QLatin1String("path")).toString(), QStringLiteral("/data.json"));
        QCOMPARE(headerValue(requests.first(), QStringLiteral("User-Agent")), QStringLiteral("Quorvel"));
        QVERIFY(device->events(QStringLiteral("answered")).size() >= 2);
    }
}

// A device is reported when both reads have ended. Here HTTP works but the Modbus connection is
// refused, and the device is left out without an error.
void tst_TCPPortMng::searchWithoutModbusReportsNothing()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-modbus") })));
    TCPPortMng mng;
    mng.setSearchTimeout(600);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    QSignalSpy timeout(&mng, &TCPPortMng::timeoutFindDevice);
    mng.mbSearch();
    // Waiting for the HTTP request proves that the search did reach the device, so the silence
    // checked below is not just a search that found nobody.
    QVERIFY(device.waitForEvent(QStringLiteral("http")));
    QTRY_COMPARE(timeout.count(), 1);
    // wait() keeps the event loop running and returns false if no signal came in 300 ms, which
    // would catch a report made after the end of the search.
    QVERIFY(!found.wait(300));
    // The client whose connection failed is released.
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
}

// A refused HTTP connection does not hide the device: it is reported with Qt's error code and a
// text for the user, but with neither settings nor parameters. The same text also goes out through
// errorPairing.
void tst_TCPPortMng::searchHttpFailureReportsTheDevice()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-http") })));
    TCPPortMng mng;
    mng.setSearchTimeout(600);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    QSignalSpy pairingErrors(&mng, &TCPPortMng::errorPairing);
    mng.mbSearch();
    QTRY_COMPARE(found.count(), 1);
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), int(QNetworkReply::ConnectionRefusedError));
    const QString detail = record.value(QStringLiteral("errorDetail")).toString();
    QCOMPARE(detail, QStringLiteral("Контроллер отказал в подключении"));
    QVERIFY(!record.contains(QStringLiteral("settings")));
    QVERIFY(!record.contains(QStringLiteral("parameters")));
    QCOMPARE(pairingErrors.count(), 1);
    QCOMPARE(pairingErrors.first().first().toString(), detail);
}

// A body that is no JSON is not a transport error: "error" stays 0 and "settings" is absent. The
// identity read over Modbus is still delivered, here as hwType 77.
void tst_TCPPortMng::searchBodyNotJson()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--data-body"), QStringLiteral("<html>not json"),
                                          QStringLiteral("--command"), identityCommand(77) })));
    TCPPortMng mng;
    mng.setSearchTimeout(600);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    mng.mbSearch();
    QTRY_COMPARE(found.count(), 1);
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("error")).toInt(), 0);
    QVERIFY(!record.contains(QStringLiteral("settings")));
    QCOMPARE(record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), 77);
}

// A redirect is no settings document: the device is left out, and the log says why.
void tst_TCPPortMng::searchRedirectIsSkipped()
{
    NEED_NETWORK();
    NetDevicePeer device;
    // "/blink" is a path the device does serve, so a manager that followed the redirect would show
    // up as a second HTTP request, which the count at the end rules out.
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--redirect"), QStringLiteral("data.json=/blink"),
                                          QStringLiteral("--command"), identityCommand(77) })));
    TCPPortMng mng;
    mng.setSearchTimeout(600);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    QSignalSpy timeout(&mng, &TCPPortMng::timeoutFindDevice);
    // Set up before the search so that the capture includes everything the search logs. The text
    // is needed here because no signal tells of the skipped device.
    MessageCapture capture;
    mng.mbSearch();
    QVERIFY(device.waitForEvent(QStringLiteral("http")));
    QTRY_COMPARE(timeout.count(), 1);
    // Waited for rather than checked at once, since the answer to the HTTP request may still be on
    // its way when the search time runs out.
    QTRY_VERIFY(capture.text().contains(QStringLiteral("skipped")));
    QVERIFY2(capture.text().contains(QStringLiteral("Устройство перенаправило запрос data.json на \"/blink\"")),
             qPrintable(capture.text()));
    QVERIFY(!found.wait(300));
    // Not followed.
    QCOMPARE(device.events(QStringLiteral("http")).size(), 1);
}

// An answer that never ends is cut off: the device is reported with the reason.
void tst_TCPPortMng::searchAnswerWithoutEnd()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--endless"), QStringLiteral("data.json"),
                                          QStringLiteral("--command"), identityCommand(77) })));
    TCPPortMng mng;
    mng.setSearchTimeout(600);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    mng.mbSearch();
    // The wait is longer than usual because more than 256 KiB has to arrive before the manager
    // cuts the answer off.
    QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, 10000);
    const QVariantMap record = found.first().first().toMap();
    QCOMPARE(record.value(QStringLiteral("errorDetail")).toString(),
             QStringLiteral("Ответ контроллера длиннее 256 КиБ, приём прерван"));
    QVERIFY(!record.contains(QStringLiteral("settings")));
    QVERIFY(!record.contains(QStringLiteral("parameters")));
    // The device sees its answer refused.
    QVERIFY(device.waitForEvent(QStringLiteral("stream-ended")));
}

// An aborted search is silent: timeoutFindDevice belongs to a search that ran its full time.
// Waiting 600 ms, twice the search time, would let a timer that was still running show itself.
void tst_TCPPortMng::abortSearchEndsWithoutTimeout()
{
    NEED_NETWORK();
    TCPPortMng mng;
    mng.setSearchTimeout(300);
    QSignalSpy timeout(&mng, &TCPPortMng::timeoutFindDevice);
    mng.mbSearch();
    mng.abortSearch();
    QVERIFY(!timeout.wait(600));
    // Port 50200 is free again at once.
    QUdpSocket socket;
    // DontShareAddress asks for the port alone, so the bind fails if the manager still holds its
    // search socket.
    QVERIFY(socket.bind(QHostAddress::AnyIPv4, 50200, QUdpSocket::DontShareAddress));
}

// Reads one device by its address, with no search before it. The peer runs with --no-udp, so
// nothing but HTTP and Modbus can fill the record.
void tst_TCPPortMng::readSettings()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceB, { QStringLiteral("--no-udp"), QStringLiteral("--command"), identityCommand(5) })));
    TCPPortMng mng;
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    MessageCapture capture;
    mng.readSettings(deviceB);
    QTRY_COMPARE(found.count(), 1);
    // The settings may carry the accounts of the device; the log gets only their size.
    QVERIFY2(!capture.text().contains(QLatin1String("identification")), qPrintable(capture.text()));
    const QVariantMap record = found.first().first().toMap();
    // Type and name come from the answer to a search. As there was none, the type is 0 and the
    // name empty, but both keys are present, so a receiver can treat the record like one from a
    // search.
    QCOMPARE(record.value(QStringLiteral("connection")).toMap(),
             (QVariantMap{ { QStringLiteral("protocol"), QStringLiteral("Ethernet") },
                           { QStringLiteral("devType"), qlonglong(0) },
                           { QStringLiteral("devIP"), deviceB },
                           { QStringLiteral("devName"), QString() } }));
    QCOMPARE(record.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("hwType")).toInt(), 5);
    QVERIFY(record.contains(QStringLiteral("settings")));
}

// The "error" column is compared as the beginning of the message, and "stored" is the transport
// password expected in the settings afterwards. An empty "address" stands for deviceA.
void tst_TCPPortMng::pairing_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<QString>("error");       // empty: success
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<QString>("address");

    const QString wrong = QStringLiteral("Проверьте правильность ввода пароля.");
    QTest::newRow("success") << webPassword << QStringList() << QString() << qint64(123456) << QString();
    // The form in which a dual-stack socket reports an IPv4 peer. It must lead to the same device
    // as the plain address.
    QTest::newRow("IPv4-mapped address") << webPassword << QStringList() << QString() << qint64(123456)
                                         << QStringLiteral("::ffff:") + deviceA;
    // The transport password arrives as a JSON number. A fraction is cut, not rounded: 77.9 is
    // stored as 77.
    QTest::newRow("fraction truncated") << webPassword
                                        << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("77.9") }
                                        << QString() << qint64(77) << QString();
    // 5000000000 is above 4294967295, the largest unsigned 32-bit value, so the number has to be
    // kept in 64 bits from the JSON through to the settings.
    QTest::newRow("above 32 bits") << webPassword
                                   << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("5000000000") }
                                   << QString() << qint64(5000000000LL) << QString();
    // A negative number is no usable transport password. The user is told the same as after a
    // wrong password, and nothing is stored.
    QTest::newRow("negative") << webPassword << QStringList{ QStringLiteral("--transport-password"), QStringLiteral("-3") }
                              << wrong << qint64(0) << QString();
    QTest::newRow("wrong password") << QStringLiteral("guess") << QStringList() << wrong << qint64(0) << QString();
    // The login is compared with its case: an entry for "Admin" does not count as the account
    // sought, even though it carries a password.
    QTest::newRow("no admin entry")
        << webPassword << QStringList{ QStringLiteral("--access"), QStringLiteral(R"([{"login":"Admin","password":9}])") }
        << wrong << qint64(0) << QString();
    QTest::newRow("not JSON") << webPassword << QStringList{ QStringLiteral("--data-body"), QStringLiteral("{oops") }
                              << QStringLiteral("Ошибка расшифровки данных, полученных от устройства. "
                                                "Контроллер прислал повреждённый документ настроек.")
                              << qint64(0) << QString();
    // A redirect to an answer that exists: followed, it would end in silence.
    QTest::newRow("redirect") << webPassword << QStringList{ QStringLiteral("--redirect"), QStringLiteral("data.json=/blink") }
                              << QStringLiteral("Ошибка связи с устройством. Устройство перенаправило запрос data.json на \"/blink\".")
                              << qint64(0) << QString();
    // The limit is 256 * 1024 = 262144 bytes. The two padded rows lie on either side of it: 200000
    // bytes of padding still pass, 300000 do not.
    const QString tooLong = QStringLiteral("Ошибка связи с устройством. Ответ контроллера длиннее 256 КиБ, приём прерван.");
    QTest::newRow("answer without end") << webPassword << QStringList{ QStringLiteral("--endless"), QStringLiteral("data.json") }
                                        << tooLong << qint64(0) << QString();
    // Taken in a little at a time, a long document still arrives whole.
    QTest::newRow("long document") << webPassword << QStringList{ QStringLiteral("--pad-bytes"), QStringLiteral("200000") }
                                   << QString() << qint64(123456) << QString();
    QTest::newRow("document too long") << webPassword << QStringList{ QStringLiteral("--pad-bytes"), QStringLiteral("300000") }
                                       << tooLong << qint64(0) << QString();
}

// Follows one pairing through to its end: one outcome signal, the matching numbered answer, the
// request as the device saw it, the log and the stored settings.
void tst_TCPPortMng::pairing()
{
    NEED_NETWORK();
    QFETCH(QString, password);
    QFETCH(QStringList, deviceArgs);
    QFETCH(QString, error);
    QFETCH(qint64, stored);
    QFETCH(QString, address);

    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, QStringList{ QStringLiteral("--no-udp"), QStringLiteral("--no-modbus") } + deviceArgs)));
    TCPPortMng mng;
    QSignalSpy success(&mng, &TCPPortMng::successPairing);
    QSignalSpy failure(&mng, &TCPPortMng::errorPairing);
    QSignalSpy answered(&mng, &TCPPortMng::pairingAnswered);
    MessageCapture capture;
    // The answer names its request: the number the call returned.
    const int first = mng.pairing(address.isEmpty() ? deviceA : address, password, uid);
    // The sum is awaited so that an unexpected outcome ends the wait at once and fails on the
    // checks below with the actual message, not by running out of time.
    QTRY_COMPARE(success.count() + failure.count(), 1);
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().at(0).toInt(), first);
    QCOMPARE(answered.first().at(1).toBool(), error.isEmpty());
    QCOMPARE(answered.first().at(2).toString(), error.isEmpty() ? QString() : failure.first().first().toString());

    const QJsonObject request = device.events(QStringLiteral("http")).first();
    // Computed here independently of the manager: the hex MD5 of the password followed by a fixed
    // text. The password itself does not appear in the request's path.
    const QString token = QString::fromLatin1(QCryptographicHash::hash(
        password.toLatin1() + "static_spice_of_devicepage", QCryptographicHash::Md5).toHex());
    QCOMPARE(request.value(QLatin1String("path")).toString(), QStringLiteral("/data.json?token=") + token);
    // The token works like the password: neither reaches the debug output.
    QVERIFY(capture.text().contains(QLatin1String("/data.json")));
    // A short number such as 77 could turn up in the log by chance, so rows with a stored value
    // under 100000 look for 123456 instead; 5000000000 is searched for as it is.
    const QString leaked = capture.anyOf({ token, password, QString::number(stored >= 100000 ? stored : 123456) });
    QVERIFY2(leaked.isEmpty(), qPrintable(capture.text()));
    QCOMPARE(headerValue(request, QStringLiteral("User-Agent")), QStringLiteral("Quorvel"));

    QSettings settings;
    if (error.isEmpty()) {
        QCOMPARE(success.count(), 1);
        // The two keys differ in their last letter: "t" holds the transport password taken from
        // the device's document, "m" the password the user typed.
        QCOMPARE(settings.value(QStringLiteral("Authorization/%1t").arg(uid)).toLongLong(), stored);
        QCOMPARE(settings.value(QStringLiteral("Authorization/%1m").arg(uid)).toString(), password);
        // No other group may appear: init() emptied the settings, so whatever is there was written
        // by this pairing.
        QCOMPARE(settings.childGroups(), QStringList{ QStringLiteral("Authorization") });
    } else {
        QVERIFY2(failure.first().first().toString().startsWith(error), qPrintable(failure.first().first().toString()));
        QVERIFY(!settings.contains(QStringLiteral("Authorization/%1t").arg(uid)));
    }
    // Together with the sum awaited above, this shows that a pairing ends once. The request count
    // after it has to be read before the last line sends another request.
    QVERIFY(!failure.wait(100));
    QCOMPARE(device.events(QStringLiteral("http")).size(), 1);
    // The next request has a number of its own.
    QVERIFY(mng.pairing(deviceA, password, uid) != first);
}

// A refused connection raises errorPairing twice, first with the bare reason and then wrapped in
// the pairing message. A receiver that wants one answer per request has to use pairingAnswered.
void tst_TCPPortMng::pairingNetworkError()
{
    NEED_NETWORK();
    TCPPortMng mng;
    QSignalSpy failure(&mng, &TCPPortMng::errorPairing);
    QSignalSpy answered(&mng, &TCPPortMng::pairingAnswered);
    const int request = mng.pairing(deviceA, webPassword, uid); // nothing listens there
    QTRY_COMPARE(failure.count(), 2);
    const QString bare = failure.at(0).first().toString();
    QCOMPARE(bare, QStringLiteral("Контроллер отказал в подключении"));
    QCOMPARE(failure.at(1).first().toString(), QStringLiteral("Ошибка связи с устройством. %1.").arg(bare));
    // The request's own end is told once, with the full message.
    QCOMPARE(answered.count(), 1);
    QCOMPARE(answered.first().at(0).toInt(), request);
    QCOMPARE(answered.first().at(2).toString(), failure.at(1).first().toString());
}

void tst_TCPPortMng::pairingAborted()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--hang"), QStringLiteral("data.json") })));
    TCPPortMng mng;
    QSignalSpy failure(&mng, &TCPPortMng::errorPairing);
    mng.pairing(deviceA, webPassword, uid);
    // The abort must hit a request in flight. Once the device has logged it, the request is known
    // to be sent, and --hang keeps the answer from arriving first.
    QVERIFY(device.waitForEvent(QStringLiteral("http")));
    // abortHTTP is a signal of the manager that is emitted from outside to cancel its requests.
    // Unlike a refused connection, a cancelled pairing gives a single errorPairing.
    Q_EMIT mng.abortHTTP();
    QTRY_COMPARE(failure.count(), 1);
    QCOMPARE(failure.first().first().toString(), QStringLiteral("Ошибка связи с устройством. Запрос отменён."));
    QVERIFY(!failure.wait(200));
}

// Whatever the device does, the page is told in the user's words and language what the
// device did or why it could not be reached; the system's English goes to the log.
void tst_TCPPortMng::failuresInUserWords_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("reason");

    // One kind of fault with the peer arguments that bring it about. Pairing and settings both
    // read data.json and share their arguments; an upload goes to updateFirmware and needs its
    // own.
    struct Device
    {
        const char *name;
        QStringList pairingArgs;
        QStringList uploadArgs;
        QString ru;
        QString en;
    };
    const QString refusedAccess = QStringLiteral("Контроллер отказал в доступе (HTTP 401). Выполните сопряжение с ним "
                                                 "заново или проверьте пароль");
    // Seven faults in two languages for three operations would be 42 rows; the two settings rows
    // left out for "not HTTP" make it 40.
    const QList<Device> devices{
        { "no listener", { QStringLiteral("--no-http") }, { QStringLiteral("--no-http") },
          QStringLiteral("Контроллер отказал в подключении"), QStringLiteral("The controller refused the connection") },
        { "401", { QStringLiteral("--status"), QStringLiteral("data.json=401") },
          { QStringLiteral("--web-password"), QStringLiteral("another") }, refusedAccess,
          QStringLiteral("The controller refused access (HTTP 401). Pair with it again or check the password") },
        { "500", { QStringLiteral("--status"), QStringLiteral("data.json=500") },
          { QStringLiteral("--status"), QStringLiteral("updateFirmware=500") },
          QStringLiteral("Контроллер не смог принять запрос (HTTP 500)"),
          QStringLiteral("The controller could not take the request (HTTP 500)") },
        { "404", { QStringLiteral("--status"), QStringLiteral("data.json=404") },
          { QStringLiteral("--status"), QStringLiteral("updateFirmware=404") },
          QStringLiteral("Контроллер отклонил запрос (HTTP 404)"), QStringLiteral("The controller rejected the request (HTTP 404)") },
        { "403", { QStringLiteral("--status"), QStringLiteral("data.json=403") },
          { QStringLiteral("--status"), QStringLiteral("updateFirmware=403") },
          QStringLiteral("Контроллер отказал в доступе (HTTP 403). Выполните сопряжение с ним заново или проверьте пароль"),
          QStringLiteral("The controller refused access (HTTP 403). Pair with it again or check the password") },
        { "closing", { QStringLiteral("--close"), QStringLiteral("data.json") },
          { QStringLiteral("--close"), QStringLiteral("updateFirmware") },
          QStringLiteral("Контроллер закрыл подключение, не ответив"),
          QStringLiteral("The controller closed the connection without an answer") },
        { "not HTTP", { QStringLiteral("--garbage"), QStringLiteral("data.json") },
          { QStringLiteral("--garbage"), QStringLiteral("updateFirmware") },
          QStringLiteral("Контроллер ответил не по HTTP"), QStringLiteral("The controller's answer is not HTTP") },
    };
    for (const Device &device : devices) {
        for (const QString &language : { QStringLiteral("ru"), QStringLiteral("en") }) {
            const QString reason = language == QLatin1String("ru") ? device.ru : device.en;
            // Pairing wraps the reason in its own sentence, while the upload and the settings read
            // pass it on bare.
            const QString pairing = language == QLatin1String("ru")
                                            ? QStringLiteral("Ошибка связи с устройством. %1.").arg(reason)
                                            : QStringLiteral("Device communication error. %1.").arg(reason);
            QTest::addRow("pairing, %s, %s", device.name, qPrintable(language))
                    << QStringLiteral("pairing") << device.pairingArgs << language << pairing;
            QTest::addRow("upload, %s, %s", device.name, qPrintable(language))
                    << QStringLiteral("upload") << device.uploadArgs << language << reason;
            // The search's settings read goes through the network access manager, which
            // cannot tell bytes that are no HTTP from a closed connection.
            if (qstrcmp(device.name, "not HTTP") == 0)
                continue;
            QTest::addRow("settings, %s, %s", device.name, qPrintable(language))
                    << QStringLiteral("settings") << device.pairingArgs << language << reason;
        }
    }
}

void tst_TCPPortMng::failuresInUserWords()
{
    NEED_NETWORK();
    QFETCH(QString, operation);
    QFETCH(QStringList, deviceArgs);
    QFETCH(QString, language);
    QFETCH(QString, reason);

    QTranslator translator;
    // Russian is the language of the source texts and needs no translator; English comes from the
    // compiled translation file. It is installed before the manager is made and before any message
    // is built.
    if (language == QLatin1String("en")) {
        QVERIFY(translator.load(QStringLiteral(QM_FILE)));
        QCoreApplication::installTranslator(&translator);
    }
    // A failed QCOMPARE returns from the function, so the removal has to run on every way out, or
    // later rows would get English texts. Declared after the translator, the guard runs while that
    // object still exists.
    auto restore = qScopeGuard([&] { QCoreApplication::removeTranslator(&translator); });
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, QStringList{ QStringLiteral("--no-udp"), QStringLiteral("--no-modbus") } + deviceArgs)));
    QTemporaryFile image;
    QVERIFY(writeImage(image));
    TCPPortMng mng;
    QSignalSpy answered(&mng, &TCPPortMng::pairingAnswered);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    QSignalSpy uploadErrors(&mng, &TCPPortMng::uploadError);
    MessageCapture capture;

    QString shown;
    if (operation == QLatin1String("pairing")) {
        mng.pairing(deviceA, webPassword, uid);
        QTRY_COMPARE(answered.count(), 1);
        // Taken from pairingAnswered, as errorPairing can fire twice for one pairing, first
        // without the wrapping sentence.
        shown = answered.first().at(2).toString();
    } else if (operation == QLatin1String("settings")) {
        mng.readSettings(deviceA);
        QTRY_COMPARE(found.count(), 1);
        shown = found.first().first().toMap().value(QStringLiteral("errorDetail")).toString();
    } else {
        mng.upload(webPassword, uid, deviceA, image.fileName());
        QTRY_COMPARE(uploadErrors.count(), 1);
        shown = uploadErrors.first().at(1).toString();
    }
    QCOMPARE(shown, reason);
    if (language == QLatin1String("ru"))
        QVERIFY2(russianWords(shown), qPrintable(shown));
    else
        QVERIFY2(!shown.contains(QRegularExpression(QStringLiteral("[А-Яа-яЁё]"))), qPrintable(shown));
    // The system's own words are kept for whoever reads the log, without the pairing token.
    QVERIFY2(capture.text().contains(QLatin1String("failed:")), qPrintable(capture.text()));
    // The log may carry the system's error text, and Qt's own texts can quote the address of the
    // request. The token in that address must not come along.
    const QString token = QString::fromLatin1(DeviceHttp::pairingToken(webPassword.toLatin1()));
    QVERIFY2(!capture.text().contains(token), qPrintable(capture.text()));
}

// 204 is the device's way to say that it cannot show the code, and it is the one row that expects
// a message. A plain 200 and a request aborted by the user both stay silent.
void tst_TCPPortMng::showPairingCode_data()
{
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<bool>("abort");
    QTest::addColumn<QString>("expected");
    QTest::newRow("204") << QStringList{ QStringLiteral("--pairing-status"), QStringLiteral("204") } << false
                         << QStringLiteral("Пароль не может быть отображен на экране устройства, так как имеет большую длину "
                                           "или установлен запрет отображения в настройках.");
    QTest::newRow("200") << QStringList() << false << QString();
    QTest::newRow("aborted") << QStringList{ QStringLiteral("--hang"), QStringLiteral("pairing") } << true << QString();
}

// Asks the device to display its code, which is a step before pairing: the request goes to
// /pairing, and errorPairing may fire but successPairing must not.
void tst_TCPPortMng::showPairingCode()
{
    NEED_NETWORK();
    QFETCH(QStringList, deviceArgs);
    QFETCH(bool, abort);
    QFETCH(QString, expected);
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, QStringList{ QStringLiteral("--no-udp") } + deviceArgs)));
    TCPPortMng mng;
    QSignalSpy failure(&mng, &TCPPortMng::errorPairing);
    QSignalSpy success(&mng, &TCPPortMng::successPairing);
    mng.showPairingCode(deviceA);
    QVERIFY(device.waitForEvent(QStringLiteral("http")));
    QCOMPARE(device.events(QStringLiteral("http")).first().value(QLatin1String("path")).toString(), QStringLiteral("/pairing"));
    QCOMPARE(headerValue(device.events(QStringLiteral("http")).first(), QStringLiteral("User-Agent")), QStringLiteral("Quorvel"));
    if (abort)
        Q_EMIT mng.abortHTTP();
    // An empty expectation means that no error may come, which can be checked only by letting some
    // time pass; a message, by contrast, is awaited.
    if (expected.isEmpty()) {
        QVERIFY(!failure.wait(300));
    } else {
        QTRY_COMPARE(failure.count(), 1);
        QCOMPARE(failure.first().first().toString(), expected);
    }
    QCOMPARE(success.count(), 0);
}

// Blinking is fire-and-forget: one GET request, with no signal on success and none on failure.
void tst_TCPPortMng::blink()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp") })));
    TCPPortMng mng;
    QSignalSpy failure(&mng, &TCPPortMng::errorPairing);
    mng.blink(deviceA);
    QVERIFY(device.waitForEvent(QStringLiteral("http")));
    const QJsonObject request = device.events(QStringLiteral("http")).first();
    QCOMPARE(request.value(QLatin1String("method")).toString(), QStringLiteral("GET"));
    QCOMPARE(request.value(QLatin1String("path")).toString(), QStringLiteral("/blink"));
    QCOMPARE(headerValue(request, QStringLiteral("User-Agent")), QStringLiteral("Quorvel"));
    QVERIFY(!failure.wait(200));

    // Nothing is reported for a device that does not answer.
    mng.blink(deviceB);
    QVERIFY(!failure.wait(300));
}

void tst_TCPPortMng::upload_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<int>("outcome"); // 1 finished ok, 0 finished not ok, -1 error

    // The answer has 18 characters and is sent in pieces of 9, so the first piece is "Firmware "
    // and the verdict lies in the second. The manager must judge the whole answer, not the first
    // data to arrive.
    QTest::newRow("OK in two packets") << deviceA << webPassword
                                       << QStringList{ QStringLiteral("--upload-answer"), QStringLiteral("Firmware update OK"),
                                                       QStringLiteral("--upload-chunks"), QStringLiteral("9") }
                                       << 1;
    QTest::newRow("mapped address") << QStringLiteral("::ffff:") + deviceA << webPassword << QStringList() << 1;
    // Success means that the answer ends in "OK", exactly so: a line break after it, lower case or
    // an empty answer all end as finished, but not ok.
    QTest::newRow("OK then line break") << deviceA << webPassword
                                        << QStringList{ QStringLiteral("--upload-answer"), QStringLiteral("OK\n") } << 0;
    QTest::newRow("lower case") << deviceA << webPassword
                                << QStringList{ QStringLiteral("--upload-answer"), QStringLiteral("done ok") } << 0;
    QTest::newRow("empty answer") << deviceA << webPassword
                                  << QStringList{ QStringLiteral("--upload-answer"), QString() } << 0;
    QTest::newRow("wrong password") << deviceA << QStringLiteral("guess") << QStringList() << -1;
}

void tst_TCPPortMng::upload()
{
    NEED_NETWORK();
    QFETCH(QString, address);
    QFETCH(QString, password);
    QFETCH(QStringList, deviceArgs);
    QFETCH(int, outcome);

    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, QStringList{ QStringLiteral("--no-udp"), QStringLiteral("--no-modbus") } + deviceArgs)));
    // The name on disk differs from the "firmware.cbin" expected in the request, which shows that
    // the local file name is not sent.
    QTemporaryFile image(QDir::tempPath() + QStringLiteral("/image-XXXXXX.bin"));
    QVERIFY(image.open());
    QByteArray content;
    // 7 and 256 have no common factor, so the pattern runs through all 256 byte values, among them
    // zero, CR and LF. At 70000 bytes it is also too long for a single TCP segment.
    for (int i = 0; i < 70000; ++i)
        content.append(char(i * 7));
    image.write(content);
    image.close();

    TCPPortMng mng;
    QSignalSpy progress(&mng, &TCPPortMng::uploadProgress);
    QSignalSpy finished(&mng, &TCPPortMng::uploadFinished);
    QSignalSpy errors(&mng, &TCPPortMng::uploadError);
    mng.upload(password, uid, address, image.fileName());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count() + errors.count(), 1, 10000);
    // Runs the event loop a little longer, so that the second count would notice another signal
    // after the first.
    QVERIFY(!finished.wait(300));
    QCOMPARE(finished.count() + errors.count(), 1);

    if (outcome >= 0) {
        QCOMPARE(finished.first().at(0).toString(), uid);
        QCOMPARE(finished.first().at(1).toBool(), outcome == 1);
    } else {
        QCOMPARE(errors.first().at(0).toString(), uid);
        QCOMPARE(errors.first().at(1).toString(),
                 QStringLiteral("Контроллер отказал в доступе (HTTP 401). Выполните сопряжение с ним заново или "
                                "проверьте пароль"));
    }
    // Holds for the refused row as well: progress is reported while sending, before the device's
    // verdict is known.
    QVERIFY(!progress.isEmpty());
    QCOMPARE(progress.last().at(0).toString(), uid);
    QVERIFY(progress.last().at(2).toLongLong() > 0);

    const QJsonObject request = device.events(QStringLiteral("http")).first();
    QCOMPARE(request.value(QLatin1String("method")).toString(), QStringLiteral("POST"));
    QCOMPARE(request.value(QLatin1String("path")).toString(), QStringLiteral("/updateFirmware"));
    // The manager sets no User-Agent here; Qt's own default may still go out.
    QVERIFY(headerValue(request, QStringLiteral("User-Agent")) != QStringLiteral("Quorvel"));
    // Basic authentication with the fixed user "admin": the header carries the Base64 form of
    // "admin:" and the password.
    QCOMPARE(headerValue(request, QStringLiteral("Authorization")),
             QStringLiteral("Basic ") + QString::fromLatin1(("admin:" + password.toLatin1()).toBase64()));
    QCOMPARE(headerValue(request, QStringLiteral("Content-Type")),
             QStringLiteral("multipart/form-data; boundary=QuorvelBoundaryDQWRD9ZGHCA49Fqu"));
    // The body is compared byte for byte. In multipart form, an empty line ends the part's
    // headers, and the line break before the closing boundary belongs to the boundary, not to the
    // image.
    const QByteArray expectedBody = QByteArray("--QuorvelBoundaryDQWRD9ZGHCA49Fqu\r\n"
                                               "Content-Disposition: form-data; name=\"update\"; filename=\"firmware.cbin\"\r\n"
                                               "Content-Type: text/html\r\n\r\n")
                                    + content + QByteArray("\r\n--QuorvelBoundaryDQWRD9ZGHCA49Fqu--\r\n");
    // The peer records the body as hex, since arbitrary bytes would not survive inside a JSON
    // string.
    QCOMPARE(QByteArray::fromHex(request.value(QLatin1String("body")).toString().toLatin1()), expectedBody);
}

// An aborted upload is reported through uploadError, once, and not as finished. This differs from
// showPairingCode(), where an abort stays silent.
void tst_TCPPortMng::uploadAborted()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--hang"), QStringLiteral("updateFirmware") })));
    QTemporaryFile image;
    QVERIFY(writeImage(image));
    TCPPortMng mng;
    QSignalSpy finished(&mng, &TCPPortMng::uploadFinished);
    QSignalSpy errors(&mng, &TCPPortMng::uploadError);
    mng.upload(webPassword, uid, deviceA, image.fileName());
    QVERIFY(device.waitForEvent(QStringLiteral("http")));
    Q_EMIT mng.abortHTTP();
    QTRY_COMPARE(errors.count(), 1);
    QVERIFY(!errors.wait(200));
    QCOMPARE(finished.count(), 0);
}

void tst_TCPPortMng::uploadAnswerWithoutEnd()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--endless"), QStringLiteral("updateFirmware") })));
    QTemporaryFile image;
    QVERIFY(writeImage(image));
    TCPPortMng mng;
    QSignalSpy finished(&mng, &TCPPortMng::uploadFinished);
    QSignalSpy errors(&mng, &TCPPortMng::uploadError);
    mng.upload(webPassword, uid, deviceA, image.fileName());
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    // The size limit on answers is the same as for data.json. The reason comes bare, next to the
    // uid that tells the receiver which upload has failed.
    QCOMPARE(errors.first(), QVariantList({ uid, QStringLiteral("Ответ контроллера длиннее 256 КиБ, приём прерван") }));
    QVERIFY(!errors.wait(200));
    QCOMPARE(finished.count(), 0);
}

// An image that cannot be read ends the upload as a failed one would, after the call.
void tst_TCPPortMng::uploadOfMissingFileReportsTheFileError()
{
    // The device, where there is a network, shows that nothing is sent.
    NetDevicePeer device;
    // The rest of the case needs no network, so it runs everywhere, and the peer is started where
    // it can be.
    if (needNetwork())
        QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp") })));
    TCPPortMng mng;
    QSignalSpy finished(&mng, &TCPPortMng::uploadFinished);
    QSignalSpy errors(&mng, &TCPPortMng::uploadError);
    const QString path = QStringLiteral("/nonexistent/firmware.cbin");
    mng.upload(webPassword, uid, deviceA, path);
    // No error may come from within upload() itself. It arrives through the event loop, so a
    // caller can finish its own work after the call before its handler runs.
    QCOMPARE(errors.count(), 0);
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first(), QVariantList({ uid, QStringLiteral("Не удалось прочитать файл прошивки ") + path }));
    if (needNetwork())
        QVERIFY(!device.waitForEvent(QStringLiteral("http"), 1, 300));
    QCOMPARE(finished.count(), 0);
    QCOMPARE(errors.count(), 1);
}

// Success has no signal of its own: it shows in the client being released without an error. That
// the command really went out is then read from the requests the peer recorded.
void tst_TCPPortMng::setCurrentTime()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--no-http") })));
    TCPPortMng mng;
    // A fixed clock makes the bytes predictable; the same moment is used in clockData().
    mng.setClock([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)); });
    QSignalSpy errors(&mng, &TCPPortMng::errorSetCurrentTime);
    mng.setCurrentTime(deviceA);
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
    QCOMPARE(errors.count(), 0);

    const QJsonArray requests = device.command({ { QStringLiteral("cmd"), QStringLiteral("requests") } })
                                    .value(QLatin1String("requests")).toArray();
    QCOMPARE(requests.size(), 1);
    // The header takes seven bytes: transaction, protocol and length with two each, then the unit
    // at index 6. The PDU therefore starts at index 7 with function 0x47, followed by the bytes
    // from clockData().
    const QByteArray adu = QByteArray::fromHex(requests.first().toString().toLatin1());
    // MBAP header, unit 0, then the PDU.
    QCOMPARE(adu.mid(6, 1), QByteArray::fromHex("00"));
    QCOMPARE(adu.mid(7), QByteArray::fromHex("47" "002000060c001800030005000e00070009"));
}

void tst_TCPPortMng::setCurrentTimeException()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--no-http") })));
    // Tells the peer to answer function 0x47 with exception code 2. The reply is checked, as a
    // fault that was not set would let the clock command succeed.
    QVERIFY(device.command({ { QStringLiteral("cmd"), QStringLiteral("fault") }, { QStringLiteral("kind"), QStringLiteral("exception") },
                             { QStringLiteral("function"), 0x47 }, { QStringLiteral("code"), 2 } })
                .value(QLatin1String("ok")).toBool());
    TCPPortMng mng;
    QSignalSpy errors(&mng, &TCPPortMng::errorSetCurrentTime);
    mng.setCurrentTime(deviceA);
    QTRY_COMPARE(errors.count(), 1);
    // The number in the text is the exception code the peer was told to send.
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Устройство вернуло ошибку 2"));
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
}

void tst_TCPPortMng::setCurrentTimeNoConnection()
{
    NEED_NETWORK();
    TCPPortMng mng;
    QSignalSpy errors(&mng, &TCPPortMng::errorSetCurrentTime);
    mng.setCurrentTime(deviceB); // nothing listens there
    QTRY_COMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Ошибка подключения к контроллеру - контроллер отказал в подключении"));
    // The client of a failed connection is released.
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
    QVERIFY(!errors.wait(200));
}

void tst_TCPPortMng::setCurrentTimeBadAddressReportsOnce()
{
    // An address the client refuses at once: one error, the one of the refused opening.
    TCPPortMng mng;
    QSignalSpy errors(&mng, &TCPPortMng::errorSetCurrentTime);
    mng.setCurrentTime(QString());
    // Counted directly after the call: unlike the missing firmware file, a bad address is reported
    // before setCurrentTime() returns. The waits below make sure that releasing the client adds no
    // second error.
    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Ошибка открытия порта - адрес контроллера не задан"));
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
    QVERIFY(!errors.wait(200));
    QCOMPARE(errors.count(), 1);
}

// An address on the network where no device answers at all: the connection is given up
// within the clock's tries, and said as a controller the network does not reach.
void tst_TCPPortMng::setCurrentTimeUnreachable()
{
    NEED_NETWORK();
    TCPPortMng mng;
    TCPPortMng::TimeLimits limits;
    // The other limits keep their defaults; a short clock time-out is what brings the failure
    // within the 10 s allowed below.
    limits.clockTimeoutMs = 300;
    mng.setTimeLimits(limits);
    QSignalSpy errors(&mng, &TCPPortMng::errorSetCurrentTime);
    mng.setCurrentTime(QStringLiteral("10.231.0.77")); // no host has it
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    QCOMPARE(errors.first().first().toString(),
             QStringLiteral("Ошибка подключения к контроллеру - контроллер недоступен по сети"));
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
    QVERIFY(!errors.wait(200));
}

// A device that accepts the request and stays silent, or trickles its answer a byte at a
// time, holds no request for longer than its limits; the error names the wait.
void tst_TCPPortMng::requestsEndInBoundedTime_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("deviceArgs");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("deviceSees");
    // The limit that should end the request: 2000 ms without any data, or 4000 ms in all. The
    // texts above name the same times in seconds.
    QTest::addColumn<int>("limitMs");

    const QString silent = QStringLiteral("Контроллер не отвечает 2 с");
    const QString trickled = QStringLiteral("Контроллер не передал ответ за 4 с");
    const QString linkError = QStringLiteral("Ошибка связи с устройством. %1.");
    QTest::newRow("pairing, silent") << QStringLiteral("pairing") << QStringList{ QStringLiteral("--hang"), QStringLiteral("data.json") }
                                     << linkError.arg(silent) << QStringLiteral("hang-ended") << 2000;
    QTest::newRow("pairing, trickling") << QStringLiteral("pairing")
                                        << QStringList{ QStringLiteral("--trickle"), QStringLiteral("data.json=100") }
                                        << linkError.arg(trickled) << QStringLiteral("trickle-ended") << 4000;
    QTest::newRow("settings, silent") << QStringLiteral("settings") << QStringList{ QStringLiteral("--hang"), QStringLiteral("data.json") }
                                      << silent << QStringLiteral("hang-ended") << 2000;
    QTest::newRow("upload, silent") << QStringLiteral("upload")
                                    << QStringList{ QStringLiteral("--hang"), QStringLiteral("updateFirmware") } << silent
                                    << QStringLiteral("hang-ended") << 2000;
    // The answer is 102 characters long, so that a peer sending it byte by byte is still busy when
    // the total time runs out. Each byte keeps the idle limit from striking first, hence the other
    // text.
    QTest::newRow("upload, trickling") << QStringLiteral("upload")
                                       << QStringList{ QStringLiteral("--trickle"), QStringLiteral("updateFirmware=100"),
                                                       QStringLiteral("--upload-answer"), QString(100, QLatin1Char('.')) + QStringLiteral("OK") }
                                       << trickled << QStringLiteral("trickle-ended") << 4000;
}

void tst_TCPPortMng::requestsEndInBoundedTime()
{
    NEED_NETWORK();
    QFETCH(QString, operation);
    QFETCH(QStringList, deviceArgs);
    QFETCH(QString, error);
    QFETCH(QString, deviceSees);
    QFETCH(int, limitMs);

    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, QStringList{ QStringLiteral("--no-udp"), QStringLiteral("--no-modbus") } + deviceArgs)));
    QTemporaryFile image;
    QVERIFY(writeImage(image));
    TCPPortMng mng;
    TCPPortMng::TimeLimits limits;
    // The idle limit guards against silence and the total one against an answer that keeps
    // dribbling in. They are set well apart, so the error text shows which of them fired.
    limits.requestIdleMs = limits.uploadIdleMs = 2000;
    limits.requestTotalMs = limits.uploadTotalMs = 4000;
    mng.setTimeLimits(limits);
    QSignalSpy pairingErrors(&mng, &TCPPortMng::errorPairing);
    QSignalSpy paired(&mng, &TCPPortMng::successPairing);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    QSignalSpy uploadErrors(&mng, &TCPPortMng::uploadError);
    QSignalSpy uploaded(&mng, &TCPPortMng::uploadFinished);
    // Qt Test fails the case if this warning does not come, so the line also demands that the
    // time-out is logged. The log text starts in lower case, while the one for the user has a
    // capital.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^контроллер не (отвечает|передал ответ) ")));

    QElapsedTimer clock;
    clock.start();
    QString reported;
    if (operation == QLatin1String("pairing")) {
        mng.pairing(deviceA, webPassword, uid);
        QTRY_COMPARE_WITH_TIMEOUT(pairingErrors.count(), 1, limitMs + 10000);
        reported = pairingErrors.first().first().toString();
    } else if (operation == QLatin1String("settings")) {
        mng.readSettings(deviceA);
        QTRY_COMPARE_WITH_TIMEOUT(found.count(), 1, limitMs + 10000);
        const QVariantMap record = found.first().first().toMap();
        // A time-out reaches the receiver as a cancelled operation, because the manager gives the
        // request up itself; "errorDetail" tells the user why.
        QCOMPARE(record.value(QStringLiteral("error")).toInt(), int(QNetworkReply::OperationCanceledError));
        reported = record.value(QStringLiteral("errorDetail")).toString();
    } else {
        mng.upload(webPassword, uid, deviceA, image.fileName());
        QTRY_COMPARE_WITH_TIMEOUT(uploadErrors.count(), 1, limitMs + 10000);
        QCOMPARE(uploadErrors.first().first().toString(), uid);
        reported = uploadErrors.first().at(1).toString();
    }
    // Read before the further waits, which would add to the time measured.
    const qint64 took = clock.elapsed();
    QCOMPARE(reported, error);
    // A coarse timer may fire up to 5 % early.
    QVERIFY2(took >= limitMs * 95 / 100 - 50, qPrintable(QString::number(took)));
    // The device sees the request given up.
    QVERIFY(device.waitForEvent(deviceSees, 1, 5000));
    QVERIFY(!pairingErrors.wait(200));
    // A settings read that times out is reported through foundDevice alone; errorPairing stays
    // quiet for it, as it does for an upload.
    QCOMPARE(pairingErrors.count(), operation == QLatin1String("pairing") ? 1 : 0);
    QCOMPARE(paired.count() + uploaded.count(), 0);
}

// The clock's request over Modbus TCP is bounded by its time-out and retries.
void tst_TCPPortMng::setCurrentTimeSilentDevice()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--no-http") })));
    // The fault is set for 100 requests, far more than the clock will send, so that no retry gets
    // an answer by chance.
    QVERIFY(device.command({ { QStringLiteral("cmd"), QStringLiteral("fault") }, { QStringLiteral("kind"), QStringLiteral("silence") },
                             { QStringLiteral("function"), 0x47 }, { QStringLiteral("count"), 100 } })
                .value(QLatin1String("ok")).toBool());
    TCPPortMng mng;
    TCPPortMng::TimeLimits limits;
    limits.clockTimeoutMs = 300;
    mng.setTimeLimits(limits);
    QSignalSpy errors(&mng, &TCPPortMng::errorSetCurrentTime);
    QElapsedTimer clock;
    clock.start();
    mng.setCurrentTime(deviceA);
    // Four tries of 300 ms.
    QTRY_COMPARE_WITH_TIMEOUT(errors.count(), 1, 10000);
    // Four tries of 300 ms make 1200 ms. Less 5 % that is 1140, and with 50 ms of slack the lower
    // bound is 1090 ms.
    QVERIFY2(clock.elapsed() >= 4 * 300 * 95 / 100 - 50, qPrintable(QString::number(clock.elapsed())));
    // The text gives whole seconds, rounded up: 1.2 s is told as 2.
    QCOMPARE(errors.first().first().toString(), QStringLiteral("Контроллер не отвечает 2 с"));
    QTRY_VERIFY(mng.findChildren<QModbusTcpClient *>().isEmpty());
    const QJsonArray requests = device.command({ { QStringLiteral("cmd"), QStringLiteral("requests") } })
                                    .value(QLatin1String("requests")).toArray();
    // One first try and three retries, each of which did reach the device.
    QCOMPARE(requests.size(), 4);
}

// A settings store that cannot be written (its folder is a file: root writes through any
// mode bits) keeps no pairing, and says so instead of reporting success.
void tst_TCPPortMng::pairingNotStored()
{
    NEED_NETWORK();
    NetDevicePeer device;
    QVERIFY(device.start(serve(deviceA, { QStringLiteral("--no-udp"), QStringLiteral("--no-modbus") })));
    QTemporaryDir blocked;
    QVERIFY(blocked.isValid());
    // A plain file stands where the settings folder would have to be. No directory can be made
    // beneath it, whatever the rights of the user running the test.
    QFile wall(blocked.filePath(QStringLiteral("wall")));
    QVERIFY(wall.open(QIODevice::WriteOnly));
    wall.close();
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, wall.fileName() + QStringLiteral("/config"));
    // The path is process-wide and would break the pairing cases that run later. The guard
    // restores it even when a check fails and returns early.
    auto restorePath = qScopeGuard([this] {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_settingsDir.path());
    });

    TCPPortMng mng;
    QSignalSpy success(&mng, &TCPPortMng::successPairing);
    QSignalSpy failure(&mng, &TCPPortMng::errorPairing);
    // The warning is required as well as expected: the case fails if the manager does not log it.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Pairing not stored: ")));
    mng.pairing(deviceA, webPassword, uid);
    QTRY_COMPARE(success.count() + failure.count(), 1);
    QCOMPARE(success.count(), 0);
    const QString text = failure.first().first().toString();
    QVERIFY2(text.startsWith(QStringLiteral("Не удалось сохранить сопряжение в настройках программы (")), qPrintable(text));
    // The message has to name the location, so that the user can tell which path could not be
    // written.
    QVERIFY2(text.contains(wall.fileName()), qPrintable(text));
    // Not even for this run: what the program holds is what a restart would find.
    QSettings settings;
    // QSettings objects for the same file share their data within a process, so a value that
    // failed to reach the disk could still be read back here. Both keys must be gone from that
    // shared copy too.
    QVERIFY(!settings.contains(QStringLiteral("Authorization/%1t").arg(uid)));
    QVERIFY(!settings.contains(QStringLiteral("Authorization/%1m").arg(uid)));
    QVERIFY(!failure.wait(200));
}

QUORVEL_NETNS_TEST_MAIN(tst_TCPPortMng)
#include "tst_tcpportmng.moc"
