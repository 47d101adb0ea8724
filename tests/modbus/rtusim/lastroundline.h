#pragma once

#include "qmodbusrtuline.h"

#include <QByteArray>
#include <QHash>
#include <QList>

#include <memory>

// A model of the line's rule as it was before this round's (the answer-key classes with
// answers due, the same request again and answers in turn): the client's own code of then,
// kept to run beside the rule of now in the simulation.
class LastRoundLine
{
public:
    using Id = QModbusRtuLine::Id;
    using Action = QModbusRtuLine::Action;

    LastRoundLine();
    ~LastRoundLine();
    LastRoundLine(const LastRoundLine &) = delete;
    LastRoundLine &operator=(const LastRoundLine &) = delete;

    void setInterFrameDelay(int ms);
    void setTurnaroundDelay(int ms);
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

    // The next thing to do at `now`; None once there is nothing until wakeAt().
    Action next(qint64 now);
    // When next() has something to do again; -1 for never, unless told something.
    qint64 wakeAt(qint64 now) const;

    // The longest a request to `server` now waits for an answer before it goes again or is
    // given up, in ms, for a request of time-out `timeout`.
    qint64 answerWait(int server, int timeout) const;

    struct Private;

private:
    std::unique_ptr<Private> d;
};
