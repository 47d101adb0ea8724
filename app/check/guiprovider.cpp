// Built at configure time only, never into the program (cmake/QtPrivateChecks.cmake): the QML
// engine's provider of what Qt.openUrlExternally and its kin reach, as it was verified (Qt
// 6.4.2), which the program's filter of external addresses takes the place of. Where it
// differs this fails to compile or link, and the program is built without the filter.

// Made to fail as on a Qt of another private layout, before the headers: it fails at once.
#ifdef QUORVEL_PRIVATE_QT_CHECK_FAILS
#error "made to fail, as on a Qt of another private layout"
#else

#include <private/qqmlglobal_p.h>

#include <QStringList>
#include <QUrl>

// Each function the filter overrides, as it overrides it.
class Filter : public QQmlGuiProvider
{
public:
    QQmlApplication *application(QObject *parent) override { return QQmlGuiProvider::application(parent); }
    QObject *inputMethod() override { return QQmlGuiProvider::inputMethod(); }
    QObject *styleHints() override { return QQmlGuiProvider::styleHints(); }
    QStringList fontFamilies() override { return QQmlGuiProvider::fontFamilies(); }
    bool openUrlExternally(const QUrl &) override { return false; }
    QString pluginName() const override { return QQmlGuiProvider::pluginName(); }
};

int main()
{
    static Filter filter;
    return QQml_setGuiProvider(&filter) == &filter ? 1 : 0;
}

#endif
