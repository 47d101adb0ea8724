import QtQuick
import QtTest
import "../pagesroad"
import "qrc:/logic.js" as JSL

// A project load as a service engineer makes it: the project page of a network controller,
// Next, the progress page, Cancel or the end; the controller is the simulated one, and what
// the page says of it is what the programming service knows.
RoadCase {
    id: road
    name: "LoadRoad"

    readonly property string address: "127.0.0.151"
    readonly property string stays: "Контроллер остался в режиме программирования: программа в нём не выполняется, пока загрузка проекта не будет завершена."
    readonly property string mayStay: "Контроллер мог перейти в режим программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена."
    readonly property string mayRemain: "Контроллер мог остаться в режиме программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена."
    // Each case a controller of its own: the service remembers them for the whole run.
    property int controllers: 0
    property string uid: ""

    function initTestCase() {
        // A twentieth of the limits: a silent request is given up after 250 ms, four times.
        LOADPEER.setTimeScale(0.05)
    }

    function cleanupTestCase() {
        LOADPEER.setTimeScale(1)
    }

    function afterTest() {
        LOADPEER.stop()
        LOADPEER.setTimeScale(0.05)
    }

    function project(extra) {
        var doc = { HWType: 0, SWUid: "0123456789abcdef0123456789abcdef", SWVersion: 3, SWBuild: 14, version: 2,
                    code: "00112233445566778899", files: [{ fileName: "/a", data: "616263" }] }
        for (var key in extra)
            doc[key] = extra[key]
        return LOADPEER.writeProject("p.bin", doc)
    }

    // The project page of a controller found on the network, in load mode with a project file;
    // `where` gives its address and uid, else it is a controller of its own at `address`.
    function openProject(extra, where) {
        var at = where ? where.address : address
        verify(LOADPEER.startTcp(at), "the simulated controller starts")
        controllers += 1
        uid = where ? where.uid : "c" + controllers
        var path = project(extra)
        openMain()
        // Moves without animation and without the pause against double clicks: the cases
        // look at where a load ends, not at how the pages move.
        window.settleInterval = 0
        stack.pushEnter = null
        stack.pushExit = null
        stack.popEnter = null
        stack.popExit = null
        stack.replaceEnter = null
        stack.replaceExit = null
        return pushProject(at, uid, path)
    }

    function pushProject(at, uid, path) {
        var below = stack.currentItem
        JSL.ui.forward({ url: "qrc:/LoadProject.qml", replace: false, params: {
            connection: { protocol: "Ethernet", devIP: at },
            // Its access mask opens it without a login.
            settings: { modbusTcpAccess: 268435455 },
            parameters: { uid: uid, hwType: 4864, swGuid: "", invalidProject: false } } })
        tryVerify(function () { return stack.currentItem !== below && !stack.busy })
        var page = waitForPage("qrc:/LoadProject.qml")
        page.radioButtonLoadPrj.checked = true
        page.selectedFile.text = path
        return page
    }

    function note(page) {
        return findNamed(page, "programmingModeNote")
    }

    // The note a page shows: its text, or "" while it is hidden.
    function noteText(page) {
        var n = note(page)
        return n.visible ? n.text : ""
    }

    function sent(prefix) {
        return LOADPEER.requests().some(function (adu) { return adu.substring(14).indexOf(prefix) === 0 })
    }

    function startLoad() {
        forward()
        var progress = waitForPage("LoadProjectProcess")
        tryVerify(function () { return progress.started })
        return progress
    }

    function waitForEnd(progress) {
        tryVerify(function () { return control("forwardButton").visible }, 15000, "the load ends")
        verify(!window.longProcess)
        verify(!progress.indicator)
        compare(control("backButton").text, "<<< Назад")
    }

    // Cancel while a step's request is out: back on the project page, which says what the
    // controller was left in.
    function test_cancel_data() {
        return [
            { tag: "at programming mode", request: "4f00070001", note: mayStay },
            { tag: "at the code", request: "15", note: stays },
            { tag: "at a file", request: "6413", note: stays },
            { tag: "at the working mode", request: "4f00070002", note: mayRemain }
        ]
    }

    function test_cancel(data) {
        // The request waits its full time for the answer kept back, and the user cancels.
        LOADPEER.setTimeScale(1)
        var page = openProject({})
        compare(noteText(page), "")
        LOADPEER.fault({ prefix: data.request, kind: "park" })
        startLoad()
        tryVerify(function () { return road.sent(data.request) }, 10000, "the request is out")
        compare(control("backButton").text, "<<< Отмена")
        mouseClick(control("backButton"))
        compare(waitForPage("qrc:/LoadProject.qml"), page)
        verify(!window.longProcess)
        compare(noteText(page), data.note)
    }

    // A step that fails: its text on the progress page with what the controller was left
    // in, which the project page says too once the user is back.
    function test_failure_data() {
        return [
            { tag: "programming mode unanswered", fault: { prefix: "4f00070001", kind: "silence", count: 4 },
              text: "Ошибка перехода в режим программирования - ", note: mayStay },
            { tag: "programming mode refused", fault: { prefix: "4f00070001", kind: "exception", code: 4 },
              text: "Ошибка перехода в режим программирования - Ошибка протокола Modbus 4", note: "" },
            // A refusal or no answer in programming mode: the controller may have been reset.
            { tag: "code refused", fault: { prefix: "15", kind: "exception", code: 4 },
              text: "Ошибка команды записи кода интерпретатора - ", note: mayRemain },
            { tag: "code unanswered", fault: { prefix: "15", kind: "silence", count: 4 },
              text: "Ошибка команды записи кода интерпретатора - ", note: mayRemain },
            { tag: "file refused", fault: { prefix: "6412", kind: "exception", code: 4 },
              text: "Ошибка команды создания файла /a. ", note: mayRemain },
            { tag: "working mode refused", fault: { prefix: "4f00070002", kind: "exception", code: 4 },
              text: "Ошибка перевода устройства в рабочий режим - ", note: stays },
            { tag: "working mode unanswered", fault: { prefix: "4f00070002", kind: "silence", count: 4 },
              text: "Ошибка перевода устройства в рабочий режим - ", note: mayRemain }
        ]
    }

    function test_failure(data) {
        var page = openProject({})
        var fault = data.fault
        LOADPEER.fault(fault)
        var progress = startLoad()
        waitForEnd(progress)
        verify(progress.text.indexOf(data.text) === 0, progress.text)
        compare(noteText(progress), data.note)
        mouseClick(control("backButton"))
        compare(waitForPage("qrc:/LoadProject.qml"), page)
        compare(noteText(page), data.note)
    }

    // A controller that drops the connection at the check after working mode, as one that
    // restarts can, and takes the next: the load ends well, and the controller left in
    // programming mode by the load before is no longer said to be.
    function test_dropped_at_the_check() {
        var page = openProject({})
        LOADPEER.fault({ prefix: "15", kind: "exception", code: 4 })
        waitForEnd(startLoad())
        mouseClick(control("backButton"))
        waitForPage("qrc:/LoadProject.qml")
        compare(noteText(page), mayRemain)

        LOADPEER.clear()
        LOADPEER.fault({ prefix: "08", kind: "drop" })
        var progress = startLoad()
        waitForEnd(progress)
        compare(progress.text, "Загрузка успешно завершена.")
        compare(noteText(progress), "")
        compare(LOADPEER.requests().filter(function (adu) { return adu.substring(14, 16) === "08" }).length, 2)
        mouseClick(control("backButton"))
        waitForPage("qrc:/LoadProject.qml")
        compare(noteText(page), "")
    }

    // Two network controllers whose identification carries no uid: the first, cancelled
    // during its code, is said to stay in programming mode, the second is not, and the
    // second's good load leaves the first's note as it was.
    function test_controllers_without_uid() {
        LOADPEER.setTimeScale(1)
        var first = openProject({}, { address: address, uid: "" })
        var path = first.selectedFile.text
        LOADPEER.fault({ prefix: "15", kind: "park" })
        startLoad()
        tryVerify(function () { return road.sent("15") }, 10000, "the code is out")
        mouseClick(control("backButton"))
        compare(waitForPage("qrc:/LoadProject.qml"), first)
        compare(noteText(first), stays)
        compare(LOADPEER.command({ cmd: "block", address: 7, count: 1 }).hex, "0001")

        verify(LOADPEER.startTcp("127.0.0.152"), "the second controller starts")
        var second = pushProject("127.0.0.152", "", path)
        verify(second !== first)
        compare(noteText(second), "")
        var progress = startLoad()
        waitForEnd(progress)
        compare(progress.text, "Загрузка успешно завершена.")
        compare(noteText(progress), "")
        mouseClick(control("backButton"))
        compare(waitForPage("qrc:/LoadProject.qml"), second)
        compare(noteText(second), "")
        mouseClick(control("backButton"))
        compare(waitForPage("qrc:/LoadProject.qml"), first)
        compare(noteText(first), stays)
    }

    // A program that is not plain hex is refused before anything reaches the controller.
    function test_damaged_code_data() {
        return [
            { tag: "letters that are no digits", code: "00112g" },
            { tag: "an odd count of digits", code: "0011223" },
            { tag: "a number", code: 1234 }
        ]
    }

    function test_damaged_code(data) {
        openProject({ code: data.code })
        var progress = startLoad()
        waitForEnd(progress)
        compare(progress.text, "Файл проекта поврежден: код программы не читается.")
        compare(noteText(progress), "")
        compare(LOADPEER.requests(), [])
    }
}
