#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

// Personalization key store (context property PERSON).
class Personalization : public QObject
{
    Q_OBJECT
public:
    explicit Personalization(QObject *parent = nullptr) : QObject(parent) { }

    // Key id -> key of every installed key; the step machine answers a controller's
    // challenge with the key of the id it reports.
    QMap<quint64, quint64> getLockKeys() { return {}; }
    // {id, key} of the lock key ({0, 0} when none); its name goes to `name`.
    QPair<quint64, quint64> getLockKeys(QString &name)
    {
        Q_UNUSED(name);
        return { 0, 0 };
    }
};
