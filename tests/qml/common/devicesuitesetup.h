#pragma once

#include "qmlsuitesetup.h"

#include <QObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantList>
#include <QtGlobal>

class DataSource;
class QQmlEngine;
class BuidInfo;
class RegisterRecorder;

// What device page tests reach besides DATA and RECORDER (context property TOOLS): the
// answer of the file dialogs, a scratch folder, whole files, and the language.
class DeviceSuiteTools : public QObject
{
    Q_OBJECT
    // The path the next file dialogs answer; empty is a cancel.
    Q_PROPERTY(QString fileAnswer READ fileAnswer WRITE setFileAnswer NOTIFY fileAnswerChanged)
    Q_PROPERTY(int dialogs READ dialogs NOTIFY fileAnswerChanged)

public:
    explicit DeviceSuiteTools(QQmlEngine *engine, QObject *parent = nullptr);
    ~DeviceSuiteTools() override;

    QString fileAnswer() const { return m_fileAnswer; }
    void setFileAnswer(const QString &path);
    // File dialogs shown so far.
    int dialogs() const { return m_dialogs; }

    Q_INVOKABLE QString tempPath(const QString &name) const;
    Q_INVOKABLE QString readFile(const QString &path) const;
    Q_INVOKABLE bool writeFile(const QString &path, const QString &text) const;
    Q_INVOKABLE bool removeFile(const QString &path) const;
    // "ru" (the source texts) or "en" (the built-in catalogue).
    Q_INVOKABLE void setLanguage(const QString &language);
    // The locale the system would give the pages' numbers: "system" for this machine's own,
    // a name such as "en_US", or "" for the suites' own C locale.
    Q_INVOKABLE void useLocale(const QString &name);
    // Files of this process grow no larger than `bytes` (a full disk); -1 lifts the limit.
    Q_INVOKABLE bool limitFileSize(qint64 bytes);
    // From captureLog(true) on, every message of the program is kept as well as printed,
    // until captureLog(false); capturedLog() gives them in order as {type ("debug", "info",
    // "warning", "critical"), category, text}, a message of several lines as one.
    Q_INVOKABLE void captureLog(bool on);
    // Deletes now what waits for deletion (destroy(), deleteLater), before the calls and
    // signals already queued run: as an object that goes while its screen closes.
    Q_INVOKABLE void deleteDeferred();
    Q_INVOKABLE QVariantList capturedLog() const;

Q_SIGNALS:
    void fileAnswerChanged();
    // A file dialog is up: what a handler does now happens while the user looks at it.
    void dialogShown();

private:
    static void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &text);

    QQmlEngine *m_engine;
    BuidInfo *m_info;
    QTemporaryDir m_dir;
    QString m_fileAnswer;
    int m_dialogs = 0;
    bool m_limited = false;
    QVariantList m_log;
};

// A page suite over the real data source: DATA has the real "file" transport and a
// recording "modbus" transport whose simulated device is RECORDER; TOOLS answers the
// file dialogs; LINK switches DATA to the real Modbus transport and the simulated device. Pages are hosted
// in the main window through tests/qml/common/DeviceHost.qml, with the other services real.
class DeviceSuiteSetup : public QmlSuiteSetup
{
    Q_OBJECT
public:
    explicit DeviceSuiteSetup(QObject *parent = nullptr);

protected:
    void setupContext(QQmlEngine *engine) override;
};
