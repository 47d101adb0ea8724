/*
 * Builds the network managers a QML engine uses and bounds what each asynchronous load may bring
 * in. Such a request is made by Qt's own manager, then wrapped in a reply that pulls the body from
 * the inner one chunk by chunk, counts it both as received and as unpacked from gzip, and passes
 * on only chunks that keep within the size limit. A load ends once, by completion, failure, abort
 * or timeout, and whichever comes first shuts out the others. The two limits are process-wide and
 * are read when a reply is made.
 */
#include "scriptnetwork.h"

#include "scriptguard.h"
#include "scriptguardlogging.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QQmlEngine>
#include <QTimer>

#include <atomic>
#include <cstring>
#include <zlib.h>

namespace {

// Pictures and documents of a device's pages are kilobytes; a body beyond this is none of them.
const qint64 defaultSizeLimit = qint64(16) << 20;
// Shared by all engines and read in whichever thread makes a reply, hence atomic.
std::atomic<qint64> g_sizeLimit { defaultSizeLimit };
const int defaultTimeLimitMs = 60000;
std::atomic<int> g_timeLimitMs { defaultTimeLimitMs };

// What the network thread may read ahead of the reply: an endless body waits for us.
const qint64 ReadAhead = 64 * 1024;

// Text for the log. Query and user info are dropped, as they can hold passwords or tokens, and a
// data address is cut to 40 characters of its path, since it carries the whole body.
QString shownUrl(const QUrl &url)
{
    if (url.scheme() == QLatin1String("data"))
        return QStringLiteral("data:") + url.path().left(40) + QStringLiteral("...");
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
}

// Counts what a gzip body unpacks to, as it arrives, without keeping it. Members that follow
// one another are counted together, as the picture decoder unpacks them together.
class UnpackedSize
{
public:
    UnpackedSize() = default;
    // zlib's inner state points back at the z_stream it was set up with, so a copy would not work
    // and would be ended twice.
    UnpackedSize(const UnpackedSize &) = delete;
    UnpackedSize &operator=(const UnpackedSize &) = delete;
    ~UnpackedSize()
    {
        // Before the signature is known, or for a plain body, inflateInit2 has not run, and after
        // a decoding error the stream is already ended.
        if (m_state == State::Compressed || m_state == State::Between)
            inflateEnd(&m_stream);
    }

    // False once the body is known to unpack to more than limit bytes.
    bool feed(const QByteArray &chunk, qint64 limit)
    {
        if (m_state == State::Undecided) {
            // The gzip signature is two bytes long and a chunk may bring just one, so bytes are
            // held back until both are there, then handed on together as seen.
            m_pending += chunk;
            if (m_pending.size() < 2)
                return true;
            const QByteArray seen = m_pending;
            m_pending.clear();
            if (!seen.startsWith(QByteArrayLiteral("\x1f\x8b"))) {
                // Not gzip: the body is as long as it arrives, and the caller's own count of
                // received bytes bounds it.
                m_state = State::Plain;
                return true;
            }
            // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of
            // its own format.
            if (inflateInit2(&m_stream, MAX_WBITS + 16) != Z_OK) {
                m_state = State::Broken;
                return true;
            }
            m_state = State::Compressed;
            // Scratch space that each inflate call overwrites; only the number of bytes written to
            // it matters.
            m_out.resize(64 * 1024);
            return inflateChunk(seen, limit);
        }
        if (m_state != State::Compressed && m_state != State::Between)
            return true;
        return inflateChunk(chunk, limit);
    }

private:
    // Compressed is inside a gzip member, Between just after the end of one. Plain and Broken are
    // final: feed() counts nothing more in them.
    enum class State { Undecided, Plain, Compressed, Between, Broken };

    bool inflateChunk(const QByteArray &chunk, qint64 limit)
    {
        m_stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(chunk.constData()));
        m_stream.avail_in = uInt(chunk.size());
        while (m_stream.avail_in > 0) {
            // Input left after a member's end starts the next one. The stream is reset but m_size
            // runs on, so two members of 10 MiB count as 20 MiB and break a limit of 16 MiB.
            if (m_state == State::Between) {
                if (inflateReset(&m_stream) != Z_OK) {
                    m_state = State::Broken;
                    return true;
                }
                m_state = State::Compressed;
            }
            m_stream.next_out = reinterpret_cast<Bytef *>(m_out.data());
            m_stream.avail_out = uInt(m_out.size());
            const int result = inflate(&m_stream, Z_NO_FLUSH);
            // avail_out is the room inflate left unused: with 60000 of 65536 bytes left, 5536 are
            // added. Checking after each call keeps the overshoot within one buffer.
            m_size += qint64(m_out.size()) - qint64(m_stream.avail_out);
            if (m_size > limit)
                return false;
            if (result == Z_STREAM_END) {
                m_state = State::Between;
            } else if (result != Z_OK) {
                // Damaged: the decoder gives up on it too.
                if (result != Z_BUF_ERROR) {
                    inflateEnd(&m_stream);
                    m_state = State::Broken;
                }
                return true;
            }
        }
        return true;
    }

    State m_state = State::Undecided;
    QByteArray m_pending;
    QByteArray m_out;
    z_stream m_stream = {};
    qint64 m_size = 0;
};

// Stands in for the reply of a load: takes its body in as it arrives, within the bounds, and
// hands it on to the page's reader.
class BoundedReply : public QNetworkReply
{
public:
    BoundedReply(QNetworkReply *inner, QObject *parent)
        : QNetworkReply(parent), m_inner(inner), m_sizeLimit(g_sizeLimit.load())
    {
        setOperation(inner->operation());
        setRequest(inner->request());
        setUrl(inner->url());
        // Unbuffered, so QIODevice keeps no second copy of the body and reads go straight to
        // readData().
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        // Out of the manager's tree: the manager deletes every reply it finds in it when it
        // goes, and would delete the inner one twice.
        inner->setParent(&m_keeper);
        inner->setReadBufferSize(ReadAhead);
        connect(inner, &QNetworkReply::metaDataChanged, this, [this] {
            copyMetaData();
            const qint64 declared = m_inner->header(QNetworkRequest::ContentLengthHeader).toLongLong();
            // A body that announces too much is stopped before any of it is taken in. Without the
            // header the value is 0 and passes; take() then counts what really comes.
            if (declared > m_sizeLimit) {
                fail(QNetworkReply::ProtocolFailure, tooLarge(), true);
                return;
            }
            Q_EMIT metaDataChanged();
        });
        connect(inner, &QNetworkReply::readyRead, this, &BoundedReply::take);
        connect(inner, &QNetworkReply::finished, this, &BoundedReply::end);
        connect(inner, &QNetworkReply::uploadProgress, this, &QNetworkReply::uploadProgress);
        connect(inner, &QNetworkReply::redirected, this, &QNetworkReply::redirected);
        connect(inner, &QNetworkReply::encrypted, this, &QNetworkReply::encrypted);
        // One timer for the whole load, not renewed by arriving data, so a body that trickles in
        // is ended as well.
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            fail(QNetworkReply::TimeoutError,
                 QStringLiteral("The load took longer than %1 s").arg(g_timeLimitMs.load() / 1000.0), true);
        });
        m_timer.start(g_timeLimitMs.load());
        // An inner reply that is already finished may have nothing more to signal. The call is
        // queued so that the caller gets the reply and can connect to it first; should finished
        // arrive too, m_ended makes the second end() do nothing.
        if (inner->isFinished())
            QMetaObject::invokeMethod(this, [this] { end(); }, Qt::QueuedConnection);
    }

    // m_keeper deletes the inner reply only after this body has run; a signal sent then would
    // reach a half-destroyed object.
    ~BoundedReply() override { m_inner->disconnect(this); }

    void abort() override
    {
        fail(QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled"), false);
    }

    // A reader that closes the reply wants no more of it: the load ends too.
    void close() override
    {
        // abort() emits signals, and a handler may delete this reply. On a load that has already
        // ended it does nothing, and only the device is closed.
        const QPointer<BoundedReply> self(this);
        abort();
        if (self)
            QNetworkReply::close();
    }

    qint64 bytesAvailable() const override { return m_body.size() - m_offset + QNetworkReply::bytesAvailable(); }

protected:
    // Returns 0 while more may come and -1 once the load has ended and the body is used up.
    // Reading moves m_offset instead of cutting the front off: after 4 of 10 bytes, 6 remain
    // available. The memory is released when the reader has caught up.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 count = qMin<qint64>(maxSize, m_body.size() - m_offset);
        if (count <= 0)
            return m_ended ? -1 : 0;
        std::memcpy(data, m_body.constData() + m_offset, size_t(count));
        m_offset += count;
        if (m_offset == m_body.size()) {
            m_body.clear();
            m_offset = 0;
        }
        return count;
    }

private:
    QString tooLarge() const
    {
        return QStringLiteral("The body is longer than %1 MiB").arg(m_sizeLimit >> 20);
    }

    // Runs when the inner reply announces its headers and again in end(), which covers replies
    // that never announced them and values that came later. Absent values are skipped.
    void copyMetaData()
    {
        setUrl(m_inner->url());
        static const QNetworkRequest::Attribute attributes[] = {
            QNetworkRequest::HttpStatusCodeAttribute,    QNetworkRequest::HttpReasonPhraseAttribute,
            QNetworkRequest::RedirectionTargetAttribute, QNetworkRequest::ConnectionEncryptedAttribute,
            QNetworkRequest::SourceIsFromCacheAttribute, QNetworkRequest::HttpPipeliningWasUsedAttribute,
            QNetworkRequest::Http2WasUsedAttribute,      QNetworkRequest::OriginalContentLengthAttribute,
        };
        for (const QNetworkRequest::Attribute attribute : attributes) {
            const QVariant value = m_inner->attribute(attribute);
            if (value.isValid())
                setAttribute(attribute, value);
        }
        for (const QNetworkReply::RawHeaderPair &header : m_inner->rawHeaderPairs())
            setRawHeader(header.first, header.second);
        static const QNetworkRequest::KnownHeaders headers[] = {
            QNetworkRequest::ContentTypeHeader,  QNetworkRequest::ContentLengthHeader,
            QNetworkRequest::LocationHeader,     QNetworkRequest::LastModifiedHeader,
            QNetworkRequest::SetCookieHeader,    QNetworkRequest::ContentDispositionHeader,
            QNetworkRequest::ServerHeader,       QNetworkRequest::ETagHeader,
        };
        for (const QNetworkRequest::KnownHeaders header : headers) {
            const QVariant value = m_inner->header(header);
            if (value.isValid())
                setHeader(header, value);
        }
    }

    // Moves what the inner reply holds into m_body. Both counts are checked before the chunk is
    // appended, so the reader never sees bytes from beyond a bound. With the 16 MiB default, 256
    // chunks of 64 KiB just pass and one byte more fails.
    void take()
    {
        if (m_ended)
            return;
        const QByteArray chunk = m_inner->readAll();
        if (chunk.isEmpty())
            return;
        m_received += chunk.size();
        if (m_received > m_sizeLimit) {
            fail(QNetworkReply::ProtocolFailure, tooLarge(), true);
            return;
        }
        if (!m_unpacked.feed(chunk, m_sizeLimit)) {
            fail(QNetworkReply::ProtocolFailure,
                 QStringLiteral("The body unpacks to more than %1 MiB").arg(m_sizeLimit >> 20), true);
            return;
        }
        m_body.append(chunk);
        // The reader may delete or abort this reply while handling readyRead, so no member is
        // touched afterwards until both are ruled out.
        const QPointer<BoundedReply> self(this);
        Q_EMIT readyRead();
        if (!self || m_ended)
            return;
        const QVariant declared = m_inner->header(QNetworkRequest::ContentLengthHeader);
        Q_EMIT downloadProgress(m_received, declared.isValid() ? declared.toLongLong() : -1);
    }

    void end()
    {
        if (m_ended)
            return;
        // The last bytes may still wait in the inner reply. Taking them can break a bound, and
        // fail() has then already sent the closing signals.
        take();
        if (m_ended)
            return;
        // Set before the signals go out, so that a handler reading to the end gets -1 and one
        // calling abort() changes nothing. The body stays, unlike in fail(), and can be read after
        // finished.
        m_ended = true;
        m_timer.stop();
        copyMetaData();
        if (m_inner->error() != QNetworkReply::NoError)
            setError(m_inner->error(), m_inner->errorString());
        setFinished(true);
        const QPointer<BoundedReply> self(this);
        if (error() != QNetworkReply::NoError)
            Q_EMIT errorOccurred(error());
        if (self)
            Q_EMIT readChannelFinished();
        if (self)
            Q_EMIT finished();
    }

    // The one way out for a broken bound, a timeout and an abort. The error and finished state are
    // set before the signals, so that handlers find them in place, and the body gathered so far is
    // dropped.
    void fail(QNetworkReply::NetworkError code, const QString &text, bool log)
    {
        if (m_ended)
            return;
        m_ended = true;
        m_timer.stop();
        if (log)
            qCWarning(lcScriptGuard).noquote() << "Page load stopped:" << text + QStringLiteral(":") << shownUrl(url());
        // Disconnected first, since aborting makes the inner reply emit its own error and finished
        // signals.
        m_inner->disconnect(this);
        m_inner->abort();
        m_body.clear();
        m_offset = 0;
        setError(code, text);
        setFinished(true);
        const QPointer<BoundedReply> self(this);
        Q_EMIT errorOccurred(code);
        if (self)
            Q_EMIT finished();
    }

    // Parent, and so owner, of the inner reply.
    QObject m_keeper;
    QNetworkReply *m_inner;
    // Read once, so a later setSizeLimit() applies to later loads and not to one under way.
    const qint64 m_sizeLimit;
    QByteArray m_body;
    qint64 m_offset = 0;
    // Bytes received in all. Unlike m_body it does not shrink as the reader consumes.
    qint64 m_received = 0;
    UnpackedSize m_unpacked;
    QTimer m_timer;
    // Set by end() or fail(), whichever comes first; after that take(), end() and fail() return at
    // once.
    bool m_ended = false;
};

// The answer to a synchronous request: refused at once.
class RefusedReply : public QNetworkReply
{
public:
    RefusedReply(QNetworkAccessManager::Operation operation, const QNetworkRequest &request, QObject *parent)
        : QNetworkReply(parent)
    {
        setOperation(operation);
        setRequest(request);
        setUrl(request.url());
        open(QIODevice::ReadOnly);
        setError(QNetworkReply::ProtocolUnknownError,
                 QStringLiteral("Synchronous requests to the network are not made"));
        setFinished(true);
        // The state is complete when the constructor returns, for a caller that waits for nothing;
        // the signals are queued for one that still has to connect.
        QMetaObject::invokeMethod(
                this,
                [this] {
                    Q_EMIT errorOccurred(error());
                    Q_EMIT finished();
                },
                Qt::QueuedConnection);
    }

    void abort() override { }

protected:
    qint64 readData(char *, qint64) override { return -1; }
};

// Decides for each request whether it is wrapped, passed through or refused.
class BoundedNetworkAccess : public QNetworkAccessManager
{
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    QNetworkReply *createRequest(Operation operation, const QNetworkRequest &request,
                                 QIODevice *outgoingData) override
    {
        const QString scheme = request.url().scheme().toLower();
        // A BoundedReply fills through signals and a queued end(), which a synchronous caller does
        // not wait for, so the two local schemes get Qt's own reply.
        if (request.attribute(QNetworkRequest::SynchronousRequestAttribute).toBool()) {
            // Data addresses and the program's resources answer at once.
            if (scheme == QLatin1String("data") || scheme == QLatin1String("qrc"))
                return QNetworkAccessManager::createRequest(operation, request, outgoingData);
            qCWarning(lcScriptGuard).noquote() << "Synchronous request refused:" << shownUrl(request.url());
            return new RefusedReply(operation, request, this);
        }
        return new BoundedReply(QNetworkAccessManager::createRequest(operation, request, outgoingData), this);
    }
};

} // namespace

// The QML engine may call this from several threads, so it makes a new manager each time and keeps
// nothing.
QNetworkAccessManager *ScriptNetworkFactory::create(QObject *parent)
{
    return new BoundedNetworkAccess(parent);
}

qint64 ScriptNetworkFactory::sizeLimit()
{
    return g_sizeLimit.load();
}

void ScriptNetworkFactory::setSizeLimit(qint64 bytes)
{
    // Zero is kept as a limit: the first byte of a body then stops the load.
    g_sizeLimit = bytes < 0 ? defaultSizeLimit : bytes;
}

int ScriptNetworkFactory::timeLimit()
{
    return g_timeLimitMs.load();
}

void ScriptNetworkFactory::setTimeLimit(int ms)
{
    g_timeLimitMs = ms < 0 ? defaultTimeLimitMs : ms;
}

void prepareScriptEngine(QQmlEngine *engine)
{
    // The engine does not take ownership of the factory, so it is static and serves every engine.
    static ScriptNetworkFactory factory;
    engine->setNetworkAccessManagerFactory(&factory);
    ScriptGuard::of(engine);
}
