/*
 * Downloads from local servers and checks the result, the error text and the time taken, for
 * VDownloader alone and for LoadProject, which downloads its project the same way. The servers are
 * members that initTestCase() starts once for the whole run. What a test changes in the settings,
 * the server scripts or the static limits of VDownloader is put back by init() and cleanup(), so
 * the tests do not depend on their order. A download runs an event loop until it ends, which is
 * why a timer set up beforehand can abort it.
 */
#include "fakecloud.h"
#include "httppeer.h"
#include "loadproject.h"
#include "plainhttpserver.h"
#include "vdownloader.h"

#include <QCoreApplication>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
const char trustedAddress[] = "127.0.0.121";
const char untrustedAddress[] = "127.0.0.122";
const char addressError[] = "Ошибка адреса url. Необходимо использовать протокол http(s)";
const char peerAddress[] = "127.0.0.123";
}

class TestVDownloader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void refusedSchemes_data();
    void refusedSchemes();
    void plainHttp();
    void https_data();
    void https();
    void abortEndsWithoutSuccess();
    void stalledServerTimesOut();
    void tricklingServerMeetsTheDeadline();
    void sizeLimit_data();
    void sizeLimit();
    void fileWithinTheLimits();
    void abortLoadEndsTheDownload();
    void proxyFromSettings_data();
    void proxyFromSettings();
    void socksProxyWithoutHost();

private:
    QTemporaryDir m_dir;
    PlainHttpServer m_http;
    FakeCloud m_trusted;
    FakeCloud m_untrusted;
    HttpPeer m_peer;
};

void TestVDownloader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Format and path are set before the first QSettings object is made. The default-constructed
    // objects used later then work on a file in the temporary directory, and the clear() in init()
    // cannot wipe the user's real settings.
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    QVERIFY(m_http.listen(QHostAddress(QStringLiteral("127.0.0.120"))));
    // The key is the path in its percent-encoded form, as the request carries it; plainHttp()
    // expects the decoded name.
    m_http.bodies.insert(QStringLiteral("/dir/name%20with%20space.bin"), QByteArray(100000, 'p'));
    QString error;
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_trusted.start(QString::fromLatin1(trustedAddress)), qPrintable(m_trusted.errorString()));
    // This server differs from the one above in its certificate; https() gives both the same
    // script.
    QVERIFY2(m_untrusted.start(QString::fromLatin1(untrustedAddress), FakeCloud::Certificate::Untrusted),
             qPrintable(m_untrusted.errorString()));
    QVERIFY2(m_peer.start(QString::fromLatin1(peerAddress)), qPrintable(m_peer.errorString()));
}

void TestVDownloader::init()
{
    // Runs before every data row as well, so a proxyMode written by one row of proxyFromSettings()
    // is gone when the next one starts.
    QSettings().clear();
    // Tests that expect no connection compare this counter with 0.
    m_http.connections = 0;
}

void TestVDownloader::cleanup()
{
    // Lets any held answer go.
    QVERIFY(m_trusted.setScript(QJsonArray()));
    // abortEndsWithoutSuccess() takes a non-empty request list as the sign that its own request
    // has arrived; an old entry would make it abort too early.
    m_trusted.clearRequests();
    // Both limits are static, so the 300 ms time-out or the 500 ms deadline of one test would
    // otherwise hold for the next.
    VDownloader::setTransferTimeout(60000);
    VDownloader::setDeadline(-1);
    // The tests expect exactly one matching GONE line, so lines of an earlier test must not be
    // counted.
    m_peer.clear();
}

void TestVDownloader::refusedSchemes_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("ftp") << QStringLiteral("ftp://127.0.0.120/dir/x.bin");
    QTest::newRow("no scheme") << QStringLiteral("127.0.0.120/dir/x.bin");
    QTest::newRow("file") << QStringLiteral("file:///etc/hostname");
    QTest::newRow("empty") << QString();
}

void TestVDownloader::refusedSchemes()
{
    QFETCH(QString, url);
    VDownloader downloader;
    QSignalSpy names(&downloader, &VDownloader::downloadName);
    // A refused address fails before downloadName is emitted, so a listener never gets a name for
    // a download that does not start.
    QVERIFY(!downloader.download(url));
    QCOMPARE(downloader.errorString(), QString::fromUtf8(addressError));
    QVERIFY(names.isEmpty());
    // Lets pending events run, so that a connection already on its way is counted before the
    // check.
    QTest::qWait(0);
    QCOMPARE(m_http.connections, 0);
}

void TestVDownloader::plainHttp()
{
    VDownloader downloader;
    QSignalSpy names(&downloader, &VDownloader::downloadName);
    QSignalSpy progress(&downloader, &VDownloader::progress);
    // The scheme is taken in any case.
    QVERIFY2(downloader.download(m_http.base().replace(QStringLiteral("http"), QStringLiteral("HTTP"))
                                 + QStringLiteral("/dir/name%20with%20space.bin")),
             qPrintable(downloader.errorString()));
    QCOMPARE(downloader.data(), QByteArray(100000, 'p'));
    QCOMPARE(names.size(), 1);
    // The name is the last part of the path with its percent codes decoded:
    // name%20with%20space.bin becomes "name with space.bin".
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("name with space.bin"));
    // Two signals are the minimum because the last one is the return to 0, 0 and the one before it
    // has to report all 100000 bytes.
    QVERIFY(progress.size() >= 2);
    QCOMPARE(progress.last(), QVariantList({ qint64(0), qint64(0) }));
    QCOMPARE(progress.at(progress.size() - 2).at(0).toLongLong(), qint64(100000));
}

void TestVDownloader::https_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("success");
    QTest::newRow("200") << QString::fromLatin1(trustedAddress) << 200 << true;
    QTest::newRow("404") << QString::fromLatin1(trustedAddress) << 404 << false;
    QTest::newRow("untrusted certificate") << QString::fromLatin1(untrustedAddress) << 200 << false;
}

void TestVDownloader::https()
{
    QFETCH(QString, address);
    QFETCH(int, status);
    QFETCH(bool, success);
    // Both servers get the same rule. In the untrusted row the server would answer 200 with a
    // body, so only the certificate can make that download fail.
    const QJsonArray rules { QJsonObject { { QStringLiteral("match"), QJsonObject { { QStringLiteral("path"), QStringLiteral("/p.bin") } } },
                                           { QStringLiteral("status"), status },
                                           { QStringLiteral("body"), QStringLiteral("project bytes") } } };
    QVERIFY(m_trusted.setScript(rules));
    QVERIFY(m_untrusted.setScript(rules));
    VDownloader downloader;
    QCOMPARE(downloader.download(QStringLiteral("https://%1:5081/p.bin").arg(address)), success);
    if (success) {
        QCOMPARE(downloader.data(), QByteArray("project bytes"));
        QVERIFY(downloader.errorString().isEmpty());
    } else {
        QVERIFY(!downloader.errorString().isEmpty());
    }
}

// A cancelled transfer holds part of a file at best: it is no success.
void TestVDownloader::abortEndsWithoutSuccess()
{
    // The held answer goes out only when cleanup() sets an empty script, so the transfer is still
    // open when abort() comes.
    QVERIFY(m_trusted.setScript(QJsonArray { QJsonObject { { QStringLiteral("hold"), QStringLiteral("later") },
                                                           { QStringLiteral("body"), QStringLiteral("late") } } }));
    VDownloader downloader;
    QTimer poll;
    // Fires inside the event loop of download(). It waits until the server has seen the request,
    // so the abort hits a running transfer and not one that has yet to connect.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_trusted.requests().isEmpty())
            downloader.abort();
    });
    poll.start(10);
    QVERIFY(!downloader.download(QStringLiteral("https://%1:5081/held.bin").arg(QString::fromLatin1(trustedAddress))));
    QVERIFY(!downloader.errorString().isEmpty());
    QVERIFY(downloader.data().isEmpty());
}

void TestVDownloader::stalledServerTimesOut()
{
    // The answer comes after 5000 ms and the time-out is 300 ms. An elapsed time below 4500 ms
    // shows that the download ended before the answer could arrive.
    QVERIFY(m_trusted.setScript(QJsonArray { QJsonObject { { QStringLiteral("delay_ms"), 5000 },
                                                           { QStringLiteral("body"), QStringLiteral("late") } } }));
    VDownloader::setTransferTimeout(300);
    VDownloader downloader;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!downloader.download(QStringLiteral("https://%1:5081/slow.bin").arg(QString::fromLatin1(trustedAddress))));
    QVERIFY(!downloader.errorString().isEmpty());
    QVERIFY(clock.elapsed() < 4500);
}

// A byte now and then keeps the inactivity time-out quiet; the deadline still ends it.
void TestVDownloader::tricklingServerMeetsTheDeadline()
{
    VDownloader::setDeadline(1000);
    VDownloader downloader;
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!downloader.download(m_peer.base() + QStringLiteral("/trickle/100")));
    // The lower bound is a little under the 1000 ms deadline because coarse timers may fire
    // slightly early; the upper one leaves room for a loaded machine.
    QVERIFY2(clock.elapsed() >= 900 && clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(downloader.errorString(), QStringLiteral("Превышено время загрузки файла"));
    QVERIFY(downloader.data().isEmpty());
    // The server sees the client go.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer.lines().filter(QStringLiteral("GONE /trickle/100")).size() == 1, 10000);
}

void TestVDownloader::sizeLimit_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("body without end") << QStringLiteral("/flood");
    // One byte over the limit: 64 * 1024 * 1024 is 67108864, so the path asks for 67108865.
    QTest::newRow("declared above the limit") << QStringLiteral("/declared/%1").arg(VDownloader::sizeLimit() + 1);
}

void TestVDownloader::sizeLimit()
{
    QFETCH(QString, path);
    // Pins the limit itself, as the rows take their number from sizeLimit() and would follow any
    // change unnoticed.
    QCOMPARE(VDownloader::sizeLimit(), qint64(64 * 1024 * 1024));
    VDownloader downloader;
    QVERIFY(!downloader.download(m_peer.base() + path));
    QCOMPARE(downloader.errorString(), QStringLiteral("Файл слишком большой"));
    QVERIFY(downloader.data().isEmpty());
    // The peer notices the closed connection only after download() has returned, so the check is
    // repeated while events run.
    QTRY_VERIFY_WITH_TIMEOUT(m_peer.lines().filter(QStringLiteral("GONE ") + path).size() == 1, 10000);
}

void TestVDownloader::fileWithinTheLimits()
{
    VDownloader downloader;
    QVERIFY2(downloader.download(m_peer.base() + QStringLiteral("/file/300000")), qPrintable(downloader.errorString()));
    QCOMPARE(downloader.data().size(), 300000);
    // The expected byte is the low eight bits of its index: 299999 is 1171 * 256 + 223, so 223.
    // The cast is needed because char may be signed, and 223 would then read as -33.
    QCOMPARE(quint8(downloader.data().at(299999)), quint8(299999 & 0xFF));
}

// The programming service reads a project from the network store inside its start; its
// abort ends that download at once, and the load reports nothing.
void TestVDownloader::abortLoadEndsTheDownload()
{
    // With these two settings the loader asks the peer for binFilePath below its base address, so
    // "trickle/50" arrives there as /trickle/50.
    QSettings settings;
    settings.setValue(QStringLiteral("loadBinMode"), 1);
    settings.setValue(QStringLiteral("sourceBinFile"), m_peer.base());
    LoadProject loader(nullptr);
    QSignalSpy errors(&loader, &LoadProject::onError);
    QSignalSpy ends(&loader, &LoadProject::onEndLoad);
    QTimer poll;
    // Aborts only once the peer has logged the request, so the abort is known to fall into the
    // download.
    connect(&poll, &QTimer::timeout, this, [&] {
        if (!m_peer.lines().filter(QStringLiteral("REQUEST /trickle/50")).isEmpty())
            loader.abortLoad();
    });
    poll.start(20);
    QElapsedTimer clock;
    clock.start();
    loader.startLoad({ { QStringLiteral("binFilePath"), QStringLiteral("trickle/50") } });
    QVERIFY2(clock.elapsed() < 20000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!m_peer.lines().filter(QStringLiteral("REQUEST /trickle/50")).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(m_peer.lines().filter(QStringLiteral("GONE /trickle/50")).size() == 1, 10000);
    // An aborted load emits neither an error nor an end, so a caller must not wait for either of
    // them after abortLoad().
    QCOMPARE(errors.size(), 0);
    QCOMPARE(ends.size(), 0);

    // Without an abort the deadline ends it, with the download's text.
    VDownloader::setDeadline(500);
    // The first load's REQUEST line is still in the peer's log, so a running poll would abort the
    // second load at once.
    poll.stop();
    loader.startLoad({ { QStringLiteral("binFilePath"), QStringLiteral("trickle/50") } });
    // The aborted load added nothing to this spy, so the single entry belongs to the second load.
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.at(0).at(0).toMap().value(QStringLiteral("errorDetail")).toString(),
             QStringLiteral("Ошибка открытия проекта - Превышено время загрузки файла"));
}

void TestVDownloader::proxyFromSettings_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    // An invalid QVariant means that the key is not written at all, which differs from the stored
    // 0 of the next row.
    QTest::newRow("absent") << QVariant() << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("none") << QVariant(0) << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("system") << QVariant(1) << int(QNetworkProxy::DefaultProxy) << 0;
    // The test stores port 65616, which is 65536 + 80; cut to 16 bits it becomes 80.
    QTest::newRow("manual, port beyond 16 bits") << QVariant(2) << int(QNetworkProxy::Socks5Proxy) << 80;
    QTest::newRow("unknown mode") << QVariant(5) << int(QNetworkProxy::NoProxy) << 0;
}

void TestVDownloader::proxyFromSettings()
{
    QFETCH(QVariant, mode);
    QFETCH(int, type);
    QFETCH(int, port);
    QSettings settings;
    if (mode.isValid())
        settings.setValue(QStringLiteral("proxyMode"), mode);
    // Host and port are stored in every row, so the mode alone decides whether they are used.
    settings.setValue(QStringLiteral("ipProxy"), QStringLiteral("127.0.0.123"));
    settings.setValue(QStringLiteral("portProxy"), 65616);
    // Created after the settings are written. QSettings objects of one process share unsaved
    // changes to the same file, so no sync() is needed.
    VDownloader downloader;
    QCOMPARE(int(downloader.proxy().type()), type);
    if (type == QNetworkProxy::Socks5Proxy) {
        QCOMPARE(downloader.proxy().hostName(), QStringLiteral("127.0.0.123"));
        QCOMPARE(int(downloader.proxy().port()), port);
    }
}

// Manual mode without a host has to fail. The untouched connection counter shows that the download
// does not fall back to a direct connection.
void TestVDownloader::socksProxyWithoutHost()
{
    QSettings().setValue(QStringLiteral("proxyMode"), 2);
    VDownloader downloader;
    QVERIFY(!downloader.download(m_http.base() + QStringLiteral("/dir/name%20with%20space.bin")));
    QVERIFY(!downloader.errorString().isEmpty());
    QCOMPARE(m_http.connections, 0);
}

QTEST_GUILESS_MAIN(TestVDownloader)
#include "tst_vdownloader.moc"
