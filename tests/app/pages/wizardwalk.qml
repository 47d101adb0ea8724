import QtQuick
import "qrc:/logic.js" as JSL

// Walks the wizard in the real program over the network: start page, search settings,
// search, pairing, device information, project, programming progress. Each step waits
// for its page, then acts as a user would. Every text the progress page shows is
// printed as "walk-text: ..."; the run exits 0 at the progress page's end, 1 when a
// step is not reached in time (after printing where it stopped).
QtObject {
    id: walk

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
        return !stack.busy && item !== null && (item.currentUrl === name || String(item).indexOf(name) === 0)
                ? item : null
    }

    function showText() {
        console.info("walk-text: " + progressPage.text.split("\n")[0])
    }

    // Each step: the page it waits for, what else must hold, and what the user does.
    readonly property var steps: [
        { page: "qrc:/Home.qml", act: function (p) { forward() } },
        { page: "qrc:/ConfigDevSearch.qml", act: function (p) {
            p.mode.currentIndex = p.mode.find("Ethernet")
            forward()
        } },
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
          act: function (p) { forward() } },
        { page: "DevInfo", act: function (p) {
            console.info("walk-device: " + p.devCaption + " " + p.devVersion + " " + p.tfIP.text)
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
    ]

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
