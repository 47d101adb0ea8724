#include "hmitrigger.h"

#include "datasource.h"
#include "device.h"
#include "discoverylogging.h"

#include <QJSEngine>
#include <QRegularExpression>

HmiTrigger::HmiTrigger(const QString &expression, Device *device) : QObject(device)
{
    // Only the engine that already shows the device to the pages may run its scripts.
    QJSEngine *engine = device ? qjsEngine(device) : nullptr;
    const QString text = expression.isEmpty() ? QStringLiteral("0") : expression;

    if (!engine) {
        qCWarning(lcDiscovery).noquote() << tr("Ошибка связки с JS engine");
    } else {
        if (DataSource *source = device->dataSource()) {
            static const QRegularExpression subscription(
                    QStringLiteral("DATA\\.variable\\(\\\"([0-9, a-f]+)\\\"\\)\\.value"));
            auto matches = subscription.globalMatch(text);
            while (matches.hasNext()) {
                const QString name = matches.next().captured(1);
                if (Variable *variable = source->variable(name))
                    connect(variable, &Variable::valueChangeSignal, this,
                            qOverload<const QVariant &>(&HmiTrigger::calculate));
            }
        }
        m_deviceValue = engine->toScriptValue(static_cast<QObject *>(device));

        QString body = text;
        body.replace(QStringLiteral("DATA.variable(\""), QStringLiteral("device.hmiVariable(\""));
        m_function = engine->evaluate(QStringLiteral("(device)=>{return %1;}").arg(body), QString(), 1);
        if (m_function.isError()) {
            qCWarning(lcDiscovery).noquote()
                    << tr("Ошибка компиляции кода javascript")
                    << m_function.property(QStringLiteral("lineNumber")).toInt() << ":"
                    << m_function.toString();
        }
    }
    calculate();
}

HmiTrigger *HmiTrigger::calculate()
{
    // A script exception comes back as the error value, never as a C++ exception.
    m_result = m_function.isCallable() ? m_function.call({ m_deviceValue }) : QJSValue();
    Q_EMIT resultChanged();
    return this;
}

void HmiTrigger::setResult(const QJSValue &newResult)
{
    m_result = newResult;
    Q_EMIT resultChanged();
}

void HmiTrigger::calculate(const QVariant &)
{
    calculate();
}
