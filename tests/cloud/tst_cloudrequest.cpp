/*
 * Checks, without network traffic, the free functions that build a cloud request and read its
 * answer: keys, JSON paths, JSON and form bodies, URLs, headers, batch calls and error names.
 * Where a function has a _data() partner, Qt Test runs it once per row of that table and QFETCH
 * picks the columns by name, so both must agree on names and types. Several tests are named like
 * the function they check, and the member name hides the free one, hence the Orvix:: prefix in
 * those calls. The state that outlives a row is the server address, which cleanup() resets.
 */
#include "cloudrequest.h"
#include "processglobals.h"

#include <QJsonDocument>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QTest>

using namespace Orvix;

namespace {
// Text that does not parse leaves the array empty, and at(0) then yields an undefined value
// without a message, so a typo in a row's JSON has to be looked for in the row itself.
QJsonValue json(const char *text)
{
    // Wrapped so that scalars parse too.
    return QJsonDocument::fromJson(QByteArray("[") + text + "]").array().at(0);
}
} // namespace

class tst_CloudRequest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this after each data row as well. The server is global state, and a null
    // string selects the built-in host again, so a server set by one url() row cannot leak into
    // the next test.
    void cleanup() { setCloudServer(QString()); }

    void makeKey_data();
    void makeKey();
    void setJsonPath_data();
    void setJsonPath();
    void jsonBody_data();
    void jsonBody();
    void formBody_data();
    void formBody();
    void url_data();
    void url();
    void request_data();
    void request();
    void batchCall();
    void batchReply_data();
    void batchReply();
    void networkErrorName();
};

void tst_CloudRequest::makeKey_data()
{
    QTest::addColumn<QString>("text");
    // An empty key cannot be written down as an expectation because it is generated anew per call;
    // makeKey() then checks only its shape and that it differs.
    QTest::addColumn<QString>("key"); // empty: a fresh key

    QTest::newRow("empty") << QString() << QString();
    // Leading slashes are dropped before the test for emptiness: "///" becomes "" and gets a fresh
    // key, while "//a/b" still has text left and becomes "a/b".
    QTest::newRow("only slashes") << QStringLiteral("///") << QString();
    QTest::newRow("leading slashes dropped") << QStringLiteral("//a/b") << QStringLiteral("a/b");
    QTest::newRow("plain") << QStringLiteral("abc/") << QStringLiteral("abc/");
}

void tst_CloudRequest::makeKey()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    if (!key.isEmpty()) {
        QCOMPARE(Orvix::makeKey(text), key);
        return;
    }
    // Two calls with the same input are needed to show that the key is generated and not derived
    // from the text. The pattern is anchored at both ends, so a longer key or upper-case digits
    // fail.
    const QString first = Orvix::makeKey(text);
    const QString second = Orvix::makeKey(text);
    static const QRegularExpression hex32(QStringLiteral("^[0-9a-f]{32}$"));
    QVERIFY2(hex32.match(first).hasMatch(), qPrintable(first));
    QVERIFY2(hex32.match(second).hasMatch(), qPrintable(second));
    QVERIFY(first != second);
}

void tst_CloudRequest::setJsonPath_data()
{
    QTest::addColumn<QJsonValue>("object");
    QTest::addColumn<QStringList>("path");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QJsonValue>("expected");

    QTest::newRow("into an object") << json(R"({"a": {"x": 1}})") << QStringList{ "a", "b" }
                                    << json("2") << json(R"({"a": {"x": 1, "b": 2}})");
    // A scalar in the middle of the path gives way to an object: 5 cannot hold "b", so it is lost
    // and {"b": 2} takes its place.
    QTest::newRow("over a scalar") << json(R"({"a": 5})") << QStringList{ "a", "b" } << json("2")
                                   << json(R"({"a": {"b": 2}})");
    QTest::newRow("replace by an array") << json(R"({"a": 1})") << QStringList{ "a" }
                                         << json("[3]") << json(R"({"a": [3]})");
    QTest::newRow("empty path merges") << json(R"({"a": 1})") << QStringList() << json(R"({"b": 2})")
                                       << json(R"({"a": 1, "b": 2})");
    // The merge under an empty path is shallow. "a" is taken whole from the value and "c", which
    // the value lacks, survives.
    QTest::newRow("empty path replaces equal keys")
            << json(R"({"a": 1, "c": 3})") << QStringList() << json(R"({"a": {"z": 0}})")
            << json(R"({"a": {"z": 0}, "c": 3})");
    QTest::newRow("new branch") << json("{}") << QStringList{ "a", "b", "c" } << json(R"("v")")
                                << json(R"({"a": {"b": {"c": "v"}}})");
    QTest::newRow("deep, siblings kept")
            << json(R"({"p": {"q": {"r": 1, "s": 2}}, "t": 0})") << QStringList{ "p", "q", "r" }
            << json("9") << json(R"({"p": {"q": {"r": 9, "s": 2}}, "t": 0})");
    QTest::newRow("one element replaces an object")
            << json(R"({"a": {"x": 1}})") << QStringList{ "a" } << json("7") << json(R"({"a": 7})");
}

void tst_CloudRequest::setJsonPath()
{
    QFETCH(QJsonValue, object);
    QFETCH(QStringList, path);
    QFETCH(QJsonValue, value);
    QFETCH(QJsonValue, expected);
    // Both sides go through toObject(), so member order and spacing in the rows do not matter.
    QCOMPARE(Orvix::setJsonPath(object.toObject(), path, value), expected.toObject());
}

void tst_CloudRequest::jsonBody_data()
{
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QByteArray>("body");

    // Only objects and arrays have a text form here; a string, a number and null give an empty
    // body, not a quoted or bare scalar.
    QTest::newRow("string") << json(R"("text")") << QByteArray();
    QTest::newRow("number") << json("12") << QByteArray();
    QTest::newRow("null") << json("null") << QByteArray();
    // The comparison is byte for byte: four blanks per level and a line break after the last
    // brace, as QJsonDocument writes its indented form.
    QTest::newRow("object, indented") << json(R"({"email": "a@b", "password": "p"})")
                                      << QByteArray("{\n    \"email\": \"a@b\",\n"
                                                    "    \"password\": \"p\"\n}\n");
    QTest::newRow("array, indented") << json(R"([{"k": 1}])")
                                     << QByteArray("[\n    {\n        \"k\": 1\n    }\n]\n");
}

void tst_CloudRequest::jsonBody()
{
    QFETCH(QJsonValue, value);
    QFETCH(QByteArray, body);
    QCOMPARE(Orvix::jsonBody(value), body);
}

void tst_CloudRequest::formBody_data()
{
    QTest::addColumn<QJsonValue>("data");
    QTest::addColumn<QByteArray>("body");

    // The pairs come out in key order, since QJsonObject keeps its keys sorted: "b" is written
    // first in the row yet "a=1" leads the body. A blank becomes %20, not a plus.
    QTest::newRow("number and blank") << json(R"({"b": "x y", "a": 1})") << QByteArray("a=1&b=x%20y");
    // A bare plus would be read as a blank by a form decoder, so it has to travel as %2B.
    QTest::newRow("plus and at") << json(R"({"email": "a+b@example.com"})")
                                 << QByteArray("email=a%2Bb%40example.com");
    // Keys are escaped like values. Left as it is, the "&" in "p&q" would split one pair into two.
    QTest::newRow("form delimiters") << json(R"({"p&q": "r=s&t#u?v%w"})")
                                     << QByteArray("p%26q=r%3Ds%26t%23u%3Fv%25w");
    QTest::newRow("cyrillic, UTF-8") << json(R"({"name": "Иван"})")
                                     << QByteArray("name=%D0%98%D0%B2%D0%B0%D0%BD");
    QTest::newRow("unreserved kept") << json(R"({"k": "aZ09-._~"})") << QByteArray("k=aZ09-._~");
    QTest::newRow("bool") << json(R"({"agree": true})") << QByteArray("agree=true");
    QTest::newRow("empty") << json("{}") << QByteArray();
}

void tst_CloudRequest::formBody()
{
    QFETCH(QJsonValue, data);
    QFETCH(QByteArray, body);
    QCOMPARE(Orvix::formBody(data.toObject()), body);
}

void tst_CloudRequest::url_data()
{
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("url");

    QTest::newRow("built-in host") << QString() << QStringLiteral("auth/")
                                   << defaultCloudServerUrl() + QStringLiteral(":5081/auth/");
    QTest::newRow("other host") << QStringLiteral("https://127.0.0.21")
                                << QStringLiteral("api/v.0.1/")
                                << QStringLiteral("https://127.0.0.21:5081/api/v.0.1/");
    // The question mark has to stay a separator; escaping it to %3F would make the query part of
    // the path.
    QTest::newRow("path with query")
            << QStringLiteral("https://127.0.0.21") << QStringLiteral("api/resources/?group=5&name=x")
            << QStringLiteral("https://127.0.0.21:5081/api/resources/?group=5&name=x");
}

void tst_CloudRequest::url()
{
    QFETCH(QString, server);
    QFETCH(QString, path);
    QFETCH(QString, url);
    setCloudServer(server);
    // The fully encoded form is compared because other formats may decode characters and hide an
    // escaping error.
    QCOMPARE(cloudUrl(path).toString(QUrl::FullyEncoded), url);
    QVERIFY(cloudUrl(path).isValid());
}

void tst_CloudRequest::request_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("content");
    QTest::addColumn<QByteArray>("authorization");
    QTest::addColumn<QString>("contentType");

    // A null token, unlike an empty one, means that no Authorization header is set at all; the
    // null QByteArray stands for that in the expected column.
    QTest::newRow("anonymous form") << QString() << int(CloudContent::Form) << QByteArray()
                                    << QStringLiteral("application/x-www-form-urlencoded");
    // The token is sent as UTF-8, so "ö" becomes the two bytes c3 b6. The hex escape ends before
    // "k", which is no hex digit.
    QTest::newRow("authorised JSON") << QStringLiteral("tök") << int(CloudContent::Json)
                                     << QByteArray("Bearer t\xc3\xb6k")
                                     << QStringLiteral("application/json; charset=utf-8");
    QTest::newRow("line breaks never reach the header")
            << QStringLiteral("tok-1\r\n") << int(CloudContent::Json) << QByteArray("Bearer tok-1")
            << QStringLiteral("application/json; charset=utf-8");
    // Outer blanks and the line break inside the token are removed, so what looked like a second
    // header stays part of the one value: "a" and "X-Other: 1" join up.
    QTest::newRow("injected header dropped")
            << QStringLiteral(" a\r\nX-Other: 1 ") << int(CloudContent::Json)
            << QByteArray("Bearer aX-Other: 1") << QStringLiteral("application/json; charset=utf-8");
    QTest::newRow("empty token still authorises") << QStringLiteral("") << int(CloudContent::Json)
                                                  << QByteArray("Bearer ")
                                                  << QStringLiteral("application/json; charset=utf-8");
}

void tst_CloudRequest::request()
{
    QFETCH(QString, token);
    QFETCH(int, content);
    QFETCH(QByteArray, authorization);
    QFETCH(QString, contentType);
    const QNetworkRequest request =
            cloudRequest(QStringLiteral("x/"), token, static_cast<CloudContent>(content));
    // QByteArray treats null and empty as equal, so comparing the values alone would not tell a
    // missing header from an empty one. The presence check uses isNull() for that reason.
    QCOMPARE(request.hasRawHeader("Authorization"), !authorization.isNull());
    QCOMPARE(request.rawHeader("Authorization"), authorization);
    QCOMPARE(request.header(QNetworkRequest::ContentTypeHeader).toString(), contentType);
}

void tst_CloudRequest::batchCall()
{
    // The path ends in a slash and gets 32 hex digits appended, which makes two calls to the same
    // path distinguishable. The method name becomes the single member of "method", with the
    // arguments as its value.
    const QJsonObject call = Orvix::batchCall(QStringLiteral("members/5/"),
                                              QStringLiteral("groupMembers"),
                                              QJsonObject{ { QStringLiteral("group"), 5 } });
    QCOMPARE(call.keys(), (QStringList{ "key", "method" }));
    QVERIFY(QRegularExpression(QStringLiteral("^members/5/[0-9a-f]{32}$"))
                    .match(call.value("key").toString())
                    .hasMatch());
    QCOMPARE(call.value("method").toObject(),
             json(R"({"groupMembers": {"group": 5}})").toObject());
    // Without arguments the method still carries an empty object, not null.
    QCOMPARE(Orvix::batchCall(QStringLiteral("p/"), QStringLiteral("n")).value("method").toObject(),
             json(R"({"n": {}})").toObject());
}

void tst_CloudRequest::batchReply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("size");

    // The size counts array elements whether or not they hold a "result". Any other body, be it an
    // object, markup or nothing, gives an empty array, so callers need no separate parse check.
    QTest::newRow("array") << QByteArray(R"([{"key": "k", "result": 1}, {"key": "l"}])") << 2;
    QTest::newRow("object") << QByteArray(R"({"result": 1})") << 0;
    QTest::newRow("not JSON") << QByteArray("<html>") << 0;
    QTest::newRow("empty") << QByteArray() << 0;
}

void tst_CloudRequest::batchReply()
{
    QFETCH(QByteArray, body);
    QFETCH(int, size);
    QCOMPARE(Orvix::batchReply(body).size(), size);
}

void tst_CloudRequest::networkErrorName()
{
    // The result is the bare enumerator name, without class or number; the client's log lines and
    // error signals can then be matched as text.
    QCOMPARE(Orvix::networkErrorName(QNetworkReply::ContentNotFoundError),
             QStringLiteral("ContentNotFoundError"));
    QCOMPARE(Orvix::networkErrorName(QNetworkReply::AuthenticationRequiredError),
             QStringLiteral("AuthenticationRequiredError"));
}

// A core application without a GUI is enough here. The moc file is included by hand because the
// Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(tst_CloudRequest)
#include "tst_cloudrequest.moc"
