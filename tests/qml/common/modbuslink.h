#pragma once

#include "datasource.h"
#include "modbustransport.h"
#include "qmodbusresponse.h"
#include "registerrecorder.h"
#include "simhandle.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

// Chooses DATA's Modbus link for the next description, and runs the simulated device
// behind the real one on a pty of its own.
class ModbusLink : public SimHandle
{
    Q_OBJECT

public:
    ModbusLink(DataSource *data, RegisterRecorder *recorder, QObject *parent)
        : SimHandle(parent), m_data(data), m_recorder(recorder)
    {
    }

    Q_INVOKABLE void useRecorder() { m_recorder->install(m_data); }

    // Short time-outs, so that a silent device fails within the test's patience; a test
    // that holds an answer back for a while gives a longer one.
    Q_INVOKABLE void useModbus(int serialTimeoutMs = 150, int retries = 0)
    {
        // As start-up does before any client exists: the answers of the devices' own
        // functions have sizes of their own.
        for (int code : { 0x45, 0x47, 0x64 })
            QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
        m_data->setTransportFactory(QStringLiteral("modbus"), [serialTimeoutMs, retries](DataSource *source) -> Transport * {
            auto *transport = new ModbusTransport(source);
            transport->setLinkTiming(serialTimeoutMs, 300, retries);
            return transport;
        });
    }

    // A device already running stays: the tests start it once per case.
    Q_INVOKABLE bool start() { return m_device ? true : SimHandle::start(); }

    // A port name where nothing is plugged in until plugIn() puts the device's pty there.
    Q_INVOKABLE QString unpluggedPort() const { return m_ports.filePath(QStringLiteral("ttyQ9")); }
    Q_INVOKABLE bool plugIn() { return QFile::link(ptyPath(), unpluggedPort()); }
    Q_INVOKABLE void unplug() { QFile::remove(unpluggedPort()); }

    // Server addresses the device answers.
    Q_INVOKABLE bool setUnits(const QVariantList &units)
    {
        return m_device->command({ { QStringLiteral("cmd"), QStringLiteral("units") },
                                   { QStringLiteral("units"), QJsonArray::fromVariantList(units) } })
                .value(QStringLiteral("ok")).toBool();
    }

private:
    DataSource *m_data;
    RegisterRecorder *m_recorder;
    QTemporaryDir m_ports;
};
