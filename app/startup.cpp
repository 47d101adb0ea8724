/*
 * Builds the program around one QML engine and runs it until the event loop ends. Process-wide
 * settings come first, then a check for a copy already running, which ends this one early. The
 * services are then published to the root context under fixed names, and the main page is loaded
 * after them, since its bindings look those names up.
 */
#include "startup.h"

#include "buidinfo.h"
#include "customization.h"
#include "datasource.h"
#include "device.h"
#include "externalurlfilter.h"
#include "ip4validator.h"
#include "loadproject.h"
#include "personalization.h"
#include "qlogfile.h"
#include "qmlfileio.h"
#include "qmlregistration.h"
#include "retranslation.h"
#include "scriptnetwork.h"
#include "qmodbusresponse.h"
#include "quickrenderer.h"
#include "serialportmng.h"
#include "singleapplication.h"
#include "tcpportmng.h"
#include "wifiservice.h"

#include <QDebug>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QStandardPaths>
#include <QUrl>

namespace {
// Tests point start-up at another main page; the program itself never sets this.
QUrl mainPageUrl()
{
    // An unset variable and one set to nothing both give an empty array, so both fall through to
    // the built-in page.
    const QByteArray override = qgetenv("QUORVEL_MAIN_URL");
    if (!override.isEmpty())
        return QUrl(QString::fromUtf8(override));
    return QUrl(QStringLiteral("qrc:/main.qml"));
}
} // namespace

// Gives 0 or 1 when another copy is running, -1 when the main page yields no root object, and
// otherwise what the event loop returned.
int quorvelMain(int argc, char *argv[])
{
    qDebug().noquote() << "Quorvel build" << __DATE__ << __TIME__ << "Qt" << QT_VERSION_STR;

    // Before any Modbus client exists.
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x45), controllerResponseSize);
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x47), controllerResponseSize);
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x64), controllerResponseSize);

    auto *info = new BuidInfo;
    const QString versionName = info->appInfo().value(QStringLiteral("versionName")).toString();

    SingleApplication app(argc, argv);
    // The message carries no text: its arrival alone makes the running copy call activatWindow()
    // on its page.
    if (app.isRunning())
        return app.sendMessage(QString(), 5000) ? 0 : 1;

    auto *customization = new Customization;
    Customization::setupApplication(&app);
    QCoreApplication::setApplicationVersion(versionName);

    QQuickStyle::setStyle(QStringLiteral("Universal"));
    QuickRenderer::choose();

    int exitCode = -1;
    {
        // The context does not own the objects set on it. The engine ends with this block while
        // they still exist, so no binding outlives what it reads.
        QQmlApplicationEngine engine;
        prepareScriptEngine(&engine);
        info->applayTranslator(QString());
        engine.setUiLanguage(info->qtLanguage());
        // Connected after the first applayTranslator() call, so that call retranslates nothing.
        // With the engine as context object, the connection ends with it and the lambda never uses
        // a dead reference.
        QObject::connect(info, &BuidInfo::changeTranslator, &engine,
                         [&engine, info] { retranslatePages(&engine, info->qtLanguage()); });

        QQmlContext *context = engine.rootContext();
        context->setContextProperty(QStringLiteral("INFO"), info);
        context->setContextProperty(QStringLiteral("SPMNG"), new SerialPortMng);
        context->setContextProperty(QStringLiteral("TCPMNG"), new TCPPortMng);
        auto *person = new Personalization;
        context->setContextProperty(QStringLiteral("PERSON"), person);
        context->setContextProperty(QStringLiteral("LOADER"), new LoadProject(person));
        context->setContextProperty(QStringLiteral("DATA"), new DataSource);
        context->setContextProperty(QStringLiteral("FILEIO"), new QMLFileIo);
        context->setContextProperty(QStringLiteral("IPValidator"), new IP4Validator);
        context->setContextProperty(QStringLiteral("WF"), new WiFiService);

        // The name carries no extension when the total size is set, or the limit is refused.
        appLog = new QLogFile(QStringLiteral("quorvel") + QStringLiteral(".log"),
                              QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
        appLog->setBaseName(QStringLiteral("quorvel"));
        appLog->setMaxTotalFileSize(1000000);
        writeLog(appLog, QStringLiteral("Старт программы"), 0);

        engine.addImportPath(QStringLiteral("qrc:/vcontrol"));
        context->setContextProperty(QStringLiteral("DEVICE"), new Device(QString()));
        registerProgramTypes();
        ExternalUrlFilter::install();
        context->setContextProperty(QStringLiteral("CUSTOMIZATION"), customization);

        engine.load(mainPageUrl());
        if (!engine.rootObjects().isEmpty()) {
            // The slot is looked up by name at run time, so the root object must offer
            // activatWindow() without arguments; the message text is dropped.
            QObject::connect(&app, SIGNAL(messageReceived(QString)), engine.rootObjects().first(),
                             SLOT(activatWindow()));
            exitCode = app.exec();
        }
    }
    return exitCode;
}
