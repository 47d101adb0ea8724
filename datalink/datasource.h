#pragma once

#include <QObject>

// Binds named device variables to the pages (context property DATA).
class DataSource : public QObject
{
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr) : QObject(parent) { }
};
