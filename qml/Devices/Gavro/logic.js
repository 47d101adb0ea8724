.pragma library
.import "qrc:/Devices/Common/calibration.js" as Calibration
// Gavro: the two calibration points of the three phase voltage inputs.

var SPMNG = null
var DATA = null
var ui = null

// The phase calibrated; kept for the whole run.
var phaseTest = 1

function point(name, group, register, period) {
    return { "name": name, "group": group, "type": "ushort", "value": 0,
             "source": { "modbus": { "register": register, "regType": 0x45, "period": period } } }
}

var gavro = { "info": { "version": Qt.application.version }, "data": [
    point("minVolt", "Calibration", 0x2000, 0), point("minADC", "Calibration", 0x2001, 0),
    point("maxVolt", "Calibration", 0x2002, 0), point("maxADC", "Calibration", 0x2003, 0),
    point("ADC1", "ADC", 0x2004, 500), point("ADC2", "ADC", 0x2005, 500), point("ADC3", "ADC", 0x2006, 500),
    point("Volt1", "Voltage", 0x2007, 500), point("Volt2", "Voltage", 0x2008, 500), point("Volt3", "Voltage", 0x2009, 500)
] }

function getCurrentPhaseName() { return "ADC" + phaseTest }
function getCurrentVoltName() { return "Volt" + phaseTest }

function enter(jsl, connection) {
    SPMNG = jsl.SPMNG
    DATA = jsl.DATA
    ui = jsl.ui
    console.log("Gavro")
    return Calibration.load(DATA, SPMNG, gavro, connection)
}

function writeCalibration(endSync) {
    Calibration.exchange(DATA, {}, endSync, ["Calibration"])
}

// Whole numbers only, within [low, high]; NaN otherwise.
function whole(text, low, high) {
    var t = String(text).trim()
    if (!/^\d+$/.test(t))
        return NaN
    var v = parseInt(t, 10)
    return v >= low && v <= high ? v : NaN
}

// The four points as typed, or null when they would miscalibrate the inputs.
function points(minVolt, minADC, maxVolt, maxADC) {
    var p = { "minVolt": whole(minVolt, 12, 600), "minADC": whole(minADC, 0, 4095),
              "maxVolt": whole(maxVolt, 12, 600), "maxADC": whole(maxADC, 0, 4095) }
    for (var k in p) {
        if (!isFinite(p[k]))
            return null
    }
    return p.maxVolt > p.minVolt && p.maxADC > p.minADC ? p : null
}
