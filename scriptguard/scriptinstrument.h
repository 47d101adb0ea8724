#pragma once

#include <QString>

// Rewrites a device description's script so that the guard can bound it from inside: every
// function body and loop body counts a tick, so that the guard hears from the script while it
// runs; every function keeps the depth of the description's frames on the stack, so that the
// guard knows where a run begins and ends; every catch block lets a stop through; and text
// handed to a direct eval is rewritten the same way before it runs. The script reaches the
// guard through one variable of its own, `__q`, which the description may not name.
//
// Line numbers stay as they were: nothing is inserted across lines but at the very end.
namespace ScriptInstrument {

enum class Mode {
    // An expression whose value the caller wants: the result is a function of `__q` that
    // returns it. A text that is more than one expression (it closed the expression early)
    // keeps its completion value.
    Expression,
    // A program for a direct eval in the pages' scope, where `__qs` holds the guard's `__q`;
    // the completion value stays that of the text.
    Eval,
    // A program for a direct eval inside the description's own code, where `__q` is in reach.
    Nested,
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

Result instrument(const QString &source, Mode mode);

// The name the rewritten script uses; a description that names it, or anything beginning
// like it, is refused.
inline QString reservedPrefix() { return QStringLiteral("__q"); }

} // namespace ScriptInstrument
