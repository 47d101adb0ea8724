// Which serial ports this program holds: asked by any of the names a port goes by, and
// only while a client of the program has it open.
#include "heldports.h"
#include "ptypair.h"
#include "qmodbusrtuserialclient.h"

#include <QFileInfo>
#include <QTest>

class tst_HeldPorts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldWhileOpen();
};

void tst_HeldPorts::heldWhileOpen()
{
    PtyPair pair;
    QVERIFY2(pair.open(), qPrintable(pair.errorString()));
    // socat's name for it is a link to the pty.
    const QString link = pair.first();
    const QString path = QFileInfo(link).canonicalFilePath();
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));
    const QStringList names { path, path.mid(5), link };

    auto *client = new QModbusRtuSerialClient;
    client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, link);
    for (const QString &name : names)
        QVERIFY2(!HeldPorts::heldHere(name), qPrintable(name));
    QVERIFY(client->connectDevice());
    for (const QString &name : names)
        QVERIFY2(HeldPorts::heldHere(name), qPrintable(name));
    QVERIFY(!HeldPorts::heldHere(pair.second()));
    client->disconnectDevice();
    for (const QString &name : names)
        QVERIFY2(!HeldPorts::heldHere(name), qPrintable(name));
    // Open again, and gone with its client.
    QVERIFY(client->connectDevice());
    QVERIFY(HeldPorts::heldHere(path));
    delete client;
    QVERIFY(!HeldPorts::heldHere(path));
}

QTEST_GUILESS_MAIN(tst_HeldPorts)
#include "tst_heldports.moc"
