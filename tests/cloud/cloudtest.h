#pragma once

// What the cloud suites share: JSON literals, a log of every signal of an object in
// the order of emission, and a watcher that tells when a reply has been handled.

#include <QCoreApplication>
#include <QEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QNetworkReply>
#include <QObject>
#include <QStringList>
#include <QVariant>

namespace CloudTest {

inline QJsonObject object(const char *text)
{
    return QJsonDocument::fromJson(text).object();
}

inline QJsonArray array(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

// Records every signal that the object declares beyond QObject's, but the ignored
// ones, as "name" or "name(argument,...)": texts and numbers as they are,
// enumerators by key, objects by their "id" property (or "null").
class SignalLog : public QObject
{
public:
    explicit SignalLog(QObject *object, const QStringList &ignored = {})
    {
        const QMetaObject *meta = object->metaObject();
        for (int i = QObject::staticMetaObject.methodCount(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() != QMetaMethod::Signal
                || ignored.contains(QString::fromLatin1(method.name())))
                continue;
            QMetaObject::connect(object, i, this,
                                 QObject::staticMetaObject.methodCount() + int(m_signals.size()),
                                 Qt::DirectConnection);
            m_signals.append(method);
        }
    }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override
    {
        id = QObject::qt_metacall(call, id, arguments);
        if (id < 0 || call != QMetaObject::InvokeMetaMethod)
            return id;
        if (id < m_signals.size())
            names << describe(m_signals.at(id), arguments);
        return -1;
    }

    QStringList names;

private:
    static QString describe(const QMetaMethod &method, void **arguments)
    {
        QString text = QString::fromLatin1(method.name());
        if (method.parameterCount() == 0)
            return text;
        QStringList values;
        for (int i = 0; i < method.parameterCount(); ++i)
            values << argument(method.parameterMetaType(i), arguments[i + 1]);
        return text + QLatin1Char('(') + values.join(QLatin1Char(',')) + QLatin1Char(')');
    }

    static QString argument(QMetaType type, void *data)
    {
        if (type.flags() & QMetaType::PointerToQObject) {
            QObject *object = *static_cast<QObject **>(data);
            return object ? object->property("id").toString() : QStringLiteral("null");
        }
        if ((type.flags() & QMetaType::IsEnumeration) && type.metaObject()) {
            const QMetaObject *scope = type.metaObject();
            QByteArray name = type.name();
            name = name.mid(name.lastIndexOf(':') + 1);
            const QMetaEnum enumeration = scope->enumerator(scope->indexOfEnumerator(name));
            return QString::fromLatin1(
                    enumeration.valueToKey(QVariant(type, data).toInt()));
        }
        return QVariant(type, data).toString();
    }

    QList<QMetaMethod> m_signals;
};

// Tells which requests the cloud objects sent, at once, from the tag "method" that
// every request gets; and when one has been handled: the handler releases the reply
// by deferred deletion. The application's event filter sees both.
class ReplyWatcher : public QObject
{
public:
    ReplyWatcher() { QCoreApplication::instance()->installEventFilter(this); }
    ~ReplyWatcher() override { QCoreApplication::instance()->removeEventFilter(this); }

    QStringList sent;
    QStringList handled;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!qobject_cast<QNetworkReply *>(watched))
            return false;
        if (event->type() == QEvent::DeferredDelete) {
            handled << watched->property("method").toString();
        } else if (event->type() == QEvent::DynamicPropertyChange
                   && static_cast<QDynamicPropertyChangeEvent *>(event)->propertyName() == "method") {
            sent << watched->property("method").toString();
        }
        return false;
    }
};

} // namespace CloudTest
