import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL
import "qrc:/vcontrol/Components"

// Opens the main window as start-up would, walks it to the page named by the process
// argument after "--idle" and reports "idle-ready" once the stack has come to rest; the
// benchmark then measures the process's CPU time while nobody touches it. "--size WxH"
// gives the window that size first (800 x 600 without it).
//   start          the start page
//   device         the device-information page of a device whose firmware is current
//   device-old     the same page for outdated firmware: its version marker blinks
//   device-covered that page covered by the project page
//   dui            a DUI screen of 200 elements, its values known
//   wizard         the HVAC schema wizard at its details step: the air runs along the drawing
//   aerix-old      the Aerix settings page of a controller with outdated firmware and another
//                  project than the standard one: both its markers blink
//   aerix-covered  that page covered by the project page
//   search         the serial search page, its busy ring turning (no port is searched)
//   wait           the wait page with its message and busy ring
//   ring           the busy ring of the DUI screens' overlays, 120 px, on a page of its own
//   moves          the start page, with the device-information page pushed and taken off
//                  again, a move a second: what the page transitions cost
// The line names the renderer that draws the window. "--lang en" shows the pages in English.
QtObject {
    id: probe

    property var window: null
    property string target: {
        const args = Qt.application.arguments
        const at = args.indexOf("--idle")
        return at >= 0 && at + 1 < args.length ? args[at + 1] : "start"
    }
    property bool reported: false
    property size windowSize: {
        const args = Qt.application.arguments
        const at = args.indexOf("--size")
        const parts = at >= 0 && at + 1 < args.length ? args[at + 1].split("x") : []
        return parts.length === 2 ? Qt.size(Number(parts[0]), Number(parts[1])) : Qt.size(800, 600)
    }

    function device(version) {
        return {
            connection: { protocol: "RS485", port: "ttyQ0", addr: 1, baudrate: 9600, parity: 2 },
            settings: {},
            parameters: { hwType: 4867, ver: 3, build: version, swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" }
        }
    }

    function aerix() {
        return {
            connection: { devIP: "127.0.0.1" },
            settings: {},
            parameters: { hwType: 12544, ver: 5, build: 90, swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" }
        }
    }

    property Component ringPage: Component {
        Page {
            VBusyIndicator {
                anchors.centerIn: parent
                width: 120
                height: 120
            }
        }
    }

    function walk() {
        switch (probe.target) {
        case "search":
            // Taken for started: the page shows its ring and searches nothing.
            JSL.ui.forward({ url: "qrc:/ComSearch.qml", params: { connection: { protocol: "RS485" }, started: true },
                             replace: false })
            break
        case "wait":
            JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Ждите..." }, replace: false })
            break
        case "ring":
            JSL.ui.forward({ url: probe.ringPage, params: {}, replace: false })
            break
        case "moves":
            moveTimer.start()
            break
        case "device":
            JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: probe.device(35), replace: false })
            break
        case "device-old":
            JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: probe.device(20), replace: false })
            break
        case "device-covered":
            JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: probe.device(20), replace: false })
            JSL.ui.forward({ url: "qrc:/LoadProject.qml", params: probe.device(20), replace: false })
            break
        case "aerix-old":
            JSL.ui.forward({ url: "qrc:/Devices/Aerix/configuration.qml", params: probe.aerix(), replace: false })
            break
        case "aerix-covered":
            JSL.ui.forward({ url: "qrc:/Devices/Aerix/configuration.qml", params: probe.aerix(), replace: false })
            JSL.ui.forward({ url: "qrc:/LoadProject.qml", params: probe.device(20), replace: false })
            break
        case "wizard": {
            const folder = "qrc:/Devices/ca734696f9b846c8a78ff37a5f91ae62/"
            const state = Qt.createComponent(folder + "Components/WizardData.qml").createObject(probe)
            JSL.ui.forward({ url: folder + "ConfigWizardAddDetails.qml",
                             params: { connection: probe.device(35).connection, wizard: state }, replace: false })
            break
        }
        case "dui": {
            FILEIO.setPath(Qt.application.arguments[Qt.application.arguments.indexOf("--idle") + 2])
            const description = FILEIO.readAll()
            DEVICE.dataSource = DATA
            const params = probe.device(35)
            params.configFile = description
            params.device = DEVICE
            params.showPreloads = false
            params.isConstructor = false
            params.start = "screen"
            params.entropy = "16"
            JSL.ui.forward({ url: "qrc:/Constructor.qml", params: params, replace: false })
            // Every value of the screen known, as after the first read of the device.
            probe.fillValues()
            break
        }
        }
        restTimer.start()
    }

    function fillValues() {
        const description = JSON.parse(FILEIO.readAll())
        const variables = description.hmi["-2"].data
        for (let i = 0; i < variables.length; ++i) {
            const variable = DATA.variable(variables[i].name)
            if (variable)
                variable.value = i % 2
        }
    }

    property Timer moveTimer: Timer {
        interval: 1000
        repeat: true
        onTriggered: {
            if (JSL.ui.nav.depth > 1)
                JSL.ui.previos({})
            else
                JSL.ui.forward({ url: "qrc:/DevInfo.qml", params: probe.device(35), replace: false })
        }
    }

    function rendererName() {
        switch (probe.window.contentItem.GraphicsInfo.api) {
        case GraphicsInfo.Software: return "software"
        case GraphicsInfo.OpenGL: return "opengl"
        case GraphicsInfo.Vulkan: return "vulkan"
        default: return "api " + probe.window.contentItem.GraphicsInfo.api
        }
    }

    property Timer restTimer: Timer {
        interval: 50
        repeat: true
        onTriggered: {
            if (JSL.ui.nav.busy && !moveTimer.running)
                return
            stop()
            // What is on top, so a walk that went astray shows in the benchmark's output.
            const top = JSL.ui.nav.currentItem
            const inner = top && top.stack ? top.stack.currentItem : null
            console.info("idle-ready " + probe.target + " renderer " + probe.rendererName() + " depth "
                         + JSL.ui.nav.depth + " top " + top + (inner ? " showing " + inner : ""))
        }
    }

    Component.onCompleted: {
        const args = Qt.application.arguments
        const lang = args.indexOf("--lang")
        if (lang >= 0 && lang + 1 < args.length)
            INFO.applayTranslator(args[lang + 1])
        const component = Qt.createComponent("qrc:/main.qml")
        window = component.createObject(null)
        if (!window) {
            console.error(component.errorString())
            Qt.exit(2)
            return
        }
        window.x = 0
        window.y = 0
        window.width = probe.windowSize.width
        window.height = probe.windowSize.height
        window.frameSwapped.connect(function () {
            if (!probe.reported) {
                probe.reported = true
                probe.walk()
            }
        })
    }
}
