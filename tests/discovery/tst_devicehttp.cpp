/*
 * Checks the helpers that build HTTP requests to the controller and interpret its answers:
 * addresses, headers, the pairing token, the firmware body, the settings form and the search for
 * the transport password. The tests call DeviceHttp functions directly and compare exact results,
 * so no application object, network or event loop is needed. The table-driven tests take their
 * rows from the slot of the same name ending in _data, which Qt Test runs first.
 */
#include "devicehttp.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkRequest>
#include <QTest>
#include <QUrlQuery>

class tst_DeviceHttp : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urls();
    void userAgent();
    void pairingToken();
    void basicAuthorization();
    void uploadBody();
    void uploadAnswer_data();
    void uploadAnswer();
    void transportPassword_data();
    void transportPassword();
    void settingsForWrite();
    void configurationForm();
};

void tst_DeviceHttp::urls()
{
    // The path argument brings its query along. The question mark has to stay a separator: encoded
    // as part of the path, it would make the file name below include the token.
    const QUrl url = DeviceHttp::url(QStringLiteral("127.0.0.1"), QStringLiteral("/data.json?token=abc"));
    QCOMPARE(url.toString(), QStringLiteral("http://127.0.0.1/data.json?token=abc"));
    // port(80) returns 80 also when the URL names no port; the string comparison above shows that
    // none is written.
    QCOMPARE(url.port(80), 80);
    QCOMPARE(url.fileName(), QStringLiteral("data.json"));
}

void tst_DeviceHttp::userAgent()
{
    const QUrl url = DeviceHttp::url(QStringLiteral("127.0.0.1"), QStringLiteral("/blink"));
    QCOMPARE(DeviceHttp::request(url, true).rawHeader("User-Agent"), QByteArray("Quorvel"));
    // With false the raw header stays unset, which leaves the choice of User-Agent to Qt's network
    // manager.
    QVERIFY(!DeviceHttp::request(url, false).hasRawHeader("User-Agent"));
}

void tst_DeviceHttp::pairingToken()
{
    QCOMPARE(QByteArray(DeviceHttp::PairingSalt).size(), 26);
    const QString password = QStringLiteral("secret12");
    // The comparison is case-sensitive, so the 32 hex digits must be in lower case.
    QCOMPARE(DeviceHttp::pairingToken(password.toLatin1()), QByteArray("b8fd362122686c883f73b144cc00349b"));
    // The manager takes Latin-1, the device object UTF-8: one token for ASCII passwords.
    QCOMPARE(DeviceHttp::pairingToken(password.toLatin1()), DeviceHttp::pairingToken(password.toUtf8()));
}

void tst_DeviceHttp::basicAuthorization()
{
    QCOMPARE(DeviceHttp::basicAuthorization("secret12"), QByteArray("Basic YWRtaW46c2VjcmV0MTI="));
    // An empty password still gives a complete header: the colon that Basic authorization puts
    // after the login remains, with nothing behind it.
    QCOMPARE(DeviceHttp::basicAuthorization(""), QByteArray("Basic YWRtaW46"));
}

void tst_DeviceHttp::uploadBody()
{
    QCOMPARE(DeviceHttp::uploadContentType(),
             QByteArray("multipart/form-data; boundary=QuorvelBoundaryDQWRD9ZGHCA49Fqu"));
    // The explicit length is needed because the first byte is zero and would end a C string. The
    // line break and dashes resemble the start of a boundary, and \xff is not valid UTF-8, so any
    // text handling of the image would show.
    const QByteArray image("\x00\x01\r\n--\xff", 7);
    // The line break before the closing boundary belongs to the delimiter, not to the image; the
    // blank line ends the part's headers.
    const QByteArray expected = QByteArray("--QuorvelBoundaryDQWRD9ZGHCA49Fqu\r\n"
                                           "Content-Disposition: form-data; name=\"update\"; filename=\"firmware.cbin\"\r\n"
                                           "Content-Type: text/html\r\n"
                                           "\r\n")
                                + image + QByteArray("\r\n--QuorvelBoundaryDQWRD9ZGHCA49Fqu--\r\n");
    QCOMPARE(DeviceHttp::uploadBody(image), expected);
}

void tst_DeviceHttp::uploadAnswer_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("ok");
    QTest::newRow("text then OK") << QByteArray("Update done: OK") << true;
    QTest::newRow("OK alone") << QByteArray("OK") << true;
    // The answer must end in exactly "OK"; even a line break after it counts as a failure.
    QTest::newRow("line break after OK") << QByteArray("OK\n") << false;
    QTest::newRow("lower case") << QByteArray("done ok") << false;
    // Shorter than the two characters looked for, so the check must not read before the start of
    // the answer.
    QTest::newRow("one character") << QByteArray("K") << false;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("error") << QByteArray("FAIL") << false;
}

void tst_DeviceHttp::uploadAnswer()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, ok);
    QCOMPARE(DeviceHttp::uploadAnswerOk(answer), ok);
}

// The result -1 stands for "no usable password", whether the entry, its type or a level of the
// document is wrong.
void tst_DeviceHttp::transportPassword_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("admin entry")
        << QByteArray(R"({"identification":{"access":[{"login":"user","password":1},{"login":"admin","password":123456}]}})")
        << qint64(123456);
    QTest::newRow("fraction truncated") << QByteArray(R"({"identification":{"access":[{"login":"admin","password":77.9}]}})")
                                        << qint64(77);
    // Rounding down would give -6 here; cutting off the fraction gives -5.
    QTest::newRow("negative fraction toward zero")
        << QByteArray(R"({"identification":{"access":[{"login":"admin","password":-5.5}]}})") << qint64(-5);
    QTest::newRow("first admin wins")
        << QByteArray(R"({"identification":{"access":[{"login":"admin","password":1},{"login":"admin","password":2}]}})")
        << qint64(1);
    // 4294967296 is 2 to the power of 32, one more than an unsigned 32-bit integer can hold.
    QTest::newRow("large") << QByteArray(R"({"identification":{"access":[{"login":"admin","password":4294967296}]}})")
                           << qint64(4294967296LL);
    QTest::newRow("case-sensitive login")
        << QByteArray(R"({"identification":{"access":[{"login":"Admin","password":5}]}})") << qint64(-1);
    QTest::newRow("text password") << QByteArray(R"({"identification":{"access":[{"login":"admin","password":"5"}]}})")
                                   << qint64(-1);
    // A double this large has no defined conversion to qint64, so the range has to be checked
    // before the cast.
    QTest::newRow("beyond 64 bits") << QByteArray(R"({"identification":{"access":[{"login":"admin","password":1e30}]}})")
                                    << qint64(-1);
    QTest::newRow("no access") << QByteArray(R"({"identification":{"web":{}}})") << qint64(-1);
    QTest::newRow("access no array") << QByteArray(R"({"identification":{"access":{"login":"admin","password":3}}})")
                                     << qint64(-1);
    QTest::newRow("identification no object") << QByteArray(R"({"identification":[1]})") << qint64(-1);
    QTest::newRow("empty") << QByteArray("{}") << qint64(-1);
}

void tst_DeviceHttp::transportPassword()
{
    QFETCH(QByteArray, json);
    QFETCH(qint64, expected);
    QCOMPARE(DeviceHttp::transportPassword(QJsonDocument::fromJson(json).object()), expected);
}

void tst_DeviceHttp::settingsForWrite()
{
    const QJsonObject doc = QJsonDocument::fromJson(R"({
        "device": {"caption": "c", "code": "1", "firmware": 3, "project": "p", "port": {"addr": 1},
                   "timezone": 180, "keyboard": {"sens0": 5, "other": 1}},
        "network": {"networkName": "n"},
        "identification": {"web": {"login": "admin", "password": "pw", "paired": true},
                           "access": [{"login": "admin", "password": 1}]},
        "modbusTcpAccess": 3, "extra": true})").object();
    // Gone are caption, code, firmware, project and port, and the web login and paired flag. Keys
    // unknown to the filter, such as "other" and "extra", pass through.
    const QJsonObject expected = QJsonDocument::fromJson(R"({
        "device": {"timezone": 180, "keyboard": {"sens0": 5, "other": 1}},
        "network": {"networkName": "n"},
        "identification": {"web": {"password": "pw"}, "access": [{"login": "admin", "password": 1}]},
        "modbusTcpAccess": 3, "extra": true})").object();
    QCOMPARE(DeviceHttp::settingsForWrite(doc), expected);
    // Filtering must not create empty "device" or "identification" objects that the input lacked.
    QCOMPARE(DeviceHttp::settingsForWrite(QJsonObject()), QJsonObject());
}

void tst_DeviceHttp::configurationForm()
{
    // The name holds both form separators, a space and Cyrillic letters, so each needs
    // percent-encoding.
    const QJsonObject doc{ { QStringLiteral("network"),
                             QJsonObject{ { QStringLiteral("networkName"), QStringLiteral("a&b=c Котёл") } } } };
    const QByteArray form = DeviceHttp::configurationForm(doc);
    QVERIFY(form.startsWith("CMD=CFG&ARGS="));
    const QByteArray args = form.mid(int(qstrlen("CMD=CFG&ARGS=")));
    // A bare ampersand would end ARGS early and cut the JSON off in the middle of the name.
    QVERIFY(!args.contains('&'));
    QVERIFY(!args.contains('='));
    // fromPercentEncoding leaves a plus sign as it is, so the space must be sent as %20 for the
    // name to match.
    QCOMPARE(QJsonDocument::fromJson(QByteArray::fromPercentEncoding(args)).object(), doc);
    QCOMPARE(QByteArray::fromPercentEncoding(args), QJsonDocument(doc).toJson(QJsonDocument::Indented));
}

QTEST_APPLESS_MAIN(tst_DeviceHttp)
#include "tst_devicehttp.moc"
