import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL

// Drives the program's main window for bench_pages: stands a page below the one to be
// measured whose Forward leads to it with the parameters its opener gives, and moves
// forward through the window's own page protocol.
QtObject {
    id: bench

    property var window: null
    readonly property var stack: JSL.ui.nav

    // What the project page and the device-information page hand on for a serial device.
    readonly property var connection: ({ protocol: "RS485", port: "ttyQ0", addr: 1, baudrate: 9600, parity: 2 })
    readonly property var netConnection: ({ protocol: "Ethernet", devIP: "10.0.0.8", devName: "koral" })
    readonly property var netSettings: ({ modbusTcpAccess: 0, identification: { web: { password: -1 } } })
    // What the device-information page and the project page hand on.
    function device(hwType, extra) {
        const params = {
            connection: bench.connection, settings: {},
            parameters: { hwType: hwType, ver: 3, build: 35, swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" }
        }
        for (const key in extra)
            params[key] = extra[key]
        return params
    }
    function project(hwType, extra) {
        const params = {
            connection: bench.connection, settings: {},
            parameters: { hwType: hwType, ver: 3, build: 35, swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" },
            binfile: "", resetEEPROM: false, needPairing: false, lock: false, configFilePath: "",
            forwardUrl: "qrc:/ConfigDevSearch.qml"
        }
        for (const key in extra)
            params[key] = extra[key]
        return params
    }

    // Each page once: its URL and the parameters its opener hands it.
    readonly property var pages: [
        { name: "Home", url: "qrc:/Home.qml", params: {} },
        { name: "ConfigDevSearch", url: "qrc:/ConfigDevSearch.qml", params: {} },
        { name: "ComSearch", url: "qrc:/ComSearch.qml", params: { connection: bench.connection } },
        { name: "TCPSearch", url: "qrc:/TCPSearch.qml", params: {} },
        { name: "DevInfo", url: "qrc:/DevInfo.qml", params: bench.device(4867, {}) },
        { name: "DevInfo (network)", url: "qrc:/DevInfo.qml",
          params: bench.device(4867, { connection: bench.netConnection, settings: bench.netSettings }) },
        { name: "Pairing", url: "qrc:/Pairing.qml",
          params: bench.device(4867, { connection: bench.netConnection, settings: bench.netSettings }) },
        { name: "PairingTCPDevice", url: "qrc:/PairingTCPDevice.qml",
          params: bench.device(4867, { connection: bench.netConnection, settings: bench.netSettings }) },
        { name: "LoadProject", url: "qrc:/LoadProject.qml",
          params: bench.device(4867, { forwardUrl: "qrc:/LoadProject.qml" }) },
        { name: "LoadProjectProcess", url: "qrc:/LoadProjectProcess.qml", params: bench.project(4867, {}) },
        { name: "LoadFirwareProcess", url: "qrc:/LoadFirwareProcess.qml",
          params: bench.device(4867, { connection: bench.netConnection, settings: bench.netSettings, firmwarePath: "qrc:/Sorel/firmware-0321-1-25.cbin",
                                       forwardUrl: "qrc:/ConfigDevSearch.qml", forwardCaption: "Закрыть" }) },
        { name: "ConfigTable", url: "qrc:/ConfigTable.qml", params: bench.device(4867, { configFilePath: "" }) },
        { name: "Constructor", url: "qrc:/Constructor.qml",
          params: bench.project(4867, { configFile: "", device: DEVICE, showPreloads: false, isConstructor: false,
                                        start: "screen", entropy: "16" }) },
        { name: "Settings", url: "qrc:/Settings.qml", params: {} },
        { name: "WaitMsg", url: "qrc:/WaitMsg.qml", params: { text: "Подождите..." } },
        { name: "ErrorMsg", url: "qrc:/ErrorMsg.qml", params: { title: "Внимание", msgTitle: "Ошибка", msgDetail: "Нет связи" } },
        { name: "Selvo", url: "qrc:/Devices/Selvo/SelvoXConfig.qml", params: bench.project(4096, {}) },
        { name: "Selka", url: "qrc:/Devices/Selka/SelkaConfig.qml", params: bench.project(4129, {}) },
        { name: "Selmo", url: "qrc:/Devices/Selmo/SelmoConfig.qml", params: bench.project(4145, {}) },
        { name: "Pirra", url: "qrc:/Devices/Pirra/CalibrationStart.qml", params: bench.project(512, {}) },
        { name: "Lumo3", url: "qrc:/Devices/Lumo3/CalibrationStart.qml", params: bench.project(259, {}) },
        { name: "Lumo5", url: "qrc:/Devices/Lumo5/CalibrationStart.qml", params: bench.project(261, {}) },
        { name: "Bremo-1b1", url: "qrc:/Devices/Bremo-1b1/CalibrationStart.qml", params: bench.project(433, {}) },
        { name: "TestCal", url: "qrc:/Devices/TestCal/CalibrationStart.qml", params: bench.project(65534, {}) },
        { name: "Gavro", url: "qrc:/Devices/Gavro/GavroConfig.qml", params: bench.project(769, {}) },
        { name: "Pelno parameters", url: "qrc:/Devices/Pelna/Parameters.qml", params: bench.project(12544, {}) },
        { name: "HVAC wizard", url: "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/ConfigWizardStart.qml",
          params: bench.project(4610, { connection: bench.netConnection }) }
    ]

    property Component fromPage: Component {
        Page {
            property string currentUrl: "bench"
            property string forwardUrl
            property var forwardParams
            property bool forwardVisible: true
            property bool previosVisible: true
        }
    }

    function count() {
        return pages.length
    }

    function nameOf(index) {
        return pages[index].name
    }

    // The start page alone on the stack, and above it a page whose Forward leads to `index`.
    function prepare(index) {
        if (typeof JSL.clearHooks === "function")
            JSL.clearHooks()
        window.longProcess = false
        stack.pop(null, StackView.Immediate)
        // Parameters are handed over by copy, as each opener builds its own map.
        const params = JSON.parse(JSON.stringify(pages[index].params, function(key, value) {
            return key === "device" ? undefined : value
        }))
        if (pages[index].params.device !== undefined)
            params.device = pages[index].params.device
        stack.push(fromPage, { forwardUrl: pages[index].url, forwardParams: params }, StackView.Immediate)
    }

    // The Forward button.
    function forward() {
        window.goForward()
    }

    function arrived(index) {
        const top = stack.currentItem
        return top !== null && top.currentUrl !== "bench" && stack.depth >= 2
    }

    // The stack moves, or Forward still rests after the page came.
    function busy() {
        return stack.busy || !window.navigationSettled
    }
}
