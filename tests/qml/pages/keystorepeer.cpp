/*
 * Runs the helper as a child process and talks to it in single lines over its standard input and
 * output. start() also changes process-wide state, the current folder and the settings directory,
 * which stop() puts back. ask() and makeKey() need a successful start() first.
 */
#include "keystorepeer.h"

#include "personalization.h"
#include "systemsettings.h"

#include <QDir>

KeyStorePeer::~KeyStorePeer()
{
    stop();
}

bool KeyStorePeer::start()
{
    stop();
    m_folder = std::make_unique<QTemporaryDir>();
    // One for the whole run: the window's key store keeps the machine's container password
    // once it has read it, as the program does.
    if (!m_system)
        m_system = std::make_unique<QTemporaryDir>();
    if (!m_folder->isValid() || !m_system->isValid())
        return false;
    m_savedCurrent = QDir::currentPath();
    if (!QDir::setCurrent(m_folder->path()))
        return false;
    SystemSettings::setDirectory(m_system->path());
    m_copy.setProgram(QStringLiteral(KEYSTORE_COPY));
    m_copy.setArguments({ m_folder->path(), m_system->path() });
    // Error output goes to the test's own, so it cannot mix with the answer lines.
    m_copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_copy.start();
    return m_copy.waitForStarted(10000);
}

QString KeyStorePeer::ask(const QString &command)
{
    m_copy.write(command.toUtf8() + '\n');
    // The 20 seconds apply to each wait, not to the whole answer.
    while (!m_copy.canReadLine()) {
        if (!m_copy.waitForReadyRead(20000))
            return QStringLiteral("<no answer: %1>").arg(m_copy.errorString());
    }
    // Drops the line end and turns each written-out \n back into a line break.
    return QString::fromUtf8(m_copy.readLine()).chopped(1).replace(QLatin1String("\\n"), QLatin1String("\n"));
}

QString KeyStorePeer::makeKey(const QString &id, const QString &name)
{
    const QString path = m_folder->filePath(id + QStringLiteral(".keybin"));
    const QString failed = ask(QStringLiteral("makeKey %1 %2 %3 secret").arg(path, id, name));
    return failed.isEmpty() ? path : QString();
}

void KeyStorePeer::setLockWait(int ms)
{
    // Only the first call saves the wait, so setting 200 and then 50 still restores the original.
    if (m_savedWait < 0)
        m_savedWait = Personalization::lockWait;
    Personalization::lockWait = ms;
}

void KeyStorePeer::stop()
{
    if (m_copy.state() != QProcess::NotRunning) {
        // End of input lets the copy finish by itself; it is killed after ten seconds.
        m_copy.closeWriteChannel();
        if (!m_copy.waitForFinished(10000))
            m_copy.kill();
        m_copy.waitForFinished(1000);
    }
    if (m_savedWait >= 0) {
        Personalization::lockWait = m_savedWait;
        m_savedWait = -1;
    }
    if (!m_savedCurrent.isEmpty()) {
        QDir::setCurrent(m_savedCurrent);
        m_savedCurrent.clear();
        SystemSettings::setDirectory(QString());
    }
    // Removed last, once the copy has ended and the current folder is elsewhere, since Windows
    // refuses to delete a folder in use.
    m_folder.reset();
}
