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
// down. A write that cannot go out (no Modbus source, a type nobody knows) ends at once,
// told with the reason. A write that a stop cut off goes out again, unless its variable
// went with the stop; then, as for a write that ended with no word of the device, the user
// is told it was not confirmed.
class HmiWrites : public QObject
{
    Q_OBJECT

public:
    static constexpr int DefaultRetryMs = 2000;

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
    // reach their end and are told. A write still on its way after the patience (the
    // longest the Modbus link takes to end what it was asked) is told as not confirmed. A
    // data source emptied and filled anew meanwhile is left alone.
    void clearSourceAfterWrites();

    // Seams: the pause before a read back that failed is asked again, and how long the
    // writes of a closed host may take (0: what the link gives).
    void setRetryInterval(int ms) { m_retry.setInterval(ms); }
    int retryInterval() const { return m_retry.interval(); }
    void setPatience(int ms) { m_patienceMs = ms; }
    // How long a closed host's writes are waited for now.
    int patience() const;

Q_SIGNALS:
    // A write of the variable did not reach the device, or (unconfirmed) it went out and
    // its end was never heard: the device may hold the value.
    void failed(const QString &name, const QString &caption, const QString &errorText, bool unconfirmed = false);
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
    // `setHere`: write() gave the variable the value to send.
    void sendNames(const QStringList &names, bool setHere);
    // A write the link cannot send (`refusal` says why): told at once, and the variable shows
    // what the device holds, as far as known, as nothing went out.
    void refuseUnsendable(const QString &name, const QString &refusal, bool setHere);
    void dataChanged(const QString &name, const QVariant &value);
    void writeFailed(const QString &name, const QString &errorText, bool unconfirmed);
    void syncEnded(bool ok);
    void syncStopped(const QString &sourceId);
    void resendCut(const QStringList &names);
    void closeExchange(quint64 end, bool ok);
    // The write's end: failed with the text; the variable shows the device's last value
    // and is read back once no other write of it is on its way.
    void endInFailure(const QString &name, Entry &entry, const QString &errorText, int ended, bool unconfirmed);
    // Ends, as not confirmed with the text, every write of these names still on its way.
    void endUnheard(const QStringList &names, const QString &text);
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
    int m_patienceMs = 0;
};
