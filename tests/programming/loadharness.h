/*
 * Runs one load, records the signals it sends, and builds the targets and transcripts the tests
 * compare. A test makes a LoadRun, calls startLoad on its loader with a map from ethernet() or
 * serial(), waits in finish(), then looks at the recorded ends, errors and messages. A device's
 * requests go through pdus(), and withCode() picks among the result.
 */
#pragma once

#include "loadproject.h"
#include "projectgen.h"
#include "qmodbusresponse.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

// One load through LOADER and what it reported.
class LoadRun
{
public:
    // A key store, where the load answers a personalised controller or locks one.
    explicit LoadRun(Personalization *person = nullptr)
        : loader(person), messages(&loader, &LoadProject::onMessage), ends(&loader, &LoadProject::onEndLoad),
          errors(&loader, &LoadProject::onError)
    {
        // As start-up does before any client exists.
        for (int code : { 0x45, 0x47, 0x64 })
            QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    }

    // Waits for the first end or error; false when none came in time.
    bool finish(int timeoutMs = 20000)
    {
        // The spies keep what they have recorded, so after a second load through the same object
        // this would return at once: one LoadRun serves one load.
        return QTest::qWaitFor([this] { return !ends.isEmpty() || !errors.isEmpty(); }, timeoutMs);
    }

    QStringList texts() const
    {
        QStringList list;
        for (const QList<QVariant> &message : messages)
            list.append(message.at(0).toString());
        return list;
    }

    QString endText() const { return ends.isEmpty() ? QString() : ends.at(0).at(0).toString(); }
    QVariantMap error() const { return errors.isEmpty() ? QVariantMap() : errors.at(0).at(0).toMap(); }

    // Declared before the spies: members are built in this order and destroyed in reverse, so each
    // spy connects to a live loader and goes before it does.
    LoadProject loader;
    QSignalSpy messages;
    QSignalSpy ends;
    QSignalSpy errors;
};

namespace LoadTest {

inline QVariantMap ethernet(const QString &devIP, const QString &uid = QStringLiteral("u1"),
                            const QVariantMap &settings = {})
{
    return { { QStringLiteral("connection"), QVariantMap { { QStringLiteral("protocol"), QStringLiteral("Ethernet") },
                                                           { QStringLiteral("devIP"), devIP } } },
             { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("uid"), uid } } },
             { QStringLiteral("settings"), settings } };
}

inline QVariantMap serial(const QString &port, int addr, const QString &uid = QStringLiteral("u1"))
{
    return { { QStringLiteral("connection"), QVariantMap { { QStringLiteral("protocol"), QStringLiteral("RS485") },
                                                           { QStringLiteral("port"), port },
                                                           { QStringLiteral("addr"), addr },
                                                           { QStringLiteral("baudrate"), 19200 },
                                                           { QStringLiteral("parity"), 0 } } },
             { QStringLiteral("parameters"), QVariantMap { { QStringLiteral("uid"), uid } } } };
}

inline QByteArray pattern(int size)
{
    // 7 is odd, so the values repeat only after 256 bytes: 1, 8, 15 and on, with byte 37 wrapping
    // from 260 to 4.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + 1) & 0xFF);
    return bytes;
}

// The PDUs of the transcript, function code first.
inline QList<QByteArray> pdus(const QList<QByteArray> &adus, bool tcp = true)
{
    // TCP puts 7 bytes before the PDU (transaction, protocol, length, unit). RTU puts one address
    // byte before it and two CRC bytes after it, so 8 bytes on the line leave 5.
    QList<QByteArray> list;
    for (const QByteArray &adu : adus)
        list.append(tcp ? adu.mid(7) : adu.mid(1, adu.size() - 3));
    return list;
}

inline QList<QByteArray> withCode(const QList<QByteArray> &pdus, quint8 code)
{
    QList<QByteArray> list;
    for (const QByteArray &pdu : pdus) {
        if (!pdu.isEmpty() && quint8(pdu.at(0)) == code)
            list.append(pdu);
    }
    return list;
}

} // namespace LoadTest
