.pragma library
// Pirra calibration: the coefficients of both analog outputs at their 10 V level.

var SPMNG = null
var DATA = null
var ui = null

var lumox = {
    "info": { "version": Qt.application.version },
    "data": [
        { "name": "out", "group": "Calibration", "type": "ushort", "value": 3,
          "source": { "modbus": { "register": 0x100, "regType": 0x45 } } },
        { "name": "DAC_1", "group": "Calibration", "type": "ushort", "value": 1000,
          "source": { "modbus": { "register": 0x101, "regType": 0x45 } } },
        { "name": "DAC_2", "group": "Calibration", "type": "ushort", "value": 1000,
          "source": { "modbus": { "register": 0x102, "regType": 0x45 } } }
    ]
}

function showWait() {
    ui.forward({ "replace": false, "url": "qrc:/WaitMsg.qml",
                 "params": { "text": "Запись настроек в контроллер" } })
}

// The handler is connected before the write starts: a transport without its port ends
// inside the call.
function startCalibration(endSync) {
    DATA.syncStop("modbus")
    DATA.vars["DAC_1"].value = 1000
    DATA.vars["DAC_2"].value = 1000
    DATA.vars["out"].value = 3
    DATA.syncEnd.connect(endSync)
    showWait()
    DATA.syncTo("modbus", ["Calibration"])
}

function endCalibration(endSync) {
    DATA.syncStop("modbus")
    DATA.vars["out"].value = 0
    DATA.syncEnd.connect(endSync)
    showWait()
    DATA.syncTo("modbus", ["out"])
}

function writeCalibration(endSync) {
    DATA.syncStop("modbus")
    DATA.syncEnd.connect(endSync)
    showWait()
    DATA.syncTo("modbus", ["DAC_1", "DAC_2"])
}

// The coefficient of a measured voltage: hundredths of a volt; the variable rounds it.
function coefficient(text) {
    return parseFloat(String(text).replace(",", ".")) * 100
}

function errorPage(title, msgTitle, detail, previos) {
    ui.error({ "title": title, "msgTitle": msgTitle, "msgDetail": detail,
               "previos": previos, "replace": true })
}
