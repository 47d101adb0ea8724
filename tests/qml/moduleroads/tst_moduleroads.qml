import QtQuick
import QtTest
import "../pagesroad"
import "qrc:/logic.js" as JSL

// A newcomer's walk with a simulated I/O module on a pty: search, device information, the
// project page, "Конфигурирование контроллера", a change written to the module, and the
// device pages left by each way out: Back (the change written on the way), the gear pressed
// while that write runs, a new search from the test page, closing the window. Then a load
// of the standard project and a new search on the same port: both work, as the port is
// free again.
RoadCase {
    id: road
    name: "ModuleRoads"

    // hwType, program, fixture; the configuration page, the pages Forward leads through to
    // the test page (the last Forward writes), the register a change writes and its value.
    readonly property var models: ({
        "Selvo": { hwType: 4096, program: "368eea9cbfb943308168c20dcf3b311a", version: 2, build: 3,
                   fixture: "modules/selvo.json", config: "SelvoXConfig", pages: ["SelvoXConfigDetail", "SelvoXTest"],
                   register: 17, change: function (page) { return changeType(page.typeBoxes[1]) } },
        "Selka": { hwType: 4129, program: "77c675efb3234842ac479c8486b7f8b1", version: 1, build: 0,
                   fixture: "modules/selka.json", config: "SelkaConfig", pages: ["SelkaTest"],
                   register: 36, change: function (page) { return toggleDefault(page, 4) } },
        "Selmo": { hwType: 4145, program: "78b985f8ed2e44239d038d9a1f0e51bf", version: 2, build: 3,
                   fixture: "modules/selmo.json", config: "SelmoConfig", pages: ["SelmoConfigDetail", "SelmoTest", "SelmoTestOut"],
                   register: 17, change: function (page) { return changeType(page.typeBoxes[1]) } },
        // Its calibration points are written by Forward, and the end page reads the voltages.
        "Gavro": { hwType: 769, program: "7e2c3d4b5a6f7e8d9c0b1a2f3e4d5c6b", version: 1, build: 0, fixture: "",
                   config: "GavroConfig" }
    })

    function afterTest() {
        MODULE.stop()
    }

    function quick() {
        // Without the pause against double clicks and without animation: the cases look at
        // where the roads lead, not at how the pages move.
        window.settleInterval = 0
        stack.pushEnter = null
        stack.pushExit = null
        stack.popEnter = null
        stack.popExit = null
        stack.replaceEnter = null
        stack.replaceExit = null
    }

    // An input type box set to another type of its list, as a user picks one; the code chosen.
    function changeType(box) {
        var index = box.currentIndex === 0 ? 1 : 0
        box.currentIndex = index
        box.activated(index)
        return box.model.get(index).value
    }

    // The default state of output `n` (from 0) switched, as a user clicks it; the new state.
    function toggleDefault(page, n) {
        page.listView.positionViewAtIndex(n, 0)
        var box = findNamed(page.listView.itemAtIndex(n), "default" + n)
        verify(box, "the default switch of output " + (n + 1))
        mouseClick(box)
        return box.checked ? 1 : 0
    }

    // Waits until nothing moves and no exchange runs, with `name` on top.
    function settled(name, timeout) {
        tryVerify(function () {
            var top = stack.currentItem
            return !stack.busy && top !== null && String(top).indexOf(name) === 0 && !JSL.exchangeBusy()
                    && window.navigationSettled
        }, timeout !== undefined ? timeout : 15000, "page " + name + ", at rest")
        return stack.currentItem
    }

    function back() {
        tryVerify(function () { return window.navigationSettled })
        mouseClick(control("backButton"))
    }

    // From the search settings to the information page of the module on the pty; at `address`
    // when given, else by the scan.
    function search(address) {
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        settings.comPorts.model = SPMNG.available()
        var portIndex = settings.comPorts.find(MODULE.port)
        verify(portIndex >= 0, "the pty is offered")
        settings.comPorts.currentIndex = portIndex
        settings.portSpeed.currentIndex = settings.portSpeed.find("9600")
        settings.portParity.currentIndex = settings.portParity.indexOfValue(2)
        settings.checkBox.checked = address !== undefined
        if (address !== undefined)
            settings.devMBAddr.text = String(address)
        forward()
        var info = waitForPage("DevInfo", 30000)
        compare(info.connection.port, MODULE.port)
        return info
    }

    // On the project page: the standard project loaded, to its end; the text it ends with.
    function load() {
        var project = waitForPage("qrc:/LoadProject.qml")
        project.radioButtonLoadPrj.checked = true
        // A model without a standard project: a file of the user's.
        if (!project.resourceFile.enabled) {
            project.selectedFile.text = MODULE.writeProject(project.parameters.hwType)
            project.resourceFile.checked = false
        }
        var before = MODULE.codeRequests()
        forward()
        var progress = waitForPage("LoadProjectProcess")
        tryVerify(function () { return control("forwardButton").visible }, 60000, "the load ends")
        verify(MODULE.codeRequests() > before, "the program went to the module")
        return progress.text.split("\n")[0]
    }

    // The walk to the model's configuration page, read from the module.
    function configure(model) {
        var m = models[model]
        verify(MODULE.start(m.hwType, m.program, m.version, m.build, m.fixture), "the simulated module starts")
        openMain()
        quick()
        forward()
        search()
        forward()
        var project = waitForPage("qrc:/LoadProject.qml")
        verify(project.radioButtonConfig.checked, "configuration is offered")
        forward()
        return settled(m.config)
    }

    function test_wayOut_data() {
        var rows = []
        for (var model of ["Selvo", "Selka", "Selmo"]) {
            for (var way of ["Back", "gear", "new search", "closing"])
                rows.push({ tag: model + ", " + way, model: model, way: way })
        }
        return rows
    }

    function test_wayOut(data) {
        var m = models[data.model]
        var config = configure(data.model)
        var value = m.change(config)
        verify(MODULE.holding(m.register, 1)[0] !== value, "a change to write")

        if (data.way === "Back" || data.way === "gear") {
            if (data.way === "gear") {
                // The write takes a while: the user looks at the settings meanwhile.
                verify(MODULE.fault({ kind: "delay", delay_ms: 500, prefix: "10" }))
            }
            back()
            if (data.way === "gear") {
                waitForPage("WaitMsg")
                mouseClick(control("settingsButton"))
                waitForPage("qrc:/Settings.qml")
                tryVerify(function () { return MODULE.holding(m.register, 1)[0] === value }, 10000, "the write is through")
                // The write is over: the port is let go while the user is still there.
                tryVerify(function () { return !JSL.exchangeBusy() }, 10000, "the write ends")
                tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free under the settings")
                compare(stack.currentItem.currentUrl, "qrc:/Settings.qml")
                back()
            }
            settled("LoadProject")
            compare(MODULE.holding(m.register, 1)[0], value, "the change reached the module")
            tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free")
            compare(load(), "Загрузка успешно завершена.")
            // Where the load's end says the module is now.
            forward()
            var info = search(247)
            compare(info.devMBAddr.text, "247")
            return
        }

        // On through the pages to the test page: the last Forward writes the change.
        for (var i = 0; i < m.pages.length; ++i) {
            forward()
            settled(m.pages[i])
        }
        compare(MODULE.holding(m.register, 1)[0], value, "the change reached the module")
        if (data.way === "new search") {
            forward()
            settled("ConfigDevSearch")
        } else {
            window.close()
            tryVerify(function () { return !window.visible }, 5000, "the window closes")
            tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free once the window is closed")
            dropWindow()
            // The program anew.
            openMain()
            quick()
            forward()
        }
        tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free")
        search()
        forward()
        compare(load(), "Загрузка успешно завершена.")
    }

    // The Gavro's calibration points written by Forward; the end page reads the voltages
    // again and again. Left by Back (to the points, then to the project page), the gear
    // there and Back, a new search, closing.
    function test_calibrationWayOut_data() {
        return [{ tag: "Back", way: "Back" }, { tag: "gear", way: "gear" }, { tag: "new search", way: "new search" },
                { tag: "closing", way: "closing" }]
    }

    function test_calibrationWayOut(data) {
        var config = configure("Gavro")
        config.minVolt = "100"
        config.minADC = "200"
        config.maxVolt = "500"
        config.maxADC = "3000"
        forward()
        var end = settled("CalibrationEnd")
        compare(MODULE.block(0x2000, 4), [100, 200, 500, 3000], "the points reached the device")
        tryVerify(function () { return end.volt !== "" }, 5000, "the voltage is read")
        if (data.way === "gear") {
            mouseClick(control("settingsButton"))
            waitForPage("qrc:/Settings.qml")
            back()
            settled("CalibrationEnd")
        }
        if (data.way === "Back" || data.way === "gear") {
            back()
            settled("GavroConfig")
            back()
            settled("LoadProject")
            tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free")
            compare(load(), "Загрузка успешно завершена.")
            forward()
            compare(search().devMBAddr.text, "12")
            return
        }
        if (data.way === "new search") {
            forward()
            settled("ConfigDevSearch")
        } else {
            window.close()
            tryVerify(function () { return !window.visible }, 5000, "the window closes")
            tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free once the window is closed")
            dropWindow()
            openMain()
            quick()
            forward()
        }
        tryVerify(function () { return MODULE.portFree() }, 5000, "the port is free")
        search()
        forward()
        compare(load(), "Загрузка успешно завершена.")
    }
}
