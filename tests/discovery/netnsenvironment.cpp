/*
 * Builds a private network for a test process through a shell script, moves the process into one
 * half of it, and runs the Python device simulator as a child in the other half. enter() comes
 * first and leaves its result in three file-level variables, which the remaining namespace
 * functions and the exit handler read. NetDevicePeer then talks to the simulator by lines of JSON:
 * commands go to its standard input, and its output is parsed into a growing list of events. The
 * waiting methods poll that list while they keep the Qt event loop turning, so objects under test
 * in the same thread go on working meanwhile.
 */
#include "netnsenvironment.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QTest>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
bool g_available = false;
// This text stands until enter() runs, so a test whose main() never called it still has a reason
// to show when it skips.
QString g_reason = QStringLiteral("network namespaces were not set up");
QByteArray g_prefix;

QByteArray script()
{
    return QByteArray(FIXTURES_DIR) + "/netns.sh";
}

// Runs at process exit, registered by enter() only once the script has succeeded.
void tearDown()
{
    if (g_prefix.isEmpty())
        return;
    const QByteArray command = "bash " + script() + " down " + g_prefix + " >/dev/null 2>&1";
    if (std::system(command.constData()) != 0)
        fprintf(stderr, "netns: removing %s failed\n", g_prefix.constData());
}
} // namespace

namespace NetnsEnvironment {

bool enter()
{
    // The process id keeps test programs running side by side apart: process 4321 gets the prefix
    // "qv4321" and the namespaces "qv4321a" and "qv4321b".
    g_prefix = "qv" + QByteArray::number(qint64(getpid()));
    const QByteArray errFile = "/tmp/" + g_prefix + ".err";
    // std::system() returns only a status, so the script's error text goes through a file to
    // become the reason.
    const QByteArray command = "bash " + script() + " up " + g_prefix + " 2>" + errFile;
    const int rc = std::system(command.constData());
    if (rc != 0) {
        QFile err(QString::fromLocal8Bit(errFile));
        err.open(QIODevice::ReadOnly);
        g_reason = QStringLiteral("network namespaces unavailable: %1")
                       .arg(QString::fromLocal8Bit(err.readAll()).trimmed());
        err.remove();
        g_prefix.clear();
        return false;
    }
    QFile::remove(QString::fromLocal8Bit(errFile));
    // Registered before the attempt to enter, so the namespaces are removed even if that attempt
    // fails.
    std::atexit(tearDown);

    const QByteArray path = "/var/run/netns/" + g_prefix + "a";
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    // setns() moves only the calling thread; threads started later inherit its namespace. That is
    // why this has to happen before Qt or anything else starts one.
    if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
        g_reason = QStringLiteral("cannot enter %1: %2").arg(QString::fromLocal8Bit(path),
                                                             QString::fromLocal8Bit(strerror(errno)));
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    ::close(fd);
    g_available = true;
    g_reason.clear();
    return true;
}

bool available()
{
    return g_available;
}

QString reason()
{
    return g_reason;
}

QString localAddress()
{
    return QStringLiteral("10.231.0.1");
}

QStringList peerAddresses()
{
    return { QStringLiteral("10.231.0.2"), QStringLiteral("10.231.0.3") };
}

QString peerNamespace()
{
    return QString::fromLatin1(g_prefix) + QLatin1Char('b');
}

} // namespace NetnsEnvironment

NetDevicePeer::NetDevicePeer(QObject *parent) : QObject(parent)
{
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &NetDevicePeer::readLines);
    connect(&m_process, &QProcess::readyReadStandardError, this,
            [this] { m_stderr += QString::fromUtf8(m_process.readAllStandardError()); });
}

NetDevicePeer::~NetDevicePeer()
{
    stop();
}

// Fails if the process doesn't start in 5 seconds, ends without either line, or stays silent for
// 10 seconds. Without namespaces the simulator runs directly, in the caller's own network.
bool NetDevicePeer::start(const QStringList &args, bool inPeerNamespace)
{
    const QString python = QStringLiteral("/usr/bin/python3");
    const QString device = QStringLiteral(FIXTURES_DIR "/netdevice.py");
    if (inPeerNamespace && NetnsEnvironment::available()) {
        m_process.start(QStringLiteral("ip"), QStringList{ QStringLiteral("netns"), QStringLiteral("exec"),
                                                           NetnsEnvironment::peerNamespace(), python, device }
                                                  + args);
    } else {
        m_process.start(python, QStringList{ device } + args);
    }
    if (!m_process.waitForStarted(5000))
        return false;
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        // Checked before the process state, so a short run that printed "done" and has already
        // exited counts as a success.
        if (!events(QStringLiteral("ready")).isEmpty() || !events(QStringLiteral("done")).isEmpty())
            return true;
        if (m_process.state() == QProcess::NotRunning)
            return false;
        m_process.waitForReadyRead(50);
        QCoreApplication::processEvents();
    }
    return false;
}

// The count covers events since the simulator started, not since this call: asking for 4 when 4
// are already collected returns at once.
bool NetDevicePeer::waitForEvent(const QString &event, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (events(event).size() < count) {
        if (deadline.hasExpired())
            return false;
        QTest::qWait(10);
    }
    return true;
}

QList<QJsonObject> NetDevicePeer::events(const QString &event) const
{
    QList<QJsonObject> result;
    for (const QJsonObject &e : m_events) {
        if (e.value(QLatin1String("event")).toString() == event)
            result.append(e);
    }
    return result;
}

QJsonObject NetDevicePeer::command(const QJsonObject &command, int timeoutMs)
{
    // Events are only ever appended, so anything from this index on arrived after the command. The
    // first of those with an "ok" key is taken as the reply; other events in between are passed
    // over but stay in the list.
    const int seen = int(m_events.size());
    m_process.write(QJsonDocument(command).toJson(QJsonDocument::Compact) + '\n');
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        for (int i = seen; i < m_events.size(); ++i) {
            if (m_events.at(i).contains(QLatin1String("ok")))
                return m_events.at(i);
        }
        QTest::qWait(10);
    }
    return { { QStringLiteral("ok"), false }, { QStringLiteral("error"), QStringLiteral("no answer") } };
}

void NetDevicePeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // End of input comes first, with two seconds to finish, and the kill is the fallback.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(2000)) {
        m_process.kill();
        m_process.waitForFinished(2000);
    }
}

void NetDevicePeer::readLines()
{
    // Output arrives in pieces that needn't end at a line break. The unfinished tail stays in
    // m_pending until the rest comes; lines that aren't a JSON object are dropped.
    m_pending += m_process.readAllStandardOutput();
    int newline;
    while ((newline = m_pending.indexOf('\n')) >= 0) {
        const QByteArray line = m_pending.left(newline);
        m_pending.remove(0, newline + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_events.append(doc.object());
    }
}
