#pragma once

#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QVariantList>

// netdevice.py serving HTTP on one address, as the page's controller (context property
// NETDEV). Its JSON lines are kept as events.
class NetDevicePeer : public QObject
{
    Q_OBJECT
public:
    explicit NetDevicePeer(QObject *parent = nullptr);
    ~NetDevicePeer() override;

    // Starts `serve --ip ip --no-udp --no-modbus` with the extra options; true once it is ready.
    Q_INVOKABLE bool start(const QString &ip, const QStringList &options = {});
    Q_INVOKABLE void stop();
    // The "http" events so far, bodies decoded from hex into text.
    Q_INVOKABLE QVariantList requests();

private:
    void readLines();

    QProcess m_process;
    QByteArray m_buffer;
    QVariantList m_events;
};
