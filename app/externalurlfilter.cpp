#include "externalurlfilter.h"

#include "privateqt.h"
#include "shelllogging.h"

#include <QDesktopServices>
#include <QObject>
#include <QStringList>
#include <QUrl>

// Qt.openUrlExternally has no public hook: it goes to the QML engine's GUI provider, which
// Qt Quick installs at start. The filter takes its place and hands everything else on, where
// the build verified that provider (app/check/guiprovider.cpp).
#if QUORVEL_QML_GUI_PROVIDER
#include <private/qqmlglobal_p.h>
#endif

namespace {

// Where the provider is not taken over: the desktop's handler of the schemes that reach the
// user's files and programs on every desktop.
class Refusal : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void refuse(const QUrl &url) { ExternalUrlFilter::open(url); }
};

#if QUORVEL_QML_GUI_PROVIDER

class FilteringGuiProvider : public QQmlGuiProvider
{
public:
    QQmlGuiProvider *next = nullptr;

    QQmlApplication *application(QObject *parent) override
    {
        return next ? next->application(parent) : QQmlGuiProvider::application(parent);
    }
    QObject *inputMethod() override { return next ? next->inputMethod() : QQmlGuiProvider::inputMethod(); }
    QObject *styleHints() override { return next ? next->styleHints() : QQmlGuiProvider::styleHints(); }
    QStringList fontFamilies() override
    {
        return next ? next->fontFamilies() : QQmlGuiProvider::fontFamilies();
    }
    bool openUrlExternally(const QUrl &url) override { return ExternalUrlFilter::open(url); }
    QString pluginName() const override { return next ? next->pluginName() : QQmlGuiProvider::pluginName(); }
};

FilteringGuiProvider *filteringProvider()
{
    static FilteringGuiProvider provider;
    return &provider;
}
#endif

} // namespace

bool ExternalUrlFilter::isAllowed(const QUrl &url)
{
    static const QStringList schemes { QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("mailto"),
                                       QStringLiteral("tel"), QStringLiteral("smsto") };
    return url.isValid() && schemes.contains(url.scheme().toLower());
}

bool ExternalUrlFilter::open(const QUrl &url)
{
    if (!isAllowed(url)) {
        qCWarning(lcShell).noquote() << "Address not handed to the desktop:" << url.toString();
        return false;
    }
    return QDesktopServices::openUrl(url);
}

void ExternalUrlFilter::install()
{
    QString why = PrivateQt::whyNotInUse();
#if QUORVEL_QML_GUI_PROVIDER
    if (why.isEmpty()) {
        FilteringGuiProvider *provider = filteringProvider();
        QQmlGuiProvider *previous = QQml_setGuiProvider(provider);
        if (previous != provider)
            provider->next = previous;
        return;
    }
#else
    why = QStringLiteral("it was built where the QML engine's provider was not verified");
#endif
    static Refusal *refusal = nullptr;
    if (refusal)
        return;
    refusal = new Refusal;
    for (const char *scheme : { "file", "ftp", "smb" })
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), refusal, "refuse");
    PrivateQt::tellFallback(QStringLiteral("Addresses handed to the desktop"),
                            why + QStringLiteral("; only file, ftp and smb addresses are refused"));
}

#include "externalurlfilter.moc"
