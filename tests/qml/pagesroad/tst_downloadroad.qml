import QtQuick
import QtTest
import "qrc:/Components"
import "qrc:/logic.js" as JSL

// A project from the network store, through the project page's Forward: the progress page
// stands on the stack with its Cancel while the file downloads, Cancel ends the download,
// and a store that trickles or floods ends with an error text on that page.
RoadCase {
    id: road
    name: "DownloadRoad"

    AppSettings { id: store }

    // What the window showed once the download had begun, and the step taken then.
    property var seen: null
    property var whileDownloading: null

    Timer {
        id: watcher
        property string path: ""
        interval: 20
        repeat: true
        onTriggered: {
            if (HTTPPEER.lines.indexOf("REQUEST /" + path) < 0)
                return
            if (road.seen === null)
                road.seen = road.look()
            // The step waits until Back and Forward act, a moment after the page came. The
            // download holds the test in its own event loop: only a handler can act now.
            if (!road.window.navigationSettled)
                return
            stop()
            if (road.whileDownloading)
                road.whileDownloading()
        }
    }

    // What the window shows.
    function look() {
        var page = road.stack.currentItem
        return {
            page: String(page).split("_")[0],
            title: page.title,
            text: page.text,
            back: road.control("backButton").text,
            backVisible: road.control("backButton").visible,
            forwardVisible: road.control("forwardButton").visible,
            busy: road.stack.busy,
            longProcess: road.window.longProcess
        }
    }

    function initTestCase() {
        verify(HTTPPEER.start("127.0.0.131"), "the HTTP peer starts")
    }

    function beforeTest() {
        HTTPPEER.clear()
        seen = null
        whileDownloading = null
        store.setValue("loadBinMode", 1)
        store.setValue("sourceBinFile", HTTPPEER.base)
    }

    function afterTest() {
        watcher.stop()
        DOWNLOADS.setDeadline(-1)
        store.setValue("loadBinMode", 0)
    }

    // The project page of a controller, in load mode with a file of the network store.
    function loadFromStore(path) {
        openMain()
        JSL.ui.forward({ url: "qrc:/LoadProject.qml", replace: false, params: {
            connection: { protocol: "Ethernet", devIP: "127.0.0.132" }, settings: {},
            parameters: { uid: "d1", hwType: 1, swGuid: "", invalidProject: false } } })
        var project = waitForPage("qrc:/LoadProject.qml")
        project.radioButtonLoadPrj.checked = true
        project.httpFile.text = path
        watcher.path = path
        watcher.start()
        forward()
    }

    function gone(path) {
        return HTTPPEER.lines.some(function (line) { return line.indexOf("GONE /" + path + " ") === 0 })
    }

    function test_cancelEndsTheDownload() {
        whileDownloading = function () { mouseClick(road.control("backButton")) }
        loadFromStore("trickle/200")
        tryVerify(function () { return road.seen !== null }, 20000)
        compare(seen.page, "LoadProjectProcess")
        compare(seen.title, "Загрузка проекта")
        compare(seen.text, "Загрузка проекта...")
        compare([seen.back, seen.backVisible, seen.forwardVisible], ["<<< Отмена", true, false])
        verify(!seen.busy)
        verify(seen.longProcess)
        // Back on the project page, the server sees the client go, and the window may close.
        waitForPage("qrc:/LoadProject.qml", 10000)
        tryVerify(function () { return road.gone("trickle/200") }, 10000)
        verify(!window.longProcess)
    }

    function test_storeThatNeverEnds_data() {
        return [
            { tag: "a byte now and then", path: "trickle/100", deadline: 1500,
              text: "Ошибка открытия проекта - Превышено время загрузки файла" },
            { tag: "a body without end", path: "flood", deadline: -1,
              text: "Ошибка открытия проекта - Файл слишком большой" }
        ]
    }

    function test_storeThatNeverEnds(data) {
        DOWNLOADS.setDeadline(data.deadline)
        loadFromStore(data.path)
        var progress = waitForPage("LoadProjectProcess", 60000)
        tryCompare(progress, "text", data.text, 60000)
        verify(!window.longProcess)
        verify(!progress.indicator)
        compare(control("backButton").text, "<<< Назад")
        verify(control("forwardButton").visible)
        tryVerify(function () { return road.gone(data.path) }, 10000)
    }

    // A file the store hands over whole goes on to the project file checks.
    function test_wholeFileIsChecked() {
        loadFromStore("file/1000")
        var progress = waitForPage("LoadProjectProcess", 20000)
        tryCompare(progress, "text", "Файл проекта поврежден, не совпадает контрольная сумма", 20000)
        verify(!window.longProcess)
    }
}
