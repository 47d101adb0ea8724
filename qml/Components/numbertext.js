.pragma library

// What a number field makes of its text. The whole text must be one number: nothing is
// cut off, rounded or moved into range, so that what the user typed is either taken as
// it is or refused. A refusal names its kind; the field words it.

// A plain decimal number, with an exponent if need be: "12", "-0.5", ".5", "1e9".
var pattern = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/

// Whether `value` has at most `decimals` digits after the point.
function fits(value, decimals) {
    if (decimals < 0)
        return true
    var scaled = value * Math.pow(10, decimals)
    return Math.abs(scaled - Math.round(scaled)) <= 1e-9 * Math.max(1, Math.abs(scaled))
}

// { value, reason } for `text`: `value` is the number the text says, or NaN; `reason` is
// empty when the field takes it, else one of "empty", "comma", "nan", "whole",
// "decimals", "range".
function check(text, from, to, decimals) {
    var t = String(text === undefined || text === null ? "" : text).trim()
    var refuse = function (reason) { return { "value": Number.NaN, "reason": reason } }
    if (t === "")
        return refuse("empty")
    // A decimal comma, as Russian writes it, reads as a point. Before exactly three digits
    // it may as well part thousands, as English writes them, and is refused.
    if (/^[+-]?\d*,\d+$/.test(t)) {
        if (/,\d{3}$/.test(t))
            return refuse("comma")
        t = t.replace(",", ".")
    }
    if (!pattern.test(t))
        return refuse("nan")
    var value = Number(t)
    if (!isFinite(value))
        return refuse("range")
    if (decimals === 0 && !Number.isInteger(value))
        return refuse("whole")
    if (!fits(value, decimals))
        return refuse("decimals")
    if (value < from || value > to)
        return refuse("range")
    return { "value": value, "reason": "" }
}

// A bound as the reason shows it.
function bound(value) {
    return String(value)
}
