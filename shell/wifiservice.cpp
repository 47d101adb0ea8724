#include "wifiservice.h"

#include <QMetaObject>

WiFiService::WiFiService(QObject *parent)
    : QObject(parent)
{
}

QString WiFiService::base64(const QString &text) const
{
    return QString::fromLatin1(text.toUtf8().toBase64());
}

void WiFiService::scanStart()
{
    // The end comes later, as a real scan's would, not inside the caller's handler.
    QMetaObject::invokeMethod(this, [this] { Q_EMIT scanEnd(m_ssids.join(QLatin1Char(';'))); },
                              Qt::QueuedConnection);
}

void WiFiService::setScanResult(const QStringList &ssids)
{
    m_ssids = ssids;
}
