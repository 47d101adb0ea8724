// Feeds arbitrary bytes to the PDU decoding, to the answer parsing of the RTU
// and TCP clients, and to the request parsing and answering of the RTU and TCP
// servers. The first byte picks the target; the rest is the input.

#include "qmodbuscrc.h"
#include "qmodbusdeviceidentification.h"
#include "qmodbusrequest.h"
#include "qmodbusresponse.h"
#include "qmodbusrtu_p.h"
#include "qmodbusrtuline.h"
#include "qmodbusrtuserialserver.h"
#include "qmodbusrtuserialserver_p.h"
#include "qmodbustcpclient.h"
#include "qmodbustcpclient_p.h"
#include "qmodbustcpserver.h"
#include "qmodbustcpserver_p.h"

#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {
class TcpClient : public QModbusTcpClient
{
public:
    QModbusTcpClientPrivate *d() { return static_cast<QModbusTcpClientPrivate *>(d_modbus.get()); }
    using QModbusClient::processResponse;
};

class RtuServer : public QModbusRtuSerialServer
{
public:
    QModbusRtuSerialServerPrivate *d() { return static_cast<QModbusRtuSerialServerPrivate *>(d_modbus.get()); }
};

class TcpServer : public QModbusTcpServer
{
public:
    QModbusTcpServerPrivate *d() { return static_cast<QModbusTcpServerPrivate *>(d_modbus.get()); }
};

// Small tables and an identification, so that requests can succeed as well as fail.
void furnish(QModbusServer &server)
{
    QModbusDataUnitMap map;
    for (auto type : { QModbusDataUnit::DiscreteInputs, QModbusDataUnit::Coils,
                       QModbusDataUnit::InputRegisters, QModbusDataUnit::HoldingRegisters })
        map.insert(type, QModbusDataUnit(type, 0, 64));
    server.setMap(map);
    server.setServerAddress(1);
    QModbusDeviceIdentification id;
    for (int object = 0; object < 8; ++object)
        id.insert(object, QByteArray(40 * object + 1, char('a' + object)));
    id.insert(0x80, QByteArray(QModbusDeviceIdentification::MaximumObjectSize, 'x'));
    server.setValue(QModbusServer::DeviceIdentification, QVariant::fromValue(id));
}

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

void parseRtu(const QByteArray &input)
{
    const quint8 code = input.isEmpty() ? 3 : quint8(input.at(0));
    QModbusRtuLine line;
    line.setOpen(true);
    // One request over with answers still due, another on the line, sent twice: frames are
    // looked for among both, and late ones after an answer is taken.
    const QModbusRequest other(QModbusPdu::FunctionCode(code & 0x7F), quint16(8), QByteArray::fromHex("0102030405"));
    const QModbusRequest request(QModbusPdu::FunctionCode(code & 0x7F), quint16(0), QByteArray::fromHex("0102030405"));
    line.enqueue(1, other, 1000, 1, 0);
    qint64 now = 0;
    const auto drain = [&line, &now] {
        while (line.step(now).action.kind != QModbusRtuLine::Action::None) { }
    };
    drain();
    now = 1000;
    drain();
    line.enqueue(1, request, 60000, 2, now);
    for (now = 1000; now <= 5000; now += 1000)
        drain();
    now += 60000;
    drain();
    feedInChunks(input, [&](const QByteArray &chunk) {
        line.arrived(chunk, now);
        drain();
        ++now;
    });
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
// Arrivals on a serial line, each after its length byte; an odd length byte
// adds a right CRC over the buffer so far, so that frames get past the check
// to the request processing.
void serveRtu(const QByteArray &input)
{
    RtuServer server; // fresh: counters, options and the log start over
    furnish(server);
    QModbusRtuSerialServerPrivate *d = server.d();
    feedInChunks(input, [d](const QByteArray &chunk) {
        d->requestBuffer += chunk.mid(1);
        if (quint8(chunk.at(0)) & 1) {
            const quint16 crc = qModbusCrc16(d->requestBuffer);
            d->requestBuffer.append(char(crc & 0xFF));
            d->requestBuffer.append(char(crc >> 8));
        }
        d->processRequestBuffer();
    });
}

// Arrivals on one TCP connection, each after its length byte, framed and
// answered as the server does it.
void serveTcp(const QByteArray &input)
{
    TcpServer server;
    furnish(server);
    QModbusTcpServerPrivate *d = server.d();
    QByteArray buffer;
    feedInChunks(input, [d, &buffer](const QByteArray &chunk) {
        buffer += chunk.mid(1);
        while (!buffer.isEmpty()) {
            QModbusTcpServerPrivate::Frame frame;
            const auto status = QModbusTcpServerPrivate::readFrame(buffer, &frame);
            if (status == QModbusTcpServerPrivate::Frame::Incomplete)
                break;
            if (status == QModbusTcpServerPrivate::Frame::Broken) {
                buffer.clear();
                break;
            }
            // Every frame consumes at least a header and a code: the loop cannot stand still.
            if (frame.size < 8 || frame.size > buffer.size())
                abort();
            buffer.remove(0, frame.size);
            QByteArray answer;
            d->answerFrame(frame, &answer);
        }
    });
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
    static TcpClient tcp;
    if (size < 1)
        return 0;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    switch (data[0] % 5) {
    case 0:
        decodePdus(input, tcp);
        break;
    case 1:
        parseRtu(input);
        break;
    case 2:
        parseTcp(input, tcp);
        break;
    case 3:
        serveRtu(input);
        break;
    default:
        serveTcp(input);
        break;
    }
    // Timers of finished transactions are released with deleteLater.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
