#pragma once

#include "qmodbusdevice.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>
#include <optional>

class LineWatch;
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

    // Ends what runs: the identifications under way report nothing any more.
    void endRound() { ++m_round; }

    // The user's words for a failed serial port: which port, what the failure means for
    // him and what to do; the system's own words go to the log. With no `requestError` the
    // port would not open; with one, a request failed on the open port, and a failure that
    // is not the port's keeps the system's words, as does any failure of another kind of
    // client.
    static QString portFailureText(QModbusClient *client, const QString &systemText,
                                   std::optional<QModbusDevice::Error> requestError = std::nullopt);

    QPointer<QModbusClient> client;
    // What a serial device is given to answer, beside the wire time (seam for tests).
    int serialAnswerTime = DefaultAnswerTimeMs;

private:
    struct Identification;
    using Ident = std::shared_ptr<Identification>;

    // Sends one step on the given client or the own one; a refused send is
    // reported at once with `record`. Null when nothing was sent.
    QModbusReply *sendStep(QModbusClient *given, const QModbusRequest &request, int answerAduBytes,
                           quint16 serverAddress, const QVariantMap &record, QPointer<QModbusClient> *used,
                           const Ident &ident);
    void readIdentification(const QVariantMap &record, QModbusClient *client, quint16 serverAddress,
                            const Ident &ident);
    void serverIdReplied(QModbusReply *reply, QModbusClient *client, quint16 serverAddress,
                         const QVariantMap &params, const Ident &ident);
    void identificationReplied(QModbusReply *reply, QModbusClient *client, QVariantMap record,
                               const Ident &ident);
    // A failed step's record, told by what its reply and the line show.
    QVariantMap stepFailure(const QVariantMap &record, QModbusReply *reply, QModbusClient *client,
                            const Ident &ident) const;
    void report(const QVariantMap &record, const Ident &ident);
    void releaseClient(QModbusClient *client);

    quint64 m_round = 0;
};
