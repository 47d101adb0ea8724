#pragma once

#include <QBuffer>
#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>

// The system's text log: one file at a time, a header line on top, one line per message
// with the time of day in front. It starts a new file when the current one grows too big
// or the day changes, deletes the oldest files of its base name, and switches itself off
// after its own failure, leaving a note in the temporary folder.
class QLogFile
{
public:
    // One line of the log's own notes; every item is followed by one blank.
    class Stream
    {
    public:
        // Writes to the log's file through log, so that a failed write switches it off.
        explicit Stream(QIODevice *device, QLogFile *log = nullptr) : m_device(device), m_log(log) { }
        ~Stream();
        Stream(const Stream &) = delete;
        Stream &operator=(const Stream &) = delete;

        Stream &operator<<(const QString &text);
        Stream &operator<<(const char *text) { return *this << QString::fromUtf8(text); }
        Stream &operator<<(qint64 value) { return *this << QString::number(value); }
        Stream &operator<<(int value) { return *this << QString::number(value); }

    private:
        QIODevice *m_device;
        QLogFile *m_log;
    };

    using Clock = std::function<QDateTime()>;
    using FileRemover = std::function<bool(const QString &path)>;

    QLogFile(const QString &name = QString(), const QString &dir = QString());
    virtual ~QLogFile();

    virtual QString headerLine() const;
    virtual void fileOpened();

    static QString defaultDir();

    void setBaseName(const QString &name);
    // Refused (kept at -1, with a note) while the base name carries an extension: only
    // timestamped names keep the files of one base name apart.
    void setMaxTotalFileSize(int bytes);
    int maxTotalFileSize() const { return m_maxTotalFileSize; }

    // True when a message of this level may be written now; rotates, opens and cleans up.
    bool ensureOpen(int level);
    Stream stream(int level);
    void reportError(const QString &text);

    QString makeFileName(const QDateTime &opened) const;
    // The current (or last) file, empty before the first one.
    QString fileName() const { return m_file.fileName(); }
    bool isOpen() const { return m_file.isOpen(); }

    // Seams for tests; they default to the local clock and QFile::remove.
    void setClock(Clock clock);
    void setFileRemover(FileRemover remover);

    static constexpr int NoteLevel = 65535;
    static constexpr int OffLevel = 16777215;

private:
    friend void writeLog(QLogFile *log, const QString &text, int level);

    QString headerInfo() const;
    QString errorFilePath() const;
    bool rotate(const QString &reason);
    bool openNext(const QDateTime &now);
    bool cleanup();
    // False when the file is closed or the write failed; a failure switches the log off.
    bool write(const QString &text);

    int m_openDay = 0;
    QFile m_file;
    QBuffer m_scratch;
    QString m_dir;
    QString m_baseName;
    QString m_extension = QStringLiteral("log");
    QString m_extraInfo;
    int m_minLevel = 0;
    qint64 m_maxFileSize = 1000000;
    int m_maxTotalFileSize = -1;
    int m_maxFileCount = 10;
    // Size of the file when it was opened: files are appended to, not replaced.
    qint64 m_openedSize = 0;
    Clock m_clock;
    FileRemover m_removeFile;
};

// The process-wide log that start-up opens; null until then.
extern QLogFile *appLog;

// Writes one message line; nothing when log is null or the level is turned away.
void writeLog(QLogFile *log, const QString &text, int level = 0);
