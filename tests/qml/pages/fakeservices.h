/*
 * Holds the fakes that page tests publish in place of the port managers and the programming
 * service. A test presets the answers through the writable properties, lets the page act, then
 * reads calls and empties it with clearCalls() before the next step. Each fake owns its own
 * CallLog, so the order of calls is known within one service but not between two. The signals are
 * there for the tests to emit as the service's replies.
 */
#pragma once

#include "devicefinder.h"

#include <QJSValue>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

// Stand-ins for the services whose real work would leave the machine (serial lines,
// the network) or that have not landed yet. They carry the real signal and invokable
// names and record each call as {"name", "args"} for the pages' tests.
class CallLog
{
public:
    QVariantList calls() const { return m_calls; }
    void clear() { m_calls.clear(); }
    // A call without arguments still gets an "args" entry, an empty list, so tests can check its
    // length without testing for the key first.
    void record(const QString &name, const QVariantList &args = {})
    {
        m_calls.append(QVariantMap{{QStringLiteral("name"), name}, {QStringLiteral("args"), args}});
    }

private:
    QVariantList m_calls;
};

// Writes small files for the pages to open, in a folder of the test's own.
class TestFiles : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    Q_INVOKABLE QString write(const QString &name, const QString &content);
};

// Serial side of the fakes. Neither calls nor ports has a NOTIFY signal, so a QML binding on them
// is not updated when they change: tests have to read them afresh after each step.
class FakeSerialPortMng : public DeviceFinder
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls)
    Q_PROPERTY(QVariantList ports MEMBER m_ports)
public:
    using DeviceFinder::DeviceFinder;

    QVariantList calls() const { return m_log.calls(); }
    Q_INVOKABLE void clearCalls() { m_log.clear(); }

    Q_INVOKABLE QVariantList available();
    Q_INVOKABLE void mbFastSearch(QString port, int baudrate, int parity);
    Q_INVOKABLE void mbReadDeviceInfo(QString port, int baudrate, int parity, int addr);
    Q_INVOKABLE void setMBDevicePortParams(QString port, int addr, int baudrate, int parity, int newAddr,
                                           int newBaudRate, int newParity);
    Q_INVOKABLE void abortSearch();
    Q_INVOKABLE void resetCallbacks();

private:
    CallLog m_log;
    QVariantList m_ports;
};

// Network side of the fakes. pairing() returns a number at once, and pairingAnswered carries a
// request number beside the result, so answers to several requests can be told apart;
// successPairing and errorPairing carry none.
class FakeTcpPortMng : public DeviceFinder
{
    Q_OBJECT
    Q_PROPERTY(QVariantList calls READ calls)
    Q_PROPERTY(QString uploads MEMBER m_uploads)
public:
    using DeviceFinder::DeviceFinder;

    QVariantList calls() const { return m_log.calls(); }
    Q_INVOKABLE void clearCalls() { m_log.clear(); }

    Q_INVOKABLE void mbSearch();
    Q_INVOKABLE void abortSearch();
    Q_INVOKABLE void resetCallbacks();
    // The request's number, counted from 1.
    Q_INVOKABLE int pairing(QString ipAddress, QString password, QString uid);
    Q_INVOKABLE void showPairingCode(QString ipAddress);
    Q_INVOKABLE void blink(QString ipAddress);
    Q_INVOKABLE void upload(QString masterPass, QString uid, QString address, QString filePath);
    Q_INVOKABLE QString avaliableUploads();

Q_SIGNALS:
    void timeoutFindDevice();
    void abortHTTP();
    void successPairing();
    void errorPairing(QString error);
    void pairingAnswered(int request, bool paired, QString error);
    void uploadProgress(QString uid, qlonglong bytesSent, qlonglong bytesTotal);
    void uploadError(QString uid, QString errString);
    void uploadFinished(QString uid, bool ok);

private:
    CallLog m_log;
    // An empty JSON object, not an empty string, because JSON.parse throws on an empty string.
    QString m_uploads = QStringLiteral("{}");
    // Neither clearCalls() nor resetCallbacks() sets this back, so a number is not given out twice
    // while the object lives.
    int m_lastPairing = 0;
};

// The signal names themselves begin with "on", so the QML handler for onMessage would be
// onOnMessage.
class FakeLoadProject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QJSValue devices READ devices WRITE setDevices)
    Q_PROPERTY(QVariantList calls READ calls)
    Q_PROPERTY(QVariantMap projectFileResult MEMBER m_projectFile)
    // What controllerState answers, for every controller.
    Q_PROPERTY(QVariantMap controllerStateResult MEMBER m_controllerState)
public:
    using QObject::QObject;

    QJSValue devices() const { return m_devices; }
    // A QJSValue refers to the script's own object, so later changes the script makes to that
    // object show through devices() too.
    void setDevices(const QJSValue &devices) { m_devices = devices; }
    QVariantList calls() const { return m_log.calls(); }
    Q_INVOKABLE void clearCalls() { m_log.clear(); }

Q_SIGNALS:
    void onMessage(QString msg, QString uid);
    void onEndLoad(QVariant result, QString uid);
    void onError(QVariant result, QString uid);

public Q_SLOTS:
    // Being a public slot, this can be called from QML without Q_INVOKABLE.
    void abortLoad();

public:
    Q_INVOKABLE void startLoad(QVariantMap params);
    Q_INVOKABLE void resetCallbacks();
    Q_INVOKABLE QVariantMap projectFile(QString filePath);
    Q_INVOKABLE QVariantMap controllerState(QString uid, QVariantMap connection);

private:
    CallLog m_log;
    QJSValue m_devices;
    // Empty until a test sets projectFileResult.
    QVariantMap m_projectFile;
    QVariantMap m_controllerState;
};
