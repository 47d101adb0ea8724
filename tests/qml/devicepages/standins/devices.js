.pragma library
// Stand-in for the device table until it lands: the entries the device pages read.

function fixed(url) { return function(guid) { return url } }

var devices = {
    "259": { "caption": "Lumo-3", "configFile": fixed("qrc:/Devices/Lumo3/CalibrationStart.qml") },
    "260": { "caption": "Lumo-4", "configFile": fixed("qrc:/Devices/Lumo3/CalibrationStart.qml") },
    "388": { "caption": "Lumo-4NV", "configFile": fixed("qrc:/Devices/Lumo3/CalibrationStart.qml") },
    "261": { "caption": "Lumo-5", "configFile": fixed("qrc:/Devices/Lumo5/CalibrationStart.qml") },
    "433": { "caption": "Bremo-1b1", "configFile": fixed("qrc:/Devices/Bremo-1b1/CalibrationStart.qml") },
    "4529": { "caption": "Bremo-1b1-01", "configFile": fixed("qrc:/Devices/Bremo-1b1/CalibrationStart.qml") },
    "769": { "caption": "Gavro", "configFile": fixed("qrc:/Devices/Gavro/GavroConfig.qml") },
    "65534": { "caption": "", "configFile": fixed("qrc:/Devices/TestCal/CalibrationStart.qml") },
    "512": { "caption": "Pirra",
             "configFile": function(guid) { return "qrc:/Devices/Pirra/CalibrationStart.qml" } },
    "4145": { "caption": "Selmo",
              "configFile": function(guid) {
                  return guid === "78b985f8ed2e44239d038d9a1f0e51bf" ? "qrc:/Devices/Selmo/SelmoConfig.qml" : ""
              } }
}
