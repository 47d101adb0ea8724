.pragma library
.import "qrc:/logic.js" as JSL
// A save of many registers goes out as several requests. Sent together, a request the
// device refuses is followed by the ones after it, and the device is left holding an
// unknown mix. Sent one at a time, the save stops at the first refusal, and the page can
// say what the device took.

// Registers a request takes at most, counted before the last variable joins: the same
// requests as one write of them all.
var joinLimit = 16

function registerCount(dataType) {
    switch (dataType) {
    case 2: case 3: case 32: case 35: case 38:   // int, uint, long, ulong, float
        return 2
    case 4: case 5: case 6:                      // long long, unsigned long long, double
        return 4
    default:
        return 1
    }
}

// The variables of `data` named in `names` (a list of variable or group names; all when
// absent) that have a Modbus source, as the requests one write of them makes, in the order
// they go out: [{ names, first, last }], `first` and `last` the registers of each.
function requests(data, names) {
    var wanted = names === undefined || names === null ? null : names
    // As the transport takes them: in register order.
    var selected = []
    var vars = data.varList
    for (var i = 0; i < vars.length; ++i) {
        var v = vars[i]
        var group = v.hasProperty("group") ? String(v.getProperty("group")) : ""
        if (wanted !== null && wanted.indexOf(v.objectName) === -1 && wanted.indexOf(group) === -1)
            continue
        var source = v.getProperty("source")
        var modbus = source ? source.modbus : undefined
        if (modbus)
            selected.push({ "variable": v, "modbus": modbus, "register": Number(modbus.register), "at": i })
    }
    selected.sort(function (a, b) { return a.register - b.register || a.at - b.at })
    var parts = []
    for (var s = 0; s < selected.length; ++s) {
        v = selected[s].variable
        modbus = selected[s].modbus
        var register = selected[s].register
        var kind = Number(modbus.regType || 0) || (v.dataType === 1 ? "coils" : "holding")
        var unit = Number(modbus.address || 0)
        var part = null
        for (var p = 0; p < parts.length; ++p) {
            var c = parts[p]
            if (c.kind === kind && c.unit === unit && c.next === register && c.count < joinLimit) {
                part = c
                break
            }
        }
        if (part === null) {
            part = { "kind": kind, "unit": unit, "first": register, "next": register, "count": 0, "names": [] }
            parts.push(part)
        }
        var size = registerCount(v.dataType)
        part.names.push(v.objectName)
        part.next = register + size
        part.count += size
    }
    return parts.map(function (p) {
        return { "names": p.names, "first": p.first, "last": p.next - 1 }
    })
}

// Writes what `names` selects (see requests()) one request after another under one wait
// page saying `text`, in the page library's turn of exchanges. A request that fails ends
// the save: nothing after it is sent. `end(ok, written, parts)` hears how many of the
// parts the device took.
function write(data, text, names, end) {
    var parts = requests(data, names)
    var done = 0
    function step(ok) {
        if (!ok || done + 1 >= parts.length) {
            end(ok, ok ? parts.length : done, parts)
            return
        }
        ++done
        // The link stays open between the parts: one save, one connection.
        JSL.exchange(data, "modbus", step, function () {
            return data.syncTo("modbus", parts[done].names)
        })
    }
    if (parts.length === 0)
        JSL.writeUnderWait(data, text, function (ok) { end(ok, 0, parts) }, names)
    else
        JSL.writeUnderWait(data, text, step, parts[0].names)
}

// What the device took of a save that stopped after `written` of its `parts`, by the
// variables' groups (a variable without one by its name), in register order:
// { written: those it took whole, rest: the others }.
function groups(data, parts, written) {
    var order = []
    var whole = {}
    for (var p = 0; p < parts.length; ++p) {
        for (var n = 0; n < parts[p].names.length; ++n) {
            var name = parts[p].names[n]
            var v = data.variable(name)
            var group = v && v.hasProperty("group") ? String(v.getProperty("group")) : ""
            var key = group !== "" ? group : name
            if (!(key in whole)) {
                whole[key] = true
                order.push(key)
            }
            if (p >= written)
                whole[key] = false
        }
    }
    return { "written": order.filter(function (k) { return whole[k] }),
             "rest": order.filter(function (k) { return !whole[k] }) }
}

// The registers of parts, as "1, 2000–2015".
function registers(parts) {
    return parts.map(function (p) {
        return p.first === p.last ? String(p.first) : p.first + "–" + p.last
    }).join(", ")
}
