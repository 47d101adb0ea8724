#pragma once

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Takes every address the pages hand to the operating system, so that none leaves the test.
// "file" and the other schemes a description must not reach are taken too: a page that
// lets one through shows up here instead of starting a program.
class UrlRecorder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QStringList urls READ urls NOTIFY urlsChanged)
public:
    explicit UrlRecorder(QObject *parent = nullptr) : QObject(parent)
    {
        for (const QString &scheme : schemes())
            QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~UrlRecorder() override
    {
        for (const QString &scheme : schemes())
            QDesktopServices::unsetUrlHandler(scheme);
    }

    QStringList urls() const { return m_urls; }
    Q_INVOKABLE void clear()
    {
        m_urls.clear();
        Q_EMIT urlsChanged();
    }

public Q_SLOTS:
    void open(const QUrl &url)
    {
        m_urls.append(url.toString());
        Q_EMIT urlsChanged();
    }

Q_SIGNALS:
    void urlsChanged();

private:
    static QStringList schemes()
    {
        return {QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                QStringLiteral("tel"), QStringLiteral("smsto"), QStringLiteral("sms"),
                QStringLiteral("file"), QStringLiteral("ftp"), QStringLiteral("javascript"),
                QStringLiteral("data"), QStringLiteral("vcontrol")};
    }

    QStringList m_urls;
};
