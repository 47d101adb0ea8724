#pragma once

#include "qmodbusdevice.h"
#include "transport.h"

#include <QHash>
#include <QList>
#include <QTimer>
#include <QVariantMap>

#include <memory>

class QModbusClient;
class QModbusReply;
class Variable;

// The device link over Modbus RTU (a serial port) or Modbus TCP (devIP set, port 502). It
// packs the variables of a synchronisation into register blocks, reads or writes each
// block with one request, polls the blocks that have a period, and logs in to a paired
// controller before the first exchange of a TCP connection. The blocks of a write go out
// one at a time, and the first that fails stops the rest of its write.
class ModbusTransport : public Transport
{
    Q_OBJECT
    Q_PROPERTY(QString port READ port WRITE setPort)
    Q_PROPERTY(int baudrate READ baudrate WRITE setBaudrate)
    Q_PROPERTY(int parity READ parity WRITE setParity)
    Q_PROPERTY(QString devIP READ devIP WRITE setDevIP)
    Q_PROPERTY(QString uid READ uid WRITE setUid)

public:
    // Nothing to poll.
    static constexpr int NoPeriod = 2147483647;
    static constexpr int NetworkPort = 502;

    explicit ModbusTransport(QObject *parent = nullptr);
    ~ModbusTransport() override;

    QString port() const { return m_port; }
    void setPort(const QString &port) { m_port = port; }
    int baudrate() const { return m_baudrate; }
    void setBaudrate(int baudrate) { m_baudrate = baudrate; }
    int parity() const { return m_parity; }
    void setParity(int parity) { m_parity = parity; }
    QString devIP() const { return m_devIP; }
    void setDevIP(const QString &devIP) { m_devIP = devIP; }
    QString uid() const { return m_uid; }
    void setUid(const QString &uid) { m_uid = uid; }

    void sync(const QStringList &names, bool toDevice) override;
    void syncStop() override;
    void suspend() override;
    void resume() override;
    QStringList polledNames() const override;
    int endLimit() const override;
    QVariantList writeReport() const override;

    // Seam: the response time-outs and resends used from the next connection attempt on.
    void setLinkTiming(int serialTimeoutMs, int networkTimeoutMs, int retries);

    // The "modbus" member of a variable's source.
    static QVariantMap modbusSource(const Variable *variable);
    // Registers a value of this data type takes.
    static int registerCount(int dataType);
    // Why a write of the variable cannot go out over Modbus (it has no Modbus source, or
    // a type nobody knows, whose value would be a made-up 0); empty when it can.
    static QString writeRefusal(const Variable *variable);
    // The registers of the variable's value, high word first.
    static QList<quint16> encodeValue(const Variable *variable);
    // Stores the value that the words hold from offset on; false when they are too few.
    static bool decodeValue(Variable *variable, const QList<quint16> &words, int offset);

private Q_SLOTS:
    void error();
    void work();
    void readReady();
    void writeReady();
    void stateChanged(QModbusDevice::State state);

private:
    struct RegisterBlock;
    using BlockPointer = std::shared_ptr<RegisterBlock>;

    // The step an exchange is at; enter() alone moves it, and lists the ways out of each.
    // Idle: no synchronisation waits for its end. Working: the cycles run, sending what is
    // due on a connected link and connecting one that is not. Calling: inside the client's
    // connect call. Connecting: the attempt runs until the client is connected or gives
    // up. LoggingIn: connected over TCP, the login's answers are awaited.
    enum class Step { Idle, Working, Calling, Connecting, LoggingIn };
    // How the exchange has gone while it is not Idle. Clean: nothing of it failed.
    // Failing: a step of it failed. LinkDown: polling goes on after a lost link was
    // reported, and the link's return is reported next.
    enum class Outcome { Clean, Failing, LinkDown };

    static bool leadsTo(Step from, Step to);
    void enter(Step next);
    // What became of a write block; Pending until its answer, or until it is known that it
    // will not go out.
    enum class WriteOutcome { Pending, Written, Refused, Unconfirmed, Unsent };

    // The read block (not a read back) that reads the variable, if any.
    BlockPointer readBlockOf(const QString &name) const;
    // The block the variable went into.
    BlockPointer placeVariable(Variable *variable, bool toDevice);
    void createClient();
    void connectClient();
    void connectionFailed(quint64 attempt);
    void linkFailed(const QString &text, int code);
    void login();
    void challengeAnswered(QModbusReply *reply, quint64 epoch, quint32 password);
    void loginAnswered(QModbusReply *reply, quint64 epoch);
    void loginFailed(const QString &text, QModbusDevice::Error error);
    void sendDueBlocks();
    // The next block of the writes, once the one before has its answer.
    void sendNextWrite();
    // A block of a write failed: the blocks of that write still waiting are not sent.
    void stopWrite(const RegisterBlock &failed);
    bool sendBlock(const BlockPointer &block, bool write);
    void answerArrived(QModbusReply *reply, bool write);
    // False when the answer failed, or gave the variables no values. closedUnanswered: the
    // request was still waiting when a time-out had the connection made anew.
    bool applyAnswer(QModbusReply *reply, RegisterBlock *block, bool write, bool closedUnanswered);
    // Unconfirmed: the request went out and no answer of the device says what became of it.
    void failBlock(RegisterBlock *block, bool write, const QString &text, int code, bool linkFault,
                   bool unconfirmed = false);
    // While polling, the variables of a write that failed are read again, so that they show
    // what the device holds; a write of one of them in the meantime makes its read void.
    void readBack(const RegisterBlock &written);
    void dropReadBack(const QString &name);
    void noteFailure(const QString &text);
    bool polling() const;
    bool linkDown() const;
    void armPollTimer();
    void finishIfIdle();
    void reportLinkDown();
    void reportLinkUp();
    // Forgets the pass asked while polling, ended or not.
    void closePass();
    void endPass();
    void endExchange(bool ok);
    // The client's time-out on a serial line: the device's answer time and what the longest
    // request and answer take on the wire at the line's speed.
    int serialTimeout() const;
    void clear();

    QString m_port;
    int m_baudrate = 9600;
    int m_parity = 2;
    QString m_devIP;
    QString m_uid;

    QModbusClient *m_client = nullptr;
    QList<BlockPointer> m_readBlocks;
    QList<BlockPointer> m_writeBlocks;
    QHash<QModbusReply *, BlockPointer> m_pendingByReply;
    QHash<RegisterBlock *, QModbusReply *> m_pendingByBlock;
    int m_minPeriod = NoPeriod;
    // Counts the writes asked of it; each block of a write carries its number.
    quint64 m_writes = 0;
    // The blocks of the last write since the last stop, in the order they go out.
    QList<BlockPointer> m_lastWrite;
    QTimer m_pollTimer;
    bool m_suspended = false;

    // One exchange runs from a synchronisation to its syncEnd; later synchronisations
    // join it, and it fails when any of its steps failed. While it polls it has no end of
    // its own: a lost link ends it with false, and the link's return with true.
    Step m_step = Step::Idle;
    Outcome m_outcome = Outcome::Clean;
    // The first failure of the exchange, for its end.
    QString m_failure;
    // Moves on with every step, so that an answer or a notification awaited in one step
    // is recognised, and ignored, once the exchange has moved on.
    quint64 m_epoch = 0;

    // A synchronisation made while polling (a read, a write) is a pass of its own: it ends
    // once every block it put its variables in has answered, while the polling goes on.
    // Later ones join it. A lost link ends it with the report of the loss.
    bool m_passOpen = false;
    // Within the turn of the event loop in which a synchronisation started the polling.
    bool m_pollingStarts = false;
    bool m_passFailed = false;
    QList<BlockPointer> m_passBlocks;
    // Blocks of the pass whose answer on the wire was asked for before it.
    QList<BlockPointer> m_passAwaitsNext;

    int m_serialTimeout = 1000;
    int m_networkTimeout = 3000;
    int m_retries = 3;
};
