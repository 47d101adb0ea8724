/*
 * Turns data units into Modbus requests, hands them to the transport and checks each answer
 * against its request before the reply is finished. On the way out the create functions build the
 * request, and sendRequest() lets it through to enqueueRequest() only on a connected link. On the
 * way back processQueueElement() takes the answer with its queued element, decodes it through
 * processResponse() and the collate helpers, and compares answer keys. The reply type chosen in
 * sendRequest() decides which of these checks an answer meets.
 */
#include "qmodbusclient.h"

#include "qmodbusclient_p.h"

namespace {
// Unpacks a byte count and its bytes into one value per bit, lowest bit first: payload 01 05 gives
// 1, 0, 1, 0, 0, 0, 0, 0. Whole bytes are unpacked, so a read of 3 coils yields 8 values. With a
// null data only the form is checked.
bool collateBits(const QModbusResponse &response, QModbusDataUnit::RegisterType type,
                 QModbusDataUnit *data)
{
    // Has to come before payload.at(0), as at() requires an index inside the array.
    if (response.dataSize() < QModbusResponse::minimumDataSize(response))
        return false;
    const QByteArray payload = response.data();
    // Without the cast a count of 200 would read as -56 where char is signed.
    const int byteCount = quint8(payload.at(0));
    // The loop below trusts the count, so it has to match the bytes present exactly.
    if (payload.size() != byteCount + 1)
        return false;
    if (data) {
        // Filled in place: appended one by one, the values cost more than the answer.
        QList<quint16> values(byteCount * 8);
        quint16 *out = values.data();
        for (int i = 1; i <= byteCount; ++i) {
            const quint8 byte = quint8(payload.at(i));
            for (int bit = 0; bit < 8; ++bit)
                *out++ = (byte >> bit) & 1;
        }
        // Also sets the value count. The start address stays as the caller had it, since a read
        // answer carries none.
        data->setValues(values);
        data->setRegisterType(type);
    }
    return true;
}

// Joins byte pairs into registers, high byte first: payload 04 00 0A 01 02 gives 10 and 258. An
// odd byte count is refused, as it would leave half a register.
bool collateBytes(const QModbusResponse &response, QModbusDataUnit::RegisterType type,
                  QModbusDataUnit *data)
{
    if (response.dataSize() < QModbusResponse::minimumDataSize(response))
        return false;
    const QByteArray payload = response.data();
    const int byteCount = quint8(payload.at(0));
    if (payload.size() != byteCount + 1 || byteCount % 2 != 0)
        return false;
    if (data) {
        QList<quint16> values(byteCount / 2);
        quint16 *out = values.data();
        // Skips the count byte, so that register i starts at bytes[2 * i].
        const auto *bytes = reinterpret_cast<const quint8 *>(payload.constData()) + 1;
        for (int i = 0; i < byteCount / 2; ++i)
            out[i] = quint16(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        data->setValues(values);
        data->setRegisterType(type);
    }
    return true;
}

// Takes address and value from the echo that answers a single write. The value is kept as
// received, so a coil switched on comes out as 0xFF00 and not as 1.
bool collateSingleValue(const QModbusResponse &response, QModbusDataUnit::RegisterType type,
                        QModbusDataUnit *data)
{
    if (response.dataSize() != QModbusResponse::minimumDataSize(response))
        return false;
    quint16 address = 0;
    quint16 value = 0;
    response.decodeData(&address, &value);
    // The standard knows just these two values for a single coil.
    if (type == QModbusDataUnit::Coils && value != 0xFF00 && value != 0x0000)
        return false;
    if (data) {
        data->setRegisterType(type);
        data->setStartAddress(address);
        data->setValues({ value });
    }
    return true;
}

// Answers to multiple writes name an address and a quantity but no values. So just the count is
// set here, and the unit's list stays what the caller put in it.
bool collateMultipleValues(const QModbusResponse &response, QModbusDataUnit::RegisterType type,
                           QModbusDataUnit *data)
{
    if (response.dataSize() != QModbusResponse::minimumDataSize(response))
        return false;
    quint16 address = 0;
    quint16 quantity = 0;
    response.decodeData(&address, &quantity);
    // A register write answers for 1 to 123 registers.
    if (type == QModbusDataUnit::HoldingRegisters && (quantity < 1 || quantity > 123))
        return false;
    if (data) {
        data->setValueCount(quantity);
        data->setRegisterType(type);
        data->setStartAddress(address);
    }
    return true;
}
// Reads a word high byte first, or 0 where the data is too short to hold it.
quint16 wordAt(const QByteArray &data, int offset)
{
    if (data.size() < offset + 2)
        return 0;
    return quint16(quint8(data.at(offset)) << 8 | quint8(data.at(offset + 1)));
}

// Whether an answer is of the request's function, itself or its exception.
bool sameFunction(const QModbusRequest &request, const QModbusResponse &response)
{
    return response.functionCode() == request.functionCode();
}

// The answer key from a request's data (what its answer will say) or from an answer's own.
QByteArray answerKeyOf(QModbusPdu::FunctionCode code, const QByteArray &data, bool ofRequest)
{
    // A byte count no answer can carry has a key no answer has.
    const auto byteCount = [](int count) { return count <= 0xFF ? QByteArray(1, char(count)) : QByteArray::number(count); };
    switch (code) {
    case QModbusPdu::ReadCoils:
    case QModbusPdu::ReadDiscreteInputs:
        // Rounded up to whole bytes: 10 coils give (10 + 7) / 8 = 2, and the answer's first byte
        // has to be 2.
        return ofRequest ? byteCount((wordAt(data, 2) + 7) / 8) : data.left(1);
    case QModbusPdu::ReadHoldingRegisters:
    case QModbusPdu::ReadInputRegisters:
    case QModbusPdu::ReadWriteMultipleRegisters: // the read quantity comes first
        // Two bytes a register: 3 registers give the single byte 6. 200 registers would give 400,
        // kept as the text "400", which equals no one-byte key.
        return ofRequest ? byteCount(2 * wordAt(data, 2)) : data.left(1);
    // The written value is not compared: a device may echo what it made of it.
    case QModbusPdu::WriteSingleCoil:
    case QModbusPdu::WriteSingleRegister:
        // The first two bytes are the address, in the request and in its echo alike.
        return data.left(2);
    case QModbusPdu::WriteMultipleCoils:
    case QModbusPdu::WriteMultipleRegisters:
        // Address and quantity. What follows them in the request, byte count and values, is not
        // echoed.
        return data.left(4);
    default:
        // Two empty keys are equal, so fitsRequest() accepts an answer of these functions whatever
        // it holds.
        return QByteArray();
    }
}

} // namespace

// Compares keys but not function codes, so the caller has to compare those first: a coil write and
// a register write to the same address have the same key.
bool QModbusClientPrivate::fitsRequest(const QModbusRequest &request, const QModbusResponse &response)
{
    return response.isException() || answerKey(request) == answerKey(response);
}

QByteArray QModbusClientPrivate::answerKey(const QModbusRequest &request)
{
    return answerKeyOf(request.functionCode(), request.data(), true);
}

QByteArray QModbusClientPrivate::answerKey(const QModbusResponse &response)
{
    return answerKeyOf(response.functionCode(), response.data(), false);
}

// The base class takes ownership of dd, which a subclass may have extended with its own data.
QModbusClient::QModbusClient(QModbusClientPrivate &dd, QObject *parent) : QModbusDevice(dd, parent)
{
}

QModbusClient::~QModbusClient() = default;

// The unit goes along with the request because a read answer names no address: the result takes it
// from here.
QModbusReply *QModbusClient::sendReadRequest(const QModbusDataUnit &read, int serverAddress)
{
    return sendRequest(createReadRequest(read), serverAddress, &read);
}

QModbusReply *QModbusClient::sendWriteRequest(const QModbusDataUnit &write, int serverAddress)
{
    return sendRequest(createWriteRequest(write), serverAddress, &write);
}

// The null unit marks the request as raw, so its answer is not decoded into a data unit.
QModbusReply *QModbusClient::sendRawRequest(const QModbusRequest &request, int serverAddress)
{
    return sendRequest(request, serverAddress, nullptr);
}

int QModbusClient::timeout() const
{
    return d_func()->responseTimeoutDuration;
}

// Values below 10 are ignored without an error, and setting the current value again emits nothing.
void QModbusClient::setTimeout(int newTimeout)
{
    Q_D(QModbusClient);
    if (newTimeout < 10 || newTimeout == d->responseTimeoutDuration)
        return;
    d->responseTimeoutDuration = newTimeout;
    Q_EMIT timeoutChanged(newTimeout);
}

int QModbusClient::numberOfRetries() const
{
    return d_func()->numberOfRetries;
}

// Zero is accepted; a negative number leaves the old setting in place.
void QModbusClient::setNumberOfRetries(int number)
{
    if (number >= 0)
        d_func()->numberOfRetries = number;
}

// The one gate before the queue. On refusal it sets the device's error and returns null instead of
// a failed reply, so callers have to check the pointer.
QModbusReply *QModbusClient::sendRequest(const QModbusRequest &request, int serverAddress,
                                         const QModbusDataUnit *unit)
{
    // Both are asked: isOpen() is the transport's view, state() the one recorded here, which
    // leaves ConnectedState as soon as closing begins.
    if (!isOpen() || state() != ConnectedState) {
        qCWarning(QT_MODBUS) << "(Client) Device is not connected";
        setError(tr("Device not connected."), ConnectionError);
        return nullptr;
    }
    if (!request.isValid()) {
        qCWarning(QT_MODBUS) << "(Client) Refuse to send invalid request.";
        setError(tr("Invalid Modbus request."), ProtocolError);
        return nullptr;
    }
    if (unit)
        return enqueueRequest(request, serverAddress, *unit, QModbusReply::Common);
    return enqueueRequest(request, serverAddress, QModbusDataUnit(), QModbusReply::Raw);
}

// Only type, address and count matter here; the unit's values are not looked at. Without a usable
// type or address a default-constructed request is returned.
QModbusRequest QModbusClient::createReadRequest(const QModbusDataUnit &data)
{
    if (!data.isValid())
        return QModbusRequest();
    const auto address = quint16(data.startAddress());
    const auto count = quint16(data.valueCount());
    switch (data.registerType()) {
    case QModbusDataUnit::DiscreteInputs:
        return QModbusRequest(QModbusRequest::ReadDiscreteInputs, address, count);
    case QModbusDataUnit::Coils:
        return QModbusRequest(QModbusRequest::ReadCoils, address, count);
    case QModbusDataUnit::InputRegisters:
        return QModbusRequest(QModbusRequest::ReadInputRegisters, address, count);
    case QModbusDataUnit::HoldingRegisters:
        return QModbusRequest(QModbusRequest::ReadHoldingRegisters, address, count);
    default:
        return QModbusRequest();
    }
}

// One value uses the single-write functions, other counts the multiple ones. The answer's form
// differs accordingly, which processResponse() tells by function code.
QModbusRequest QModbusClient::createWriteRequest(const QModbusDataUnit &data)
{
    const auto address = quint16(data.startAddress());
    const qsizetype count = data.valueCount();
    switch (data.registerType()) {
    case QModbusDataUnit::Coils: {
        if (count == 1) {
            // Any nonzero value switches the coil on.
            const quint16 value = data.value(0) ? 0xFF00 : 0x0000;
            return QModbusRequest(QModbusRequest::WriteSingleCoil, address, value);
        }
        // Starts zeroed, so the loop has to touch only the coils that are on. Unused high bits of
        // the last byte stay 0.
        QByteArray bits((count + 7) / 8, '\0');
        for (qsizetype i = 0; i < count; ++i) {
            // Coil 9 lands in byte 9 / 8 = 1 under the mask 1 << 1. This is the bit order
            // collateBits() reads back.
            if (data.value(i))
                bits[i / 8] = char(quint8(bits.at(i / 8)) | (1 << (i % 8)));
        }
        return QModbusRequest(QModbusRequest::WriteMultipleCoils, address, quint16(count),
                              quint8(bits.size()), bits);
    }
    case QModbusDataUnit::HoldingRegisters: {
        if (count == 1)
            return QModbusRequest(QModbusRequest::WriteSingleRegister, address, data.value(0));
        QList<quint16> words;
        words.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            words.append(data.value(i));
        // The byte count is twice the register count: 3 registers give 6.
        return QModbusRequest(QModbusRequest::WriteMultipleRegisters, address, quint16(count),
                              quint8(2 * count), words);
    }
    default:
        return QModbusRequest();
    }
}

// Works in two passes: the first sorts out what can be decoded at all, the second picks the
// collate helper and register type. False means that the answer gives no data unit.
bool QModbusClient::processResponse(const QModbusResponse &response, QModbusDataUnit *data)
{
    switch (response.functionCode()) {
    case QModbusResponse::ReadCoils:
    case QModbusResponse::ReadDiscreteInputs:
    case QModbusResponse::ReadHoldingRegisters:
    case QModbusResponse::ReadInputRegisters:
    case QModbusResponse::WriteSingleCoil:
    case QModbusResponse::WriteSingleRegister:
    case QModbusResponse::WriteMultipleCoils:
    case QModbusResponse::WriteMultipleRegisters:
    case QModbusResponse::ReadWriteMultipleRegisters:
        if (!response.isValid() || response.isException())
            return false;
        break;
    // Standard functions whose answers have no data unit form. Raw replies can still carry them,
    // as those do not pass through here.
    case QModbusResponse::ReadExceptionStatus:
    case QModbusResponse::Diagnostics:
    case QModbusResponse::GetCommEventCounter:
    case QModbusResponse::GetCommEventLog:
    case QModbusResponse::ReportServerId:
    case QModbusResponse::ReadFileRecord:
    case QModbusResponse::WriteFileRecord:
    case QModbusResponse::MaskWriteRegister:
    case QModbusResponse::ReadFifoQueue:
    case QModbusResponse::EncapsulatedInterfaceTransport:
        return false;
    default:
        // The response's validity has not been checked on this path, so an override has to do that
        // itself.
        return processPrivateResponse(response, data);
    }

    switch (response.functionCode()) {
    case QModbusResponse::ReadCoils:
        return collateBits(response, QModbusDataUnit::Coils, data);
    case QModbusResponse::ReadDiscreteInputs:
        return collateBits(response, QModbusDataUnit::DiscreteInputs, data);
    case QModbusResponse::ReadHoldingRegisters:
    case QModbusResponse::ReadWriteMultipleRegisters:
        // The answer to a combined read and write carries just the registers read, in the form of
        // a plain read.
        return collateBytes(response, QModbusDataUnit::HoldingRegisters, data);
    case QModbusResponse::ReadInputRegisters:
        return collateBytes(response, QModbusDataUnit::InputRegisters, data);
    case QModbusResponse::WriteSingleCoil:
        return collateSingleValue(response, QModbusDataUnit::Coils, data);
    case QModbusResponse::WriteSingleRegister:
        return collateSingleValue(response, QModbusDataUnit::HoldingRegisters, data);
    case QModbusResponse::WriteMultipleCoils:
        return collateMultipleValues(response, QModbusDataUnit::Coils, data);
    // WriteMultipleRegisters is the one code from the first pass left for this case. A code newly
    // let through above needs its own case, or it lands here.
    default:
        return collateMultipleValues(response, QModbusDataUnit::HoldingRegisters, data);
    }
}

// Refuses by default, so a code unknown above ends in InvalidResponseError unless a subclass
// decodes it.
bool QModbusClient::processPrivateResponse(const QModbusResponse &, QModbusDataUnit *)
{
    return false;
}

// The order of the checks matters: function first, then exception, then raw or decoded content, so
// that an exception to another function is not taken for this request's.
void QModbusClientPrivate::processQueueElement(const QModbusResponse &response,
                                               const QModbusQueueElement &element)
{
    // The QPointer is null once the reply has been deleted, and then nobody is left to tell.
    QModbusReply *reply = element.reply.data();
    if (!reply)
        return;
    // Nothing of an answer to some other request may reach the caller.
    const auto refuse = [&] {
        qCWarning(QT_MODBUS) << "(Client) Response" << response << "does not answer request"
                             << element.requestPdu;
        reply->setError(QModbusDevice::ProtocolError,
                        QModbusClient::tr("The response does not match the request."));
    };
    // Under the Modbus standard no device answers a broadcast, so neither function nor key is
    // compared for one.
    const bool broadcast = reply->type() == QModbusReply::Broadcast;
    if (!broadcast && !sameFunction(element.requestPdu, response)) {
        refuse();
        return;
    }

    if (response.isException()) {
        // Set before the error, so that whoever reacts to the error can read the exception code.
        reply->setRawResult(response);
        reply->setError(QModbusDevice::ProtocolError,
                        QModbusClient::tr("Modbus Exception Response."));
        return;
    }
    if (reply->type() != QModbusReply::Common) {
        if (!broadcast && !fitsRequest(element.requestPdu, response)) {
            refuse();
            return;
        }
        reply->setRawResult(response);
        reply->setFinished(true);
        return;
    }

    Q_Q(QModbusClient);
    // A copy that starts from the request: processResponse() overwrites what the answer carries,
    // and the rest, such as a read's start address, remains.
    QModbusDataUnit unit = element.unit;
    if (!q->processResponse(response, &unit)) {
        reply->setRawResult(response);
        reply->setError(QModbusDevice::InvalidResponseError,
                        QModbusClient::tr("An invalid response has been received."));
        return;
    }
    // Comes after decoding, so that a malformed answer is reported as invalid and a well-formed
    // one for another request as a mismatch. If 3 registers were asked for and 4 bytes came, the
    // keys are 6 and 4.
    if (!fitsRequest(element.requestPdu, response)) {
        refuse();
        return;
    }
    // Raw answer and result are in place before the reply is marked finished.
    reply->setRawResult(response);
    reply->setResult(unit);
    reply->setFinished(true);
}
