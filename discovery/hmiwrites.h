#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QVariant>

class DataSource;
class Variable;

// The writes of the HMI's elements, followed to their end on the device's data source.
// A write the device refused, or that the link lost, leaves its variable with the value
// the device last reported, and the variable is read back: by the Modbus link itself
// while it polls, else from here, again after a pause for as long as the link stays
// down. A write that a stop cut off goes out again, unless its variable went with the
// stop; then, as for a write that ended with no word of the device, the user is told it
// was not confirmed.
class HmiWrites : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultRetryMs = 2000;
    // Beyond the longest a write takes to end on its own: resends and time-outs over TCP.
    static constexpr int DefaultPatienceMs = 20000;

    explicit HmiWrites(QObject *parent = nullptr);

    void setDataSource(DataSource *source);

    // Gives the named variable the value and sends it; false when the data source has no
    // such variable, or when the variable cannot hold the value: then nothing is sent, and
    // `failed` says why. `caption` names the value to the user.
    bool write(const QString &name, const QVariant &value, const QString &caption);
    // Sends the named variables with the values they hold now.
    void send(const QStringList &names, const QString &caption);

    // Writes sent and not yet ended.
    int inFlight() const { return m_inFlight; }

    // Empties the data source, every link stopped and every variable gone, as a host that
    // closes does, once no write is on its way (at once when none is), so that the writes
    // reach their end and are told. A write still on its way after the patience is told
    // as not confirmed. A data source emptied and filled anew meanwhile is left alone.
    void clearSourceAfterWrites();

    // Seams: the pause before a read back that failed is asked again, and how long the
    // writes of a closed host may take.
    void setRetryInterval(int ms) { m_retry.setInterval(ms); }
    int retryInterval() const { return m_retry.interval(); }
    void setPatience(int ms) { m_patience.setInterval(ms); }

Q_SIGNALS:
    // A write of the variable did not reach the device, or its end was never heard.
    void failed(const QString &name, const QString &caption, const QString &errorText);
    void inFlightChanged();

private:
    struct Entry
    {
        QPointer<Variable> variable;
        QString caption;
        // The value of the last write sent, and how many writes of the variable are on
        // their way.
        QVariant sent;
        int inFlight = 0;
        // The exchange ends counted when the last write was sent: an end after it is that
        // write's end too, unless the link polls.
        quint64 sentAtEnd = 0;
        // The value the device last reported for the variable, when one is known.
        QVariant reported;
        bool hasReported = false;
        // Owes a read back; asked: the read is on its way.
        bool owed = false;
        bool asked = false;
    };

    Entry *entryFor(const QString &name, Variable *variable);
    void sendNames(const QStringList &names);
    void dataChanged(const QString &name, const QVariant &value);
    void writeFailed(const QString &name, const QString &errorText);
    void syncEnded(bool ok);
    void syncStopped(const QString &sourceId);
    void resendCut(const QStringList &names);
    void closeExchange(quint64 end, bool ok);
    // The write's end: failed with the text; the variable shows the device's last value
    // and is read back once no other write of it is on its way.
    void endInFailure(const QString &name, Entry &entry, const QString &errorText, int ended);
    void settle(int delta);
    void askReadBack();
    bool linkPolls() const;
    void clearIfDone();
    void giveUp();

    QPointer<DataSource> m_source;
    QHash<QString, Entry> m_entries;
    int m_inFlight = 0;
    // Ends of Modbus exchanges heard so far.
    quint64 m_ends = 0;
    QTimer m_retry;
    // A closed host's data source waits to be emptied; the mark is a variable of it, gone
    // once someone else has emptied it.
    bool m_clearing = false;
    QPointer<Variable> m_clearMark;
    QTimer m_patience;
};
