/*
 * Prepares the loading of a project into controllers and starts one LoadProjectCtrl for each
 * target that fits. startLoad() reads the project and configuration files, keeps code, files and
 * configuration in members, then checks each target's hardware type and build. Calls that may run
 * outside code can stop the load midway, so stopMachines() raises m_generation and startLoad()
 * leaves when the number has changed. Separately, the object remembers a programming mode and a
 * settings reset for each controller, under the key from controllerKey().
 */
#include "loadproject.h"

#include "customization.h"
#include "loadprojectctrl.h"
#include "personalization.h"
#include "qcryptoanubis.h"
#include "qmodbusresponse.h"
#include "vdownloader.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>


namespace {

// Update files are enciphered under the key made from this text.
const char updatePassphrase[] = "5b1bd166d0c24cdedb8db4d3a45034aa";

// Only the part after the last dot counts, and case matters: "a.b.upd" is an update file, "a.UPD"
// is not.
bool isUpdateFile(const QString &path)
{
    return QFileInfo(path).suffix() == QLatin1String("upd");
}

// Turns a file URL into a path, undoing its percent encoding; plain paths and resource paths
// starting with ":/" come back unchanged.
QString localPath(const QString &path)
{
    const QUrl url(path);
    return url.isLocalFile() ? url.toLocalFile() : path;
}

// The bytes of a project's hexadecimal text: two digits a byte, read as Qt's own reading
// pairs them, with blanks (spaces, tabs, line breaks) anywhere between them. Anything else
// is refused: Qt's reading would skip it, and a damaged program would go to the controller.
// An absent or null value is no text at all: no bytes.
bool hexBytes(const QVariant &value, QByteArray *bytes)
{
    if (!value.isValid() || value.isNull()) {
        bytes->clear();
        return true;
    }
    // A number is refused, not converted: its decimal digits would pass for hexadecimal ones.
    if (value.typeId() != QMetaType::QString)
        return false;
    const QString text = value.toString();
    QByteArray digits;
    digits.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f')
            continue;
        const bool digit = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit)
            return false;
        digits.append(char(c.unicode()));
    }
    // An odd count means that a digit is missing. fromHex() pairs from the end, so "ABC" would
    // become 0A BC and shift every byte before the gap. On any refusal *bytes is left as it was.
    if (digits.size() % 2 != 0)
        return false;
    *bytes = QByteArray::fromHex(digits);
    return true;
}

} // namespace

// Until setDevices() supplies a table, m_devices is null and isCompatible() compares hardware
// types for equality.
LoadProject::LoadProject(Personalization *person, QObject *parent)
    : QObject(parent), m_person(person), m_devices(QJSValue::NullValue)
{
    // The response reader must know how long the answers to these two function codes are; the
    // registration holds for the whole process, not just for this object.
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x4F), programmingResponseSize);
    QModbusResponse::registerDataSizeCalculator(QModbusPdu::FunctionCode(0x15), programmingResponseSize);
}

Personalization *LoadProject::personalization() const
{
    return m_person;
}

void LoadProject::setDevices(const QJSValue &devices)
{
    if (!devices.strictlyEquals(m_devices))
        m_devices = devices;
}

// Names a controller for the remembered states: its uid when known, else its connection, such as
// "RS485 COM3 5" for address 5 on port COM3. The same controller has different keys with and
// without its uid. Without a uid, a protocol other than these two gives an empty key.
QString LoadProject::controllerKey(const QString &uid, const QVariantMap &connection)
{
    if (!uid.isEmpty())
        return uid;
    // The unit is the one the step machine addresses: a network controller answers as 0.
    const QString protocol = connection.value(QStringLiteral("protocol")).toString();
    if (protocol == QLatin1String("RS485")) {
        return QStringLiteral("RS485 %1 %2").arg(connection.value(QStringLiteral("port")).toString())
                .arg(connection.value(QStringLiteral("addr")).toInt());
    }
    if (protocol == QLatin1String("Ethernet"))
        return QStringLiteral("Ethernet %1 0").arg(connection.value(QStringLiteral("devIP")).toString());
    return QString();
}

LoadProject::ProgrammingMode LoadProject::programmingMode(const QString &controller) const
{
    return m_programmingMode.value(controller, NotLeft);
}

void LoadProject::setProgrammingMode(const QString &controller, ProgrammingMode mode)
{
    // NotLeft is what a missing entry reads as, so it is stored by removing the entry and the map
    // holds only the other modes.
    if (mode == NotLeft)
        m_programmingMode.remove(controller);
    else
        m_programmingMode.insert(controller, mode);
}

void LoadProject::setSettingsReset(const QString &controller, bool reset)
{
    if (reset)
        m_settingsReset.insert(controller);
    else
        m_settingsReset.remove(controller);
}

// Gives both remembered states in one map, the mode as a plain integer; a controller never
// recorded reads as NotLeft with no settings reset.
QVariantMap LoadProject::controllerState(const QString &uid, const QVariantMap &connection) const
{
    const QString controller = controllerKey(uid, connection);
    return { { QStringLiteral("programmingMode"), int(programmingMode(controller)) },
             { QStringLiteral("settingsReset"), m_settingsReset.contains(controller) } };
}

// Asks the device table's entry for the controller's type whether it accepts the file's type.
// Where the table, the entry or its "compatible" function is missing, only equal types match. The
// function is a script and may run outside code, so startLoad() checks the generation after this
// call.
bool LoadProject::isCompatible(int deviceHwType, int fileHwType) const
{
    if (!m_devices.isObject())
        return deviceHwType == fileHwType;
    // Entries are looked up by the decimal form of the type: 0x1001 is the property "4097".
    const QJSValue entry = m_devices.property(QString::number(deviceHwType));
    if (!entry.isObject())
        return deviceHwType == fileHwType;
    const QJSValue compatible = entry.property(QStringLiteral("compatible"));
    if (!compatible.isCallable())
        return deviceHwType == fileHwType;
    // Called with the entry as its "this", so the function can use the entry's other properties.
    return compatible.callWithInstance(entry, { QJSValue(fileHwType) }).toBool();
}

// Returns the configuration, or a map with "errorDetail" when the file cannot be opened or parsed.
// Callers recognize a failure by that key alone. JSON with an array at the top gives an empty map,
// not an error.
QVariantMap LoadProject::readConfigFile(const QString &path) const
{
    QFile file(localPath(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return { { QStringLiteral("error"), int(file.error()) },
                 { QStringLiteral("errorDetail"),
                   tr("Ошибка открытия файла конфигурации") + QStringLiteral(" - ") + file.errorString() } };
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return { { QStringLiteral("errorDetail"),
                   tr("Ошибочный формат файла конфигурации. %1").arg(parseError.errorString()) } };
    }
    return doc.object().toVariantMap();
}

// Fetches a project, checks its digest, deciphers it if it is an update file and parses it. A
// failure comes back as a map with "errorDetail", as in readConfigFile().
QVariantMap LoadProject::projectFile(const QString &filePath)
{
    QString path = filePath;
    QByteArray content;
    const bool download = QSettings().value(QStringLiteral("loadBinMode"), false).toBool();
    // The built-in standard projects live in the resources whatever the source of the others.
    if (download && !path.startsWith(QLatin1String(":/"))) {
        const QString address = QSettings().value(QStringLiteral("sourceBinFile")).toString()
                + QLatin1Char('/') + path;
        VDownloader downloader;
        // Lets abortLoad() reach the downloader while download() runs. It is cleared right after,
        // because the downloader is local and the pointer would otherwise outlive it.
        m_download = &downloader;
        const bool downloaded = downloader.download(address);
        m_download = nullptr;
        if (!downloaded) {
            return { { QStringLiteral("error"), 0 },
                     { QStringLiteral("errorDetail"),
                       tr("Ошибка открытия проекта") + QStringLiteral(" - ") + downloader.errorString() } };
        }
        content = downloader.data();
    } else {
        path = localPath(path);
        // This restriction covers only files opened here, not downloaded ones.
        if (Customization().uploadOnlyUpdateFiles() && !isUpdateFile(path)) {
            return { { QStringLiteral("error"), 1 },
                     { QStringLiteral("errorDetail"),
                       tr("Ошибка открытия файла проекта, выберите файл с расширением upd.") } };
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            return { { QStringLiteral("error"), int(file.error()) },
                     { QStringLiteral("errorDetail"),
                       tr("Ошибка открытия файла проекта") + QStringLiteral(" - ") + file.errorString() } };
        }
        content = file.readAll();
    }

    QByteArray body;
    QByteArray trailer = content;
    // The last 16 bytes are the raw digest of all that precedes them: a file of 1000 bytes has a
    // body of 984. With 16 bytes or fewer the body is empty and the whole content is compared as
    // the digest.
    if (content.size() > 16) {
        body = content.left(content.size() - 16);
        trailer = content.right(16);
    }
    // Either digest is accepted; both are 16 bytes long, so the trailer does not tell which one
    // was used.
    if (QCryptographicHash::hash(body, QCryptographicHash::Md5) != trailer
        && QCryptographicHash::hash(body, QCryptographicHash::Md4) != trailer) {
        return { { QStringLiteral("errorDetail"), tr("Файл проекта поврежден, не совпадает контрольная сумма") } };
    }
    // Deciphering comes after the check, because the digest covers the bytes as stored. A body
    // that deciphers to anything but JSON ends in the format error below.
    if (isUpdateFile(path)) {
        QCryptoAnubis cipher;
        cipher.setKey(QString::fromLatin1(updatePassphrase));
        body = cipher.decrypt(body);
    }
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        return { { QStringLiteral("errorDetail"),
                   tr("Файл проекта имеет неправильный формат. %1").arg(parseError.errorString()) } };
    }
    return doc.object().toVariantMap();
}

// Reports an error and tells whether the load may go on: false when a receiver stopped it from
// inside the signal, in which case the caller must return at once.
bool LoadProject::reportLoadError(const QVariantMap &error, const QString &uid)
{
    const quint64 generation = m_generation;
    Q_EMIT onError(error, uid);
    return generation == m_generation;
}

// An error in the project or configuration file ends the whole load, while a target that does not
// fit is reported and skipped. The files of the project are added to m_files, which
// resetCallbacks() empties.
void LoadProject::startLoad(const QVariantMap &params)
{
    const quint64 generation = m_generation;
    m_loadDUIFile = params.contains(QStringLiteral("loadDUIFile"))
            && params.value(QStringLiteral("loadDUIFile")).toBool();

    // With 0 no hardware type is demanded and the comparison for each target is skipped; a minimum
    // build of 0 likewise lets every ordinary build number pass.
    int fileHwType = 0;
    int buildMin = 0;
    QString testSWUid;
    const QString binFilePath = params.value(QStringLiteral("binFilePath")).toString();
    if (!binFilePath.isEmpty()) {
        const QVariantMap doc = projectFile(binFilePath);
        // The load may have been aborted during the download; it then ends without a report.
        if (generation != m_generation)
            return;
        if (doc.contains(QStringLiteral("errorDetail"))) {
            reportLoadError(doc, QString());
            return;
        }
        if (doc.contains(QStringLiteral("HWType")))
            fileHwType = doc.value(QStringLiteral("HWType")).toInt();
        // An update file must name the program it is meant for; the identifier is handed to each
        // target's machine as testSWUid.
        if (isUpdateFile(binFilePath)) {
            testSWUid = doc.value(QStringLiteral("SWUid")).toString();
            if (testSWUid.isEmpty()) {
                reportLoadError({ { QStringLiteral("errorDetail"),
                                    tr("Файл обновления не содержит информации о коде программы. Создайте новый "
                                       "файл обновления в поледней версии программы") } },
                                QString());
                return;
            }
        }
        // A missing version counts as 0; version 3 is still read, 4 is refused.
        if (doc.value(QStringLiteral("version"), 0).toInt() >= 4) {
            reportLoadError({ { QStringLiteral("errorDetail"),
                                tr("Формат открываемого файла создан для более новой версии, необходимо "
                                   "обновить приложение.") } },
                            QString());
            return;
        }
        // Read after the format version: a newer format may write its program otherwise.
        if (doc.contains(QStringLiteral("code")) && !hexBytes(doc.value(QStringLiteral("code")), &m_code)) {
            reportLoadError({ { QStringLiteral("errorDetail"),
                                tr("Файл проекта поврежден: код программы не читается.") } },
                            QString());
            return;
        }
        buildMin = doc.value(QStringLiteral("HWBuildMin"), 0).toInt();
        const QVariantList files = doc.value(QStringLiteral("files")).toList();
        for (const QVariant &element : files) {
            if (element.typeId() != QMetaType::QVariantMap)
                continue;
            const QVariantMap file = element.toMap();
            const QString name = file.value(QStringLiteral("fileName")).toString();
            // Resources of the project stay on this side.
            if (name.startsWith(QLatin1String("res/")))
                continue;
            QByteArray data;
            if (!hexBytes(file.value(QStringLiteral("data")), &data)) {
                reportLoadError({ { QStringLiteral("errorDetail"),
                                    tr("Файл проекта поврежден: файл %1 в нём не читается.").arg(name) } },
                                QString());
                return;
            }
            // When two entries have the same name, the later one replaces the earlier.
            m_files[name] = data;
        }
    }

    m_lock = params.value(QStringLiteral("lock")).toBool();

    const QString configFilePath = params.value(QStringLiteral("configFilePath")).toString();
    if (!configFilePath.isEmpty()) {
        const QVariantMap cfg = readConfigFile(configFilePath);
        if (cfg.contains(QStringLiteral("errorDetail"))) {
            reportLoadError(cfg, QString());
            return;
        }
        m_configuration = cfg;
    }

    // A load of the DUI file needs neither a project nor a configuration; any other load needs at
    // least one of them with content.
    if (!m_loadDUIFile && m_configuration.isEmpty() && m_code.isEmpty()) {
        reportLoadError({ { QStringLiteral("errorDetail"), tr("Не выбран файл проекта или конфигурации.") } },
                        QString());
        return;
    }

    QVariantList targets;
    if (params.contains(QStringLiteral("loadModel"))) {
        targets = params.value(QStringLiteral("loadModel")).toList();
    } else {
        // A single target is wrapped in the same shape as an element of loadModel, so that the
        // loop below serves both cases.
        targets.append(QVariantMap { { QStringLiteral("connection"), params.value(QStringLiteral("connection")) },
                                     { QStringLiteral("parameters"), params.value(QStringLiteral("parameters")) },
                                     { QStringLiteral("settings"), params.value(QStringLiteral("settings")) } });
    }

    for (const QVariant &element : std::as_const(targets)) {
        QVariantMap target = element.toMap();
        const QVariantMap connection = target.value(QStringLiteral("connection")).toMap();
        const QString devIP = connection.value(QStringLiteral("devIP")).toString();
        const QVariantMap parameters = target.value(QStringLiteral("parameters")).toMap();
        const int deviceHwType = parameters.value(QStringLiteral("hwType")).toInt();

        if (fileHwType >= 1 && !isCompatible(deviceHwType, fileHwType)) {
            // The script behind isCompatible() may have stopped the load, and no error may be
            // reported after that.
            if (generation != m_generation)
                return;
            // Both types are shown as at least four hexadecimal digits: 21 appears as 0x0015.
            const QString text = tr("Тип контроллера (0x%1) не совпадает с типом указанном в файле (0x%2).")
                                         .arg(deviceHwType, 4, 16, QLatin1Char('0'))
                                         .arg(fileHwType, 4, 16, QLatin1Char('0'));
            if (!reportLoadError({ { QStringLiteral("errorDetail"), text } }, devIP))
                return;
            continue;
        }
        // The same check for a target that passed the comparison.
        if (generation != m_generation)
            return;
        // A build equal to the minimum is enough: for a minimum of 120, build 119 is refused and
        // 120 accepted. A target that gives no build counts as 0.
        if (parameters.value(QStringLiteral("build")).toInt() < buildMin) {
            const QString text =
                    tr("Для загрузки этого проекта номер сборки ядра контроллера должен быть не меньше %1.")
                            .arg(buildMin);
            if (!reportLoadError({ { QStringLiteral("errorDetail"), text } }, devIP))
                return;
            continue;
        }
        // These options are given once for the whole load and copied into each target, as a
        // machine receives only its own map.
        target.insert(QStringLiteral("resetEEPROM"), params.value(QStringLiteral("resetEEPROM")));
        target.insert(QStringLiteral("needPairing"), params.value(QStringLiteral("needPairing")));
        if (!testSWUid.isEmpty())
            target.insert(QStringLiteral("testSWUid"), testSWUid);

        // The parent is what lets stopMachines() find the machine among the direct children.
        auto *ctrl = new LoadProjectCtrl(this);
        ctrl->start(target);
        // start() may report at once, and a receiver may stop the load; the remaining targets must
        // not be started then.
        if (generation != m_generation)
            return;
    }
}

void LoadProject::stopMachines()
{
    // Raised before the machines are touched, so that a startLoad() or reportLoadError() further
    // up the call stack sees the change when control returns to it.
    ++m_generation;
    // A receiver may call this from inside a report of the very machine it destroys: stop
    // them all now, delete them once the report has returned.
    const auto machines = findChildren<LoadProjectCtrl *>(Qt::FindDirectChildrenOnly);
    for (LoadProjectCtrl *machine : machines) {
        machine->stop();
        // Without a parent the machine is no longer found by a further call of stopMachines(),
        // though it exists until the event loop deletes it.
        machine->setParent(nullptr);
        machine->deleteLater();
    }
}

void LoadProject::abortLoad()
{
    // The generation is raised before the download is aborted, so startLoad() leaves silently
    // whatever the download then returns.
    stopMachines();
    if (m_download)
        m_download->abort();
}

// Forgets the loaded data, stops the machines and detaches the listeners, so that a later load
// starts empty and reports only to receivers connected after this call.
void LoadProject::resetCallbacks()
{
    m_files.clear();
    m_code.clear();
    m_configuration.clear();
    stopMachines();
    // Null for receiver and method removes every connection of the signal, whoever made it.
    disconnect(this, &LoadProject::onMessage, nullptr, nullptr);
    disconnect(this, &LoadProject::onEndLoad, nullptr, nullptr);
    disconnect(this, &LoadProject::onError, nullptr, nullptr);
}

// Gives the number of data bytes in an answer to the two programming function codes. The sizes are
// fixed, so nothing but the function code and the exception flag is looked at; -1 stands for a
// code this function does not know.
int programmingResponseSize(const QModbusResponse &response)
{
    // An exception carries just its one-byte code, whichever function it answers, so this is
    // tested before the function code.
    if (response.isException())
        return 1;
    switch (quint8(response.functionCode())) {
    case 0x4F:
        return 4;
    case 0x15:
        return 5;
    default:
        return -1;
    }
}
