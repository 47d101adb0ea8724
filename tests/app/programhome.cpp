/*
 * Runs the program under test in a temporary home. The constructor prepares the runtime folder,
 * setUser() may then switch the user, and start() launches processes whose environment points into
 * that home. The destructor ends whatever still runs.
 */
#include "programhome.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QUrl>

#include <csignal>
#include <unistd.h>

ProgramHome::ProgramHome()
{
    QDir(m_home.path()).mkpath(QStringLiteral("run"));
    // The XDG convention wants the runtime folder open to its owner alone, hence mode 0700.
    QFile::setPermissions(m_home.filePath(QStringLiteral("run")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

ProgramHome::~ProgramHome()
{
    for (QProcess *p : std::as_const(m_processes)) {
        if (p->state() != QProcess::NotRunning) {
            // A stopped instance takes no kill until it runs again.
            ::kill(pid_t(p->processId()), SIGCONT);
            p->kill();
            // Waits up to five seconds for the end, before the object is deleted and before
            // m_home, destroyed after this body, removes the folder.
            p->waitForFinished(5000);
        }
        delete p;
    }
}

QProcess *ProgramHome::start(const QString &page, QProcess::ProcessChannelMode channels,
                             const QStringList &arguments, const QProcessEnvironment &extra)
{
    auto *p = new QProcess;
    // The list owns the process, so callers must not delete the returned pointer.
    m_processes << p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), m_home.path());
    env.insert(QStringLiteral("TMPDIR"), m_home.path());
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_home.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    if (!page.isEmpty())
        env.insert(QStringLiteral("QUORVEL_MAIN_URL"),
                   QUrl::fromLocalFile(QStringLiteral(TEST_PAGES "/") + page).toString());
    // Inserted last, so extra wins over the values above: QT_QPA_PLATFORM=xcb, for example,
    // replaces offscreen.
    env.insert(extra);
    p->setProcessEnvironment(env);
    p->setProcessChannelMode(channels);
    if (m_runAs.isEmpty())
        p->start(QStringLiteral(QUORVEL_BIN), arguments);
    else
        p->start(m_runAs.first(), m_runAs.mid(1) + QStringList{ QStringLiteral(QUORVEL_BIN) } + arguments);
    return p;
}

bool ProgramHome::setUser(uint uid, uint gid)
{
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty())
        return false;
    // Only these two folders change owner, not what an earlier start created inside them. A
    // failure returns before m_runAs is set, so later starts keep the user they had.
    for (const QString &path : { m_home.path(), m_home.filePath(QStringLiteral("run")) }) {
        if (::chown(QFile::encodeName(path).constData(), uid, gid) != 0)
            return false;
    }
    // For uid and gid 1000 the command becomes setpriv --reuid=1000 --regid=1000 --clear-groups --
    // program arguments.
    m_runAs = { setpriv, QStringLiteral("--reuid=%1").arg(uid), QStringLiteral("--regid=%1").arg(gid),
                QStringLiteral("--clear-groups"), QStringLiteral("--") };
    return true;
}

QString ProgramHome::logText() const
{
    QString text;
    const QDir docs(m_home.filePath(QStringLiteral("Documents")));
    for (const QString &name : docs.entryList({ QStringLiteral("quorvel*.log") }, QDir::Files)) {
        QFile f(docs.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}
