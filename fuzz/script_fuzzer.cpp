// Rewrites a description's script as the script guard does before it runs, for any text a
// device could send as a trigger or a task step: the rewriting never crashes, and script the
// engine accepts stays script the engine accepts, but where it names the guard's handle.
//
// Input: the script's text in UTF-8.

#include "scriptinstrument.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Triggers and steps are lines of a description, not whole programs.
    if (size > 16 * 1024)
        return 0;
    const QString source = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const auto mode : { ScriptInstrument::Mode::Expression,
                             ScriptInstrument::Mode::Nested }) {
        // Counting, or where the engine takes eval in parentheses for a direct one.
        const ScriptInstrument::Result results[] = {
            ScriptInstrument::instrument(source, mode),
            ScriptInstrument::instrument(source, mode, ScriptInstrument::Checks::Counted),
            ScriptInstrument::instrument(source, mode, ScriptInstrument::Checks::Flag,
                                         ScriptInstrument::ParenthesizedEval::Direct),
        };
        for (const ScriptInstrument::Result &result : results) {
            // What parsed and came out unparsable would be run as something else than written.
            if (!result.ok() && result.error.startsWith(QLatin1String("the script cannot be guarded")))
                abort();
        }
    }
    return 0;
}
