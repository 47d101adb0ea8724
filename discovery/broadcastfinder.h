#pragma once

#include <QAbstractSocket>
#include <QByteArray>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>

class QTimer;
class QUdpSocket;
class VPacket;

// Asks the WHOISHERE question on every local IPv4 network and reports each device
// that answers once. With needAnswer set it also answers other computers' questions.
class BroadcastFinder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool needAnswer READ needAnswer WRITE setNeedAnswer)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName)
    Q_PROPERTY(uint deviceID READ deviceID WRITE setDeviceID)

public:
    static constexpr quint16 Port = 50200;
    static constexpr int DefaultTimeout = 2000;
    static constexpr int DatagramCapacity = 256;
    static constexpr int NameCapacity = 40;
    static constexpr int MaxDeviceNameLength = 32;

    BroadcastFinder(QString deviceName, uint deviceID, QObject *parent = nullptr);
    ~BroadcastFinder() override;

    bool needAnswer() const { return m_needAnswer; }
    void setNeedAnswer(bool needAnswer) { m_needAnswer = needAnswer; }
    QString deviceName() const { return QString::fromLatin1(m_deviceName); }
    void setDeviceName(const QString &deviceName);
    uint deviceID() const { return m_deviceID; }
    void setDeviceID(uint deviceID) { m_deviceID = deviceID; }

    // Seam for tests: the pause between the four requests of a search.
    void setRepeatInterval(int ms) { m_repeatInterval = ms; }
    int repeatInterval() const { return m_repeatInterval; }

Q_SIGNALS:
    void founded(QHostAddress address, quint16 port, QByteArray deviceName, quint32 deviceID);
    void findTimeout();
    void error(QString err);

public Q_SLOTS:
    bool find(uint timeout);
    bool find() { return find(DefaultTimeout); }
    void error(QAbstractSocket::SocketError err);
    void slotfindTimeout();

protected Q_SLOTS:
    bool sendDatagrame();

private Q_SLOTS:
    void processPendingDatagrams();
    void repeat();

private:
    struct Found {
        QHostAddress address;
        quint16 port;
        QByteArray name;
        quint32 id;
    };

    void answerRequest(const QHostAddress &sender, quint16 senderPort, char *buffer);
    void takeResponse(const QHostAddress &sender, quint16 senderPort, VPacket &packet);

    bool m_needAnswer = false;
    QByteArray m_deviceName;
    uint m_deviceID = 0;
    QUdpSocket *m_socket = nullptr;
    QTimer *m_repeatTimer = nullptr;
    QTimer *m_endTimer = nullptr;
    int m_repeatsLeft = 0;
    int m_repeatInterval = 1000;
    // On the steady clock: one the user or a time service sets must not shorten the search
    // or let answers in after it.
    QDeadlineTimer m_searchDeadline { 0 };
    QList<Found> m_foundDevices;
};
