#pragma once

#include "qmodbusrtuserialserver.h"
#include "qmodbusserver_p.h"

#include <QElapsedTimer>
#include <QSerialPort>

class QModbusRtuSerialServerPrivate : public QModbusServerPrivate
{
public:
    Q_DECLARE_PUBLIC(QModbusRtuSerialServer)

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
