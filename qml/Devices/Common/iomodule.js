.pragma library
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

// An input bound held within its type's range (subtype 0); other types are not held.
function clampInput(value, type) {
    var r = fieldRules(type, 0)
    if (r.min !== undefined && value < r.min)
        return r.min
    if (r.max !== undefined && value > r.max)
        return r.max
    return value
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

// The exchanges of a set's groups with the module and with a file: a wait page over the
// stack, and the end to `endSync`.
function showWait(ui, text) {
    ui.forward({ "replace": false, "url": "qrc:/WaitMsg.qml", "params": { "text": text } })
}

function readFromDevice(data, ui, groups, endSync) {
    showWait(ui, "Чтение настроек из контроллера")
    data.syncEnd.connect(endSync)
    console.log(data.syncFrom("modbus", groups))
}

function writeToDevice(data, ui, groups, endSync) {
    // A test page's polling would keep the write's end from being signalled.
    data.syncStop("modbus")
    data.syncEnd.connect(endSync)
    showWait(ui, "Запись настроек в контроллер")
    console.log(data.syncTo("modbus", groups))
}

function writeToFile(data, ui, groups, endSync) {
    data.syncEnd.connect(endSync)
    showWait(ui, "Запись настроек в файл")
    console.log(data.syncTo("file", groups))
}

function readFromFile(data, ui, groups, endSync) {
    data.syncEnd.connect(endSync)
    showWait(ui, "Чтение настроек из файла")
    console.log(data.syncFrom("file", groups))
}

// Runs `save(end)` with an end handler of its own, which finishes the save as `finish(ok)`
// says (its wait page left among the rest) and then hands the outcome to `done`: the form
// of the page library's writeToFile hook, which the main window calls when it closes.
function saveThen(data, save, finish, done) {
    var end = function(ok) {
        data.syncEnd.disconnect(end)
        finish(ok)
        if (typeof done === "function")
            done(ok)
    }
    save(end)
}
