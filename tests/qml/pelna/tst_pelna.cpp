// The Pelno parameter table: DATA over a recording Modbus transport and the real file
// transport, and the real FILEIO for description files.
#include "devicesuitesetup.h"

#include "qmlfileio.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest/quicktest.h>

class PelnaSetup : public DeviceSuiteSetup
{
    Q_OBJECT
public:
    using DeviceSuiteSetup::DeviceSuiteSetup;

protected:
    void setupContext(QQmlEngine *engine) override
    {
        engine->rootContext()->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo(engine));
        DeviceSuiteSetup::setupContext(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(pelna, PelnaSetup)

#include "tst_pelna.moc"
