.pragma library
// What a failed save left on the device, in words, from the data source's report of the
// last write over its Modbus link (DataSource.writeReport): the link sends a write's
// requests one at a time and stops at the first that fails. A request the device refused,
// or that never went out, is not written; one that went out and got no answer is not
// confirmed: the device may have taken it.

// The words, in Russian; say() gives them in the language of the moment, but where the
// page shows Russian in every language (the DUI pages).
var words = {
    "coil": QT_TRANSLATE_NOOP("savereport", "катушка %1"),
    "coils": QT_TRANSLATE_NOOP("savereport", "катушки %1"),
    "register": QT_TRANSLATE_NOOP("savereport", "регистр %1"),
    "registers": QT_TRANSLATE_NOOP("savereport", "регистры %1"),
    "written": QT_TRANSLATE_NOOP("savereport", "Записаны: %1."),
    "unconfirmed": QT_TRANSLATE_NOOP("savereport", "Не подтверждены (могли быть приняты): %1."),
    "unwritten": QT_TRANSLATE_NOOP("savereport", "Не записаны: %1."),
    // A group whose parameters did not all fare alike, with those that fared so.
    "partly": QT_TRANSLATE_NOOP("savereport", "%1 (частично: %2)"),
    // A list cut short, with how many it leaves out.
    "more": QT_TRANSLATE_NOOP("savereport", "%1 … и ещё %2")
}

// The most names a list of the report shows: more would push the advice under the
// window's bottom bar, and nobody reads sixty names.
var listed = 16

// The names, joined; past `listed` of them, the count of the rest.
function listOf(names, russian) {
    if (names.length <= listed)
        return names.join(", ")
    var shown = names.slice(0, listed).join(", ")
    var rest = String(names.length - listed)
    return say("more", russian).replace(/%([12])/g, function (all, n) {
        return n === "1" ? shown : rest
    })
}

function say(key, russian) {
    return russian ? words[key] : qsTranslate("savereport", words[key])
}

// What a request of the report counts as: "written", "unwritten" or "unconfirmed".
function told(request) {
    if (request.outcome === "written")
        return "written"
    return request.outcome === "refused" || request.outcome === "unsent" ? "unwritten" : "unconfirmed"
}

// The outcome of the last write of `data`, read before its link is stopped:
// { written, unconfirmed, unwritten, report }, the first three lists of the report's
// requests; null when the report says no more than that the save failed: it holds no
// request, or all were taken.
function outcome(data) {
    var report = data && typeof data.writeReport === "function" ? data.writeReport("modbus") : []
    if (!report || report.length === 0)
        return null
    var lists = { "written": [], "unconfirmed": [], "unwritten": [], "report": report }
    for (var i = 0; i < report.length; ++i)
        lists[told(report[i])].push(report[i])
    return lists.written.length === report.length ? null : lists
}

// Coils and registers, each by its name, neighbouring requests joined: "катушка 1,
// регистры 2000–2025".
function registers(requests, russian) {
    var kinds = []
    var byKind = {}
    for (var i = 0; i < requests.length; ++i) {
        var r = requests[i]
        if (!(r.kind in byKind)) {
            byKind[r.kind] = []
            kinds.push(r.kind)
        }
        var ranges = byKind[r.kind]
        var last = ranges.length > 0 ? ranges[ranges.length - 1] : null
        if (last !== null && last.last + 1 === r.first)
            last.last = r.last
        else
            ranges.push({ "first": r.first, "last": r.last })
    }
    return kinds.map(function (kind) {
        var ranges = byKind[kind]
        var several = ranges.length > 1 || ranges[0].first !== ranges[0].last
        var list = ranges.map(function (r) {
            return r.first === r.last ? String(r.first) : r.first + "–" + r.last
        }).join(", ")
        if (kind === "coils")
            return say(several ? "coils" : "coil", russian).arg(list)
        return say(several ? "registers" : "register", russian).arg(list)
    }).join(", ")
}

// "Группа 2 (частично: b0, b1)"; a name holding "%2" stays as it is.
function partly(group, names, russian) {
    return say("partly", russian).replace(/%([12])/g, function (all, n) {
        return n === "1" ? group : listOf(names, russian)
    })
}

// The variables' groups (a variable without one by its name), in the order the requests
// went out, under each outcome that became of their parameters: a group whose parameters
// all fared alike by its name, one whose parameters fared differently under each of its
// outcomes with the parameters that fared so. Nothing written is told as not written.
function groups(data, lists, russian) {
    var keys = ["written", "unconfirmed", "unwritten"]
    var order = []
    var byGroup = {}
    for (var i = 0; i < lists.report.length; ++i) {
        var request = lists.report[i]
        var key = told(request)
        for (var n = 0; n < request.names.length; ++n) {
            var v = data.variable(request.names[n])
            var group = v && v.hasProperty("group") ? String(v.getProperty("group")) : ""
            var name = group !== "" ? group : request.names[n]
            if (!(name in byGroup)) {
                byGroup[name] = { "grouped": group !== "", "written": [], "unconfirmed": [], "unwritten": [] }
                order.push(name)
            }
            byGroup[name][key].push(request.names[n])
        }
    }
    var result = { "written": [], "unconfirmed": [], "unwritten": [] }
    for (var o = 0; o < order.length; ++o) {
        var entry = byGroup[order[o]]
        var fared = keys.filter(function (k) { return entry[k].length > 0 })
        for (var f = 0; f < fared.length; ++f) {
            result[fared[f]].push(fared.length === 1 || !entry.grouped
                                  ? order[o] : partly(order[o], entry[fared[f]], russian))
        }
    }
    return result
}

// "Записаны: ….", "Не подтверждены (могли быть приняты): ….", "Не записаны: …." on lines of
// their own, those that have something; `data` given, by the variables' groups, else by
// registers.
// `russian`: in Russian whatever the language.
function sentences(lists, data, russian) {
    var named = data ? groups(data, lists, russian) : null
    var parts = []
    for (var key of ["written", "unconfirmed", "unwritten"]) {
        if (lists[key].length > 0)
            parts.push(say(key, russian).arg(named ? listOf(named[key], russian) : registers(lists[key], russian)))
    }
    return parts.join("\n")
}

// The error text of a save of settings that failed, as a function that words it in the
// language of the moment; null when the report tells no more than the failure (see
// outcome()). `byGroups`: the settings are named by their groups, else by registers.
function settingsFailure(data, byGroups) {
    var lists = outcome(data)
    if (lists === null)
        return null
    return function () {
        return qsTranslate("savereport", "Не удалось записать настройки в контроллер.\n%1\nЗапишите настройки ещё раз или прочитайте их из контроллера.")
            .arg(sentences(lists, byGroups ? data : null))
    }
}
