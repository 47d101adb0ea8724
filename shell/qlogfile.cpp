#include "qlogfile.h"

#include <QDir>
#include <QFile>
#include <QTime>

QLogFile *appLog = nullptr;

QLogFile::QLogFile(const QString &name, const QString &dir) : m_dir(dir), m_baseName(name) { }

QLogFile::~QLogFile() = default;

void QLogFile::setBaseName(const QString &name) { m_baseName = name; }

void QLogFile::setMaxTotalFileSize(int bytes) { m_maxTotalFileSize = bytes; }

void QLogFile::write(const QString &text, int level)
{
    Q_UNUSED(level);
    QDir().mkpath(m_dir);
    QString name = m_baseName;
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".log");
    QFile file(QDir(m_dir).filePath(name));
    if (!file.open(QIODevice::Append))
        return;
    file.write("\n" + QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz")).toUtf8() + ' '
               + text.toUtf8());
}

void writeLog(QLogFile *log, const QString &text, int level)
{
    if (log)
        log->write(text, level);
}
