.pragma library
.import "qrc:/Devices/Common/calibration.js" as Calibration
// The tester-calibrator: four analog outputs at 10 V.

var SPMNG = null
var DATA = null
var ui = null

var TestCal = Calibration.description([["out", 0x100, 15], ["DAC_1", 0x101, 1000], ["DAC_2", 0x102, 1000],
                                       ["DAC_3", 0x103, 1000], ["DAC_4", 0x104, 1000]])

function enter(jsl, connection) {
    SPMNG = jsl.SPMNG
    DATA = jsl.DATA
    ui = jsl.ui
    console.log("JSL_TestCal")
    return Calibration.load(DATA, SPMNG, TestCal, connection)
}

function startCalibration(endSync) {
    Calibration.exchange(DATA, { "DAC_1": 1000, "DAC_2": 1000, "DAC_3": 1000, "DAC_4": 1000, "out": 15 },
                         endSync, ["Calibration"])
}

function writeCalibration(endSync) {
    Calibration.exchange(DATA, {}, endSync, ["DAC_1", "DAC_2", "DAC_3", "DAC_4"])
}
