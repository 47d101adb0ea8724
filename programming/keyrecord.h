#pragma once

#include <QJsonObject>
#include <QString>

// One personalization key, as a key file and the key container hold it.
struct KeyRecord
{
    int version = 0;
    QString descript;
    quint64 id = 0;
    quint64 key = 0;
    QString name;
    bool lock = false;

    // Identifiers and keys are hexadecimal text; text that is no number reads as 0.
    static KeyRecord fromJson(const QJsonObject &object);
    QJsonObject toJson() const;

    static quint64 hexValue(const QJsonValue &value);
};
