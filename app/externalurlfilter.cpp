#include "externalurlfilter.h"

#include "shelllogging.h"

#include <QDesktopServices>
#include <QStringList>
#include <QUrl>

// Qt.openUrlExternally has no public hook: it goes to the QML engine's GUI provider, which
// Qt Quick installs at start. The filter takes its place and hands everything else on.
#include <private/qqmlglobal_p.h>

namespace {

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
    FilteringGuiProvider *provider = filteringProvider();
    QQmlGuiProvider *previous = QQml_setGuiProvider(provider);
    if (previous != provider)
        provider->next = previous;
}
