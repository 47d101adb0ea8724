#pragma once

#include <QJSValue>
#include <QObject>
#include <QVariant>

class Device;

// One JavaScript expression of a DUI description, evaluated with its device in the
// script engine of the pages that use that device; pages bind to its result.
class HmiTrigger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QJSValue result READ result NOTIFY resultChanged FINAL)

public:
    HmiTrigger(const QString &expression, Device *device);

    QJSValue result() const { return m_result; }

    // Evaluates the expression again and gives the trigger itself.
    Q_INVOKABLE HmiTrigger *calculate();

Q_SIGNALS:
    void resultChanged();

private Q_SLOTS:
    void setResult(const QJSValue &newResult);
    void calculate(const QVariant &);

private:
    QJSValue m_result;
    QJSValue m_function;
    QJSValue m_deviceValue;
};
