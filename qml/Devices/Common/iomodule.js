.pragma library
.import "qrc:/logic.js" as JSL
.import "qrc:/Components/entries.js" as Entries
// What the I/O module sets share about their tables of input rows: the one data source
// handler that keeps a model's rows following the device, the row of a given name, which
// fields of an input take input, and how its numbers are shown.

// Keeps at most one handler connected, and takes it down from the data source it was
// connected to, so that no handler outlives its model.
function follower() {
    var f = { "data": null, "model": null, "handler": null }
    // Connects `handler` to data.dataChanged for `model`, in place of the one before.
    f.follow = function(data, model, handler) {
        f.release(null)
        f.data = data
        f.model = model
        f.handler = handler
        data.dataChanged.connect(handler)
    }
    // Takes the handler down when it serves `model` (any model for null).
    f.release = function(model) {
        if (!f.handler || (model !== null && model !== f.model))
            return
        try {
            f.data.dataChanged.disconnect(f.handler)
        } catch (e) {
            // The data source is gone, and its connections with it.
        }
        f.data = null
        f.model = null
        f.handler = null
    }
    return f
}

// The index of the first row whose Pubname is `name`, or -1.
function rowOf(model, name) {
    for (var i = 0; i < model.count; ++i) {
        if (model.get(i).Pubname === name)
            return i
    }
    return -1
}

// Which fields of an input row take input, for its type and subtype: the four interval
// fields, the input range `min` and `max`, `overlay` (the interval fields are blank) and
// `kfVisible` (the filter is shown and editable).
function fieldRules(type, subtype) {
    var rule = function(enabled, overlay, min, max, kfVisible) {
        var f = { "enabled": enabled }
        return { "X0": f, "X1": f, "Y0": f, "Y1": f, "min": min, "max": max,
                 "overlay": overlay, "kfVisible": kfVisible }
    }
    if (type === 1)
        return rule(true, false, 0, 10, true)
    if (type === 2)
        return rule(true, false, 0, 20, true)
    if (type === 3 && subtype === 0)
        return rule(true, false, 0, 10000, true)
    if (type === 3)
        return rule(false, subtype === 1, 0, 10000, true)
    if (type >= 4)
        return rule(false, true, undefined, undefined, type === 4 || type === 7)
    return rule(false, false, 0, 10000, true)
}

// The largest number a bound's float register holds; beyond it a bound would be written as
// the one before.
var floatMax = 3.4028234663852886e38

// The range an input bound of the type may take (that of subtype 0): { min, max }, each
// undefined where the type sets none.
function inputRange(type) {
    var r = fieldRules(type, 0)
    return { "min": r.min, "max": r.max }
}

// Shown numbers: four decimals at most, halves upward; the stored value keeps its digits.
function round4(value) {
    return Math.round(Number(value) * 10000) / 10000
}

// Whether the data source holds every variable of a set. The hooks outlive the pages, and
// another set's variables must not be hashed as ours.
function holdsAll(data, variables) {
    if (!data)
        return false
    for (var i = 0; i < variables.length; ++i) {
        if (!data.variable(variables[i].name))
            return false
    }
    return true
}

// The exchanges of a set's groups with the module and with a file: each in its turn, with
// a wait page over the stack, and its end to `endSync`.
function readFromDevice(data, groups, endSync) {
    JSL.syncUnderWait(data, "Чтение настроек из контроллера", endSync, function() {
        console.log(data.syncFrom("modbus", groups))
    }, "modbus")
}

function writeToDevice(data, groups, endSync) {
    JSL.writeUnderWait(data, "Запись настроек в контроллер", endSync, groups)
}

function writeToFile(data, groups, endSync) {
    JSL.syncUnderWait(data, "Запись настроек в файл", endSync, function() {
        console.log(data.syncTo("file", groups))
    }, "file")
}

function readFromFile(data, groups, endSync) {
    JSL.syncUnderWait(data, "Чтение настроек из файла", endSync, function() {
        console.log(data.syncFrom("file", groups))
    }, "file")
}

// Runs `save(end)` with an end handler of its own, which finishes the save as `finish(ok)`
// says (its wait page left or replaced by the error page) and then hands the outcome to
// `done`: the form of the page library's writeToFile hook, which the main window calls
// when it closes.
function saveThen(save, finish, done) {
    save(function(ok) {
        finish(ok)
        if (typeof done === "function")
            done(ok)
    })
}

// What a set's library shares with the other sets, made from its descriptor:
//   name            the set's name in the log
//   deviceGroups    the groups exchanged with the module; fileGroups those with a file
//   deviceHashGroups, fileHashGroups
//                   the groups hashed for the change checks, in the order the hashes
//                   depend on; the exchanged ones when left out
//   variables       the set's variables: a file check of another set's variables is none
//   data(), ui()    the library's DATA and ui, set by its pages; the wait pages are
//                   the page library's
// The set gives the hash hooks, the exchanges with the module and with a file, the end of
// a file exchange, and the page library's writeToFile hook. A module never read counts
// as changed; a file never saved or loaded does not.
function moduleSet(descriptor) {
    var d = descriptor
    var deviceHashGroups = d.deviceHashGroups || d.deviceGroups
    var fileHashGroups = d.fileHashGroups || d.fileGroups
    var log = function(what) { console.log("JSL_" + d.name + " " + what + "()") }
    var set = { "deviceHash": undefined, "fileHash": undefined }

    set.isModifiedDevice = function() {
        log("isModifiedDevice")
        return set.deviceHash === undefined || set.deviceHash !== d.data().calcHash(deviceHashGroups)
    }
    set.calcDeviceHash = function() {
        log("calcDeviceHash")
        set.deviceHash = d.data().calcHash(deviceHashGroups)
    }
    set.isModifiedFile = function() {
        log("isModifiedFile")
        if (set.fileHash === undefined || !holdsAll(d.data(), d.variables))
            return false
        return set.fileHash !== d.data().calcHash(fileHashGroups)
    }
    set.calcFileHash = function() {
        log("calcFileHash")
        set.fileHash = d.data().calcHash(fileHashGroups)
    }

    set.readFromDevice = function(endSync) { readFromDevice(d.data(), d.deviceGroups, endSync) }
    set.writeToDevice = function(endSync) { writeToDevice(d.data(), d.deviceGroups, endSync) }
    set.writeToFile = function(endSync) { writeToFile(d.data(), d.fileGroups, endSync) }
    set.readFromFile = function(endSync) { readFromFile(d.data(), d.fileGroups, endSync) }

    // A cancelled or failed transfer must not count as saved: the hash is renewed on
    // success only. The end itself is the page library's, as on every page.
    var finishFile = function(ok) {
        if (ok)
            set.calcFileHash()
        JSL.endFileTransfer(d.data(), ok)
    }
    set.endSyncFile = finishFile
    // The page library's writeToFile hook: the save, its wait page left or replaced by
    // the error page, then done(ok). An entry the page shown refuses holds it, and the
    // window stays open.
    set.saveOnClose = function(done) {
        if (Entries.heldBack(JSL.ui.nav.currentItem))
            return
        saveThen(set.writeToFile, finishFile, done)
    }
    return set
}
