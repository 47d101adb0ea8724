#include "modbustransport.h"

#include "authorizationhash.h"
#include "datalinklogging.h"
#include "datasource.h"
#include "qmodbusrtuserialclient.h"
#include "qmodbustcpclient.h"
#include "variable.h"

#include <QElapsedTimer>
#include <QMetaEnum>
#include <QSettings>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

namespace {
// Registers one request takes, counted before the last variable joins.
constexpr int ReadJoinLimit = 32;
constexpr int WriteJoinLimit = 16;
// The devices' own block functions 0x45 (read) and 0x47 (write).
constexpr int BlockRegisterType = 69;
// The poll timer never fires early, but a block sent in the previous cycle must not wait
// a whole cycle more for the sake of a millisecond.
constexpr qint64 PeriodSlackMs = 5;
// The most registers one read takes: the limit, less one, and the widest value after it.
constexpr int MostReadRegisters = ReadJoinLimit - 1 + 4;
// Where the controller keeps its login challenge, and the account the login names.
constexpr quint16 ChallengeRegister = 0x0038;
constexpr quint8 LoginSubFunction = 0x40;

QList<quint16> wordsOf(quint64 value, int count)
{
    QList<quint16> words;
    for (int i = count - 1; i >= 0; --i)
        words.append(quint16(value >> (16 * i)));
    return words;
}

quint64 valueOf(const QList<quint16> &words, int offset, int count)
{
    quint64 value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 16 | words.at(offset + i);
    return value;
}

// Errors of the link itself, as against a device that answered with a refusal.
bool isLinkFault(QModbusDevice::Error error)
{
    switch (error) {
    case QModbusDevice::ReadError:
    case QModbusDevice::WriteError:
    case QModbusDevice::ConnectionError:
    case QModbusDevice::TimeoutError:
    case QModbusDevice::ReplyAbortedError:
        return true;
    default:
        return false;
    }
}

template<typename To, typename From>
To bitCast(From from)
{
    static_assert(sizeof(To) == sizeof(From));
    To to;
    std::memcpy(&to, &from, sizeof to);
    return to;
}
} // namespace

// A run of consecutive registers of one type on one server, moved by one request.
struct ModbusTransport::RegisterBlock
{
    int registerType = 0;
    int startRegister = -1;
    // Read block: a placeholder per register; write block: the encoded values.
    QList<quint16> values;
    QStringList names;
    // Registers of each name, so that a variable removed meanwhile can be stepped over.
    QList<int> sizes;
    int period = NoPeriod;
    // When the last request went out; invalid while the block is due at once.
    QElapsedTimer lastRequest;
    int serverAddress = 0;
    // Its last request failed on the link (or the link could not be made for it).
    bool linkFailed = false;
    // Reads back the variable of a write that failed; it takes no other variable.
    bool readBack = false;
    // A write of its variable went out after it: its answer is older than that write.
    bool superseded = false;
    // Its request was waiting on a TCP connection that was closed because another went
    // unanswered: the abort that ends it means no answer in time.
    bool closedUnanswered = false;
    // Write block: the write it belongs to, what became of it, and why it failed.
    quint64 write = 0;
    WriteOutcome outcome = WriteOutcome::Pending;
    QString failure;
    int failureCode = 0;

    int valueCount() const { return int(values.size()); }
    QModbusDataUnit dataUnit() const
    {
        return QModbusDataUnit(QModbusDataUnit::RegisterType(registerType), startRegister, values);
    }
};

ModbusTransport::ModbusTransport(QObject *parent) : Transport(parent)
{
    m_pollTimer.setSingleShot(true);
    // A coarse timer may fire early, and a block then waits a whole cycle more.
    m_pollTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_pollTimer, &QTimer::timeout, this, &ModbusTransport::work);
}

ModbusTransport::~ModbusTransport()
{
    clear();
    if (m_client)
        m_client->disconnect(this);
}

void ModbusTransport::setLinkTiming(int serialTimeoutMs, int networkTimeoutMs, int retries)
{
    m_serialTimeout = serialTimeoutMs;
    m_networkTimeout = networkTimeoutMs;
    m_retries = retries;
}

void ModbusTransport::sync(const QStringList &names, bool toDevice)
{
    if (names.isEmpty()) {
        setErrorString(tr("Пустой список переменных"));
        qCWarning(lcDataLink).noquote() << errorString();
        endSync(false);
        return;
    }

    QList<Variable *> variables;
    QString unwritten;
    if (DataSource *source = dataSource()) {
        for (const QString &name : names) {
            Variable *variable = source->variable(name);
            // A name given twice is moved once.
            if (!variable || modbusSource(variable).isEmpty() || variables.contains(variable))
                continue;
            const QString refusal = toDevice ? writeRefusal(variable) : QString();
            if (!refusal.isEmpty()) {
                unwritten = refusal;
                qCWarning(lcDataLink).noquote() << "Variable" << name << "is not written:" << refusal;
                // Its writer hears of it at once, polling or not: nothing of it goes out.
                reportWriteFailed(name, refusal);
                continue;
            }
            variables.append(variable);
        }
    }
    std::stable_sort(variables.begin(), variables.end(), [](const Variable *a, const Variable *b) {
        return modbusSource(a).value(QStringLiteral("register")).toInt()
                < modbusSource(b).value(QStringLiteral("register")).toInt();
    });
    if (toDevice) {
        ++m_writes;
        m_lastWrite.clear();
    }
    // Polling has no end of its own; what is asked while it runs has. What is asked in the
    // same turn as the polling's start belongs to it.
    const bool wasPolling = polling();
    const bool pass = wasPolling && !m_pollingStarts;
    if (pass && !m_passOpen) {
        m_passOpen = true;
        m_passFailed = false;
    }
    for (Variable *variable : std::as_const(variables)) {
        // A variable that a block reads already is read with it: another block would read
        // it once more in every cycle, for as long as the polling runs. A polled block on
        // the wire answers for this synchronisation with its next answer; a one-off read on
        // the wire was asked before, and this one reads anew.
        BlockPointer block = toDevice ? BlockPointer() : readBlockOf(variable->objectName());
        const bool onWire = block && m_pendingByBlock.contains(block.get());
        if (onWire && block->period == NoPeriod)
            block.reset();
        if (!block) {
            block = placeVariable(variable, toDevice);
            if (toDevice && !m_lastWrite.contains(block))
                m_lastWrite.append(block);
        } else if (pass && onWire && !m_passAwaitsNext.contains(block))
            m_passAwaitsNext.append(block);
        if (pass && !m_passBlocks.contains(block))
            m_passBlocks.append(block);
    }
    if (!wasPolling && polling() && !m_pollingStarts) {
        m_pollingStarts = true;
        QMetaObject::invokeMethod(this, [this] { m_pollingStarts = false; }, Qt::QueuedConnection);
    }
    if (m_step == Step::Idle) {
        m_outcome = Outcome::Clean;
        enter(Step::Working);
    }
    if (!unwritten.isEmpty()) {
        noteFailure(unwritten);
        if (pass)
            m_passFailed = true;
    }

    if (!m_client)
        createClient();
    work();
}

void ModbusTransport::syncStop()
{
    m_minPeriod = NoPeriod;
    m_pollTimer.stop();
    clear();
    m_lastWrite.clear();
}

void ModbusTransport::suspend()
{
    m_suspended = true;
}

void ModbusTransport::resume()
{
    m_suspended = false;
}

QStringList ModbusTransport::polledNames() const
{
    QStringList names;
    if (m_minPeriod == NoPeriod)
        return names;
    for (const BlockPointer &block : m_readBlocks) {
        if (block->period == NoPeriod)
            continue;
        for (const QString &name : std::as_const(block->names)) {
            if (!names.contains(name))
                names.append(name);
        }
    }
    return names;
}

QVariantMap ModbusTransport::modbusSource(const Variable *variable)
{
    return variable->property("source").toMap().value(QStringLiteral("modbus")).toMap();
}

QString ModbusTransport::writeRefusal(const Variable *variable)
{
    if (modbusSource(variable).isEmpty())
        return tr("значение не связано с регистром устройства");
    if (variable->dataType() == QMetaType::UnknownType)
        return tr("тип значения неизвестен");
    return QString();
}

int ModbusTransport::registerCount(int dataType)
{
    switch (dataType) {
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::Float:
        return 2;
    case QMetaType::Double:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return 4;
    default:
        return 1;
    }
}

QList<quint16> ModbusTransport::encodeValue(const Variable *variable)
{
    const QVariant value = variable->value();
    switch (variable->dataType()) {
    case QMetaType::Int:
    case QMetaType::Long:
        return wordsOf(quint32(value.toInt()), 2);
    case QMetaType::UInt:
    case QMetaType::ULong:
        return wordsOf(value.toUInt(), 2);
    case QMetaType::Float:
        return wordsOf(bitCast<quint32>(value.toFloat()), 2);
    case QMetaType::Double:
        return wordsOf(bitCast<quint64>(value.toDouble()), 4);
    case QMetaType::LongLong:
        return wordsOf(quint64(value.toLongLong()), 4);
    case QMetaType::ULongLong:
        return wordsOf(value.toULongLong(), 4);
    case QMetaType::Char:
        return { quint16(qint16(qint8(value.toInt()))) };
    case QMetaType::UChar:
        return { quint16(quint8(value.toUInt())) };
    case QMetaType::UShort:
        return { quint16(value.toUInt()) };
    default:
        return { quint16(qint16(value.toInt())) };
    }
}

bool ModbusTransport::decodeValue(Variable *variable, const QList<quint16> &words, int offset)
{
    const int type = variable->dataType();
    const int count = registerCount(type);
    if (words.size() < offset + count) {
        qCDebug(lcDataLink).noquote()
                << QStringLiteral("Недостаточно длины массива для преобразования в тип  %1").arg(type);
        return false;
    }
    const quint64 bits = valueOf(words, offset, count);
    QVariant value;
    switch (type) {
    case QMetaType::Int:
    case QMetaType::Long:
        value = qint32(quint32(bits));
        break;
    case QMetaType::UInt:
    case QMetaType::ULong:
        value = quint32(bits);
        break;
    case QMetaType::Float:
        value = bitCast<float>(quint32(bits));
        break;
    case QMetaType::Double:
        value = bitCast<double>(bits);
        break;
    case QMetaType::LongLong:
        value = qint64(bits);
        break;
    case QMetaType::ULongLong:
        value = bits;
        break;
    case QMetaType::Char:
        value = int(qint8(bits & 0xFF));
        break;
    case QMetaType::UChar:
        value = int(bits & 0xFF);
        break;
    case QMetaType::UShort:
        value = int(bits);
        break;
    default:
        value = int(qint16(bits));
    }
    variable->setValue(value);
    return true;
}

bool ModbusTransport::leadsTo(Step from, Step to)
{
    // The end of the exchange, a stop or a refused login leads from every step to Idle.
    if (to == Step::Idle)
        return true;
    switch (from) {
    case Step::Idle:
        // A synchronisation.
        return to == Step::Working;
    case Step::Working:
        // A cycle that finds the link unconnected.
        return to == Step::Calling;
    case Step::Calling:
        // The call started the attempt, or it connected within the call, or it failed.
        return to == Step::Connecting || to == Step::LoggingIn || to == Step::Working;
    case Step::Connecting:
        // Connected over TCP, or connected with no login to make, or given up.
        return to == Step::LoggingIn || to == Step::Working;
    case Step::LoggingIn:
        // Let in, or the link failed under the login.
        return to == Step::Working;
    }
    return false;
}

void ModbusTransport::enter(Step next)
{
    if (next == m_step)
        return;
    static const char *const names[] = { "Idle", "Working", "Calling", "Connecting", "LoggingIn" };
    const char *from = names[int(m_step)];
    const char *to = names[int(next)];
    if (!leadsTo(m_step, next))
        qCWarning(lcDataLink) << "Modbus exchange moves from" << from << "to" << to << "by no known way";
    qCDebug(lcDataLink) << "Modbus exchange" << from << "->" << to;
    m_step = next;
    ++m_epoch;
}

ModbusTransport::BlockPointer ModbusTransport::readBlockOf(const QString &name) const
{
    for (const BlockPointer &block : m_readBlocks) {
        if (!block->readBack && !block->superseded && block->names.contains(name))
            return block;
    }
    return {};
}

ModbusTransport::BlockPointer ModbusTransport::placeVariable(Variable *variable, bool toDevice)
{
    const QVariantMap source = modbusSource(variable);
    const int registerAddress = source.value(QStringLiteral("register")).toInt();
    int registerType = quint16(source.value(QStringLiteral("regType")).toUInt());
    if (registerType == 0)
        registerType = variable->dataType() == QMetaType::Bool ? QModbusDataUnit::Coils
                                                                : QModbusDataUnit::HoldingRegisters;
    // A negative period would stop the poll timer for good: it reads once, like 0.
    const int period = qMax(0, source.value(QStringLiteral("period")).toInt());
    const int serverAddress = source.value(QStringLiteral("address")).toInt();

    if (period != 0 && period < m_minPeriod)
        m_minPeriod = period;

    if (toDevice)
        dropReadBack(variable->objectName());

    QList<BlockPointer> &blocks = toDevice ? m_writeBlocks : m_readBlocks;
    const int limit = toDevice ? WriteJoinLimit : ReadJoinLimit;
    BlockPointer block;
    for (const BlockPointer &candidate : std::as_const(blocks)) {
        // A write stops at its own first failure only: its blocks are its own.
        if (candidate->serverAddress == serverAddress && candidate->registerType == registerType
            && !candidate->readBack && (!toDevice || candidate->write == m_writes)
            && candidate->startRegister + candidate->valueCount() == registerAddress) {
            block = candidate;
            break;
        }
    }
    // A block in flight has its request on the wire already: what joined it now would
    // be missing from the answer, or would be reported written without being sent.
    if (!block || block->valueCount() >= limit || m_pendingByBlock.contains(block.get())) {
        block = std::make_shared<RegisterBlock>();
        block->registerType = registerType;
        block->startRegister = registerAddress;
        block->serverAddress = serverAddress;
        if (toDevice)
            block->write = m_writes;
        // Suspended, nothing polls: a block is read in this one pass or never.
        if (!m_suspended)
            block->lastRequest.start();
        blocks.append(block);
    }

    const int size = registerCount(variable->dataType());
    block->values += toDevice ? encodeValue(variable) : QList<quint16>(size, 0);
    block->names.append(variable->objectName());
    block->sizes.append(size);
    if (!toDevice && period != 0 && period < block->period)
        block->period = period;
    return block;
}

QVariantList ModbusTransport::writeReport() const
{
    static const char *const outcomes[] = { "pending", "written", "refused", "unconfirmed", "unsent" };
    QVariantList report;
    for (const BlockPointer &block : m_lastWrite) {
        report.append(QVariantMap {
                // Only coils hold bits that a write can reach.
                { QStringLiteral("kind"), block->registerType == QModbusDataUnit::Coils ? QStringLiteral("coils")
                                                                                         : QStringLiteral("registers") },
                { QStringLiteral("address"), block->serverAddress },
                { QStringLiteral("first"), block->startRegister },
                { QStringLiteral("last"), block->startRegister + block->valueCount() - 1 },
                { QStringLiteral("names"), block->names },
                { QStringLiteral("outcome"), QString::fromLatin1(outcomes[int(block->outcome)]) },
                { QStringLiteral("error"), block->failure } });
    }
    return report;
}

int ModbusTransport::serialTimeout() const
{
    // A read of the most registers is the longest exchange: 8 bytes out, 5 + 2 per register back.
    return QModbusRtuSerialClient::responseTimeout(m_baudrate, 8, 5 + 2 * MostReadRegisters, m_serialTimeout);
}

int ModbusTransport::endLimit() const
{
    // What the client may take at worst: a connection, a login of two requests, and every
    // block, each request with all its resends and as long again. On a serial line each send
    // waits as long as its server has lately answered, a time-out where it answers in time.
    // Twice that, for a slow machine.
    const bool serial = m_devIP.isEmpty();
    qint64 wait = serial ? serialTimeout() : m_networkTimeout;
    if (const auto *rtu = qobject_cast<const QModbusRtuSerialClient *>(m_client)) {
        for (const QList<BlockPointer> *blocks : { &m_readBlocks, &m_writeBlocks }) {
            for (const BlockPointer &block : *blocks)
                wait = qMax<qint64>(wait, rtu->answerWait(block->serverAddress));
        }
    }
    const qint64 sends = qint64(m_retries) + 1;
    const qint64 perRequest = (serial ? sends + 2 : sends + 1) * wait + 100;
    const qint64 requests = 3 + m_readBlocks.size() + m_writeBlocks.size();
    const qint64 limit = 2 * requests * perRequest;
    return int(qMin<qint64>(limit, std::numeric_limits<int>::max()));
}

void ModbusTransport::createClient()
{
    if (m_devIP.isEmpty())
        m_client = new QModbusRtuSerialClient(this);
    else
        m_client = new QModbusTcpClient(this);
    connect(m_client, &QModbusDevice::errorOccurred, this, &ModbusTransport::error);
    // Once for the life of the client: a handler connected per synchronisation would log
    // in and run a work cycle once per connection made.
    connect(m_client, &QModbusDevice::stateChanged, this, &ModbusTransport::stateChanged);
}

void ModbusTransport::connectClient()
{
    setErrorString(QString());
    if (qobject_cast<QModbusTcpClient *>(m_client)) {
        m_client->setConnectionParameter(QModbusDevice::NetworkPortParameter, NetworkPort);
        m_client->setConnectionParameter(QModbusDevice::NetworkAddressParameter, m_devIP);
        m_client->setTimeout(m_networkTimeout);
    } else {
        m_client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, m_port);
        m_client->setConnectionParameter(QModbusDevice::SerialParityParameter, m_parity);
        m_client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, m_baudrate);
        m_client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, 8);
        m_client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, 1);
        // A slow line must not make every long answer late.
        m_client->setTimeout(serialTimeout());
    }
    m_client->setNumberOfRetries(m_retries);

    // Within the call the client reports its state changes, and the call's own result
    // says whether the attempt started.
    enter(Step::Calling);
    const bool started = m_client->connectDevice();
    if (m_step != Step::Calling)
        return;
    if (!started) {
        enter(Step::Working);
        linkFailed(QStringLiteral("Connect failed: ") + m_client->errorString(), m_client->error());
    } else if (m_client->state() == QModbusDevice::UnconnectedState) {
        // Given up within the call (no route to the host): no state change is left to
        // report it, and the error is in already.
        enter(Step::Working);
        connectionFailed(m_epoch);
    } else {
        enter(Step::Connecting);
    }
}

void ModbusTransport::stateChanged(QModbusDevice::State state)
{
    qCDebug(lcDataLink).noquote() << "stateChanged "
                                  << QMetaEnum::fromType<QModbusDevice::State>().valueToKey(state);
    if (state == QModbusDevice::ConnectedState) {
        if (m_step != Step::Calling && m_step != Step::Connecting)
            return;
        // Every new TCP connection logs in, also while the poll timer runs: requests
        // of the timer's next cycle on a connection without a login would be refused.
        if (qobject_cast<QModbusTcpClient *>(m_client)) {
            login();
        } else {
            enter(Step::Working);
            work();
        }
    } else if (state == QModbusDevice::UnconnectedState && m_step == Step::Connecting) {
        // The attempt failed after it started. The client reports its error after the
        // state, so the end is taken up once both are in.
        enter(Step::Working);
        const quint64 attempt = m_epoch;
        QMetaObject::invokeMethod(this, [this, attempt] { connectionFailed(attempt); },
                                  Qt::QueuedConnection);
    }
}

void ModbusTransport::connectionFailed(quint64 attempt)
{
    if (attempt != m_epoch)
        return;
    linkFailed(errorString().isEmpty() ? QStringLiteral("Connect failed: ") + m_client->errorString() : errorString(),
               m_client->error());
}

void ModbusTransport::linkFailed(const QString &text, int code)
{
    qCDebug(lcDataLink).noquote() << text;
    // Nothing that waits got through: each variable says why. Copies: a page that hears of
    // a failed write may synchronise anew.
    for (const bool write : { false, true }) {
        const QList<BlockPointer> blocks = write ? m_writeBlocks : m_readBlocks;
        for (const BlockPointer &block : blocks) {
            if (m_pendingByBlock.contains(block.get()))
                continue;
            if (write)
                block->outcome = WriteOutcome::Unsent;
            failBlock(block.get(), write, text, code, true);
            if (m_passBlocks.removeAll(block) > 0)
                m_passFailed = true;
        }
    }
    setErrorString(text);
    noteFailure(text);
    finishIfIdle();
}

void ModbusTransport::error()
{
    if (m_client)
        setErrorString(m_client->errorString());
}

void ModbusTransport::login()
{
    if (m_uid.isEmpty()) {
        enter(Step::Working);
        work();
        return;
    }
    const QVariant stored = QSettings().value(QStringLiteral("Authorization/") + m_uid + QLatin1Char('t'));
    bool isNumber = false;
    const qint64 password = stored.toLongLong(&isNumber);
    if (!isNumber || password < 0) {
        loginFailed(tr("Требуется сопряжение с контроллером."), QModbusDevice::NoError);
        return;
    }

    enter(Step::LoggingIn);
    QModbusReply *reply = m_client->sendRawRequest(
            QModbusRequest(QModbusPdu::ReadBlock, ChallengeRegister, quint16(2)), 0);
    if (!reply) {
        loginFailed(tr("Ошибка запроса авторизации. %1").arg(m_client->errorString()), m_client->error());
        return;
    }
    const quint64 epoch = m_epoch;
    connect(reply, &QModbusReply::finished, this,
            [this, reply, epoch, password] { challengeAnswered(reply, epoch, quint32(password)); },
            Qt::QueuedConnection);
}

void ModbusTransport::challengeAnswered(QModbusReply *reply, quint64 epoch, quint32 password)
{
    reply->deleteLater();
    if (epoch != m_epoch)
        return;
    const QByteArray data = reply->rawResult().data();
    if (reply->error() != QModbusDevice::NoError || data.size() != 5) {
        loginFailed(tr("Ошибка запроса авторизации. %1").arg(reply->errorString()), reply->error());
        return;
    }
    // Byte 0 is the byte count; the challenge follows, least significant byte first.
    const quint32 challenge = qFromLittleEndian<quint32>(data.constData() + 1);
    const QByteArray hash = authorizationHash(password, challenge, QStringLiteral("admin"));
    QModbusReply *answer =
            m_client->sendRawRequest(QModbusRequest(QModbusPdu::FileFunction, LoginSubFunction, hash), 0);
    if (!answer) {
        loginFailed(tr("Ошибка запроса авторизации. %1").arg(m_client->errorString()), m_client->error());
        return;
    }
    connect(answer, &QModbusReply::finished, this, [this, answer, epoch] { loginAnswered(answer, epoch); },
            Qt::QueuedConnection);
}

void ModbusTransport::loginAnswered(QModbusReply *reply, quint64 epoch)
{
    reply->deleteLater();
    if (epoch != m_epoch)
        return;
    if (reply->error() != QModbusDevice::NoError) {
        loginFailed(tr("Ошибка запроса авторизации. %1").arg(reply->errorString()), reply->error());
        return;
    }
    enter(Step::Working);
    work();
}

void ModbusTransport::loginFailed(const QString &text, QModbusDevice::Error error)
{
    if (isLinkFault(error)) {
        // The link failed under the login: like a connection that could not be made. The
        // next cycle of a polling connects and logs in anew.
        enter(Step::Working);
        m_client->disconnectDevice();
        linkFailed(text, error);
        return;
    }
    qCWarning(lcDataLink).noquote() << text;
    // Refused, or not paired: it would be refused again. The link is closed, so that the
    // next synchronisation connects and logs in anew instead of talking on a connection
    // the controller did not accept.
    clear();
    setErrorString(text);
    endSync(false);
}

void ModbusTransport::work()
{
    if (!m_client)
        return;
    // Until the connection and the login are through, the blocks wait; their end runs the
    // cycle. A link never made, or lost, is made by the cycle that finds it so.
    if (m_step == Step::Working && (!m_readBlocks.isEmpty() || !m_writeBlocks.isEmpty())) {
        if (m_client->state() == QModbusDevice::ConnectedState)
            sendDueBlocks();
        else if (m_client->state() == QModbusDevice::UnconnectedState)
            connectClient();
    }
    armPollTimer();
    finishIfIdle();
}

void ModbusTransport::sendDueBlocks()
{
    const QList<BlockPointer> readBlocks = m_readBlocks;
    for (const BlockPointer &block : readBlocks) {
        if (block->period != NoPeriod && block->lastRequest.isValid()
            && block->lastRequest.elapsed() + PeriodSlackMs < block->period)
            continue;
        if (!m_pendingByBlock.contains(block.get()))
            sendBlock(block, false);
    }
    sendNextWrite();
}

void ModbusTransport::sendNextWrite()
{
    // One at a time, in order: sent together, the blocks after one the device refuses
    // would leave it holding an unknown mix. A link lost meanwhile is made anew for them.
    if (m_step != Step::Working || m_writeBlocks.isEmpty())
        return;
    if (m_client->state() == QModbusDevice::ConnectedState) {
        const BlockPointer next = m_writeBlocks.constFirst();
        if (!m_pendingByBlock.contains(next.get()))
            sendBlock(next, true);
    } else if (m_client->state() == QModbusDevice::UnconnectedState) {
        connectClient();
    }
}

void ModbusTransport::stopWrite(const RegisterBlock &failed)
{
    const QString why = tr("не отправлено после ошибки предыдущего запроса: %1").arg(failed.failure);
    const QList<BlockPointer> blocks = m_writeBlocks;
    for (const BlockPointer &block : blocks) {
        if (block->write != failed.write || m_pendingByBlock.contains(block.get()))
            continue;
        m_writeBlocks.removeOne(block);
        block->outcome = WriteOutcome::Unsent;
        failBlock(block.get(), true, why, failed.failureCode, false);
        if (m_passBlocks.removeAll(block) > 0)
            m_passFailed = true;
        if (polling())
            readBack(*block);
    }
}

bool ModbusTransport::sendBlock(const BlockPointer &block, bool write)
{
    QModbusReply *reply = nullptr;
    const auto start = quint16(block->startRegister);
    const auto count = quint16(block->valueCount());
    if (block->registerType == BlockRegisterType) {
        const QModbusRequest request = write
                ? QModbusRequest(QModbusPdu::WriteBlock, start, count, quint8(2 * count), block->values)
                : QModbusRequest(QModbusPdu::ReadBlock, start, count);
        reply = m_client->sendRawRequest(request, block->serverAddress);
    } else if (write) {
        reply = m_client->sendWriteRequest(block->dataUnit(), block->serverAddress);
    } else {
        reply = m_client->sendReadRequest(block->dataUnit(), block->serverAddress);
    }
    if (!reply) {
        // The block stays and goes out with the next cycle; one warning per exchange.
        setErrorString(QStringLiteral("Read error: ") + m_client->errorString());
        if (m_outcome == Outcome::Clean)
            qCWarning(lcDataLink).noquote() << errorString();
        else
            qCDebug(lcDataLink).noquote() << errorString();
        noteFailure(errorString());
        return false;
    }

    block->lastRequest.start();
    m_pendingByReply.insert(reply, block);
    m_pendingByBlock.insert(block.get(), reply);
    if (reply->isFinished()) {
        // Finished before it was handed over (a broadcast): its end is handled like any
        // other, so that the block does not go out again.
        const QPointer<QModbusReply> guard(reply);
        QMetaObject::invokeMethod(
                this, [this, guard, write] { if (guard) answerArrived(guard, write); },
                Qt::QueuedConnection);
    } else {
        connect(reply, &QModbusReply::finished, this,
                write ? &ModbusTransport::writeReady : &ModbusTransport::readReady, Qt::QueuedConnection);
    }
    return true;
}

void ModbusTransport::readReady()
{
    if (auto *reply = qobject_cast<QModbusReply *>(sender()))
        answerArrived(reply, false);
}

void ModbusTransport::writeReady()
{
    if (auto *reply = qobject_cast<QModbusReply *>(sender()))
        answerArrived(reply, true);
}

void ModbusTransport::answerArrived(QModbusReply *reply, bool write)
{
    reply->deleteLater();
    // None after a stop: nobody waits for the answers of what was stopped.
    const BlockPointer block = m_pendingByReply.take(reply);
    if (!block)
        return;
    m_pendingByBlock.remove(block.get());
    const bool closedUnanswered = std::exchange(block->closedUnanswered, false);
    // An answer asked for before the synchronisation that joined the block: the next is its.
    const bool ofPass = m_passAwaitsNext.removeAll(block) == 0 && m_passBlocks.removeAll(block) > 0;

    if (block->superseded) {
        m_readBlocks.removeOne(block);
        finishIfIdle();
        return;
    }
    if (!applyAnswer(reply, block.get(), write, closedUnanswered) && ofPass)
        m_passFailed = true;

    // A request that went unanswered through all its resends: a TCP connection may stay
    // open while nothing on it is answered any more, or its framing is lost. It is made
    // anew by the next cycle, which serves a device that answers again at once.
    if (reply->error() == QModbusDevice::TimeoutError && qobject_cast<QModbusTcpClient *>(m_client)
        && m_client->state() == QModbusDevice::ConnectedState) {
        qCDebug(lcDataLink).noquote() << "Modbus TCP request unanswered, the connection is made anew";
        for (auto it = m_pendingByReply.cbegin(); it != m_pendingByReply.cend(); ++it)
            it.value()->closedUnanswered = !it.key()->isFinished();
        m_client->disconnectDevice();
    }

    if (write) {
        m_writeBlocks.removeOne(block);
        if (reply->error() != QModbusDevice::NoError) {
            if (polling())
                readBack(*block);
            stopWrite(*block);
        }
        sendNextWrite();
    }
    // While polling, what a lost link kept from being read is read once it is back.
    else if (block->period == NoPeriod && !(block->linkFailed && polling()))
        m_readBlocks.removeOne(block);
    finishIfIdle();
}

bool ModbusTransport::applyAnswer(QModbusReply *reply, RegisterBlock *block, bool write, bool closedUnanswered)
{
    QModbusDevice::Error error = reply->error();
    const QModbusResponse raw = reply->rawResult();
    int exceptionCode = 255;
    if (error == QModbusDevice::ProtocolError && raw.dataSize() > 0)
        exceptionCode = quint8(raw.data().at(0));
    // An exception answer's text carries its code, as the variables get it.
    QString errorText = error == QModbusDevice::ProtocolError
            ? reply->errorString() + QString::number(exceptionCode)
            : reply->errorString();
    // The device left it unanswered as it did the request that had the connection closed:
    // the user can act on that, not on the close.
    if (error == QModbusDevice::ReplyAbortedError && closedUnanswered) {
        error = QModbusDevice::TimeoutError;
        errorText = QModbusTcpClient::tr("Request timeout.");
    }
    if (error != QModbusDevice::NoError) {
        if (write)
            block->outcome = error == QModbusDevice::ProtocolError ? WriteOutcome::Refused : WriteOutcome::Unconfirmed;
        // The reply's own error: the client's holds nothing after a time-out.
        failBlock(block, write, errorText, error == QModbusDevice::ProtocolError ? exceptionCode : int(error),
                  isLinkFault(error), error != QModbusDevice::ProtocolError);
        noteFailure(errorText);
        return false;
    }

    QList<quint16> words;
    const QModbusDataUnit unit = reply->result();
    if (unit.isValid()) {
        words = unit.values();
    } else if (!write && raw.functionCode() == QModbusPdu::ReadBlock) {
        // The block functions answer with a byte count, nothing else that tells whose
        // answer it is: one of another length is some other request's.
        const QByteArray data = raw.data();
        if (data.isEmpty() || quint8(data.at(0)) != 2 * block->valueCount() || data.size() != 1 + 2 * block->valueCount()) {
            const QString text = QModbusClient::tr("The response does not match the request.");
            qCWarning(lcDataLink).noquote() << "Block answer" << data.toHex() << "does not answer a read of"
                                            << block->valueCount() << "registers at" << block->startRegister;
            failBlock(block, write, text, int(QModbusDevice::ProtocolError), false);
            noteFailure(text);
            return false;
        }
        for (int i = 1; i + 1 < data.size(); i += 2)
            words.append(quint16(quint8(data.at(i)) << 8 | quint8(data.at(i + 1))));
    }
    block->linkFailed = false;
    if (write)
        block->outcome = WriteOutcome::Written;

    DataSource *source = dataSource();
    bool complete = true;
    int offset = 0;
    for (int i = 0; i < block->names.size(); ++i) {
        const int size = block->sizes.at(i);
        // Removed meanwhile: the rest of the block still gets its values.
        Variable *variable = source ? source->variable(block->names.at(i)) : nullptr;
        if (!variable) {
            offset += size;
            continue;
        }
        // Code 0 with the text: the error of the last exchange is gone, and the pages
        // bound to it hear so.
        variable->setErrorString(QString());
        variable->setError(0);
        if (write) {
            Q_EMIT variable->valueChange(variable->value());
        } else {
            const QVariant before = variable->value();
            if (!decodeValue(variable, words, offset)) {
                complete = false;
                noteFailure(QStringLiteral("short answer for ") + variable->objectName());
            } else if (variable->value() != before)
                Q_EMIT variable->valueChange(variable->value());
        }
        offset += size;
        setErrorString(variable->errorString());
    }
    return complete;
}

void ModbusTransport::failBlock(RegisterBlock *block, bool write, const QString &text, int code, bool linkFault,
                                bool unconfirmed)
{
    block->linkFailed = linkFault;
    block->failure = text;
    block->failureCode = code;
    DataSource *source = dataSource();
    for (const QString &name : std::as_const(block->names)) {
        Variable *variable = source ? source->variable(name) : nullptr;
        if (!variable)
            continue;
        variable->setErrorString(text);
        variable->setError(code);
        // A polled value that could not be read no longer shows what the device holds.
        if (!write && block->period != NoPeriod)
            variable->setValid(false);
        setErrorString(text);
        if (write)
            reportWriteFailed(name, text, unconfirmed);
    }
}

void ModbusTransport::readBack(const RegisterBlock &written)
{
    DataSource *source = dataSource();
    int offset = 0;
    for (int i = 0; i < written.names.size(); ++i) {
        const int size = written.sizes.at(i);
        auto block = std::make_shared<RegisterBlock>();
        block->registerType = written.registerType;
        block->startRegister = written.startRegister + offset;
        block->serverAddress = written.serverAddress;
        block->values = QList<quint16>(size, 0);
        block->names = { written.names.at(i) };
        block->sizes = { size };
        block->linkFailed = written.linkFailed;
        block->readBack = true;
        m_readBlocks.append(block);
        offset += size;
        // Until it is read, its value is the one that was not written.
        if (Variable *variable = source ? source->variable(written.names.at(i)) : nullptr)
            variable->setValid(false);
    }
}

void ModbusTransport::dropReadBack(const QString &name)
{
    m_readBlocks.removeIf([this, &name](const BlockPointer &block) {
        if (!block->readBack || block->names.constFirst() != name)
            return false;
        if (!m_pendingByBlock.contains(block.get()))
            return true;
        block->superseded = true;
        return false;
    });
}

void ModbusTransport::noteFailure(const QString &text)
{
    // The first failure says most; the transport's error text is overwritten by each
    // variable handled after it.
    if (m_step != Step::Idle && m_outcome == Outcome::Clean) {
        m_outcome = Outcome::Failing;
        m_failure = text;
    }
}

bool ModbusTransport::polling() const
{
    return m_minPeriod != NoPeriod && !m_suspended;
}

bool ModbusTransport::linkDown() const
{
    const auto failed = [](const BlockPointer &block) { return block->linkFailed; };
    return std::any_of(m_readBlocks.cbegin(), m_readBlocks.cend(), failed)
            || std::any_of(m_writeBlocks.cbegin(), m_writeBlocks.cend(), failed);
}

void ModbusTransport::armPollTimer()
{
    if (polling() && !m_pollTimer.isActive())
        m_pollTimer.start(m_minPeriod);
}

void ModbusTransport::finishIfIdle()
{
    // Not while the link is being made: its end runs the cycle.
    if (m_step != Step::Working)
        return;
    if (polling()) {
        // Polling has no end of its own. What the pages hear of it is the link: lost while
        // any block's last request failed on it, back once none does.
        // A write that a lost link kept back must not go out long after it was reported
        // failed: its variables are read back instead. What is read is read once the link
        // is back, as the first read would have been.
        const QList<BlockPointer> writeBlocks = m_writeBlocks;
        for (const BlockPointer &block : writeBlocks) {
            if (block->linkFailed && !m_pendingByBlock.contains(block.get())) {
                m_writeBlocks.removeOne(block);
                readBack(*block);
            }
        }
        const bool down = linkDown();
        if (down && m_outcome != Outcome::LinkDown)
            reportLinkDown();
        else if (!down && m_outcome == Outcome::LinkDown)
            reportLinkUp();
        if (m_passOpen && m_passBlocks.isEmpty())
            endPass();
        return;
    }
    if (!m_pendingByBlock.isEmpty())
        return;
    endExchange(m_outcome == Outcome::Clean && !(m_passOpen && m_passFailed));
}

void ModbusTransport::reportLinkDown()
{
    m_outcome = Outcome::LinkDown;
    m_failure.clear();
    // Once per outage: the cycles after it try again without a word.
    qCWarning(lcDataLink).noquote() << "Modbus link lost, polling goes on:" << errorString();
    // It ends what was asked meanwhile too: one end for both.
    closePass();
    endSync(false);
}

void ModbusTransport::reportLinkUp()
{
    m_outcome = Outcome::Clean;
    qCInfo(lcDataLink).noquote() << "Modbus link is back";
    // What was asked meanwhile has an end of its own to come, which tells this too.
    if (!m_passOpen)
        endSync(true);
}

void ModbusTransport::closePass()
{
    m_passOpen = false;
    m_passFailed = false;
    m_passBlocks.clear();
    m_passAwaitsNext.clear();
}

void ModbusTransport::endPass()
{
    const bool ok = !m_passFailed;
    closePass();
    if (!ok)
        qCWarning(lcDataLink).noquote() << "Modbus synchronisation while polling failed:" << errorString();
    endSync(ok);
}

void ModbusTransport::endExchange(bool ok)
{
    enter(Step::Idle);
    m_pollTimer.stop();
    closePass();
    const QString failure = std::exchange(m_failure, QString());
    // Nothing is in flight, so what is left of the exchange could not be sent. It must not
    // go out later, long after its end was reported: a stale write least of all. Periodic
    // blocks are left only by a suspended exchange, which makes its one pass and leaves
    // nothing to poll beside the blocks of the next one.
    m_readBlocks.clear();
    m_writeBlocks.clear();
    for (const BlockPointer &block : std::as_const(m_lastWrite)) {
        if (block->outcome == WriteOutcome::Pending)
            block->outcome = WriteOutcome::Unsent;
    }
    m_minPeriod = NoPeriod;
    if (!ok)
        qCWarning(lcDataLink).noquote() << "Modbus synchronisation failed:" << failure;
    endSync(ok);
}

void ModbusTransport::clear()
{
    enter(Step::Idle);
    m_minPeriod = NoPeriod;
    m_pollTimer.stop();
    m_outcome = Outcome::Clean;
    m_failure.clear();
    closePass();
    for (const BlockPointer &block : std::as_const(m_lastWrite)) {
        if (block->outcome == WriteOutcome::Pending)
            block->outcome = m_pendingByBlock.contains(block.get()) ? WriteOutcome::Unconfirmed : WriteOutcome::Unsent;
    }
    // The replies in flight are left to finish; their ends find no block and are dropped.
    m_pendingByReply.clear();
    m_pendingByBlock.clear();
    m_readBlocks.clear();
    m_writeBlocks.clear();
    if (m_client && m_client->state() != QModbusDevice::UnconnectedState)
        m_client->disconnectDevice();
}
