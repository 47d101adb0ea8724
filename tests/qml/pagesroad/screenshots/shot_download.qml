import QtQuick
import QtTest
import "qrc:/Components"
import "qrc:/logic.js" as JSL
import ".."

// The programming progress page while a project downloads from the network store, in both
// languages.
RoadCase {
    id: road
    name: "ShotDownload"

    AppSettings { id: store }

    property string lang: "ru"
    property bool shot: false
    // What the picture check found, taken from the watcher where it cannot fail the test.
    property string pictureError: ""

    Timer {
        id: watcher
        interval: 300
        repeat: true
        onTriggered: {
            if (HTTPPEER.lines.indexOf("REQUEST /trickle/200") < 0)
                return
            if (!road.shot) {
                // A window at rest draws no frame of its own: ask for one.
                road.window.contentItem.Window.window.update()
                road.waitForRendering(road.window.contentItem)
                try {
                    PICTURES.take(road.window.contentItem, "download_progress_" + road.lang)
                } catch (error) {
                    road.pictureError = String(error)
                }
                road.shot = true
            }
            // Cancel once it acts, a moment after the page came. The download holds the test
            // in its own event loop: only a handler can act now.
            if (!road.window.navigationSettled)
                return
            stop()
            road.mouseClick(road.control("backButton"))
        }
    }

    function shoot(lang) {
        road.lang = lang
        shot = false
        HTTPPEER.clear()
        INFO.applayTranslator(lang)
        openMain()
        JSL.ui.forward({ url: "qrc:/LoadProject.qml", replace: false, params: {
            connection: { protocol: "Ethernet", devIP: "127.0.0.132" }, settings: {},
            parameters: { uid: "d1", hwType: 1, swGuid: "", invalidProject: false } } })
        var project = waitForPage("qrc:/LoadProject.qml")
        project.radioButtonLoadPrj.checked = true
        project.httpFile.text = "trickle/200"
        watcher.start()
        forward()
        tryVerify(function () { return road.shot }, 20000)
        compare(pictureError, "")
        waitForPage("qrc:/LoadProject.qml", 10000)
        var old = window
        window = null
        WINDOWS.drop(old)
    }

    function test_shots() {
        verify(HTTPPEER.start("127.0.0.133"))
        store.setValue("loadBinMode", 1)
        store.setValue("sourceBinFile", HTTPPEER.base)
        shoot("ru")
        shoot("en")
        INFO.applayTranslator("ru")
        store.setValue("loadBinMode", 0)
    }
}
