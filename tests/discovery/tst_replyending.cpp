#include "devicehttp.h"
#include "netnsenvironment.h"
#include "tcpportmng.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// A reply whose signals the test emits, in the order a case names: what Qt may do on a
// crowded machine, where its network thread hands the error and the end over apart.
class ScriptedReply : public QNetworkReply
{
    Q_OBJECT
public:
    explicit ScriptedReply(const QNetworkRequest &request, QObject *parent = nullptr) : QNetworkReply(parent)
    {
        setRequest(request);
        setUrl(request.url());
        setOperation(QNetworkAccessManager::GetOperation);
        open(QIODevice::ReadOnly);
    }
    void fail(NetworkError code, int status = 0)
    {
        if (status)
            setAttribute(QNetworkRequest::HttpStatusCodeAttribute, status);
        setError(code, QStringLiteral("scripted failure"));
        Q_EMIT errorOccurred(code);
    }
    void end()
    {
        setFinished(true);
        Q_EMIT finished();
    }
    // As Qt's own does once the reply has failed: nothing more.
    void abort() override { ++abortCount; }
    qint64 bytesAvailable() const override { return QNetworkReply::bytesAvailable(); }
    static inline int abortCount = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// Hands out scripted replies, and keeps them for the test.
class ScriptedNetwork : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;
    QList<QPointer<ScriptedReply>> replies;

protected:
    QNetworkReply *createRequest(Operation, const QNetworkRequest &request, QIODevice *) override
    {
        auto *reply = new ScriptedReply(request, this);
        replies.append(reply);
        return reply;
    }
};

class tst_ReplyEnding : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void endsOnce_data();
    void endsOnce();
    void limitEndsAReplyQtLeftFailed();
    void settingsEndOnce_data();
    void settingsEndOnce();
    void pairingEndsAfterItsCall_data();
    void pairingEndsAfterItsCall();
};

namespace {
enum Step { Error, Finished, Spin };
}

// Lets every posted event run, deferred deletions included.
static void spin()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

static void play(QPointer<ScriptedReply> reply, const QList<int> &steps)
{
    for (int step : steps) {
        if (!reply)
            return;
        if (step == Error)
            reply->fail(QNetworkReply::RemoteHostClosedError);
        else if (step == Finished)
            reply->end();
        else
            spin();
    }
}

static void addOrders()
{
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<bool>("failed");
    QTest::newRow("error, then finished") << QList<int>{ Error, Finished } << true;
    QTest::newRow("error, the loop runs, then finished") << QList<int>{ Error, Spin, Finished } << true;
    QTest::newRow("finished, then error") << QList<int>{ Finished, Error } << false;
    QTest::newRow("finished alone") << QList<int>{ Finished } << false;
    QTest::newRow("error alone") << QList<int>{ Error } << true;
}

void tst_ReplyEnding::endsOnce_data()
{
    addOrders();
}

void tst_ReplyEnding::endsOnce()
{
    QFETCH(QList<int>, steps);
    QFETCH(bool, failed);
    ScriptedNetwork network;
    QObject context;
    QNetworkReply *made = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/x"))));
    QPointer<ScriptedReply> reply = network.replies.first();
    QCOMPARE(made, reply.data());
    QList<bool> ends;
    DeviceHttp::whenEnded(made, &context, [&](QNetworkReply *ended) {
        QCOMPARE(ended, made);
        ends.append(ended->error() != QNetworkReply::NoError);
    });
    play(reply, steps);
    spin();
    QCOMPARE(ends, QList<bool>{ failed });
    QVERIFY2(reply.isNull(), "the reply is deleted once ended");
}

// A reply left failed without its finished: the limit ends it, once, with its reason.
void tst_ReplyEnding::limitEndsAReplyQtLeftFailed()
{
    ScriptedNetwork network;
    QObject context;
    QNetworkReply *made = network.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/x"))));
    QPointer<ScriptedReply> reply = network.replies.first();
    ScriptedReply::abortCount = 0;
    DeviceHttp::limitTime(made, 50, 0);
    int ends = 0;
    QString why;
    // The ending comes after the limit's own connections, as the callers make them.
    DeviceHttp::whenEnded(made, &context, [&](QNetworkReply *ended) {
        ++ends;
        why = DeviceHttp::errorText(ended);
    });
    QTRY_COMPARE(ends, 1);
    QCOMPARE(ScriptedReply::abortCount, 1);
    QCOMPARE(why, QStringLiteral("контроллер не отвечает 1 с"));
    spin();
    QVERIFY(reply.isNull());
    QCOMPARE(ends, 1);
}

void tst_ReplyEnding::settingsEndOnce_data()
{
    addOrders();
}

// A device whose settings the search reads is reported once, whatever order the reply's
// signals come in.
void tst_ReplyEnding::settingsEndOnce()
{
    QFETCH(QList<int>, steps);
    QFETCH(bool, failed);
    TCPPortMng mng;
    ScriptedNetwork network;
    mng.setNetworkAccess(&network);
    QSignalSpy found(&mng, &TCPPortMng::foundDevice);
    mng.readSettings(QStringLiteral("127.0.0.1"));
    QCOMPARE(network.replies.size(), 1);
    play(network.replies.first(), steps);
    spin();
    if (failed) {
        QCOMPARE(found.count(), 1);
        const QVariantMap record = found.first().first().toMap();
        QCOMPARE(record.value(QStringLiteral("error")).toInt(), int(QNetworkReply::RemoteHostClosedError));
        QCOMPARE(record.value(QStringLiteral("errorDetail")).toString(),
                 QStringLiteral("Контроллер закрыл подключение, не ответив"));
    }
    QVERIFY(network.replies.first().isNull());
}

void tst_ReplyEnding::pairingEndsAfterItsCall_data()
{
    QTest::addColumn<QString>("address");
    // The suite's own network has no route there: the system says so within the connect
    // call itself.
    QTest::newRow("no route") << QStringLiteral("10.99.0.1");
    QTest::newRow("no address") << QString();
}

// A pairing that fails at once is answered after the call that sent it has returned: the
// page learns its request's number from that call, and drops answers to other numbers.
void tst_ReplyEnding::pairingEndsAfterItsCall()
{
    QFETCH(QString, address);
    if (!address.isEmpty() && !NetnsEnvironment::available())
        QSKIP(qPrintable(NetnsEnvironment::reason()));
    TCPPortMng mng;
    bool returned = false;
    int early = 0;
    connect(&mng, &TCPPortMng::pairingAnswered, this, [&] {
        if (!returned)
            ++early;
    });
    QSignalSpy answered(&mng, &TCPPortMng::pairingAnswered);
    const int request = mng.pairing(address, QStringLiteral("secret12"), QStringLiteral("u1"));
    returned = true;
    QTRY_COMPARE(answered.count(), 1);
    QCOMPARE(early, 0);
    QCOMPARE(answered.first().at(0).toInt(), request);
    QCOMPARE(answered.first().at(1).toBool(), false);
    QVERIFY(!answered.wait(200));
}

QUORVEL_NETNS_TEST_MAIN(tst_ReplyEnding)
#include "tst_replyending.moc"
