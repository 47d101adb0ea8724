// Feeds arbitrary bytes to the PDU decoding and to the answer parsing of the
// RTU and TCP clients. The first byte picks the target; the rest is the input.

#include "qmodbusrequest.h"
#include "qmodbusresponse.h"
#include "qmodbusrtuserialclient.h"
#include "qmodbusrtuserialclient_p.h"
#include "qmodbustcpclient.h"
#include "qmodbustcpclient_p.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>

namespace {
class RtuClient : public QModbusRtuSerialClient
{
public:
    QModbusRtuSerialClientPrivate *d() { return static_cast<QModbusRtuSerialClientPrivate *>(d_modbus.get()); }
};

class TcpClient : public QModbusTcpClient
{
public:
    QModbusTcpClientPrivate *d() { return static_cast<QModbusTcpClientPrivate *>(d_modbus.get()); }
    using QModbusClient::processResponse;
};

// Splits the input into arrivals: each chunk's length comes from a byte of it.
template<typename Feed>
void feedInChunks(const QByteArray &input, Feed feed)
{
    qsizetype pos = 0;
    while (pos < input.size()) {
        const qsizetype length = qMax<qsizetype>(1, quint8(input.at(pos)) % 64);
        feed(input.mid(pos, length));
        pos += length;
    }
}

void decodePdus(const QByteArray &input, TcpClient &client)
{
    QModbusResponse response;
    QDataStream responses(input);
    while (!responses.atEnd() && responses.status() == QDataStream::Ok) {
        responses >> response;
        QModbusResponse::calculateDataSize(response);
        response.isValid();
        QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0, 2);
        client.processResponse(response, &unit);
        if (response.codeByte() == 0)
            break;
    }
    QModbusRequest request;
    QDataStream requests(input);
    requests >> request;
    QModbusRequest::calculateDataSize(request);
    QModbusRequest::minimumDataSize(request);
    quint16 a = 0;
    quint8 b = 0;
    QList<quint16> words;
    QByteArray rest;
    request.decodeData(&a, &b, &words);
    request.decodeData(&b, &a, &rest);
}

void parseRtu(const QByteArray &input, RtuClient &client)
{
    QModbusRtuSerialClientPrivate *d = client.d();
    const quint8 code = input.isEmpty() ? 3 : quint8(input.at(0));
    auto *reply = new QModbusReply(QModbusReply::Raw, 1, &client);
    QModbusQueueElement element(reply, QModbusRequest(QModbusPdu::FunctionCode(code & 0x7F), quint16(0),
                                                      QByteArray::fromHex("0102030405")),
                                QModbusDataUnit(QModbusDataUnit::HoldingRegisters, 0, 2), 1);
    d->queue.enqueue(element);
    d->transferState = QModbusRtuSerialClientPrivate::Waiting;
    feedInChunks(input, [d](const QByteArray &chunk) {
        d->responseBuffer += chunk;
        d->processResponseBuffer();
    });
    d->queue.clear();
    d->responseBuffer.clear();
    d->transferState = QModbusRtuSerialClientPrivate::Idle;
    delete reply;
}

void parseTcp(const QByteArray &input, TcpClient &client)
{
    QModbusTcpClientPrivate *d = client.d();
    QList<QModbusReply *> replies;
    const QModbusDataUnit unit(QModbusDataUnit::Coils, 0, 8);
    replies << d->storeTransaction(0, QModbusRequest(QModbusPdu::ReadHoldingRegisters, quint16(0), quint16(2)),
                                   1, unit, QModbusReply::Common);
    replies << d->storeTransaction(1, QModbusRequest(QModbusPdu::FileFunction, QByteArray(9, '\x11')), 1,
                                   QModbusDataUnit(), QModbusReply::Raw);
    replies << d->storeTransaction(2, QModbusRequest(QModbusPdu::ReadCoils, quint16(0), quint16(8)), 1,
                                   unit, QModbusReply::Common);
    feedInChunks(input, [d](const QByteArray &chunk) {
        d->responseBuffer += chunk;
        d->processResponseBuffer();
    });
    d->responseBuffer.clear();
    qDeleteAll(replies);
    d->cleanupTransactionStore();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.modbus*=false"));
    for (int code : { 0x45, 0x47, 0x64 })
        QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static RtuClient rtu;
    static TcpClient tcp;
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 3) {
    case 0:
        decodePdus(input, tcp);
        break;
    case 1:
        parseRtu(input, rtu);
        break;
    default:
        parseTcp(input, tcp);
        break;
    }
    // Timers of finished transactions are released with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
