#pragma once

#include "simdevice.h"

#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantList>

// The simulated device as the page tests drive it: on a pty of its own.
class SimHandle : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ptyPath READ ptyPath NOTIFY started)

public:
    using QObject::QObject;

    QString ptyPath() const { return m_device ? m_device->ptyPath() : QString(); }

    // `arguments` go to the device as they are, e.g. {"--unit", "7"}.
    Q_INVOKABLE bool start(const QStringList &arguments = {})
    {
        delete m_device;
        m_device = new SimDevice(this);
        const bool ok = m_device->startPty(QString(), arguments);
        Q_EMIT started();
        return ok;
    }
    Q_INVOKABLE void stop()
    {
        delete m_device;
        m_device = nullptr;
    }
    // Every request ADU so far, as hex.
    Q_INVOKABLE QStringList requests() const
    {
        QStringList hex;
        for (const QByteArray &adu : m_device->requests())
            hex << QString::fromLatin1(adu.toHex());
        return hex;
    }
    Q_INVOKABLE bool clear() { return m_device->clear(); }
    // One control command of the device (tests/fixtures/README.md), e.g. a fault, its reply.
    Q_INVOKABLE QVariantMap command(const QVariantMap &command)
    {
        return m_device->command(QJsonObject::fromVariantMap(command)).toVariantMap();
    }
    // Runs the commands of a fixture file under tests/fixtures, e.g. "modules/selvo.json".
    Q_INVOKABLE bool play(const QString &fixture) { return m_device && m_device->play(fixture); }
    // Queues a fault for the next matching request(s): the device's "fault" command.
    Q_INVOKABLE bool fault(const QVariantMap &fault) { return m_device->fault(QJsonObject::fromVariantMap(fault)); }
    Q_INVOKABLE QVariantList holding(int address, int count) const
    {
        QVariantList values;
        for (int v : m_device->table(QStringLiteral("holding"), address, count))
            values << v;
        return values;
    }
    Q_INVOKABLE bool setHolding(int address, const QVariantList &values)
    {
        QList<int> list;
        for (const QVariant &v : values)
            list << v.toInt();
        return m_device->setTable(QStringLiteral("holding"), address, list);
    }
    // Writes the block memory of the devices' own functions, one word per register.
    Q_INVOKABLE bool setBlock(int address, const QVariantList &words)
    {
        QByteArray bytes;
        for (const QVariant &word : words)
            bytes.append(char(word.toInt() >> 8)).append(char(word.toInt() & 0xFF));
        return m_device->setBlock(address, bytes);
    }
    // The block memory of the devices' own functions, one word per register.
    Q_INVOKABLE QVariantList block(int address, int count) const
    {
        const QJsonObject reply = m_device->command({ { QStringLiteral("cmd"), QStringLiteral("block") },
                                                      { QStringLiteral("address"), address },
                                                      { QStringLiteral("count"), count } });
        const QByteArray bytes = QByteArray::fromHex(reply.value(QStringLiteral("hex")).toString().toLatin1());
        QVariantList words;
        for (int i = 0; i + 1 < bytes.size(); i += 2)
            words << ((quint8(bytes.at(i)) << 8) | quint8(bytes.at(i + 1)));
        return words;
    }

Q_SIGNALS:
    void started();

protected:
    SimDevice *m_device = nullptr;
};
