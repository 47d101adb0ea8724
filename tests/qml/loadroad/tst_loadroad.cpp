#include "qmlsuitesetup.h"

#include "loadprojectctrl.h"
#include "qmodbusresponse.h"
#include "simhandle.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQuickTest/quicktest.h>

// The simulated controller where a network controller is reached (port 502), and the
// project files the page is given.
class LoadPeer : public SimHandle
{
    Q_OBJECT
public:
    using SimHandle::SimHandle;

    Q_INVOKABLE bool startTcp(const QString &host)
    {
        delete m_device;
        m_device = new SimDevice(this);
        // A network controller is addressed as unit 0.
        return m_device->startTcp(host, { QStringLiteral("--any-unit"), QStringLiteral("--answer-unit-zero") }, 502);
    }

    // A project file of `document` with its MD5 trailer; its path.
    Q_INVOKABLE QString writeProject(const QString &name, const QVariantMap &document)
    {
        const QByteArray body = QJsonDocument(QJsonObject::fromVariantMap(document)).toJson(QJsonDocument::Compact);
        QFile file(m_files.filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return QString();
        file.write(body + QCryptographicHash::hash(body, QCryptographicHash::Md5));
        return file.fileName();
    }

    // The limits of the load's steps, scaled (1: the real ones).
    Q_INVOKABLE void setTimeScale(double scale) { LoadProjectCtrl::setTimeScale(scale); }

private:
    QTemporaryDir m_files;
};

class LoadRoadSetup : public QmlSuiteSetup
{
    Q_OBJECT
protected:
    void setupContext(QQmlEngine *engine) override
    {
        useOwnSettings(QStringLiteral("tst_loadroad"));
        // As start-up does, before any Modbus client exists.
        for (int code : { 0x45, 0x47, 0x64 })
            QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(code), controllerResponseSize);
        engine->rootContext()->setContextProperty(QStringLiteral("LOADPEER"), new LoadPeer(engine));
        publishWindowContext(engine);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(loadroad, LoadRoadSetup)
#include "tst_loadroad.moc"
