#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QMetaType>

// The objects a server hands out through Read Device Identification (0x2B / 0x0E):
// byte strings under object ids, with the server's conformity level.
class QModbusDeviceIdentification
{
public:
    enum ObjectId {
        // Basic
        VendorNameObjectId = 0x00,
        ProductCodeObjectId = 0x01,
        MajorMinorRevisionObjectId = 0x02,
        // Regular
        VendorUrlObjectId = 0x03,
        ProductNameObjectId = 0x04,
        ModelNameObjectId = 0x05,
        UserApplicationNameObjectId = 0x06,
        ReservedObjectId = 0x07,
        // Extended: 0x80 and above, private to a product
        ProductDependentObjectId = 0x80,
        UndefinedObjectId = 0x100,
    };

    enum ReadDeviceIdCode {
        BasicReadDeviceIdCode = 0x01,
        RegularReadDeviceIdCode = 0x02,
        ExtendedReadDeviceIdCode = 0x03,
        IndividualReadDeviceIdCode = 0x04,
    };

    enum ConformityLevel {
        BasicConformityLevel = 0x01,
        RegularConformityLevel = 0x02,
        ExtendedConformityLevel = 0x03,
        BasicIndividualConformityLevel = 0x81,
        RegularIndividualConformityLevel = 0x82,
        ExtendedIndividualConformityLevel = 0x83,
    };

    // The most one object may hold: an answer with just this object fills a PDU.
    static constexpr int MaximumObjectSize = 244;

    QModbusDeviceIdentification() = default;

    // Vendor name, product code and revision are all there and not empty.
    bool isValid() const;

    QList<int> objectIds() const { return m_objects.keys(); }
    bool contains(int objectId) const { return m_objects.contains(objectId); }
    QByteArray value(int objectId) const { return m_objects.value(objectId); }
    // Refuses ids outside 0x00..0xFF and values longer than MaximumObjectSize.
    bool insert(int objectId, const QByteArray &data);
    void remove(int objectId) { m_objects.remove(objectId); }

    ConformityLevel conformityLevel() const { return m_conformityLevel; }
    void setConformityLevel(ConformityLevel level) { m_conformityLevel = level; }

private:
    QMap<int, QByteArray> m_objects; // ascending by id
    ConformityLevel m_conformityLevel = BasicConformityLevel;
};

Q_DECLARE_TYPEINFO(QModbusDeviceIdentification, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(QModbusDeviceIdentification)
