#pragma once

#include <QJSValue>
#include <QObject>
#include <QPointer>
#include <QVariant>

class Device;
class ScriptGuard;

// One JavaScript expression of a DUI description, evaluated with its device in the
// script engine of the pages that use that device; pages bind to its result.
class HmiTrigger : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QJSValue result READ result NOTIFY resultChanged FINAL)

public:
    // `id` names the trigger in the log (its objectName); a trigger made by the pages has none.
    HmiTrigger(const QString &expression, Device *device, const QString &id = QString());

    QJSValue result() const { return m_result; }

    // Evaluates the expression again and gives the trigger itself.
    Q_INVOKABLE HmiTrigger *calculate();

    // Stops following variables and evaluating, and deletes the trigger later.
    void release();

Q_SIGNALS:
    void resultChanged();

private Q_SLOTS:
    void setResult(const QJSValue &newResult);
    void calculate(const QVariant &);

private:
    QString label() const;

    QPointer<ScriptGuard> m_guard;
    QJSValue m_result;
    QJSValue m_function;
    QJSValue m_deviceValue;
    bool m_released = false;
};
