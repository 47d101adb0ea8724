.pragma library
.import "qrc:/Devices/Common/calibration.js" as Calibration
.import "qrc:/Components/numbertext.js" as NumberText
// Pirra calibration: the coefficients of both analog outputs at their 10 V level.

var SPMNG = null
var DATA = null
var ui = null

var lumox = Calibration.description([["out", 0x100, 3], ["DAC_1", 0x101, 1000], ["DAC_2", 0x102, 1000]])

function enter(jsl, connection) {
    SPMNG = jsl.SPMNG
    DATA = jsl.DATA
    ui = jsl.ui
    return Calibration.load(DATA, SPMNG, lumox, connection)
}

function startCalibration(endSync) {
    Calibration.exchange(DATA, { "DAC_1": 1000, "DAC_2": 1000, "out": 3 }, endSync, ["Calibration"])
}

function endCalibration(endSync) {
    Calibration.exchange(DATA, { "out": 0 }, endSync, ["out"])
}

function writeCalibration(endSync) {
    Calibration.exchange(DATA, {}, endSync, ["DAC_1", "DAC_2"])
}

// The coefficient of a measured voltage, read as its field reads it: hundredths of a volt;
// the variable rounds it.
function coefficient(text) {
    return NumberText.read(text).value * 100
}

function errorPage(title, msgTitle, detail, previos) {
    ui.error({ "title": title, "msgTitle": msgTitle, "msgDetail": detail,
               "previos": previos, "replace": true })
}
