#include "loadprojectctrl.h"

#include "datasource.h"
#include "loadfilefuture.h"
#include "loadproject.h"
#include "mbfileread.h"
#include "portfailure.h"
#include "programminglogging.h"
#include "qmodbusreply.h"
#include "qmodbusrequest.h"
#include "qmodbusrtuserialclient.h"
#include "qmodbustcpclient.h"
#include "transport.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSerialPort>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <algorithm>

namespace {

LoadProjectCtrl::ClientFactory g_clientFactory;
double g_timeScale = 1.0;

// After programming: the pace of the check's attempts, and how long echoes are asked for
// on one connection.
constexpr int CheckPace = 1000;
constexpr int EchoWindow = 10000;

const QString successText()
{
    return LoadProjectCtrl::tr("Загрузка успешно завершена.");
}

QByteArray bigEndian16(quint16 value)
{
    QByteArray bytes(2, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

quint16 bigEndianAt(const QByteArray &data, int at)
{
    return qFromBigEndian<quint16>(data.constData() + at);
}

// The exception code of a refused request; 255 when the answer carries none.
int exceptionCode(const QModbusReply *reply)
{
    const QModbusResponse response = reply->rawResult();
    if (!response.isException() || response.data().isEmpty())
        return 255;
    return quint8(response.data().at(0));
}

bool isException(const QModbusReply *reply, int code)
{
    return reply->error() == QModbusDevice::ProtocolError && exceptionCode(reply) == code;
}

QVariantMap errorMap(int error, const QString &detail)
{
    return { { QStringLiteral("error"), error }, { QStringLiteral("errorDetail"), detail } };
}

// Percent of the way through, as the controller's own tools count it.
int percent(int done, int total)
{
    return int(float(done) / (float(total) / 100.0f));
}

} // namespace

LoadProjectCtrl::LoadProjectCtrl(QObject *parent)
    : QObject(parent), m_stepTimer(new QTimer(this)), m_checkDeadline(new QTimer(this))
{
    m_stepTimer->setSingleShot(true);
    m_stepTimer->setTimerType(Qt::PreciseTimer);
    connect(m_stepTimer, &QTimer::timeout, this, [this] {
        if (!over() && m_nextStep)
            std::exchange(m_nextStep, nullptr)();
    });
    m_checkDeadline->setSingleShot(true);
    m_checkDeadline->setTimerType(Qt::PreciseTimer);
    connect(m_checkDeadline, &QTimer::timeout, this, &LoadProjectCtrl::checkExpired);
}

LoadProjectCtrl::~LoadProjectCtrl()
{
    m_phase = Phase::Stopped;
    if (m_client) {
        m_client->disconnect(this);
        m_client->disconnectDevice();
        delete m_client;
    }
    qDebug() << "LoadProjectCtrl::~LoadProjectCtrl()";
}

void LoadProjectCtrl::stop()
{
    m_phase = Phase::Stopped;
    ++m_epoch;
}

QModbusClient *LoadProjectCtrl::createClient(const QVariantMap &connection, QObject *parent)
{
    const QString protocol = connection.value(QStringLiteral("protocol")).toString();
    if (protocol == QLatin1String("RS485")) {
        auto *client = new QModbusRtuSerialClient(parent);
        client->setConnectionParameter(QModbusDevice::SerialPortNameParameter, connection.value(QStringLiteral("port")));
        client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, connection.value(QStringLiteral("baudrate")));
        client->setConnectionParameter(QModbusDevice::SerialParityParameter, connection.value(QStringLiteral("parity")));
        client->setConnectionParameter(QModbusDevice::SerialDataBitsParameter, QSerialPort::Data8);
        client->setConnectionParameter(QModbusDevice::SerialStopBitsParameter, QSerialPort::OneStop);
        return client;
    }
    if (protocol == QLatin1String("Ethernet")) {
        auto *client = new QModbusTcpClient(parent);
        client->setConnectionParameter(QModbusDevice::NetworkPortParameter, 502);
        client->setConnectionParameter(QModbusDevice::NetworkAddressParameter,
                                       connection.value(QStringLiteral("devIP")).toString());
        return client;
    }
    return nullptr;
}

void LoadProjectCtrl::setClientFactory(const ClientFactory &factory)
{
    g_clientFactory = factory;
}

void LoadProjectCtrl::setTimeScale(double scale)
{
    g_timeScale = scale;
}

int LoadProjectCtrl::scaled(int ms)
{
    return ms == 0 ? 0 : qMax(1, int(ms * g_timeScale));
}

LoadProject *LoadProjectCtrl::service() const
{
    return qobject_cast<LoadProject *>(parent());
}

void LoadProjectCtrl::reportMessage(const QString &text)
{
    if (LoadProject *loader = service(); loader && !over())
        Q_EMIT loader->onMessage(text, m_uid);
}

void LoadProjectCtrl::releaseLinks()
{
    // What hears the end opens the same port next (the screen's first read, say), and a
    // serial port is opened by one client at a time: it is let go before the end is told,
    // not when this object is deleted later.
    const auto sources = findChildren<DataSource *>(Qt::FindDirectChildrenOnly);
    for (DataSource *source : sources)
        source->syncStop();
    if (m_client) {
        m_client->disconnect(this);
        m_client->disconnectDevice();
    }
}

void LoadProjectCtrl::reportEnd(const QVariant &value)
{
    if (over())
        return;
    m_phase = Phase::Ended;
    ++m_epoch;
    releaseLinks();
    if (LoadProject *loader = service())
        Q_EMIT loader->onEndLoad(QVariant(value.toString()), m_uid);
    deleteLater();
}

void LoadProjectCtrl::reportError(const QVariantMap &error)
{
    // A serial port that cannot be opened is told twice: by its state, then by the call.
    if (m_phase == Phase::Stopped)
        return;
    m_phase = Phase::Ended;
    ++m_epoch;
    // Whatever failed in programming mode, the controller may have left it: a reset, say,
    // is answered with a refusal or not at all.
    if (m_inProgrammingMode) {
        m_inProgrammingMode = false;
        markProgrammingMode(LoadProject::PossiblyStayed);
    }
    releaseLinks();
    if (LoadProject *loader = service())
        Q_EMIT loader->onError(error, m_uid);
    deleteLater();
}

void LoadProjectCtrl::fail(const QModbusReply *reply, const QVariantMap &error)
{
    if (m_phase != Phase::Checking) {
        reportError(error);
        return;
    }
    const QModbusDevice::Error code = reply ? reply->error() : QModbusDevice::ConnectionError;
    if (code == QModbusDevice::ConnectionError || code == QModbusDevice::ReplyAbortedError
        || m_client->state() != QModbusDevice::ConnectedState) {
        checkFailed(false, connectionLost());
        return;
    }
    // A refusal comes over a link that works. Anything else leaves the connection in
    // doubt, and it is made anew: one may stay open while nothing on it is answered.
    checkFailed(code == QModbusDevice::ProtocolError, error);
}

bool LoadProjectCtrl::send(const QModbusRequest &request, const std::function<void(QModbusReply *)> &handler)
{
    if (over() || !m_client)
        return false;
    QModbusReply *reply = m_client->sendRawRequest(request, m_serverAddress);
    if (!reply) {
        // Waiting for a reply that will never come would hold the load for ever.
        fail(nullptr, errorMap(m_client->error(),
                               tr("Ошибка подключения к контроллеру") + QStringLiteral(" - ") + m_client->errorString()));
        return false;
    }
    auto finish = [this, reply, handler, epoch = m_epoch] {
        reply->deleteLater();
        if (epoch == m_epoch)
            handler(reply);
    };
    if (reply->isFinished())
        QTimer::singleShot(0, this, finish);
    else
        connect(reply, &QModbusReply::finished, this, finish);
    return true;
}

void LoadProjectCtrl::defer(int ms, const std::function<void()> &step)
{
    m_nextStep = step;
    m_stepTimer->start(scaled(ms));
}

QByteArray LoadProjectCtrl::fileNameOnWire(const QString &name)
{
    QByteArray bytes = name.toUtf8();
    if (!bytes.endsWith('\0'))
        bytes.append('\0');
    return bytes;
}

void LoadProjectCtrl::start(const QVariantMap &target)
{
    m_target = target;
    const QVariantMap connection = target.value(QStringLiteral("connection")).toMap();
    m_uid = target.value(QStringLiteral("parameters")).toMap().value(QStringLiteral("uid")).toString();
    m_controller = LoadProject::controllerKey(m_uid, connection);
    if (LoadProject *loader = service())
        m_fileNames = loader->files().keys();
    reportMessage(tr("Подключение к контроллеру"));
    if (over())
        return;
    m_resetEEPROM = target.value(QStringLiteral("resetEEPROM")).toBool();
    m_needPairing = target.value(QStringLiteral("needPairing")).toBool();
    m_testSWUid = target.value(QStringLiteral("testSWUid")).toString();

    const QString protocol = connection.value(QStringLiteral("protocol")).toString();
    int timeout = 0;
    if (protocol == QLatin1String("RS485")) {
        m_serial = true;
        m_serverAddress = connection.value(QStringLiteral("addr")).toInt();
        timeout = 1000;
    } else if (protocol == QLatin1String("Ethernet")) {
        m_serverAddress = 0;
        m_devIP = connection.value(QStringLiteral("devIP")).toString();
        timeout = 5000;
    } else {
        // Nothing would ever follow the first text.
        const QString why = protocol.isEmpty() ? tr("не указан тип подключения")
                                               : tr("тип подключения \"%1\" не поддерживается").arg(protocol);
        reportError({ { QStringLiteral("errorDetail"), tr("Ошибка подключения к контроллеру") + QStringLiteral(" - ") + why } });
        return;
    }
    m_client = g_clientFactory ? g_clientFactory(connection, this) : createClient(connection, this);
    if (!m_client) {
        reportError({ { QStringLiteral("errorDetail"), tr("Ошибка подключения к контроллеру") + QStringLiteral(" - ")
                                                               + tr("не удалось создать клиент Modbus") } });
        return;
    }
    m_client->setTimeout(scaled(timeout));
    m_client->setNumberOfRetries(3);
    connect(m_client, &QModbusDevice::stateChanged, this, [this](QModbusDevice::State state) {
        if (!over())
            onStateChanged(int(state));
    });
    if (!m_client->connectDevice())
        reportError(errorMap(m_client->error(), openFailure(tr("Ошибка открытия порта"))));
}

QString LoadProjectCtrl::openFailure(const QString &heading) const
{
    // A serial port is told in the user's words, with what to do on this page; the system's
    // own words, in its language, go to the log.
    if (auto *serial = qobject_cast<QModbusRtuSerialClient *>(m_client)) {
        const QString port = serial->connectionParameter(QModbusDevice::SerialPortNameParameter).toString();
        const PortFailure::Facts facts = PortFailure::facts(port);
        qCInfo(lcProgramming).noquote() << "port" << port << "did not open:" << m_client->errorString();
        return PortFailure::text(PortFailure::ofOpen(serial->portError(), facts), port, facts.group,
                                 PortFailure::Retry::Load);
    }
    if (m_client->error() > 0)
        return heading + QStringLiteral(" - ") + m_client->errorString();
    return heading;
}

void LoadProjectCtrl::onStateChanged(int state)
{
    if (state == QModbusDevice::UnconnectedState && m_lastState == QModbusDevice::ConnectingState) {
        if (m_phase == Phase::Checking) {
            // A controller still restarting refuses the first attempts.
            checkFailed(false, connectionLost());
            return;
        }
        auto report = [this] {
            reportError(errorMap(m_client->error(), openFailure(tr("Ошибка подключения к контроллеру"))));
        };
        // The TCP client names the socket's error only after the state change.
        if (m_client->error() > 0)
            report();
        else
            defer(0, report);
        return;
    }
    m_lastState = state;
    if (state == QModbusDevice::ConnectedState) {
        // A login holds for its connection only.
        m_loggedIn = false;
        nextStep();
    }
}

bool LoadProjectCtrl::needsLogin() const
{
    const QVariantMap connection = m_target.value(QStringLiteral("connection")).toMap();
    if (connection.value(QStringLiteral("protocol")).toString() != QLatin1String("Ethernet"))
        return false;
    // An access mask with all its 28 bits set opens the controller without a login.
    const QVariantMap settings = m_target.value(QStringLiteral("settings")).toMap();
    const quint32 access = settings.value(QStringLiteral("modbusTcpAccess")).toUInt();
    if (!settings.isEmpty() && (access & 0x0FFFFFFF) == 0x0FFFFFFF)
        return false;
    return m_needPairing;
}

void LoadProjectCtrl::nextStep()
{
    if (needsLogin() && !m_loggedIn) {
        requestAuthorization();
        return;
    }
    LoadProject *loader = service();
    if (m_phase == Phase::Checking) {
        reportMessage(tr("Проверка связи после программирования..."));
        checkEcho();
    } else if (loader && loader->loadDUIFile())
        readDeviceDescription();
    else if (loader && !loader->code().isEmpty())
        checkPersonalization();
    else
        loadConfiguration();
}

void LoadProjectCtrl::checkDevice()
{
    reportMessage(tr("Проверка устройства перед программированием..."));
    if (m_testSWUid.isEmpty()) {
        setProgrammingMode();
        return;
    }
    send(QModbusRequest(QModbusPdu::FunctionCode(0x45), QByteArray::fromHex("0050000a")), [this](QModbusReply *reply) {
        if (reply->error() == QModbusDevice::NoError) {
            const QString id = QString::fromLatin1(reply->rawResult().data().mid(1, 16).toHex());
            if (id != m_testSWUid) {
                reportError(errorMap(0, tr("Выбранный файл предназначен для контроллера с другим кодом программы.")));
                return;
            }
            setProgrammingMode();
        } else if (isException(reply, 1) || isException(reply, 2) || isException(reply, 3)) {
            fail(reply, errorMap(reply->error(),
                                 tr("Не возможно проверить код программы, загруженной в контроллер. Возможно "
                                    "контроллер не поддерживает такую возможность.")));
        } else {
            // A time-out here would otherwise leave the load waiting for ever.
            fail(reply, errorMap(reply->error(), reply->errorString()));
        }
    });
}

void LoadProjectCtrl::markProgrammingMode(int mode)
{
    if (LoadProject *loader = service())
        loader->setProgrammingMode(m_controller, LoadProject::ProgrammingMode(mode));
}

int LoadProjectCtrl::programmingMode() const
{
    const LoadProject *loader = service();
    return loader ? loader->programmingMode(m_controller) : LoadProject::NotLeft;
}

void LoadProjectCtrl::setProgrammingMode()
{
    reportMessage(tr("Установка режима программирования..."));
    const int before = programmingMode();
    const QModbusRequest request(QModbusPdu::FunctionCode(0x4F), QByteArray::fromHex("00070001"));
    const bool sent = send(request, [this, before](QModbusReply *reply) {
        if (reply->error() == QModbusDevice::NoError) {
            markProgrammingMode(LoadProject::Left);
            m_inProgrammingMode = true;
            m_codeOffset = 0;
            if (qobject_cast<QModbusTcpClient *>(m_client))
                m_chunkSize = 1024;
            writeCode();
            return;
        }
        QVariantMap error { { QStringLiteral("error"), int(reply->error()) } };
        QString detail = reply->errorString();
        if (reply->error() != QModbusDevice::ProtocolError && before == LoadProject::Left) {
            // Unanswered: a controller left in programming mode before may have been reset since.
            markProgrammingMode(LoadProject::PossiblyStayed);
        }
        if (reply->error() == QModbusDevice::ProtocolError) {
            // Refused: the controller stays as it was. Unanswered, it may have switched.
            markProgrammingMode(before);
            const int code = exceptionCode(reply);
            error.insert(QStringLiteral("errorCode"), code);
            detail = code == 8 ? tr("Требуется сопряжение с устройством") : tr("Ошибка протокола Modbus %1").arg(code);
        }
        error.insert(QStringLiteral("errorDetail"),
                     tr("Ошибка перехода в режим программирования") + QStringLiteral(" - ") + detail);
        fail(reply, error);
    });
    // Once the request is out the controller may switch, whatever becomes of the answer.
    if (sent && before != LoadProject::Left)
        markProgrammingMode(LoadProject::PossiblyLeft);
}

void LoadProjectCtrl::writeCode()
{
    const QByteArray code = service() ? service()->code() : QByteArray();
    reportMessage(tr("Загрузка проекта %1%").arg(percent(m_codeOffset, int(code.size()))));
    QByteArray data = bigEndian32(quint32(m_codeOffset));
    if (m_chunkSize <= 255)
        data.append(char(m_chunkSize));
    else
        data.append(bigEndian16(m_chunkSize));
    QByteArray chunk = code.mid(m_codeOffset, m_chunkSize);
    // The controller keeps whole chunks: the last one is padded with zeros.
    chunk.append(QByteArray(m_chunkSize - chunk.size(), '\0'));
    data.append(chunk);
    send(QModbusRequest(QModbusPdu::FunctionCode(0x15), data), [this, code](QModbusReply *reply) {
        if (reply->error() == QModbusDevice::NoError) {
            m_codeOffset += m_chunkSize;
            if (m_codeOffset < code.size())
                writeCode();
            else if (!m_fileNames.isEmpty())
                nextFile();
            else
                setWorkingMode();
        } else if (isException(reply, 3) && m_chunkSize > 64) {
            m_chunkSize = 64;
            writeCode();
        } else {
            // A refused 64-byte chunk is refused for good: retrying it would never end.
            fail(reply, errorMap(reply->error(), tr("Ошибка команды записи кода интерпретатора")
                                                         + QStringLiteral(" - ") + reply->errorString()));
        }
    });
}

void LoadProjectCtrl::nextFile()
{
    if (m_fileNames.isEmpty()) {
        setWorkingMode();
        return;
    }
    const QString name = m_fileNames.takeFirst();
    const QByteArray data = service() ? service()->files().value(name) : QByteArray();
    m_fileData = data;
    if (!data.isEmpty()) {
        const QByteArray request = QByteArray::fromHex("12000202") + fileNameOnWire(name);
        send(QModbusRequest(QModbusPdu::FunctionCode(0x64), request), [this, name](QModbusReply *reply) {
            const QByteArray answer = reply->rawResult().data();
            const QString text = tr("Ошибка команды создания файла %1. %2");
            if (reply->error() != QModbusDevice::NoError || answer.size() < 5) {
                fail(reply, errorMap(reply->error(), text.arg(name, reply->errorString())));
                return;
            }
            const quint16 handle = bigEndianAt(answer, 1);
            const quint16 blockLength = bigEndianAt(answer, 3);
            // Closing at once would leave the file empty and call it a success.
            if (blockLength == 0) {
                fail(reply, errorMap(0, text.arg(name, reply->errorString())));
                return;
            }
            writeFileBlock(0, blockLength, handle, name);
        });
        return;
    }
    // An empty file in the project removes it from the controller.
    const QByteArray request = QByteArray(1, char(0x15)) + fileNameOnWire(name);
    send(QModbusRequest(QModbusPdu::FunctionCode(0x64), request), [this, name](QModbusReply *reply) {
        if (reply->error() == QModbusDevice::NoError || isException(reply, 5)) {
            nextFile();
            return;
        }
        const QString text = tr("Ошибка команды удаления файла %1. %2");
        if (reply->error() == QModbusDevice::ProtocolError) {
            const int code = exceptionCode(reply);
            fail(reply, errorMap(code, text.arg(name, reply->errorString() + QString::number(code))));
        } else {
            fail(reply, errorMap(reply->error(), text.arg(name, reply->errorString())));
        }
    });
}

void LoadProjectCtrl::writeFileBlock(quint32 offset, quint16 length, quint16 handle, const QString &name)
{
    reportMessage(tr("Загрузка файла %1 - %2%").arg(name).arg(percent(int(offset), int(m_fileData.size()))));
    length = quint16(qMin<qint64>(length, m_fileData.size() - qint64(offset)));
    if (length == 0) {
        send(QModbusRequest(QModbusPdu::FunctionCode(0x64), QByteArray(1, char(0x14)) + bigEndian16(handle)),
             [this, handle](QModbusReply *reply) {
                 const QByteArray answer = reply->rawResult().data();
                 if (reply->error() != QModbusDevice::NoError) {
                     fail(reply, errorMap(reply->error(),
                                          tr("Ошибка команды закрытия файла. %1").arg(reply->errorString())));
                 } else if (answer.size() == 3 && bigEndianAt(answer, 1) == handle) {
                     nextFile();
                 } else {
                     fail(reply, errorMap(6, tr("Ошибка команды загрузки файла. %1").arg(reply->errorString())));
                 }
             });
        return;
    }
    const QByteArray request = QByteArray(1, char(0x13)) + bigEndian32(offset) + bigEndian16(length)
            + bigEndian16(handle) + m_fileData.mid(int(offset), length);
    send(QModbusRequest(QModbusPdu::FunctionCode(0x64), request), [this, offset, length, handle, name](QModbusReply *reply) {
        const QByteArray answer = reply->rawResult().data();
        if (reply->error() != QModbusDevice::NoError) {
            fail(reply, errorMap(reply->error(), tr("Ошибка команды загрузки файла. %1").arg(reply->errorString())));
        } else if (answer.size() == 3 && bigEndianAt(answer, 1) == handle) {
            writeFileBlock(offset + length, length, handle, name);
        } else {
            fail(reply, errorMap(6, tr("Ошибка команды загрузки файла. %1").arg(reply->errorString())));
        }
    });
}

void LoadProjectCtrl::sendWorkingMode(const std::function<void(QModbusReply *)> &handler)
{
    reportMessage(tr("Установка рабочего режима"));
    const QByteArray data = QByteArray::fromHex(m_resetEEPROM ? "00070000" : "00070002");
    const int before = programmingMode();
    const bool sent = send(QModbusRequest(QModbusPdu::FunctionCode(0x4F), data), [this, before, handler](QModbusReply *reply) {
        if (reply->error() == QModbusDevice::NoError) {
            m_workingModeAnswered = true;
            markProgrammingMode(LoadProject::NotLeft);
        } else if (reply->error() == QModbusDevice::ProtocolError) {
            markProgrammingMode(before); // it refused to leave
        }
        handler(reply);
    });
    // Once the request is out the controller may leave programming mode, or may not have.
    if (sent) {
        m_inProgrammingMode = false;
        if (before == LoadProject::Left)
            markProgrammingMode(LoadProject::PossiblyStayed);
    }
}

void LoadProjectCtrl::setWorkingMode()
{
    sendWorkingMode([this](QModbusReply *reply) {
        // The controller may restart before its answer is through: a dropped reply is no
        // failure, but then the check asks the controller which mode it is in.
        if (reply->error() != QModbusDevice::NoError && reply->error() != QModbusDevice::ReplyAbortedError) {
            fail(reply, errorMap(reply->error(), tr("Ошибка перевода устройства в рабочий режим")
                                                         + QStringLiteral(" - ") + reply->errorString()));
            return;
        }
        if (m_devIP == QLatin1String("192.168.1.1")) {
            markProgrammingMode(LoadProject::NotLeft);
            if (LoadProject *loader = service())
                loader->setSettingsReset(m_controller, false);
            reportEnd(successText());
            return;
        }
        m_phase = Phase::Checking;
        m_checkFailure = connectionLost();
        reportMessage(tr("Проверка связи после программирования..."));
        awaitRestart();
    });
}

QVariantMap LoadProjectCtrl::connectionLost()
{
    return errorMap(1, tr("Ошибка подключения к устройству после программирования."));
}

void LoadProjectCtrl::awaitRestart()
{
    ++m_epoch;
    m_client->disconnectDevice();
    defer(CheckPace, [this] { attemptCheck(); });
}

void LoadProjectCtrl::attemptCheck()
{
    reportMessage(tr("Проверка связи после программирования..."));
    const bool afterReset = m_resetEEPROM && m_serial;
    if (!m_checkDeadline->isActive())
        m_checkDeadline->start(scaled(afterReset ? 10000 : 30000));
    if (afterReset) {
        // After the reset the controller listens at its factory line settings.
        m_client->disconnectDevice();
        m_client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud9600);
        m_client->setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::EvenParity);
        m_serverAddress = 247;
    }
    switch (m_client->state()) {
    case QModbusDevice::ConnectedState:
        // The connection of the attempt before holds, and its login with it.
        nextStep();
        break;
    case QModbusDevice::UnconnectedState:
        m_lastState = QModbusDevice::UnconnectedState;
        m_connectionAge.start();
        // A serial client connects within the call, and a port that cannot be opened again
        // tells nothing through the state; a network client goes on from its state change.
        if (!m_client->connectDevice() || m_client->state() == QModbusDevice::UnconnectedState)
            checkFailed(false, connectionLost());
        break;
    default:
        // The connection before is still closing.
        defer(CheckPace, [this] { attemptCheck(); });
        break;
    }
}

void LoadProjectCtrl::checkEcho()
{
    send(QModbusRequest(QModbusPdu::FunctionCode(0x08), QByteArray::fromHex("0000438a")), [this](QModbusReply *reply) {
        if (reply->error() != QModbusDevice::NoError) {
            fail(reply, errorMap(reply->error(),
                                 tr("Устройство не ответило после программирования. Адрес и параметры порта "
                                    "устройства были выставлены по умолчанию. Необходимо повторить поиск.")));
            return;
        }
        checkMode();
    });
}

void LoadProjectCtrl::checkMode()
{
    // An answer to the working mode's request says the controller left programming mode;
    // an echo alone does not: it answers in programming mode too.
    if (m_workingModeAnswered) {
        checkSucceeded();
        return;
    }
    // The request may have been lost with its connection, or taken by a controller that
    // restarted before its answer went out, as a real one does. The echo has succeeded, so
    // the mode read is one question asked once, within a pace: only an answer that says
    // programming mode is acted on. A refusal, an odd answer or none (not every controller
    // answers it) leaves the load as the echo made it.
    const int retries = m_client->numberOfRetries();
    m_client->setNumberOfRetries(0);
    QModbusReply *reply = m_client->sendRawRequest(QModbusRequest(QModbusPdu::FunctionCode(0x45),
                                                                  QByteArray::fromHex("00070001")),
                                                   m_serverAddress);
    m_client->setNumberOfRetries(retries);
    if (!reply) {
        checkSucceeded();
        return;
    }
    auto answered = [this, reply, epoch = ++m_epoch] {
        reply->deleteLater();
        if (epoch != m_epoch || over())
            return;
        // The pace given to the answer is over with it.
        m_stepTimer->stop();
        m_nextStep = nullptr;
        const QByteArray data = reply->rawResult().data();
        if (reply->error() != QModbusDevice::NoError || data.size() != 3 || bigEndianAt(data, 1) != 1) {
            checkSucceeded();
            return;
        }
        // Still in programming mode: the request for working mode never reached it.
        markProgrammingMode(LoadProject::Left);
        sendWorkingMode([this](QModbusReply *reply) {
            if (reply->error() == QModbusDevice::NoError) {
                awaitRestart();
                return;
            }
            fail(reply, errorMap(reply->error(), tr("Ошибка перевода устройства в рабочий режим")
                                                         + QStringLiteral(" - ") + reply->errorString()));
        });
    };
    if (reply->isFinished()) {
        QTimer::singleShot(0, this, answered);
        return;
    }
    connect(reply, &QModbusReply::finished, this, answered);
    defer(CheckPace, [this] {
        ++m_epoch;
        checkSucceeded();
    });
}

void LoadProjectCtrl::checkSucceeded()
{
    m_checkDeadline->stop();
    // It answers, and runs its program again.
    markProgrammingMode(LoadProject::NotLeft);
    if (LoadProject *loader = service())
        loader->setSettingsReset(m_controller, m_resetEEPROM);
    QString text = successText();
    if (m_resetEEPROM)
        text += tr("\nАдрес устройства установлен в 247, параметры всех портов - 9600/Чёт");
    if (!loadConfiguration())
        reportEnd(text);
}

void LoadProjectCtrl::checkFailed(bool refused, const QVariantMap &failure)
{
    // A failed attempt may be told twice (its state, then the attempt's own result).
    if (m_phase != Phase::Checking || m_stepTimer->isActive())
        return;
    ++m_epoch;
    m_checkFailure = failure;
    if (refused) {
        // A controller that refuses over a connection that has been up for a while keeps
        // refusing.
        if (m_connectionAge.elapsed() + scaled(CheckPace) > scaled(EchoWindow)) {
            reportError(failure);
            return;
        }
    } else {
        m_client->disconnectDevice();
    }
    defer(CheckPace, [this] { attemptCheck(); });
}

void LoadProjectCtrl::checkExpired()
{
    if (m_phase == Phase::Checking)
        reportError(m_checkFailure);
}

QVariantMap LoadProjectCtrl::configurationForTarget(const QVariantMap &configuration) const
{
    // As the parameter pages do: every Modbus variable goes to this controller's address,
    // once; a polling period would keep the write open for ever.
    QVariantList data = configuration.value(QStringLiteral("data")).toList();
    for (QVariant &entry : data) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        QVariantMap description = entry.toMap();
        QVariantMap source = description.value(QStringLiteral("source")).toMap();
        QVariantMap modbus = source.value(QStringLiteral("modbus")).toMap();
        if (modbus.isEmpty())
            continue;
        modbus.insert(QStringLiteral("address"), m_serverAddress);
        modbus.insert(QStringLiteral("period"), 0);
        source.insert(QStringLiteral("modbus"), modbus);
        description.insert(QStringLiteral("source"), source);
        entry = description;
    }
    QVariantMap result = configuration;
    if (configuration.contains(QStringLiteral("data")))
        result.insert(QStringLiteral("data"), data);
    return result;
}

bool LoadProjectCtrl::loadConfiguration()
{
    const QVariantMap configuration = service() ? service()->configuration() : QVariantMap();
    if (configuration.isEmpty())
        return false;
    m_phase = Phase::Configuring;
    reportMessage(tr("Загрузка конфигурации"));
    auto fail = [this](const QString &why) {
        reportError({ { QStringLiteral("errorDetail"), tr("Ошибка загрузки конфигурации.") + QLatin1Char(' ') + why } });
    };
    const QString noModbus = tr("В описании данных нет переменных Modbus.");
    auto *source = new DataSource(this);
    if (!source->appendFromObj(configurationForTarget(configuration))) {
        // The data source has logged which entry it refused.
        fail(configuration.value(QStringLiteral("data")).toList().isEmpty()
                     ? noModbus
                     : tr("Описание данных содержит ошибочные записи и не принято."));
        return true;
    }
    Transport *transport = source->transport(QStringLiteral("modbus"));
    const QList<Variable *> variables = source->variables();
    const bool anyModbus = std::any_of(variables.cbegin(), variables.cend(), [](const Variable *variable) {
        return !variable->property("source").toMap().value(QStringLiteral("modbus")).toMap().isEmpty();
    });
    if (!transport || !anyModbus) {
        fail(noModbus);
        return true;
    }

    // Not inside the call that made the connection: a serial client connects within
    // connectDevice, which must not see its port closed under it.
    defer(0, [this, source, transport] { writeConfiguration(source, transport); });
    return true;
}

void LoadProjectCtrl::writeConfiguration(DataSource *source, Transport *transport)
{
    // The link of the program steps, as it stands now (after a reset: 9600 baud, even
    // parity, address 247), and the login where those steps needed one.
    transport->setProperty("devIP", m_devIP);
    if (m_serial && m_client) {
        transport->setProperty("port", m_client->connectionParameter(QModbusDevice::SerialPortNameParameter).toString());
        transport->setProperty("baudrate", m_client->connectionParameter(QModbusDevice::SerialBaudRateParameter).toInt());
        transport->setProperty("parity", m_client->connectionParameter(QModbusDevice::SerialParityParameter).toInt());
    }
    if (needsLogin())
        transport->setProperty("uid", m_uid);
    // A serial port is opened by one client at a time: the transport's own needs it.
    if (m_client) {
        m_client->disconnect(this);
        m_client->disconnectDevice();
    }

    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = connect(source, &DataSource::syncEnd, this, [this, connection](bool ok) {
        disconnect(*connection);
        if (over())
            return;
        if (ok) {
            // The configuration's end text replaces the one that told of the reset.
            if (LoadProject *loader = service())
                loader->setSettingsReset(m_controller, false);
            reportEnd(successText());
        } else {
            reportError({ { QStringLiteral("errorDetail"), tr("Ошибка загрузки конфигурации.") } });
        }
    });
    source->sync(QStringLiteral("to"), QStringLiteral("modbus"));
}
