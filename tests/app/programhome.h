#pragma once

#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The real program as a process, offscreen, in a home of its own: its own settings,
// documents, instance lock and socket. A page from tests/app/pages may stand in for
// the main page. Processes still running at the end are killed.
class ProgramHome
{
public:
    ProgramHome();
    ~ProgramHome();
    ProgramHome(const ProgramHome &) = delete;
    ProgramHome &operator=(const ProgramHome &) = delete;

    bool isValid() const { return m_home.isValid(); }
    // An empty page starts the program with its own main page. `arguments` and `extra`
    // reach the program's command line and environment as they are.
    QProcess *start(const QString &page, QProcess::ProcessChannelMode channels = QProcess::ForwardedErrorChannel,
                    const QStringList &arguments = {}, const QProcessEnvironment &extra = {});
    QString logText() const;
    // Later starts run as this user (through setpriv), whom the home then belongs to.
    bool setUser(uint uid, uint gid);

private:
    QTemporaryDir m_home;
    QList<QProcess *> m_processes;
    QStringList m_runAs;
};
