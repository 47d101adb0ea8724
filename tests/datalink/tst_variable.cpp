#include "variable.h"

#include <QJsonDocument>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <limits>

namespace {
QJsonObject description(const QByteArray &json)
{
    return QJsonDocument::fromJson(json).object();
}

// A variable as its data source makes it from one description.
std::unique_ptr<Variable> makeVariable(const QString &type, const QJsonObject &extra = {})
{
    QJsonObject d = extra;
    d.insert(QStringLiteral("name"), QStringLiteral("v"));
    d.insert(QStringLiteral("type"), type);
    d.insert(QStringLiteral("source"), QJsonObject { { QStringLiteral("File"), QJsonObject() } });
    auto variable = std::make_unique<Variable>();
    variable->describe(d);
    return variable;
}

const double kLowest = std::numeric_limits<double>::lowest();
const double kHighest = std::numeric_limits<double>::max();
} // namespace

class tst_Variable : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typeIds_data();
    void typeIds();
    void initialState();
    void strValue_data();
    void strValue();
    void defaultRange_data();
    void defaultRange();
    void givenRange_data();
    void givenRange();
    void setValueSignals();
    void setValueConverts_data();
    void setValueConverts();
    void unconvertibleValueIsNotStored_data();
    void unconvertibleValueIsNotStored();
    void valueBeyondTheTypeIsRefused_data();
    void valueBeyondTheTypeIsRefused();
    void valueAtTheEdgeOfTheType_data();
    void valueAtTheEdgeOfTheType();
    void refusalSaysWhy_data();
    void refusalSaysWhy();
    void holdRange_data();
    void holdRange();
    void setErrorNotifiesOnChange();
    void attributes();
    void attributeNamedLikeAPropertyIsIgnored();
    void descriptionErrors_data();
    void descriptionErrors();
};

void tst_Variable::typeIds_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("normalized");
    QTest::addColumn<int>("id");

    QTest::newRow("bool") << "bool" << "bool" << 1;
    QTest::newRow("int") << "int" << "int" << 2;
    QTest::newRow("uint") << "uint" << "uint" << 3;
    QTest::newRow("qlonglong") << "qlonglong" << "qlonglong" << 4;
    QTest::newRow("qulonglong") << "qulonglong" << "qulonglong" << 5;
    QTest::newRow("double") << "double" << "double" << 6;
    QTest::newRow("long") << "long" << "long" << 32;
    QTest::newRow("short") << "short" << "short" << 33;
    QTest::newRow("qint16") << "qint16" << "qint16" << 33;
    QTest::newRow("char") << "char" << "char" << 34;
    QTest::newRow("ulong") << "ulong" << "ulong" << 35;
    QTest::newRow("ushort") << "ushort" << "ushort" << 36;
    QTest::newRow("uchar") << "uchar" << "uchar" << 37;
    QTest::newRow("float") << "float" << "float" << 38;
    QTest::newRow("QVariantList") << "QVariantList" << "QVariantList" << 9;
    QTest::newRow("QString") << "QString" << "QString" << 10;
    QTest::newRow("UShort lowered") << "UShort" << "ushort" << 36;
    QTest::newRow("Float lowered") << "Float" << "float" << 38;
    QTest::newRow("qstring keeps its case") << "qstring" << "qstring" << 0;
    QTest::newRow("unknown") << "int16" << "int16" << 0;
}

void tst_Variable::typeIds()
{
    QFETCH(QString, type);
    QFETCH(QString, normalized);
    QFETCH(int, id);

    QCOMPARE(Variable::normalizedTypeName(type), normalized);
    QCOMPARE(Variable::typeId(normalized), id);
    if (id != 0) {
        auto variable = makeVariable(type);
        QCOMPARE(variable->dataType(), id);
        QCOMPARE(variable->getProperty(QStringLiteral("type")).toString(), normalized);
    }
}

void tst_Variable::initialState()
{
    Variable variable;
    QCOMPARE(variable.dataType(), 36);
    QVERIFY(!variable.valid());
    QVERIFY(!variable.value().isValid());
    QCOMPARE(variable.error(), 0);
    QCOMPARE(variable.errorString(), QString());
}

void tst_Variable::strValue_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("bool true") << "bool" << QVariant(true) << "1";
    QTest::newRow("bool false") << "bool" << QVariant(false) << "0";
    QTest::newRow("short -5") << "short" << QVariant(-5) << "-5";
    QTest::newRow("ushort 65535") << "ushort" << QVariant(65535) << "65535";
    QTest::newRow("uchar 200") << "uchar" << QVariant(200) << "200";
    QTest::newRow("char -100") << "char" << QVariant(-100) << "-100";
    QTest::newRow("int min") << "int" << QVariant(-2147483647 - 1) << "-2147483648";
    QTest::newRow("uint max") << "uint" << QVariant(4294967295u) << "4294967295";
    QTest::newRow("qlonglong min") << "qlonglong" << QVariant(std::numeric_limits<qint64>::min())
                                   << "-9223372036854775808";
    QTest::newRow("qulonglong max") << "qulonglong" << QVariant(std::numeric_limits<quint64>::max())
                                    << "18446744073709551615";
    QTest::newRow("float 1234567") << "float" << QVariant(1234567.0) << "1.23457e+06";
    QTest::newRow("float 0.5") << "float" << QVariant(0.5) << "0.5";
    QTest::newRow("float 0.1 widened") << "float" << QVariant(0.1) << "0.1";
    QTest::newRow("double pi") << "double" << QVariant(3.14159265) << "3.14159";
    QTest::newRow("QString") << "QString" << QVariant(QStringLiteral("Котёл 1")) << "Котёл 1";
    QTest::newRow("QVariantList") << "QVariantList" << QVariant(QVariantList { 1, 2 }) << "";
}

void tst_Variable::strValue()
{
    QFETCH(QString, type);
    QFETCH(QVariant, value);
    QFETCH(QString, text);

    auto variable = makeVariable(type);
    variable->setValue(value);
    QVERIFY(variable->valid());
    QCOMPARE(variable->strValue(), text);
}

void tst_Variable::defaultRange_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");

    QTest::newRow("bool") << "bool" << QVariant(kLowest) << QVariant(kHighest);
    QTest::newRow("int") << "int" << QVariant(-2147483647 - 1) << QVariant(2147483647);
    QTest::newRow("long") << "long" << QVariant(-2147483647 - 1) << QVariant(2147483647);
    QTest::newRow("uint") << "uint" << QVariant(0) << QVariant(4294967295u);
    QTest::newRow("ulong") << "ulong" << QVariant(0) << QVariant(4294967295u);
    QTest::newRow("qlonglong") << "qlonglong" << QVariant(std::numeric_limits<qint64>::min())
                               << QVariant(std::numeric_limits<qint64>::max());
    QTest::newRow("qulonglong") << "qulonglong" << QVariant(0)
                                << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("short") << "short" << QVariant(-32768) << QVariant(32767);
    QTest::newRow("qint16") << "qint16" << QVariant(-32768) << QVariant(32767);
    QTest::newRow("char") << "char" << QVariant(-128) << QVariant(127);
    // Shown as it is accepted: a value beyond a signed char is refused.
    QTest::newRow("signed char") << "signed char" << QVariant(-128) << QVariant(127);
    QTest::newRow("ushort") << "ushort" << QVariant(0) << QVariant(65535);
    QTest::newRow("uchar") << "uchar" << QVariant(0) << QVariant(255);
    QTest::newRow("float") << "float" << QVariant(kLowest) << QVariant(kHighest);
    QTest::newRow("double") << "double" << QVariant(kLowest) << QVariant(kHighest);
    QTest::newRow("QString") << "QString" << QVariant(kLowest) << QVariant(kHighest);
    QTest::newRow("QVariantList") << "QVariantList" << QVariant(kLowest) << QVariant(kHighest);
}

void tst_Variable::defaultRange()
{
    QFETCH(QString, type);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);

    const QVariantMap range = makeVariable(type)->getRangeValue();
    QCOMPARE(range.value(QStringLiteral("min")), min);
    QCOMPARE(range.value(QStringLiteral("max")), max);
    QCOMPARE(range.value(QStringLiteral("decimal")), QVariant(6));
}

void tst_Variable::givenRange_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<QVariant>("min");
    QTest::addColumn<QVariant>("max");
    QTest::addColumn<QVariant>("decimal");

    QTest::newRow("ushort with max only") << "ushort" << QByteArray(R"({"max": 100})")
                                          << QVariant(0) << QVariant(qlonglong(100)) << QVariant(6);
    QTest::newRow("short with min only") << "short" << QByteArray(R"({"min": -10})")
                                         << QVariant(qlonglong(-10)) << QVariant(32767) << QVariant(6);
    QTest::newRow("float with fractions") << "float"
                                          << QByteArray(R"({"min": -0.5, "max": 99.5, "decimal": 1})")
                                          << QVariant(-0.5) << QVariant(99.5) << QVariant(qlonglong(1));
    QTest::newRow("null bound takes the default")
            << "uchar" << QByteArray(R"({"min": null, "max": 10, "decimal": null})") << QVariant(0)
            << QVariant(qlonglong(10)) << QVariant(6);
}

void tst_Variable::givenRange()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, attributes);
    QFETCH(QVariant, min);
    QFETCH(QVariant, max);
    QFETCH(QVariant, decimal);

    const QVariantMap range = makeVariable(type, description(attributes))->getRangeValue();
    QCOMPARE(range.value(QStringLiteral("min")), min);
    QCOMPARE(range.value(QStringLiteral("max")), max);
    QCOMPARE(range.value(QStringLiteral("decimal")), decimal);
}

void tst_Variable::setValueSignals()
{
    auto variable = makeVariable(QStringLiteral("ushort"));
    QSignalSpy valueSpy(variable.get(), &Variable::valueChangeSignal);
    QSignalSpy validSpy(variable.get(), &Variable::validChanged);
    QSignalSpy ownChangeSpy(variable.get(), &Variable::valueChange);

    variable->setValue(5);
    variable->setValue(5);
    QCOMPARE(valueSpy.count(), 1);
    QCOMPARE(valueSpy.at(0).at(0), QVariant::fromValue<ushort>(5));
    QCOMPARE(validSpy.count(), 1);
    QCOMPARE(validSpy.at(0).at(0), QVariant(true));
    // Only the data source and the transports announce their own changes.
    QCOMPARE(ownChangeSpy.count(), 0);

    variable->setValue(QStringLiteral("6"));
    QCOMPARE(valueSpy.count(), 2);
    QCOMPARE(validSpy.count(), 1);

    variable->setValid(false);
    variable->setValid(false);
    QCOMPARE(validSpy.count(), 2);
    variable->setValue(6);
    QCOMPARE(validSpy.count(), 3);
    QCOMPARE(valueSpy.count(), 2);
}

void tst_Variable::setValueConverts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("fraction rounds to nearest") << "ushort" << QVariant(10.23 * 100)
                                                << QVariant::fromValue<ushort>(1023);
    QTest::newRow("half away from zero") << "short" << QVariant(-2.5) << QVariant::fromValue<short>(-3);
    QTest::newRow("1 is true") << "bool" << QVariant(1) << QVariant(true);
    QTest::newRow("0 is false") << "bool" << QVariant(0) << QVariant(false);
    QTest::newRow("text 1 is true") << "bool" << QVariant(QStringLiteral("1")) << QVariant(true);
    QTest::newRow("text to float") << "float" << QVariant(QStringLiteral("0.5")) << QVariant(0.5f);
    QTest::newRow("number to text") << "QString" << QVariant(12) << QVariant(QStringLiteral("12"));
}

void tst_Variable::setValueConverts()
{
    QFETCH(QString, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);

    auto variable = makeVariable(type);
    variable->setValue(input);
    QCOMPARE(variable->value(), stored);
    QCOMPARE(variable->value().metaType(), stored.metaType());
}

void tst_Variable::unconvertibleValueIsNotStored_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("message");

    QTest::newRow("text in ushort") << "ushort" << QVariant(QStringLiteral("abc"))
                                    << "Невозможно преобразовать QString в тип данных 36";
    QTest::newRow("null in ushort") << "ushort" << QVariant::fromValue(nullptr)
                                    << "Невозможно преобразовать std::nullptr_t в тип данных 36";
    QTest::newRow("nothing in float") << "float" << QVariant()
                                      << "Невозможно преобразовать  в тип данных 38";
}

void tst_Variable::unconvertibleValueIsNotStored()
{
    QFETCH(QString, type);
    QFETCH(QVariant, input);
    QFETCH(QString, message);

    auto variable = makeVariable(type);
    QSignalSpy valueSpy(variable.get(), &Variable::valueChangeSignal);
    QSignalSpy validSpy(variable.get(), &Variable::validChanged);

    QTest::ignoreMessage(QtDebugMsg, qPrintable(message));
    variable->setValue(input);
    QVERIFY(!variable->value().isValid());
    QVERIFY(!variable->valid());
    QCOMPARE(valueSpy.count(), 0);
    QCOMPARE(validSpy.count(), 0);
}

void tst_Variable::valueBeyondTheTypeIsRefused_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("shown");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    QTest::newRow("NaN into ushort") << "ushort" << QVariant(nan) << "nan";
    QTest::newRow("NaN into int") << "int" << QVariant(nan) << "nan";
    QTest::newRow("infinity into short") << "short" << QVariant(-inf) << "-inf";
    QTest::newRow("70000 into ushort") << "ushort" << QVariant(70000) << "70000";
    QTest::newRow("70000 as text into ushort") << "ushort" << QVariant(QStringLiteral("70000")) << "70000";
    QTest::newRow("-1 into uint") << "uint" << QVariant(-1) << "-1";
    QTest::newRow("rounds up beyond ushort") << "ushort" << QVariant(65535.5) << "65535.5";
    QTest::newRow("-40000 into short") << "short" << QVariant(qlonglong(-40000)) << "-40000";
    QTest::newRow("128 into char") << "char" << QVariant(128) << "128";
    QTest::newRow("-129 into signed char") << "signed char" << QVariant(-129) << "-129";
    QTest::newRow("256 into uchar") << "uchar" << QVariant(256u) << "256";
    QTest::newRow("2^63 into qlonglong") << "qlonglong" << QVariant(9223372036854775808.0) << "9223372036854776000";
    QTest::newRow("largest qulonglong into qlonglong") << "qlonglong"
                                                       << QVariant(std::numeric_limits<quint64>::max())
                                                       << "18446744073709551615";
    QTest::newRow("1e19 into qulonglong") << "qulonglong" << QVariant(1e19) << "1e+19";
    QTest::newRow("beyond float") << "float" << QVariant(1e39) << "1e+39";
}

void tst_Variable::valueBeyondTheTypeIsRefused()
{
    QFETCH(QString, type);
    QFETCH(QVariant, input);
    QFETCH(QString, shown);

    auto variable = makeVariable(type);
    variable->setValue(7);
    QVERIFY(variable->valid());
    const QVariant before = variable->value();
    QSignalSpy changes(variable.get(), &Variable::valueChangeSignal);
    QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("Variable v refuses the value %1 outside its type %2")
                                                      .arg(shown, QString::fromLatin1(QMetaType(variable->dataType()).name()))));
    variable->setValue(input);
    QCOMPARE(variable->value(), before);
    QCOMPARE(changes.count(), 0);
}

// Why a value is refused, asked before it is given and remembered after: what is sent then
// would be the old value. A value stored ends it; an empty one gives nothing to refuse.
void tst_Variable::refusalSaysWhy_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QString>("reason");

    QTest::newRow("70000 into ushort") << "ushort" << QVariant(70000.0)
                                       << "70000 не помещается в тип ushort: допустимо от 0 до 65535";
    QTest::newRow("-40000 into short") << "short" << QVariant(-40000)
                                       << "-40000 не помещается в тип short: допустимо от -32768 до 32767";
    QTest::newRow("-1 into uint") << "uint" << QVariant(-1) << "-1 не помещается в тип uint: допустимо от 0 до 4294967295";
    QTest::newRow("1e39 into float") << "float" << QVariant(1e39)
                                     << "1e+39 не помещается в тип float: допустимо от -3.40282e+38 до 3.40282e+38";
    QTest::newRow("2^63 into qlonglong") << "qlonglong" << QVariant(9223372036854775808.0)
                                         << "9223372036854776000 не помещается в тип qlonglong: допустимо от "
                                            "-9.22337e+18 до 9.22337e+18";
    QTest::newRow("text into ushort") << "ushort" << QVariant(QStringLiteral("abc")) << "«abc» не переводится в тип ushort";
    QTest::newRow("fits") << "ushort" << QVariant(65535) << "";
}

void tst_Variable::refusalSaysWhy()
{
    QFETCH(QString, type);
    QFETCH(QVariant, input);
    QFETCH(QString, reason);

    auto variable = makeVariable(type);
    variable->setValue(7);
    QCOMPARE(variable->refusalOf(input), reason);
    QSignalSpy refusals(variable.get(), &Variable::refusalChanged);
    if (reason.contains(QStringLiteral("не помещается")))
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Variable v refuses")));
    variable->setValue(input);
    QCOMPARE(variable->refusal(), reason);
    QCOMPARE(refusals.count(), reason.isEmpty() ? 0 : 1);
    // Nothing given is nothing refused; a value stored ends the refusal.
    variable->setValue(QVariant());
    QCOMPARE(variable->refusal(), reason);
    variable->setValue(8);
    QCOMPARE(variable->refusal(), QString());
}

// The bounds an editor offers: the description's, cut to what the type holds.
void tst_Variable::holdRange_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QByteArray>("attributes");
    QTest::addColumn<double>("min");
    QTest::addColumn<double>("max");

    QTest::newRow("ushort without bounds") << "ushort" << QByteArray("{}") << 0.0 << 65535.0;
    QTest::newRow("ushort beyond its type") << "ushort" << QByteArray(R"({"min": -5, "max": 100000})") << 0.0 << 65535.0;
    QTest::newRow("short within its type") << "short" << QByteArray(R"({"min": -10, "max": 10})") << -10.0 << 10.0;
    QTest::newRow("reversed beyond short") << "short" << QByteArray(R"({"min": 65535, "max": 0})") << 32767.0 << 0.0;
    QTest::newRow("float") << "float" << QByteArray("{}") << -double(std::numeric_limits<float>::max())
                           << double(std::numeric_limits<float>::max());
    QTest::newRow("double keeps its own") << "double" << QByteArray(R"({"max": 1e300})") << kLowest << 1e300;
}

void tst_Variable::holdRange()
{
    QFETCH(QString, type);
    QFETCH(QByteArray, attributes);
    QFETCH(double, min);
    QFETCH(double, max);

    const QVariantMap range = makeVariable(type, description(attributes))->holdRange();
    QCOMPARE(range.value(QStringLiteral("min")).toDouble(), min);
    QCOMPARE(range.value(QStringLiteral("max")).toDouble(), max);
}

void tst_Variable::valueAtTheEdgeOfTheType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QVariant>("input");
    QTest::addColumn<QVariant>("stored");

    QTest::newRow("rounds down to the ushort top") << "ushort" << QVariant(65535.4) << QVariant::fromValue<ushort>(65535);
    QTest::newRow("rounds up to ushort 0") << "ushort" << QVariant(-0.4) << QVariant::fromValue<ushort>(0);
    QTest::newRow("short bottom") << "short" << QVariant(-32768) << QVariant::fromValue<short>(-32768);
    QTest::newRow("char bottom as text") << "char" << QVariant(QStringLiteral("-128")) << QVariant::fromValue<char>(-128);
    QTest::newRow("uint top") << "uint" << QVariant(4294967295.0) << QVariant(4294967295u);
    QTest::newRow("largest qulonglong") << "qulonglong" << QVariant(std::numeric_limits<quint64>::max())
                                        << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("largest qulonglong as text") << "qulonglong" << QVariant(QStringLiteral("18446744073709551615"))
                                                << QVariant(std::numeric_limits<quint64>::max());
    QTest::newRow("NaN into float") << "float" << QVariant(std::numeric_limits<double>::quiet_NaN())
                                    << QVariant(std::numeric_limits<float>::quiet_NaN());
}

void tst_Variable::valueAtTheEdgeOfTheType()
{
    QFETCH(QString, type);
    QFETCH(QVariant, input);
    QFETCH(QVariant, stored);

    auto variable = makeVariable(type);
    variable->setValue(input);
    QVERIFY(variable->valid());
    QCOMPARE(variable->value().typeId(), stored.typeId());
    if (stored.typeId() == QMetaType::Float && std::isnan(stored.toFloat()))
        QVERIFY(std::isnan(variable->value().toFloat()));
    else
        QCOMPARE(variable->value(), stored);
}

void tst_Variable::setErrorNotifiesOnChange()
{
    Variable variable;
    QSignalSpy spy(&variable, &Variable::errorChange);
    variable.setErrorString(QStringLiteral("Таймаут"));
    QCOMPARE(spy.count(), 0);
    variable.setError(5);
    variable.setError(5);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0), QVariant(5));
    QCOMPARE(variable.errorString(), QStringLiteral("Таймаут"));
}

void tst_Variable::attributes()
{
    // Each added attribute is logged.
    QTest::ignoreMessage(QtDebugMsg, "Add extension parameter  description Уставка");
    auto variable = makeVariable(
            QStringLiteral("ushort"),
            description(R"({"description": "Уставка", "enumeration": ["a", "b"], "limits": {"x": 1}})"));
    variable->setValue(7);

    QCOMPARE(variable->objectName(), QStringLiteral("v"));
    QVERIFY(variable->hasProperty(QStringLiteral("group")));
    QCOMPARE(variable->getProperty(QStringLiteral("group")), QVariant(QString()));
    QVERIFY(variable->hasProperty(QStringLiteral("source")));
    QVERIFY(variable->hasProperty(QStringLiteral("type")));
    QVERIFY(variable->hasProperty(QStringLiteral("enumeration")));
    QVERIFY(!variable->hasProperty(QStringLiteral("value")));
    QVERIFY(!variable->hasProperty(QStringLiteral("dataType")));
    QVERIFY(!variable->hasProperty(QStringLiteral("min")));
    QCOMPARE(variable->getProperty(QStringLiteral("value")), QVariant::fromValue<ushort>(7));
    QCOMPARE(variable->getProperty(QStringLiteral("description")), QVariant(QStringLiteral("Уставка")));
    QCOMPARE(variable->getProperty(QStringLiteral("enumeration")),
             QVariant(QVariantList { QStringLiteral("a"), QStringLiteral("b") }));
    QCOMPARE(variable->getProperty(QStringLiteral("limits")).toMap().value(QStringLiteral("x")).toInt(), 1);
    QCOMPARE(variable->getProperty(QStringLiteral("source")).toMap().keys(), QStringList { "File" });
    QVERIFY(!variable->getProperty(QStringLiteral("missing")).isValid());
}

void tst_Variable::attributeNamedLikeAPropertyIsIgnored()
{
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignores the attribute objectName")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ignores the attribute valid")));
    auto variable = makeVariable(QStringLiteral("ushort"),
                                 description(R"({"objectName": "other", "valid": true})"));
    QCOMPARE(variable->objectName(), QStringLiteral("v"));
    QVERIFY(!variable->valid());
}

void tst_Variable::descriptionErrors_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("error");

    QTest::newRow("complete") << QByteArray(R"({"name": "a", "type": "ushort", "source": {"File": {}}})")
                              << QString();
    QTest::newRow("no source") << QByteArray(R"({"name": "a", "type": "ushort"})")
                               << "\"source\" is missing or empty";
    QTest::newRow("empty source") << QByteArray(R"({"name": "a", "type": "ushort", "source": {}})")
                                  << "\"source\" is missing or empty";
    QTest::newRow("source not an object")
            << QByteArray(R"({"name": "a", "type": "ushort", "source": "modbus"})")
            << "\"source\" is missing or empty";
    QTest::newRow("no type") << QByteArray(R"({"name": "a", "source": {"File": {}}})")
                             << "\"type\" is missing or empty";
    QTest::newRow("type not text") << QByteArray(R"({"name": "a", "type": 36, "source": {"File": {}}})")
                                   << "\"type\" is missing or empty";
    // Data type 0: such a variable never holds a value, but it is no reason to refuse.
    QTest::newRow("unknown type") << QByteArray(R"({"name": "a", "type": "qstring", "source": {"File": {}}})")
                                  << QString();
}

void tst_Variable::descriptionErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, error);
    QCOMPARE(Variable::descriptionError(description(json)), error);
}

QTEST_GUILESS_MAIN(tst_Variable)
#include "tst_variable.moc"
