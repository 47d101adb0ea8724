#include "variable.h"

#include "datalinklogging.h"

#include <QJsonValue>
#include <limits>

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

bool isAbsent(const QVariant &v)
{
    return !v.isValid() || v.isNull();
}

// Bounds of the integer types; every other type may hold any double.
QPair<QVariant, QVariant> defaultRange(int dataType)
{
    switch (dataType) {
    case QMetaType::Int:
    case QMetaType::Long:
        return { std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max() };
    case QMetaType::UInt:
    case QMetaType::ULong:
        return { 0, std::numeric_limits<quint32>::max() };
    case QMetaType::LongLong:
        return { std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max() };
    case QMetaType::ULongLong:
        return { 0, std::numeric_limits<quint64>::max() };
    case QMetaType::Short:
        return { -32768, 32767 };
    case QMetaType::Char:
        return { -128, 127 };
    case QMetaType::UShort:
        return { 0, 65535 };
    case QMetaType::UChar:
        return { 0, 255 };
    default:
        return { std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max() };
    }
}
} // namespace

Variable::Variable(QObject *parent) : QObject(parent) { }

void Variable::setValue(const QVariant &value)
{
    QVariant converted = value;
    if (!converted.convert(QMetaType(m_dataType))) {
        qCDebug(lcDataLink).noquote()
                << tr("Невозможно преобразовать %1 в тип данных %2")
                           .arg(QString::fromLatin1(value.typeName()), QString::number(m_dataType));
        return;
    }
    const bool changed = converted != m_value;
    m_value = converted;
    if (!m_valid) {
        m_valid = true;
        Q_EMIT validChanged(true);
    }
    if (changed)
        Q_EMIT valueChangeSignal(converted);
}

QString Variable::strValue() const
{
    switch (m_dataType) {
    case QMetaType::Bool:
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
    return dynamicPropertyNames().contains(name.toLatin1());
}

QVariantMap Variable::getRangeValue() const
{
    QVariant min = hasProperty(QStringLiteral("min")) ? property("min") : QVariant();
    QVariant max = hasProperty(QStringLiteral("max")) ? property("max") : QVariant();
    QVariant decimal = hasProperty(QStringLiteral("decimal")) ? property("decimal") : QVariant();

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

    // A variable of a type the registry does not know could never hold a value.
    const QString normalized = normalizedTypeName(type.toString());
    if (typeId(normalized) == QMetaType::UnknownType)
        return QStringLiteral("unknown type \"%1\"").arg(normalized);
    return QString();
}

void Variable::describe(const QJsonObject &description)
{
    const QString type = normalizedTypeName(description.value(QLatin1String("type")).toString());
    setObjectName(description.value(QLatin1String("name")).toString());
    m_dataType = typeId(type);
    setProperty("source", description.value(QLatin1String("source")).toObject().toVariantMap());
    setProperty("group", description.value(QLatin1String("group")).toString());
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
        qCDebug(lcDataLink).noquote() << "Add extension parameter " << key << attribute.toString();
    }
}
