// The wizard's main road in the real program: over Modbus TCP to the simulated network
// device, found by broadcast in a network of the test's own.
#include "netnsenvironment.h"
#include "programhome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTest>

class tst_Wizard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void overModbusTcp();
};

void tst_Wizard::overModbusTcp()
{
    if (!NetnsEnvironment::available())
        QSKIP(qPrintable(NetnsEnvironment::reason()));
    // A Vesko-1b1 with current firmware that needs pairing; it takes the model's
    // standard project.
    const QJsonObject identity{ { QStringLiteral("cmd"), QStringLiteral("identity") },
                                { QStringLiteral("hwType"), 4610 }, { QStringLiteral("swType"), 4 },
                                { QStringLiteral("version"), 2 }, { QStringLiteral("build"), 10 },
                                { QStringLiteral("uid"), QStringLiteral("00112233445566778899aabbccddeeff") } };
    NetDevicePeer device;
    const QString ip = NetnsEnvironment::peerAddresses().first();
    QVERIFY2(device.start({ QStringLiteral("serve"), QStringLiteral("--ip"), ip, QStringLiteral("--web-password"),
                            QStringLiteral("secret12"), QStringLiteral("--command"),
                            QString::fromUtf8(QJsonDocument(identity).toJson(QJsonDocument::Compact)) }),
             qPrintable(device.diagnostics()));

    // Outlives the program, which may still write while it is killed.
    QString output;
    ProgramHome home;
    QVERIFY(home.isValid());
    QProcess *program = home.start(QStringLiteral("wizardwalk.qml"), QProcess::SeparateChannels);
    connect(program, &QProcess::readyReadStandardError, this,
            [&output, program] { output += QString::fromUtf8(program->readAllStandardError()); });
    QTRY_VERIFY_WITH_TIMEOUT(program->state() == QProcess::NotRunning, 90000);
    output += QString::fromUtf8(program->readAllStandardError());
    const auto said = [&output](const QString &what) {
        QStringList lines;
        const QRegularExpression line(QStringLiteral("%1: (.*)$").arg(what), QRegularExpression::MultilineOption);
        for (auto it = line.globalMatch(output); it.hasNext();)
            lines << it.next().captured(1);
        return lines;
    };
    QVERIFY2(program->exitStatus() == QProcess::NormalExit && program->exitCode() == 0, qPrintable(output));

    QCOMPARE(said(QStringLiteral("walk-device")), QStringList{ QStringLiteral("Vesko-1b1 v 2.10 ") + ip });
    // The progress texts in their order, the load's percentages run together.
    const QRegularExpression percent(QStringLiteral(" \\d+%$"));
    QStringList texts;
    for (QString text : said(QStringLiteral("walk-text"))) {
        text.replace(percent, QStringLiteral(" %"));
        if (texts.isEmpty() || texts.constLast() != text)
            texts << text;
    }
    // Over the network the program logs in before the load and again after the restart.
    QCOMPARE(texts, (QStringList{ QStringLiteral("Подключение к контроллеру"), QStringLiteral("Запрос авторизации..."),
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

QUORVEL_NETNS_TEST_MAIN(tst_Wizard)
#include "tst_wizard.moc"
