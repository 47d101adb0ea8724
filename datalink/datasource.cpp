/*
 * Keeps the variables of a data description, makes the transports their sources name, and routes
 * synchronisation, file and command requests to those transports. A description is checked as a
 * whole, then its variables are made and sorted, and last their values are announced. Requests
 * find transports by id and variables by group or name; an absent argument stands for all of them.
 * Objects leave the containers before deleteLater, so a lookup no longer finds one that is about
 * to go.
 */
#include "datasource.h"

#include "constructorfiletransport.h"
#include "datalinklogging.h"
#include "filetransport.h"
#include "modbustransport.h"

#include <QCryptographicHash>
#include <QJSValue>
#include <QJsonArray>
#include <QScopedValueRollback>
#include <QSet>
#include <algorithm>

namespace {
template<typename T>
DataSource::TransportFactory factoryOf()
{
    return [](DataSource *source) -> Transport * { return new T(source); };
}

// One slot for the whole process, empty until setDuiTransportFactory fills it. As a local static
// it is constructed at first use, so it is ready even for a caller that runs during static
// initialisation.
DataSource::TransportFactory &duiFactory()
{
    static DataSource::TransportFactory factory;
    return factory;
}

// The transports a data source can make, by the name its variables' sources use. Each
// device link adds its maker here ("modbus", "dui").
QMap<QString, DataSource::TransportFactory> builtInFactories()
{
    // The "dui" entry reads its maker when called, so one registered after a source was
    // constructed still counts for it. Without a maker it returns null, and ensureTransports then
    // adds no transport.
    return {
        { QStringLiteral("dui"),
          [](DataSource *source) { return duiFactory() ? duiFactory()(source) : nullptr; } },
        { QStringLiteral("file"), factoryOf<FileTransport>() },
        { QStringLiteral("constructorfile"), factoryOf<ConstructorFileTransport>() },
        { QStringLiteral("modbus"), factoryOf<ModbusTransport>() },
    };
}

// A list of the pages, a string list or a single value taken as a list of one. False when
// the argument is absent (null or undefined), which the callers take as "all".
bool toList(const QVariant &argument, QVariantList *list)
{
    // A script value is unwrapped first: an array becomes a variant list and undefined an invalid
    // variant, the forms that the tests below recognise.
    QVariant v = argument;
    if (v.metaType() == QMetaType::fromType<QJSValue>())
        v = v.value<QJSValue>().toVariant();
    // An empty list is not absent: it returns true and selects nothing. Only here does the
    // function return false, and *list then stays untouched.
    if (!v.isValid() || v.metaType().id() == QMetaType::Nullptr)
        return false;
    switch (v.metaType().id()) {
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        *list = v.toList();
        break;
    default:
        *list = { v };
    }
    return true;
}

void warnNoTransport(const QString &id)
{
    qCWarning(lcDataLink).noquote() << "Visitor with name " + id + "doesn't exist";
}

void refuseDescription(int index, const QString &reason)
{
    qCWarning(lcDataLink).noquote()
            << QStringLiteral("Data description refused: element %1: %2").arg(index).arg(reason);
}

// An entry that joins although something is wrong with it.
void warnDescription(int index, const QString &name, const QString &what)
{
    qCWarning(lcDataLink).noquote()
            << QStringLiteral("Data description: element %1 \"%2\": %3").arg(index).arg(name, what);
}
} // namespace

// Each source has its own copy of the table, so setTransportFactory affects this source alone,
// while the "dui" maker is shared by all.
DataSource::DataSource(QObject *parent) : QObject(parent), m_factories(builtInFactories()) { }

QVariantMap DataSource::vars() const
{
    // The map is keyed by name: of two variables with the same name it keeps the later in list
    // order, whereas variable() returns the earlier and varList() holds both.
    QVariantMap map;
    for (Variable *variable : m_variables)
        map.insert(variable->objectName(), QVariant::fromValue<QObject *>(variable));
    return map;
}

QVariantList DataSource::varList() const
{
    QVariantList list;
    list.reserve(m_variables.size());
    for (Variable *variable : m_variables)
        list.append(QVariant::fromValue<QObject *>(variable));
    return list;
}

void DataSource::setIsSuspend(bool suspended)
{
    if (m_isSuspend == suspended)
        return;
    m_isSuspend = suspended;
    Q_EMIT suspendChanged();
}

void DataSource::announceEnd(Transport *transport, bool ok)
{
    // For a transport no longer in the map, as after clear(), key() gives an empty string, and the
    // end is announced without an id.
    announceEnd(m_transports.key(transport), ok);
}

void DataSource::announceEnd(const QString &sourceId, bool ok)
{
    // An end handler may start another exchange that ends within it.
    const QScopedValueRollback<QString> ending(m_endingTransport, sourceId);
    // The signal carries only the result; m_endingTransport tells a handler whose end it is. If
    // "modbus" ends inside a handler for "file", the rollback puts "file" back for the handlers
    // still to run. A queued handler would run too late to find the id.
    Q_EMIT syncEnd(ok);
}

void DataSource::setDuiTransportFactory(const TransportFactory &factory)
{
    // Sources that already exist use the new maker too, but a "dui" transport already made stays
    // as it is.
    duiFactory() = factory;
}

void DataSource::setTransportFactory(const QString &name, const TransportFactory &factory)
{
    // An empty factory takes the name out of the table. Names must be in lower case, because
    // ensureTransports lowers the source key before it looks here. Transports already made are not
    // touched.
    if (factory)
        m_factories.insert(name, factory);
    else
        m_factories.remove(name);
}

Variable *DataSource::variable(const QString &name) const
{
    for (Variable *variable : m_variables) {
        if (variable->objectName() == name)
            return variable;
    }
    return nullptr;
}

void DataSource::clear()
{
    // Working on a copy lets the map be emptied first, so code that runs during syncStop cannot
    // look up a transport that is about to be deleted.
    const auto transports = m_transports;
    m_transports.clear();
    for (Transport *transport : transports) {
        transport->syncStop();
        // Deletion waits for the event loop, since clear() may have been called from a handler of
        // this very transport.
        transport->deleteLater();
    }
    for (const QString &id : transports.keys())
        Q_EMIT syncStopped(id);
    const auto variables = m_variables;
    m_variables.clear();
    for (Variable *variable : variables) {
        // Gone from the list at once, so no late signal of it may reach the pages.
        disconnect(variable, nullptr, this, nullptr);
        variable->deleteLater();
    }
}

bool DataSource::appendFromObj(const QVariantMap &obj)
{
    // True means the description was accepted, even if nothing was added because the source
    // already held each name.
    const QJsonArray data = QJsonObject::fromVariantMap(obj).value(QLatin1String("data")).toArray();
    if (data.isEmpty()) {
        qCWarning(lcDataLink) << "Data description refused: \"data\" is missing or empty";
        return false;
    }

    // Everything is checked before anything is made, so that a refused description
    // leaves no variable, transport or signal behind.
    QList<QJsonObject> accepted;
    // Names accepted in this call, kept only to warn about repeats. If the source holds "a" and
    // the data lists a, b, b, then "a" is skipped and both "b" entries join.
    QSet<QString> names;
    for (int i = 0; i < data.size(); ++i) {
        // An element that is not an object turns into an empty one, so both cases end in the same
        // refusal.
        const QJsonObject description = data.at(i).toObject();
        if (description.isEmpty()) {
            refuseDescription(i, QStringLiteral("not a non-empty object"));
            return false;
        }
        const QString name = description.value(QLatin1String("name")).toString();
        if (name.isEmpty()) {
            refuseDescription(i, QStringLiteral("\"name\" is missing or empty"));
            return false;
        }
        // The first definition of a name wins over later calls.
        if (variable(name))
            continue;
        // Entries skipped above never get here, so a mistake in one whose name is already held
        // does not refuse the description.
        const QString error = Variable::descriptionError(description);
        if (!error.isEmpty()) {
            refuseDescription(i, QStringLiteral("\"%1\": %2").arg(name, error));
            return false;
        }
        // One faulty entry must not empty a whole parameter table: it joins, and says so.
        if (names.contains(name))
            warnDescription(i, name, QStringLiteral("the name is given twice in one description; both join"));
        const QString type =
                Variable::normalizedTypeName(description.value(QLatin1String("type")).toString());
        if (Variable::typeId(type) == QMetaType::UnknownType)
            warnDescription(i, name, QStringLiteral("unknown type \"%1\"; the variable never holds a value").arg(type));
        names.insert(name);
        accepted.append(description);
    }

    // Runs parallel to accepted, index for index. The announcements below depend on that, as
    // m_variables is reordered by the sort.
    QList<Variable *> created;
    for (const QJsonObject &description : std::as_const(accepted)) {
        auto *variable = new Variable(this);
        variable->describe(description);
        // Naming this as the receiver is what lets clear() cut the connection with a disconnect by
        // receiver.
        connect(variable, &Variable::valueChange, this, [this, variable] {
            Q_EMIT dataChanged(variable->objectName(), variable->value());
        });
        if (description.contains(QLatin1String("value")))
            variable->setValue(description.value(QLatin1String("value")).toVariant());
        // The variable is not in the list yet, so a transport made here does not find it during
        // setDataSource.
        ensureTransports(variable);
        m_variables.append(variable);
        created.append(variable);
    }
    sortVariables();

    // Announced once the source holds all of them, so that handlers find their neighbours.
    for (int i = 0; i < created.size(); ++i) {
        // The signal carries the value as the description wrote it, while the dataChanged that
        // follows from it carries the value the variable holds.
        if (accepted.at(i).contains(QLatin1String("value")))
            Q_EMIT created.at(i)->valueChange(accepted.at(i).value(QLatin1String("value")).toVariant());
    }
    return true;
}

bool DataSource::loadFromObj(const QVariantMap &obj)
{
    // The old content goes before the new description is checked, so after a refusal the source is
    // empty.
    clear();
    return appendFromObj(obj);
}

void DataSource::removeFromObj(const QVariantMap &obj)
{
    const QVariantList data = obj.value(QStringLiteral("data")).toList();
    for (const QVariant &element : data) {
        const QString name = element.toMap().value(QStringLiteral("name")).toString();
        // Each element removes one variable, the first of that name; two variables with the same
        // name need two elements. Transports stay, even if no remaining variable uses them.
        Variable *found = name.isEmpty() ? nullptr : variable(name);
        if (!found)
            continue;
        m_variables.removeOne(found);
        // Cuts the variable off from every receiver, whereas clear() cuts only its connections to
        // this source.
        found->disconnect();
        found->deleteLater();
    }
}

QString DataSource::calcHash(const QVariant &groupOrVarNames) const
{
    QString text;
    // Values are joined in the order of the selection, so the digest depends on it: with values 1
    // and 2, asking for the first and then the second hashes "12", the reverse "21". The lookup
    // cannot fail, as the names were just taken from m_variables.
    for (const QString &name : selectNames(groupOrVarNames, false))
        text += variable(name)->value().toString();
    const QString digest = QString::fromLatin1(
            QCryptographicHash::hash(text.toLocal8Bit(), QCryptographicHash::Md5).toHex());
    qCDebug(lcDataLink).noquote() << "DataSource::calcHash" << digest;
    return digest;
}

QString DataSource::refusal(const QVariant &groupOrVarNames) const
{
    // Selects exactly as sync does, so asking with the same argument covers the variables that
    // sync would take. The first refusal found is returned, and an empty string means there is
    // none.
    for (const QString &name : selectNames(groupOrVarNames, true)) {
        const QString why = variable(name)->refusal();
        if (!why.isEmpty())
            return name + QStringLiteral(": ") + why;
    }
    return QString();
}

bool DataSource::sync(const QString &direction, const QVariant &sourceIds,
                      const QVariant &groupOrVarNames)
{
    // Only the exact word "to" writes to the device; any other direction reads.
    const bool toDevice = direction == QLatin1String("to");
    const QStringList ids = transportIds(sourceIds);
    const QStringList names = selectNames(groupOrVarNames, true);
    // Whoever waits for the end must not wait for ever: no transport, no synchronisation.
    if (ids.isEmpty()) {
        qCWarning(lcDataLink) << "No transport to synchronise";
        announceEnd(QString(), false);
        return false;
    }
    bool all = true;
    for (const QString &id : ids) {
        // Looked up each time: a modal file dialog lets the pages change the source meanwhile.
        if (Transport *transport = m_transports.value(id)) {
            transport->sync(names, toDevice);
        } else {
            warnNoTransport(id);
            all = false;
            announceEnd(id, false);
        }
    }
    // Tells only whether each id had a transport; how an exchange went comes with syncEnd. For
    // "file" and an unknown id, "file" is still synchronised, the unknown one is announced as
    // failed, and the result is false.
    return all;
}

bool DataSource::syncTo(const QVariant &sourceIds, const QVariant &groupOrVarNames)
{
    return sync(QStringLiteral("to"), sourceIds, groupOrVarNames);
}

bool DataSource::syncFrom(const QVariant &sourceIds, const QVariant &groupOrVarNames)
{
    return sync(QStringLiteral("from"), sourceIds, groupOrVarNames);
}

void DataSource::syncStop(const QVariant &sourceIds)
{
    const QStringList ids = transportIds(sourceIds);
    QStringList stopped;
    for (const QString &id : ids) {
        if (Transport *transport = m_transports.value(id)) {
            transport->syncStop();
            stopped.append(id);
        } else {
            warnNoTransport(id);
        }
    }
    // Once all are stopped, so that a handler finds none of them still running.
    for (const QString &id : std::as_const(stopped))
        Q_EMIT syncStopped(id);
}

void DataSource::suspend()
{
    // The flag comes first so that handlers of syncStopped already find the source suspended.
    // Running exchanges are then stopped before the transports are suspended.
    setIsSuspend(true);
    syncStop();
    for (Transport *transport : std::as_const(m_transports))
        transport->suspend();
}

void DataSource::resume()
{
    setIsSuspend(false);
    for (Transport *transport : std::as_const(m_transports))
        transport->resume();
}

QStringList DataSource::polledNames(const QString &sourceId) const
{
    Transport *transport = m_transports.value(sourceId);
    return transport ? transport->polledNames() : QStringList();
}

int DataSource::endLimit(const QVariant &sourceIds) const
{
    // The slowest transport decides: limits of 3000 and 8000 give 8000. Unknown ids are passed
    // over, and if nothing positive is found the default applies.
    int limit = 0;
    for (const QString &id : transportIds(sourceIds)) {
        if (Transport *transport = m_transports.value(id))
            limit = qMax(limit, transport->endLimit());
    }
    return limit > 0 ? limit : Transport::DefaultEndLimit;
}

void DataSource::endOverdue(const QVariant &sourceIds, int limitMs)
{
    QVariantList named;
    const bool some = toList(sourceIds, &named);
    const QStringList ids = transportIds(sourceIds);
    // Rounds up to whole seconds, so 1500 ms reads as 2 and 1000 ms as 1; a negative limit counts
    // as 0.
    const QString text = tr("Обмен с устройством не завершился за %1 с").arg((qMax(0, limitMs) + 999) / 1000);
    for (const QString &id : ids) {
        qCWarning(lcDataLink).noquote() << "Synchronisation of" << id << "did not end within" << limitMs
                                        << "ms; it is stopped";
        if (Transport *transport = m_transports.value(id)) {
            transport->syncStop();
            // Set after syncStop, so that this text stands whatever stopping does to the error
            // string.
            transport->setErrorString(text);
        }
    }
    // When all transports were meant, the waiting side gets one end without an id. When ids were
    // given, each gets its own end, including those without a transport.
    if (!some) {
        announceEnd(QString(), false);
        return;
    }
    for (const QString &id : ids)
        announceEnd(id, false);
}

QVariantList DataSource::writeReport(const QString &sourceId) const
{
    const Transport *transport = m_transports.value(sourceId);
    return transport ? transport->writeReport() : QVariantList();
}

QVariant DataSource::getTransport(const QString &sourceId) const
{
    Transport *transport = m_transports.value(sourceId);
    return transport ? QVariant::fromValue<QObject *>(transport) : QVariant();
}

LoadFileFuture *DataSource::loadFile(const QVariantMap &source)
{
    // The source is the parent, so a future nobody deletes goes with it. If the request is
    // refused, the future comes back already complete and its signal has passed, so the caller
    // must check complite before waiting.
    auto *future = new LoadFileFuture(this);
    if (Transport *transport = requestTransport(source, future, "loadFile"))
        transport->loadFile(QJsonObject::fromVariantMap(source), future);
    return future;
}

UploadFileFuture *DataSource::uploadFile(const QVariantMap &source, const QByteArray &data)
{
    auto *future = new UploadFileFuture(this);
    if (Transport *transport = requestTransport(source, future, "uploadFile"))
        transport->uploadFile(QJsonObject::fromVariantMap(source), data, future);
    return future;
}

CommandsBatchFuture *DataSource::commandsBatch(const QVariantMap &source, const QVariantList &batch)
{
    auto *future = new CommandsBatchFuture(this);
    if (Transport *transport = requestTransport(source, future, "commandsBatch"))
        transport->commandsBatch(QJsonObject::fromVariantMap(source), QJsonArray::fromVariantList(batch),
                                 future);
    return future;
}

QStringList DataSource::transportIds(const QVariant &sourceIds) const
{
    QVariantList list;
    if (!toList(sourceIds, &list))
        return m_transports.keys();
    // Ids are taken as given, neither checked nor lowered, while transports are stored under
    // lower-case names: "File" does not find "file".
    QStringList ids;
    for (const QVariant &id : std::as_const(list))
        ids.append(id.toString());
    return ids;
}

QStringList DataSource::selectNames(const QVariant &groupOrVarNames, bool textOnly) const
{
    QStringList names;
    QVariantList list;
    if (!toList(groupOrVarNames, &list)) {
        for (Variable *variable : m_variables)
            names.append(variable->objectName());
        return names;
    }
    // A variable is taken once for every element that matches it.
    for (const QVariant &element : std::as_const(list)) {
        // With textOnly a number in the list is ignored; without it, 5 is matched as the text "5".
        if (textOnly && element.metaType().id() != QMetaType::QString)
            continue;
        const QString text = element.toString();
        for (Variable *variable : m_variables) {
            // A variable "p1" in group "g" appears twice for the list "g", "p1".
            if (variable->group() == text || variable->objectName() == text)
                names.append(variable->objectName());
        }
    }
    return names;
}

Transport *DataSource::requestTransport(const QVariantMap &source, CompletionFuture *future,
                                        const char *request) const
{
    Transport *transport = nullptr;
    if (source.isEmpty())
        future->setErrorString(tr("Неверно заданы параметры"));
    else if (!(transport = m_transports.value(source.firstKey())))
        future->setErrorString(tr("Нет активного транспорта"));
    if (!transport) {
        // Comes after the error text, because complited is emitted within this call.
        future->setComplete();
        qCWarning(lcDataLink).noquote()
                << QStringLiteral("DATA %1 failed").arg(QLatin1String(request)) << future->errorString();
    }
    return transport;
}

void DataSource::ensureTransports(const Variable *variable)
{
    const QVariantMap source = variable->property("source").toMap();
    for (auto it = source.constBegin(); it != source.constEnd(); ++it) {
        const QString name = it.key().toLower();
        // Variables that name the same source share one transport.
        if (m_transports.contains(name))
            continue;
        const TransportFactory factory = m_factories.value(name);
        // A name without a maker is passed over silently; the variable still joins, but no
        // transport serves that source.
        if (!factory)
            continue;
        Transport *transport = factory(this);
        if (!transport)
            continue;
        transport->setDataSource(this);
        m_transports.insert(name, transport);
    }
}

void DataSource::sortVariables()
{
    // Groups compare case-sensitively, so "B" comes before "a", while names ignore case. The
    // stable sort keeps names that compare equal in their earlier order, which the list and the
    // hash over all variables depend on.
    std::stable_sort(m_variables.begin(), m_variables.end(), [](Variable *a, Variable *b) {
        const QString groupA = a->group();
        const QString groupB = b->group();
        if (groupA != groupB)
            return groupA < groupB;
        return a->objectName().compare(b->objectName(), Qt::CaseInsensitive) < 0;
    });
}
