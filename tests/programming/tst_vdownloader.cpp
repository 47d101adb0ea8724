#include "fakecloud.h"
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
    void proxyFromSettings_data();
    void proxyFromSettings();
    void socksProxyWithoutHost();

private:
    QTemporaryDir m_dir;
    PlainHttpServer m_http;
    FakeCloud m_trusted;
    FakeCloud m_untrusted;
};

void TestVDownloader::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QSettings::setDefaultFormat(QSettings::IniFormat);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.filePath(QStringLiteral("settings")));
    QVERIFY(m_http.listen(QHostAddress(QStringLiteral("127.0.0.120"))));
    m_http.bodies.insert(QStringLiteral("/dir/name%20with%20space.bin"), QByteArray(100000, 'p'));
    QString error;
    QVERIFY2(FakeCloud::trustTestAuthority(&error), qPrintable(error));
    QVERIFY2(m_trusted.start(QString::fromLatin1(trustedAddress)), qPrintable(m_trusted.errorString()));
    QVERIFY2(m_untrusted.start(QString::fromLatin1(untrustedAddress), FakeCloud::Certificate::Untrusted),
             qPrintable(m_untrusted.errorString()));
}

void TestVDownloader::init()
{
    QSettings().clear();
    m_http.connections = 0;
}

void TestVDownloader::cleanup()
{
    // Lets any held answer go.
    QVERIFY(m_trusted.setScript(QJsonArray()));
    m_trusted.clearRequests();
    VDownloader::setTransferTimeout(60000);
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
    QVERIFY(!downloader.download(url));
    QCOMPARE(downloader.errorString(), QString::fromUtf8(addressError));
    QVERIFY(names.isEmpty());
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
    QCOMPARE(names.at(0).at(0).toString(), QStringLiteral("name with space.bin"));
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
    QVERIFY(m_trusted.setScript(QJsonArray { QJsonObject { { QStringLiteral("hold"), QStringLiteral("later") },
                                                           { QStringLiteral("body"), QStringLiteral("late") } } }));
    VDownloader downloader;
    QTimer poll;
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

void TestVDownloader::proxyFromSettings_data()
{
    QTest::addColumn<QVariant>("mode");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("port");
    QTest::newRow("absent") << QVariant() << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("none") << QVariant(0) << int(QNetworkProxy::NoProxy) << 0;
    QTest::newRow("system") << QVariant(1) << int(QNetworkProxy::DefaultProxy) << 0;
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
    settings.setValue(QStringLiteral("ipProxy"), QStringLiteral("127.0.0.123"));
    settings.setValue(QStringLiteral("portProxy"), 65616);
    VDownloader downloader;
    QCOMPARE(int(downloader.proxy().type()), type);
    if (type == QNetworkProxy::Socks5Proxy) {
        QCOMPARE(downloader.proxy().hostName(), QStringLiteral("127.0.0.123"));
        QCOMPARE(int(downloader.proxy().port()), port);
    }
}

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
