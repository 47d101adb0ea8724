// Program settings, the input wizard and the controller settings pages, with the
// real INFO, DATA, FILEIO, IPValidator and WF; only the key store is a fake.
#include "qmlsuitesetup.h"

#include "datasource.h"
#include "fakeperson.h"
#include "filechooser.h"
#include "ip4validator.h"
#include "qmlfileio.h"
#include "tcpportmng.h"
#include "wifiservice.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

namespace {
// The path the file transport's dialog answers with; tests set it through CHOOSER.
class ChooserSeam : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path MEMBER m_path)
    Q_PROPERTY(int asked MEMBER m_asked)
public:
    using QObject::QObject;
    QString m_path;
    int m_asked = 0;
};
} // namespace

class CtrlSetup : public QmlSuiteSetup
{
    Q_OBJECT
public:
    using QmlSuiteSetup::QmlSuiteSetup;

protected:
    void setupContext(QQmlEngine *engine) override
    {
        useOwnSettings(QStringLiteral("tst_ctrl"));
        publishInfo(engine);
        // Files the tests write and read back.
        static QTemporaryDir home;
        auto *chooser = new ChooserSeam(engine);
        FileChooser::setChooser([chooser](FileChooser::Mode, const QString &, const QString &,
                                          const QString &) {
            ++chooser->m_asked;
            return chooser->m_path;
        });
        QQmlContext *context = engine->rootContext();
        context->setContextProperty(QStringLiteral("PERSON"), new FakePerson(engine));
        context->setContextProperty(QStringLiteral("WF"), new WiFiService(engine));
        context->setContextProperty(QStringLiteral("DATA"), new DataSource(engine));
        context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(engine));
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator(engine));
        context->setContextProperty(QStringLiteral("TCPMNG"), new TCPPortMng(engine));
        context->setContextProperty(QStringLiteral("CHOOSER"), chooser);
        context->setContextProperty(QStringLiteral("testTempDir"), home.path());
    }
};

QUICK_TEST_MAIN_WITH_SETUP(ctrl, CtrlSetup)

#include "tst_ctrl.moc"
