/*
 * Checks how requests for a load, an upload or a command batch report their completion through the
 * futures that a data source returns. init() builds a fresh source with a "dui" transport that
 * answers loads from the event loop and the program's own file transport. Requests that nobody can
 * serve must come back already complete with an error, while a served load completes later, with
 * its data in place. The remaining tests work on futures alone, without a source: completion is
 * signalled once, and the payload is returned as bytes or as uncompressed text.
 */
#include "commandsbatchfuture.h"
#include "datasource.h"
#include "loadfilefuture.h"
#include "recordingtransport.h"
#include "uploadfilefuture.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

namespace {
// A device link that serves loads later, from the event loop, as the real ones do.
class LoadingTransport : public RecordingTransport
{
public:
    using RecordingTransport::RecordingTransport;

    // The answer is queued rather than given here, so the caller gets the future while it is still
    // incomplete and has time to connect to its signal. With the transport as context object, the
    // call is dropped if the transport is destroyed first.
    void loadFile(const QJsonObject &source, LoadFileFuture *future) override
    {
        lastSource = source;
        QMetaObject::invokeMethod(
                this, [future] {
                    // The data goes in before the completion, so whoever handles the completion
                    // signal can read it at once.
                    future->setData("payload");
                    future->setComplete();
                },
                Qt::QueuedConnection);
    }

    QJsonObject lastSource;
};

// Names the entry point a data row goes through, so that one test body covers the three kinds of
// request.
enum Request { Load, Upload, Batch };

// Sends the request of the given kind and returns its future as the common base. The null at the
// end is reached only by a value outside the enum, and refusedAtOnce() checks for it.
CompletionFuture *request(DataSource &source, Request kind, const QVariantMap &from)
{
    switch (kind) {
    case Load:
        return source.loadFile(from);
    case Upload:
        return source.uploadFile(from, "bytes");
    case Batch:
        return source.commandsBatch(from, { QVariantMap { { QStringLiteral("cmd"), 1 } } });
    }
    return nullptr;
}
} // namespace

// Lets Request travel in a QVariant, as the test data columns need. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Request)

class tst_CompletionFutures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void refusedAtOnce_data();
    void refusedAtOnce();
    void servedByTheTransport();
    void completesOnce();
    void loadData_data();
    void loadData();

private:
    // Declared before m_source so that it is destroyed after it: the transports of the source keep
    // a pointer to this log.
    QStringList m_log;
    std::unique_ptr<DataSource> m_source;
};

void tst_CompletionFutures::init()
{
    m_log.clear();
    m_source = std::make_unique<DataSource>();
    // The factory has to be in place before the description is appended, because that is when the
    // transports named by the variables are created. "File" has no factory here and gets the
    // built-in transport.
    m_source->setTransportFactory(QStringLiteral("dui"), [this](DataSource *parent) -> Transport * {
        return new LoadingTransport(QStringLiteral("dui"), &m_log, parent);
    });
    const QVariantMap description = QJsonDocument::fromJson(R"({"data": [
        {"name": "a", "type": "ushort", "source": {"dui": {}, "File": {}}}]})").object().toVariantMap();
    QVERIFY(m_source->appendFromObj(description));
}

void tst_CompletionFutures::refusedAtOnce_data()
{
    QTest::addColumn<Request>("kind");
    QTest::addColumn<QVariantMap>("from");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("warning");

    const QVariantMap none;
    // A source is given, but its key names no transport; that is a different error from giving no
    // source at all.
    const QVariantMap nothing { { QStringLiteral("nothing"), QVariantMap() } };
    const QVariantMap file { { QStringLiteral("file"), QVariantMap() } };
    const QVariantMap dui { { QStringLiteral("dui"), QVariantMap() } };
    const QString unsupported = QStringLiteral("Транспорт не поддерживает эту операцию");

    QTest::newRow("load without source") << Load << none << "Неверно заданы параметры"
                                         << "DATA loadFile failed Неверно заданы параметры";
    QTest::newRow("upload without source") << Upload << none << "Неверно заданы параметры"
                                           << "DATA uploadFile failed Неверно заданы параметры";
    QTest::newRow("batch without source") << Batch << none << "Неверно заданы параметры"
                                          << "DATA commandsBatch failed Неверно заданы параметры";
    QTest::newRow("load from no transport") << Load << nothing << "Нет активного транспорта"
                                            << "DATA loadFile failed Нет активного транспорта";
    QTest::newRow("upload from no transport") << Upload << nothing << "Нет активного транспорта"
                                              << "DATA uploadFile failed Нет активного транспорта";
    // A QVariantMap is ordered by key, so "a" comes before "dui". Only the first key is looked at,
    // and the request is refused although "dui" does exist.
    QTest::newRow("batch, first key names none")
            << Batch << QVariantMap { { QStringLiteral("a"), 1 }, { QStringLiteral("dui"), 2 } }
            << "Нет активного транспорта" << "DATA commandsBatch failed Нет активного транспорта";
    // A transport that does not serve a request must not leave its caller waiting.
    QTest::newRow("load from the file transport") << Load << file << unsupported << QString();
    QTest::newRow("upload through dui") << Upload << dui << unsupported << QString();
    QTest::newRow("batch through dui") << Batch << dui << unsupported << QString();
}

void tst_CompletionFutures::refusedAtOnce()
{
    QFETCH(Request, kind);
    QFETCH(QVariantMap, from);
    QFETCH(QString, error);
    QFETCH(QString, warning);

    // An expected message that does not arrive fails the test, so the rows with a warning also
    // prove that it is logged.
    if (!warning.isEmpty())
        QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
    CompletionFuture *future = request(*m_source, kind, from);
    QVERIFY(future);
    // The data source is the parent of the future and deletes it with itself, so the test does
    // not.
    QCOMPARE(future->parent(), m_source.get());
    QVERIFY(future->complite());
    QCOMPARE(future->errorString(), error);
    // The same state read by property name, the way a page sees it.
    QCOMPARE(future->property("complite"), QVariant(true));
    QCOMPARE(future->property("errorString"), QVariant(error));
}

void tst_CompletionFutures::servedByTheTransport()
{
    const QVariantMap from { { QStringLiteral("dui"), QVariantMap { { QStringLiteral("path"), "/dui.json" } } } };
    LoadFileFuture *future = m_source->loadFile(from);
    // Connecting after the request is soon enough only because the transport completes from the
    // event loop, which first runs in wait().
    QSignalSpy done(future, &LoadFileFuture::complited);
    QVERIFY(!future->complite());
    QVERIFY(done.wait(1000));
    QCOMPARE(done.count(), 1);
    QVERIFY(future->complite());
    QVERIFY(future->errorString().isEmpty());
    QCOMPARE(future->data(), QByteArray("payload"));
    // The transport is handed the whole source, its own name included.
    auto *transport = static_cast<LoadingTransport *>(m_source->transport(QStringLiteral("dui")));
    QCOMPARE(transport->lastSource.value(QLatin1String("dui")).toObject().value(QLatin1String("path")).toString(),
             QStringLiteral("/dui.json"));
}

void tst_CompletionFutures::completesOnce()
{
    UploadFileFuture upload;
    CommandsBatchFuture batch;
    // The two addresses have different types, so the list has to be spelled out as pointers to the
    // base class.
    for (CompletionFuture *future : std::initializer_list<CompletionFuture *> { &upload, &batch }) {
        QSignalSpy done(future, &CompletionFuture::complited);
        QVERIFY(!future->complite());
        future->setComplete();
        // The second call has to be without effect: a handler run twice would process one answer
        // twice.
        future->setComplete();
        QVERIFY(future->complite());
        QCOMPARE(done.count(), 1);
    }
}

void tst_CompletionFutures::loadData_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("type");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("corrupt");

    const QString text = QStringLiteral("{\"hmi\": \"Котёл\"}");
    // qCompress() puts the uncompressed length, four bytes with the highest first, before the zlib
    // data.
    const QByteArray packed = qCompress(text.toUtf8());
    QTest::newRow("bin") << packed << int(LoadFileFuture::Bin) << QVariant(packed) << false;
    QTest::newRow("other values are bin") << packed << 7 << QVariant(packed) << false;
    QTest::newRow("text") << packed << int(LoadFileFuture::Text) << QVariant(text) << false;
    QTest::newRow("text of nothing") << QByteArray() << int(LoadFileFuture::Text) << QVariant(QString())
                                     << false;
    // The header promises 5 bytes, but what follows is no zlib stream. The size of 11 (4 + 7) is
    // given because the leading zero bytes would otherwise end the string.
    QTest::newRow("text that does not uncompress")
            << QByteArray("\x00\x00\x00\x05garbage", 11) << int(LoadFileFuture::Text) << QVariant(QString())
            << true;
}

void tst_CompletionFutures::loadData()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, type);
    QFETCH(QVariant, expected);
    QFETCH(bool, corrupt);

    LoadFileFuture future;
    future.setData(bytes);
    if (corrupt)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^qUncompress")));
    QVariant result;
    // Called the way the pages call it, through the meta-object.
    QVERIFY(QMetaObject::invokeMethod(&future, "data", Q_RETURN_ARG(QVariant, result),
                                      Q_ARG(LoadFileFuture::DataType, LoadFileFuture::DataType(type))));
    QCOMPARE(result, expected);
    // Setting the data alone does not produce a digest.
    QVERIFY(future.digest().isEmpty());
}

QTEST_GUILESS_MAIN(tst_CompletionFutures)
#include "tst_completionfutures.moc"
