#include "controlexchange.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

// What the controller does with the request: the bytes it writes, in pieces a pause apart,
// and whether it then closes the connection or keeps it open and silent.
struct Behaviour
{
    QList<QByteArray> pieces;
    bool close = false;
    // Writes one byte of the last piece every this many ms, for ever.
    int trickleMs = 0;
};
Q_DECLARE_METATYPE(Behaviour)

// A controller on a loopback port that answers by the bytes a test gives it.
class RawController : public QObject
{
    Q_OBJECT
public:
    explicit RawController(const Behaviour &behaviour) : m_behaviour(behaviour)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            m_client = m_server.nextPendingConnection();
            connect(m_client, &QTcpSocket::readyRead, this, &RawController::read);
        });
    }

    quint16 port() const { return m_server.serverPort(); }
    QByteArray request() const { return m_request; }
    bool requestComplete() const
    {
        const qsizetype end = m_request.indexOf("\r\n\r\n");
        return end >= 0 && m_request.size() - end - 4 >= contentLength();
    }

private:
    qint64 contentLength() const
    {
        const QByteArray marker("Content-Length: ");
        const qsizetype at = m_request.indexOf(marker);
        return at < 0 ? 0 : m_request.mid(at + marker.size(), m_request.indexOf("\r\n", at) - at - marker.size()).toLongLong();
    }

    void read()
    {
        m_request += m_client->readAll();
        if (!requestComplete() || m_answering)
            return;
        m_answering = true;
        answer(0);
    }

    void answer(int piece)
    {
        if (!m_client)
            return;
        if (piece < m_behaviour.pieces.size()) {
            m_client->write(m_behaviour.pieces.at(piece));
            m_client->flush();
            QTimer::singleShot(50, this, [this, piece] { answer(piece + 1); });
            return;
        }
        if (m_behaviour.trickleMs > 0) {
            auto *trickle = new QTimer(this);
            connect(trickle, &QTimer::timeout, this, [this] {
                if (m_client)
                    m_client->write("x");
            });
            trickle->start(m_behaviour.trickleMs);
            return;
        }
        if (m_behaviour.close)
            m_client->disconnectFromHost();
    }

    Behaviour m_behaviour;
    QTcpServer m_server;
    QPointer<QTcpSocket> m_client;
    QByteArray m_request;
    bool m_answering = false;
};

class tst_ControlExchange : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void request();
    void answers_data();
    void answers();
    void refused();
    void abortEndsQuietly();
};

namespace {
constexpr int IdleMs = 400;
constexpr int TotalMs = 1200;
const QByteArray Authorization("Basic YWRtaW46c2VjcmV0MTI=");

Behaviour closing(const QList<QByteArray> &pieces)
{
    return Behaviour{ pieces, true, 0 };
}

Behaviour staying(const QList<QByteArray> &pieces)
{
    return Behaviour{ pieces, false, 0 };
}

// A reason ends the page's sentence after a colon: it begins in lower case and holds no
// words of the system's English, the protocol's name aside.
bool userWords(const QString &reason)
{
    QString words = reason;
    words.remove(QStringLiteral("HTTP"));
    return !reason.isEmpty() && reason.at(0).isLower() && !words.contains(QRegularExpression(QStringLiteral("[A-Za-z]")));
}
} // namespace

void tst_ControlExchange::request()
{
    RawController controller(closing({ "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK" }));
    const QByteArray body = QStringLiteral("CMD=CFG&ARGS={\"name\":\"Дом\"}").toUtf8();
    ControlExchange exchange(QStringLiteral("127.0.0.1"), Authorization, body, IdleMs, TotalMs, nullptr,
                             controller.port());
    QSignalSpy finished(&exchange, &ControlExchange::finished);
    exchange.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(controller.request(),
             "POST /control HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: " + Authorization
                     + "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: "
                     + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    QCOMPARE(finished.at(0).at(0).toInt(), 200);
    QCOMPARE(finished.at(0).at(3).toByteArray(), QByteArray("OK"));
}

// Whatever comes back, the exchange ends once, within its limits: with the status the
// controller answered, or with why no HTTP answer came.
void tst_ControlExchange::answers_data()
{
    QTest::addColumn<Behaviour>("behaviour");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("statusText");
    QTest::addColumn<QString>("reason");

    const QString none;
    QTest::newRow("200, ends by its length") << staying({ "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK" }) << 200
                                             << "OK" << none;
    QTest::newRow("202, HTTP/1.0 ended by the close")
            << closing({ "HTTP/1.0 202 Accepted\r\nContent-Type: text/plain\r\n\r\nstored" }) << 202 << "Accepted" << none;
    QTest::newRow("500") << staying({ "HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n" }) << 500
                         << "Internal Server Error" << none;
    QTest::newRow("chunked") << staying({ "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nOK\r\n0\r\n\r\n" })
                             << 200 << "OK" << none;
    QTest::newRow("100 Continue before the answer")
            << staying({ "HTTP/1.1 100 Continue\r\n\r\n", "HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n" })
            << 401 << "Unauthorized" << none;
    QTest::newRow("status line in pieces")
            << staying({ "HT", "TP/1.1 2", "02 Accepted\r\nContent-Len", "gth: 0\r\n\r\n" }) << 202 << "Accepted" << none;
    QTest::newRow("bare line ends") << closing({ "HTTP/1.1 200 OK\nContent-Length: 0\n\n" }) << 200 << "OK" << none;
    QTest::newRow("status heard, then silence")
            << staying({ "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nOK" }) << 200 << "OK" << none;
    QTest::newRow("garbage, closed") << closing({ QByteArray("\x00\x13\xfe garbage, not HTTP \x07\r\n\r\n", 27) }) << 0
                                     << none << "контроллер ответил не по HTTP";
    QTest::newRow("garbage, kept open") << staying({ "<html>busy</html>" }) << 0 << none
                                        << "контроллер ответил не по HTTP";
    QTest::newRow("not a status line") << staying({ "HTTP/1.1 OK\r\n\r\n" }) << 0 << none
                                       << "контроллер ответил не по HTTP";
    QTest::newRow("closed without a word") << closing({}) << 0 << none << "контроллер закрыл подключение, не ответив";
    QTest::newRow("closed in the status line") << closing({ "HTTP/1.1 20" }) << 0 << none
                                               << "контроллер закрыл подключение, не закончив ответ";
    QTest::newRow("silent") << staying({}) << 0 << none << "контроллер не отвечает 1 с";
    QTest::newRow("trickling") << Behaviour{ { "HTTP/1.1 2" }, false, 100 } << 0 << none
                               << "контроллер не передал ответ за 2 с";
    QTest::newRow("header without end")
            << Behaviour{ { "HTTP/1.1 200 OK\r\n" + QByteArray(300 * 1024, 'h') }, false, 0 } << 0 << none
            << "ответ контроллера длиннее 256 КиБ, приём прерван";
}

void tst_ControlExchange::answers()
{
    QFETCH(Behaviour, behaviour);
    QFETCH(int, status);
    QFETCH(QString, statusText);
    QFETCH(QString, reason);

    RawController controller(behaviour);
    ControlExchange exchange(QStringLiteral("127.0.0.1"), Authorization, "CMD=DFL", IdleMs, TotalMs, nullptr,
                             controller.port());
    QSignalSpy finished(&exchange, &ControlExchange::finished);
    QElapsedTimer clock;
    clock.start();
    exchange.start();
    QVERIFY(finished.wait(5000));
    QVERIFY2(clock.elapsed() < TotalMs + 500, qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(finished.at(0).at(0).toInt(), status);
    QCOMPARE(finished.at(0).at(1).toString(), statusText);
    QCOMPARE(finished.at(0).at(2).toString(), reason);
    QVERIFY2(reason.isEmpty() || userWords(reason), qPrintable(reason));
    // Once: what the controller still sends, or its close, ends nothing more.
    QTest::qWait(100);
    QCOMPARE(finished.size(), 1);
}

void tst_ControlExchange::refused()
{
    quint16 port = 0;
    {
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        port = gone.serverPort();
    }
    ControlExchange exchange(QStringLiteral("127.0.0.1"), Authorization, "CMD=DFL", IdleMs, TotalMs, nullptr, port);
    QSignalSpy finished(&exchange, &ControlExchange::finished);
    exchange.start();
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).toInt(), 0);
    QCOMPARE(finished.at(0).at(2).toString(), QStringLiteral("контроллер отказал в подключении"));
    QVERIFY(userWords(finished.at(0).at(2).toString()));
}

void tst_ControlExchange::abortEndsQuietly()
{
    RawController controller(staying({}));
    ControlExchange exchange(QStringLiteral("127.0.0.1"), Authorization, "CMD=DFL", IdleMs, TotalMs, nullptr,
                             controller.port());
    QSignalSpy finished(&exchange, &ControlExchange::finished);
    exchange.start();
    QTRY_VERIFY(controller.requestComplete());
    exchange.abort();
    QTest::qWait(IdleMs + 200);
    QCOMPARE(finished.size(), 0);
}

QTEST_GUILESS_MAIN(tst_ControlExchange)
#include "tst_controlexchange.moc"
