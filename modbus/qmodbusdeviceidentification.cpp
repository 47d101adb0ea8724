/*
 * Limits which identification objects can be stored and tells whether the three basic ones are
 * present.
 */
#include "qmodbusdeviceidentification.h"

bool QModbusDeviceIdentification::isValid() const
{
    // value() yields an empty array for an absent id, so absent and empty objects fail alike.
    return !m_objects.value(VendorNameObjectId).isEmpty()
            && !m_objects.value(ProductCodeObjectId).isEmpty()
            && !m_objects.value(MajorMinorRevisionObjectId).isEmpty();
}

bool QModbusDeviceIdentification::insert(int objectId, const QByteArray &data)
{
    if (objectId < 0 || objectId >= UndefinedObjectId || data.size() > MaximumObjectSize)
        return false;
    m_objects.insert(objectId, data);
    return true;
}
