.pragma library

// What a number entry makes of its text. The whole text must be one number: nothing is
// cut off, rounded or moved into range, so that what the user typed is either taken as
// it is or refused. A refusal names its kind; the entry words it (see `words`).

// A plain decimal number, with an exponent if need be: "12", "-0.5", ".5", "1e9".
var pattern = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/

// Whether the user writes a decimal comma: the interface speaks a language that does, or
// the system writes its numbers so. Without a language set, the pages show their Russian
// source texts. A point is taken from everyone.
function decimalComma(language) {
    var lang = language === undefined || language === null ? Qt.uiLanguage : language
    if (!lang)
        lang = "ru"
    return Qt.locale(lang).decimalPoint === "," || Qt.locale().decimalPoint === ","
}

// `value` in fixed notation with at most `digits` digits after the point, as many as the
// rounded value needs, for the user to read and to type back: no marks that part thousands
// (a comma among them would be read as a decimal comma), and the system's decimal comma
// where it writes one, else a point; both read back.
function show(value, digits) {
    var places = Math.max(0, Math.min(20, Number(digits) || 0))
    var rounded = Number(Number(value).toFixed(places))
    var needed = 0
    while (needed < places && Number(rounded.toFixed(needed)) !== rounded)
        ++needed
    var text = rounded.toFixed(needed)
    return Qt.locale().decimalPoint === "," ? text.replace(".", ",") : text
}

// { value, reason, text } for `text`: `value` is the number the text says, or NaN;
// `reason` is empty when it reads whole, else "empty", "comma" (a comma that may as well
// part thousands, for a user who does not write decimal commas) or "nan"; `text` is the
// number as JavaScript writes it, with a point.
function read(text, language) {
    var t = String(text === undefined || text === null ? "" : text).trim()
    var refuse = function (reason) { return { "value": Number.NaN, "reason": reason, "text": t } }
    if (t === "")
        return refuse("empty")
    // One comma where a point may stand reads as a point. Before exactly three digits it may
    // as well part thousands, as English writes them: a user who writes a decimal point is
    // asked which he meant.
    if (/^[^,.]*,[^,.]*$/.test(t)) {
        var pointed = t.replace(",", ".")
        if (!pattern.test(pointed))
            return refuse("nan")
        if (/,\d{3}([eE]|$)/.test(t) && !decimalComma(language))
            return refuse("comma")
        t = pointed
    }
    if (!pattern.test(t))
        return refuse("nan")
    return { "value": Number(t), "reason": "", "text": t }
}

// How many digits after the point the number `text` (as `read` gives it) says: those of
// its fraction without trailing zeros, moved by its exponent. Counted in the text, so that
// a large number's last digits are not lost to rounding.
function places(text) {
    var m = /^[+-]?(\d*)\.?(\d*)(?:[eE]([+-]?\d+))?$/.exec(text)
    if (!m)
        return 0
    var fraction = m[2].replace(/0+$/, "")
    return Math.max(0, fraction.length - (m[3] === undefined ? 0 : Number(m[3])))
}

// { value, reason } for `text` in an entry of [from, to] that keeps `decimals` digits after
// the point (0 asks for a whole number, -1 for any): `value` is the number the text says,
// or NaN; `reason` is empty when the entry takes it, else one of the reasons of `read`,
// "whole", "decimals" or "range".
function check(text, from, to, decimals, language) {
    var r = read(text, language)
    var refuse = function (reason) { return { "value": Number.NaN, "reason": reason } }
    if (r.reason !== "")
        return refuse(r.reason)
    var value = r.value
    if (!isFinite(value))
        return refuse("range")
    if (decimals === 0 && !Number.isInteger(value))
        return refuse("whole")
    if (decimals > 0 && places(r.text) > decimals)
        return refuse("decimals")
    if (value < from || value > to)
        return refuse("range")
    return { "value": value, "reason": "" }
}

// A bound as the reason shows it: the widest in six digits.
function bound(value) {
    return Math.abs(value) < 1e15 ? String(value) : Number(value).toPrecision(6)
}

// Why an entry of [from, to] with `decimals` refuses, in the user's language: the words of
// the number field, which every number entry shares.
function words(reason, from, to, decimals) {
    switch (reason) {
    case "empty":
        return qsTranslate("NumberField", "Введите число")
    case "comma":
        return qsTranslate("NumberField", "Дробная часть пишется через точку")
    case "nan":
        return qsTranslate("NumberField", "Это не число")
    case "whole":
        return qsTranslate("NumberField", "Нужно целое число")
    case "decimals":
        return qsTranslate("NumberField", "Знаков после запятой — не больше %1").arg(decimals)
    case "range":
        if (isFinite(from) && isFinite(to))
            return qsTranslate("NumberField", "Допустимо от %1 до %2").arg(bound(from)).arg(bound(to))
        if (isFinite(from))
            return qsTranslate("NumberField", "Допустимо не меньше %1").arg(bound(from))
        if (isFinite(to))
            return qsTranslate("NumberField", "Допустимо не больше %1").arg(bound(to))
        return qsTranslate("NumberField", "Это не число")
    }
    return ""
}
