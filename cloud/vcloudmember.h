#pragma once

#include "cloud_global.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QVariantList>

namespace Orvix {

class VCloudGroup;

// One member of a cloud group, as the group's telemetry describes it, and the
// rights vocabulary of the whole cloud client.
class ORVIX_CLOUD_EXPORT VCloudMember : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("QML.Element", "CloudMember")
    Q_CLASSINFO("QML.Creatable", "false")
    Q_CLASSINFO("QML.UncreatableReason", "")
    Q_PROPERTY(QJsonObject telemetry READ telemetry NOTIFY telemetryChanged)
    Q_PROPERTY(int id READ id CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(Rights rights READ rights NOTIFY rightsChanged)
    Q_PROPERTY(QString rightsLocaleString READ rightsLocaleString NOTIFY rightsChanged)

public:
    // Masks of the privilege bits: 1 read resources, 2 write them, 4 manage
    // members, 8 transfer ownership. Newbie and Exile count no bit.
    enum Rights {
        Newbie = 0,
        User = 1,
        AdvancedUser = 3,
        Admin = 7,
        Owner = 15,
        Exile = -1,
    };
    Q_ENUM(Rights)

    // The group is the parent.
    VCloudMember(VCloudGroup *group, QJsonObject telemetry);

    QJsonObject telemetry() const;
    int id() const;
    QString name() const;
    Rights rights() const;
    QString rightsLocaleString() const;

    void setTelemetry(const QJsonObject &telemetry);

    static const QMap<Rights, QString> rightsLocaleMap();
    static const QString rightsLocale(Rights rights);
    // Labels for choosers: one map per right, ascending, without the excluded ones.
    Q_INVOKABLE static QVariantList rightsLocaleDataModel(
            QList<Orvix::VCloudMember::Rights> exclude = {},
            QString textRole = QStringLiteral("text"),
            QString valueRole = QStringLiteral("value"));

Q_SIGNALS:
    void telemetryChanged();
    void rightsChanged();

private:
    QJsonObject m_telemetry;
};

// The rights that a telemetry's "rights" names: Newbie when it names none, Exile
// for a text that is no key name of the enumeration. Groups read theirs alike.
VCloudMember::Rights rightsOf(const QJsonObject &telemetry);

} // namespace Orvix
