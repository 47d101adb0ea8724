#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QObject>
#include <QStringList>
#include <QUrl>

// File access for the pages (context property FILEIO), around one current path that
// every page shares: a page sets the path before each use.
class QMLFileIo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // The last failed read's or write's text; a later success does not clear it.
    Q_PROPERTY(QString error READ lastError)

public:
    explicit QMLFileIo(QObject *parent = nullptr);

    QString path() const { return m_path; }

Q_SIGNALS:
    void pathChanged(const QString &arg);

public Q_SLOTS:
    // Notifies on every call, also with the same path.
    void setPath(const QString &path);
    void write(const QString &text);
    void append(const QString &text);
    QString readAll();
    QByteArray readBinary();
    QString getFileNameByUrl(const QUrl &url);
    void openFileNameReady(const QString &fileName);

public:
    Q_INVOKABLE QString lastError() const { return m_error; }
    Q_INVOKABLE QStringList getFiles(const QString &dir, const QStringList &nameFilters);
    Q_INVOKABLE QStringList getFiles(const QString &dir);
    Q_INVOKABLE QString getSuffics() const;
    Q_INVOKABLE QByteArray decrypto(const QByteArray &data) const;

private:
    QString m_path;
    QString m_error;
};
