import QtQuick
import Quorvel 1.0
import "qrc:/logic.js" as JSL

// Opens the main window as start-up would, then, round after round, opens the DUI host with
// the description named after "--held" (one whose script never ends), lets it run for a while
// and reports the window's Forward button ("Закрыть") on screen; the benchmark presses it as a
// user does, through the display, and this page reports when the page changed. Lines on the
// error output:
//   held <round> <x> <y>              the button's centre on the screen
//   moved <round> <ms since epoch> <longest gap of a 500 ms tick while held> <messages while
//         held> <messages of the rule of the half since the start> <other messages since then>
//   done
// "--rounds N" (16), "--first-warm ms" (8000: the description's first runs take their whole
// limit before it is held), "--warm ms" (2500). "--lang en" shows the pages in English;
// "--shot file" saves a picture of the window as each round's press is due (the round's
// number before the file's ending), to look at.
QtObject {
    id: probe

    property var window: null
    readonly property var args: Qt.application.arguments
    function argument(name, fallback) {
        const at = args.indexOf(name)
        return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback
    }
    readonly property string description: argument("--held", "")
    readonly property int rounds: Number(argument("--rounds", "16"))
    readonly property int firstWarm: Number(argument("--first-warm", "8000"))
    readonly property int warm: Number(argument("--warm", "2500"))
    readonly property string shot: argument("--shot", "")

    property int round: 0
    property var host: null
    property bool waiting: false
    // What the user was told meanwhile: each stop or hold the guard reports is a message
    // on the host's screen.
    property int messages: 0
    property int shareMessages: 0
    property int otherMessages: 0
    property double lastBeat: 0
    property double longestBeat: 0

    function open() {
        FILEIO.setPath(probe.description)
        const text = FILEIO.readAll()
        DEVICE.dataSource = DATA
        JSL.ui.forward({ url: "qrc:/Constructor.qml", replace: false, params: {
            connection: { protocol: "RS485", port: "ttyQ0", addr: 1, baudrate: 9600, parity: 2 },
            settings: {},
            parameters: { hwType: 4867, ver: 3, build: 35, swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" },
            configFile: text, device: DEVICE, showPreloads: false, isConstructor: false,
            start: "screen", entropy: "16" } })
        probe.host = JSL.ui.nav.currentItem
        warmTimer.interval = probe.round === 0 ? probe.firstWarm : probe.warm
        warmTimer.start()
    }

    property Timer warmTimer: Timer {
        onTriggered: {
            const button = probe.find(probe.window.contentItem, "forwardButton")
            const centre = button.mapToGlobal(button.width / 2, button.height / 2)
            probe.longestBeat = 0
            probe.lastBeat = Date.now()
            probe.messages = 0
            probe.waiting = true
            if (probe.shot !== "") {
                const file = probe.shot.replace(/(\.[a-z]+)$/, "-" + probe.round + "$1")
                probe.window.contentItem.children[0].grabToImage(function (result) { result.saveToFile(file) })
            }
            console.info("held " + probe.round + " " + Math.round(centre.x) + " " + Math.round(centre.y))
        }
    }

    property Timer beat: Timer {
        interval: 500
        repeat: true
        running: probe.waiting
        onTriggered: {
            const now = Date.now()
            probe.longestBeat = Math.max(probe.longestBeat, now - probe.lastBeat)
            probe.lastBeat = now
        }
    }

    property Timer next: Timer {
        interval: 500
        onTriggered: {
            if (++probe.round >= probe.rounds) {
                console.info("done")
                Qt.quit()
                return
            }
            probe.open()
        }
    }

    property Connections stack: Connections {
        target: probe.window ? JSL.ui.nav : null
        function onCurrentItemChanged() {
            if (!probe.waiting || JSL.ui.nav.currentItem === probe.host)
                return
            probe.waiting = false
            const now = Date.now()
            probe.longestBeat = Math.max(probe.longestBeat, now - probe.lastBeat)
            console.info("moved " + probe.round + " " + now + " " + probe.longestBeat + " " + probe.messages + " "
                         + probe.shareMessages + " " + probe.otherMessages)
            probe.next.start()
        }
    }

    property Connections guard: Connections {
        target: ScriptGuard
        // The rule of the half is reason 3 where it has a reason of its own.
        function onStopped(reason) {
            probe.messages++
            if (reason === 3)
                probe.shareMessages++
            else
                probe.otherMessages++
        }
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children
        for (let i = 0; i < kids.length; ++i) {
            const found = probe.find(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    Component.onCompleted: {
        const lang = probe.argument("--lang", "")
        if (lang !== "")
            INFO.applayTranslator(lang)
        const component = Qt.createComponent("qrc:/main.qml")
        window = component.createObject(null)
        if (!window) {
            console.error(component.errorString())
            Qt.exit(2)
            return
        }
        window.x = 0
        window.y = 0
        window.width = 800
        window.height = 600
        let started = false
        window.frameSwapped.connect(function () {
            if (!started) {
                started = true
                probe.open()
            }
        })
    }
}
