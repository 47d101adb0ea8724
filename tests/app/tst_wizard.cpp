// The wizard's main road in the real program: over Modbus TCP to the simulated network
// device, found by broadcast in a network of the test's own, and over RTU to the
// simulated controller on a pty of its own.
#include "netnsenvironment.h"
#include "programhome.h"
#include "simdevice.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

namespace {

// A Vesko-1b1 with current firmware; it takes the model's standard project.
const QJsonObject vesko{ { QStringLiteral("cmd"), QStringLiteral("identity") },
                         { QStringLiteral("hwType"), 4610 }, { QStringLiteral("swType"), 4 },
                         { QStringLiteral("version"), 2 }, { QStringLiteral("build"), 10 },
                         { QStringLiteral("uid"), QStringLiteral("00112233445566778899aabbccddeeff") } };

// What the walk page printed: its device line and the progress texts in their order,
// the load's percentages run together.
struct Walk
{
    bool finished = false;
    QString output;

    QStringList said(const QString &what) const
    {
        QStringList lines;
        const QRegularExpression line(QStringLiteral("%1: (.*)$").arg(what), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(output); it.hasNext();)
            lines << it.next().captured(1);
        return lines;
    }
    QStringList texts() const
    {
        const QRegularExpression percent(QStringLiteral(" \\d+%$"));
        QStringList texts;
        for (QString text : said(QStringLiteral("walk-text"))) {
            text.replace(percent, QStringLiteral(" %"));
            if (texts.isEmpty() || texts.constLast() != text)
                texts << text;
        }
        return texts;
    }
};

Walk walk(const QStringList &arguments = {}, const QProcessEnvironment &extra = {})
{
    Walk result;
    // Outlives the program, which may still write while it is killed.
    ProgramHome home;
    if (!home.isValid())
        return result;
    QProcess *program = home.start(QStringLiteral("wizardwalk.qml"), QProcess::SeparateChannels, arguments, extra);
    QObject::connect(program, &QProcess::readyReadStandardError, program, [&result, program] {
        result.output += QString::fromUtf8(program->readAllStandardError());
    });
    const bool ended = QTest::qWaitFor([program] { return program->state() == QProcess::NotRunning; }, 90000);
    result.output += QString::fromUtf8(program->readAllStandardError());
    result.finished = ended && program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0;
    return result;
}

} // namespace

class tst_Wizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overModbusTcp();
    void overModbusRtu();
};

void tst_Wizard::overModbusTcp()
{
    if (!NetnsEnvironment::available())
        QSKIP(qPrintable(NetnsEnvironment::reason()));
    // It needs pairing.
    NetDevicePeer device;
    const QString ip = NetnsEnvironment::peerAddresses().first();
    QVERIFY2(device.start({ QStringLiteral("serve"), QStringLiteral("--ip"), ip, QStringLiteral("--web-password"),
                            QStringLiteral("secret12"), QStringLiteral("--command"),
                            QString::fromUtf8(QJsonDocument(vesko).toJson(QJsonDocument::Compact)) }),
             qPrintable(device.diagnostics()));

    const Walk run = walk();
    QVERIFY2(run.finished, qPrintable(run.output));
    QCOMPARE(run.said(QStringLiteral("walk-device")), QStringList{ QStringLiteral("Vesko-1b1 v 2.10 ") + ip });
    // The page stands before the load starts. Over the network the program logs in before the
    // load and again after the restart.
    QCOMPARE(run.texts(), (QStringList{ QStringLiteral("Загрузка проекта..."), QStringLiteral("Подключение к контроллеру"),
                                        QStringLiteral("Запрос авторизации..."),
                                        QStringLiteral("Проверка персонализации..."),
                                        QStringLiteral("Проверка устройства перед программированием..."),
                                        QStringLiteral("Установка режима программирования..."),
                                        QStringLiteral("Загрузка проекта %"), QStringLiteral("Установка рабочего режима"),
                                        QStringLiteral("Проверка связи после программирования..."),
                                        QStringLiteral("Запрос авторизации..."),
                                        QStringLiteral("Проверка связи после программирования..."),
                                        QStringLiteral("Загрузка успешно завершена.") }));
    // Both logins reached the device.
    QCOMPARE(device.command({ { QStringLiteral("cmd"), QStringLiteral("logins") } })
                     .value(QLatin1String("logins")).toArray().size(),
             2);
}

void tst_Wizard::overModbusRtu()
{
    if (!QFile::exists(QStringLiteral("/dev/ptmx")))
        QSKIP("this system has no pseudo-terminals (/dev/ptmx)");
    // At address 12, answering only at 9600 baud, even parity: the search starts there.
    SimDevice device;
    QVERIFY2(device.startPty(QStringLiteral("9600:E"), { QStringLiteral("--any-unit") }),
             qPrintable(device.errorString()));
    QVERIFY(device.command(vesko).value(QLatin1String("ok")).toBool());
    QVERIFY(device.setBlock(0, QByteArray::fromHex("000c")));

    QProcessEnvironment env;
    env.insert(QStringLiteral("QUORVEL_EXTRA_SERIAL_PORTS"), device.ptyPath());
    const Walk run = walk({ QStringLiteral("--walk-port"), device.ptyPath() }, env);
    QVERIFY2(run.finished, qPrintable(run.output));
    QCOMPARE(run.said(QStringLiteral("walk-device")),
             QStringList{ QStringLiteral("Vesko-1b1 v 2.10 %1 12 9600 2").arg(device.ptyPath()) });
    // No logins over RTU. The page stands before the load starts, so each of its texts is seen.
    QCOMPARE(run.texts(), (QStringList{ QStringLiteral("Загрузка проекта..."), QStringLiteral("Подключение к контроллеру"),
                                        QStringLiteral("Проверка персонализации..."),
                                        QStringLiteral("Проверка устройства перед программированием..."),
                                        QStringLiteral("Установка режима программирования..."),
                                        QStringLiteral("Загрузка проекта %"), QStringLiteral("Установка рабочего режима"),
                                        QStringLiteral("Проверка связи после программирования..."),
                                        QStringLiteral("Загрузка успешно завершена.") }));
}

QUORVEL_NETNS_TEST_MAIN(tst_Wizard)
#include "tst_wizard.moc"
