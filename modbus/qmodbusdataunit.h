/*
 * Carries a register type, a start address and 16-bit values from callers into requests and from
 * answers back to callers. The count is stored apart from the list, so the two can differ.
 */
#pragma once

#include <QList>
#include <QMap>
#include <QMetaType>

// A run of registers or bits of one type, with their values.
class QModbusDataUnit
{
public:
    enum RegisterType {
        Invalid = 0,
        DiscreteInputs = 1,
        Coils = 2,
        InputRegisters = 3,
        HoldingRegisters = 4,
    };

    QModbusDataUnit() = default;
    explicit QModbusDataUnit(RegisterType type) : m_type(type) { }
    // Enough for a read, which needs only the count; the values start as 0.
    QModbusDataUnit(RegisterType type, int address, quint16 count)
        : m_type(type), m_startAddress(address), m_values(count, 0), m_valueCount(count)
    {
    }
    QModbusDataUnit(RegisterType type, int address, const QList<quint16> &data)
        : m_type(type), m_startAddress(address), m_values(data), m_valueCount(data.size())
    {
    }

    RegisterType registerType() const { return m_type; }
    void setRegisterType(RegisterType type) { m_type = type; }

    int startAddress() const { return m_startAddress; }
    void setStartAddress(int address) { m_startAddress = address; }

    QList<quint16> values() const { return m_values; }
    // Brings the count back in line with the list.
    void setValues(const QList<quint16> &newValues)
    {
        m_values = newValues;
        m_valueCount = newValues.size();
    }

    qsizetype valueCount() const { return m_valueCount; }
    // Leaves the list alone, as collateMultipleValues() needs for answers without values.
    void setValueCount(qsizetype count) { m_valueCount = count; }

    // Past the end of the list a value reads as 0.
    quint16 value(qsizetype index) const { return index >= 0 && index < m_values.size() ? m_values.at(index) : 0; }
    // An index outside the list is ignored; the list does not grow.
    void setValue(qsizetype index, quint16 newValue)
    {
        if (index >= 0 && index < m_values.size())
            m_values[index] = newValue;
    }

    // Looks at type and address only: a unit with no values can be valid.
    bool isValid() const { return m_type != Invalid && m_startAddress != -1; }

private:
    RegisterType m_type = Invalid;
    // -1 means that no address was set.
    int m_startAddress = -1;
    QList<quint16> m_values;
    qsizetype m_valueCount = 0;
};

// Lets Qt containers move units as plain memory.
Q_DECLARE_TYPEINFO(QModbusDataUnit, Q_RELOCATABLE_TYPE);

// A server's data: one contiguous block per register type.
using QModbusDataUnitMap = QMap<QModbusDataUnit::RegisterType, QModbusDataUnit>;
Q_DECLARE_METATYPE(QModbusDataUnit)
Q_DECLARE_METATYPE(QModbusDataUnit::RegisterType)
