#include "vftransport.h"

#include "datasource.h"
#include "device.h"
#include "devices.h"
#include "loadfilefuture.h"

#include <QJsonArray>

VFTransport::VFTransport(QObject *parent) : ModbusTransport(parent) { }

void VFTransport::installMaker()
{
    DataSource::setDuiTransportFactory([](DataSource *source) -> Transport * { return new VFTransport(source); });
}

void VFTransport::sync(const QStringList &names, bool toDevice)
{
    // The identity is answered here: every program counts as the one DUI program.
    if (names.size() == 1 && names.first() == QLatin1String("GUIDSWVer") && dataSource()) {
        if (Variable *variable = dataSource()->variable(names.first())) {
            QJsonArray identity;
            for (int i = 0; i < 19; ++i)
                identity.append(0);
            identity.append(1);
            variable->setValue(identity.toVariantList());
            variable->setValid(true);
        }
    }
    ModbusTransport::sync(names, toDevice);
}

void VFTransport::loadFile(const QJsonObject &source, LoadFileFuture *future)
{
    const QString path = source.value(QLatin1String("dui")).toObject().value(QLatin1String("path")).toString();
    if (path == QLatin1String("/dui.json")) {
        const QByteArray description = devicesInstance()->getReference(QStringLiteral("1"))->duiFile();
        if (!description.isEmpty())
            future->setData(description);
    } else {
        // No other device file is served here; saying so lets the device fall back to HTTP
        // rather than take an empty file for the device's own.
        future->setErrorString(tr("Транспорт не читает файл %1").arg(path));
    }
    future->setComplete();
}

Devices *devicesInstance()
{
    static Devices *instance = new Devices;
    return instance;
}
