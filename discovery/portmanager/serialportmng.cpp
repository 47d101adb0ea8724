/*
 * Finds a device on a serial port by trying one pair of baud rate and parity after another, and
 * writes new port settings to a device. A scan runs as a chain through the event loop: searchStep
 * opens the port and sends a probe, and mbFastSearchReply either hands the answered address to the
 * identification or moves scanIndex on and queues the next step. The steps share scanPairs,
 * scanIndex and the list of damaged pairs, which mbFastSearch resets. Searching is off until
 * resetCallbacks has been called, and abortSearch or a change of settings turns it off again.
 */
#include "serialportmng.h"

#include "discoverylogging.h"
#include "linewatch.h"
#include "qmodbusdataunit.h"
#include "qmodbusrtuserialclient.h"

#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>

namespace {
// The probe is sent to this address, and the bytes on the line are judged as answers from it.
constexpr int BroadcastProbeAddress = 255;
// Retries come after the first try, so a silent pair costs four sends before the scan moves on.
constexpr int ProbeRetries = 3;
// The probe's answer: address, code, byte count, one register, CRC.
constexpr int ProbeAnswerAdu = 7;
// The answer to a write of the port settings (0x47 or 16): address, code, register,
// count, CRC.
constexpr int WriteAnswerAdu = 8;

// The device numbers parities differently from Qt: odd is 3 in Qt and 1 here, mark is 5 in Qt and
// 3 here. An unknown value is sent as no parity.
int deviceParityCode(int parity)
{
    switch (parity) {
    case QSerialPort::NoParity: return 0;
    case QSerialPort::EvenParity: return 2;
    case QSerialPort::OddParity: return 1;
    case QSerialPort::SpaceParity: return 4;
    case QSerialPort::MarkParity: return 3;
    default: return 0;
    }
}

// Plain hexadecimal without prefix or padding: 1027 gives "403". An identifier the system does not
// know gives an empty string, which keeps it apart from a real 0.
QString hexIdentifier(bool present, quint16 value)
{
    return present ? QString::number(value, 16) : QString();
}
} // namespace

SerialPortMng::SerialPortMng(QObject *parent) : DeviceFinder(parent) { }

SerialPortMng::~SerialPortMng() = default;

// The position in this list is what settingsCode sends to the device, so the order must not change
// and a new rate can only go at the end.
QList<int> SerialPortMng::baudRates()
{
    return { QSerialPort::Baud1200, QSerialPort::Baud2400, QSerialPort::Baud4800, QSerialPort::Baud9600,
             QSerialPort::Baud19200, QSerialPort::Baud38400, QSerialPort::Baud57600, QSerialPort::Baud115200 };
}

quint8 SerialPortMng::settingsCode(int baudRate, int parity)
{
    // An unlisted rate gives -1, which becomes index 0, the code of 1200 baud. For 9600 baud and
    // odd parity the index is 3 and the parity code 1, so the byte is 0x13; 115200 and even give
    // 0x27.
    const int index = qMax(0, int(baudRates().indexOf(baudRate)));
    return quint8((deviceParityCode(parity) << 4) | index);
}

QString SerialPortMng::parityText(int parity) const
{
    switch (parity) {
    case QSerialPort::NoParity: return tr("нет");
    case QSerialPort::EvenParity: return tr("чет");
    case QSerialPort::OddParity: return tr("нечет");
    default: return QString::number(parity);
    }
}

QVariantList SerialPortMng::available()
{
    QVariantList ports;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        ports.append(QVariantMap{
            { QStringLiteral("name"), info.portName() },
            { QStringLiteral("location"), info.systemLocation() },
            { QStringLiteral("description"), info.description() },
            { QStringLiteral("sn"), info.serialNumber() },
            { QStringLiteral("vendor"), hexIdentifier(info.hasVendorIdentifier(), info.vendorIdentifier()) },
            { QStringLiteral("product"), hexIdentifier(info.hasProductIdentifier(), info.productIdentifier()) },
        });
    }
    // Tests offer ptys, which the system's port list does not show; the program never sets this.
    const QString extra = qEnvironmentVariable("QUORVEL_EXTRA_SERIAL_PORTS");
    // An unset variable yields an empty string, and skipping empty parts then adds no port. The
    // entries carry the same six keys as the real ones, so a reader of the list needs no special
    // case.
    for (const QString &name : extra.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        ports.append(QVariantMap{ { QStringLiteral("name"), name },
                                  { QStringLiteral("location"), name },
                                  { QStringLiteral("description"), QString() },
                                  { QStringLiteral("sn"), QString() },
                                  { QStringLiteral("vendor"), QString() },
                                  { QStringLiteral("product"), QString() } });
    }
    return ports;
}

// An empty map means the port is open; otherwise the map is the error report, ready to be emitted.
// The previous client is released first, because a scan opens the same port again for each pair
// and a port still held could refuse.
QVariantMap SerialPortMng::openPort(const QString &port, int baudrate, int parity)
{
    releaseOwnClient();
    auto *serial = new QModbusRtuSerialClient(this);
    client = serial;
    serial->setConnectionParameter(QModbusDevice::SerialPortNameParameter, port);
    serial->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, baudrate);
    serial->setConnectionParameter(QModbusDevice::SerialParityParameter, parity);
    serial->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
    serial->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
    serial->setTimeout(serialAnswerTime);
    serial->setNumberOfRetries(ProbeRetries);
    if (!serial->connectDevice())
        return { { kError, int(serial->error()) }, { kErrorDetail, portFailureText(serial, serial->errorString()) } };
    return {};
}

// Eight rates by three parities give 24 pairs. The pair passed in is moved to the front, so a
// device with the expected settings is found by the first probe; a pair outside the table changes
// nothing and the scan runs in table order.
void SerialPortMng::mbFastSearch(QString port, int baudrate, int parity)
{
    scanPairs.clear();
    scanPort = port;
    scanIndex = 0;
    damagedPairs.clear();
    overlappedAnswers = false;
    for (int rate : baudRates()) {
        for (int p : { int(QSerialPort::NoParity), int(QSerialPort::EvenParity), int(QSerialPort::OddParity) }) {
            if (rate == baudrate && p == parity)
                scanPairs.prepend({ rate, p });
            else
                scanPairs.append({ rate, p });
        }
    }
    for (const auto &pair : qAsConst(scanPairs))
        qCDebug(lcDiscovery) << "scan pair" << pair.first << pair.second;
    searchStep();
}

// One step of the scan for the current scanIndex. It ends the scan with a report when the pairs
// run out or the port does not open, as every later pair would meet the same port.
void SerialPortMng::searchStep()
{
    if (!searchEnabled)
        return;
    releaseOwnClient();
    if (scanIndex >= scanPairs.size()) {
        Q_EMIT foundDevice(QVariantMap{ { kError, int(QModbusDevice::UnknownError) }, { kErrorDetail, notFoundText() } });
        return;
    }
    const QPair<int, int> pair = scanPairs.at(scanIndex);
    Q_EMIT progressSearch(QVariantMap{ { QStringLiteral("position"), scanIndex },
                                       { QStringLiteral("count"), int(scanPairs.size()) },
                                       { QStringLiteral("baudrate"), pair.first },
                                       { QStringLiteral("parity"), parityText(pair.second) } });
    // A receiver of the progress may have stopped the search.
    if (!searchEnabled)
        return;

    const QVariantMap opened = openPort(scanPort, pair.first, pair.second);
    if (!opened.isEmpty()) {
        Q_EMIT foundDevice(opened);
        return;
    }
    // Register 0x0000, one register: the device's own address.
    const QModbusRequest probe(QModbusPdu::FunctionCode(0x45), QByteArray::fromHex("00000001"));
    timeRequest(client, probe, ProbeAnswerAdu);
    // The watch is made anew for each pair and before the request is sent, so it misses no byte of
    // the answer and holds none from the pair before. Bursts are split at 20 ms or at the client's
    // frame delay, whichever is longer.
    delete probeWatch;
    probeWatch = new LineWatch(qobject_cast<QModbusRtuSerialClient *>(client.data()),
                               qMax(20, qobject_cast<QModbusRtuSerialClient *>(client.data())->interFrameDelay()),
                               this);
    QModbusReply *reply = client->sendRawRequest(probe, BroadcastProbeAddress);
    if (!reply) {
        qCDebug(lcDiscovery) << "probe not sent:" << client->errorString();
        ++scanIndex;
        // Queued rather than called, so that a row of failures does not nest calls, and a stop
        // made meanwhile is seen at the start of the next step.
        QTimer::singleShot(0, this, &SerialPortMng::searchStep);
        return;
    }
    connect(reply, &QModbusReply::finished, this, &SerialPortMng::mbFastSearchReply);
}

QString SerialPortMng::notFoundText() const
{
    const QString bare = QStringLiteral("Не найден.");
    if (damagedPairs.isEmpty())
        return bare;
    QStringList where;
    for (const auto &pair : damagedPairs)
        where.append(tr("%1 бод, чётность «%2»").arg(pair.first).arg(parityText(pair.second)));
    const QString list = where.join(QStringLiteral("; "));
    // One overlapped answer anywhere in the scan selects the first sentence for all the pairs
    // listed.
    return bare + QLatin1Char(' ')
            + (overlappedAnswers
                       ? tr("На %1 ответы нескольких устройств накладывались друг на друга: похоже, по одному адресу "
                            "отвечает больше одного устройства.")
                       : tr("На %1 ответы приходили повреждёнными кадрами (неверная контрольная сумма): проверьте линию; "
                            "или по одному адресу отвечает больше одного устройства."))
                      .arg(list);
}

void SerialPortMng::mbFastSearchReply()
{
    auto *reply = qobject_cast<QModbusReply *>(sender());
    if (!reply)
        return;
    // The reply is still emitting its signal here, so it may be deleted only later.
    reply->deleteLater();
    // A probe of a client that was taken away belongs to a scan that has ended.
    if (!searchEnabled || reply->parent() != client)
        return;

    const QByteArray data = reply->rawResult().data();
    // Only a byte count of 2 and one register is an answer; anything shorter or
    // longer counts as none, and the scan goes on.
    if (reply->error() != QModbusDevice::NoError || data.size() != 3 || quint8(data.at(0)) != 2) {
        qCDebug(lcDiscovery) << "probe" << scanIndex << "failed:" << reply->error() << reply->errorString()
                             << data.toHex();
        // Damaged answers are told at the end, if nothing is found: the search goes on, as
        // one damaged answer may be noise.
        const LineWatch::Verdict line = probeWatch ? probeWatch->judge(BroadcastProbeAddress, { 0x45 }, ProbeAnswerAdu)
                                                   : LineWatch::Verdict();
        // An intact answer of the wrong shape has no error and is not counted as damaged. The
        // intermediate errors matter because a checksum error on an early try is hidden when the
        // last try merely times out.
        if (reply->error() != QModbusDevice::NoError
            && (line.damaged || reply->intermediateErrors().contains(QModbusDevice::ResponseCrcError))) {
            // The pair must be taken before scanIndex moves on.
            damagedPairs.append(scanPairs.at(scanIndex));
            overlappedAnswers = overlappedAnswers || line.overlapped;
        }
        ++scanIndex;
        QTimer::singleShot(0, this, &SerialPortMng::searchStep);
        return;
    }
    // The register is big-endian: the bytes 02 00 10 give address 16. No further step is queued
    // from here, so the scan stops at the first device that answers.
    const quint16 address = quint16((quint8(data.at(1)) << 8) | quint8(data.at(2)));
    mbReportServerId(nullptr, address, QVariantMap());
}

// With settings and address known there is no probe. Only a port that does not open is reported
// here; the rest is left to the identification.
void SerialPortMng::mbReadDeviceInfo(QString port, int baudrate, int parity, int addr)
{
    const QVariantMap opened = openPort(port, baudrate, parity);
    if (!opened.isEmpty()) {
        Q_EMIT foundDevice(opened);
        return;
    }
    mbReportServerId(nullptr, quint16(addr), QVariantMap());
}

void SerialPortMng::setMBDevicePortParams(QString port, int addr, int baudrate, int parity, int newAddr,
                                          int newBaudRate, int newParity)
{
    // Stops a running scan: a step already queued finds the flag down and returns. It stays down
    // until resetCallbacks.
    searchEnabled = false;
    if (client)
        client->disconnectDevice();
    const QVariantMap opened = openPort(port, baudrate, parity);
    if (!opened.isEmpty()) {
        Q_EMIT onMBDevicePortParams(opened);
        return;
    }
    const quint8 code = settingsCode(newBaudRate, newParity);
    // Registers 0x0000 (address) and 0x0001 (settings code), big-endian.
    QByteArray data = QByteArray::fromHex("0000000204");
    // New address 5 with 9600 baud and even parity gives 00 00 00 02 04 00 05 00 23: start
    // register, count, byte count and the two values. The request still goes out to the old
    // address at the old settings.
    data.append(char(0)).append(char(newAddr & 0xFF)).append(char(0)).append(char(code));
    const QModbusRequest write(QModbusPdu::FunctionCode(0x47), data);
    timeRequest(client, write, WriteAnswerAdu);
    QModbusReply *reply = client->sendRawRequest(write, addr);
    if (!reply) {
        Q_EMIT onMBDevicePortParams(
            QVariantMap{ { kError, int(client->error()) }, { kErrorDetail, client->errorString() } });
        return;
    }
    connect(reply, &QModbusReply::finished, this,
            [this, reply, addr, newAddr, code] { portParamsReplied(reply, addr, newAddr, code); });
}

void SerialPortMng::portParamsReplied(QModbusReply *reply, int addr, int newAddr, quint8 code)
{
    reply->deleteLater();
    QVariantMap report{ { kError, int(reply->error()) } };
    if (reply->error() != QModbusDevice::NoError)
        report.insert(kErrorDetail, portFailureText(client, reply->errorString(), reply->error()));

    const QModbusResponse response = reply->rawResult();
    // Exception code 1 is Modbus for an unsupported function. Any other exception or a time-out
    // gives no reason to try the older way. The size is checked before the first byte is read.
    const bool noSuchFunction = reply->error() != QModbusDevice::NoError && response.isException()
                                && response.dataSize() > 0 && quint8(response.data().at(0)) == 1;
    if (noSuchFunction && client) {
        // Devices without 0x47 take the same two values as holding registers 0xFFF0.
        QModbusDataUnit unit(QModbusDataUnit::HoldingRegisters, 0xFFF0, 2);
        unit.setValue(0, quint16(newAddr));
        unit.setValue(1, code);
        QModbusReply *fallback = client->sendWriteRequest(unit, addr);
        if (fallback) {
            connect(fallback, &QModbusReply::finished, this, [this, fallback] {
                fallback->deleteLater();
                QVariantMap result{ { kError, int(fallback->error()) } };
                if (fallback->error() != QModbusDevice::NoError)
                    result.insert(kErrorDetail, fallback->errorString());
                Q_EMIT onMBDevicePortParams(result);
            });
        } else {
            // Queued, so that this report follows the one emitted at the end of this call, as the
            // report of a fallback that was sent does.
            QMetaObject::invokeMethod(this, [this, e = int(client->error()), t = client->errorString()] {
                Q_EMIT onMBDevicePortParams(QVariantMap{ { kError, e }, { kErrorDetail, t } });
            }, Qt::QueuedConnection);
        }
    }
    Q_EMIT onMBDevicePortParams(report);
}

// The flag goes down before the client is disconnected, because closing ends the pending probe and
// its handler must then find the search over instead of queuing the next pair.
void SerialPortMng::abortSearch()
{
    searchEnabled = false;
    // What the search still has under way reports nothing: the user has left it.
    endRound();
    if (client)
        client->disconnectDevice();
}

// The one place that allows searching, so it must be called before mbFastSearch, also after an
// abort. Releasing the client makes a late probe reply fail the parent check in mbFastSearchReply.
void SerialPortMng::resetCallbacks()
{
    searchEnabled = true;
    endRound();
    disconnectReceivers();
    releaseOwnClient();
}
