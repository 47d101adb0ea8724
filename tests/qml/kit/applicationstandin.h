#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QQmlEngine>
#include <QTranslator>

// The application object the language chooser expects. The program has none; this one
// keeps the language and, for "en…", installs the English catalogue so pages retranslate.
class ApplicationStandIn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString language READ language WRITE setLanguage NOTIFY languageChanged)
public:
    explicit ApplicationStandIn(QQmlEngine *engine)
        : QObject(engine), m_engine(engine)
    {
    }

    QString language() const { return m_language; }

    void setLanguage(const QString &language)
    {
        if (language == m_language)
            return;
        m_language = language;
        QCoreApplication::removeTranslator(&m_translator);
        if (language.startsWith(QLatin1String("en"))
            && m_translator.load(QStringLiteral(":/i18n/quorvel_en.qm")))
            QCoreApplication::installTranslator(&m_translator);
        m_engine->retranslate();
        Q_EMIT languageChanged();
    }

Q_SIGNALS:
    void languageChanged();

private:
    QQmlEngine *m_engine;
    QString m_language = QStringLiteral("ru");
    QTranslator m_translator;
};
