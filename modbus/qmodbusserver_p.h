#pragma once

#include "qmodbusdevice_p.h"
#include "qmodbusexceptionresponse.h"
#include "qmodbusserver.h"

#include <QHash>

#include <array>
#include <deque>

class QModbusServerPrivate : public QModbusDevicePrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusServer)

    // Indexed by the diagnostics sub-function that returns them.
    enum Counter {
        CommEvent = 0x0001,
        BusMessage = 0x000B,
        BusCommunicationError = 0x000C,
        BusExceptionError = 0x000D,
        ServerMessage = 0x000E,
        ServerNoResponse = 0x000F,
        ServerNAK = 0x0010,
        ServerBusy = 0x0011,
        BusCharacterOverrun = 0x0012,
    };
    static constexpr int CounterCount = 20;

    enum DiagnosticsSubFunction : quint16 {
        ReturnQueryData = 0x0000,
        RestartCommunicationsOption = 0x0001,
        ReturnDiagnosticRegister = 0x0002,
        ChangeAsciiInputDelimiter = 0x0003,
        ForceListenOnlyMode = 0x0004,
        ClearCountersAndDiagnosticRegister = 0x000A,
        ReturnBusMessageCount = 0x000B,
        ReturnBusCharacterOverrunCount = 0x0012,
        ClearOverrunCounterAndFlag = 0x0014,
    };

    // Event bytes of the communication event log and their flags.
    struct ReceiveEvent
    {
        enum : quint8 {
            Base = 0x80,
            CommunicationError = 0x02,
            CharacterOverrun = 0x10,
            CurrentlyInListenOnlyMode = 0x20,
            BroadcastReceived = 0x40,
        };
    };
    struct SendEvent
    {
        enum : quint8 {
            Base = 0x40,
            ReadExceptionSent = 0x01,
            ServerAbortExceptionSent = 0x02,
            ServerBusyExceptionSent = 0x04,
            ServerProgramNAKExceptionSent = 0x08,
            CurrentlyInListenOnlyMode = 0x20,
        };
    };
    static constexpr quint8 EnteredListenOnlyModeEvent = 0x04;
    static constexpr quint8 CommunicationRestartEvent = 0x00;
    static constexpr int MaximumEventCount = 64;

    void incrementCounter(Counter counter);
    void resetCounters() { counters.fill(0); }
    // The newest event goes to the front; beyond 64 the oldest is dropped.
    void storeModbusCommEvent(quint8 eventByte);
    // The DeviceBusy option as the status word of the event answers.
    quint16 busyStatus() const;
    bool listenOnly() const;

    QModbusResponse processRequest(const QModbusPdu &request);
    // Reads the address and quantity (1 to the maximum) a read request names:
    // 0, or the exception to answer.
    QModbusPdu::ExceptionCode readRequested(const QModbusRequest &request, int maximumQuantity,
                                            QModbusDataUnit *unit) const;
    // Writes the values where that range of the table exists; 0, or the exception
    // to answer: 2 when the range is not there, 4 when the write fails.
    QModbusPdu::ExceptionCode writeExisting(QModbusDataUnit::RegisterType type, int address,
                                            const QList<quint16> &values);

    int serverAddress = 1;
    std::array<quint16, CounterCount> counters {};
    QHash<int, QVariant> options;
    QModbusDataUnitMap modbusDataUnitMap;
    std::deque<quint8> commEventLog; // newest first

private:
    QModbusResponse processReadBits(const QModbusRequest &request, QModbusDataUnit::RegisterType type);
    QModbusResponse processReadRegisters(const QModbusRequest &request, QModbusDataUnit::RegisterType type);
    QModbusResponse processWriteSingleCoil(const QModbusRequest &request);
    QModbusResponse processWriteSingleRegister(const QModbusRequest &request);
    QModbusResponse processReadExceptionStatus(const QModbusRequest &request);
    QModbusResponse processDiagnostics(const QModbusRequest &request);
    QModbusResponse processGetCommEventCounter(const QModbusRequest &request);
    QModbusResponse processGetCommEventLog(const QModbusRequest &request);
    QModbusResponse processWriteMultipleCoils(const QModbusRequest &request);
    QModbusResponse processWriteMultipleRegisters(const QModbusRequest &request);
    QModbusResponse processReportServerId(const QModbusRequest &request);
    QModbusResponse processMaskWriteRegister(const QModbusRequest &request);
    QModbusResponse processReadWriteMultipleRegisters(const QModbusRequest &request);
    QModbusResponse processReadFifoQueue(const QModbusRequest &request);
    QModbusResponse processEncapsulatedInterfaceTransport(const QModbusRequest &request);
    QModbusResponse processReadDeviceIdentification(const QModbusRequest &request);
};
