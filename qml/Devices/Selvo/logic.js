.pragma library
.import "qrc:/Devices/Common/iomodule.js" as IoModule
// Selvo input module: sixteen universal inputs in two groups of eight, their register map,
// change hashes, module and file exchanges, and the table model of the input rows.

var DATA = null
var ui = null

// The hash of the device groups depends on this order.
var deviceGroups = ["Uin 2.1 - 2.8", "Uin 1.1 - 1.4", "Uin 1.5 - 1.8", "Filter", "MinMax"]
var fileGroups = deviceGroups.concat(["Comments"])
var liveGroups = ["TestInputs"]

// The roles of an input row after Pubname, and those copied back into DATA.
var rowRoles = ["Uin", "Fvalue", "ScaleValue", "Counter", "KF", "St", "SubType",
                "X0", "X1", "Y0", "Y1", "Comment"]
var editableRoles = ["Uin", "KF", "SubType", "X0", "X1", "Y0", "Y1", "Comment"]

// Input k (0..15) is input i.j with i = k / 8 + 1, j = k % 8 + 1.
function suffix(k) {
    return "_" + (Math.floor(k / 8) + 1) + "_" + (k % 8 + 1)
}

function typeGroup(k) {
    return k >= 8 ? "Uin 2.1 - 2.8" : (k < 4 ? "Uin 1.1 - 1.4" : "Uin 1.5 - 1.8")
}

// Counters exist on inputs x.1 to x.4 only, one uint each from 0x0350.
function counterRegister(k) {
    var j = k % 8
    return j < 4 ? 0x0350 + 2 * (4 * Math.floor(k / 8) + j) : undefined
}

function makeInputs() {
    var roles = [
        // role, group of k, type, register of k, period
        ["ScaleValue", "TestInputs", "float", function(k) { return 0x0300 + 2 * k }, 100],
        ["Fvalue", "TestInputs", "float", function(k) { return 0x0320 + 2 * k }, 100],
        ["Counter", "TestInputs", "uint", counterRegister, 100],
        ["KF", "Filter", "ushort", function(k) { return 0x0000 + k }],
        ["St", "TestInputs", "short", function(k) { return 0x0340 + k }, 100],
        ["X0", "MinMax", "float", function(k) { return 0x0030 + 2 * k }],
        ["X1", "MinMax", "float", function(k) { return 0x0050 + 2 * k }],
        ["Y0", "MinMax", "float", function(k) { return 0x0070 + 2 * k }],
        ["Y1", "MinMax", "float", function(k) { return 0x0090 + 2 * k }],
        ["Uin", typeGroup, "short", function(k) { return 0x0010 + k }],
        ["SubType", typeGroup, "short", function(k) { return 0x0020 + k }],
        ["Comment", "Comments", "QString", function(k) { return undefined }]
    ]
    var d = []
    for (var r = 0; r < roles.length; ++r) {
        var role = roles[r]
        for (var k = 0; k < 16; ++k) {
            var v = { "name": role[0] + suffix(k),
                      "group": typeof role[1] === "function" ? role[1](k) : role[1],
                      "type": role[2], "value": role[2] === "QString" ? "" : 0 }
            var register = role[3](k)
            if (register !== undefined) {
                var modbus = { "register": register }
                if (role[4] !== undefined)
                    modbus.period = role[4]
                v.source = { "modbus": modbus }
            }
            d.push(v)
        }
    }
    return d
}

var selvoxInputs = { "info": { "version": Qt.application.version }, "data": makeInputs() }

// The hash hooks, the exchanges and the file ends, shared with the other I/O module sets.
var io = IoModule.moduleSet({
    "name": "Selvo",
    "deviceGroups": deviceGroups,
    "fileGroups": fileGroups,
    "variables": selvoxInputs.data,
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

function dsToListModel(model) {
    model.clear()
    var vars = DATA.vars
    for (var k = 0; k < 16; ++k) {
        var s = suffix(k)
        var row = { "Pubname": "Uin " + s.substring(1).replace("_", ".") }
        for (var r = 0; r < rowRoles.length; ++r) {
            var v = vars[rowRoles[r] + s]
            row[rowRoles[r]] = v ? v.value : (rowRoles[r] === "Comment" ? "" : 0)
        }
        model.append(row)
    }
    return model
}

function listModelToDS(model) {
    for (var i = 0; i < model.count; ++i) {
        var row = model.get(i)
        var s = "_" + row.Pubname.substring(row.Pubname.length - 3).replace(".", "_")
        for (var r = 0; r < editableRoles.length; ++r) {
            var v = DATA.variable(editableRoles[r] + s)
            if (v)
                v.value = row[editableRoles[r]]
        }
    }
}

// A live value for the rows: "Fvalue_1_1" goes to role Fvalue of row "Uin 1.1".
function updateRow(model, name, value) {
    var pubname = "Uin " + name.substring(name.length - 3).replace("_", ".")
    var role = name.substring(0, name.length - 4)
    var i = IoModule.rowOf(model, pubname)
    if (i < 0 || rowRoles.indexOf(role) < 0)
        return
    console.log(pubname, role, value)
    model.setProperty(i, role, value)
}

// Type names as the detail page and the test page show them.
var detailTypeNames = ["Напряжение 0-3.3 V", "Напряжение 0-10 V", "Ток 0-20 mA", "Сопротивление",
                       "Дискретный", "Счетчик", "Частота", "Дискретный", "Счетчик", "Частота"]
var testTypeNames = ["", "Напряжение 0-10 V", "Ток", "Сопротивление",
                     "Дискретный", "Счетчик", "Частота", "Дискретный", "Счетчик", "Частота"]

function typeName(names, type) {
    return type >= 0 && type < names.length ? names[type] : ""
}

function uiHelper(type, subtype) {
    return IoModule.fieldRules(type, subtype)
}

function round4(value) {
    return IoModule.round4(value)
}

// The status word as text: sensor break, conversion error, and one threshold at most.
function statusText(state) {
    var parts = []
    if (state & 0x01)
        parts.push(qsTranslate("SelvoXTest", "обрыв датчика"))
    if (state & 0x10)
        parts.push(qsTranslate("SelvoXTest", "ошибка преобразования"))
    if (state & 0x20)
        parts.push(qsTranslate("SelvoXTest", "превышение макс. порога"))
    else if (state & 0x80)
        parts.push(qsTranslate("SelvoXTest", "значение ниже мин. порога"))
    var text = parts.length ? parts.join(", ") : "Ok"
    console.log("St", state, text)
    return text
}
