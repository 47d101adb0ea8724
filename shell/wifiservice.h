#pragma once

#include <QObject>
#include <QStringList>

// The Wi-Fi service of the settings pages (context property WF). A desktop build
// has no radio to scan with: a scan reports the networks set beforehand, none by default.
class WiFiService : public QObject
{
    Q_OBJECT
public:
    explicit WiFiService(QObject *parent = nullptr);

    Q_INVOKABLE QString base64(const QString &text) const;
    Q_INVOKABLE void scanStart();

    // What the next scans report.
    Q_INVOKABLE void setScanResult(const QStringList &ssids);

Q_SIGNALS:
    void scanEnd(const QString &ssids);

private:
    QStringList m_ssids;
};
