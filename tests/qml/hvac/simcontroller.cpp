/*
 * Passes the tests' QML calls on to the simulated device, converting between QVariant lists and
 * the integers it takes. The setters and holding() work on its tables, while writes() and
 * functions() decode the raw request frames it has recorded.
 */
#include "simcontroller.h"

#include <QJsonObject>

SimController::SimController(const QString &address, QObject *parent)
    : QObject(parent), m_address(address)
{
}

bool SimController::start()
{
    // After a successful start, further calls return true at once; a failed one leaves the flag
    // false, so the next call tries again.
    if (!m_started)
        m_started = m_device.startTcp(m_address, { QStringLiteral("--any-unit") }, 502);
    return m_started;
}

bool SimController::setHolding(int address, const QVariantList &values)
{
    return setTable(QStringLiteral("holding"), address, values);
}

bool SimController::setCoils(int address, const QVariantList &values)
{
    return setTable(QStringLiteral("coils"), address, values);
}

bool SimController::setTable(const QString &table, int address, const QVariantList &values)
{
    QList<int> words;
    // A value that does not convert becomes 0; true becomes 1, which suits coils.
    for (const QVariant &value : values)
        words.append(value.toInt());
    return m_device.setTable(table, address, words);
}

QVariantList SimController::holding(int address, int count)
{
    QVariantList values;
    for (int value : m_device.table(QStringLiteral("holding"), address, count))
        values.append(value);
    return values;
}

bool SimController::fault(const QVariantMap &fault)
{
    return m_device.fault(QJsonObject::fromVariantMap(fault));
}

bool SimController::clear()
{
    return m_device.clear();
}

// Modbus TCP: 7 bytes of MBAP, then the PDU.
QVariantList SimController::writes()
{
    QVariantList list;
    for (const QByteArray &adu : m_device.requests()) {
        // The shortest write decoded below is 7 + 5 = 12 bytes, so byte(11) stays in range.
        if (adu.size() < 12)
            continue;
        // Without the cast, 0xFF would read as -1 where char is signed.
        const auto byte = [&adu](int i) { return int(quint8(adu.at(i))); };
        const int function = byte(7);
        const int address = byte(8) << 8 | byte(9);
        QVariantList values;
        if (function == 0x05) {
            values.append(byte(10) == 0xFF ? 1 : 0);
        } else if (function == 0x06) {
            values.append(byte(10) << 8 | byte(11));
        } else if (function == 0x10) {
            const int count = byte(10) << 8 | byte(11);
            // Register data starts at 13, after the byte count at 12. Two registers need 17 bytes;
            // a shorter frame yields only its whole words.
            for (int i = 0; i < count && 13 + 2 * i + 1 < adu.size(); ++i)
                values.append(byte(13 + 2 * i) << 8 | byte(14 + 2 * i));
        } else {
            continue;
        }
        list.append(QVariantMap{ { QStringLiteral("function"), function },
                                 { QStringLiteral("address"), address },
                                 { QStringLiteral("values"), values } });
    }
    return list;
}

QVariantList SimController::functions()
{
    QVariantList list;
    for (const QByteArray &adu : m_device.requests()) {
        if (adu.size() > 7)
            list.append(int(quint8(adu.at(7))));
    }
    return list;
}
