/*
 * Identifies one device over a Modbus client with two requests in a row. mbReportServerId() sends
 * the first; serverIdReplied() takes the type and version from the answer and goes on to
 * readIdentification(), whose answer identificationReplied() adds to the same record. Records
 * leave through report(), which drops those of a round that endRound() has closed. A shared
 * Identification travels through the reply handlers with the round, the address and, on a serial
 * line, the watch that later tells one device from two. A client handed in must be released on
 * whichever path ends the identification.
 */
#include "devicefinder.h"

#include "discoverylogging.h"
#include "linewatch.h"
#include "portfailure.h"
#include "qmodbusclient.h"
#include "qmodbusrtuserialclient.h"

#include <QTimer>

namespace {
const QString kParameters = QStringLiteral("parameters");
const QString kConnection = QStringLiteral("connection");

constexpr quint8 MakerSignature = 0xAF;
constexpr quint8 ValidProject = 0xFF;
// Byte count, signature, run indicator and four words up to the build; the uid follows.
constexpr int ServerIdSize = 11;
// The 11 bytes of ServerIdSize and 16 of the uid.
constexpr int ServerIdSizeWithUid = 27;
// One leading byte, 16 of the GUID, two of the version and two of the build: 1 + 16 + 2 + 2 = 21.
constexpr int IdentificationBlockSize = 21;
// Longest answers on a serial line: address, code, the data above, CRC.
constexpr int ServerIdAnswerAdu = 2 + ServerIdSizeWithUid + 2;
constexpr int IdentificationAnswerAdu = 2 + IdentificationBlockSize + 2;

int bigEndianWord(const QByteArray &data, int at)
{
    // Without the quint8 casts a byte of 0x80 or more could turn negative and spoil the upper
    // bits. The bytes 01 02 give 258. Both `at` and `at + 1` must lie within the data, so the
    // callers check the size first.
    return (quint8(data.at(at)) << 8) | quint8(data.at(at + 1));
}

int littleEndianWord(const QByteArray &data, int at)
{
    // The same bytes 01 02 give 513 here: the identification block sends its low byte first,
    // unlike the server identification.
    return quint8(data.at(at)) | (quint8(data.at(at + 1)) << 8);
}

// Works on its own copy of the record, so whatever was gathered before the failure stays in the
// result beside the error.
QVariantMap failure(QVariantMap record, int error, const QString &detail)
{
    record.insert(DeviceFinder::kError, error);
    record.insert(DeviceFinder::kErrorDetail, detail);
    return record;
}

// Bytes closer than this belong to one burst on the line: a USB adapter hands a frame
// over in pieces a few milliseconds apart.
constexpr int BurstPauseMs = 20;

QString collisionText(int address)
{
    return DeviceFinder::tr("По адресу %1 отвечает больше одного устройства: на один запрос пришли разные ответы. "
                            "Оставьте одно устройство с этим адресом или задайте устройствам разные адреса.")
            .arg(address);
}

QString overlapText(int address)
{
    return DeviceFinder::tr("По адресу %1, похоже, отвечает больше одного устройства: их ответы накладываются и "
                            "приходят искажёнными. Оставьте одно устройство с этим адресом или задайте устройствам "
                            "разные адреса.")
            .arg(address);
}

QString damagedText(int address)
{
    return DeviceFinder::tr("Устройство по адресу %1 отвечает повреждёнными кадрами (неверная контрольная сумма): "
                            "проверьте линию; или по этому адресу отвечает больше одного устройства.")
            .arg(address);
}
} // namespace

// One identification under way: the search it belongs to and, on a serial line, what the
// line carried meanwhile.
struct DeviceFinder::Identification
{
    // The value of m_round at the start; report() compares it with the current one.
    quint64 round = 0;
    quint16 address = 0;
    // The finder is the watch's parent and may delete it first; the pointer then reads null and
    // the destructor leaves it alone.
    QPointer<LineWatch> watch;

    // Runs when the last handler holding the shared pointer lets go, which ends the watching of
    // the line.
    ~Identification()
    {
        if (watch)
            watch->deleteLater();
    }
};

DeviceFinder::DeviceFinder(QObject *parent) : QObject(parent) { }

DeviceFinder::~DeviceFinder() = default;

int DeviceFinder::serialResponseTimeout(int baudRate, int requestAduBytes, int answerAduBytes, int answerTimeMs)
{
    return QModbusRtuSerialClient::responseTimeout(baudRate, requestAduBytes, answerAduBytes, answerTimeMs);
}

void DeviceFinder::timeRequest(QModbusClient *used, const QModbusRequest &request, int answerAduBytes) const
{
    // Clients of another kind keep the time-out they already have.
    if (!qobject_cast<QModbusRtuSerialClient *>(used))
        return;
    const int baudRate = used->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt();
    // Address, code, data, CRC.
    const int requestAdu = 2 + int(request.dataSize()) + 2;
    // Report Server ID carries no data, so its request counts 4 bytes; the identification request
    // carries 4 and counts 8.
    used->setTimeout(serialResponseTimeout(baudRate, requestAdu, answerAduBytes, serialAnswerTime));
}

// A null receiver cuts these three signals off from everyone connected to them, whoever made the
// connection.
void DeviceFinder::disconnectReceivers()
{
    disconnect(this, &DeviceFinder::foundDevice, nullptr, nullptr);
    disconnect(this, &DeviceFinder::progressSearch, nullptr, nullptr);
    disconnect(this, &DeviceFinder::onMBDevicePortParams, nullptr, nullptr);
}

void DeviceFinder::releaseOwnClient()
{
    // The member is cleared before the disconnect, so a handler that runs during it no longer
    // finds an own client to use.
    QModbusClient *own = client;
    client = nullptr;
    if (!own)
        return;
    own->disconnectDevice();
    own->deleteLater();
}

void DeviceFinder::releaseClient(QModbusClient *used)
{
    // The own client stays for further requests. Another one is deleted through the event loop, as
    // this may run inside a signal of its reply.
    if (used && used != client)
        used->deleteLater();
}

// `used` tells the caller which client took the step, as both reply handlers need it for the
// failure text and the release. With neither a given nor an own client, a log line is all that
// comes of it.
QModbusReply *DeviceFinder::sendStep(QModbusClient *given, const QModbusRequest &request, int answerAduBytes,
                                     quint16 serverAddress, const QVariantMap &record, QPointer<QModbusClient> *used,
                                     const Ident &ident)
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
        const QString why = portFailureText(*used, (*used)->errorString(), (*used)->error());
        // The error is read from the client before it is released.
        const QVariantMap result = failure(record, (*used)->error(), why);
        releaseClient(*used);
        report(result, ident);
    }
    return reply;
}

void DeviceFinder::mbReportServerId(QModbusClient *given, quint16 serverAddress, const QVariantMap &params)
{
    auto ident = std::make_shared<Identification>();
    ident->round = m_round;
    ident->address = serverAddress;
    // On a serial line the line is watched from the first request: a second device at the
    // address answers it too.
    if (auto *serial = qobject_cast<QModbusRtuSerialClient *>(given ? given : client.data()))
        ident->watch = new LineWatch(serial, qMax(BurstPauseMs, serial->interFrameDelay()), this);
    // The client may be deleted while the request is under way; the handler then gets null instead
    // of a dangling pointer.
    QPointer<QModbusClient> used;
    QModbusReply *reply = sendStep(given, QModbusRequest(QModbusPdu::ReportServerId), ServerIdAnswerAdu, serverAddress,
                                   params, &used, ident);
    if (!reply)
        return;
    connect(reply, &QModbusReply::finished, this, [this, reply, used, serverAddress, params, ident] {
        serverIdReplied(reply, used.data(), serverAddress, params, ident);
    });
}

void DeviceFinder::report(const QVariantMap &record, const Ident &ident)
{
    // An identification begun in round 4 finds m_round at 5 after endRound(), and its record is
    // dropped. A caller must still release its client, as nothing here does.
    if (ident && ident->round != m_round) {
        qCDebug(lcDiscovery) << "identification of a search that has ended: nothing reported";
        return;
    }
    Q_EMIT foundDevice(record);
}

// Tries the most telling cause first: differing answers, then overlapping ones, then damaged ones.
// Without a watch, or with a quiet line, the words come from the client's error.
QVariantMap DeviceFinder::stepFailure(const QVariantMap &record, QModbusReply *reply, QModbusClient *used,
                                      const Ident &ident) const
{
    const int address = ident ? ident->address : reply->serverAddress();
    if (ident && ident->watch) {
        // The watch began with the first request, so the answers to both codes count, whichever
        // step failed. The limit is the longer of the two answers, 2 + 27 + 2 = 31 bytes: a
        // damaged run of 32 bytes counts as overlapping, one of 31 just as damage.
        const LineWatch::Verdict line = ident->watch->judge(quint8(address), { 0x11, 0x45 }, ServerIdAnswerAdu);
        if (line.collision)
            return failure(record, reply->error(), collisionText(address));
        if (line.overlapped)
            return failure(record, reply->error(), overlapText(address));
        // The reply may end in another error, such as a time-out, after a bad checksum on the way;
        // the intermediate errors still show it.
        if (line.damaged || reply->intermediateErrors().contains(QModbusDevice::ResponseCrcError))
            return failure(record, reply->error(), damagedText(address));
    }
    return failure(record, reply->error(), portFailureText(used, reply->errorString(), reply->error()));
}

QString DeviceFinder::portFailureText(QModbusClient *used, const QString &systemText,
                                     std::optional<QModbusDevice::Error> requestError)
{
    // The cast gives null for a null client too, so that case also keeps the system's words.
    auto *serial = qobject_cast<QModbusRtuSerialClient *>(used);
    if (!serial)
        return systemText;
    // These three errors can come from the port itself. Others, a time-out for one, say nothing
    // about the port and keep the system's words.
    if (requestError) {
        switch (*requestError) {
        case QModbusDevice::ReadError:
        case QModbusDevice::WriteError:
        case QModbusDevice::ConnectionError:
            break;
        default:
            return systemText;
        }
    }
    const QString port = serial->connectionParameter(QModbusDevice::SerialPortNameParameter).toString();
    const PortFailure::Facts facts = PortFailure::facts(port);
    const PortFailure::Trouble trouble =
            requestError ? PortFailure::ofUse(facts) : PortFailure::ofOpen(serial->portError(), facts);
    qCInfo(lcDiscovery).noquote() << "port" << port << "failed:" << systemText;
    return PortFailure::text(trouble, port, facts.group);
}

void DeviceFinder::serverIdReplied(QModbusReply *reply, QModbusClient *used, quint16 serverAddress,
                                   const QVariantMap &params, const Ident &ident)
{
    // The reply is emitting finished() right now, so it must not be deleted on the spot.
    reply->deleteLater();
    QVariantMap record = params;
    // Zero stands for success until a step fails; identificationReplied() reads it to decide
    // whether to go on listening.
    record.insert(kError, 0);

    if (reply->error() != QModbusDevice::NoError) {
        record = stepFailure(record, reply, used, ident);
        releaseClient(used);
        report(record, ident);
        return;
    }

    const QByteArray data = reply->rawResult().data();
    // The size test comes first, as at(1) needs two bytes.
    if (data.size() < 2 || quint8(data.at(1)) != MakerSignature) {
        record = failure(record, QModbusDevice::UnknownError,
                         tr("Найденный контроллер не является контроллером %1.").arg(QStringLiteral("Brantel")));
        releaseClient(used);
        report(record, ident);
        return;
    }
    if (data.size() < ServerIdSize) {
        // Zeros in place of the missing words would pass for an old version and build.
        qCDebug(lcDiscovery) << "server identification of" << data.size() << "bytes: damaged answer";
        record = failure(record, QModbusDevice::UnknownError,
                         tr("Ответ контроллера на запрос идентификации повреждён."));
        releaseClient(used);
        report(record, ident);
        return;
    }

    QVariantMap parameters;
    // An answer of 11 to 26 bytes is accepted without a uid, and the key is then absent.
    if (data.size() >= ServerIdSizeWithUid)
        parameters.insert(QStringLiteral("uid"), QString::fromLatin1(data.mid(ServerIdSize, 16).toHex()));
    // The four words take bytes 3 to 10, which is why fewer than 11 bytes were turned away above.
    parameters.insert(QStringLiteral("hwType"), bigEndianWord(data, 3));
    parameters.insert(QStringLiteral("swType"), bigEndianWord(data, 5));
    parameters.insert(QStringLiteral("ver"), bigEndianWord(data, 7));
    parameters.insert(QStringLiteral("build"), bigEndianWord(data, 9));
    // A sound identification block later sets this flag to false; exception codes 1 and 2 leave it
    // as it is here.
    if (quint8(data.at(2)) != ValidProject)
        parameters.insert(QStringLiteral("invalidProject"), true);

    // Adds to the connection map the caller passed in, so its other keys survive. Without a serial
    // client that map is left untouched.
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
    readIdentification(record, used == client ? nullptr : used, serverAddress, ident);
}

// Enters at the second step with no watch, so its record is reported as soon as the reply ends,
// with no wait for a second device.
void DeviceFinder::mbReadIdentification(const QVariantMap &record, QModbusClient *given, quint16 serverAddress)
{
    auto ident = std::make_shared<Identification>();
    ident->round = m_round;
    ident->address = serverAddress;
    readIdentification(record, given, serverAddress, ident);
}

void DeviceFinder::readIdentification(const QVariantMap &record, QModbusClient *given, quint16 serverAddress,
                                      const Ident &ident)
{
    // Registers 0x0050..0x0059: program GUID, version and build.
    const QModbusRequest request(QModbusPdu::FunctionCode(0x45), QByteArray::fromHex("0050000A"));
    QPointer<QModbusClient> used;
    QModbusReply *reply = sendStep(given, request, IdentificationAnswerAdu, serverAddress, record, &used, ident);
    if (!reply)
        return;
    connect(reply, &QModbusReply::finished, this,
            [this, reply, used, record, ident] { identificationReplied(reply, used.data(), record, ident); });
}

void DeviceFinder::identificationReplied(QModbusReply *reply, QModbusClient *used, QVariantMap record,
                                         const Ident &ident)
{
    QVariantMap parameters = record.value(kParameters).toMap();
    const QModbusResponse response = reply->rawResult();

    // Gives the record the same program keys as a good answer, but empty. With `invalid` false,
    // the project flag stays as the first step left it.
    auto rejected = [&parameters](bool invalid) {
        parameters.insert(QStringLiteral("swGuid"), QString());
        parameters.insert(QStringLiteral("swVersion"), 0);
        parameters.insert(QStringLiteral("swBuild"), 0);
        if (invalid)
            parameters.insert(QStringLiteral("invalidProject"), true);
    };

    // Checked before the block is read: the build's last byte is at index 20, so a shorter block
    // would be read past its end.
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
        // Minus one means there was no exception answer, as after a time-out, and leads to
        // stepFailure().
        const int code = response.isException() && response.dataSize() > 0 ? quint8(response.data().at(0)) : -1;
        // By the Modbus standard 1 is an illegal function and 2 an illegal data address: the
        // device is there but does not serve this block. The error stays 0, so the device is still
        // reported as found; code 3 does the same but marks the project invalid.
        if (code == 1 || code == 2)
            rejected(false);
        else if (code == 3)
            rejected(true);
        else
            record = stepFailure(record, reply, used, ident);
    }

    reply->deleteLater();
    // A second device at the address answers as late as the client waits for an answer.
    const int listen = used ? used->timeout() : 0;
    releaseClient(used);
    // Put back after a failure too, so the type and version from the first step still reach the
    // receiver.
    record.insert(kParameters, parameters);
    // With no watch there is nothing to judge, and a failed step has already been judged in
    // stepFailure().
    if (!ident->watch || record.value(kError).toInt() != 0) {
        report(record, ident);
        return;
    }
    // The lambda holds `ident`, which keeps the watch alive through the wait. The search may end
    // meanwhile; report() then drops the record.
    QTimer::singleShot(listen, this, [this, record, ident] {
        const int address = ident->address;
        const LineWatch::Verdict line = ident->watch
                ? ident->watch->judge(quint8(address), { 0x11, 0x45 }, ServerIdAnswerAdu)
                : LineWatch::Verdict();
        // Damage alone does not undo a success here, as both steps got their answers.
        if (!line.collision && !line.overlapped) {
            report(record, ident);
            return;
        }
        // Never one device's identity with another's project: nothing of either is shown.
        qCWarning(lcDiscovery) << "more than one device answers at" << address << ident->watch->bursts();
        QVariantMap told = record;
        // The connection data stays in the record, so the receiver can still tell where the clash
        // is.
        told.remove(kParameters);
        report(failure(told, QModbusDevice::UnknownError, line.collision ? collisionText(address) : overlapText(address)),
               ident);
    });
}
