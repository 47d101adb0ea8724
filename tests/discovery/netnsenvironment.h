#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>

// A test process of its own network: enter() makes two namespaces joined by a
// veth pair (tests/fixtures/netns.sh) and moves the process into the first one,
// before any thread exists. Peers run in the second one. Where namespaces cannot
// be made, available() is false and reason() says why; such tests skip.
namespace NetnsEnvironment {

bool enter();
bool available();
QString reason();

// The test's own address, and the peers' addresses, inside the namespaces.
QString localAddress();
QStringList peerAddresses();
QString peerNamespace();

} // namespace NetnsEnvironment

// The simulated network device (tests/fixtures/netdevice.py), run in the peer
// namespace; its JSON lines are collected as events.
class NetDevicePeer : public QObject
{
    Q_OBJECT
public:
    explicit NetDevicePeer(QObject *parent = nullptr);
    ~NetDevicePeer() override;

    // Starts "netdevice.py <args>" and waits for its "ready" (or "done") line.
    bool start(const QStringList &args, bool inPeerNamespace = true);
    bool waitForEvent(const QString &event, int count = 1, int timeoutMs = 5000);
    QList<QJsonObject> events(const QString &event) const;
    // A command of simdevice.py on the device's control channel, and its reply.
    QJsonObject command(const QJsonObject &command, int timeoutMs = 5000);
    void stop();
    QString diagnostics() const { return m_stderr; }

private:
    void readLines();

    QProcess m_process;
    QByteArray m_pending;
    QList<QJsonObject> m_events;
    QString m_stderr;
};

// A main() that enters the namespaces before the application exists.
#define QUORVEL_NETNS_TEST_MAIN(TestObject)                                                        \
    int main(int argc, char *argv[])                                                               \
    {                                                                                              \
        NetnsEnvironment::enter();                                                                 \
        QCoreApplication app(argc, argv);                                                          \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
