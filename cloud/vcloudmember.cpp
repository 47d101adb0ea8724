/*
 * Answers questions about one group member straight from a stored JSON telemetry object, without
 * keeping parsed copies. setTelemetry is the way in, for the constructor too, and signals what
 * changed; the getters look their value up on each call, with rights going through rightsOf. The
 * label functions turn rights into translated text for display and choosers.
 */
#include "vcloudmember.h"

#include "labelmodel.h"
#include "vcloudgroup.h"

#include <QMetaEnum>

namespace Orvix {

namespace {
const QString RightsKey = QStringLiteral("rights");
const QString NewbieName = QStringLiteral("Newbie");

QString rightsText(const QJsonObject &telemetry)
{
    return telemetry.value(RightsKey).toString();
}
} // namespace

VCloudMember::Rights rightsOf(const QJsonObject &telemetry)
{
    const QJsonValue value = telemetry.value(RightsKey);
    // A missing or non-string value counts as Newbie, while a text without an exact match falls
    // through to Exile: "Admin" gives 7, "admin" gives -1.
    const QByteArray name = (value.isString() ? value.toString() : NewbieName).toUtf8();
    // Exact names only: QMetaEnum::keyToValue would also take scoped ones.
    const QMetaEnum rights = QMetaEnum::fromType<VCloudMember::Rights>();
    for (int i = 0; i < rights.keyCount(); ++i) {
        if (name == rights.key(i))
            return static_cast<VCloudMember::Rights>(rights.value(i));
    }
    return VCloudMember::Exile;
}

VCloudMember::VCloudMember(VCloudGroup *group, QJsonObject telemetry) : QObject(group)
{
    setTelemetry(telemetry);
}

QJsonObject VCloudMember::telemetry() const
{
    return m_telemetry;
}

int VCloudMember::id() const
{
    return m_telemetry.value(QStringLiteral("id")).toInt(0);
}

QString VCloudMember::name() const
{
    return m_telemetry.value(QStringLiteral("name")).toString();
}

VCloudMember::Rights VCloudMember::rights() const
{
    return rightsOf(m_telemetry);
}

QString VCloudMember::rightsLocaleString() const
{
    return rightsLocale(rights());
}

void VCloudMember::setTelemetry(const QJsonObject &telemetry)
{
    if (telemetry == m_telemetry)
        return;
    // The raw texts are compared before the old telemetry is overwritten. Going from no entry to
    // "Newbie" therefore signals a change although rights() stays 0.
    const bool rightsDiffer = rightsText(telemetry) != rightsText(m_telemetry);
    m_telemetry = telemetry;
    Q_EMIT telemetryChanged();
    if (rightsDiffer)
        Q_EMIT rightsChanged();
}

const QMap<VCloudMember::Rights, QString> VCloudMember::rightsLocaleMap()
{
    // QMap orders by key, so the labels run from Exile at -1 up to Owner at 15.
    return {
        { Exile, QObject::tr("Исключен") },
        { Newbie, QObject::tr("Приглашенный") },
        { User, QObject::tr("Пользователь") },
        { AdvancedUser, QObject::tr("Опытный пользователь") },
        { Admin, QObject::tr("Администратор") },
        { Owner, QObject::tr("Владелец") },
    };
}

const QString VCloudMember::rightsLocale(Rights rights)
{
    return rightsLocaleMap().value(rights, QObject::tr("Неизвестно"));
}

QVariantList VCloudMember::rightsLocaleDataModel(QList<Rights> exclude, QString textRole,
                                                 QString valueRole)
{
    return labelModel(rightsLocaleMap(), exclude, textRole, valueRole);
}

} // namespace Orvix
