/*
 * Checks IP4Validator from C++ and from QML. One table feeds the same input to validate() and to
 * fixupIP(), so a row fixes both the verdict on the text and the repaired address. The other tests
 * look at what the class exposes to QML and run it as the validator of a real TextInput.
 */
#include "ip4validator.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTest>

class tst_IP4Validator : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void table_data();
    void table();
    void onlyFixupInMetaObject();
    void asFieldValidator();
};

void tst_IP4Validator::table_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("fixed");
    const int Acceptable = QValidator::Acceptable;
    const int Intermediate = QValidator::Intermediate;
    const int Invalid = QValidator::Invalid;
    QTest::newRow("empty") << QString() << Acceptable << QStringLiteral("0.0.0.0");
    QTest::newRow("complete") << QStringLiteral("192.168.0.1") << Acceptable << QStringLiteral("192.168.0.1");
    // An empty part between dots counts as unfinished, so it is Intermediate, and the repair puts
    // 0 there.
    QTest::newRow("empty inner part") << QStringLiteral("192.168..1") << Intermediate << QStringLiteral("192.168.0.1");
    QTest::newRow("empty last part") << QStringLiteral("192.168.0.") << Intermediate << QStringLiteral("192.168.0.0");
    // Without the third dot the text is Invalid, not Intermediate, though the repair still fills
    // it up to four parts.
    QTest::newRow("three parts") << QStringLiteral("192.168.0") << Invalid << QStringLiteral("192.168.0.0");
    QTest::newRow("two parts") << QStringLiteral("192.168") << Invalid << QStringLiteral("192.168.0.0");
    // A part out of range becomes 0 in the repair; it is not cut to 255.
    QTest::newRow("above 255") << QStringLiteral("256.1.1.1") << Invalid << QStringLiteral("0.1.1.1");
    QTest::newRow("five parts") << QStringLiteral("1.2.3.4.5") << Invalid << QStringLiteral("1.2.3.4");
    QTest::newRow("letters") << QStringLiteral("a.b.c.d") << Invalid << QStringLiteral("0.0.0.0");
    QTest::newRow("negative") << QStringLiteral("-1.2.3.4") << Invalid << QStringLiteral("0.2.3.4");
    QTest::newRow("leading zeros") << QStringLiteral("007.1.1.1") << Acceptable << QStringLiteral("007.1.1.1");
    // What Qt's number conversion takes: blanks around the digits and a plus sign.
    QTest::newRow("blanks") << QStringLiteral(" 1 .2.3.4") << Acceptable << QStringLiteral(" 1 .2.3.4");
    QTest::newRow("plus sign") << QStringLiteral("+1.2.3.4") << Acceptable << QStringLiteral("+1.2.3.4");
    QTest::newRow("only dots") << QStringLiteral("...") << Intermediate << QStringLiteral("0.0.0.0");
    QTest::newRow("one digit") << QStringLiteral("1") << Invalid << QStringLiteral("1.0.0.0");
    // The empty second part alone would give Intermediate. The bad third part must win even though
    // it comes later.
    QTest::newRow("bad part after empty") << QStringLiteral("1..x.4") << Invalid << QStringLiteral("1.0.0.4");
}

void tst_IP4Validator::table()
{
    QFETCH(QString, input);
    QFETCH(int, state);
    QFETCH(QString, fixed);
    const IP4Validator validator;
    QString text = input;
    // An arbitrary cursor position, to show that validate() leaves both of its reference arguments
    // alone.
    int pos = 3;
    QCOMPARE(int(validator.validate(text, pos)), state);
    QCOMPARE(text, input);
    QCOMPARE(pos, 3);
    QCOMPARE(validator.fixupIP(input), fixed);
}

void tst_IP4Validator::onlyFixupInMetaObject()
{
    const QMetaObject &mo = IP4Validator::staticMetaObject;
    // methodCount() includes the inherited methods and methodOffset() counts just those, so the
    // difference is what the class adds itself.
    QCOMPARE(mo.methodCount() - mo.methodOffset(), 1);
    QCOMPARE(mo.method(mo.methodOffset()).methodSignature(), QByteArray("fixupIP(QString)"));
}

void tst_IP4Validator::asFieldValidator()
{
    // The pages use the context object itself as a text field's validator.
    IP4Validator validator;
    QQmlEngine engine;
    // The context does not own the validator and must know the name before create() evaluates the
    // binding. The validator is declared before the engine, so it is destroyed after it.
    engine.rootContext()->setContextProperty(QStringLiteral("IPValidator"), &validator);
    QQmlComponent component(&engine);
    component.setData("import QtQuick\n"
                      "TextInput {\n"
                      "    validator: IPValidator\n"
                      "    function correctIPAddress() { return IPValidator.fixupIP(text) }\n"
                      "}\n",
                      QUrl());
    QScopedPointer<QObject> field(component.create());
    QVERIFY2(field, qPrintable(component.errorString()));

    field->setProperty("text", QStringLiteral("192.168.0.1"));
    QVERIFY(field->property("acceptableInput").toBool());
    field->setProperty("text", QStringLiteral("192.168..1"));
    QVERIFY(!field->property("acceptableInput").toBool());

    // A typed character that makes the text invalid is refused.
    QMetaObject::invokeMethod(field.data(), "insert", Q_ARG(int, 8), Q_ARG(QString, QStringLiteral("x")));
    QCOMPARE(field->property("text").toString(), QStringLiteral("192.168..1"));
    // Position 8 is just behind "192.168.", between the two dots, so the digit fills the empty
    // part.
    QMetaObject::invokeMethod(field.data(), "insert", Q_ARG(int, 8), Q_ARG(QString, QStringLiteral("7")));
    QCOMPARE(field->property("text").toString(), QStringLiteral("192.168.7.1"));

    QVariant fixed;
    field->setProperty("text", QStringLiteral("10.0."));
    // An untyped QML function returns a QVariant, so the return argument must have that type for
    // the call to succeed.
    QVERIFY(QMetaObject::invokeMethod(field.data(), "correctIPAddress", Q_RETURN_ARG(QVariant, fixed)));
    QCOMPARE(fixed.toString(), QStringLiteral("10.0.0.0"));
}

QTEST_MAIN(tst_IP4Validator)
#include "tst_ip4validator.moc"
