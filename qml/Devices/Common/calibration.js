.pragma library
.import "qrc:/logic.js" as JSL
.import "qrc:/Components/numbertext.js" as NumberText
// What the analog output calibration sets share: the variable description, the entry
// and the start of an exchange behind the wait page. End handlers stay in the pages.

// rows: [name, register, default value]; all "Calibration", block functions, no period.
function description(rows) {
    var data = rows.map(function(r) {
        return { "name": r[0], "group": "Calibration", "type": "ushort", "value": r[2],
                 "source": { "modbus": { "register": r[1], "regType": 0x45 } } }
    })
    return { "info": { "version": Qt.application.version }, "data": data }
}

// Whether the outputs of the device being calibrated may be in calibration: from a write
// that switches them on, whether or not it ended well (the device may have taken it), to a
// write that switched them off. Pages that leave the calibration other than by its end tell
// the user, and closing the window asks.
var driven = false

function outputsDriven() {
    return driven
}

// Frees the search's port, loads a copy of the description addressed to the device and
// sets the serial link of the "modbus" transport.
function load(DATA, SPMNG, desc, connection) {
    driven = false
    if (SPMNG && typeof SPMNG.abortSearch === "function")
        SPMNG.abortSearch()
    var copy = JSON.parse(JSON.stringify(desc))
    for (var i = 0; i < copy.data.length; ++i) {
        var v = copy.data[i]
        if (!v.source)
            v.source = {}
        if (v.source.modbus && connection)
            v.source.modbus.address = connection.addr
        v.source.File = { "path": "" }
    }
    if (!DATA.loadFromObj(copy)) {
        console.exception("Fail to load data source from object")
        return false
    }
    var modbus = DATA.getTransport("modbus")
    if (modbus && connection) {
        modbus.port = connection.port
        modbus.baudrate = connection.baudrate
        modbus.parity = connection.parity
    }
    return true
}

// In its turn among the exchanges, behind the wait page: stops the transport, puts
// `values` into DATA and writes `names`; `endSync` hears the end of that write alone.
function exchange(DATA, values, endSync, names, waitText) {
    var switching = values.out !== undefined
    var on = switching && Number(values.out) !== 0
    var end = function (ok) {
        if (switching && !on && ok)
            driven = false
        endSync(ok)
    }
    if (on)
        driven = true
    JSL.writeUnderWait(DATA, waitText || "Запись настроек в контроллер", end, names, function () {
        var vars = DATA.vars
        for (var name in values)
            vars[name].value = values[name]
    })
}

// The voltage a field holds, read as the field reads it, or NaN when it is no number within
// [bottom, top] with at most `decimals` decimals: such text must not become a coefficient.
function voltage(text, bottom, top, decimals) {
    return NumberText.check(text, bottom, top, decimals).value
}
