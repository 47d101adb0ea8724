/*
 * Keeps one controller's state for the pages and brings up its HMI. A start runs in a chain:
 * initHMI resets everything, readProjectIdentity asks the data source which program runs,
 * setProject takes the answer, loadSolutions and chooseSolution find the matching DUI description,
 * and selectHmiIndex and writeHmiIndex load one of its entries. The later steps are driven by
 * variable signals and a finished file load, so setHmiState records how far the chain has come and
 * a watchdog ends a step that stalls. setDUIProject skips the first half and hands writeHmiIndex a
 * description given by the caller. Setters store first and signal afterwards, and an unchanged
 * value signals nothing; writeHmiIndex depends on that order and on the index really changing.
 */
#include "device.h"

#include "datasource.h"
#include "devicerequests.h"
#include "discoverylogging.h"
#include "hmitrigger.h"
#include "processglobals.h"
#include "scriptguard.h"
#include "vftransport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QMap>
#include <QMetaProperty>
#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QTimer>
#include <QUrl>

#include <cmath>
#include <limits>

using DeviceRequests::parseObject;
using DeviceRequests::whenComplete;

namespace {
// Used both to define the identity variable and to look it up again, so the two uses have to stay
// the same name.
const QLatin1String GuidSwVerName("GUIDSWVer");
const QLatin1String IndexHmiName("IndexHMI");
const char CatalogueFolder[] = ":/vcontrol/resources/JSON";

// Solutions shipped in the resources, by "<uid>-<major>-<minor>", "<uid>-<major>-x" or
// "<uid>-x-x"; shared by every device object of the process.
QMap<QString, QJsonObject> &solutionCatalogue()
{
    // Built on the first call, so it exists whichever device object asks first.
    static QMap<QString, QJsonObject> catalogue;
    return catalogue;
}

// A file that does not parse is still entered under its key, as an empty object; versionOf counts
// that as version 0.
void fillSolutionCatalogue()
{
    const QDir folder(QString::fromLatin1(CatalogueFolder));
    const QStringList names = folder.entryList({ QStringLiteral("*.json") }, QDir::Files, QDir::Unsorted);
    for (const QString &name : names) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
        if (error.error != QJsonParseError::NoError)
            qCWarning(lcDiscovery).noquote() << "Solution" << name << "does not parse:" << error.errorString();
        // The key is the file name up to ".json": "ab-2-x.json" is stored as "ab-2-x", the form
        // chooseSolution looks up.
        solutionCatalogue().insert(name.left(name.indexOf(QLatin1String(".json"))), document.object());
    }
}

// A DUI description's "version": an integral number, else 0.
int versionOf(const QJsonObject &description)
{
    const QJsonValue version = description.value(QLatin1String("version"));
    if (!version.isDouble())
        return 0;
    const double value = version.toDouble();
    // The range is tested before the cast below, because converting a double that does not fit an
    // int is undefined. 3.0 gives 3, while 2.5 and 1e12 both give 0.
    if (!(value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max())
        || value != std::trunc(value))
        return 0;
    return int(value);
}

// Members of a DUI description that are there but of the wrong type count as absent;
// a log line says which, so that a broken description is told from an empty one.
void warnAboutTypes(const QJsonObject &object, const QString &where,
                    std::initializer_list<std::pair<const char *, QJsonValue::Type>> members)
{
    for (const auto &[key, type] : members) {
        const QJsonValue value = object.value(QLatin1String(key));
        // An absent member is undefined and passes quietly; a member written as null is there, so
        // it is logged.
        if (!value.isUndefined() && value.type() != type)
            qCWarning(lcDiscovery).noquote() << "DUI description:" << where + QLatin1Char('.') + QLatin1String(key)
                                             << "has the wrong type and is ignored";
    }
}

// Only logs. The code that reads the description gets its fallback from toObject() and toArray(),
// which return an empty value for a wrong type.
void checkDescription(const QJsonObject &description)
{
    warnAboutTypes(description, QStringLiteral("description"),
                   { { "version", QJsonValue::Double }, { "data", QJsonValue::Array }, { "hmi", QJsonValue::Object } });
}

// Only logs, like checkDescription. An absent entry rates just a debug line, since writeHmiIndex
// then loads an empty object in its place; an entry of another type is a broken description and
// gets a warning.
void checkEntry(const QJsonObject &solution, int index)
{
    const QString key = QString::number(index);
    const QJsonValue entry = solution.value(QLatin1String("hmi")).toObject().value(key);
    if (!entry.isObject()) {
        if (entry.isUndefined())
            qCDebug(lcDiscovery).noquote() << "DUI description has no HMI entry" << key;
        else
            qCWarning(lcDiscovery).noquote() << "DUI description: HMI entry" << key << "is no object";
        return;
    }
    // Builds the path shown in the log: an "initial" of the wrong type in entry 1 is reported as
    // "hmi.1.ui.initial".
    const QString where = QStringLiteral("hmi.") + key;
    warnAboutTypes(entry.toObject(), where, { { "data", QJsonValue::Array }, { "ui", QJsonValue::Object } });
    warnAboutTypes(entry.toObject().value(QLatin1String("ui")).toObject(), where + QStringLiteral(".ui"),
                   { { "initial", QJsonValue::String }, { "screens", QJsonValue::Object },
                     { "preview", QJsonValue::Object }, { "resources", QJsonValue::Object },
                     { "triggers", QJsonValue::Object } });
}

// Accepts a whole number from 0 to 255 held in a numeric type.
bool numericByte(const QVariant &item)
{
    bool ok = false;
    const double value = item.toDouble(&ok);
    switch (item.typeId()) {
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
    case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar: case QMetaType::Long:
    case QMetaType::ULong:
        break;
    default:
        return false;
    }
    // The range comes first, so the cast to int is reached only by values that fit; it then drops
    // fractions such as 12.5.
    return ok && value >= 0 && value <= 255 && value == double(int(value));
}

} // namespace

Device::Device(const QString &uid, QObject *parent)
    : QObject(parent), m_host(QUrl(defaultCloudServerUrl()).host())
{
    // From the first device on, every data source can make the "dui" transport.
    static const bool duiMakerInstalled = (VFTransport::installMaker(), true);
    Q_UNUSED(duiMakerInstalled);

    // Pages hand the object around in scripts; the script engine must never collect it.
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);

    // The first device fills the catalogue and later ones find it ready.
    if (solutionCatalogue().isEmpty())
        fillSolutionCatalogue();

    m_watchdog = new QTimer(this);
    m_watchdog->setSingleShot(true);
    // Just a starting value: setHmiState passes its own interval each time it starts the timer,
    // and that replaces this one.
    m_watchdog->setInterval(15000);
    connect(m_watchdog, &QTimer::timeout, this, [this] { setHmiState(ConnectTimeout); });

    // Set on the manager rather than on a request, so the five seconds hold for whatever is sent
    // through it without a limit of its own.
    if (QNetworkAccessManager *manager = sharedNetworkAccessManager())
        manager->setTransferTimeout(5000);

    if (!uid.isEmpty()) {
        m_uid = uid;
        Q_EMIT uidChanged();
    }

    // Has to exist before setDataSource below, which passes the source on to it.
    m_hmiWrites = new HmiWrites(this);
    connect(m_hmiWrites, &HmiWrites::failed, this, &Device::hmiWriteFailed);
    connect(m_hmiWrites, &HmiWrites::inFlightChanged, this, &Device::hmiWritesInFlightChanged);

    // Remembered separately from the current source, so that setDataSource can tell the one this
    // object made, and may delete, from one handed in.
    m_ownDataSource = new DataSource(this);
    setDataSource(m_ownDataSource);
}

void Device::setCode(const QString &code)
{
    if (m_code == code)
        return;
    m_code = code;
    Q_EMIT codeChanged();
}

// The network name in the configs wins over m_name as soon as it is a string, even an empty one.
// While it is there, setName changes the stored name but not what this returns.
QString Device::name() const
{
    const QJsonValue networkName =
            m_configs.value(QLatin1String("network")).toObject().value(QLatin1String("networkName"));
    return networkName.isString() ? networkName.toString() : m_name;
}

void Device::setName(const QString &name)
{
    if (m_name == name)
        return;
    m_name = name;
    Q_EMIT nameChanged();
}

void Device::setIp(const QString &ip)
{
    if (m_ip == ip)
        return;
    m_ip = ip;
    Q_EMIT ipChanged();
}

void Device::setAddress(qint64 address)
{
    if (m_address == address)
        return;
    m_address = address;
    Q_EMIT addressChanged();
}

void Device::setLatitude(double latitude)
{
    if (m_latitude == latitude)
        return;
    m_latitude = latitude;
    Q_EMIT latitudeChanged();
}

void Device::setLongitude(double longitude)
{
    if (m_longitude == longitude)
        return;
    m_longitude = longitude;
    Q_EMIT longitudeChanged();
}

void Device::setMasterPass(const QString &masterPass)
{
    if (m_masterPass == masterPass)
        return;
    m_masterPass = masterPass;
    Q_EMIT masterPassChanged();
}

// Returns true only when the password really changed, so a caller can tell a new one from a
// repeat.
bool Device::setTransportPass(quint64 transportPass)
{
    if (m_transportPass == transportPass)
        return false;
    m_transportPass = transportPass;
    Q_EMIT transportPassChanged();
    return true;
}

void Device::setPairedState(PairedState state)
{
    if (m_pairedState == state)
        return;
    m_pairedState = state;
    Q_EMIT pairedStateChanged();
}

void Device::setConfigs(const QJsonObject &configs)
{
    if (m_configs == configs)
        return;
    m_configs = configs;
    // name() reads the configs first, so new configs may change the name without setName being
    // called.
    Q_EMIT nameChanged();
    Q_EMIT configsChanged();
}

// Moves this object from one source to another; null is allowed, and the operations that need a
// source then skip themselves. Nothing is read from the new source here: the identity is asked for
// by readProjectIdentity.
void Device::setDataSource(DataSource *dataSource)
{
    if (m_dataSource == dataSource)
        return;
    if (DataSource *old = m_dataSource) {
        disconnect(old, nullptr, this, nullptr);
        // The identity and index connections are made to the variables, not to the source, so
        // disconnecting the source alone would let old variables go on changing the project and
        // the HMI index.
        for (Variable *variable : old->variables())
            disconnect(variable, nullptr, this, nullptr);
        // A source handed in (the pages' DATA) belongs to whoever made it.
        if (old == m_ownDataSource)
            old->deleteLater();
    }
    m_dataSource = dataSource;
    // With `this` as its context the lambda also falls under the disconnect above when the source
    // is replaced.
    if (dataSource)
        connect(dataSource, &DataSource::dataChanged, this,
                [this](const QString &varId, const QVariant &) { recheckWaitingValues(varId); });
    m_hmiWrites->setDataSource(dataSource);
    Q_EMIT dataSourceChanged();
}

// Also the exact key into the catalogue and the first part of a trigger's key. With no identity
// held it is "-0-0".
QString Device::project() const
{
    return QStringLiteral("%1-%2-%3").arg(m_projectUid).arg(m_projectMajor).arg(m_projectMinor);
}

void Device::setConnectionType(const QString &connectionType)
{
    if (m_connectionType == connectionType)
        return;
    m_connectionType = connectionType;
    Q_EMIT connectionTypeChanged();
}

void Device::setDuiFile(const QByteArray &duiFile)
{
    if (m_duiFile == duiFile)
        return;
    m_duiFile = duiFile;
    Q_EMIT duiFileChanged();
}

// The operation's name goes into the log line only; callers return early on false.
bool Device::hasDataSource(const char *operation) const
{
    if (m_dataSource)
        return true;
    qCWarning(lcDiscovery).noquote() << "Device" << m_uid << QLatin1String(operation)
                                     << "skipped: the device has no data source";
    return false;
}

// Without `again` this runs only from InitializationRequired, so repeated calls do not restart a
// start under way. With it, any other state is first put back to InitializationRequired.
// `fromState` is the state shown while the identity is being read.
void Device::initHMI(bool again, HMIState fromState)
{
    if (again) {
        if (m_hmiState == InitializationRequired)
            return;
        setHmiState(InitializationRequired);
    }
    // Tested again after the reset above, because that emits hmiStateChanged and a listener may
    // already have started the HMI from there.
    if (m_hmiState != InitializationRequired)
        return;

    if (m_dataSource)
        m_dataSource->clear();
    // Forgets the identity. setProject ignores an identity equal to the one held, so without this
    // a device that comes back with the same program would never load its description again.
    setProject(QString(), 0, 0);
    // Emptied before the index is written: with a solution still in place writeHmiIndex would load
    // an entry from it and report Ready.
    setSolution(QJsonObject());
    writeHmiIndex(-1);
    // The state comes before the read: a source that answers at once has moved the HMI on
    // by the time the read returns, and that must not be undone.
    setHmiState(fromState);
    readProjectIdentity();
    requestConfigs();
}

void Device::readProjectIdentity()
{
    if (!hasDataSource("project identity read"))
        return;
    // The 20 items asked for here are the 20 that setProject insists on; change both together.
    m_dataSource->appendFromObj(blockVariable(GuidSwVerName, 80, 20, QStringLiteral("uchar")));

    setProject(QString(), 0, 0);
    if (Variable *variable = m_dataSource->variable(GuidSwVerName)) {
        // Connected before the sync, so that a source answering at once is heard. The connection
        // is unique because this may run again on the same variable, and a second one would handle
        // each value twice.
        connect(variable, &Variable::valueChangeSignal, this,
                qOverload<const QVariant &>(&Device::setProject), Qt::UniqueConnection);
        m_dataSource->sync(QStringLiteral("from"));
    }
}

// Decodes the identity block: bytes 0 to 15 become 32 hex digits of uid (10 gives "0a"), then
// major and minor follow as two bytes each, low byte first. Bytes 16 and 17 holding 2 and 1 make
// major 2 + 256 * 1 = 258.
void Device::setProject(const QVariant &newProject)
{
    const QVariantList items = newProject.toList();
    bool valid = newProject.typeId() == QMetaType::QVariantList && items.size() == 20;
    for (int i = 0; valid && i < items.size(); ++i)
        valid = numericByte(items.at(i));
    if (!valid) {
        // A short or foreign value would make a wrong identity: keep the one held.
        qCWarning(lcDiscovery).noquote() << "Device" << m_uid << "ignores a program identity that is"
                                         << "not 20 byte values:" << newProject;
        return;
    }
    QString uid;
    for (int i = 0; i < 16; ++i)
        uid += QStringLiteral("%1").arg(items.at(i).toInt(), 2, 16, QLatin1Char('0'));
    const int major = items.at(16).toInt() + 256 * items.at(17).toInt();
    const int minor = items.at(18).toInt() + 256 * items.at(19).toInt();
    setProject(uid, major, minor);
}

// The same identity again does nothing, so repeated reads cause no new load. A different one is
// stored before loadSolutions runs, since the catalogue keys are built from these fields.
void Device::setProject(const QString &uid, int major, int minor)
{
    if (QStringLiteral("%1-%2-%3").arg(uid).arg(major).arg(minor) == project())
        return;
    m_projectUid = uid;
    m_projectMajor = major;
    m_projectMinor = minor;
    loadSolutions();
    Q_EMIT projectChanged();
}

// An empty uid means the identity was reset, and there is nothing to load. With no data source the
// state stays Loading until the watchdog turns it into ConnectTimeout.
void Device::loadSolutions()
{
    if (m_projectUid.isEmpty())
        return;
    setHmiState(Loading);
    if (!hasDataSource("description load"))
        return;
    LoadFileFuture *future = m_dataSource->loadFile(duiSource(QStringLiteral("/ui.json")));
    whenComplete(future, this, [this, future] {
        QJsonObject loaded;
        if (!future->errorString().isEmpty()) {
            qCWarning(lcDiscovery).noquote() << "loadFile error" << future->errorString();
            // Recognised by the wording of the error, so this text has to follow the loader's
            // message; if they differ, a refused access is handled like any other failed load.
            if (future->errorString().contains(QStringLiteral("Доступ запрещен, требуется")))
                setHmiState(RepairedRequired);
        } else {
            loaded = parseObject(future->data(), "The device's DUI description");
        }
        // Runs after a failed load too, with an empty object of version 0, so that the catalogue
        // can still supply a description.
        chooseSolution(loaded);
    });
}

void Device::chooseSolution(const QJsonObject &loaded)
{
    // A device that has to be paired again stays in that state; going on could load a catalogue
    // description and replace it with Ready.
    if (m_hmiState == RepairedRequired)
        return;

    QJsonObject entry;
    const QMap<QString, QJsonObject> &catalogue = solutionCatalogue();
    // Goes from the exact program to the most general entry and stops at the first hit: uid "ab",
    // major 2, minor 5 tries "ab-2-5", "ab-2-x", then "ab-x-x". Versions play no part in this
    // order.
    for (const QString &key : { project(), QStringLiteral("%1-%2-x").arg(m_projectUid).arg(m_projectMajor),
                                QStringLiteral("%1-x-x").arg(m_projectUid) }) {
        const auto found = catalogue.constFind(key);
        if (found != catalogue.constEnd()) {
            entry = found.value();
            break;
        }
    }

    // The higher version wins and a tie goes to the device's own description. Loaded 3 against
    // catalogue 2 takes the loaded one, a failed load (0) against 2 takes the catalogue's, and 0
    // against 0 leaves no solution.
    const int loadedVersion = versionOf(loaded);
    const int catalogueVersion = versionOf(entry);
    if (loadedVersion > catalogueVersion || (loadedVersion == catalogueVersion && loadedVersion != 0))
        setSolution(loaded);
    else if (loadedVersion < catalogueVersion)
        setSolution(entry);
    else
        setSolution(QJsonObject());

    // Nothing usable, whatever the versions said: the pages show it as such.
    if (m_solution.isEmpty())
        setHmiState(ReadyButEmpty);
    // Also called with an empty solution: it then writes index 1, which loads an empty entry and
    // leaves ReadyButEmpty as it is.
    selectHmiIndex();
}

// A description may let the device choose its entry through the IndexHMI variable in its top-level
// "data". Without that data, that variable or a source, entry 1 is used. While the variable has no
// valid value no index is written, and the start waits for its first signal or the watchdog.
void Device::selectHmiIndex()
{
    const QJsonArray data = m_solution.value(QLatin1String("data")).toArray();
    if (data.isEmpty() || !m_dataSource) {
        writeHmiIndex(1);
        return;
    }
    loadHMIData(data);
    Variable *indexVariable = m_dataSource->variable(IndexHmiName);
    if (!indexVariable) {
        writeHmiIndex(1);
        return;
    }
    connect(indexVariable, &Variable::valueChangeSignal, this,
            qOverload<const QVariant &>(&Device::setHmiIndex), Qt::UniqueConnection);
    // A variable that already has its value may not signal again soon, so the value is used at
    // once.
    if (indexVariable->valid())
        setHmiIndex(indexVariable->value());
}

// Stores the description and no more; its variables, triggers and screens come in through
// writeHmiIndex.
void Device::setSolution(const QJsonObject &solution)
{
    if (m_solution == solution)
        return;
    checkDescription(solution);
    m_solution = solution;
    Q_EMIT solutionChanged();
}

// Takes what QVariant can convert to an int, so the text "2" selects entry 2. Anything else keeps
// the current index.
void Device::setHmiIndex(const QVariant &newIndexHMI)
{
    bool ok = false;
    const int index = newIndexHMI.toInt(&ok);
    if (!ok) {
        qCWarning(lcDiscovery).noquote() << "Device" << m_uid << "ignores the HMI index" << newIndexHMI;
        return;
    }
    writeHmiIndex(index);
}

// Loads the entry only when the index changes. A new solution under the same index would go
// unnoticed, which is why initHMI and setDUIProject write -1 before the index that counts.
void Device::writeHmiIndex(int index)
{
    if (m_hmiIndex == index)
        return;
    // Set before loadHMI, because loadHMITriggers puts the index into the keys of its triggers.
    m_hmiIndex = index;
    if (m_solution.isEmpty()) {
        loadHMI(QJsonObject());
    } else {
        checkEntry(m_solution, index);
        loadHMI(m_solution.value(QLatin1String("hmi")).toObject().value(QString::number(index)).toObject());
        // Ready is reached even if the solution has no entry for this index; the HMI is then
        // loaded from an empty object.
        setHmiState(Ready);
    }
    Q_EMIT hmiIndexChanged();
}

// Variables go in first, so that setHmiPreview can see which of them already have values. An empty
// object clears the resources, the initial screen and the preview, but removes no variables or
// triggers: initHMI clears the source, and setDUIProject releases the triggers.
void Device::loadHMI(const QJsonObject &object)
{
    const QJsonObject ui = object.value(QLatin1String("ui")).toObject();
    loadHMIData(object.value(QLatin1String("data")).toArray());
    setHmiResource(ui.value(QLatin1String("resources")).toObject());
    loadHMITriggers(ui.value(QLatin1String("triggers")).toObject());
    setHmiInitialScreenId(ui.value(QLatin1String("initial")).toString());
    setHmiPreview(ui.value(QLatin1String("preview")).toObject());
}

// Completes each variable definition with this device's connection before handing them all to the
// source in one call, as a description does not know which device it will run on.
void Device::loadHMIData(const QJsonArray &data)
{
    if (data.isEmpty() || !hasDataSource("HMI variables load"))
        return;
    const QJsonObject keys = connectionKeys("transportPassword");
    QVariantList completed;
    for (const QJsonValue &value : data) {
        QJsonObject definition = value.toObject();
        QJsonObject source = definition.value(QLatin1String("source")).toObject();
        QJsonObject modbus = source.value(QLatin1String("modbus")).toObject();
        // Keys of the connection replace those of the same name in the description; its other
        // modbus members stay. The objects are copies, so each is put back into its parent below,
        // from the inside out.
        for (auto it = keys.constBegin(); it != keys.constEnd(); ++it)
            modbus.insert(it.key(), it.value());
        source.insert(QStringLiteral("modbus"), modbus);
        source.insert(QStringLiteral("constructorfile"), QJsonObject{ { QStringLiteral("path"), QString() } });
        definition.insert(QStringLiteral("source"), source);
        completed.append(definition.toVariantMap());
    }
    if (!m_dataSource->appendFromObj({ { QStringLiteral("data"), completed } }))
        qCWarning(lcDiscovery).noquote() << "Device" << m_uid << "could not load the HMI variables"
                                         << "of its DUI description";
}

void Device::loadHMITriggers(const QJsonObject &triggers)
{
    for (auto it = triggers.constBegin(); it != triggers.constEnd(); ++it) {
        const QString expression = it.value().toObject().value(QLatin1String("expression")).toString();
        auto *trigger = new HmiTrigger(expression, this, it.key());
        // The project and index in the key keep equal ids from different entries apart, and
        // hmiTrigger builds the same key to find them. Keep the two formats alike.
        m_triggers.insert(QStringLiteral("%1/%2/%3").arg(project()).arg(m_hmiIndex).arg(it.key()), trigger);
    }
}

void Device::setHmiInitialScreenId(const QString &id)
{
    if (m_hmiInitialScreenId == id)
        return;
    m_hmiInitialScreenId = id;
    Q_EMIT hmiInitialScreenIdChanged();
}

void Device::setHmiResource(const QJsonObject &resource)
{
    if (m_hmiResource == resource)
        return;
    m_hmiResource = resource;
    Q_EMIT hmiResourceChanged();
}

void Device::setDUIProject(const QByteArray &newDui)
{
    // The triggers of the description before follow variables and run on every change of
    // them; a new description starts without them.
    for (HmiTrigger *trigger : std::as_const(m_triggers))
        trigger->release();
    m_triggers.clear();

    // The description comes from the pages, not from a device program: no solution load.
    const QString previousProject = project();
    m_projectUid.clear();
    m_projectMajor = 0;
    m_projectMinor = 0;
    if (project() != previousProject)
        Q_EMIT projectChanged();
    // Clearing the solution and writing -1 first makes the -2 below a real change. Without it a
    // second description given right after the first would find -2 already set and would not be
    // loaded.
    setSolution(QJsonObject());
    writeHmiIndex(-1);
    setDuiFile(newDui);
    setSolution(parseObject(newDui, "The DUI description given"));
    writeHmiIndex(-2);
    // Text that is no description leaves no HMI to show; the pages say so.
    if (m_solution.isEmpty())
        setHmiState(ReadyButEmpty);
}

// Walks the meta-object, so a property added to the class shows up here under its own name with no
// change to this code.
QJsonObject Device::toJsonObject() const
{
    QJsonObject object;
    const QMetaObject *meta = metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.isReadable() || qstrcmp(property.name(), "objectName") == 0)
            continue;
        const QVariant value = property.read(this);
        QJsonValue json;
        // Enums are written as numbers, so renumbering one changes this output.
        if (property.isEnumType())
            json = value.toInt();
        else if (value.typeId() == QMetaType::QByteArray)
            json = QString::fromUtf8(value.toByteArray());
        else if (property.metaType().flags() & QMetaType::PointerToQObject)
            json = QJsonValue::Null; // a data source has no JSON form
        else
            json = QJsonValue::fromVariant(value);
        object.insert(QString::fromLatin1(property.name()), json);
    }
    // Written last, so it would replace a property called "type".
    object.insert(QStringLiteral("type"), QStringLiteral("device"));
    return object;
}

// --- HMI state, screens, waiting values and triggers

void Device::setHmiState(HMIState newHmiState)
{
    // These states stop the watchdog even when the state is not new, since the comparison below
    // returns before its own stop.
    switch (newHmiState) {
    case InitializationRequired:
    case RepairedRequired:
    case Ready:
    case ReadyButEmpty:
        m_watchdog->stop();
        break;
    default:
        break;
    }
    if (m_hmiState == newHmiState)
        return;
    m_hmiState = newHmiState;
    // A change of state ends the old step's time limit, and only Connecting and Loading start
    // another. Setting Loading while already Loading returns above and does not extend the time.
    m_watchdog->stop();
    if (newHmiState == Connecting)
        m_watchdog->start(m_watchdogIntervals.connecting);
    else if (newHmiState == Loading)
        m_watchdog->start(m_watchdogIntervals.loading);
    Q_EMIT hmiStateChanged();
    Q_EMIT onlineChanged();
}

// An unknown screen gives an empty object, as does a wrong type anywhere on the path. The screen's
// waiting values replace those of the screen opened before.
QJsonObject Device::openHMIScreen(const QString &screenId)
{
    const QJsonObject screen = m_solution.value(QLatin1String("hmi"))
                                       .toObject()
                                       .value(QString::number(m_hmiIndex))
                                       .toObject()
                                       .value(QLatin1String("ui"))
                                       .toObject()
                                       .value(QLatin1String("screens"))
                                       .toObject()
                                       .value(screenId)
                                       .toObject();
    setHmiScreenWaitingValues(
            screen.value(QLatin1String("load")).toObject().value(QLatin1String("waitingValues")).toArray());
    return screen;
}

// Keeps the names whose variable is missing or has no valid value yet; with no data source that is
// every non-empty name. The names are kept as strings, which recheckWaitingValues relies on when
// it searches for a variable id.
QJsonArray Device::stillWaiting(const QJsonArray &names) const
{
    QJsonArray kept;
    for (const QJsonValue &element : names) {
        const QString name = element.toVariant().toString();
        if (name.isEmpty())
            continue;
        const Variable *variable = m_dataSource ? m_dataSource->variable(name) : nullptr;
        if (!variable || !variable->valid())
            kept.append(name);
    }
    return kept;
}

void Device::setHmiScreenWaitingValues(const QJsonArray &newHmiScreenWaitingValues)
{
    // Filtered into a new array before the member is touched, because recheckWaitingValues passes
    // the member itself as the argument.
    const QJsonArray kept = stillWaiting(newHmiScreenWaitingValues);
    if (kept == m_hmiScreenWaitingValues)
        return;
    m_hmiScreenWaitingValues = kept;
    Q_EMIT hmiScreenWaitingValuesChanged();
}

void Device::setHmiPreviewWaitingValues(const QJsonArray &newHmiPreviewWaitingValues)
{
    const QJsonArray kept = stillWaiting(newHmiPreviewWaitingValues);
    if (kept == m_hmiPreviewWaitingValues)
        return;
    m_hmiPreviewWaitingValues = kept;
    Q_EMIT hmiPreviewWaitingValuesChanged();
}

void Device::setHmiPreview(const QJsonObject &newHmiPreview)
{
    if (m_hmiPreview == newHmiPreview)
        return;
    m_hmiPreview = newHmiPreview;
    QJsonArray names;
    for (const QJsonValue &control : newHmiPreview.value(QLatin1String("content")).toArray()) {
        const QString name = control.toObject()
                                     .value(QLatin1String("properties"))
                                     .toObject()
                                     .value(QLatin1String("variable"))
                                     .toString();
        if (!name.isEmpty())
            names.append(name);
    }
    // Set before hmiPreviewChanged, so that a page reacting to the new preview already finds the
    // values it has to wait for.
    setHmiPreviewWaitingValues(names);
    Q_EMIT hmiPreviewChanged();
}

// Runs on each data change of the source, so the lists are filtered again only if they hold this
// variable. Names only leave here: a variable that loses its value later is not put back.
void Device::recheckWaitingValues(const QString &varId)
{
    if (m_hmiPreviewWaitingValues.contains(varId))
        setHmiPreviewWaitingValues(m_hmiPreviewWaitingValues);
    if (m_hmiScreenWaitingValues.contains(varId))
        setHmiScreenWaitingValues(m_hmiScreenWaitingValues);
}

void Device::onHeartbeat(const QString &connectionUid, bool viable, const QString &connectionType)
{
    if (connectionUid != m_uid) {
        qCWarning(lcDiscovery).noquote() << "Device::onHeartbeat not equals uids" << connectionUid << m_uid;
        return;
    }
    setConnectionType(connectionType);
    // Relies on the declared order of HMIState: a lost connection restarts the HMI from any state
    // after Connecting, and a state added there joins them. ConnectTimeout is shown until the
    // identity is read again, with no watchdog running.
    if (!viable && m_hmiState > Connecting)
        initHMI(true, ConnectTimeout);
}

// The trigger belongs to the device but is not entered in m_triggers, so hmiTrigger does not find
// it and setDUIProject does not release it. Having a parent, it is not collected by the script
// engine.
HmiTrigger *Device::createHmiTrigger(const QString &expression)
{
    return new HmiTrigger(expression, this);
}

QJSValue Device::runScript(const QJSValue &script, const QString &what)
{
    if (!script.isCallable())
        return QJSValue();
    ScriptGuard *guard = ScriptGuard::of(qjsEngine(this));
    // With no guard for the engine the script is called directly, and an exception it throws comes
    // back as the returned value.
    if (!guard)
        return script.call();
    return guard->call(script, {}, what);
}

Variable *Device::hmiVariable(const QString &id) const
{
    return m_dataSource ? m_dataSource->variable(id) : nullptr;
}

bool Device::writeHmiVariable(const QString &name, const QVariant &value, const QString &caption)
{
    return m_hmiWrites->write(name, value, caption);
}

// Accepts a list of names or a single one: ["a", "b"] selects both, "a" selects just that, and
// null or undefined gives an empty selection.
void Device::sendHmiVariables(const QVariant &names, const QString &caption)
{
    QVariant list = names;
    // An array from a script can arrive wrapped in a QJSValue, which has to be unpacked before the
    // list types below are recognised.
    if (list.metaType() == QMetaType::fromType<QJSValue>())
        list = list.value<QJSValue>().toVariant();
    QStringList selected;
    if (list.metaType().id() == QMetaType::QVariantList || list.metaType().id() == QMetaType::QStringList)
        selected = list.toStringList();
    else if (list.isValid() && !list.isNull())
        selected = { list.toString() };
    m_hmiWrites->send(selected, caption);
}

void Device::clearDataSourceAfterWrites()
{
    m_hmiWrites->clearSourceAfterWrites();
}

// Finds triggers of the current project and index only. After setDUIProject the key for "alarm" is
// "-0-0/-2/alarm"; an id that is not there gives null.
HmiTrigger *Device::hmiTrigger(const QString &id) const
{
    return m_triggers.value(QStringLiteral("%1/%2/%3").arg(project()).arg(m_hmiIndex).arg(id));
}
