#pragma once

// The rules of an RTU line that the simulation drives: the program's own (QModbusRtuLine),
// and models of others for figures beside it.

#include "qmodbusrtuline.h"

#include <memory>

namespace RtuSim {

using Action = QModbusRtuLine::Action;
using RequestId = QModbusRtuLine::Id;

class Rule
{
public:
    virtual ~Rule() = default;
    virtual void setInterFrameDelay(int ms) = 0;
    virtual void setOpen(bool open) = 0;
    virtual void setByteTime(qint64 microseconds) { Q_UNUSED(microseconds); }
    virtual RequestId enqueue(int server, const QModbusRequest &request, int timeout, int sends, qint64 now) = 0;
    virtual void written(qint64 bytes, qint64 now) = 0;
    // A wake of the client: ours runs the line's own loop; the models, the loop their shells
    // ran (what came, then one thing at a time, then when to wake, each on a reading of its own).
    // In how many ms to wake again, -1 for never.
    virtual qint64 service(QModbusRtuLine::Shell &shell);
    // How soon and how late after its send an answer from `server` may come and never be
    // taken for another request's, as the rule stands now; -1 where it promises nothing.
    virtual QPair<qint64, qint64> limit(int server, int timeout) const
    {
        Q_UNUSED(server);
        Q_UNUSED(timeout);
        return { -1, -1 };
    }

protected:
    virtual void arrived(const QByteArray &bytes, qint64 now) = 0;
    virtual Action next(qint64 now) = 0;
    virtual qint64 wakeAt(qint64 now) const = 0;
};

enum class RuleKind {
    Ours,      // QModbusRtuLine
    LastRound, // the rule of the build before this round (answer classes with answers due)
    Before,    // the rule of the build before last round (owed sends until the line rests)
    Qt,        // one request on the line; a late answer is taken by whatever is on it
};

const char *ruleName(RuleKind kind);
std::unique_ptr<Rule> makeRule(RuleKind kind);

} // namespace RtuSim
