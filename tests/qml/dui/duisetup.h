#pragma once

#include "datasource.h"
#include "device.h"
#include "variable.h"

#include <QFile>
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QStringList>

// The log the recording transport writes, read by the page tests.
class TransportLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList lines READ lines NOTIFY linesChanged)
public:
    using QObject::QObject;
    QStringList *storage() { return &m_lines; }
    QStringList lines() const { return m_lines; }
    Q_INVOKABLE void clear() { m_lines.clear(); Q_EMIT linesChanged(); }
    Q_INVOKABLE int count(const QString &line) const { return int(m_lines.count(line)); }
    // The transport appends without a signal; the tests read through here.
    Q_INVOKABLE QStringList read() const { return m_lines; }
Q_SIGNALS:
    void linesChanged();
private:
    QStringList m_lines;
};

// The cloud group the host hands the pages: its id and the member's rights.
class GroupStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(int rights READ rights WRITE setRights NOTIFY rightsChanged)
    Q_PROPERTY(QString name READ name CONSTANT)
public:
    using QObject::QObject;
    int id() const { return -1; }
    QString name() const { return QStringLiteral("Навигация"); }
    int rights() const { return m_rights; }
    void setRights(int rights)
    {
        if (rights != m_rights) {
            m_rights = rights;
            Q_EMIT rightsChanged();
        }
    }
Q_SIGNALS:
    void rightsChanged();
private:
    int m_rights = 15;
};

// Drives the device as the host and the network would: a description, a state, a project.
class DeviceDriver : public QObject
{
    Q_OBJECT
public:
    explicit DeviceDriver(Device *device, QObject *parent = nullptr) : QObject(parent), m_device(device) { }

    Q_INVOKABLE bool load(const QString &fixture)
    {
        QFile file(QStringLiteral(DUI_FIXTURES_DIR "/") + fixture);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        m_device->setDUIProject(file.readAll());
        return true;
    }
    Q_INVOKABLE bool setState(int state)
    {
        return QMetaObject::invokeMethod(m_device, "setHmiState", Q_ARG(Device::HMIState, Device::HMIState(state)));
    }
    Q_INVOKABLE bool setProject(const QString &uid, int major, int minor)
    {
        return QMetaObject::invokeMethod(m_device, "setProject", Q_ARG(QString, uid), Q_ARG(int, major),
                                         Q_ARG(int, minor));
    }

    // A value as a device read delivers it: the value, then the read's own signal.
    Q_INVOKABLE bool arrive(const QString &name, const QVariant &value)
    {
        DataSource *source = m_device->dataSource();
        Variable *variable = source ? source->variable(name) : nullptr;
        if (!variable)
            return false;
        variable->setValue(value);
        Q_EMIT variable->valueChange(variable->value());
        return true;
    }

private:
    Device *m_device;
};

// What every renderer suite publishes over its data source: DATA, DEVICE on it, the
// device's driver and the group.
inline Device *publishDuiContext(QQmlEngine *engine, DataSource *data)
{
    auto *device = new Device(QString(), engine);
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("DATA"), data);
    // Shown to the engine before any description is handed over, or its triggers never run.
    context->setContextProperty(QStringLiteral("DEVICE"), device);
    engine->newQObject(device);
    device->setDataSource(data);
    context->setContextProperty(QStringLiteral("DeviceDriver"), new DeviceDriver(device, engine));
    context->setContextProperty(QStringLiteral("GROUP"), new GroupStandIn(engine));
    return device;
}
