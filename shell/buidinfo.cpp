/*
 * Reports build facts and switches the interface language at run time. Two translators are kept
 * for the object's lifetime, one for the program's texts and one for Qt's own; a switch takes both
 * out, reloads them and installs those that loaded. The change signal follows, so that listeners
 * can fetch their texts anew.
 */
#include "buidinfo.h"

#include <QCoreApplication>
#include <QDebug>
#include <QLibraryInfo>
#include <QLocale>
#include <QOperatingSystemVersion>
#include <QSettings>
#include <QSysInfo>
#include <QTranslator>

namespace {
QString compilerText()
{
#if defined(__clang__)
    return QStringLiteral("Clang %1.%2").arg(__clang_major__).arg(__clang_minor__);
#elif defined(__GNUC__)
    return QStringLiteral("GCC %1.%2").arg(__GNUC__).arg(__GNUC_MINOR__);
#elif defined(_MSC_VER)
    return QStringLiteral("MSVC %1").arg(_MSC_VER);
#else
    return QStringLiteral("unknown");
#endif
}

// Qt names Windows and the Apple systems; elsewhere it has no name, so take the distribution's.
QString platformName()
{
    const QString name = QOperatingSystemVersion::current().name();
    return name.isEmpty() ? QSysInfo::prettyProductName() : name;
}
} // namespace

BuidInfo::BuidInfo(QObject *parent)
    : QObject(parent), translator(new QTranslator(this)), qtTranslator(new QTranslator(this))
{
}

QString BuidInfo::getCompileData() const
{
    // The date is fixed when this source is compiled, so a build that reuses its object file shows
    // the older one.
    return tr("Дата сборки %1 at %2").arg(QStringLiteral(__DATE__), QStringLiteral(__TIME__));
}

QString BuidInfo::getVersionQT() const
{
    // The version of the Qt headers compiled against, not of the library loaded at run time.
    return tr("Основана на Qt %1 (%2 %3 bit)")
        .arg(QStringLiteral(QT_VERSION_STR), compilerText())
        .arg(QSysInfo::WordSize);
}

void BuidInfo::applayTranslator(const QString &lang)
{
    // Both are taken out before they are reloaded. Removing one that is not installed does
    // nothing.
    if (!translator->isEmpty())
        QCoreApplication::removeTranslator(translator);
    QCoreApplication::removeTranslator(qtTranslator);

    QString language = lang;
    // An empty language means the saved one, or Russian if none is saved. The choice is not saved
    // here.
    if (language.isEmpty())
        language = QSettings().value(QStringLiteral("language"), QStringLiteral("ru")).toString();

    // A failed load leaves the translator empty, so the Russian source texts show.
    const bool loaded = translator->load(QStringLiteral(":/i18n/quorvel_%1").arg(language));
    qDebug().noquote() << "quorvel load" << language << (loaded ? "true" : "false");
    if (loaded)
        QCoreApplication::installTranslator(translator);

    // Standard buttons and dialogs speak the language the pages show: Russian, the
    // source language, whenever no catalogue of ours was loaded.
    m_qtLanguage = loaded ? language : QStringLiteral("ru");
    if (qtTranslator->load(QLocale(m_qtLanguage), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTranslator);
    else
        qDebug().noquote() << "no Qt catalogue for" << m_qtLanguage;

    // Sent after a failed load too, since the texts may have fallen back to Russian.
    Q_EMIT changeTranslator();
}

void BuidInfo::applayTranslator()
{
    applayTranslator(QString());
}

QVariantMap BuidInfo::appInfo() const
{
    // Fixed texts, to be changed by hand.
    return {
        { QStringLiteral("platform"), platformName() },
        { QStringLiteral("cacheDBVersion"), QStringLiteral("1.0") },
        { QStringLiteral("versionName"), QStringLiteral("0.74") },
    };
}

void BuidInfo::toastShow(const QString &text)
{
    Q_EMIT toast(text);
}

void BuidInfo::vibrate(int ms)
{
    qDebug().noquote() << "vibrate" << ms << "ms";
}

bool BuidInfo::hasTranslation() const
{
    return !translator->isEmpty();
}

QString BuidInfo::qtLanguage() const
{
    return m_qtLanguage;
}
