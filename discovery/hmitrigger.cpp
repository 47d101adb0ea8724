#include "hmitrigger.h"

#include "datasource.h"
#include "device.h"
#include "discoverylogging.h"
#include "scriptguard.h"

#include <QJSEngine>
#include <QRegularExpression>

HmiTrigger::HmiTrigger(const QString &expression, Device *device, const QString &id) : QObject(device)
{
    setObjectName(id);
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
        // An expression can close the function early and run code of its own right here: the
        // guard compiles it as the description's code, and runs what it runs at once.
        const QString code = QStringLiteral("(device)=>{return %1;}").arg(body);
        m_guard = ScriptGuard::of(engine);
        m_function = m_guard->compile(code, label());
        if (m_function.isError()) {
            qCWarning(lcDiscovery).noquote()
                    << tr("Ошибка компиляции кода javascript")
                    << m_function.property(QStringLiteral("lineNumber")).toInt() << ":"
                    << m_function.toString();
        }
    }
    calculate();
}

QString HmiTrigger::label() const
{
    return objectName().isEmpty() ? QStringLiteral("trigger") : QStringLiteral("trigger ") + objectName();
}

void HmiTrigger::release()
{
    // Bindings may still hold the object until it is gone; it stops taking part at once.
    m_released = true;
    m_function = QJSValue();
    deleteLater();
}

HmiTrigger *HmiTrigger::calculate()
{
    if (m_released)
        return this;
    // A script exception comes back as the error value, never as a C++ exception.
    if (m_function.isCallable() && m_guard)
        m_result = m_guard->call(m_function, { m_deviceValue }, label());
    else
        m_result = QJSValue();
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
