#pragma once

#include <QObject>

// File access for the pages (context property FILEIO).
class QMLFileIo : public QObject
{
    Q_OBJECT
public:
    explicit QMLFileIo(QObject *parent = nullptr) : QObject(parent) { }
};
