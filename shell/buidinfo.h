#pragma once

#include <QObject>
#include <QVariantMap>

class QTranslator;

// Build identity and the user-interface language (context property INFO).
class BuidInfo : public QObject
{
    Q_OBJECT
public:
    explicit BuidInfo(QObject *parent = nullptr);

Q_SIGNALS:
    void changeTranslator();
    // The main window shows it briefly over the current page.
    void toast(const QString &text);

public:
    Q_INVOKABLE QString getCompileData() const;
    Q_INVOKABLE QString getVersionQT() const;
    Q_INVOKABLE void applayTranslator(const QString &lang);
    Q_INVOKABLE void applayTranslator();
    Q_INVOKABLE QVariantMap appInfo() const;
    Q_INVOKABLE void toastShow(const QString &text);
    // A desktop has nothing to vibrate: the request is only logged.
    Q_INVOKABLE void vibrate(int ms);

    // True while the translator holds a loaded catalogue.
    bool hasTranslation() const;
    // The language of Qt's own texts (standard buttons, dialogs): the one the interface shows.
    QString qtLanguage() const;

private:
    QTranslator *translator;
    // Qt's own catalogue, from Qt's translations folder.
    QTranslator *qtTranslator;
    QString m_qtLanguage;
};
