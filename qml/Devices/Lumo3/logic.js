.pragma library
.import "qrc:/Devices/Common/calibration.js" as Calibration
// Lumo-3, Lumo-4, Lumo-4NV: the two analog outputs at 10 V.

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

function writeCalibration(endSync) {
    Calibration.exchange(DATA, {}, endSync, ["DAC_1", "DAC_2"])
}
