.pragma library
// Stand-in for the device table until it lands: the entries the device pages read.

var devices = {
    "512": { "caption": "Pirra",
             "configFile": function(guid) { return "qrc:/Devices/Pirra/CalibrationStart.qml" } },
    "4145": { "caption": "Selmo",
              "configFile": function(guid) {
                  return guid === "78b985f8ed2e44239d038d9a1f0e51bf" ? "qrc:/Devices/Selmo/SelmoConfig.qml" : ""
              } }
}
