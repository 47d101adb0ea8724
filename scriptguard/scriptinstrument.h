#pragma once

#include <QString>

// Rewrites a device description's script so that the guard can bound it from inside. Every
// loop round and every function entry reads a flag, a variable of the rewritten script's own
// that the guard raises about once a millisecond while a run goes on, and calls the guard only
// when it is up: honest script pays one read of a local variable per round. A function that
// the program may call (one that is passed, stored or is a method) tells the guard when it is
// entered outside any run and when that run ends; one that the description only calls by name
// is part of its caller's run and needs no more than the read; one the guard holds back at its
// entry gives back at once what the guard gives in its stead. Every catch block lets a stop
// through, and text handed to eval is rewritten the same way before it runs.
//
// The rewritten script reaches the guard through names that begin with reservedPrefix(); a
// description that writes one is refused, and so is one that uses `with`, inside which an
// object would answer for those names. Line numbers stay as they were.
namespace ScriptInstrument {

enum class Mode {
    // A text whose value the caller wants: an expression, or statements whose completion value
    // counts. The result is an arrow function of the guard's handle that returns that value.
    Expression,
    // A text for a direct eval inside the description's own code, where the handle and the
    // flag are in reach.
    Nested,
};

enum class Checks {
    // Each check reads the flag, and calls the guard only while it is up (the guard writes it).
    Flag,
    // For a guard that cannot write the flag from its thread: each round and entry counts down
    // a count of the text's, and once it is spent calls the handle, which gives the next; the
    // text hands the handle (w) a function that sets its flag and empties its count, which the
    // guard raises outside a run (an entry then calls it at once) and lowers inside one.
    Counted,
};

// How the engine in use takes `(eval)(text)`: the language makes it a direct eval, which sees
// the caller's names; Qt 6.4's engine runs it as an indirect one. The rewriting keeps it so.
enum class ParenthesizedEval {
    Indirect,
    Direct,
};

struct Result
{
    QString text;
    // Empty on success; else what is wrong with the source, as the engine says it of a
    // syntax error.
    QString error;
    int errorLine = 0;
    bool ok() const { return error.isEmpty(); }
};

Result instrument(const QString &source, Mode mode, Checks checks = Checks::Flag,
                  ParenthesizedEval parenthesized = ParenthesizedEval::Indirect);

// The rewritten script's own names begin so: no description writes them.
inline QString reservedPrefix() { return QStringLiteral("__$g"); }
// The guard's handle, the flag, and a function's run token, as the rewritten script names them.
inline QString handleName() { return QStringLiteral("__$gq"); }
inline QString flagName() { return QStringLiteral("__$gs"); }

} // namespace ScriptInstrument
