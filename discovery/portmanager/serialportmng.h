#pragma once

#include "devicefinder.h"

#include <QList>
#include <QPair>
#include <QVariantList>

class LineWatch;
class QModbusReply;

// The serial half of the device search (context object SPMNG): lists the ports,
// scans one port over every pair of baud rate and parity, identifies a device at
// a known address and changes a device's address, baud rate and parity.
class SerialPortMng : public DeviceFinder
{
    Q_OBJECT
public:
    explicit SerialPortMng(QObject *parent = nullptr);
    ~SerialPortMng() override;

    Q_INVOKABLE QVariantList available();
    Q_INVOKABLE void mbFastSearch(QString port, int baudrate, int parity);
    Q_INVOKABLE void mbReadDeviceInfo(QString port, int baudrate, int parity, int addr);
    Q_INVOKABLE void setMBDevicePortParams(QString port, int addr, int baudrate, int parity, int newAddr,
                                           int newBaudRate, int newParity);
    Q_INVOKABLE void abortSearch();
    Q_INVOKABLE void resetCallbacks();

    // The baud rates a device knows, in the order of its baud index.
    static QList<int> baudRates();
    // One byte: the device's parity code in the high four bits, the baud index in the low.
    static quint8 settingsCode(int baudRate, int parity);

    // Seam for tests: what a device is given to answer beside the wire time (100 ms).
    void setProbeTimeout(int ms) { serialAnswerTime = ms; }

private Q_SLOTS:
    void mbFastSearchReply();

private:
    QVariantMap openPort(const QString &port, int baudrate, int parity);
    void searchStep();
    void portParamsReplied(QModbusReply *reply, int addr, int newAddr, quint8 code);
    QString parityText(int parity) const;
    // "Не найден.", and where damaged answers came meanwhile.
    QString notFoundText() const;

    bool searchEnabled = false;
    QList<QPair<int, int>> scanPairs;
    int scanIndex = 0;
    QString scanPort;
    // Pairs whose probe got damaged answers only, and whether some were answers on top of
    // each other.
    QList<QPair<int, int>> damagedPairs;
    bool overlappedAnswers = false;
    QPointer<LineWatch> probeWatch;
};
