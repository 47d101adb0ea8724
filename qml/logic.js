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
// The library's moves not yet made, in the order they were asked for. Besides a page the
// user opened, a move waits while the stack is inside another move: StackView refuses a
// move asked for while it completes another one, and that move would be lost.
var waiting = []
var watched = null
// A move's own code runs: the moves it asks for are part of it and follow at once.
var moveRunning = false
// The library or the window is inside a call of the stack.
var changing = 0
// Told whenever the library's part of stackMoving() changes: a call of the stack ends, or
// the moves waiting their turn change. The window reads the rule again then.
var movesChanged = null
// A move the stack refused is asked again this often before it is given up.
var maxRefusals = 3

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

// The top of the stack is not yet its current page: a page being pushed completes, or an
// immediate move activates it. The stack is still inside that move.
function betweenPages() {
    var depth = ui.nav.depth
    if (!(depth > 0))
        return false
    // 0 is StackView.DontLoad: the top page is loaded anyway.
    return ui.nav.get(depth - 1, 0) !== ui.nav.currentItem
}

// The stack is inside a move: a call of the stack runs, or its top is not yet its current
// page. StackView refuses another move then.
function insideMove() {
    return changing > 0 || betweenPages()
}

// The stack takes a move: it is not inside another one. A move while it only animates is
// taken (the running one is completed first), so that waits for nothing.
function stackStill() {
    return !insideMove()
}

// The one rule of when the page stack is moving: it is inside a move, or a move asked for
// waits its turn (not those that wait for the user to leave a page he opened). A move
// asked for meanwhile would be refused or would act on a page about to go: the library's
// own moves wait, and the window's buttons do nothing. A transition that only animates
// takes a move: the stack completes it first.
function stackMoving() {
    if (!ui.nav || !(ui.nav.depth >= 0))
        return false
    if (insideMove())
        return true
    return watched === ui.nav && waiting.length > 0 && !asideOnTop()
}

function notifyMoves() {
    if (typeof movesChanged === "function")
        movesChanged()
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
    notifyMoves()
}

function settle() {
    if (watched !== ui.nav)
        return
    aside = aside.filter(onStack)
    if (waiting.length > 0)
        Qt.callLater(flush)
}

// Makes one move; false when the stack refused it.
function perform(move) {
    var outer = moveRunning
    moveRunning = true
    var done
    try {
        done = move()
    } finally {
        moveRunning = outer
    }
    if (done !== false)
        return true
    move.refusals = (move.refusals || 0) + 1
    if (move.refusals < maxRefusals) {
        waiting.unshift(move)
        Qt.callLater(flush)
    } else {
        console.warn("The page stack refused a page move; it is dropped")
    }
    notifyMoves()
    return false
}

function flush() {
    if (watched !== ui.nav)
        return
    while (waiting.length > 0 && !asideOnTop() && stackStill()) {
        if (!perform(waiting.shift()))
            break
    }
    notifyMoves()
}

// One call of the stack: moves asked for meanwhile wait for it. False when the stack was
// left as it was, as StackView does with a move it refuses.
function changeStack(call) {
    var depth = ui.nav.depth
    var top = ui.nav.currentItem
    changing++
    try {
        call()
    } finally {
        changing--
        if (changing === 0)
            notifyMoves()
    }
    return ui.nav.depth !== depth || ui.nav.currentItem !== top
}

var ui = {
    nav: {},
    errorPath: "",

    // Runs `move` now, or once the stack is still and the user has left a page he opened,
    // after the moves asked for before it. `move` returns false when the stack refused
    // it; it is then asked again.
    run: function (move) {
        followNav()
        if (moveRunning && changing === 0 && !betweenPages())
            perform(move)
        else if (waiting.length === 0 && !asideOnTop() && stackStill())
            perform(move)
        else {
            waiting.push(move)
            Qt.callLater(flush)
            notifyMoves()
        }
    },

    // Opens a page the user asked for above the wizard's pages; see `aside`.
    open: function (params) {
        ui.run(function () {
            var page = null
            if (!changeStack(function () { page = ui.nav.push(params.url, pageParams(params.url, params.params)) }))
                return false
            if (page)
                aside.push(page)
            activateTop(true)
        })
    },

    forward: function (params) {
        ui.run(function () {
            var props = pageParams(params.url, params.params)
            var moved = changeStack(function () {
                if (params.replace)
                    ui.nav.replace(params.url, props)
                else
                    ui.nav.push(params.url, props)
            })
            if (!moved)
                return false
            activateTop(true)
        })
    },

    previos: function (params) {
        ui.run(function () {
            // The root page stays: with nothing to leave, only the top is activated.
            if (ui.nav.depth > 1 && !changeStack(function () { ui.nav.pop() }))
                return false
            activateTop(false)
        })
    },

    error: function (params) {
        ui.run(function () {
            if (params !== undefined && params !== null) {
                var props = {}
                // A text given as a function follows a language switch on the page. So do
                // the usual captions, whichever page set gives them, in either language.
                var text = function (value, usual) {
                    if (usual !== undefined && typeof value === "string"
                            && (value === usual || value === qsTranslate("logic", usual)))
                        value = function () { return qsTranslate("logic", usual) }
                    return typeof value === "function" ? Qt.binding(value) : value
                }
                if (params.title !== undefined)
                    props.title = text(params.title, "Внимание")
                if (params.msgTitle !== undefined)
                    props.msgTitle = text(params.msgTitle, "Ошибка")
                if (params.msgDetail !== undefined)
                    props.msgDetail = text(params.msgDetail)
                if (params.previos !== undefined)
                    props.previosCaption = text(params.previos, "<<< Назад")
                if (params.previosParams !== undefined)
                    props.previosParams = params.previosParams
                var replace = params.replace === undefined || params.replace === true
                var moved = changeStack(function () {
                    if (replace) {
                        console.log("ui.nav.replace  ", params.replace)
                        ui.nav.replace(ui.errorPath, props)
                    } else {
                        console.log("ui.nav.push  ", params.replace)
                        ui.nav.push(ui.errorPath, props)
                    }
                })
                if (!moved)
                    return false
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

// The error page of a failed step: "Внимание", the heading "Ошибка" over `detail`, and
// Back. It replaces the top page unless `replace` is false. `texts` may give a page's own
// `title`, `heading` and `previos`, as texts or as functions that translate them. The
// library's own captions follow a language switch made while the page is shown.
function showError(detail, replace, texts) {
    var t = texts || {}
    ui.error({
        title: t.title !== undefined ? t.title : function () { return qsTranslate("logic", "Внимание") },
        msgTitle: t.heading !== undefined ? t.heading : function () { return qsTranslate("logic", "Ошибка") },
        msgDetail: detail,
        previos: t.previos !== undefined ? t.previos : function () { return qsTranslate("logic", "<<< Назад") },
        replace: replace
    })
}

// Why the last file transfer of `data` failed, in the file's own words; empty after a
// cancelled dialog, which is no failure to show. `source`: the file link, "file" unless named.
function fileError(data, source) {
    var link = data ? data.getTransport(source || "file") : null
    return link && link.errorString ? String(link.errorString) : ""
}

// The end of a file transfer under its wait page. A save or a read that failed says why,
// in the file's own words, on the error page in place of the wait page: a save that failed
// loses the user's values, a damaged file the user picked brings none. A cancelled dialog
// has no reason and leaves quietly.
function endFileTransfer(data, ok) {
    var reason = ok ? "" : fileError(data)
    if (reason !== "")
        showError(reason, true)
    else
        ui.previos()
}

// A timer slot whose page is gone counts as unset.
function hasWaitTimer() {
    return waitTimer !== null && waitTimer !== undefined && typeof waitTimer.start === "function"
}

// One synchronisation of a data source at a time. Its end, syncEnd, does not say whose
// end it is: two exchanges that overlap would each take the other's end for their own. So
// an exchange asked for while another runs waits its turn, and only the one that runs
// hears an end, and only the end of its own transport. Entries: { data, source, end,
// start }; `runningExchange` is the one started, `waitingExchanges` the rest, in order.
var runningExchange = null
var waitingExchanges = []

// Seam: the time limit of every exchange in milliseconds, in place of the one its data
// source gives. 0: the data source's.
var exchangeLimit = 0

// One timer limits every exchange, as only one runs at a time. It lives with the data source
// of the exchange it was made for, and is made anew once that one is gone.
var limitTimer = null

// Whether an exchange runs or waits: the window is not closed meanwhile.
function exchangeBusy() {
    pruneExchanges()
    return runningExchange !== null || waitingExchanges.length > 0
}

// Exchanges asked for from another page stack (a window that is gone) never run, and
// their ends reach nobody.
function pruneExchanges() {
    waitingExchanges = waitingExchanges.filter(function (entry) { return entry.nav === ui.nav })
    if (runningExchange !== null && runningExchange.nav !== ui.nav)
        dropExchange(runningExchange)
}

function exchangeRunning(entry) {
    return runningExchange !== null && runningExchange === entry
}

// Whether an exchange still runs or waits for its turn.
function exchangePending(entry) {
    return exchangeRunning(entry) || waitingExchanges.indexOf(entry) !== -1
}

// Runs `start` once no other exchange runs; `end(ok)` hears the end of the transport
// named `source` (any transport when it is not given) and nothing else. An exchange that
// is stopped from outside (syncStop, suspend, a new description) ends with false: nothing
// else would end it. `start` returning false means nothing was started: the exchange
// ends with false. Returns the entry, for dropExchange.
function exchange(data, source, end, start) {
    pruneExchanges()
    var entry = { "data": data, "source": source, "end": end, "start": start, "nav": ui.nav,
                  "starting": false, "onEnd": null, "onStop": null, "limit": null }
    waitingExchanges.push(entry)
    if (runningExchange === null)
        nextExchange()
    return entry
}

function nextExchange() {
    pruneExchanges()
    while (runningExchange === null && waitingExchanges.length > 0) {
        var entry = waitingExchanges.shift()
        runningExchange = entry
        startExchange(entry)
    }
}

function startExchange(entry) {
    entry.onEnd = function (ok) {
        if (entry.nav !== ui.nav) {
            dropExchange(entry)
            return
        }
        var from = entry.data.endingTransport
        // An end another transport announced, or none of a transport (a stand-in's), is
        // taken only by an exchange that named no transport, or by none.
        if (entry.source && from !== undefined && from !== "" && from !== entry.source)
            return
        finishExchange(entry, ok)
    }
    entry.onStop = function (id) {
        if (entry.nav !== ui.nav) {
            dropExchange(entry)
            return
        }
        // Its own start stops what ran before it.
        if (entry.starting || (entry.source && id !== entry.source))
            return
        console.warn("Exchange of", entry.source, "stopped before its end")
        finishExchange(entry, false)
    }
    entry.data.syncEnd.connect(entry.onEnd)
    if (entry.data.syncStopped)
        entry.data.syncStopped.connect(entry.onStop)
    var started = true
    entry.starting = true
    try {
        started = entry.start() !== false
    } catch (e) {
        console.exception("Exchange not started:", e)
        started = false
    } finally {
        entry.starting = false
    }
    if (!started)
        finishExchange(entry, false)
    else if (runningExchange === entry)
        limitExchange(entry)
}

// Every exchange ends within a limit, whether its transport ends it or not: closing waits
// for it. The limit is the one its data source gives for the work asked of it, counted from
// its start (a file dialog of its start is over by then).
function limitExchange(entry) {
    var ms = exchangeLimit > 0 ? exchangeLimit : 0
    if (ms <= 0 && entry.data && typeof entry.data.endLimit === "function")
        ms = entry.data.endLimit(entry.source ? entry.source : null)
    if (!(ms > 0))
        ms = 60000
    if (limitTimer === null || typeof limitTimer.restart !== "function") {
        try {
            // Owned by the data source, which outlives any page of the exchange.
            limitTimer = Qt.createQmlObject("import QtQuick\nTimer {}", entry.data, "logic.js")
        } catch (e) {
            limitTimer = null
            console.exception("Exchange without a time limit:", e)
            return
        }
        limitTimer.triggered.connect(function () {
            if (runningExchange !== null && runningExchange.limit !== null)
                overdueExchange(runningExchange, runningExchange.limit.interval)
        })
    }
    entry.limit = limitTimer
    entry.limit.interval = ms
    entry.limit.restart()
}

// Its transport said nothing within the limit: the data source stops it and ends it as
// failed with the reason, which the exchange hears as its end.
function overdueExchange(entry, ms) {
    if (runningExchange !== entry)
        return
    if (entry.nav !== ui.nav) {
        dropExchange(entry)
        return
    }
    console.warn("Exchange of", entry.source ? entry.source : "the data source", "got no end within", ms,
                 "ms: it is stopped and failed")
    if (typeof entry.data.endOverdue === "function")
        entry.data.endOverdue(entry.source ? entry.source : null, ms)
    // A data source that could not end it, or an end of another's.
    finishExchange(entry, false)
}

function detachExchange(entry) {
    if (entry.limit !== null) {
        if (typeof entry.limit.stop === "function")
            entry.limit.stop()
        entry.limit = null
    }
    if (entry.onEnd === null)
        return
    entry.data.syncEnd.disconnect(entry.onEnd)
    if (entry.data.syncStopped)
        entry.data.syncStopped.disconnect(entry.onStop)
    entry.onEnd = null
    entry.onStop = null
}

function finishExchange(entry, ok) {
    if (runningExchange !== entry)
        return
    dropExchange(entry)
    entry.end(ok)
}

// Takes an exchange out of turn, whether it waits or runs, without its end: its owner
// is gone and will stop what it started itself.
function dropExchange(entry) {
    if (!entry)
        return
    var at = waitingExchanges.indexOf(entry)
    if (at !== -1) {
        waitingExchanges.splice(at, 1)
        return
    }
    if (runningExchange !== entry)
        return
    detachExchange(entry)
    runningExchange = null
    // The next one starts on the next turn, out of this end's signal.
    if (waitingExchanges.length > 0)
        Qt.callLater(nextExchange)
}

// The device pages are left for a page of the wizard below them (the project page, the
// search settings, the start page): what they still exchange over DATA has no page left to
// hear its end, and the port their Modbus link holds goes back to the system, so that a
// load or a search may open it. Nothing is left to wait for either: the exchanges are
// dropped, not ended, and no error page of a page that is gone comes up. `view`: the stack
// of the page that asks; a page of a window that is gone leaves the link to the new one.
function releaseDeviceLink(view) {
    if (view !== undefined && view !== ui.nav)
        return
    if (!DATA || typeof DATA.getTransport !== "function")
        return
    waitingExchanges = waitingExchanges.filter(function (entry) { return entry.data !== DATA })
    if (runningExchange !== null && runningExchange.data === DATA)
        dropExchange(runningExchange)
    if (DATA.getTransport("modbus"))
        DATA.syncStop("modbus")
}

// An exchange of `data` under a wait page saying `text`, in its turn: the wait page goes
// over the stack and `start` starts the exchange; `end` hears its end (see exchange()).
function syncUnderWait(data, text, end, start, source) {
    return exchange(data, source, end, function () {
        ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: text }, replace: false })
        return start()
    })
}

// A write of `names` (all when absent) over `data`'s Modbus link under a wait page saying
// `text`, in its turn. Its polling stops first: a poll answered meanwhile would show the
// value before the write, and polling has no end of its own. `prepare` runs between the
// two (a page that puts the values to write into the data source then). `end` hears the
// end of the write.
function writeUnderWait(data, text, end, names, prepare) {
    return syncUnderWait(data, text, end, function () {
        data.syncStop("modbus")
        if (typeof prepare === "function")
            prepare()
        // A value given that its variable could not hold would go out as the old one.
        var refused = typeof data.refusal === "function" ? data.refusal(names) : ""
        if (refused !== "") {
            console.warn("Not written:", refused)
            return false
        }
        return data.syncTo("modbus", names)
    }, "modbus")
}

function readFromDevice(group) {
    syncUnderWait(DATA, "Чтение настроек из контроллера", endReadFromDevice, function () {
        console.log("readFromDevice", DATA.syncFrom("modbus", group))
    }, "modbus")
}

function endReadFromDevice(ok) {
    console.log("endRead")
    DATA.syncStop("modbus")
    if (hasWaitTimer())
        waitTimer.start()
    else
        ui.previos()
    if (!ok) {
        showError("Не удалось выполнить чтение из устройства", true)
        return
    }
    if (typeof calcDeviceHash === "function")
        calcDeviceHash()
    if (typeof updateData === "function")
        updateData()
}

function libraryWriteToDevice(group, endSync) {
    writeUnderWait(DATA, "Запись настроек в контроллер", typeof endSync === "function" ? endSync : endWriteToDevice,
                   group)
}

function endWriteToDevice(ok) {
    console.log("endWriteToDevice")
    DATA.syncStop("modbus")
    if (ok) {
        if (typeof calcDeviceHash === "function")
            calcDeviceHash()
        if (hasWaitTimer())
            waitTimer.start()
        else
            ui.previos()
        return
    }
    showError("Не удалось записать настройки в контроллер", true)
}

// A file dialog's URL as a local path: "file:///C:/keys/a.keybin" is a Windows path and
// keeps no leading slash, "file:///home/a" keeps one; anything else is taken as it is.
function localPath(url) {
    var text = String(url)
    if (text.indexOf("file:///") === 0)
        return text.charAt(9) === ":" ? text.substring(8) : text.substring(7)
    return text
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
