/*
 * Appends messages to a text file and decides before each one whether its level passes and whether
 * a file must be opened or replaced. Both writeLog and stream ask ensureOpen, which sends a closed
 * log to openNext and an overgrown or outdated file to rotate. Opening writes the header and,
 * under a total-size limit, runs cleanup on the older files. Failures to open, write or delete end
 * in reportError, which leaves a side file and raises m_minLevel so that later messages are turned
 * away.
 */
#include "qlogfile.h"

#include "wholewrite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

QLogFile *appLog = nullptr;

namespace {
const QString DateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz");
const QString TimeFormat = QStringLiteral("hh:mm:ss.zzz");

QString quoted(QString text)
{
    // Backslashes go first: the other way round, the one added before a quote would be doubled.
    // The text a"b becomes "a\"b".
    text.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    text.replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Items of a note, each followed by one blank.
QString items(std::initializer_list<QString> list)
{
    QString result;
    for (const QString &item : list)
        result += item + QLatin1Char(' ');
    return result;
}
} // namespace

QLogFile::Stream::~Stream() = default;

QLogFile::Stream &QLogFile::Stream::operator<<(const QString &text)
{
    // Only streams on the real file carry a log; the scratch buffer is written directly, so a
    // turned-away note cannot report an error.
    if (m_log)
        m_log->write(text + QLatin1Char(' '));
    else
        m_device->write((text + QLatin1Char(' ')).toUtf8());
    return *this;
}

QLogFile::QLogFile(const QString &name, const QString &dir)
    : m_dir(dir.isEmpty() ? defaultDir() : dir),
      m_baseName(name.isEmpty() ? QCoreApplication::applicationName() : name),
      m_clock([] { return QDateTime::currentDateTime(); }),
      m_removeFile([](const QString &path) { return QFile::remove(path); })
{
    m_scratch.open(QIODevice::ReadWrite);
}

QLogFile::~QLogFile() = default;

QString QLogFile::headerLine() const
{
    return m_clock().toString(DateTimeFormat) + QLatin1Char(' ') + headerInfo();
}

void QLogFile::fileOpened() { }

QString QLogFile::defaultDir()
{
    // The digest of the program's path keeps copies of the same name in different folders apart;
    // 16 of its 32 hex digits are used.
    const QByteArray digest = QCryptographicHash::hash(
        QCoreApplication::applicationFilePath().toUtf8(), QCryptographicHash::Md5);
    return QStringLiteral("%1/%2_%3")
        .arg(QDir::tempPath(), QCoreApplication::applicationName(),
             QString::fromLatin1(digest.toHex().left(16)));
}

void QLogFile::setBaseName(const QString &name)
{
    m_baseName = name;
}

void QLogFile::setMaxTotalFileSize(int bytes)
{
    if (bytes > 0 && m_baseName.contains(QLatin1Char('.'))) {
        // Set before the note below, because that note may open a file, and both its name and the
        // cleanup depend on this value.
        m_maxTotalFileSize = -1;
        stream(NoteLevel) << "maxTotalFileSize" << -1 << "ignored when extension is set" << m_baseName;
        return;
    }
    m_maxTotalFileSize = bytes;
}

void QLogFile::setClock(Clock clock)
{
    m_clock = std::move(clock);
}

void QLogFile::setFileRemover(FileRemover remover)
{
    m_removeFile = std::move(remover);
}

QString QLogFile::makeFileName(const QDateTime &opened) const
{
    // Without a total-size limit the name is fixed, so each opening continues the same file. With
    // one, time, level, process and thread set the names apart; the last two are in hex, so
    // process 6699 appears as 1a2b.
    if (m_maxTotalFileSize <= 0)
        return m_baseName;
    return QStringLiteral("%1_%2_%3_%4_%5")
        .arg(m_baseName, opened.toString(QStringLiteral("yyyy-MM-dd-hh-mm-ss-zzz")))
        .arg(m_minLevel)
        .arg(QCoreApplication::applicationPid(), 0, 16)
        .arg(quintptr(QThread::currentThreadId()), 0, 16);
}

QString QLogFile::headerInfo() const
{
    return QStringLiteral("app %1, ver %2, pid %3, %4")
        .arg(QCoreApplication::applicationFilePath(), QCoreApplication::applicationVersion())
        .arg(QCoreApplication::applicationPid())
        .arg(m_extraInfo);
}

QString QLogFile::errorFilePath() const
{
    return QDir::tempPath() + QStringLiteral("/logfile_errors.") + m_extension;
}

// Looks only at whether the file is open, not at the level, so closing remarks still reach the
// file once the log is off. A write failure is reported only while the log is on, so it does not
// replace an earlier note in the side file.
bool QLogFile::write(const QString &text)
{
    if (!m_file.isOpen())
        return false;
    if (writeWhole(m_file, text.toUtf8()))
        return true;
    // A full disk fails the log as a file that does not open does: lines must not
    // vanish without a word.
    if (m_minLevel != OffLevel)
        reportError(QStringLiteral("Can't write file - error ") + m_file.errorString());
    return false;
}

bool QLogFile::ensureOpen(int level)
{
    if (level < m_minLevel)
        return false;
    const QDateTime now = m_clock();

    if (m_file.isOpen()) {
        // Growth since opening, since an existing file is continued rather than replaced.
        if (m_file.size() - m_openedSize > m_maxFileSize)
            return rotate(items({ now.toString(DateTimeFormat), QStringLiteral("exceeded max file size"),
                                  QString::number(m_maxFileSize) }));
        if (now.date().day() == m_openDay)
            return true;
        return rotate(items({ now.toString(DateTimeFormat), QStringLiteral("another day, closing") }));
    }
    return openNext(now);
}

bool QLogFile::rotate(const QString &reason)
{
    // If this write fails, the log is switched off, the note below is turned away and no new file
    // is opened, so the result is false.
    write(QLatin1Char('\n') + reason);
    m_file.close();
    // With the file closed, this call reaches openNext instead of rotating again. Under a fixed
    // name the same file is reopened, and its growth is counted afresh.
    stream(NoteLevel) << " ... continue from prev file";
    return m_file.isOpen();
}

bool QLogFile::openNext(const QDateTime &now)
{
    const QString name = makeFileName(now);
    const QFileInfo info(QDir(m_dir).filePath(name));
    // Makes the folder of the full path, so a base name with a folder part gets its folder too.
    if (!QDir().mkpath(info.absolutePath())) {
        reportError(QStringLiteral("Can't make log file dir ") + info.absolutePath());
        return false;
    }
    QString path = info.absoluteFilePath();
    if (!name.contains(QLatin1Char('.')))
        path += QLatin1Char('.') + m_extension;

    // Appending: a name used again (always so without a total-size limit) must not
    // erase what an earlier file or an earlier run wrote.
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        reportError(QStringLiteral("Can't open file - error ") + m_file.errorString());
        return false;
    }
    // Must be read before the header is written: above zero it means earlier text, and it is the
    // base for the size check. A file continued at 400000 bytes is rotated once it exceeds
    // 1400000.
    m_openedSize = m_file.size();
    fileOpened();
    m_openDay = now.date().day();
    // A continued file ends without a line feed; its header starts a line of its own.
    write((m_openedSize > 0 ? QStringLiteral("\n") : QString()) + headerLine() + QStringLiteral(" \n"));

    if (m_maxTotalFileSize <= 0)
        return true;
    // False here makes ensureOpen refuse the message, although the file did open.
    return cleanup();
}

bool QLogFile::cleanup()
{
    const QFileInfo current(m_file.fileName());
    // Only names this log makes ("base_..."): the folder may be the user's documents,
    // where "quorvel-notes.log" is someone's file and not ours to delete.
    const QFileInfoList matches = current.absoluteDir().entryInfoList(
        { QStringLiteral("%1_*.%2").arg(m_baseName, m_extension) }, QDir::Files, QDir::NoSort);

    QFileInfoList older;
    // The count includes the current file, while the total covers only the older ones, since the
    // current file is never deleted.
    qint64 count = 0;
    qint64 total = 0;
    for (const QFileInfo &file : matches) {
        if (!file.isFile())
            continue;
        ++count;
        if (file.absoluteFilePath() == current.absoluteFilePath())
            continue;
        total += file.size();
        older.append(file);
    }
    std::stable_sort(older.begin(), older.end(), [](const QFileInfo &a, const QFileInfo &b) {
        return a.lastModified() < b.lastModified();
    });

    for (const QFileInfo &file : std::as_const(older)) {
        // Oldest first, files go until both limits hold. With a limit of 5000 and older files of
        // 3000 and 4000 bytes, the first is deleted and the total of 4000 ends it, unless the
        // count is still too high.
        if (count <= m_maxFileCount && total <= m_maxTotalFileSize)
            continue;
        const QString description = items({ file.absoluteFilePath(), QStringLiteral("size"),
                                            QString::number(file.size()), QStringLiteral("created"),
                                            file.birthTime().toString(DateTimeFormat),
                                            QStringLiteral("modified"),
                                            file.lastModified().toString(DateTimeFormat) });
        if (m_removeFile(file.absoluteFilePath())) {
            write(QLatin1Char('\n') + items({ QStringLiteral("deleted old log file") }) + description);
            total -= file.size();
            --count;
        } else {
            // A file that stays keeps its share in both sums, so the loop goes on to newer files
            // to make up for it.
            const QString text = items({ QStringLiteral("can't delete old log file") }) + description;
            write(QLatin1Char('\n') + text + QLatin1Char(' '));
            reportError(text);
        }
    }

    // Reached only after a failed deletion, since removing all older files would bring the total
    // to zero. The message is written before closing, as write does nothing on a closed file.
    if (total > m_maxTotalFileSize) {
        const QString text =
            QStringLiteral("File closing - can't delete old file(s) - totalSize %1, maxTotalFileSize %2")
                .arg(total)
                .arg(m_maxTotalFileSize);
        write(QLatin1Char('\n') + text + QLatin1Char(' '));
        m_file.close();
        reportError(text);
        return false;
    }
    return true;
}

// The returned stream points into this log, so it must not outlive it.
QLogFile::Stream QLogFile::stream(int level)
{
    if (!ensureOpen(level)) {
        // Turned-away notes go to the scratch buffer and are overwritten by the next.
        m_scratch.seek(0);
        return Stream(&m_scratch);
    }
    // The line feed comes before each line rather than after it, so the items streamed next stay
    // on this line.
    write(QLatin1Char('\n') + m_clock().toString(TimeFormat) + QLatin1Char(' '));
    return Stream(&m_file, this);
}

void QLogFile::reportError(const QString &text)
{
    QFile side(errorFilePath());
    // Truncating leaves only the latest error in the side file.
    if (side.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        side.write(items({ quoted(m_clock().toString(DateTimeFormat)), quoted(headerInfo()),
                           QStringLiteral("- error opening file"), quoted(m_file.fileName()),
                           QStringLiteral("-"), quoted(text) })
                       .toUtf8());
    }
    // No method lowers this again. ensureOpen now refuses levels below 16777215, including the
    // log's own notes at 65535.
    m_minLevel = OffLevel;
}

void writeLog(QLogFile *log, const QString &text, int level)
{
    if (!log || !log->ensureOpen(level))
        return;
    // The text is tried only if the line feed was written, so a failure is not followed by a
    // second attempt.
    if (log->write(QStringLiteral("\n")))
        log->write(log->m_clock().toString(TimeFormat) + QLatin1Char(' ') + text);
}
