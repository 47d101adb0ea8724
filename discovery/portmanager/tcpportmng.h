#pragma once

#include <QObject>

// Ethernet search, pairing, clock and firmware upload (context property TCPMNG).
class TCPPortMng : public QObject
{
    Q_OBJECT
public:
    explicit TCPPortMng(QObject *parent = nullptr) : QObject(parent) { }
};
