#pragma once

#include <QObject>

// COM-port scan (context property SPMNG).
class SerialPortMng : public QObject
{
    Q_OBJECT
public:
    explicit SerialPortMng(QObject *parent = nullptr) : QObject(parent) { }
};
