#pragma once

#include <QString>

// Minimal log used until the rotating log lands: appends lines to one file.
class QLogFile
{
public:
    QLogFile(const QString &name, const QString &dir);
    virtual ~QLogFile();

    void setBaseName(const QString &name);
    void setMaxTotalFileSize(int bytes);
    void write(const QString &text, int level);

private:
    QString m_dir;
    QString m_baseName;
    int m_maxTotalFileSize = -1;
};

extern QLogFile *appLog;

void writeLog(QLogFile *log, const QString &text, int level = 0);
