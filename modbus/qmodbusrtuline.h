#pragma once

#include "qmodbusdevice.h"
#include "qmodbusrequest.h"
#include "qmodbusresponse.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPair>

#include <memory>

// The rule of an RTU line, without the port and the clock: told what is queued, what
// arrived and what time it is, it says what goes on the line when, which request a frame
// answers, and how each request ends. The serial client is its shell.
class QModbusRtuLine
{
public:
    using Id = quint64;

    // What the shell is to do next.
    struct Action
    {
        enum Kind {
            None,
            Send,   // write `adu` for the request
            Answer, // the request is answered with `response` (a broadcast: an empty one)
            Fail,   // the request ends with `error`
            Note,   // the request on the line gets the intermediate error `note`
        };
        Kind kind = None;
        Id id = 0;
        QByteArray adu;
        QModbusResponse response;
        QModbusDevice::Error error = QModbusDevice::NoError;
        QModbusDevice::IntermediateError note = QModbusDevice::ResponseCrcError;
    };

    QModbusRtuLine();
    ~QModbusRtuLine();
    QModbusRtuLine(const QModbusRtuLine &) = delete;
    QModbusRtuLine &operator=(const QModbusRtuLine &) = delete;

    void setInterFrameDelay(int ms);
    void setTurnaroundDelay(int ms);
    // How long a character takes on the wire, so that an answer's own length is not taken
    // for lateness.
    void setByteTime(qint64 microseconds);
    // Whether anything may be written: the port is open and the link connected.
    void setOpen(bool open);

    // A request taken: `timeout` is T, `sends` how often it may go at most.
    Id enqueue(int server, const QModbusRequest &request, int timeout, int sends, qint64 now);
    // Its reply is gone: not sent any more; what it sent stays due.
    void cancel(Id id);
    // Bytes of the request on the line reached the port.
    void written(qint64 bytes, qint64 now);
    // The request just sent could not be written: it ends with a write error.
    void writeFailed(qint64 now);
    void arrived(const QByteArray &bytes, qint64 now);
    // Every request not over ends now (a close, a dead port); what went out stays due.
    QList<Id> endAll();
    // Opened again: on another line, or with other settings, nothing sent before is answered.
    void reopen(bool sameLine);

    // What the line is to do at `now`, and, where that is nothing, when it has something to
    // do again: both on the one reading of the clock, so that nothing falls due between them.
    struct Step
    {
        Action action;
        qint64 wakeAt = -1; // with nothing to do: later than `now`; -1 for never, unless told something
    };
    Step step(qint64 now);

    // What the line runs on: the port, the clock and the replies.
    class Shell
    {
    public:
        virtual ~Shell() = default;
        virtual qint64 now() = 0; // ms; every call reads the clock anew
        // What came and was not read yet; false where the shell is gone meanwhile.
        virtual bool read(QByteArray *bytes) = 0;
        // Whether the port took `adu` whole.
        virtual bool write(const QByteArray &adu) = 0;
        // An answer, a failure or a note for a request's reply; false where the shell is gone with it.
        virtual bool hand(const Action &action) = 0;
    };
    // A wake: what came is read before anything goes, then all that is due is done, one thing
    // at a time, each asked anew. Returns in how many ms to wake again, -1 for never unless
    // told something; once the shell is gone, -1 without touching the line, gone with it.
    qint64 service(Shell &shell);

    // The longest a request to `server` now waits for an answer before it goes again or is
    // given up, in ms, for a request of time-out `timeout`.
    qint64 answerWait(int server, int timeout) const;
    // How soon and how late after its send an answer from `server` may come now and never
    // be taken for another request's, in ms.
    QPair<qint64, qint64> answerWindow(int server, int timeout) const;

    struct Private;

private:
    Action next(qint64 now);
    qint64 wakeAt(qint64 now) const;

    std::unique_ptr<Private> d;
};
