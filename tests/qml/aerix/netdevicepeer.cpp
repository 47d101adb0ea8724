/*
 * Runs a Python script as a child process and turns the JSON lines on its standard output into a
 * list of events. readLines() alone fills that list; start() and requests() call it before they
 * look for their kind of event. Each start() ends the previous process and drops its events first.
 */
#include "netdevicepeer.h"

#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QJsonObject>

NetDevicePeer::NetDevicePeer(QObject *parent)
    : QObject(parent)
{
    // The script's error output goes straight to the test's own stderr, so it cannot mix with the
    // JSON lines.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

NetDevicePeer::~NetDevicePeer()
{
    stop();
}

bool NetDevicePeer::start(const QString &ip, const QStringList &options)
{
    stop();
    m_events.clear();
    m_buffer.clear();
    QStringList args{QStringLiteral(FIXTURES_DIR "/netdevice.py"), QStringLiteral("serve"),
                     QStringLiteral("--ip"), ip, QStringLiteral("--no-udp"), QStringLiteral("--no-modbus")};
    args << options;
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(10000))
        return false;
    const QDeadlineTimer deadline(15000);
    while (!deadline.hasExpired()) {
        readLines();
        for (const QVariant &e : std::as_const(m_events)) {
            if (e.toMap().value(QStringLiteral("event")) == QLatin1String("ready"))
                return true;
        }
        // Returns false both on time-out and when the script ends early, so a script that dies is
        // not waited for until the deadline.
        if (!m_process.waitForReadyRead(int(deadline.remainingTime())))
            break;
    }
    return false;
}

void NetDevicePeer::stop()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Closing the script's standard input asks it to finish; it is killed if it is still running
    // after three seconds.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

QVariantList NetDevicePeer::requests()
{
    readLines();
    QVariantList out;
    for (const QVariant &e : std::as_const(m_events)) {
        QVariantMap map = e.toMap();
        if (map.value(QStringLiteral("event")) != QLatin1String("http"))
            continue;
        const QByteArray body = QByteArray::fromHex(map.value(QStringLiteral("body")).toByteArray());
        map.insert(QStringLiteral("body"), QString::fromUtf8(body));
        // Counts the decoded bytes, which can differ from the text's length when the body is not
        // plain ASCII.
        map.insert(QStringLiteral("bodyBytes"), body.size());
        out << map;
    }
    return out;
}

void NetDevicePeer::readLines()
{
    m_buffer += m_process.readAllStandardOutput();
    int end;
    // Only complete lines are parsed. The start of a line stays in the buffer until a later read
    // brings its end.
    while ((end = m_buffer.indexOf('\n')) >= 0) {
        const QByteArray line = m_buffer.left(end);
        m_buffer.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(line);
        if (doc.isObject())
            m_events << doc.object().toVariantMap();
    }
}
