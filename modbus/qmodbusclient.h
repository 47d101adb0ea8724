#pragma once

#include "qmodbusdataunit.h"
#include "qmodbusdevice.h"
#include "qmodbusreply.h"
#include "qmodbusrequest.h"

class QModbusClientPrivate;

// The request path shared by the serial and TCP clients: build or take a
// request, check it, queue it on the transport and finish its reply.
class QModbusClient : public QModbusDevice
{
    Q_OBJECT
public:
    ~QModbusClient() override;

    QModbusReply *sendReadRequest(const QModbusDataUnit &read, int serverAddress);
    QModbusReply *sendWriteRequest(const QModbusDataUnit &write, int serverAddress);
    // For the devices' own functions: their answers are read from rawResult().
    QModbusReply *sendRawRequest(const QModbusRequest &request, int serverAddress);

    int timeout() const;
    void setTimeout(int newTimeout);

    int numberOfRetries() const;
    void setNumberOfRetries(int number);

Q_SIGNALS:
    void timeoutChanged(int newTimeout);

protected:
    QModbusClient(QModbusClientPrivate &dd, QObject *parent);

    virtual bool processResponse(const QModbusResponse &response, QModbusDataUnit *data);
    virtual bool processPrivateResponse(const QModbusResponse &response, QModbusDataUnit *data);

    static QModbusRequest createReadRequest(const QModbusDataUnit &data);
    static QModbusRequest createWriteRequest(const QModbusDataUnit &data);

    // Transport side: queue a checked request, and tell whether the link is open.
    virtual QModbusReply *enqueueRequest(const QModbusRequest &request, int serverAddress,
                                         const QModbusDataUnit &unit,
                                         QModbusReply::ReplyType type) = 0;
    virtual bool isOpen() const = 0;

private:
    QModbusReply *sendRequest(const QModbusRequest &request, int serverAddress,
                              const QModbusDataUnit *unit);

    Q_DISABLE_COPY(QModbusClient)
    Q_DECLARE_PRIVATE_D(d_modbus, QModbusClient)
};
