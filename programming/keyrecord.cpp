/*
 * Converts a key record to and from JSON, with the two 64-bit values as hexadecimal text, since a
 * JSON number cannot hold all of them exactly.
 */
#include "keyrecord.h"

#include <QJsonValue>

quint64 KeyRecord::hexValue(const QJsonValue &value)
{
    // The string "10" reads as 16, but the JSON number 10 is no string and reads as 0.
    return value.toString().toULongLong(nullptr, 16);
}

KeyRecord KeyRecord::fromJson(const QJsonObject &object)
{
    KeyRecord record;
    // Without an id the other fields keep their defaults; only the lock is still read.
    if (object.contains(QLatin1String("id"))) {
        record.id = hexValue(object.value(QLatin1String("id")));
        record.key = hexValue(object.value(QLatin1String("key")));
        record.name = object.value(QLatin1String("name")).toString();
        record.descript = object.value(QLatin1String("descript")).toString();
        record.version = object.value(QLatin1String("version")).toInt();
    }
    record.lock = object.value(QLatin1String("lock")).toBool();
    return record;
}

QJsonObject KeyRecord::toJson() const
{
    return QJsonObject {
        { QStringLiteral("id"), QString::number(id, 16) },
        { QStringLiteral("key"), QString::number(key, 16) },
        { QStringLiteral("name"), name },
        { QStringLiteral("descript"), descript },
        { QStringLiteral("version"), version },
        { QStringLiteral("lock"), lock },
    };
}
