/*
 * Keeps a Modbus server's data tables and options, and turns a decoded request PDU into its
 * response PDU. QModbusServer::processRequest hands the PDU to the private class, which picks a
 * handler by function code. A handler checks size, then values, then addresses, and refuses with
 * an exception response at the first failure. Handlers reach the tables through readData and
 * writeData and the settings through value and setValue, so the checks made there hold for remote
 * requests and local callers alike. The counters and the event log are shared state that the
 * diagnostics handler reads and resets.
 */
#include "qmodbusserver.h"

#include "qmodbusdeviceidentification.h"
#include "qmodbusserver_p.h"

namespace {
using Exception = QModbusPdu::ExceptionCode;

// Every exception answer built here goes through this function. The response class sets the
// exception bit on the function code, so the client can tell a refusal from a normal answer.
QModbusResponse refuse(const QModbusPdu &request, Exception code)
{
    return QModbusExceptionResponse(request.functionCode(), code);
}

// The minimum data size of the request's function, whatever its exception bit.
int minimumSize(const QModbusPdu &request)
{
    return QModbusRequest::minimumDataSize(QModbusRequest(request.functionCode()));
}

// For functions whose request has one fixed length, where the minimum is also the maximum.
// Functions that carry a byte count use sizeIsAtLeast and then compare the count with the real
// size themselves.
bool sizeIsExact(const QModbusPdu &request)
{
    if (request.dataSize() == minimumSize(request))
        return true;
    qCDebug(QT_MODBUS) << "(Server) The request's data size does not equal the expected size.";
    return false;
}

// Passing this guarantees the fixed head of the request, so the handler can decode it before
// checking the variable part that follows.
bool sizeIsAtLeast(const QModbusPdu &request)
{
    if (request.dataSize() >= minimumSize(request))
        return true;
    qCDebug(QT_MODBUS) << "(Server) The request's data size is less than the expected size.";
    return false;
}

// Tests the stored type, not convertibility: the string "5" fails, and so does QVariant::fromValue
// of a quint16, which holds a UShort. Callers must pass an int or an unsigned int.
bool isIntegral(const QVariant &value)
{
    return value.typeId() == QMetaType::Int || value.typeId() == QMetaType::UInt;
}

// An option with neither a stored value nor a default comes back from value() as an invalid
// QVariant, which counts as unset here; DeviceIdentification is such an option until it is set.
bool isUnset(const QVariant &value)
{
    return !value.isValid() || value.isNull();
}

// Bit i of the packed bytes from `offset` on, for `count` items.
QList<quint16> unpackBits(const QByteArray &bytes, int offset, int count)
{
    // The lowest bit of a byte is the earliest item. The bytes 0x05 0x02 with a count of 10 give
    // 1,0,1,0,0,0,0,0 and then 0,1. Items past the end of the bytes read as 0, so the result has
    // `count` entries whatever the input length.
    QList<quint16> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int index = offset + i / 8;
        const quint8 byte = index < bytes.size() ? quint8(bytes.at(index)) : 0;
        values.append((byte >> (i % 8)) & 1);
    }
    return values;
}

// Joins byte pairs high byte first: 0x12 0x34 becomes 0x1234. A word that is not wholly inside the
// bytes becomes 0, which keeps the result at `count` entries.
QList<quint16> unpackWords(const QByteArray &bytes, int offset, int count)
{
    QList<quint16> values;
    values.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int index = offset + 2 * i;
        values.append(index + 1 < bytes.size()
                              ? quint16(quint8(bytes.at(index)) << 8 | quint8(bytes.at(index + 1)))
                              : 0);
    }
    return values;
}

// Whether `start` for `count` values lies inside the block.
bool insideBlock(const QModbusDataUnit &block, int start, qsizetype count)
{
    // The end is exclusive and computed in 64 bits, so a high address plus a count cannot wrap.
    // For a block of 10 values at 100 the end is 110: start 108 with count 2 fits, with count 3 it
    // does not. A count of 0 is accepted even at the end itself, which an empty FIFO queue in the
    // last register relies on.
    const qint64 first = block.startAddress();
    const qint64 end = first + block.valueCount();
    return start >= first && qint64(start) + count <= end;
}
} // namespace

QModbusServer::QModbusServer(QModbusServerPrivate &dd, QObject *parent) : QModbusDevice(dd, parent)
{
    qRegisterMetaType<QModbusDeviceIdentification>("QModbusDeviceIdentification");
}

QModbusServer::~QModbusServer() = default;

int QModbusServer::serverAddress() const
{
    return d_func()->serverAddress;
}

void QModbusServer::setServerAddress(int serverAddress)
{
    d_func()->serverAddress = serverAddress;
}

// Replaces all tables at once, values included, and emits no dataWritten. Options are not checked
// again, so an ExceptionStatusOffset accepted under the old map may point at coils the new one
// lacks; the request handler therefore reads the coils anew.
bool QModbusServer::setMap(const QModbusDataUnitMap &map)
{
    d_func()->modbusDataUnitMap = map;
    return true;
}

bool QModbusServer::processesBroadcast() const
{
    return false;
}

// A stored value wins over the default, and the defaults are never written into the options.
// DeviceIdentification has no default and falls through to the invalid QVariant.
QVariant QModbusServer::value(int option) const
{
    Q_D(const QModbusServer);
    const auto stored = d->options.constFind(option);
    if (stored != d->options.cend())
        return *stored;

    switch (option) {
    case DiagnosticRegister:
    case ExceptionStatusOffset:
    case DeviceBusy:
        return 0;
    case AsciiInputDelimiter:
        return int('\n');
    case ListenOnlyMode:
        return false;
    case ServerIdentifier:
        return 0x0A;
    case RunIndicatorStatus:
        return 0xFF;
    case AdditionalData:
        return QByteArray("Qt Modbus Server");
    default:
        return QVariant();
    }
}

// Each option has its own check, and a refused value leaves the stored one untouched. The
// diagnostics handler sets options through here too, so a rule changed here also changes what a
// remote client can set.
bool QModbusServer::setValue(int option, const QVariant &newValue)
{
    Q_D(QModbusServer);
    switch (option) {
    case DiagnosticRegister:
    case ServerIdentifier:
        if (!isIntegral(newValue))
            return false;
        d->options.insert(option, newValue);
        return true;
    // The map has to be set before this option, because the eight coils are looked up in it. With
    // coils 0 to 15, offset 8 is accepted (8 + 8 = 16, the end) and offset 9 is refused.
    case ExceptionStatusOffset: {
        if (!isIntegral(newValue))
            return false;
        const quint16 offset = quint16(newValue.toUInt());
        // Read exception status reports eight coils from here: all must exist.
        QModbusDataUnit coils(QModbusDataUnit::Coils, offset, 8);
        if (!readData(&coils))
            return false;
        d->options.insert(option, int(offset));
        return true;
    }
    // The status is a word with two legal states, all bits clear or all bits set; it is sent
    // unchanged in the answers about the event counter and the event log.
    case DeviceBusy: {
        if (!isIntegral(newValue))
            return false;
        const quint16 busy = quint16(newValue.toUInt());
        if (busy != 0x0000 && busy != 0xFFFF)
            return false;
        d->options.insert(option, int(busy));
        return true;
    }
    case AsciiInputDelimiter: {
        if (!isIntegral(newValue))
            return false;
        // An int is compared as a signed number so that a negative one is refused; an unsigned
        // value needs the upper bound alone.
        const bool fits = newValue.typeId() == QMetaType::Int
                ? newValue.toInt() >= 0 && newValue.toInt() <= 0xFF
                : newValue.toUInt() <= 0xFF;
        if (!fits)
            return false;
        d->options.insert(option, newValue);
        return true;
    }
    case ListenOnlyMode:
        if (newValue.typeId() != QMetaType::Bool)
            return false;
        d->options.insert(option, newValue);
        return true;
    case RunIndicatorStatus: {
        if (!isIntegral(newValue))
            return false;
        const quint8 status = quint8(newValue.toUInt());
        if (status != 0x00 && status != 0xFF)
            return false;
        d->options.insert(option, int(status));
        return true;
    }
    // The limit follows from the 253-byte PDU: function code, byte count, identifier and run
    // indicator take 4 bytes, which leaves 249 for this data.
    case AdditionalData:
        // Identifier, run indicator and these bytes fill at most one answer.
        if (newValue.typeId() != QMetaType::QByteArray || newValue.toByteArray().size() > 249)
            return false;
        d->options.insert(option, newValue);
        return true;
    // The value is stored as the exact type, so later reads need no other conversion. Whether the
    // identification is complete is not judged here; the request handler tests isValid() when a
    // client asks for it.
    case DeviceIdentification:
        if (!newValue.canConvert<QModbusDeviceIdentification>())
            return false;
        d->options.insert(option, QVariant::fromValue(qvariant_cast<QModbusDeviceIdentification>(newValue)));
        return true;
    // Ids below UserOption that have no case above are refused. From UserOption on, any value is
    // stored without a check, since its meaning belongs to the application.
    default:
        if (option < UserOption)
            return false;
        d->options.insert(option, newValue);
        return true;
    }
}

bool QModbusServer::setData(QModbusDataUnit::RegisterType table, quint16 address, quint16 data)
{
    return writeData(QModbusDataUnit(table, address, QList<quint16> { data }));
}

bool QModbusServer::setData(const QModbusDataUnit &unit)
{
    return writeData(unit);
}

// Passing a null `data` turns the call into a test of whether the address exists. On failure
// `*data` keeps its old value.
bool QModbusServer::data(QModbusDataUnit::RegisterType table, quint16 address, quint16 *data) const
{
    QModbusDataUnit unit(table, address, 1);
    if (!readData(&unit))
        return false;
    if (data)
        *data = unit.values().isEmpty() ? 0 : unit.value(0);
    return true;
}

bool QModbusServer::data(QModbusDataUnit *unit) const
{
    return readData(unit);
}

// Writes all of the unit or nothing: the range is checked before the first value changes. A
// missing table, an invalid block or a range outside the block gives false.
bool QModbusServer::writeData(const QModbusDataUnit &unit)
{
    Q_D(QModbusServer);
    const auto it = d->modbusDataUnitMap.find(unit.registerType());
    if (it == d->modbusDataUnitMap.end() || !it->isValid())
        return false;
    // A reference into the map, so that setValue below changes the server's own table and not a
    // copy.
    QModbusDataUnit &block = *it;
    if (!insideBlock(block, unit.startAddress(), unit.valueCount()))
        return false;

    // Writing values that are already there succeeds without a signal. If at least one differs, a
    // single signal covers the whole range of the unit, including the values that stayed the same.
    bool changed = false;
    const qsizetype offset = unit.startAddress() - block.startAddress();
    for (qsizetype i = 0; i < unit.valueCount(); ++i) {
        const quint16 newValue = unit.value(i);
        if (block.value(offset + i) != newValue) {
            block.setValue(offset + i, newValue);
            changed = true;
        }
    }
    // A directly connected slot runs inside this call, before the handler builds its answer. In a
    // read/write request it can therefore still change the registers that are read back
    // afterwards.
    if (changed)
        Q_EMIT dataWritten(unit.registerType(), unit.startAddress(), int(unit.valueCount()));
    return true;
}

// The unit is both question and answer: its type, start address and value count select the range,
// and its values are overwritten. On failure it is left as it was.
bool QModbusServer::readData(QModbusDataUnit *unit) const
{
    Q_D(const QModbusServer);
    if (!unit)
        return false;
    const auto it = d->modbusDataUnitMap.constFind(unit->registerType());
    if (it == d->modbusDataUnitMap.cend() || !it->isValid())
        return false;
    const QModbusDataUnit &block = *it;
    // A negative start address, as in a unit constructed from a type alone, asks for the whole
    // block, and the caller gets its start address and size as well. Addresses decoded from a
    // request are unsigned and do not take this path.
    if (unit->startAddress() < 0) {
        *unit = block;
        return true;
    }
    if (!insideBlock(block, unit->startAddress(), unit->valueCount()))
        return false;
    const QList<quint16> values =
            block.values().mid(unit->startAddress() - block.startAddress(), unit->valueCount());
    unit->setValues(values);
    return true;
}

QModbusResponse QModbusServer::processRequest(const QModbusPdu &request)
{
    return d_func()->processRequest(request);
}

// Receives the function codes that the dispatch does not know. A subclass overrides it to add its
// own functions; without that, such a code is refused as illegal.
QModbusResponse QModbusServer::processPrivateRequest(const QModbusPdu &request)
{
    return refuse(request, QModbusPdu::IllegalFunction);
}

void QModbusServerPrivate::incrementCounter(Counter counter)
{
    ++counters[size_t(counter)]; // wraps from 65535 to 0
}

// The newest event stands at the front, which is also the order in which the log is sent. At the
// size limit the oldest one is dropped.
void QModbusServerPrivate::storeModbusCommEvent(quint8 eventByte)
{
    commEventLog.push_front(eventByte);
    if (commEventLog.size() > MaximumEventCount)
        commEventLog.pop_back();
}

quint16 QModbusServerPrivate::busyStatus() const
{
    return quint16(q_func()->value(QModbusServer::DeviceBusy).toUInt());
}

bool QModbusServerPrivate::listenOnly() const
{
    return q_func()->value(QModbusServer::ListenOnlyMode).toBool();
}

// Reads the range before writing it, so that the client can tell the two failures apart: an
// address that does not exist gives IllegalDataAddress, a write that fails on an existing range
// gives ServerDeviceFailure. Code 0 is no Modbus exception and stands for success, which lets
// callers write `if (const auto refused = ...)`.
QModbusPdu::ExceptionCode QModbusServerPrivate::writeExisting(QModbusDataUnit::RegisterType type,
                                                              int address,
                                                              const QList<quint16> &values)
{
    Q_Q(QModbusServer);
    QModbusDataUnit unit(type, address, quint16(values.size()));
    if (!q->readData(&unit))
        return QModbusPdu::IllegalDataAddress;
    unit.setValues(values);
    if (!q->writeData(unit))
        return QModbusPdu::ServerDeviceFailure;
    return QModbusPdu::ExceptionCode(0);
}

// Chooses the handler by function code. Both file record functions are refused right here, so they
// never reach processPrivateRequest and a subclass cannot add them there.
QModbusResponse QModbusServerPrivate::processRequest(const QModbusPdu &pdu)
{
    Q_Q(QModbusServer);
    const QModbusRequest request(pdu);
    switch (request.functionCode()) {
    case QModbusPdu::ReadCoils:
        return processReadBits(request, QModbusDataUnit::Coils);
    case QModbusPdu::ReadDiscreteInputs:
        return processReadBits(request, QModbusDataUnit::DiscreteInputs);
    case QModbusPdu::ReadHoldingRegisters:
        return processReadRegisters(request, QModbusDataUnit::HoldingRegisters);
    case QModbusPdu::ReadInputRegisters:
        return processReadRegisters(request, QModbusDataUnit::InputRegisters);
    case QModbusPdu::WriteSingleCoil:
        return processWriteSingleCoil(request);
    case QModbusPdu::WriteSingleRegister:
        return processWriteSingleRegister(request);
    case QModbusPdu::ReadExceptionStatus:
        return processReadExceptionStatus(request);
    case QModbusPdu::Diagnostics:
        return processDiagnostics(request);
    case QModbusPdu::GetCommEventCounter:
        return processGetCommEventCounter(request);
    case QModbusPdu::GetCommEventLog:
        return processGetCommEventLog(request);
    case QModbusPdu::WriteMultipleCoils:
        return processWriteMultipleCoils(request);
    case QModbusPdu::WriteMultipleRegisters:
        return processWriteMultipleRegisters(request);
    case QModbusPdu::ReportServerId:
        return processReportServerId(request);
    case QModbusPdu::ReadFileRecord:
    case QModbusPdu::WriteFileRecord:
        return refuse(request, QModbusPdu::IllegalFunction);
    case QModbusPdu::MaskWriteRegister:
        return processMaskWriteRegister(request);
    case QModbusPdu::ReadWriteMultipleRegisters:
        return processReadWriteMultipleRegisters(request);
    case QModbusPdu::ReadFifoQueue:
        return processReadFifoQueue(request);
    case QModbusPdu::EncapsulatedInterfaceTransport:
        return processEncapsulatedInterfaceTransport(request);
    default:
        return q->processPrivateRequest(request);
    }
}

// The common front half of the four read functions. On entry only the register type of `unit`
// matters; the address and quantity come from the request. Quantity is checked before the address,
// so a request wrong in both is answered with IllegalDataValue.
QModbusPdu::ExceptionCode QModbusServerPrivate::readRequested(const QModbusRequest &request,
                                                              int maximumQuantity,
                                                              QModbusDataUnit *unit) const
{
    Q_Q(const QModbusServer);
    if (!sizeIsExact(request))
        return QModbusPdu::IllegalDataValue;
    quint16 address = 0;
    quint16 quantity = 0;
    request.decodeData(&address, &quantity);
    if (quantity < 1 || quantity > maximumQuantity)
        return QModbusPdu::IllegalDataValue;
    *unit = QModbusDataUnit(unit->registerType(), address, quantity);
    if (!q->readData(unit))
        return QModbusPdu::IllegalDataAddress;
    return QModbusPdu::ExceptionCode(0);
}

// The limit of 2000 items gives at most 250 bytes, which fits the one-byte count of the answer.
QModbusResponse QModbusServerPrivate::processReadBits(const QModbusRequest &request,
                                                      QModbusDataUnit::RegisterType type)
{
    QModbusDataUnit unit(type);
    if (const auto refused = readRequested(request, 2000, &unit))
        return refuse(request, refused);
    const auto quantity = int(unit.valueCount());
    // Rounds up to whole bytes and starts from zero, so unused high bits of the last byte stay
    // clear: 10 items need (10 + 7) / 8 = 2 bytes, and the top six bits of the second are 0.
    QByteArray bytes((quantity + 7) / 8, '\0');
    for (int i = 0; i < quantity; ++i) {
        if (unit.value(i))
            bytes[i / 8] = char(quint8(bytes.at(i / 8)) | (1 << (i % 8)));
    }
    return QModbusResponse(request.functionCode(), quint8(bytes.size()), bytes);
}

// Each register takes two bytes, so the limit of 125 keeps the byte count at 250, within a quint8.
QModbusResponse QModbusServerPrivate::processReadRegisters(const QModbusRequest &request,
                                                           QModbusDataUnit::RegisterType type)
{
    QModbusDataUnit unit(type);
    if (const auto refused = readRequested(request, 125, &unit))
        return refuse(request, refused);
    return QModbusResponse(request.functionCode(), quint8(2 * unit.valueCount()), unit.values());
}

QModbusResponse QModbusServerPrivate::processWriteSingleCoil(const QModbusRequest &request)
{
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 address = 0;
    quint16 value = 0;
    request.decodeData(&address, &value);
    // The wire knows two values for a coil, 0xFF00 for on and 0x0000 for off. The word is stored
    // as received, so a coil switched on here holds 0xFF00, while a multiple write stores 1;
    // readers must test for non-zero, as processReadBits does.
    if (value != 0xFF00 && value != 0x0000)
        return refuse(request, QModbusPdu::IllegalDataValue);
    if (const auto refused = writeExisting(QModbusDataUnit::Coils, address, { value }))
        return refuse(request, refused);
    return QModbusResponse(request.functionCode(), address, value);
}

QModbusResponse QModbusServerPrivate::processWriteSingleRegister(const QModbusRequest &request)
{
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 address = 0;
    quint16 value = 0;
    request.decodeData(&address, &value);
    if (const auto refused = writeExisting(QModbusDataUnit::HoldingRegisters, address, { value }))
        return refuse(request, refused);
    return QModbusResponse(request.functionCode(), address, value);
}

// Packs eight consecutive coils into one byte, the coil at the configured offset in bit 0 and the
// one at offset + 7 in bit 7.
QModbusResponse QModbusServerPrivate::processReadExceptionStatus(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    const QVariant offset = q->value(QModbusServer::ExceptionStatusOffset);
    if (isUnset(offset))
        return refuse(request, QModbusPdu::ServerDeviceFailure);
    QModbusDataUnit coils(QModbusDataUnit::Coils, offset.toInt(), 8);
    if (!q->readData(&coils))
        return refuse(request, QModbusPdu::IllegalDataAddress);
    quint8 status = 0;
    for (int i = 0; i < 8; ++i) {
        if (coils.value(i))
            status |= quint8(1 << i);
    }
    return QModbusResponse(request.functionCode(), status);
}

// Works in stages: the query echo first, then unknown sub-functions, then the size, then the two
// sub-functions that accept non-zero data, and last those that require a data word of 0. A new
// sub-function has to be added to `known` as well as to the switch that suits its data.
QModbusResponse QModbusServerPrivate::processDiagnostics(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    quint16 subFunction = 0;
    quint16 data = 0;
    request.decodeData(&subFunction, &data);
    const QModbusResponse echo(request.functionCode(), request.data());

    // Answered before the size check because the query may carry data of any length, all of which
    // goes back unchanged.
    if (subFunction == ReturnQueryData)
        return echo;
    const bool known = subFunction <= ForceListenOnlyMode
            || (subFunction >= ClearCountersAndDiagnosticRegister
                && subFunction <= ReturnBusCharacterOverrunCount)
            || subFunction == ClearOverrunCounterAndFlag;
    if (!known)
        return refuse(request, QModbusPdu::IllegalFunction);
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);

    switch (subFunction) {
    case RestartCommunicationsOption: {
        if (data != 0x0000 && data != 0xFF00)
            return refuse(request, QModbusPdu::IllegalDataValue);
        // The order matters: the log is cleared before the restart event is stored, so that event
        // survives as the newest entry, and after a restart with 0xFF00 as the only one.
        // Listen-only mode ends before the line is opened again. If reopening fails, counters,
        // mode and log have already changed.
        q->disconnectDevice();
        if (data == 0xFF00)
            commEventLog.clear();
        resetCounters();
        q->setValue(QModbusServer::ListenOnlyMode, false);
        storeModbusCommEvent(CommunicationRestartEvent);
        if (!q->connectDevice()) {
            qCWarning(QT_MODBUS) << "(Server) Cannot restart server communication";
            return refuse(request, QModbusPdu::ServerDeviceFailure);
        }
        return echo;
    }
    case ChangeAsciiInputDelimiter:
        if ((data & 0xFF) != 0)
            return refuse(request, QModbusPdu::IllegalDataValue);
        // Taken as a signed byte: 0x80 and up are refused by the option.
        q->setValue(QModbusServer::AsciiInputDelimiter, int(qint8(data >> 8)));
        return echo;
    default:
        break;
    }

    // The sub-functions left from here on carry no argument, so a data word other than 0 is
    // refused before anything is changed.
    if (data != 0x0000)
        return refuse(request, QModbusPdu::IllegalDataValue);
    switch (subFunction) {
    case ReturnDiagnosticRegister:
        return QModbusResponse(request.functionCode(), subFunction,
                               quint16(q->value(QModbusServer::DiagnosticRegister).toUInt()));
    case ForceListenOnlyMode:
        q->setValue(QModbusServer::ListenOnlyMode, true);
        storeModbusCommEvent(EnteredListenOnlyModeEvent);
        return QModbusResponse(); // never answered
    case ClearCountersAndDiagnosticRegister:
        resetCounters();
        q->setValue(QModbusServer::DiagnosticRegister, 0);
        return echo;
    // Resets the overrun counter alone and clears bit 0 of the diagnostic register, keeping the
    // other bits: 0x0005 becomes 0x0004.
    case ClearOverrunCounterAndFlag: {
        counters[BusCharacterOverrun] = 0;
        const quint16 reg = quint16(q->value(QModbusServer::DiagnosticRegister).toUInt());
        q->setValue(QModbusServer::DiagnosticRegister, int(quint16(reg & ~1u)));
        return echo;
    }
    // The sub-function code itself is the index, so the Counter enumerators must keep the values
    // of the matching sub-functions. The `known` test above keeps the index in range.
    default: // the counters 0x0B to 0x12
        return QModbusResponse(request.functionCode(), subFunction, counters[subFunction]);
    }
}

QModbusResponse QModbusServerPrivate::processGetCommEventCounter(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    if (isUnset(q->value(QModbusServer::DeviceBusy)))
        return refuse(request, QModbusPdu::ServerDeviceFailure);
    return QModbusResponse(request.functionCode(), busyStatus(), counters[CommEvent]);
}

QModbusResponse QModbusServerPrivate::processGetCommEventLog(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    if (isUnset(q->value(QModbusServer::DeviceBusy)))
        return refuse(request, QModbusPdu::ServerDeviceFailure);
    QByteArray events;
    events.reserve(qsizetype(commEventLog.size()));
    for (quint8 event : commEventLog)
        events.append(char(event));
    // The byte count covers three words, status, event count and message count, plus one byte for
    // each event: 4 events give 4 + 6 = 10.
    return QModbusResponse(request.functionCode(), quint8(events.size() + 6), busyStatus(),
                           counters[CommEvent], counters[BusMessage], events);
}

QModbusResponse QModbusServerPrivate::processWriteMultipleCoils(const QModbusRequest &request)
{
    if (!sizeIsAtLeast(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 address = 0;
    quint16 quantity = 0;
    quint8 byteCount = 0;
    request.decodeData(&address, &quantity, &byteCount);
    // The five bytes before the coil data are address, quantity and byte count. The announced
    // count must match what arrived and also what the quantity needs: 10 coils take 2 bytes, so
    // the data size must be 7.
    if (byteCount != request.dataSize() - 5)
        return refuse(request, QModbusPdu::IllegalDataValue);
    // 0x7B0 is 1968 coils or 246 bytes, which with the function code and the five head bytes makes
    // a PDU of 252 bytes.
    if (quantity < 1 || quantity > 0x7B0 || byteCount != (quantity + 7) / 8)
        return refuse(request, QModbusPdu::IllegalDataValue);
    const QList<quint16> coils = unpackBits(request.data(), 5, quantity);
    if (const auto refused = writeExisting(QModbusDataUnit::Coils, address, coils))
        return refuse(request, refused);
    return QModbusResponse(request.functionCode(), address, quantity);
}

QModbusResponse QModbusServerPrivate::processWriteMultipleRegisters(const QModbusRequest &request)
{
    if (!sizeIsAtLeast(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 address = 0;
    quint16 quantity = 0;
    quint8 byteCount = 0;
    request.decodeData(&address, &quantity, &byteCount);
    // The product is an int, so a huge quantity cannot wrap round to a matching byte count: 0x8001
    // gives 65538, not 2.
    if (byteCount != request.dataSize() - 5 || byteCount != 2 * quantity)
        return refuse(request, QModbusPdu::IllegalDataValue);
    if (quantity < 1 || quantity > 123)
        return refuse(request, QModbusPdu::IllegalDataValue);
    const QList<quint16> registers = unpackWords(request.data(), 5, quantity);
    if (const auto refused = writeExisting(QModbusDataUnit::HoldingRegisters, address, registers))
        return refuse(request, refused);
    return QModbusResponse(request.functionCode(), address, quantity);
}

QModbusResponse QModbusServerPrivate::processReportServerId(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    const QVariant identifier = q->value(QModbusServer::ServerIdentifier);
    if (isUnset(identifier))
        return refuse(request, QModbusPdu::ServerDeviceFailure);
    const QVariant runIndicator = q->value(QModbusServer::RunIndicatorStatus);
    if (isUnset(runIndicator))
        return refuse(request, QModbusPdu::ServerDeviceFailure);

    // Identifier and run indicator are one byte each, so a larger identifier is cut to its low
    // byte. With additional data at its limit of 249 the payload is 251 bytes and still fits the
    // byte count.
    QByteArray payload;
    payload.append(char(quint8(identifier.toUInt())));
    payload.append(char(quint8(runIndicator.toUInt())));
    const QVariant additional = q->value(QModbusServer::AdditionalData);
    if (additional.isValid())
        payload.append(additional.toByteArray());
    return QModbusResponse(request.functionCode(), quint8(payload.size()), payload);
}

QModbusResponse QModbusServerPrivate::processMaskWriteRegister(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsExact(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 address = 0;
    quint16 andMask = 0;
    quint16 orMask = 0;
    request.decodeData(&address, &andMask, &orMask);
    quint16 current = 0;
    if (!q->data(QModbusDataUnit::HoldingRegisters, address, &current))
        return refuse(request, QModbusPdu::IllegalDataAddress);
    // Bits set in the AND mask keep the current value, the others are taken from the OR mask. With
    // current 0x00AB, AND 0x00F0 and OR 0x0305, the kept part is 0x00A0 and the new part 0x0305,
    // so the result is 0x03A5.
    const quint16 result = quint16((current & andMask) | (orMask & ~andMask));
    if (!q->setData(QModbusDataUnit::HoldingRegisters, address, result))
        return refuse(request, QModbusPdu::ServerDeviceFailure);
    return QModbusResponse(request.functionCode(), request.data());
}

QModbusResponse QModbusServerPrivate::processReadWriteMultipleRegisters(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsAtLeast(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 readAddress = 0;
    quint16 readQuantity = 0;
    quint16 writeAddress = 0;
    quint16 writeQuantity = 0;
    quint8 byteCount = 0;
    request.decodeData(&readAddress, &readQuantity, &writeAddress, &writeQuantity, &byteCount);
    // Nine bytes precede the register data: two addresses, two quantities and the byte count. All
    // of these checks come before the write, so a malformed request changes no register.
    if (byteCount != request.dataSize() - 9 || byteCount != 2 * writeQuantity)
        return refuse(request, QModbusPdu::IllegalDataValue);
    if (readQuantity < 1 || readQuantity > 123 || writeQuantity < 1 || writeQuantity > 121)
        return refuse(request, QModbusPdu::IllegalDataValue);

    // When the two ranges overlap, the answer shows the values just written.
    const QList<quint16> written = unpackWords(request.data(), 9, writeQuantity);
    if (const auto refused = writeExisting(QModbusDataUnit::HoldingRegisters, writeAddress, written))
        return refuse(request, refused);
    // The write is made first, as the function prescribes, even if the read fails.
    QModbusDataUnit read(QModbusDataUnit::HoldingRegisters, readAddress, readQuantity);
    if (!q->readData(&read))
        return refuse(request, QModbusPdu::IllegalDataAddress);
    return QModbusResponse(request.functionCode(), quint8(2 * readQuantity),
                           read.values().mid(0, readQuantity));
}

// The register at the requested address holds the queue length, and the entries follow it
// directly. The queue is copied, not emptied, and a length above 31 is refused.
QModbusResponse QModbusServerPrivate::processReadFifoQueue(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (!sizeIsAtLeast(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    quint16 address = 0;
    request.decodeData(&address);
    quint16 count = 0;
    if (!q->data(QModbusDataUnit::HoldingRegisters, address, &count))
        return refuse(request, QModbusPdu::IllegalDataAddress);
    if (count > 31)
        return refuse(request, QModbusPdu::IllegalDataValue);
    // The sum is an int, so address 65535 leads to 65536 and does not wrap to 0. An empty queue
    // reads no registers and is answered with a byte count of 2, the size of the length word
    // itself.
    QModbusDataUnit fifo(QModbusDataUnit::HoldingRegisters, address + 1, count);
    if (!q->readData(&fifo))
        return refuse(request, QModbusPdu::IllegalDataAddress);
    return QModbusResponse(request.functionCode(), quint16(2 * count + 2), count,
                           fifo.values().mid(0, count));
}

QModbusResponse QModbusServerPrivate::processEncapsulatedInterfaceTransport(const QModbusRequest &request)
{
    if (!sizeIsAtLeast(request))
        return refuse(request, QModbusPdu::IllegalDataValue);
    // The size check has to come first because at(0) needs a byte to be there. 0x0E selects
    // reading the device identification; other transport types are refused as an illegal function.
    if (quint8(request.data().at(0)) != 0x0E)
        return refuse(request, QModbusPdu::IllegalFunction);
    return processReadDeviceIdentification(request);
}

QModbusResponse QModbusServerPrivate::processReadDeviceIdentification(const QModbusRequest &request)
{
    Q_Q(QModbusServer);
    if (request.dataSize() != 3)
        return refuse(request, QModbusPdu::IllegalDataValue);
    const QVariant stored = q->value(QModbusServer::DeviceIdentification);
    if (isUnset(stored) || !stored.canConvert<QModbusDeviceIdentification>())
        return refuse(request, QModbusPdu::ServerDeviceFailure);
    const auto identification = qvariant_cast<QModbusDeviceIdentification>(stored);
    if (!identification.isValid())
        return refuse(request, QModbusPdu::ServerDeviceFailure);

    quint8 meiType = 0;
    quint8 readCode = 0;
    quint8 requested = 0;
    request.decodeData(&meiType, &readCode, &requested);
    // If the requested object does not exist, a stream read starts over from the vendor name,
    // while a read of one individual object is refused.
    int objectId = requested;
    if (!identification.contains(objectId)) {
        objectId = QModbusDeviceIdentification::VendorNameObjectId;
        if (readCode == QModbusDeviceIdentification::IndividualReadDeviceIdCode
            || !identification.contains(objectId)) {
            return refuse(request, QModbusPdu::IllegalDataAddress);
        }
    }

    const auto conformity = quint8(identification.conformityLevel());
    // The read code sets the last object id of the stream: basic, regular and extended each reach
    // further. An individual read returns at once with a single object, and an unknown code is
    // refused.
    int lastObjectId = 0;
    switch (readCode) {
    case QModbusDeviceIdentification::BasicReadDeviceIdCode:
        lastObjectId = QModbusDeviceIdentification::MajorMinorRevisionObjectId;
        break;
    case QModbusDeviceIdentification::RegularReadDeviceIdCode:
        lastObjectId = QModbusDeviceIdentification::UserApplicationNameObjectId;
        break;
    case QModbusDeviceIdentification::ExtendedReadDeviceIdCode:
        lastObjectId = QModbusDeviceIdentification::UndefinedObjectId;
        break;
    case QModbusDeviceIdentification::IndividualReadDeviceIdCode: {
        const QByteArray object = identification.value(objectId);
        return QModbusResponse(request.functionCode(), meiType, readCode, conformity, quint8(0),
                               quint8(0), quint8(1), quint8(objectId), quint8(object.size()), object);
    }
    default:
        return refuse(request, QModbusPdu::IllegalDataValue);
    }

    // Header: MEI type, read code, conformity, more follows, next object id, object count.
    enum { MoreFollows = 3, NextObjectId = 4, ObjectCount = 5 };
    QModbusPdu header;
    header.encodeData(meiType, readCode, conformity, quint8(0), quint8(0), quint8(0));
    QByteArray payload = header.data();
    const QList<int> ids = identification.objectIds();
    // Relies on the ids coming in ascending order: ids before the start are skipped, and the first
    // one beyond the category ends the loop.
    for (int id : ids) {
        if (id < objectId)
            continue;
        if (id > lastObjectId)
            break;
        const QByteArray object = identification.value(id);
        QByteArray entry;
        entry.append(char(id));
        entry.append(char(quint8(object.size())));
        entry.append(object);
        // A PDU, function code included, carries at most 253 bytes.
        if (1 + payload.size() + entry.size() > 253) {
            // The object that no longer fits is left out whole, and the header tells the client to
            // ask again from its id. With three objects of 100 bytes, each entry takes 102: the
            // PDU grows from 7 to 109 and 211, the third would make it 313, so two are sent and
            // the third is named as next.
            payload[MoreFollows] = char(0xFF);
            payload[NextObjectId] = char(id);
            break;
        }
        payload.append(entry);
        // The count in the header is raised with each entry appended, so it is right however the
        // loop ends.
        payload[ObjectCount] = char(quint8(payload.at(ObjectCount)) + 1);
    }
    return QModbusResponse(request.functionCode(), payload);
}
