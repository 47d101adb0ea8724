/*
 * Answers the pages' calls without doing the work behind them. Each fake's method first logs its
 * name and arguments, then returns a preset value or a request number if it has a result. None of
 * the bodies here emits a result signal, so a page sees an outcome only when a test emits one.
 * TestFiles::write is the exception: it really writes to disk.
 */
#include "fakeservices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString TestFiles::write(const QString &name, const QString &content)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const QString dir = QDir::temp().filePath(QStringLiteral("quorvel-pages-%1").arg(QCoreApplication::applicationPid()));
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    QFile file(path);
    // Truncating lets a test write the same name again with new content; an empty path reports
    // that the file could not be opened.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    file.write(content.toUtf8());
    return path;
}

QVariantList FakeSerialPortMng::available()
{
    m_log.record(QStringLiteral("available"));
    return m_ports;
}

void FakeSerialPortMng::mbFastSearch(QString port, int baudrate, int parity)
{
    m_log.record(QStringLiteral("mbFastSearch"), {port, baudrate, parity});
}

void FakeSerialPortMng::mbReadDeviceInfo(QString port, int baudrate, int parity, int addr)
{
    m_log.record(QStringLiteral("mbReadDeviceInfo"), {port, baudrate, parity, addr});
}

void FakeSerialPortMng::setMBDevicePortParams(QString port, int addr, int baudrate, int parity,
                                              int newAddr, int newBaudRate, int newParity)
{
    // The present address is at index 1 here but last, at index 3, in mbReadDeviceInfo; the new
    // address is at index 4.
    m_log.record(QStringLiteral("setMBDevicePortParams"),
                 {port, addr, baudrate, parity, newAddr, newBaudRate, newParity});
}

void FakeSerialPortMng::abortSearch()
{
    m_log.record(QStringLiteral("abortSearch"));
}

void FakeSerialPortMng::resetCallbacks()
{
    m_log.record(QStringLiteral("resetCallbacks"));
    // Only connections are dropped: the log, with this call in it, and the preset ports stay.
    disconnectReceivers();
}

void FakeTcpPortMng::mbSearch()
{
    m_log.record(QStringLiteral("mbSearch"));
}

void FakeTcpPortMng::abortSearch()
{
    m_log.record(QStringLiteral("abortSearch"));
}

void FakeTcpPortMng::resetCallbacks()
{
    m_log.record(QStringLiteral("resetCallbacks"));
    disconnectReceivers();
    // With a null receiver and method, disconnect drops every connection to that signal, whoever
    // made it. These three are declared in this class, not in DeviceFinder, and are cut by name.
    disconnect(this, &FakeTcpPortMng::timeoutFindDevice, nullptr, nullptr);
    disconnect(this, &FakeTcpPortMng::successPairing, nullptr, nullptr);
    disconnect(this, &FakeTcpPortMng::errorPairing, nullptr, nullptr);
}

int FakeTcpPortMng::pairing(QString ipAddress, QString password, QString uid)
{
    m_log.record(QStringLiteral("pairing"), {ipAddress, password, uid});
    return ++m_lastPairing;
}

void FakeTcpPortMng::showPairingCode(QString ipAddress)
{
    m_log.record(QStringLiteral("showPairingCode"), {ipAddress});
}

void FakeTcpPortMng::blink(QString ipAddress)
{
    m_log.record(QStringLiteral("blink"), {ipAddress});
}

void FakeTcpPortMng::upload(QString masterPass, QString uid, QString address, QString filePath)
{
    m_log.record(QStringLiteral("upload"), {masterPass, uid, address, filePath});
}

QString FakeTcpPortMng::avaliableUploads()
{
    m_log.record(QStringLiteral("avaliableUploads"));
    return m_uploads;
}

void FakeLoadProject::abortLoad()
{
    m_log.record(QStringLiteral("abortLoad"));
}

void FakeLoadProject::startLoad(QVariantMap params)
{
    // The whole map becomes the single entry of args, so a test reads a parameter from args[0].
    m_log.record(QStringLiteral("startLoad"), {params});
}

void FakeLoadProject::resetCallbacks()
{
    m_log.record(QStringLiteral("resetCallbacks"));
    disconnect(this, &FakeLoadProject::onMessage, nullptr, nullptr);
    disconnect(this, &FakeLoadProject::onEndLoad, nullptr, nullptr);
    disconnect(this, &FakeLoadProject::onError, nullptr, nullptr);
}

QVariantMap FakeLoadProject::projectFile(QString filePath)
{
    m_log.record(QStringLiteral("projectFile"), {filePath});
    // The path is only logged, not opened: any path, even one that does not exist, gets the same
    // preset map.
    return m_projectFile;
}

QVariantMap FakeLoadProject::controllerState(QString uid, QVariantMap connection)
{
    m_log.record(QStringLiteral("controllerState"), {uid, connection});
    return m_controllerState;
}
