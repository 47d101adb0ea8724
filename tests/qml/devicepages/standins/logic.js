.pragma library
// Stand-in for the main library until it lands: the members device pages use.

var SPMNG = null
var DATA = null

var writeToFile = null
var readFromFile = null
var isModifiedDevice = null
var isModifiedFile = null
var calcDeviceHash = null
var updateData = null
var waitTimer = null
var listModelToMD5 = null
var listModelToDS = null
var dsToListModel = null

function clearHooks() {
    writeToFile = null
    readFromFile = null
    isModifiedDevice = null
    isModifiedFile = null
    calcDeviceHash = null
    updateData = null
    waitTimer = null
    listModelToMD5 = null
    listModelToDS = null
    dsToListModel = null
}

function activateCurrent(forward) {
    var item = ui.nav.currentItem
    if (item && typeof item.onActivated === "function")
        item.onActivated(forward)
}

var ui = {
    nav: null,
    forward: function(params) {
        if (params.replace)
            ui.nav.replace(params.url, params.params || {})
        else
            ui.nav.push(params.url, params.params || {})
        activateCurrent(true)
    },
    previos: function() {
        ui.nav.pop()
        activateCurrent(false)
    },
    error: function(params) {
        var props = { "title": params.title, "msgTitle": params.msgTitle,
                      "msgDetail": params.msgDetail }
        if (params.previos !== undefined)
            props.previosCaption = params.previos
        if (params.previosParams !== undefined)
            props.previosParams = params.previosParams
        if (params.replace === false)
            ui.nav.push("qrc:/ErrorMsg.qml", props)
        else
            ui.nav.replace("qrc:/ErrorMsg.qml", props)
        activateCurrent(false)
    }
}

function instanceModel(obj) {
    var copy = JSON.parse(JSON.stringify(obj))
    copy.getArray = function(groups) {
        return copy.data.filter(function(v) { return groups.indexOf(v.group) >= 0 })
    }
    return copy
}

function initDataSource(params) {
    var copy = JSON.parse(JSON.stringify(params.vars))
    var connection = params.connection || {}
    for (var i = 0; i < copy.data.length; ++i) {
        var v = copy.data[i]
        if (!v.source)
            v.source = {}
        if (v.source.modbus)
            v.source.modbus.address = connection.addr
        v.source.File = { "path": "" }
    }
    if (!DATA.loadFromObj(copy)) {
        console.exception("Fail to load data source from object")
        return false
    }
    var modbus = DATA.getTransport("modbus")
    if (modbus) {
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

function readFromDevice(groups) {
    ui.forward({ "replace": false, "url": "qrc:/WaitMsg.qml",
                 "params": { "text": "Чтение настроек из контроллера" } })
    DATA.syncEnd.connect(endReadFromDevice)
    console.log(DATA.syncFrom("modbus", groups))
}

function endReadFromDevice(ok) {
    console.log("endRead")
    DATA.syncStop("modbus")
    DATA.syncEnd.disconnect(endReadFromDevice)
    if (waitTimer)
        waitTimer.start()
    else
        ui.previos()
    if (!ok) {
        ui.error({ "title": qsTr("Внимание"), "msgTitle": qsTr("Ошибка"),
                   "msgDetail": "Не удалось выполнить чтение из устройства",
                   "previos": qsTr("<<< Назад"), "replace": true })
        return
    }
    if (typeof calcDeviceHash === "function")
        calcDeviceHash()
    if (typeof updateData === "function")
        updateData()
}

function endWriteToDevice(ok) {
    DATA.syncEnd.disconnect(endWriteToDevice)
    ui.previos()
}

function writeToDevice(group, endSync) {
    DATA.syncStop("modbus")
    var end = typeof endSync === "function" ? endSync : endWriteToDevice
    DATA.syncEnd.connect(end)
    ui.forward({ "replace": false, "url": "qrc:/WaitMsg.qml",
                 "params": { "text": "Запись настроек в контроллер" } })
    DATA.syncTo("modbus", group)
}
