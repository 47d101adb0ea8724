.pragma library
.import "qrc:/Devices/Common/iomodule.js" as IoModule
// Selka output module: eight default states, their change hashes, and the live outputs.

var SPMNG = null
var DATA = null
var ui = null

var deviceHash = undefined
var fileHash = undefined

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

// The hooks outlive the pages: another set's variables are not ours to hash.
function holdsSelka() {
    return IoModule.holdsAll(DATA, selkaInputs.data)
}

function isModifiedDevice() {
    console.log("JSL_Selka isModifiedDevice()")
    return deviceHash !== DATA.calcHash(["Default"])
}

function calcDeviceHash() {
    console.log("JSL_Selka calcDeviceHash()")
    deviceHash = DATA.calcHash(["Default"])
}

function isModifiedFile() {
    console.log("JSL_Selka isModifiedFile()")
    if (fileHash === undefined || !holdsSelka())
        return false
    return fileHash !== DATA.calcHash(["Default"])
}

function calcFileHash() {
    console.log("JSL_Selka calcFileHash()")
    fileHash = DATA.calcHash(["Default"])
}

function showWait(text) {
    IoModule.showWait(ui, text)
}

function readFromDevice(endSync) {
    IoModule.readFromDevice(DATA, ui, ["Default"], endSync)
}

function writeToDevice(endSync) {
    IoModule.writeToDevice(DATA, ui, ["Default"], endSync)
}

function writeToFile(endSync) {
    IoModule.writeToFile(DATA, ui, ["Default"], endSync)
}

function readFromFile(endSync) {
    IoModule.readFromFile(DATA, ui, ["Default"], endSync)
}

// A cancelled or failed transfer must not count as saved.
function endSyncFile(ok) {
    DATA.syncEnd.disconnect(endSyncFile)
    if (ok)
        calcFileHash()
    ui.previos()
}

// The page library's writeToFile hook: the save, its wait page left, then done(ok).
function saveOnClose(done) {
    IoModule.saveThen(DATA, writeToFile, function(ok) {
        if (ok)
            calcFileHash()
        ui.previos()
    }, done)
}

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
