#pragma once

#include "simdevice.h"

#include <QObject>
#include <QVariantList>

// The simulated controller of the HVAC suites (tests/fixtures/simdevice.py on a loopback
// address, Modbus TCP port 502), offered to the tests as the context object SIM.
class SimController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString address READ address CONSTANT)
public:
    explicit SimController(const QString &address, QObject *parent = nullptr);

    QString address() const { return m_address; }

    Q_INVOKABLE bool start();
    Q_INVOKABLE bool setHolding(int address, const QVariantList &values);
    Q_INVOKABLE bool setCoils(int address, const QVariantList &values);
    Q_INVOKABLE QVariantList holding(int address, int count);
    // The next request(s) fail; see the fixture's fault kinds.
    Q_INVOKABLE bool fault(const QVariantMap &fault);
    Q_INVOKABLE bool clear();
    // The write requests received, oldest first: {function, address, values}; a coil
    // written on is 1.
    Q_INVOKABLE QVariantList writes();
    // Function codes of every request received, oldest first.
    Q_INVOKABLE QVariantList functions();

private:
    bool setTable(const QString &table, int address, const QVariantList &values);

    SimDevice m_device;
    QString m_address;
    bool m_started = false;
};
