#pragma once

#include <QObject>
#include <QPointer>

class Personalization;
class QModbusResponse;

// Programming service (context property LOADER).
class LoadProject : public QObject
{
    Q_OBJECT
public:
    explicit LoadProject(Personalization *person, QObject *parent = nullptr);

private:
    QPointer<Personalization> m_person;
};

// Response sizes of the programming function codes 0x4F and 0x15.
int programmingResponseSize(const QModbusResponse &response);
