#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

class QModbusClient;
class QModbusReply;
class QModbusRequest;

// Shared base of the port managers: identifies one device over an open Modbus
// client (Report Server ID, then the identification block) and reports the
// outcome as one found-device record.
class DeviceFinder : public QObject
{
    Q_OBJECT
public:
    // The keys of a failure in a reported record: the error code and its text.
    static inline const QString kError = QStringLiteral("error");
    static inline const QString kErrorDetail = QStringLiteral("errorDetail");

    explicit DeviceFinder(QObject *parent = nullptr);
    ~DeviceFinder() override;

    // Response time-out of a request on a serial line, with a device's answer time of
    // DefaultAnswerTimeMs unless given (QModbusRtuSerialClient::responseTimeout).
    static int serialResponseTimeout(int baudRate, int requestAduBytes, int answerAduBytes,
                                     int answerTimeMs = DefaultAnswerTimeMs);
    static constexpr int DefaultAnswerTimeMs = 100;

Q_SIGNALS:
    void foundDevice(QVariant result);
    void progressSearch(QVariant result);
    void onMBDevicePortParams(QVariant result);

protected:
    // Starts an identification; a null client means the finder's own. A client that
    // is not the finder's own is handed over and deleted when the identification ends.
    void mbReportServerId(QModbusClient *client, quint16 serverAddress, const QVariantMap &params);
    void mbReadIdentification(const QVariantMap &record, QModbusClient *client, quint16 serverAddress);
    void disconnectReceivers();

    // Takes the own client away, disconnects it and deletes it once control returns
    // to the event loop: its replies may be emitting right now.
    void releaseOwnClient();

    // On a serial client, sets the time-out for this request and its longest answer.
    void timeRequest(QModbusClient *client, const QModbusRequest &request, int answerAduBytes) const;

    QPointer<QModbusClient> client;
    // What a serial device is given to answer, beside the wire time (seam for tests).
    int serialAnswerTime = DefaultAnswerTimeMs;

private:
    // Sends one step on the given client or the own one; a refused send is
    // reported at once with `record`. Null when nothing was sent.
    QModbusReply *sendStep(QModbusClient *given, const QModbusRequest &request, int answerAduBytes,
                           quint16 serverAddress, const QVariantMap &record, QPointer<QModbusClient> *used);
    void serverIdReplied(QModbusReply *reply, QModbusClient *client, quint16 serverAddress,
                         const QVariantMap &params);
    void identificationReplied(QModbusReply *reply, QModbusClient *client, QVariantMap record);
    void releaseClient(QModbusClient *client);
};
