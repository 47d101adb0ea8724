/*
 * Checks a dotted IPv4 address as it is typed and can repair a text into a complete one.
 */
#include "ip4validator.h"

namespace {
constexpr int PartCount = 4;

// Qt's conversion takes blanks around the digits and a sign, so " 1" and "+1" pass.
bool isValidPart(const QString &part)
{
    if (part.isEmpty())
        return false;
    bool ok = false;
    const int value = part.toInt(&ok, 10);
    return ok && value >= 0 && value <= 255;
}
} // namespace

IP4Validator::IP4Validator(QObject *parent) : QValidator(parent) { }

QValidator::State IP4Validator::validate(QString &input, int &pos) const
{
    Q_UNUSED(pos);
    // An empty field counts as a finished entry.
    if (input.isEmpty())
        return Acceptable;
    const QStringList parts = input.split(QLatin1Char('.'));
    // All three dots must be there: "1.2.3" is Invalid, while "1.2.3." has an empty fourth part
    // and is Intermediate.
    if (parts.size() != PartCount)
        return Invalid;
    bool incomplete = false;
    for (const QString &part : parts) {
        if (part.isEmpty())
            incomplete = true;
        else if (!isValidPart(part))
            return Invalid;
    }
    return incomplete ? Intermediate : Acceptable;
}

QString IP4Validator::fixupIP(const QString &txt) const
{
    QStringList parts = txt.split(QLatin1Char('.')).mid(0, PartCount);
    for (QString &part : parts) {
        if (!isValidPart(part))
            part = QStringLiteral("0");
    }
    while (parts.size() < PartCount)
        parts.append(QStringLiteral("0"));
    return parts.join(QLatin1Char('.'));
}
