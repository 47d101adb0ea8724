#pragma once

#include <QObject>

// Personalization key store (context property PERSON).
class Personalization : public QObject
{
    Q_OBJECT
public:
    explicit Personalization(QObject *parent = nullptr) : QObject(parent) { }
};
