.pragma library
// What a captured log (TOOLS.capturedLog()) holds beyond what happened: exceptions and
// stack traces, warnings other than those expected, lines that only name a variable.

// One line per fault, empty for a quiet log. `expected` lists the texts of the warnings
// that should be there, each once, in any order.
function faults(log, expected, variableNames) {
    var found = []
    var left = expected.slice()
    for (var i = 0; i < log.length; ++i) {
        var m = log[i]
        if (m.category !== "qml" && m.category !== "default" && m.category.indexOf("quorvel") !== 0)
            continue
        if (m.type === "critical" || m.type === "fatal")
            found.push("exception: " + m.text.split("\n")[0])
        if (m.text.indexOf("\n") >= 0)
            found.push(m.text.split("\n").length + " lines: " + m.text.split("\n")[0])
        if (m.type === "warning") {
            var at = left.indexOf(m.text)
            if (at >= 0)
                left.splice(at, 1)
            else
                found.push("warning: " + m.text)
        }
        if (variableNames && variableNames.test(m.text.trim()))
            found.push("a variable's name alone: " + m.text)
    }
    for (var j = 0; j < left.length; ++j)
        found.push("missing warning: " + left[j])
    return found
}
