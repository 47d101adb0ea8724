.pragma library
.import "qrc:/Devices/Common/calibration.js" as Calibration
// Lumo-5: three analog outputs at 10 V, output 3 also in its 5 V range.

var SPMNG = null
var DATA = null
var ui = null

var lumo5 = Calibration.description([["out", 0x100, 3], ["DAC_1", 0x101, 1000], ["DAC_2", 0x102, 1000],
                                     ["DAC_3", 0x103, 1000], ["mode_3", 0x2101, 160], ["5DAC_3", 0x2103, 500]])

// After a range write that failed, the device may hold either range of output 3: the end
// of the calibration writes the one the end page shows again, so that it never ends on a
// range other than the one shown.
var modeUnconfirmed = false

function enter(jsl, connection) {
    SPMNG = jsl.SPMNG
    DATA = jsl.DATA
    ui = jsl.ui
    modeUnconfirmed = false
    return Calibration.load(DATA, SPMNG, lumo5, connection)
}

function startCalibration(endSync) { startCalibration10v(endSync) }

function startCalibration10v(endSync) {
    Calibration.exchange(DATA, { "mode_3": 0xA0, "DAC_1": 1000, "DAC_2": 1000, "DAC_3": 1000, "out": 7 },
                         endSync, ["mode_3", "out", "DAC_1", "DAC_2", "DAC_3"])
}

function writeCalibration10v(endSync) {
    Calibration.exchange(DATA, {}, endSync, ["DAC_1", "DAC_2", "DAC_3"])
}

function startCalibration5v(endSync) {
    Calibration.exchange(DATA, { "mode_3": 0xA1, "5DAC_3": 500 }, endSync, ["mode_3", "5DAC_3"],
                         "Калибровка выхода 3 в режиме 5 вольт")
}

function writeCalibration5v(endSync) {
    Calibration.exchange(DATA, {}, endSync, ["5DAC_3"])
}

function endCalibration(endSync) {
    Calibration.exchange(DATA, { "out": 0 }, function (ok) {
        if (ok)
            modeUnconfirmed = false
        endSync(ok)
    }, modeUnconfirmed ? ["mode_3", "out"] : ["out"])
}

// Output 3's range, behind the wait page like every other write: written without an
// end, an immediate Back or Forward would stop the transport and drop it. A range the
// device did not take leaves DATA with the range it held before.
function writeMode(mode, endSync) {
    var held = DATA.vars["mode_3"].value
    Calibration.exchange(DATA, { "mode_3": mode }, function (ok) {
        modeUnconfirmed = !ok
        if (!ok)
            DATA.vars["mode_3"].value = held
        endSync(ok)
    }, ["mode_3"])
}
