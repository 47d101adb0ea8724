#pragma once

#include "datasource.h"
#include "modbustransport.h"
#include "peerprocess.h"
#include "qmodbusresponse.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

// A data source whose variables are served by the Modbus transport, and the waits and
// views of the device's transcript that the transport suites share.
class TransportHarness
{
public:
    TransportHarness() : ends(&source, &DataSource::syncEnd) { }

    // Loads the variables and points the "modbus" transport at a TCP device (or, with
    // an empty host, leaves it to the caller to name a serial port).
    bool load(const QJsonArray &variables, const QString &host = QString())
    {
        if (!source.loadFromObj(QVariantMap { { QStringLiteral("data"), variables.toVariantList() } }))
            return false;
        transport = qobject_cast<ModbusTransport *>(source.transport(QStringLiteral("modbus")));
        if (transport && !host.isEmpty())
            transport->setDevIP(host);
        return transport != nullptr;
    }

    Variable *variable(const QString &name) const { return source.variable(name); }

    // The ok of the next syncEnd not looked at yet; false in *arrived when none came in time.
    bool nextEnd(bool *arrived, int timeoutMs = 10000)
    {
        *arrived = QTest::qWaitFor([this] { return ends.count() > m_seen; }, timeoutMs);
        return *arrived && ends.at(m_seen++).at(0).toBool();
    }

    // Writes the variable, spoils its value here and reads it back; false when either
    // synchronisation failed or did not end.
    bool writeAndReadBack(const QString &name)
    {
        bool arrived = false;
        source.syncTo(QStringLiteral("modbus"), name);
        if (!nextEnd(&arrived))
            return false;
        variable(name)->setValue(0);
        source.syncFrom(QStringLiteral("modbus"), name);
        return nextEnd(&arrived);
    }

    // Every syncEnd so far has been looked at.
    bool noEndPending() const { return ends.count() == m_seen; }

    DataSource source;
    QSignalSpy ends;
    ModbusTransport *transport = nullptr;

private:
    int m_seen = 0;
};

// Waits for the next end of a synchronisation and checks its outcome.
#define QUORVEL_COMPARE_END(harness, expected)                                                     \
    do {                                                                                           \
        bool arrived_ = false;                                                                     \
        const bool ok_ = (harness).nextEnd(&arrived_);                                             \
        QVERIFY2(arrived_, "no syncEnd");                                                          \
        QCOMPARE(ok_, expected);                                                                   \
    } while (false)

namespace TransportTest {

// One variable description with a Modbus source.
inline QJsonObject variable(const QString &name, const QString &type, int registerAddress,
                            const QJsonObject &modbus = {}, const QJsonValue &value = QJsonValue::Undefined)
{
    QJsonObject source = modbus;
    source.insert(QStringLiteral("register"), registerAddress);
    if (!source.contains(QStringLiteral("address")))
        source.insert(QStringLiteral("address"), 1);
    QJsonObject description { { QStringLiteral("name"), name },
                              { QStringLiteral("type"), type },
                              { QStringLiteral("source"), QJsonObject { { QStringLiteral("modbus"), source } } } };
    if (!value.isUndefined())
        description.insert(QStringLiteral("value"), value);
    return description;
}

// Unit and PDU of each request in hex, without the MBAP header or the CRC.
inline QStringList frames(const QList<QByteArray> &adus, bool tcp = true)
{
    QStringList list;
    for (const QByteArray &adu : adus)
        list.append(QString::fromLatin1((tcp ? adu.mid(6) : adu.chopped(2)).toHex()));
    return list;
}

// As the program does before any client exists.
inline void registerControllerFunctions()
{
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
}

// The login answer as Python's hashlib makes it, independently of the program; empty when
// Python could not tell.
inline QByteArray pythonLoginDigest(quint32 password, quint32 challenge,
                                    const QString &user = QStringLiteral("admin"))
{
    QProcess python;
    python.start(PeerProcess::python(),
                 { QStringLiteral("-c"),
                   QStringLiteral("import hashlib, struct, sys\n"
                                  "c, p, u = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]\n"
                                  "print(hashlib.md5(struct.pack('<II', c, p) + u.encode()).hexdigest())"),
                   QString::number(challenge), QString::number(password), user });
    if (!python.waitForFinished(10000) || python.exitCode() != 0)
        return QByteArray();
    return QByteArray::fromHex(python.readAllStandardOutput().trimmed());
}

} // namespace TransportTest
