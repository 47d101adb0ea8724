.pragma library

// The page library: navigation over the page stack, device search and port
// parameters, project downloads, device read and write, and the hook slots through
// which a device page set plugs its own save and change tracking into the window.
// The context objects are handed over by the main window at start-up.

var SPMNG = null
var TCPMNG = null
var LOADER = null
var DATA = null

// Hook slots: a device page set fills the ones it supports.
var writeToFile = null
var readFromFile = null
var isModifiedFile = null
var isModifiedDevice = null
var calcDeviceHash = null
var updateData = null
var waitTimer = null
var listModelToMD5 = null
var listModelToDS = null
var dsToListModel = null

// The library's own write; a page set may put its own under this name.
var writeToDevice = libraryWriteToDevice

// A page set calls this on entry, so that no slot of the set used before runs on
// variables that are gone.
function clearHooks() {
    writeToFile = null
    readFromFile = null
    isModifiedFile = null
    isModifiedDevice = null
    calcDeviceHash = null
    updateData = null
    waitTimer = null
    listModelToMD5 = null
    listModelToDS = null
    dsToListModel = null
    writeToDevice = libraryWriteToDevice
}

function activateTop(forward) {
    var top = ui.nav.currentItem
    if (top && typeof top.onActivated === "function")
        top.onActivated(forward)
}

// Which properties each page declares, handed over by the main window. Unset, a page is
// given every key.
var pageProperties = null

// The entries of `params` that a page of `url` has properties for: a page is not handed
// keys it lacks, nor does its creation log them.
function pageParams(url, params) {
    var props = {}
    if (params === undefined || params === null)
        return props
    // A page given as a document address; a component or an item is taken as it is.
    var address = url === undefined || url === null ? "" : String(url)
    var known = null
    if (/^(qrc|file):/.test(address) && pageProperties !== null && typeof pageProperties.declared === "function")
        known = pageProperties.declared(address, Object.keys(params))
    for (var key in params) {
        if (known === null || known.indexOf(key) !== -1)
            props[key] = params[key]
    }
    return props
}

// Assigns the entries of `params` that `page` has; the others are skipped.
function assignParams(page, params) {
    if (!page || params === undefined || params === null)
        return
    for (var key in params) {
        if (key in page)
            page[key] = params[key]
    }
}

// Pages the user opened above the pages of the wizard (the settings page). While one of
// them is on top, the library's moves wait, in their order, until the user has left it: an
// exchange that ends meanwhile then leaves or replaces its own page, never the user's.
var aside = []
var waiting = []
var watched = null
var flushing = false

function onStack(item) {
    for (var i = 0; i < ui.nav.depth; ++i) {
        if (ui.nav.get(i) === item)
            return true
    }
    return false
}

function asideOnTop() {
    var top = ui.nav.currentItem
    return top !== null && top !== undefined && aside.indexOf(top) !== -1
}

// Moves kept for another stack (a window that is gone) never run.
function followNav() {
    if (watched === ui.nav)
        return
    aside = []
    waiting = []
    watched = ui.nav
    if (watched && watched.currentItemChanged)
        watched.currentItemChanged.connect(settle)
}

function settle() {
    if (watched !== ui.nav)
        return
    aside = aside.filter(onStack)
    if (waiting.length > 0 && !asideOnTop())
        Qt.callLater(flush)
}

function flush() {
    if (watched !== ui.nav || asideOnTop())
        return
    flushing = true
    try {
        while (waiting.length > 0 && !asideOnTop())
            waiting.shift()()
    } finally {
        flushing = false
    }
}

var ui = {
    nav: {},
    errorPath: "",

    // Runs `move` now, or, while a page the user opened is on top, once he has left it.
    run: function (move) {
        followNav()
        if (!flushing && (waiting.length > 0 || asideOnTop()))
            waiting.push(move)
        else
            move()
    },

    // Opens a page the user asked for above the wizard's pages; see `aside`.
    open: function (params) {
        followNav()
        var page = ui.nav.push(params.url, pageParams(params.url, params.params))
        if (page)
            aside.push(page)
        activateTop(true)
    },

    forward: function (params) {
        ui.run(function () {
            var props = pageParams(params.url, params.params)
            if (params.replace)
                ui.nav.replace(params.url, props)
            else
                ui.nav.push(params.url, props)
            activateTop(true)
        })
    },

    previos: function (params) {
        ui.run(function () {
            ui.nav.pop()
            activateTop(false)
        })
    },

    error: function (params) {
        ui.run(function () {
            if (params !== undefined && params !== null) {
                var props = {}
                if (params.title !== undefined)
                    props.title = params.title
                if (params.msgTitle !== undefined)
                    props.msgTitle = params.msgTitle
                if (params.msgDetail !== undefined)
                    props.msgDetail = params.msgDetail
                if (params.previos !== undefined)
                    props.previosCaption = params.previos
                if (params.previosParams !== undefined)
                    props.previosParams = params.previosParams
                if (params.replace === undefined || params.replace === true) {
                    console.log("ui.nav.replace  ", params.replace)
                    ui.nav.replace(ui.errorPath, props)
                } else {
                    console.log("ui.nav.push  ", params.replace)
                    ui.nav.push(ui.errorPath, props)
                }
            }
            activateTop(false)
        })
    }
}

var searchMethods = {
    "COM": function (params) {
        SPMNG.resetCallbacks()
        SPMNG.foundDevice.connect(params.callback)
        SPMNG.progressSearch.connect(params.delegate)
        if (params.abort)
            params.abort.connect(SPMNG.abortSearch)
        var address = Number(params.address)
        if (params.address !== undefined && address >= 1 && address <= 247)
            SPMNG.mbReadDeviceInfo(params.port, params.speed, params.parity, address)
        else
            SPMNG.mbFastSearch(params.port, params.speed, params.parity)
    }
}

var setMBDevPortParams = {
    "COM": function (params) {
        SPMNG.resetCallbacks()
        SPMNG.onMBDevicePortParams.connect(params.callback)
        SPMNG.setMBDevicePortParams(params.port, parseInt(params.addr), params.baudrate,
                                    params.parity, parseInt(params.newAddr),
                                    parseInt(params.newBaudRate), parseInt(params.newParity))
    }
}

function loadProject(params) {
    LOADER.resetCallbacks()
    LOADER.onMessage.connect(params.message)
    LOADER.onEndLoad.connect(params.endload)
    LOADER.onError.connect(params.error)
    if (params.abort)
        params.abort.connect(LOADER.abortLoad)
    var load = {}
    for (var key in params) {
        if (typeof params[key] !== "function" && key !== "abort")
            load[key] = params[key]
    }
    LOADER.startLoad(load)
}

function loadMultiProject(params) {
    loadProject(params)
}

function instanceModel(obj) {
    var copy = JSON.parse(JSON.stringify(obj))
    copy.getArray = function (groups) {
        var result = []
        if (!Array.isArray(copy.data))
            return result
        for (var i = 0; i < copy.data.length; ++i) {
            for (var g = 0; g < groups.length; ++g) {
                if (copy.data[i].group === groups[g])
                    result.push(copy.data[i])
            }
        }
        return result
    }
    copy.getModel = function (groups, parent) {
        var model = Qt.createQmlObject("import QtQuick; ListModel { signal modify() }", parent,
                                       "logic.js -> function getModel(...)")
        var items = copy.getArray(groups)
        for (var i = 0; i < items.length; ++i)
            model.append(items[i])
        return model
    }
    return copy
}

function initDataSource(params) {
    var copy = JSON.parse(JSON.stringify(params.vars))
    var vars = Array.isArray(copy.data) ? copy.data : []
    for (var i = 0; i < vars.length; ++i) {
        var v = vars[i]
        if (v === null || typeof v !== "object")
            continue
        if (v.source === undefined || v.source === null)
            v.source = {}
        if (v.source.modbus !== undefined && v.source.modbus !== null)
            v.source.modbus.address = params.connection.addr
        v.source.File = { path: "" }
    }
    if (!DATA.loadFromObj(copy)) {
        console.exception("Fail to load data source from object")
        return false
    }
    console.log("Data source loaded from object")
    var modbus = DATA.getTransport("modbus")
    if (modbus) {
        var connection = params.connection
        if (connection.protocol === "RS485") {
            modbus.port = connection.port
            modbus.baudrate = connection.baudrate
            modbus.parity = connection.parity
        } else {
            modbus.devIP = connection.devIP
            modbus.uid = params.parameters && params.parameters.uid ? params.parameters.uid : ""
        }
    }
    return true
}

// A timer slot whose page is gone counts as unset.
function hasWaitTimer() {
    return waitTimer !== null && waitTimer !== undefined && typeof waitTimer.start === "function"
}

function readFromDevice(group) {
    ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Чтение настроек из контроллера" }, replace: false })
    DATA.syncEnd.connect(endReadFromDevice)
    console.log("readFromDevice", DATA.syncFrom("modbus", group))
}

function endReadFromDevice(ok) {
    console.log("endRead")
    DATA.syncStop("modbus")
    DATA.syncEnd.disconnect(endReadFromDevice)
    if (hasWaitTimer())
        waitTimer.start()
    else
        ui.previos()
    if (!ok) {
        ui.error({
            title: qsTranslate("logic", "Внимание"),
            msgTitle: qsTranslate("logic", "Ошибка"),
            msgDetail: "Не удалось выполнить чтение из устройства",
            previos: qsTranslate("logic", "<<< Назад"),
            replace: true
        })
        return
    }
    if (typeof calcDeviceHash === "function")
        calcDeviceHash()
    if (typeof updateData === "function")
        updateData()
}

function libraryWriteToDevice(group, endSync) {
    DATA.syncStop("modbus")
    DATA.syncEnd.connect(typeof endSync === "function" ? endSync : endWriteToDevice)
    ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Запись настроек в контроллер" }, replace: false })
    console.log("writeToDevice", DATA.syncTo("modbus", group))
}

function endWriteToDevice(ok) {
    console.log("endWriteToDevice")
    DATA.syncStop("modbus")
    DATA.syncEnd.disconnect(endWriteToDevice)
    if (ok) {
        if (typeof calcDeviceHash === "function")
            calcDeviceHash()
        if (hasWaitTimer())
            waitTimer.start()
        else
            ui.previos()
        return
    }
    ui.error({
        title: qsTranslate("logic", "Внимание"),
        msgTitle: qsTranslate("logic", "Ошибка"),
        msgDetail: "Не удалось записать настройки в контроллер",
        previos: qsTranslate("logic", "<<< Назад"),
        replace: true
    })
}

function quoteTrim(s) {
    if (typeof s === "string" && s.length > 1 && s.charAt(0) === "\"" && s.charAt(s.length - 1) === "\"")
        return s.substring(1, s.length - 1)
    return s
}

function versionParts(text) {
    var parts = String(text).split(".")
    var major = parseInt(parts[0], 10)
    var minor = parts.length > 1 ? parseInt(parts[1], 10) : 0
    return { major: isNaN(major) ? 0 : major, minor: isNaN(minor) ? 0 : minor }
}

function hasValue(v) {
    return v !== undefined && v !== null && v !== ""
}

function actualVersion(device, ver, build, guid, guidVer, guidBuild) {
    var result = { actualFW: true, updateAllowedFW: true, actualSW: 0 }
    if (!device)
        return result
    if (hasValue(device.actualVersionFW)) {
        var fw = versionParts(device.actualVersionFW)
        var reference = fw.major * 256 + fw.minor
        var current = (ver << 8) | build
        result.actualFW = current >= reference
        result.updateAllowedFW = current <= reference
    }
    if (hasValue(device.actualVersionSW) && device.actualGUID !== undefined && device.actualGUID !== null) {
        var sw = versionParts(device.actualVersionSW)
        if (device.actualGUID === guid && sw.major === Number(guidVer))
            result.actualSW = Number(guidBuild) < sw.minor ? 2 : 1
        else
            result.actualSW = 3
    }
    return result
}
