#pragma once

#include "modbustransport.h"

class Devices;

// The transport of the "dui" sources of the device objects: the Modbus transport, with the
// program identity answered here and the DUI description "/dui.json" served from the
// process's own device registry.
class VFTransport : public ModbusTransport
{
    Q_OBJECT

public:
    explicit VFTransport(QObject *parent = nullptr);

    // Makes every data source able to make this transport for its "dui" sources.
    static void installMaker();

    void sync(const QStringList &names, bool toDevice) override;
    void loadFile(const QJsonObject &source, LoadFileFuture *future) override;
};

// The registry the DUI transports ask for device "1": made on first use, kept for the run.
Devices *devicesInstance();
