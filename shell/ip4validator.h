#pragma once

#include <QValidator>

// Input validator for IPv4 addresses (context property IPValidator). Four dot-separated
// parts of 0 to 255 are acceptable, empty parts intermediate; fixupIP repairs a text
// into a complete address.
class IP4Validator : public QValidator
{
    Q_OBJECT
public:
    explicit IP4Validator(QObject *parent = nullptr);

    State validate(QString &input, int &pos) const override;
    Q_INVOKABLE QString fixupIP(const QString &txt) const;
};
