#include "devicefinder.h"

#include "discoverylogging.h"
#include "qmodbusclient.h"
#include "qmodbusrtuserialclient.h"

namespace {
const QString kParameters = QStringLiteral("parameters");
const QString kConnection = QStringLiteral("connection");

constexpr quint8 MakerSignature = 0xAF;
constexpr quint8 ValidProject = 0xFF;
// Byte count, signature, run indicator and four words up to the build; the uid follows.
constexpr int ServerIdSize = 11;
constexpr int ServerIdSizeWithUid = 27;
constexpr int IdentificationBlockSize = 21;
// Longest answers on a serial line: address, code, the data above, CRC.
constexpr int ServerIdAnswerAdu = 2 + ServerIdSizeWithUid + 2;
constexpr int IdentificationAnswerAdu = 2 + IdentificationBlockSize + 2;

int bigEndianWord(const QByteArray &data, int at)
{
    return (quint8(data.at(at)) << 8) | quint8(data.at(at + 1));
}

int littleEndianWord(const QByteArray &data, int at)
{
    return quint8(data.at(at)) | (quint8(data.at(at + 1)) << 8);
}

QVariantMap failure(QVariantMap record, int error, const QString &detail)
{
    record.insert(DeviceFinder::kError, error);
    record.insert(DeviceFinder::kErrorDetail, detail);
    return record;
}
} // namespace

DeviceFinder::DeviceFinder(QObject *parent) : QObject(parent) { }

DeviceFinder::~DeviceFinder() = default;

int DeviceFinder::serialResponseTimeout(int baudRate, int requestAduBytes, int answerAduBytes, int answerTimeMs)
{
    return QModbusRtuSerialClient::responseTimeout(baudRate, requestAduBytes, answerAduBytes, answerTimeMs);
}

void DeviceFinder::timeRequest(QModbusClient *used, const QModbusRequest &request, int answerAduBytes) const
{
    if (!qobject_cast<QModbusRtuSerialClient *>(used))
        return;
    const int baudRate = used->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt();
    // Address, code, data, CRC.
    const int requestAdu = 2 + int(request.dataSize()) + 2;
    used->setTimeout(serialResponseTimeout(baudRate, requestAdu, answerAduBytes, serialAnswerTime));
}

void DeviceFinder::disconnectReceivers()
{
    disconnect(this, &DeviceFinder::foundDevice, nullptr, nullptr);
    disconnect(this, &DeviceFinder::progressSearch, nullptr, nullptr);
    disconnect(this, &DeviceFinder::onMBDevicePortParams, nullptr, nullptr);
}

void DeviceFinder::releaseOwnClient()
{
    QModbusClient *own = client;
    client = nullptr;
    if (!own)
        return;
    own->disconnectDevice();
    own->deleteLater();
}

void DeviceFinder::releaseClient(QModbusClient *used)
{
    if (used && used != client)
        used->deleteLater();
}

QModbusReply *DeviceFinder::sendStep(QModbusClient *given, const QModbusRequest &request, int answerAduBytes,
                                     quint16 serverAddress, const QVariantMap &record, QPointer<QModbusClient> *used)
{
    *used = given ? given : client.data();
    if (!*used) {
        qCDebug(lcDiscovery) << "Нулевой указатель на порт" << "portmanager" << __LINE__;
        return nullptr;
    }
    timeRequest(*used, request, answerAduBytes);
    QModbusReply *reply = (*used)->sendRawRequest(request, serverAddress);
    if (!reply) {
        // Refused before it left: the client says why.
        const QVariantMap result = failure(record, (*used)->error(), (*used)->errorString());
        releaseClient(*used);
        Q_EMIT foundDevice(result);
    }
    return reply;
}

void DeviceFinder::mbReportServerId(QModbusClient *given, quint16 serverAddress, const QVariantMap &params)
{
    QPointer<QModbusClient> used;
    QModbusReply *reply = sendStep(given, QModbusRequest(QModbusPdu::ReportServerId), ServerIdAnswerAdu, serverAddress,
                                   params, &used);
    if (!reply)
        return;
    connect(reply, &QModbusReply::finished, this, [this, reply, used, serverAddress, params] {
        serverIdReplied(reply, used.data(), serverAddress, params);
    });
}

void DeviceFinder::serverIdReplied(QModbusReply *reply, QModbusClient *used, quint16 serverAddress,
                                   const QVariantMap &params)
{
    reply->deleteLater();
    QVariantMap record = params;
    record.insert(kError, 0);

    if (reply->error() != QModbusDevice::NoError) {
        record = failure(record, reply->error(), reply->errorString());
        releaseClient(used);
        Q_EMIT foundDevice(record);
        return;
    }

    const QByteArray data = reply->rawResult().data();
    if (data.size() < 2 || quint8(data.at(1)) != MakerSignature) {
        record = failure(record, QModbusDevice::UnknownError,
                         tr("Найденный контроллер не является контроллером %1.").arg(QStringLiteral("Brantel")));
        releaseClient(used);
        Q_EMIT foundDevice(record);
        return;
    }
    if (data.size() < ServerIdSize) {
        // Zeros in place of the missing words would pass for an old version and build.
        qCDebug(lcDiscovery) << "server identification of" << data.size() << "bytes: damaged answer";
        record = failure(record, QModbusDevice::UnknownError,
                         tr("Ответ контроллера на запрос идентификации повреждён."));
        releaseClient(used);
        Q_EMIT foundDevice(record);
        return;
    }

    QVariantMap parameters;
    if (data.size() >= ServerIdSizeWithUid)
        parameters.insert(QStringLiteral("uid"), QString::fromLatin1(data.mid(ServerIdSize, 16).toHex()));
    parameters.insert(QStringLiteral("hwType"), bigEndianWord(data, 3));
    parameters.insert(QStringLiteral("swType"), bigEndianWord(data, 5));
    parameters.insert(QStringLiteral("ver"), bigEndianWord(data, 7));
    parameters.insert(QStringLiteral("build"), bigEndianWord(data, 9));
    if (quint8(data.at(2)) != ValidProject)
        parameters.insert(QStringLiteral("invalidProject"), true);

    if (auto *serial = qobject_cast<QModbusRtuSerialClient *>(used)) {
        QVariantMap connection = record.value(kConnection).toMap();
        connection.insert(QStringLiteral("addr"), int(serverAddress));
        connection.insert(QStringLiteral("port"),
                          serial->connectionParameter(QModbusDevice::SerialPortNameParameter).toString());
        connection.insert(QStringLiteral("baudrate"),
                          serial->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt());
        connection.insert(QStringLiteral("parity"),
                          serial->connectionParameter(QModbusDevice::SerialParityParameter).toInt());
        record.insert(kConnection, connection);
    }

    record.insert(kParameters, parameters);
    // The client is passed on as it was resolved, so that a null stays "own".
    mbReadIdentification(record, used == client ? nullptr : used, serverAddress);
}

void DeviceFinder::mbReadIdentification(const QVariantMap &record, QModbusClient *given, quint16 serverAddress)
{
    // Registers 0x0050..0x0059: program GUID, version and build.
    const QModbusRequest request(QModbusPdu::FunctionCode(0x45), QByteArray::fromHex("0050000A"));
    QPointer<QModbusClient> used;
    QModbusReply *reply = sendStep(given, request, IdentificationAnswerAdu, serverAddress, record, &used);
    if (!reply)
        return;
    connect(reply, &QModbusReply::finished, this,
            [this, reply, used, record] { identificationReplied(reply, used.data(), record); });
}

void DeviceFinder::identificationReplied(QModbusReply *reply, QModbusClient *used, QVariantMap record)
{
    QVariantMap parameters = record.value(kParameters).toMap();
    const QModbusResponse response = reply->rawResult();

    auto rejected = [&parameters](bool invalid) {
        parameters.insert(QStringLiteral("swGuid"), QString());
        parameters.insert(QStringLiteral("swVersion"), 0);
        parameters.insert(QStringLiteral("swBuild"), 0);
        if (invalid)
            parameters.insert(QStringLiteral("invalidProject"), true);
    };

    if (reply->error() == QModbusDevice::NoError && response.dataSize() < IdentificationBlockSize) {
        // Zeros in place of what is missing would pass for a sound project with a null GUID.
        qCDebug(lcDiscovery) << "identification block of" << response.dataSize() << "bytes: damaged project";
        rejected(true);
    } else if (reply->error() == QModbusDevice::NoError) {
        const QByteArray data = response.data();
        parameters.insert(QStringLiteral("invalidProject"), false);
        parameters.insert(QStringLiteral("swGuid"), QString::fromLatin1(data.mid(1, 16).toHex()));
        parameters.insert(QStringLiteral("swVersion"), littleEndianWord(data, 17));
        parameters.insert(QStringLiteral("swBuild"), littleEndianWord(data, 19));
    } else {
        const int code = response.isException() && response.dataSize() > 0 ? quint8(response.data().at(0)) : -1;
        if (code == 1 || code == 2)
            rejected(false);
        else if (code == 3)
            rejected(true);
        else
            record = failure(record, reply->error(), reply->errorString());
    }

    reply->deleteLater();
    releaseClient(used);
    record.insert(kParameters, parameters);
    Q_EMIT foundDevice(record);
}
