/*
 * Gives pages a QObject through which they look up devices, read model metadata, and start a smart
 * config run or a network search. The calls that start work return nothing, so pages follow
 * progress and results through three properties, each with its own change signal. The search steps
 * are private slots, one for UDP and one for TCP, and both carry the timeout, the clear flag and a
 * position.
 */
#pragma once

#include <QGeoPositionInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QObject>

class Device;
class QGeoPositionInfoSource;
class QTcpSocket;
class QUdpSocket;

// The registry of network devices for the DUI side: one device object per uid and tag,
// filled from found-device references, the catalogue of models, and the network search.
class Devices : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QJsonArray searchResult READ searchResult NOTIFY searchResultChanged)
    Q_PROPERTY(bool inSearch READ inSearch NOTIFY inSearchChanged)
    Q_PROPERTY(QJsonObject smartConfigState READ smartConfigState WRITE setSmartConfigState
                       NOTIFY smartConfigStateChanged)

public:
    static constexpr quint16 DiscoveryPort = 50200;
    static constexpr quint16 ModbusPort = 502;

    explicit Devices(QObject *parent = nullptr);

    QJsonArray searchResult() const { return m_searchResult; }
    bool inSearch() const { return m_inSearch; }
    QJsonObject smartConfigState() const { return m_smartConfigState; }
    void setSmartConfigState(const QJsonObject &state);

    // The pointer starts out null, so check it before use.
    QGeoPositionInfoSource *positionSource() const { return m_positionSource; }

    Q_INVOKABLE Device *getReference(const QString &uid, const QString &tag = QString());
    Q_INVOKABLE Device *getReference(const QJsonObject &object, const QString &tag = QString());
    Q_INVOKABLE void updateReferencesConfig(const QString &uid, const QJsonObject &configs);
    Q_INVOKABLE void freeReferences();

    Q_INVOKABLE QJsonObject meta(const QString &code) const;
    Q_INVOKABLE QJsonArray metaModel() const;

    Q_INVOKABLE void smartConfig(const QString &apSSID, const QString &apBSSID, const QString &apPassword);
    Q_INVOKABLE void cancelSmartConfig();

    // With its defaults, search() is the same as search(5000, true, QString()).
    Q_INVOKABLE void search(int timeout = 5000, bool clear = true, const QString &ip = QString());

Q_SIGNALS:
    void searchResultChanged();
    void inSearchChanged();
    void smartConfigStateChanged();

private Q_SLOTS:
    void searchByUDP(int timeout, bool clear, const QGeoPositionInfo &update);
    void searchByTCP(int timeout, bool clear, const QHostAddress &host, const QGeoPositionInfo &update);

private:
    // Private, as is setSearchResult, so pages can read the search state but not set it;
    // smartConfigState is the one property they can write.
    void setInSearch(bool inSearch);
    void setSearchResult(const QJsonArray &result);
    void readAnswers(QUdpSocket *socket, const QGeoPositionInfo &position);

    QJsonArray m_searchResult;
    bool m_inSearch = false;
    QJsonObject m_smartConfigState;
    // The pointers are raw: removing an entry does not delete its device, and deleting a device
    // leaves a dangling entry unless it is removed too.
    QMap<QString, QMap<QString, Device *>> m_references;
    QGeoPositionInfoSource *m_positionSource = nullptr;
};
