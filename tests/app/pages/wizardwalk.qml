import QtQuick
import "qrc:/logic.js" as JSL

// Walks the wizard in the real program: start page, search settings, search, device
// information, project, programming progress. Over the network (the default) pairing
// comes after the search; with "--walk-port NAME" on the program's command line the
// search runs on that COM port at 9600 baud, even parity, and hands over to the
// information page by itself. Each step waits for its page, then acts as a user would.
// Every text the progress page shows is printed as "walk-text: ..."; the run exits 0 at
// the progress page's end, 1 when a step is not reached in time (after printing where
// it stopped).
QtObject {
    id: walk

    readonly property string serialPort: {
        var args = Qt.application.arguments
        var at = args.indexOf("--walk-port")
        return at >= 0 && at + 1 < args.length ? args[at + 1] : ""
    }
    readonly property bool overSerial: serialPort !== ""
    property var window: Qt.createComponent("qrc:/main.qml").createObject(null)
    property int step: 0
    property double stepStarted: Date.now()
    property var progressPage: null

    // The hand-over from a second start has nothing to do here.
    function activatWindow() {
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function forwardButton() {
        return findNamed(window.contentItem, "forwardButton")
    }

    function forward() {
        forwardButton().clicked()
    }

    function top(name) {
        var stack = JSL.ui.nav
        var item = stack.currentItem
        // The window's Forward acts once its page has stood a moment, as for a user.
        return window.navigationSettled && item !== null && (item.currentUrl === name || String(item).indexOf(name) === 0)
                ? item : null
    }

    function showText() {
        console.info("walk-text: " + progressPage.text.split("\n")[0])
    }

    // Each step: the page it waits for, what else must hold, and what the user does.
    // The link's own steps sit between the search settings and the information page.
    readonly property var steps: [
        { page: "qrc:/Home.qml", act: function (p) { forward() } },
        { page: "qrc:/ConfigDevSearch.qml", ready: function (p) { return !overSerial || p.comPorts.find(serialPort) >= 0 },
          act: function (p) {
            if (overSerial) {
                p.mode.currentIndex = p.mode.find("RS485")
                p.comPorts.currentIndex = p.comPorts.find(serialPort)
                p.portSpeed.currentIndex = p.portSpeed.find("9600")
                p.portParity.currentIndex = p.portParity.indexOfValue(2)
                p.checkBox.checked = false
            } else {
                p.mode.currentIndex = p.mode.find("Ethernet")
            }
            forward()
        } }
    ].concat(overSerial ? [] : [
        { page: "TCPSearch", ready: function (p) { return !p.searching && p.deviceModel.count > 0 },
          act: function (p) {
            p.list.currentIndex = 0
            forward()
        } },
        { page: "Pairing", act: function (p) {
            p.password = "secret12"
            forward()
        } },
        { page: "PairingTCPDevice", ready: function (p) { return forwardButton().visible },
          act: function (p) { forward() } }
    ]).concat([
        { page: "DevInfo", act: function (p) {
            var where = overSerial ? [p.connection.port, p.devMBAddr.text, p.devPortSpeed.currentText,
                                      p.devPortParity.currentValue].join(" ")
                                   : p.tfIP.text
            console.info("walk-device: " + p.devCaption + " " + p.devVersion + " " + where)
            forward()
        } },
        // The progress page is pushed at once and starts the load as it is made: its
        // texts are followed from there, not after its transition.
        { page: "qrc:/LoadProject.qml", ready: function (p) { return p.resourceFile.checked },
          act: function (p) {
            forward()
            progressPage = JSL.ui.nav.currentItem
            showText()
            progressPage.textChanged.connect(showText)
        } },
        { page: "LoadProjectProcess", ready: function (p) { return forwardButton().visible && !window.longProcess },
          act: function (p) {
            poll.running = false
            Qt.exit(0)
        } }
    ])

    property Timer poll: Timer {
        interval: 20
        repeat: true
        running: true
        onTriggered: {
            var s = walk.steps[walk.step]
            var page = walk.top(s.page)
            if (page && (!s.ready || s.ready(page))) {
                walk.step += 1
                walk.stepStarted = Date.now()
                s.act(page)
            } else if (Date.now() - walk.stepStarted > 30000) {
                running = false
                var current = JSL.ui.nav.currentItem
                console.warn("walk: step " + walk.step + " (" + s.page + ") not reached; on " + String(current)
                             + (current && current.message !== undefined ? " saying " + current.message : ""))
                Qt.exit(1)
            }
        }
    }
}
