#pragma once

#include <QJsonObject>
#include <QObject>
#include <QVariant>

// One named device value of a data source, with its data type, validity, the error of the
// last device exchange and every attribute its data description gave.
class Variable : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant value READ value WRITE setValue NOTIFY valueChangeSignal)
    Q_PROPERTY(int dataType READ dataType WRITE setDataType)
    Q_PROPERTY(QString strValue READ strValue)
    Q_PROPERTY(int error READ error NOTIFY errorChange)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorChange)
    Q_PROPERTY(bool valid READ valid WRITE setValid NOTIFY validChanged)
    Q_PROPERTY(QString refusal READ refusal NOTIFY refusalChanged)

public:
    explicit Variable(QObject *parent = nullptr);

    QVariant value() const { return m_value; }
    // Stores the value converted to the data type. A value the type cannot hold is refused:
    // the old value stays, and `refusal` says why until a value is stored.
    void setValue(const QVariant &value);

    // Why the variable cannot hold `value`, in the user's language; empty when it can.
    Q_INVOKABLE QString refusalOf(const QVariant &value) const;
    // Why the last value given was refused; empty once a value is stored. What is sent
    // then would be the old value, not the one given.
    QString refusal() const { return m_refusal; }
    // The bounds an editor of the variable offers: those of getRangeValue(), each cut to
    // what the data type holds.
    Q_INVOKABLE QVariantMap holdRange() const;

    int dataType() const { return m_dataType; }
    void setDataType(int dataType) { m_dataType = dataType; }

    QString strValue() const;

    int error() const { return m_error; }
    void setError(int code);
    QString errorString() const { return m_errorString; }
    // Transports write the text before they set the code, which notifies both.
    void setErrorString(const QString &text) { m_errorString = text; }

    bool valid() const { return m_valid; }
    void setValid(bool valid);

    // The "group" attribute, empty when the description had none.
    QString group() const;

    Q_INVOKABLE QVariant getProperty(const QString &name) const;
    Q_INVOKABLE bool hasProperty(const QString &name) const;
    Q_INVOKABLE QVariantMap getRangeValue() const;

    // Qt type names keep their case; every other name is lowered ("UShort" is "ushort").
    static QString normalizedTypeName(const QString &type);
    // The type id of a normalised name, 0 when the type registry does not know it.
    static int typeId(const QString &normalizedName);
    // Why a named description cannot become a variable (its source or type); empty when it can.
    // A type name the registry does not know is accepted and gives data type 0.
    static QString descriptionError(const QJsonObject &description);
    // Takes name, type, source, group and the further attributes of a checked description;
    // the initial "value" is left to the caller.
    void describe(const QJsonObject &description);

Q_SIGNALS:
    void valueChangeSignal(const QVariant &value);
    void valueChange(const QVariant &val);
    void errorChange(int err);
    void validChanged(bool valid);
    void refusalChanged();

private:
    void setRefusal(const QString &text);

    bool m_valid = false;
    int m_dataType = QMetaType::UShort;
    QVariant m_value;
    int m_error = 0;
    QString m_errorString;
    QString m_refusal;
};
