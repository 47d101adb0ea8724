#pragma once

#include "qmodbusrtuserialserver.h"
#include "qmodbusserver_p.h"

#include <QElapsedTimer>
#include <QSerialPort>

class QModbusRtuSerialServerPrivate : public QModbusServerPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusRtuSerialServer)

    // The longest request frame: address, code, the 9-byte head of a read/write
    // of multiple registers, the 255 bytes its byte count can announce, CRC.
    static constexpr int MaximumRequestAduSize = 1 + 1 + 9 + 255 + 2;

    void setup();
    void onReadyRead();
    // Judges the whole request buffer as one frame; answers it when it is one.
    void processRequestBuffer();
    void onError(QSerialPort::SerialPortError error);
    void onAboutToClose();

    QSerialPort *serialPort = nullptr;
    QByteArray requestBuffer;
    bool processesBroadcast = false;
    QElapsedTimer interFrameTimer; // since the last arrival of bytes
};
