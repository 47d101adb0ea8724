#pragma once

#include <QValidator>

// Input validator for IPv4 addresses (context property IPValidator).
class IP4Validator : public QValidator
{
    Q_OBJECT
public:
    explicit IP4Validator(QObject *parent = nullptr) : QValidator(parent) { }
    State validate(QString &input, int &pos) const override
    {
        Q_UNUSED(input);
        Q_UNUSED(pos);
        return Intermediate;
    }
};
