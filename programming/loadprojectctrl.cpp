#include "loadprojectctrl.h"

#include "datasource.h"
#include "loadfilefuture.h"
#include "loadproject.h"
#include "mbfileread.h"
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

LoadProjectCtrl::LoadProjectCtrl(QObject *parent) : QObject(parent), m_checkTimer(new QTimer(this))
{
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setTimerType(Qt::PreciseTimer);
    connect(m_checkTimer, &QTimer::timeout, this, [this] {
        if (!m_stopped && !m_ended && m_checkStep)
            m_checkStep();
    });
}

LoadProjectCtrl::~LoadProjectCtrl()
{
    m_stopped = true;
    if (m_client) {
        m_client->disconnect(this);
        m_client->disconnectDevice();
        delete m_client;
    }
    qDebug() << "LoadProjectCtrl::~LoadProjectCtrl()";
}

void LoadProjectCtrl::stop()
{
    m_stopped = true;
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
    if (LoadProject *loader = service(); loader && !m_stopped)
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
    m_ended = true;
    m_programmed = false;
    releaseLinks();
    if (LoadProject *loader = service(); loader && !m_stopped)
        Q_EMIT loader->onEndLoad(QVariant(value.toString()), m_uid);
    deleteLater();
}

void LoadProjectCtrl::reportError(const QVariantMap &error)
{
    m_ended = true;
    // Whatever failed in programming mode, the controller may have left it: a reset, say,
    // is answered with a refusal or not at all.
    if (m_inProgrammingMode) {
        m_inProgrammingMode = false;
        markProgrammingMode(LoadProject::PossiblyStayed);
    }
    releaseLinks();
    if (LoadProject *loader = service(); loader && !m_stopped)
        Q_EMIT loader->onError(error, m_uid);
    deleteLater();
}

bool LoadProjectCtrl::send(const QModbusRequest &request, const std::function<void(QModbusReply *)> &handler)
{
    if (m_stopped || !m_client)
        return false;
    QModbusReply *reply = m_client->sendRawRequest(request, m_serverAddress);
    if (!reply) {
        // Waiting for a reply that will never come would hold the load for ever.
        reportError(errorMap(m_client->error(),
                             tr("Ошибка подключения к контроллеру") + QStringLiteral(" - ") + m_client->errorString()));
        return false;
    }
    auto finish = [this, reply, handler] {
        reply->deleteLater();
        if (!m_stopped)
            handler(reply);
    };
    if (reply->isFinished())
        QTimer::singleShot(0, this, finish);
    else
        connect(reply, &QModbusReply::finished, this, finish);
    return true;
}

void LoadProjectCtrl::after(int ms, const std::function<void()> &step)
{
    QTimer::singleShot(scaled(ms), this, [this, step] {
        if (!m_stopped)
            step();
    });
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
    if (m_stopped)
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
        if (!m_stopped)
            onStateChanged(int(state));
    });
    if (!m_client->connectDevice()) {
        reportError(errorMap(m_client->error(),
                             tr("Ошибка открытия порта") + QStringLiteral(" - ") + m_client->errorString()));
    }
}

void LoadProjectCtrl::onStateChanged(int state)
{
    if (state == QModbusDevice::UnconnectedState && m_lastState == QModbusDevice::ConnectingState) {
        if (m_programmed) {
            // A controller still restarting refuses the first attempts.
            reconnectWhileRestarting();
            return;
        }
        auto report = [this] {
            QString detail = tr("Ошибка подключения к контроллеру");
            if (m_client->error() > 0)
                detail += QStringLiteral(" - ") + m_client->errorString();
            reportError(errorMap(m_client->error(), detail));
        };
        // The TCP client names the socket's error only after the state change.
        if (m_client->error() > 0)
            report();
        else
            after(0, report);
        return;
    }
    if (state == QModbusDevice::ConnectedState) {
        m_lastState = state;
        const QVariantMap connection = m_target.value(QStringLiteral("connection")).toMap();
        if (connection.value(QStringLiteral("protocol")).toString() != QLatin1String("Ethernet")) {
            nextStep();
            return;
        }
        if (needsLogin())
            requestAuthorization();
        else
            nextStep();
        return;
    }
    m_lastState = state;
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
    LoadProject *loader = service();
    if (m_programmed)
        checkConnection();
    else if (loader && loader->loadDUIFile())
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
            reportError(errorMap(reply->error(),
                                 tr("Не возможно проверить код программы, загруженной в контроллер. Возможно "
                                    "контроллер не поддерживает такую возможность.")));
        } else {
            // A time-out here would otherwise leave the load waiting for ever.
            reportError(errorMap(reply->error(), reply->errorString()));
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
        reportError(error);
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
            reportError(errorMap(reply->error(), tr("Ошибка команды записи кода интерпретатора")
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
                reportError(errorMap(reply->error(), text.arg(name, reply->errorString())));
                return;
            }
            const quint16 handle = bigEndianAt(answer, 1);
            const quint16 blockLength = bigEndianAt(answer, 3);
            // Closing at once would leave the file empty and call it a success.
            if (blockLength == 0) {
                reportError(errorMap(0, text.arg(name, reply->errorString())));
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
            reportError(errorMap(code, text.arg(name, reply->errorString() + QString::number(code))));
        } else {
            reportError(errorMap(reply->error(), text.arg(name, reply->errorString())));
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
                     reportError(errorMap(reply->error(),
                                          tr("Ошибка команды закрытия файла. %1").arg(reply->errorString())));
                 } else if (answer.size() == 3 && bigEndianAt(answer, 1) == handle) {
                     nextFile();
                 } else {
                     reportError(errorMap(6, tr("Ошибка команды загрузки файла. %1").arg(reply->errorString())));
                 }
             });
        return;
    }
    const QByteArray request = QByteArray(1, char(0x13)) + bigEndian32(offset) + bigEndian16(length)
            + bigEndian16(handle) + m_fileData.mid(int(offset), length);
    send(QModbusRequest(QModbusPdu::FunctionCode(0x64), request), [this, offset, length, handle, name](QModbusReply *reply) {
        const QByteArray answer = reply->rawResult().data();
        if (reply->error() != QModbusDevice::NoError) {
            reportError(errorMap(reply->error(), tr("Ошибка команды загрузки файла. %1").arg(reply->errorString())));
        } else if (answer.size() == 3 && bigEndianAt(answer, 1) == handle) {
            writeFileBlock(offset + length, length, handle, name);
        } else {
            reportError(errorMap(6, tr("Ошибка команды загрузки файла. %1").arg(reply->errorString())));
        }
    });
}

void LoadProjectCtrl::setWorkingMode()
{
    reportMessage(tr("Установка рабочего режима"));
    const QByteArray data = QByteArray::fromHex(m_resetEEPROM ? "00070000" : "00070002");
    const int before = programmingMode();
    const bool sent = send(QModbusRequest(QModbusPdu::FunctionCode(0x4F), data), [this, before](QModbusReply *reply) {
        if (reply->error() == QModbusDevice::NoError)
            markProgrammingMode(LoadProject::NotLeft);
        else if (reply->error() == QModbusDevice::ProtocolError)
            markProgrammingMode(before); // it refused to leave
        // The controller may restart before its answer is through: a dropped reply is no failure.
        if (reply->error() != QModbusDevice::NoError && reply->error() != QModbusDevice::ReplyAbortedError) {
            reportError(errorMap(reply->error(), tr("Ошибка перевода устройства в рабочий режим")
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
        m_programmed = true;
        m_client->disconnectDevice();
        m_reconnectTimer.start();
        m_restartTimer.invalidate();
        reportMessage(tr("Проверка связи после программирования..."));
        paceCheck([this] { checkConnection(); });
    });
    // Once the request is out the controller may leave programming mode, or may not have.
    if (sent) {
        m_inProgrammingMode = false;
        if (before == LoadProject::Left)
            markProgrammingMode(LoadProject::PossiblyStayed);
    }
}

void LoadProjectCtrl::paceCheck(const std::function<void()> &step)
{
    m_checkStep = step;
    m_checkTimer->start(scaled(CheckPace));
}

void LoadProjectCtrl::reconnectWhileRestarting()
{
    // A failed attempt may be told twice (its state, then the attempt's own result).
    if (m_ended || m_checkTimer->isActive())
        return;
    if (m_restartTimer.isValid() && m_restartTimer.elapsed() > scaled(m_restartLimit)) {
        reportError(errorMap(1, tr("Ошибка подключения к устройству после программирования.")));
        return;
    }
    paceCheck([this] { checkConnection(); });
}

bool LoadProjectCtrl::connectionLost(const QModbusReply *reply) const
{
    return reply->error() == QModbusDevice::ConnectionError || reply->error() == QModbusDevice::ReplyAbortedError
            || m_client->state() != QModbusDevice::ConnectedState;
}

void LoadProjectCtrl::reconnectAfterDrop()
{
    // Bounded as the reconnection is, from its first attempt on: a controller that drops
    // every echo does not hold the load for ever.
    if (m_restartTimer.isValid() && m_restartTimer.elapsed() > scaled(m_restartLimit)) {
        reportError(errorMap(1, tr("Ошибка подключения к устройству после программирования.")));
        return;
    }
    m_client->disconnectDevice();
    if (m_client->state() != QModbusDevice::UnconnectedState) {
        // The socket is still closing; the new connection waits for it.
        paceCheck([this] { reconnectAfterDrop(); });
        return;
    }
    checkConnection();
}

void LoadProjectCtrl::checkConnection()
{
    reportMessage(tr("Проверка связи после программирования..."));
    int limit = 30000;
    if (m_resetEEPROM && m_serial) {
        // After the reset the controller listens at its factory line settings.
        m_client->setConnectionParameter(QModbusDevice::SerialBaudRateParameter, QSerialPort::Baud9600);
        m_client->setConnectionParameter(QModbusDevice::SerialParityParameter, QSerialPort::EvenParity);
        m_client->disconnectDevice();
        disconnect(m_client, &QModbusDevice::stateChanged, nullptr, nullptr);
        m_client->connectDevice();
        m_serverAddress = 247;
        limit = 10000;
    }
    m_restartLimit = limit;

    switch (m_client->state()) {
    case QModbusDevice::UnconnectedState:
        m_programmed = true;
        if (!m_restartTimer.isValid())
            m_restartTimer.start();
        m_lastState = QModbusDevice::UnconnectedState;
        m_client->connectDevice();
        m_reconnectTimer.start();
        // A serial port that cannot be opened again reports nothing through the state.
        if (m_client->state() == QModbusDevice::UnconnectedState)
            reconnectWhileRestarting();
        break;
    case QModbusDevice::ConnectedState:
        send(QModbusRequest(QModbusPdu::FunctionCode(0x08), QByteArray::fromHex("0000438a")), [this](QModbusReply *reply) {
            if (reply->error() == QModbusDevice::NoError) {
                // It answers: it runs its program again.
                markProgrammingMode(LoadProject::NotLeft);
                if (LoadProject *loader = service())
                    loader->setSettingsReset(m_controller, m_resetEEPROM);
                QString text = successText();
                if (m_resetEEPROM)
                    text += tr("\nАдрес устройства установлен в 247, параметры всех портов - 9600/Чёт");
                if (!loadConfiguration())
                    reportEnd(text);
            } else if (connectionLost(reply)) {
                // A controller that restarts may drop the connection at the echo and take the
                // next one, once its program runs.
                paceCheck([this] { reconnectAfterDrop(); });
            } else if (m_reconnectTimer.elapsed() + scaled(CheckPace) <= scaled(EchoWindow)) {
                // Asked again while the next echo still falls within the window.
                paceCheck([this] { checkConnection(); });
            } else {
                reportError(errorMap(reply->error(),
                                     tr("Устройство не ответило после программирования. Адрес и параметры порта "
                                        "устройства были выставлены по умолчанию. Необходимо повторить поиск.")));
            }
        });
        break;
    case QModbusDevice::ConnectingState:
        if (!m_programmed)
            break;
        if (m_reconnectTimer.elapsed() > scaled(limit))
            reportError(errorMap(1, tr("Ошибка подключения к устройству после программирования.")));
        else
            paceCheck([this] { checkConnection(); });
        break;
    default:
        break;
    }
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
    after(0, [this, source, transport] { writeConfiguration(source, transport); });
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
        if (m_stopped)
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
