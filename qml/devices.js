.pragma library

// The device table: one entry per model, keyed by hardware type as decimal text.
// A lookup by the number finds the same entry.

var KORAL_SETTINGS = "qrc:/Devices/Koral/configuration.qml"
var DRAVO_SETTINGS = "qrc:/Devices/Dravo/configuration_eth.qml"
var HVAC_GUID = "ca734696f9b846c8a78ff37a5f91ae62"
var HVAC_WIZARD = "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardStart.qml"

function acceptsTypes(types) {
    return function (hwType) {
        return types.indexOf(Number(hwType)) >= 0
    }
}

function pageFor(url) {
    return function (guid) {
        return url
    }
}

function pageForGuid(url, wanted) {
    return function (guid) {
        return guid === wanted ? url : ""
    }
}

function swapped(type) {
    return ((type & 0xFF) << 8) | ((type & 0xFF00) >> 8)
}

var devices = {
    "581": { caption: "Tusko" },
    "580": { caption: "Tuski" },
    "4677": { caption: "Tusko-02" },
    "4676": { caption: "Tuski-02" },
    "21061": { caption: "Tusko-05" },
    "21060": { caption: "Tuski-05" },
    "25157": { caption: "Tusko-06" },
    "25156": { caption: "Tuski-06" },
    "29253": { caption: "Tusko-07" },
    "29252": { caption: "Tuski-07" },
    "33349": { caption: "Tusko-08" },
    "33348": { caption: "Tuski-08" },

    "4096": {
        caption: "Selvo",
        imagePath: "Devices/Selvo/image.png",
        binfile: ":/Devices/Selvo/368eea9cbfb943308168c20dcf3b311a.bin",
        configFile: pageForGuid("qrc:/Devices/Selvo/SelvoXConfig.qml", "368eea9cbfb943308168c20dcf3b311a"),
        resetEEPROM: true,
        actualVersionFW: "3.9",
        actualGUID: "368eea9cbfb943308168c20dcf3b311a",
        actualVersionSW: "2.3"
    },
    "4129": {
        caption: "Selka",
        imagePath: "Devices/Selka/image.png",
        binfile: ":/Devices/Selka/77c675efb3234842ac479c8486b7f8b1.bin",
        configFile: pageFor("qrc:/Devices/Selka/SelkaConfig.qml"),
        resetEEPROM: true,
        actualVersionFW: "3.9",
        actualGUID: "77c675efb3234842ac479c8486b7f8b1",
        actualVersionSW: "1.0"
    },
    "4145": {
        caption: "Selmo",
        binfile: ":/Devices/Selmo/78b985f8ed2e44239d038d9a1f0e51bf.bin",
        configFile: pageForGuid("qrc:/Devices/Selmo/SelmoConfig.qml", "78b985f8ed2e44239d038d9a1f0e51bf"),
        resetEEPROM: true,
        actualVersionFW: "3.9",
        actualGUID: "78b985f8ed2e44239d038d9a1f0e51bf",
        actualVersionSW: "2.3"
    },
    "65534": {
        caption: "Tester-Cal",
        configFile: pageFor("qrc:/Devices/TestCal/CalibrationStart.qml"),
        binfile: ":/Devices/TestCal/KX_CAL.bin"
    },
    "259": { caption: "Lumo-3", configFile: pageFor("qrc:/Devices/Lumo3/CalibrationStart.qml") },
    "260": { caption: "Lumo-4", configFile: pageFor("qrc:/Devices/Lumo3/CalibrationStart.qml") },
    "261": {
        caption: "Lumo-5",
        configFile: pageFor("qrc:/Devices/Lumo5/CalibrationStart.qml"),
        // A test project stands in as the default.
        binfile: ":/Devices/Lumo5/03d541fd35d547cb9cb13aa2f344c41a.bin"
    },
    "388": {
        caption: "Lumo-4NV",
        configFile: pageFor("qrc:/Devices/Lumo3/CalibrationStart.qml"),
        actualVersionFW: "2.4"
    },
    "257": { caption: "Lumo-2", configFile: pageFor("") },
    "256": { caption: "Lumo", configFile: pageFor("") },
    "433": { caption: "Bremo-1b1", configFile: pageFor("qrc:/Devices/Bremo-1b1/CalibrationStart.qml") },
    "4529": { caption: "Bremo-1b1-01", configFile: pageFor("qrc:/Devices/Bremo-1b1/CalibrationStart.qml") },
    "769": { caption: "Gavro", configFile: pageFor("qrc:/Devices/Gavro/GavroConfig.qml") },
    "512": { caption: "Pirra", configFile: pageFor("qrc:/Devices/Pirra/CalibrationStart.qml") },

    "4610": {
        caption: "Vesko-1b1",
        imagePath: "Devices/Vesko/image.png",
        binfile: ":/Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62.bin",
        actualVersionFW: "2.10",
        actualGUID: HVAC_GUID,
        actualVersionSW: "4.0"
    },
    "4612": {
        caption: "Vesko-1b1-04",
        imagePath: "Devices/Vesko/image.png",
        binfile: ":/Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62-04.bin",
        actualVersionFW: "3.20",
        actualGUID: HVAC_GUID,
        actualVersionSW: "4.0"
    },
    "4614": {
        caption: "Vesko-1b1-06",
        imagePath: "Devices/Vesko/image.png",
        binfile: ":/Devices/Vesko/ca734696f9b846c8a78ff37a5f91ae62-06.bin",
        actualVersionFW: "2.3",
        actualGUID: HVAC_GUID,
        actualVersionSW: "4.0"
    },
    "14082": {
        caption: "Umbro-02",
        settingFile: "qrc:/mobile/Configuration.qml"
    },
    "14083": {
        caption: "Umbra-03",
        imagePath: "qrc:/Devices/Umbra_03/Umbro.png",
        settingFile: KORAL_SETTINGS,
        firmware: "qrc:/Devices/Umbra_03/firmware-3703-2-12.cbin",
        actualVersionFW: "2.12",
        compatible: acceptsTypes([14083, 14084]),
        highlighting: true
    },
    "14084": {
        caption: "Umbra-04",
        imagePath: "qrc:/Devices/Umbra_04/Umbro.png",
        settingFile: KORAL_SETTINGS,
        firmware: "qrc:/Devices/Umbra_04/firmware-3704-3-37.cbin",
        actualVersionFW: "3.37",
        compatible: acceptsTypes([14083, 14084]),
        highlighting: true
    },
    "14085": {
        caption: "Umbra-05",
        imagePath: "qrc:/Devices/Umbra_05/Umbro.png",
        settingFile: KORAL_SETTINGS,
        firmware: "qrc:/Devices/Umbra_05/firmware-3705-3-43.cbin",
        binfile: ":/Devices/Umbra_05/190d1b52ea1c42f295c9bc8a89e0dc0d-01-01.bin",
        actualVersionFW: "3.43",
        actualGUID: "190d1b52ea1c42f295c9bc8a89e0dc0d",
        actualVersionSW: "1.1",
        highlighting: true
    },
    "14087": {
        caption: "Umbra-07",
        imagePath: "qrc:/Devices/Umbra_05/Umbro.png",
        settingFile: KORAL_SETTINGS,
        binfile: ":/Devices/Umbra_05/190d1b52ea1c42f295c9bc8a89e0dc0d-01-01.bin",
        actualVersionFW: "3.33",
        actualGUID: "190d1b52ea1c42f295c9bc8a89e0dc0d",
        actualVersionSW: "1.1",
        highlighting: true
    },
    "800": {
        caption: "Sorel",
        settingFile: function (ver, build) { return build > 1 ? DRAVO_SETTINGS : KORAL_SETTINGS },
        pairing: false,
        hasBACnet: true,
        firmware: "qrc:/Devices/Sorel/firmware-0320-01-25.cbin",
        actualVersionFW: "1.25"
    },
    "801": {
        caption: "Sorel-01",
        settingFile: function (ver, build) { return build > 1 ? DRAVO_SETTINGS : KORAL_SETTINGS },
        pairing: false,
        hasBACnet: true,
        firmware: "qrc:/Devices/Sorel/firmware-0321-01-25.cbin",
        actualVersionFW: "1.25"
    },
    "5136": {
        caption: "Dravo",
        settingFile: function (ver, build) { return build > 2 ? DRAVO_SETTINGS : KORAL_SETTINGS },
        pairing: false,
        hasBACnet: true,
        firmware: "qrc:/Devices/Dravo/firmware-1410-1-21.cbin",
        actualVersionFW: "1.21"
    },
    "5137": {
        caption: "Dravo-01",
        settingFile: function (ver, build) { return build > 2 ? DRAVO_SETTINGS : KORAL_SETTINGS },
        pairing: false,
        hasBACnet: true,
        firmware: "qrc:/Devices/Dravo/firmware-1411-1-21.cbin",
        actualVersionFW: "1.21"
    },
    "5138": {
        caption: "Dravo-02",
        settingFile: function (ver, build) { return build > 2 ? DRAVO_SETTINGS : KORAL_SETTINGS },
        pairing: false,
        hasBACnet: true,
        firmware: "qrc:/Devices/Dravo/firmware-1412-1-21.cbin",
        actualVersionFW: "1.21",
        // Any project counts; without actualVersionSW it is not rated.
        actualGUID: ""
    },
    "12336": {
        caption: "Korin",
        settingFile: function (ver, build) { return "qrc:/Devices/Korin/configuration.qml" },
        pairing: true,
        hasBACnet: true,
        firmware: "qrc:/Devices/Korin/firmware-3030-1-25.cbin",
        actualVersionFW: "1.25",
        actualGUID: ""
    }
}

// The PLC and panel families; each entry is also filed under its byte-swapped type,
// which some firmware reports.
;(function () {
    var koralTypes = [4864, 4865, 4866, 4867, 4868]
    var koralCaptions = ["Koral", "Koral-01", "Koral-02", "Koral-03", "Koral-04"]
    var koralCompatible = acceptsTypes(koralTypes)
    for (var i = 0; i < koralTypes.length; ++i) {
        var t = koralTypes[i]
        var entry = {
            caption: koralCaptions[i],
            imagePath: "qrc:/Devices/Koral/image.png",
            settingFile: KORAL_SETTINGS,
            hasBACnet: true,
            highlighting: true,
            compatible: koralCompatible,
            firmware: "qrc:/Devices/Koral/firmware-" + t.toString(16) + "-3-35",
            actualVersionFW: "3.35"
        }
        devices[t] = entry
        devices[swapped(t)] = entry
    }

    var pelnaStandard = ":/Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97.bin"
    var pelnaConfig = "qrc:/Devices/Pelna/configuration.qml"
    var pelnaGuid = "c21d14c83c564a8b950e0bb5e78bec97"
    var pelno = [
        [12544, "Pelno-02", pelnaStandard, pelnaConfig, "5.95"],
        [12545, "Pelno-01", pelnaStandard, pelnaConfig, "5.95"],
        [12547, "Pelno-03", undefined, undefined, undefined],
        [12548, "Pelno-04", pelnaStandard, pelnaConfig, "5.95"],
        [12549, "Pelno-05", pelnaStandard, pelnaConfig, "5.95"],
        [12550, "Pelno-06", pelnaStandard, pelnaConfig, "5.95"],
        [12551, "Pelno-07", pelnaStandard, pelnaConfig, "5.77"],
        [12552, "Pelno-08", pelnaStandard, "qrc:/Devices/Pelna/configuration08.qml", "5.75"],
        [12555, "Pelno-11", pelnaStandard, pelnaConfig, "5.95"],
        [12557, "Pelno-13", pelnaStandard, pelnaConfig, "5.95"],
        [12558, "Pelno-14", ":/Devices/Pelna/c21d14c83c564a8b950e0bb5e78bec97_014.bin", pelnaConfig, "5.95"]
    ]
    var pelnoTypes = pelno.map(function (row) { return row[0] })
    var pelnoCompatible = acceptsTypes(pelnoTypes)
    var pelnoConfigFile = pageForGuid("qrc:/Devices/Pelna/Parameters.qml", pelnaGuid)
    for (var j = 0; j < pelno.length; ++j) {
        var row = pelno[j]
        var panel = {
            caption: row[1],
            imagePath: "qrc:/Devices/Pelna/image.png",
            hasBACnet: true,
            highlighting: true,
            compatible: pelnoCompatible,
            actualGUID: pelnaGuid,
            actualVersionSW: "4.12",
            configFile: pelnoConfigFile
        }
        if (row[2] !== undefined)
            panel.binfile = row[2]
        if (row[3] !== undefined)
            panel.settingFile = row[3]
        if (row[4] !== undefined)
            panel.actualVersionFW = row[4]
        devices[row[0]] = panel
        devices[swapped(row[0])] = panel
    }
})()

// The configuration page for a device of a known type running the project guid.
function getConfigFile(hwType, guid) {
    var entry = devices[hwType]
    if (entry && typeof entry.configFile === "function") {
        var url = entry.configFile(guid)
        if (url)
            return url
    }
    if (guid === HVAC_GUID)
        return HVAC_WIZARD
    return ""
}
