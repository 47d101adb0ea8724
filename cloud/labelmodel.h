#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

namespace Orvix {

// A list model of labels for choosers: one map per value, ascending, without the
// excluded ones. With equal role names only the value is kept.
template<typename Enum>
QVariantList labelModel(const QMap<Enum, QString> &labels, const QList<Enum> &exclude,
                        const QString &textRole, const QString &valueRole)
{
    QVariantList model;
    for (auto it = labels.constBegin(); it != labels.constEnd(); ++it) {
        if (exclude.contains(it.key()))
            continue;
        QVariantMap entry;
        entry.insert(textRole, it.value());
        entry.insert(valueRole, int(it.key()));
        model.append(entry);
    }
    return model;
}

} // namespace Orvix
