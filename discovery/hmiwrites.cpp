#include "hmiwrites.h"

#include "datasource.h"
#include "discoverylogging.h"
#include "modbustransport.h"
#include "variable.h"

#include <utility>

namespace {
const QString ModbusLink = QStringLiteral("modbus");
} // namespace

HmiWrites::HmiWrites(QObject *parent) : QObject(parent)
{
    m_retry.setSingleShot(true);
    m_retry.setInterval(DefaultRetryMs);
    connect(&m_retry, &QTimer::timeout, this, &HmiWrites::askReadBack);
    m_patience.setSingleShot(true);
    connect(&m_patience, &QTimer::timeout, this, &HmiWrites::giveUp);
}

void HmiWrites::setDataSource(DataSource *source)
{
    if (m_source == source)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    // The ends of writes on the source before no longer reach here.
    m_entries.clear();
    m_retry.stop();
    m_patience.stop();
    m_clearing = false;
    settle(-m_inFlight);
    m_source = source;
    if (!source)
        return;
    connect(source, &DataSource::dataChanged, this, &HmiWrites::dataChanged);
    connect(source, &DataSource::writeFailed, this, &HmiWrites::writeFailed);
    connect(source, &DataSource::syncEnd, this, &HmiWrites::syncEnded);
    connect(source, &DataSource::syncStopped, this, &HmiWrites::syncStopped);
}

HmiWrites::Entry *HmiWrites::entryFor(const QString &name, Variable *variable)
{
    Entry &entry = m_entries[name];
    if (entry.variable != variable) {
        // Another variable of the name (a new description): nothing of the old one counts.
        settle(-entry.inFlight);
        entry = Entry();
        entry.variable = variable;
    }
    return &entry;
}

bool HmiWrites::write(const QString &name, const QVariant &value, const QString &caption)
{
    Variable *variable = m_source ? m_source->variable(name) : nullptr;
    if (!variable)
        return false;
    // Sent, the variable would carry its old value: the user is told, and nothing goes out.
    const QString refusal = variable->refusalOf(value);
    if (!refusal.isEmpty()) {
        qCWarning(lcDiscovery).noquote() << "Not written:" << name << refusal;
        Q_EMIT failed(name, caption, refusal);
        return false;
    }
    Entry *entry = entryFor(name, variable);
    // Until the device reports, the value it holds is the variable's own.
    if (!entry->hasReported && entry->inFlight == 0 && variable->valid()) {
        entry->reported = variable->value();
        entry->hasReported = true;
    }
    entry->caption = caption;
    variable->setValue(value);
    sendNames({ name }, true);
    return true;
}

void HmiWrites::send(const QStringList &names, const QString &caption)
{
    QStringList known;
    for (const QString &name : names) {
        Variable *variable = m_source ? m_source->variable(name) : nullptr;
        if (!variable || known.contains(name))
            continue;
        entryFor(name, variable)->caption = caption;
        known.append(name);
    }
    sendNames(known, false);
}

void HmiWrites::sendNames(const QStringList &names, bool setHere)
{
    if (!m_source)
        return;
    const QPointer<HmiWrites> guard(this);
    QStringList sent;
    for (const QString &name : names) {
        Entry &entry = m_entries[name];
        entry.sent = entry.variable->value();
        // What the link cannot send ends here and now: nothing else would end it.
        const QString refusal = m_source->transport(ModbusLink) ? ModbusTransport::writeRefusal(entry.variable)
                                                                : tr("нет связи с устройством по Modbus");
        if (!refusal.isEmpty()) {
            refuseUnsendable(name, refusal, setHere);
            if (!guard || !m_source)
                return;
            continue;
        }
        ++entry.inFlight;
        entry.sentAtEnd = m_ends;
        // The write answers for the variable now.
        entry.owed = false;
        entry.asked = false;
        sent.append(name);
    }
    if (sent.isEmpty())
        return;
    settle(int(sent.size()));
    m_source->syncTo(ModbusLink, sent);
}

void HmiWrites::dataChanged(const QString &name, const QVariant &value)
{
    const auto it = m_entries.find(name);
    if (it == m_entries.end())
        return;
    Entry &entry = *it;
    if (entry.variable.isNull() || m_source->variable(name) != entry.variable) {
        settle(-entry.inFlight);
        m_entries.erase(it);
        return;
    }
    entry.reported = value;
    entry.hasReported = true;
    // The device reported a value: what a read back would have brought.
    entry.owed = false;
    entry.asked = false;
    // The end of a write: the device holds what was sent.
    if (entry.inFlight > 0 && value == entry.sent) {
        --entry.inFlight;
        settle(-1);
    }
}

void HmiWrites::writeFailed(const QString &name, const QString &errorText, bool unconfirmed)
{
    const auto it = m_entries.find(name);
    // Written by others (the description's scripts, the host), who hear of it themselves.
    if (it == m_entries.end() || it->inFlight == 0)
        return;
    --it->inFlight;
    endInFailure(name, *it, errorText, 1, unconfirmed);
}

void HmiWrites::refuseUnsendable(const QString &name, const QString &refusal, bool setHere)
{
    qCWarning(lcDiscovery).noquote() << "Not sent:" << name << refusal;
    const QPointer<HmiWrites> guard(this);
    Q_EMIT failed(name, m_entries[name].caption, refusal, false);
    if (!guard || !m_source)
        return;
    const auto it = m_entries.find(name);
    if (it == m_entries.end() || it->inFlight > 0 || !it->variable || m_source->variable(name) != it->variable)
        return; // a write of it on its way decides what it shows
    if (it->hasReported && it->variable->value() == it->sent)
        it->variable->setValue(it->reported);
    else if (setHere)
        it->variable->setValid(false); // it showed no value of the device's before
}

void HmiWrites::endInFailure(const QString &name, Entry &entry, const QString &errorText, int ended,
                             bool unconfirmed)
{
    qCWarning(lcDiscovery).noquote() << (unconfirmed ? "The device did not confirm" : "The device did not take")
                                     << name
                                     << (entry.caption.isEmpty() ? QString() : QLatin1Char('(') + entry.caption + QLatin1Char(')'))
                                     << errorText;
    // Told before the variable changes and before the count falls: a handler still sees
    // the value that failed, and a count of none means every failure has been told.
    const QPointer<HmiWrites> guard(this);
    Q_EMIT failed(name, entry.caption, errorText, unconfirmed);
    if (!guard)
        return;
    settle(-ended);
    const auto it = m_entries.find(name);
    if (it == m_entries.end() || it->inFlight > 0)
        return; // a later write of it is on its way, and its end decides
    Variable *variable = it->variable;
    if (!variable || !m_source || m_source->variable(name) != variable)
        return;
    // What the device held, as far as known, and not for sure until it is read again.
    if (it->hasReported && variable->value() == it->sent)
        variable->setValue(it->reported);
    variable->setValid(false);
    // A polling link reads back a failed write by itself, once the link is there; a
    // closed host's data source is emptied next.
    if (linkPolls() || m_clearing)
        return;
    it->owed = true;
    it->asked = false;
    askReadBack();
}

void HmiWrites::endUnheard(const QStringList &names, const QString &text)
{
    for (const QString &name : names) {
        const auto it = m_entries.find(name);
        if (it == m_entries.end() || it->inFlight == 0)
            continue;
        const int ended = std::exchange(it->inFlight, 0);
        endInFailure(name, *it, text, ended, true);
    }
}

void HmiWrites::syncEnded(bool ok)
{
    if (!m_source || m_source->endingTransport() != ModbusLink)
        return;
    ++m_ends;
    // A read back that this end did not bring is asked again after a pause: the link may
    // be back by then.
    bool again = false;
    for (Entry &entry : m_entries) {
        if (!entry.owed || !entry.asked)
            continue;
        entry.asked = false;
        if (entry.variable && entry.variable->error() == 0 && entry.variable->valid())
            entry.owed = false;
        else
            again = true;
    }
    if (again)
        m_retry.start();
    // Outside polling an end closes the exchange, and says how all of it went: a write of
    // it not heard of by now (a failure is told on the next turn) ended with it.
    if (!linkPolls()) {
        const quint64 end = m_ends;
        QTimer::singleShot(0, this, [this, end, ok] { closeExchange(end, ok); });
    }
}

void HmiWrites::closeExchange(quint64 end, bool ok)
{
    QStringList ended;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->inFlight > 0 && it->sentAtEnd < end)
            ended.append(it.key());
    }
    if (ok) {
        int count = 0;
        for (const QString &name : std::as_const(ended))
            count += std::exchange(m_entries[name].inFlight, 0);
        settle(-count);
        return;
    }
    if (ended.isEmpty())
        return;
    // The link's own word on why the exchange failed, when it has one.
    const Transport *link = m_source ? m_source->transport(ModbusLink) : nullptr;
    const QString reason = link && !link->errorString().isEmpty() ? link->errorString() : tr("ответа нет");
    endUnheard(ended, reason);
}

void HmiWrites::syncStopped(const QString &sourceId)
{
    if (sourceId != ModbusLink)
        return;
    bool again = false;
    for (Entry &entry : m_entries) {
        if (entry.owed && entry.asked) {
            entry.asked = false;
            again = true;
        }
    }
    if (again)
        m_retry.start();
    QStringList cut;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        if (it->inFlight > 0)
            cut.append(it.key());
    }
    // On the next turn: whoever stopped the link starts its own exchange first, and a
    // data source that was emptied has let its variables go by then.
    if (!cut.isEmpty())
        QTimer::singleShot(0, this, [this, cut] { resendCut(cut); });
}

void HmiWrites::resendCut(const QStringList &names)
{
    const bool linked = m_source && m_source->transport(ModbusLink);
    QStringList again;
    QStringList lost;
    for (const QString &name : names) {
        const auto it = m_entries.find(name);
        if (it == m_entries.end() || it->inFlight == 0)
            continue;
        if (linked && it->variable && m_source->variable(name) == it->variable) {
            settle(1 - it->inFlight);
            it->inFlight = 1;
            it->sent = it->variable->value();
            it->sentAtEnd = m_ends;
            again.append(name);
        } else {
            lost.append(name);
        }
    }
    endUnheard(lost, tr("запись прервана до ответа устройства"));
    if (!again.isEmpty()) {
        qCDebug(lcDiscovery).noquote() << "Writes cut off by a stop go out again:" << again.join(QLatin1String(", "));
        m_source->syncTo(ModbusLink, again);
    }
}

void HmiWrites::settle(int delta)
{
    if (delta == 0)
        return;
    m_inFlight += delta;
    Q_EMIT inFlightChanged();
    // Out of the link's own handling of the answer that ended the last write.
    if (m_clearing && m_inFlight == 0)
        QMetaObject::invokeMethod(this, &HmiWrites::clearIfDone, Qt::QueuedConnection);
}

void HmiWrites::clearSourceAfterWrites()
{
    if (!m_source)
        return;
    if (m_inFlight == 0) {
        m_source->syncStop();
        m_source->clear();
        return;
    }
    const QList<Variable *> variables = m_source->variables();
    m_clearMark = variables.isEmpty() ? nullptr : variables.constFirst();
    m_clearing = true;
    qCDebug(lcDiscovery).noquote() << m_inFlight << "writes go on to their end before the data source is emptied";
    m_patience.start(patience());
}

int HmiWrites::patience() const
{
    if (m_patienceMs > 0)
        return m_patienceMs;
    // As long as the link may take to end what it was asked, on the slowest line too.
    return m_source ? m_source->endLimit(ModbusLink) : Transport::DefaultEndLimit;
}

void HmiWrites::clearIfDone()
{
    if (!m_clearing || m_inFlight > 0 || !m_source)
        return;
    m_clearing = false;
    m_patience.stop();
    m_retry.stop();
    // Emptied and filled anew by a page opened meanwhile: that page's now.
    if (m_clearMark.isNull() || !m_source->variables().contains(m_clearMark.data()))
        return;
    m_source->syncStop();
    m_source->clear();
}

void HmiWrites::giveUp()
{
    endUnheard(m_entries.keys(), tr("ответа нет %1 с").arg((m_patience.interval() + 999) / 1000));
    clearIfDone();
}

void HmiWrites::askReadBack()
{
    if (!m_source || !m_source->transport(ModbusLink))
        return;
    QStringList names;
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        if (!it->owed || it->asked || it->inFlight > 0)
            continue;
        if (!it->variable || m_source->variable(it.key()) != it->variable) {
            it->owed = false;
            continue;
        }
        it->asked = true;
        names.append(it.key());
    }
    if (!names.isEmpty())
        m_source->syncFrom(ModbusLink, names);
}

bool HmiWrites::linkPolls() const
{
    return m_source && !m_source->polledNames(ModbusLink).isEmpty();
}
