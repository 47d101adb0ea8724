/*
 * Gives QML tests of the device pages their context objects and a set of tools to steer what the
 * pages meet: file dialogs, log messages, file size limits, language and locale. Several tools
 * change state of the whole process, such as the message handler, the file chooser and a resource
 * limit, and the destructor of DeviceSuiteTools puts these three back. Log messages may come from
 * any thread, so a mutex guards the capture.
 */
#include "devicesuitesetup.h"

#include "buidinfo.h"
#include "datasource.h"
#include "filechooser.h"
#include "modbuslink.h"
#include "registerrecorder.h"
#include "retranslation.h"

#include <QCoreApplication>
#include <QLocale>
#include <QFile>
#include <QMutex>
#include <QQmlContext>
#include <QQmlEngine>

#include <csignal>
#include <sys/resource.h>

namespace {
// Where the messages are kept while a capture runs, and the handler they go on to. Other
// threads log too.
QMutex captureMutex;
// Points to the list of the object that is capturing, or is null; one object at a time can
// capture.
QVariantList *captureTarget = nullptr;
QtMessageHandler nextHandler = nullptr;
} // namespace

DeviceSuiteTools::DeviceSuiteTools(QQmlEngine *engine, QObject *parent)
    : QObject(parent), m_engine(engine), m_info(new BuidInfo(this))
{
    // The signals go out before the answer is read, so a directly connected handler of dialogShown
    // can still choose the path for this very dialog. The lambda holds this, which is why the
    // destructor has to remove it.
    FileChooser::setChooser([this](FileChooser::Mode, const QString &, const QString &,
                                   const QString &) {
        ++m_dialogs;
        Q_EMIT fileAnswerChanged();
        Q_EMIT dialogShown();
        return m_fileAnswer;
    });
}

DeviceSuiteTools::~DeviceSuiteTools()
{
    limitFileSize(-1);
    captureLog(false);
    FileChooser::setChooser({});
}

// A negative size restores the saved limit and signal handler, and does nothing if no limit is in
// force.
bool DeviceSuiteTools::limitFileSize(qint64 bytes)
{
    static struct rlimit saved;
    static void (*savedHandler)(int) = SIG_DFL;
    if (bytes < 0) {
        if (!m_limited)
            return true;
        m_limited = false;
        // The limit is lifted before the old handler returns; in the other order a write from
        // another thread could meet the small limit with SIGXFSZ active again.
        const bool ok = setrlimit(RLIMIT_FSIZE, &saved) == 0;
        std::signal(SIGXFSZ, savedHandler);
        return ok;
    }
    // The old limit is saved only on the first call. After limitFileSize(1000) and
    // limitFileSize(2000), a call with -1 still brings back the original.
    if (!m_limited && getrlimit(RLIMIT_FSIZE, &saved) != 0)
        return false;
    // Copied so that the hard limit stays as it was; an unprivileged process could not raise it
    // again.
    struct rlimit small = saved;
    small.rlim_cur = rlim_t(bytes);
    // A write past the limit fails with EFBIG instead of ending the process.
    if (!m_limited)
        savedHandler = std::signal(SIGXFSZ, SIG_IGN);
    m_limited = true;
    return setrlimit(RLIMIT_FSIZE, &small) == 0;
}

void DeviceSuiteTools::deleteDeferred()
{
    // Carries out pending deleteLater() calls at once, without a return to the event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void DeviceSuiteTools::captureLog(bool on)
{
    QMutexLocker lock(&captureMutex);
    if (on) {
        // Turning the capture on again while it runs starts an empty list but installs no second
        // handler, which would otherwise pass messages on to itself.
        m_log.clear();
        if (captureTarget)
            return;
        captureTarget = &m_log;
        // The test log's handler stays behind ours: messages are printed, and expected
        // and failing messages are checked, as before.
        nextHandler = qInstallMessageHandler(&DeviceSuiteTools::keepMessage);
        return;
    }
    if (captureTarget != &m_log)
        return;
    captureTarget = nullptr;
    // nextHandler keeps its value, so a thread that is already inside keepMessage() can still pass
    // its message on.
    qInstallMessageHandler(nextHandler);
}

QVariantList DeviceSuiteTools::capturedLog() const
{
    QMutexLocker lock(&captureMutex);
    return m_log;
}

void DeviceSuiteTools::keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    // Indexed by QtMsgType, where QtInfoMsg has the value 4 and so comes after fatal.
    static const char *const names[] = { "debug", "warning", "critical", "fatal", "info" };
    QMutexLocker lock(&captureMutex);
    if (captureTarget)
        captureTarget->append(QVariantMap{ { QStringLiteral("type"), QString::fromLatin1(names[type]) },
                                           { QStringLiteral("category"), QString::fromUtf8(context.category) },
                                           { QStringLiteral("text"), text } });
    // The next handler is called without the lock, because the mutex is not recursive and a
    // handler that logs would block on it.
    const QtMessageHandler next = nextHandler;
    lock.unlock();
    if (next)
        next(type, context, text);
}

void DeviceSuiteTools::setFileAnswer(const QString &path)
{
    m_fileAnswer = path;
    Q_EMIT fileAnswerChanged();
}

QString DeviceSuiteTools::tempPath(const QString &name) const
{
    return m_dir.filePath(name);
}

QString DeviceSuiteTools::readFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool DeviceSuiteTools::writeFile(const QString &path, const QString &text) const
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
            && file.write(text.toUtf8()) >= 0;
}

bool DeviceSuiteTools::removeFile(const QString &path) const
{
    // A file that does not exist counts as removed.
    return !QFile::exists(path) || QFile::remove(path);
}

void DeviceSuiteTools::setLanguage(const QString &language)
{
    // As the settings page switches: our catalogue and Qt's own, and every page renamed.
    m_info->applayTranslator(language);
    retranslatePages(m_engine, m_info->qtLanguage());
}

void DeviceSuiteTools::useLocale(const QString &name)
{
    // An empty name selects the C locale and "system" the machine's own; others, such as "de_DE",
    // are taken as locale names.
    QLocale::setDefault(name.isEmpty() ? QLocale::c()
                        : name == QLatin1String("system") ? QLocale::system() : QLocale(name));
}

DeviceSuiteSetup::DeviceSuiteSetup(QObject *parent)
    : QmlSuiteSetup(parent)
{
}

void DeviceSuiteSetup::setupContext(QQmlEngine *engine)
{
    // The main window keeps its geometry and the pages their choices in the store.
    useOwnSettings(QCoreApplication::applicationName());
    auto *recorder = new RegisterRecorder(engine);
    auto *data = new DataSource(engine);
    // The recorder is attached before DATA is published, so no page can use the data source ahead
    // of it.
    recorder->install(data);
    QQmlContext *context = engine->rootContext();
    context->setContextProperty(QStringLiteral("DATA"), data);
    context->setContextProperty(QStringLiteral("RECORDER"), recorder);
    // The engine is passed twice: as the one whose pages setLanguage() renames, and as the parent
    // that deletes the tools.
    context->setContextProperty(QStringLiteral("TOOLS"), new DeviceSuiteTools(engine, engine));
    context->setContextProperty(QStringLiteral("LINK"), new ModbusLink(data, recorder, engine));
    publishWindowContext(engine);
}
