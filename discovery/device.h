#pragma once

#include <QObject>

// The device object of the DUI pages (context property DEVICE, QML type CloudDevice).
class Device : public QObject
{
    Q_OBJECT
public:
    enum HMIState {
        InitializationRequired = 0,
        RepairedRequired = 1,
        ConnectTimeout = 2,
        Connecting = 3,
        Loading = 4,
        ReadyButEmpty = 5,
        Ready = 6,
    };
    Q_ENUM(HMIState)

    enum PairedState {
        Undetermited = -1,
        Paired = 0,
        Unpaired = 1,
    };
    Q_ENUM(PairedState)

    explicit Device(const QString &uid = QString(), QObject *parent = nullptr)
        : QObject(parent), m_uid(uid)
    {
    }

    QString uid() const { return m_uid; }

private:
    QString m_uid;
};
