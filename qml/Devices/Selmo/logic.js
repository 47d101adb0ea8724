.pragma library
.import "qrc:/Devices/Common/iomodule.js" as IoModule
// Selmo universal I/O module: the register map, change detection, module and file
// exchanges, and the table model of the eight inputs.

var SPMNG = null
var DATA = null
var ui = null

var deviceGroups = ["Uin", "Filter", "MinMax", "Default"]
var deviceHashGroups = ["Filter", "MinMax", "Uin", "Default"]
var fileGroups = ["Uin", "Filter", "MinMax", "Comments", "Default"]
var fileHashGroups = ["Filter", "MinMax", "Uin", "Default", "Comments"]

// The roles of an input row, in the order they are filled.
var rowStems = ["Uin", "Fvalue", "ScaleValue", "Counter", "KF", "St", "SubType",
                "X0", "X1", "Y0", "Y1", "Comment"]
// The roles copied back into DATA.
var editableStems = ["Uin", "KF", "SubType", "X0", "X1", "Y0", "Y1", "Comment"]

function family(list, stem, count, group, type, value, register, step, period) {
    for (var n = 1; n <= count; ++n) {
        var v = { "name": stem + "_" + n, "group": group, "type": type, "value": value }
        if (register !== undefined) {
            var modbus = { "register": register + step * (n - 1) }
            if (period !== undefined)
                modbus.period = period
            v.source = { "modbus": modbus }
        }
        list.push(v)
    }
}

function makeInputs() {
    var d = []
    family(d, "ScaleValue", 8, "TestInputs", "float", 0, 0x0300, 2, 100)
    family(d, "Fvalue", 8, "TestInputs", "float", 0, 0x0090, 2, 100)
    family(d, "Counter", 6, "TestInputs", "uint", 0, 0x00F0, 2, 100)
    // Inputs 7 and 8 count nothing: no register.
    d.push({ "name": "Counter_7", "group": "TestInputs", "type": "uint", "value": 0 })
    d.push({ "name": "Counter_8", "group": "TestInputs", "type": "uint", "value": 0 })
    family(d, "KF", 8, "Filter", "short", 0, 0x0008, 1)
    family(d, "St", 8, "TestInputs", "short", 0, 0x00C0, 1, 100)
    family(d, "X0", 8, "MinMax", "float", 0, 0x0030, 2)
    family(d, "X1", 8, "MinMax", "float", 0, 0x0040, 2)
    family(d, "Y0", 8, "MinMax", "float", 0, 0x0050, 2)
    family(d, "Y1", 8, "MinMax", "float", 0, 0x0070, 2)
    family(d, "Uin", 8, "Uin", "short", 0, 0x0010, 1)
    family(d, "SubType", 8, "Uin", "short", 1, 0x0020, 1)
    family(d, "Comment", 8, "Comments", "QString", "")
    family(d, "Out", 5, "Test", "short", 0, 0x012C, 1)
    family(d, "Default", 5, "Default", "short", 1, 0x00A0, 1)
    d.push({ "name": "OutState", "group": "TestOut", "type": "short", "value": 0,
             "source": { "modbus": { "register": 0x0001, "period": 200 } } })
    d.push({ "name": "AOut_1", "group": "Test", "type": "float", "value": 0,
             "source": { "modbus": { "register": 0x0140 } } })
    d.push({ "name": "AOut_2", "group": "Test", "type": "float", "value": 0,
             "source": { "modbus": { "register": 0x0142 } } })
    return d
}

var selmoInputs = { "info": { "version": Qt.application.version }, "data": makeInputs() }

// The hash hooks, the exchanges and the file ends, shared with the other I/O module sets.
var io = IoModule.moduleSet({
    "name": "Selmo",
    "deviceGroups": deviceGroups,
    "deviceHashGroups": deviceHashGroups,
    "fileHashGroups": fileHashGroups,
    "fileGroups": fileGroups,
    "variables": selmoInputs.data,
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
    model.clear()
    var vars = DATA.vars
    for (var j = 1; j <= 8; ++j) {
        var row = { "Pubname": "Uin_" + j }
        for (var s = 0; s < rowStems.length; ++s) {
            var v = vars[rowStems[s] + "_" + j]
            row[rowStems[s]] = v ? v.value : (rowStems[s] === "Comment" ? "" : 0)
        }
        model.append(row)
    }
    rows.follow(DATA, model, function(id, value) {
        var stem = id.substring(0, id.length - 2)
        // setProperty would add a role for a stem that is none.
        if (rowStems.indexOf(stem) < 0)
            return
        var i = IoModule.rowOf(model, "Uin_" + id.charAt(id.length - 1))
        if (i >= 0)
            model.setProperty(i, stem, value)
    })
    return model
}

// Takes the update handler down, when it serves `model` (or any model for null).
function releaseListModel(model) {
    rows.release(model)
}

function listModelToDS(model) {
    for (var i = 0; i < model.count; ++i) {
        var row = model.get(i)
        var n = row.Pubname.charAt(row.Pubname.length - 1)
        for (var s = 0; s < editableStems.length; ++s) {
            var v = DATA.variable(editableStems[s] + "_" + n)
            if (v)
                v.value = row[editableStems[s]]
        }
    }
}

// Shown numbers: four decimals at most.
function round4(value) {
    return IoModule.round4(value)
}
