.pragma library
.import "qrc:/Devices/Common/iomodule.js" as IoModule
// Selka output module: eight default states, their change hashes, and the live outputs.

var SPMNG = null
var DATA = null
var ui = null

function makeInputs() {
    var d = []
    for (var n = 1; n <= 8; ++n)
        d.push({ "name": "Out_" + n, "group": "Test", "type": "short", "value": 0,
                 "source": { "modbus": { "register": 0x000F + n } } })
    for (n = 1; n <= 8; ++n)
        d.push({ "name": "Default_" + n, "group": "Default", "type": "short", "value": 1,
                 "source": { "modbus": { "register": 0x001F + n } } })
    d.push({ "name": "OutState", "group": "TestOut", "type": "short", "value": 0,
             "source": { "modbus": { "register": 0x0000, "period": 100 } } })
    return d
}

var selkaInputs = { "info": { "version": Qt.application.version }, "data": makeInputs() }

// The hash hooks, the exchanges and the file ends, shared with the other I/O module sets.
var io = IoModule.moduleSet({
    "name": "Selka",
    "deviceGroups": ["Default"],
    "fileGroups": ["Default"],
    "variables": selkaInputs.data,
    "data": function() { return DATA },
    "ui": function() { return ui }
})

var isModifiedDevice = io.isModifiedDevice
var calcDeviceHash = io.calcDeviceHash
var isModifiedFile = io.isModifiedFile
var calcFileHash = io.calcFileHash
var readFromDevice = io.readFromDevice
var writeToDevice = io.writeToDevice
var writeToFile = io.writeToFile
var readFromFile = io.readFromFile
var endSyncFile = io.endSyncFile
var saveOnClose = io.saveOnClose

var rows = IoModule.follower()

function dsToListModel(model) {
    console.log("Model Selka")
    model.clear()
    var vars = DATA.vars
    var out = vars["OutState"] ? vars["OutState"].value : 0
    for (var n = 1; n <= 8; ++n)
        model.append({ "Pubname": "Выход " + n, "Default": vars["Default_" + n] ? vars["Default_" + n].value : 1,
                       "Out": out })
    rows.follow(DATA, model, function(id, value) {
        if (id === "OutState") {
            for (var i = 0; i < model.count; ++i)
                model.setProperty(i, "Out", value)
        } else if (/^Default_[1-8]$/.test(id)) {
            var row = IoModule.rowOf(model, "Выход " + id.charAt(id.length - 1))
            if (row >= 0)
                model.setProperty(row, "Default", value)
        }
    })
    return model
}

// Takes the update handler down when it serves `model` (or any model for null).
function releaseListModel(model) {
    rows.release(model)
}

function listModelToDS(model) {
    for (var i = 0; i < model.count; ++i) {
        var row = model.get(i)
        var v = DATA.variable("Default_" + row.Pubname.charAt(row.Pubname.length - 1))
        if (v)
            v.value = row.Default
    }
}

function getState(out, index) {
    return (out & (1 << index)) !== 0
}
