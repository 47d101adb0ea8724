/*
 * Keeps one typed value and decides what may be stored in it. A description fixes the data type
 * and the attributes first, since each later check and conversion works against that type. A new
 * value passes a range check, then Qt's own conversion; failing either leaves the old value in
 * place and records a refusal text. The same type bounds also feed the refusal text and the limits
 * offered to an editor, so the integer table near the top governs all three.
 */
#include "variable.h"

#include "datalinklogging.h"

#include <QJsonValue>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {
const char *const kReservedKeys[] = { "name", "group", "source", "type", "value" };

bool isReservedKey(const QString &key)
{
    for (const char *reserved : kReservedKeys) {
        if (key == QLatin1String(reserved))
            return true;
    }
    return false;
}

// A JSON null becomes a valid variant that holds null, so both tests are needed for it to count as
// not given.
bool isAbsent(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// The lower bound is signed and the upper one unsigned, so that one pair can span both the lowest
// qint64 and the highest quint64.
struct IntegerRange
{
    qint64 min;
    quint64 max;
};

// Bounds of the integer types, for what a variable accepts and for the range it shows;
// every other type may hold any double.
std::optional<IntegerRange> integerRange(int dataType)
{
    switch (dataType) {
    case QMetaType::Int:
    case QMetaType::Long:
        return IntegerRange { std::numeric_limits<qint32>::min(), quint64(std::numeric_limits<qint32>::max()) };
    case QMetaType::UInt:
    case QMetaType::ULong:
        return IntegerRange { 0, std::numeric_limits<quint32>::max() };
    case QMetaType::LongLong:
        return IntegerRange { std::numeric_limits<qint64>::min(), quint64(std::numeric_limits<qint64>::max()) };
    case QMetaType::ULongLong:
        return IntegerRange { 0, std::numeric_limits<quint64>::max() };
    case QMetaType::Short:
        return IntegerRange { -32768, 32767 };
    case QMetaType::Char:
    case QMetaType::SChar:
        return IntegerRange { -128, 127 };
    case QMetaType::UShort:
        return IntegerRange { 0, 65535 };
    case QMetaType::UChar:
        return IntegerRange { 0, 255 };
    // Bool, Double and QString end here, and so does data type 0. Float does too; its limits are
    // handled apart in holdBounds() and fitsType().
    default:
        return std::nullopt;
    }
}

// The bounds of what the data type holds, where it has any: the integer types and float.
std::optional<QPair<double, double>> holdBounds(int dataType)
{
    // As doubles the bounds of the 64-bit types are rounded: 18446744073709551615 becomes
    // 18446744073709551616. They serve for texts and editor limits; fitsType() does not decide by
    // them.
    if (const std::optional<IntegerRange> range = integerRange(dataType))
        return qMakePair(double(range->min), double(range->max));
    if (dataType == QMetaType::Float)
        return qMakePair(-double(std::numeric_limits<float>::max()), double(std::numeric_limits<float>::max()));
    return std::nullopt;
}

// A value as a refusal names it: a whole number in its digits, as it was typed.
QString valueText(const QVariant &value)
{
    const int type = value.typeId();
    if (type != QMetaType::Double && type != QMetaType::Float)
        return value.toString();
    const double d = value.toDouble();
    // The limit of 1e16 keeps the cast to qint64 in range. 70000.0 gives "70000", where the 'g'
    // format may choose an exponent; 2.5, NaN and infinities go on to the line below.
    if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e16)
        return QString::number(qint64(d));
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QPair<QVariant, QVariant> defaultRange(int dataType)
{
    if (const std::optional<IntegerRange> range = integerRange(dataType))
        return { QVariant(range->min), QVariant(range->max) };
    // lowest() is the most negative double; min() would be the smallest positive one.
    return { std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max() };
}

bool inRange(qint64 v, const IntegerRange &range)
{
    // The sign is tested before the cast, because -1 as a quint64 is 18446744073709551615 and
    // would exceed every maximum. A negative v that passed the first comparison is already inside.
    return v >= range.min && (v < 0 || quint64(v) <= range.max);
}

bool inRange(quint64 v, const IntegerRange &range)
{
    // No lower check is needed as long as no minimum in integerRange() is above 0.
    return v <= range.max;
}

// False for a number the conversion to dataType would not keep: Qt's conversion turns
// NaN into 0 and wraps what lies beyond an integer type (70000 into a ushort is 4464).
bool fitsType(const QVariant &value, int dataType)
{
    const int source = value.typeId();
    const bool floating = source == QMetaType::Double || source == QMetaType::Float;
    if (dataType == QMetaType::Float) {
        const double d = value.toDouble();
        // Infinities and NaN pass, since a float can hold them; a finite 1e39 does not. Sources
        // that are not floating point are left to the conversion.
        return !floating || !std::isfinite(d) || std::abs(d) <= std::numeric_limits<float>::max();
    }
    const std::optional<IntegerRange> range = integerRange(dataType);
    if (!range)
        return true;
    switch (source) {
    case QMetaType::Double:
    case QMetaType::Float: {
        // Rounded half away from zero to a qint64, as the conversion itself does, so
        // 2^63 bounds even a qulonglong; double(max) + 1 is exact below 2^53.
        const double r = std::round(value.toDouble());
        // For a ushort this is 65536: 65535.4 rounds to 65535 and passes, 65535.5 rounds to 65536
        // and is refused. For a qlonglong both arguments come to 2^63, which the strict comparison
        // shuts out.
        const double above = std::min(double(range->max) + 1.0, 9223372036854775808.0);
        return std::isfinite(r) && r >= double(range->min) && r < above;
    }
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
        return inRange(value.toLongLong(), *range);
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return inRange(value.toULongLong(), *range);
    case QMetaType::QString:
    case QMetaType::QByteArray: {
        // Text that is no integer at all fails the conversion itself.
        bool ok = false;
        const QString text = value.toString();
        if (range->min < 0) {
            const qint64 v = text.toLongLong(&ok);
            return !ok || inRange(v, *range);
        }
        // The signed parse comes first so that "-5" yields a number and is found below 0. Only
        // text above 9223372036854775807 needs the unsigned parse after it.
        const qint64 v = text.toLongLong(&ok);
        if (ok)
            return inRange(v, *range);
        const quint64 u = text.toULongLong(&ok);
        return !ok || inRange(u, *range);
    }
    default:
        return true;
    }
}
} // namespace

Variable::Variable(QObject *parent) : QObject(parent) { }

void Variable::setValue(const QVariant &value)
{
    // Such a value would reach the device as a different number: refused, the old one kept.
    if (!fitsType(value, m_dataType)) {
        qCWarning(lcDataLink).noquote() << "Variable" << objectName() << "refuses the value"
                                        << value.toString() << "outside its type"
                                        << QString::fromLatin1(QMetaType(m_dataType).name());
        setRefusal(refusalOf(value));
        return;
    }
    QVariant converted = value;
    // The conversion works in place and spoils its variant when it fails, hence the copy: the
    // original is still needed for the refusal text.
    if (!converted.convert(QMetaType(m_dataType))) {
        qCDebug(lcDataLink).noquote()
                << tr("Невозможно преобразовать %1 в тип данных %2")
                           .arg(QString::fromLatin1(value.typeName()), QString::number(m_dataType));
        // An empty value gives nothing to refuse: a description without one, say.
        if (!isAbsent(value))
            setRefusal(refusalOf(value));
        return;
    }
    // The refusal is cleared and the value stored before validChanged and valueChangeSignal go
    // out, so their receivers see the new state. Storing an equal value still makes the variable
    // valid but emits no valueChangeSignal.
    setRefusal(QString());
    const bool changed = converted != m_value;
    m_value = converted;
    if (!m_valid) {
        m_valid = true;
        Q_EMIT validChanged(true);
    }
    if (changed)
        Q_EMIT valueChangeSignal(converted);
}

QString Variable::refusalOf(const QVariant &value) const
{
    // The name from the description is preferred, then the registry's name for the data type. Data
    // type 0 has neither unless it was described, and shows as its number.
    QString type = property("type").toString();
    if (type.isEmpty())
        type = QString::fromLatin1(QMetaType(m_dataType).name());
    if (type.isEmpty())
        type = QString::number(m_dataType);
    if (!fitsType(value, m_dataType)) {
        // Whole bounds in full; those of the widest types are long enough as six digits.
        const auto bound = [](double v) { return QString::number(v, 'g', std::abs(v) < 1e15 ? 15 : 6); };
        // fitsType() returns false only for the integer types and float, exactly those with bounds
        // here, so the optional is always filled. A type newly limited there needs its bounds in
        // holdBounds() as well.
        const auto bounds = holdBounds(m_dataType);
        return tr("%1 не помещается в тип %2: допустимо от %3 до %4")
                .arg(valueText(value), type, bound(bounds->first), bound(bounds->second));
    }
    QVariant converted = value;
    if (!converted.convert(QMetaType(m_dataType)))
        return tr("«%1» не переводится в тип %2").arg(value.toString(), type);
    return QString();
}

void Variable::setRefusal(const QString &text)
{
    if (m_refusal == text)
        return;
    m_refusal = text;
    Q_EMIT refusalChanged();
}

QString Variable::strValue() const
{
    switch (m_dataType) {
    case QMetaType::Bool:
        // Digits instead of words; Qt converts the text "0" back to false and "1" to true.
        return m_value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::ULongLong:
        // Unsigned, so that the largest values survive a save and a restore.
        return QString::number(m_value.toULongLong());
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::ULong:
    case QMetaType::UShort:
    case QMetaType::UChar:
        return QString::number(m_value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(m_value.toDouble(), 'g', 6);
    default:
        return m_value.toString();
    }
}

void Variable::setError(int code)
{
    if (m_error == code)
        return;
    m_error = code;
    Q_EMIT errorChange(code);
}

void Variable::setValid(bool valid)
{
    if (m_valid == valid)
        return;
    m_valid = valid;
    Q_EMIT validChanged(valid);
}

QString Variable::group() const
{
    return property("group").toString();
}

QVariant Variable::getProperty(const QString &name) const
{
    return property(name.toLatin1().constData());
}

bool Variable::hasProperty(const QString &name) const
{
    // Looks at dynamic properties alone: for a declared one such as "valid" this is false,
    // although getProperty() returns its value. The name is turned into Latin-1 just as describe()
    // does when it stores an attribute.
    return dynamicPropertyNames().contains(name.toLatin1());
}

QVariantMap Variable::getRangeValue() const
{
    QVariant min = hasProperty(QStringLiteral("min")) ? property("min") : QVariant();
    QVariant max = hasProperty(QStringLiteral("max")) ? property("max") : QVariant();
    QVariant decimal = hasProperty(QStringLiteral("decimal")) ? property("decimal") : QVariant();

    // Each missing bound is filled on its own. A ushort described with only a min of 10 gets 10 to
    // 65535, and 6 decimals if none were given.
    if (isAbsent(min) || isAbsent(max)) {
        const auto range = defaultRange(m_dataType);
        if (isAbsent(min))
            min = range.first;
        if (isAbsent(max))
            max = range.second;
    }
    if (isAbsent(decimal))
        decimal = 6;

    return { { QStringLiteral("min"), min },
             { QStringLiteral("max"), max },
             { QStringLiteral("decimal"), decimal } };
}

QVariantMap Variable::holdRange() const
{
    QVariantMap range = getRangeValue();
    range.remove(QStringLiteral("decimal"));
    // A ushort described with -5 to 100000 comes out as 0 to 65535. A float without attributes
    // starts from the range of double and is cut to that of float. Bounds already inside keep
    // their variant unchanged.
    if (const auto bounds = holdBounds(m_dataType)) {
        for (const QString &key : { QStringLiteral("min"), QStringLiteral("max") }) {
            const double v = range.value(key).toDouble();
            if (v < bounds->first)
                range.insert(key, bounds->first);
            else if (v > bounds->second)
                range.insert(key, bounds->second);
        }
    }
    return range;
}

QString Variable::normalizedTypeName(const QString &type)
{
    const QString lower = type.toLower();
    return lower.startsWith(QLatin1Char('q')) ? type : lower;
}

int Variable::typeId(const QString &normalizedName)
{
    return QMetaType::fromName(normalizedName.toLocal8Bit()).id();
}

QString Variable::descriptionError(const QJsonObject &description)
{
    const QJsonValue source = description.value(QLatin1String("source"));
    if (!source.isObject() || source.toObject().isEmpty())
        return QStringLiteral("\"source\" is missing or empty");

    const QJsonValue type = description.value(QLatin1String("type"));
    if (!type.isString() || type.toString().isEmpty())
        return QStringLiteral("\"type\" is missing or empty");
    // A type the registry does not know is no error: the variable gets data type 0.
    return QString();
}

void Variable::describe(const QJsonObject &description)
{
    const QString type = normalizedTypeName(description.value(QLatin1String("type")).toString());
    setObjectName(description.value(QLatin1String("name")).toString());
    // Has to be set before the caller gives the initial value, which setValue() checks against
    // this type and converts to it.
    m_dataType = typeId(type);
    setProperty("source", description.value(QLatin1String("source")).toObject().toVariantMap());
    setProperty("group", description.value(QLatin1String("group")).toString());
    // The normalised name is kept, and refusalOf() shows it to the user.
    setProperty("type", type);

    for (auto it = description.constBegin(); it != description.constEnd(); ++it) {
        const QString key = it.key();
        if (isReservedKey(key))
            continue;
        const QByteArray name = key.toLatin1();
        // A key that names a declared property (objectName, valid, ...) would overwrite the
        // variable's own state instead of adding an attribute.
        if (metaObject()->indexOfProperty(name.constData()) >= 0) {
            qCWarning(lcDataLink).noquote() << "Variable" << objectName() << "ignores the attribute"
                                            << key << "(a property of its own)";
            continue;
        }
        const QVariant attribute = it.value().toVariant();
        setProperty(name.constData(), attribute);
        qCDebug(lcDataLinkAttributes).noquote() << "Add extension parameter " << key << attribute.toString();
    }
}
