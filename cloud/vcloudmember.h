#pragma once

#include "cloud_global.h"

#include <QObject>

namespace Orvix {

// A member of a cloud group with its rights.
class ORVIX_CLOUD_EXPORT VCloudMember : public QObject
{
    Q_OBJECT
public:
    enum Rights {
        Newbie = 0,
        User = 1,
        AdvancedUser = 3,
        Admin = 7,
        Owner = 15,
        Exile = -1,
    };
    Q_ENUM(Rights)

    explicit VCloudMember(QObject *parent = nullptr) : QObject(parent) { }
};

} // namespace Orvix
