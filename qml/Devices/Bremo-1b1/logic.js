.pragma library
.import "qrc:/Devices/Common/calibration.js" as Calibration
// Bremo-1b1: two analog outputs in one of three ranges, one coefficient pair per range.

var SPMNG = null
var DATA = null
var ui = null

var bremo = Calibration.description([["out", 0x100, 3], ["mode_1", 0x2101, 160], ["mode_2", 0x2102, 160],
                                     ["5DAC_1", 0x2103, 500], ["5DAC_2", 0x2104, 500],
                                     ["10DAC_1", 0x101, 1000], ["10DAC_2", 0x102, 1000],
                                     ["24DAC_1", 0x2105, 2400], ["24DAC_2", 0x2106, 2400]])

// Range code -> its coefficient pair's prefix, default and the fields' start text.
var ranges = {
    "160": { "prefix": "10", "value": 1000, "text": "10" },
    "161": { "prefix": "5", "value": 500, "text": "5" },
    "162": { "prefix": "24", "value": 2400, "text": "24" }
}

function enter(jsl, connection) {
    SPMNG = jsl.SPMNG
    DATA = jsl.DATA
    ui = jsl.ui
    console.log("Bremo-1b1")
    return Calibration.load(DATA, SPMNG, bremo, connection)
}

function range() { return ranges[String(DATA.vars["mode_1"].value)] || ranges["160"] }
function pair() { var p = range().prefix; return [p + "DAC_1", p + "DAC_2"] }

// The current range's pair back to its default: the start write always carries it.
function resetPair() {
    var vars = DATA.vars
    var names = pair()
    vars[names[0]].value = range().value
    vars[names[1]].value = range().value
}

function setRange(code) {
    DATA.vars["mode_1"].value = code
    DATA.vars["mode_2"].value = code
    resetPair()
}

function startCalibration(endSync) {
    Calibration.exchange(DATA, { "out": 3 }, endSync, ["out", "mode_1", "mode_2"].concat(pair()))
}

function writeCalibration(endSync) {
    Calibration.exchange(DATA, {}, endSync, pair())
}

function endCalibration(endSync) {
    Calibration.exchange(DATA, { "out": 0 }, endSync, ["out"])
}
