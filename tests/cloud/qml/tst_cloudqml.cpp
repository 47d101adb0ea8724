/*
 * Runs the QML test pages against a fake cloud service on a loopback address. Qt Quick Test calls
 * applicationAvailable() first, where the data folder, the server address and the QML types are
 * prepared, and qmlEngineAvailable() later, when an engine is there but no page has been loaded
 * into it. The pages steer the service through the context property "fakeCloud" and count the
 * requests that reached it, while the Cloud type they create talks to the same service.
 */
#include "cloudrequest.h"
#include "fakecloud.h"
#include "qmlregistration.h"
#include "vcloud.h"
#include "vcloudgroup.h"
#include "vcloudmember.h"
#include "vcloudresource.h"

#include <QCoreApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

namespace {
// The module the pages would import the cloud types from; the program itself never
// registers it.
constexpr const char *CloudModule = "Brantel";
} // namespace

// The fake cloud service as the test pages drive it.
class FakeCloudControl : public QObject
{
    Q_OBJECT
public:
    explicit FakeCloudControl(FakeCloud *fake) : m_fake(fake) { }

    Q_INVOKABLE bool script(const QString &rules) { return m_fake->setScript(rules.toUtf8()); }
    Q_INVOKABLE bool release(const QString &gate) { return m_fake->release(gate); }
    Q_INVOKABLE int requestCount() const { return int(m_fake->requests().size()); }
    // An index outside the list gives an empty path: value() then returns a default-made entry,
    // where at() would assert.
    Q_INVOKABLE QString requestPath(int i) const { return m_fake->requests().value(i).path; }

private:
    FakeCloud *m_fake;
};

class Setup : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    void applicationAvailable()
    {
        // Comes before anything looks up a data path, so that files land in the temporary folder
        // instead of the user's own.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        QCoreApplication::setOrganizationName(QStringLiteral("QuorvelTest"));
        QCoreApplication::setApplicationName(QStringLiteral("tst_cloudqml"));
        QString error;
        if (!FakeCloud::trustTestAuthority(&error) || !m_fake.start(QStringLiteral("127.0.0.36")))
            qFatal("the fake cloud service does not run: %s %s", qPrintable(error),
                   qPrintable(m_fake.errorString()));
        Orvix::setCloudServer(m_fake.server());

        registerOrvixPlaceholders();
        qmlRegisterType<Orvix::VCloud>(CloudModule, 1, 0, "Cloud");
        // The pages may name these three types, for their enumerators or in type checks, but get
        // the objects from C++.
        qmlRegisterUncreatableType<Orvix::VCloudGroup>(CloudModule, 1, 0, "CloudGroup", QString());
        qmlRegisterUncreatableType<Orvix::VCloudMember>(CloudModule, 1, 0, "CloudMember", QString());
        qmlRegisterUncreatableType<Orvix::VCloudResource>(CloudModule, 1, 0, "CloudResource", QString());
    }

    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->rootContext()->setContextProperty(QStringLiteral("fakeCloud"), &m_control);
    }

private:
    QTemporaryDir m_home;
    FakeCloud m_fake;
    // Declared after m_fake, whose address it keeps, and so destroyed before it.
    FakeCloudControl m_control{ &m_fake };
};

QUICK_TEST_MAIN_WITH_SETUP(cloudqml, Setup)
#include "tst_cloudqml.moc"
