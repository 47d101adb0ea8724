import QtQuick
import QtTest
import QtQuick.Controls
import "qrc:/logic.js" as JSL

// The project page against the recording programming service, with the real FILEIO
// and DATA.
MainWindowCase {
    id: testCase
    name: "LoadProject"

    function openProject(params, loadBinMode) {
        windowSettings().loadBinMode = loadBinMode !== undefined ? loadBinMode : 0
        windowSettings().personBeforeLoadProject = 2
        LOADER.projectFileResult = { HWType: 4864, SWUid: "abc", SWVersion: 4, SWBuild: 12 }
        var p = { hwType: 4864, swGuid: "", invalidProject: false, uid: "q1" }
        for (var k in params)
            p[k] = params[k]
        LOADER.clearCalls()
        return forwardTo("qrc:/LoadProject.qml", { connection: { protocol: "RS485", port: "COM4" },
                                                   settings: {}, parameters: p })
    }

    function test_opening_data() {
        return [
            { tag: "damaged project", params: { invalidProject: true, hwType: 4096,
                                                swGuid: "368eea9cbfb943308168c20dcf3b311a" },
              config: false, configEnabled: false, reset: true, resource: true },
            { tag: "own page for the project", params: { hwType: 4096, swGuid: "368eea9cbfb943308168c20dcf3b311a" },
              config: true, configEnabled: true, reset: true, resource: true },
            { tag: "no page, no standard project", params: { hwType: 4864 },
              config: false, configEnabled: true, reset: false, resource: false }
        ]
    }

    function test_opening(data) {
        var page = openProject(data.params)
        compare(page.radioButtonConfig.checked, data.config)
        compare(page.radioButtonLoadPrj.checked, !data.config)
        compare(page.radioButtonConfig.enabled, data.configEnabled)
        compare(page.resetEEPROM.checked, data.reset)
        compare(page.resourceFile.checked, data.resource)
        if (data.resource && !data.config)
            verify(!page.selectedFile.enabled)
    }

    function test_project_labels_data() {
        return [
            { tag: "standard project", hw: 4096, result: { HWType: 4096, SWUid: "s1", SWVersion: 2, SWBuild: 3 },
              path: ":/Devices/Selvo/368eea9cbfb943308168c20dcf3b311a.bin", labels: ["Selvo", "s1", "2.3"] },
            { tag: "unknown type", hw: 4864, result: { HWType: 7, SWUid: "s2", SWVersion: 1, SWBuild: 0 },
              path: "", labels: ["неизвестный7", "s2", "1.0"] },
            { tag: "unreadable", hw: 4864, result: { errorDetail: "bad" }, path: "", labels: ["", "", ""] }
        ]
    }

    function test_project_labels(data) {
        windowSettings().loadBinMode = 0
        LOADER.projectFileResult = data.result
        LOADER.clearCalls()
        var page = forwardTo("qrc:/LoadProject.qml", { parameters: { hwType: data.hw, swGuid: "", invalidProject: true },
                                                       connection: {}, settings: {} })
        compare(lastCall(LOADER, "projectFile").args, [data.path])
        compare([page.labelHWType, page.labelCode, page.labelVersion], data.labels)
    }

    function test_network_store_mode() {
        var page = openProject({}, 1)
        compare(lastCall(LOADER, "projectFile"), null, "labels are not refreshed")
        verify(!page.selectedFile.visible)
        verify(page.httpFile.visible)
        page.httpFile.text = "remote.bin"
        mouseClick(control("forwardButton"))
        waitStill()
        compare(window.forwardParams.binfile, "remote.bin")
        compare(window.forwardUrl, "qrc:/LoadProjectProcess.qml")
        compare(window.forwardParams.lock, true)
        compare(window.forwardParams.needPairing, true)
        JSL.ui.previos()
        window.longProcess = false
    }

    function test_configure_file_data() {
        return [
            { tag: "json", name: "desc.json", content: "{\"data\": []}", url: "qrc:/ConfigTable.qml" },
            { tag: "capital CFG is a description", name: "desc.CFG", content: "{}", url: "qrc:/ConfigTable.qml" },
            { tag: "missing file", name: "", url: "" }
        ]
    }

    function test_configure_file(data) {
        var page = openProject({ hwType: 4864 })
        page.radioButtonConfig.checked = true
        var path = data.name !== "" ? testFiles.write(data.name, data.content) : "/nonexistent/quorvel.json"
        page.configFile.text = path
        window.forwardUrl = undefined
        mouseClick(control("forwardButton"))
        waitStill()
        verify(DEVICE.dataSource === DATA)
        if (data.url === "") {
            verify(String(stack.currentItem).indexOf("ErrorMsg") === 0)
            compare(stack.currentItem.msgTitle, "Ошибка чтения файла")
            verify(stack.currentItem.msgDetail !== "")
            compare(stack.get(stack.depth - 2), page, "the project page stays under the error page")
            return
        }
        compare(window.forwardUrl, data.url)
        compare(window.forwardParams.configFilePath, path)
    }

    function test_configure_device_page() {
        var page = openProject({ hwType: 4096, swGuid: "368eea9cbfb943308168c20dcf3b311a" })
        verify(page.radioButtonConfig.checked)
        mouseClick(control("forwardButton"))
        waitStill()
        compare(window.forwardUrl, "qrc:/Devices/Selvo/SelvoXConfig.qml")
        compare(window.forwardParams.forwardUrl, "qrc:/ConfigDevSearch.qml")
        compare(window.forwardParams.configFilePath, "")
        compare(window.forwardParams.resetEEPROM, true)
    }

    function test_dui_from_device_data() {
        return [ { tag: "read", ok: true }, { tag: "failed", ok: false } ]
    }

    function test_dui_from_device(data) {
        var page = openProject({ hwType: 4864 })
        page.radioButtonConfig.checked = true
        LOADER.clearCalls()
        mouseClick(control("forwardButton"))
        waitStill()
        compare(stack.currentItem.text, "Подождите...")
        var load = lastCall(LOADER, "startLoad").args[0]
        compare(load.loadDUIFile, true)
        compare(load.needPairing, true)
        compare(load.binFilePath, undefined)
        if (data.ok) {
            LOADER.onEndLoad("{\"hmi\": {}}", "q1")
            // The host page replaces the wait page with the description.
            compare(page.forwardParams.configFile, "{\"hmi\": {}}")
            compare(page.forwardParams.start, "screen")
            compare(page.forwardParams.entropy, 16)
            verify(page.forwardParams.device === DEVICE)
            // The host page leaves before the window goes, as it does when the user closes it.
            stack.pop(page, StackView.Immediate)
            waitStill()
        } else {
            LOADER.onError({ errorDetail: "Нет ответа" }, "q1")
            waitStill()
            compare(stack.currentItem.msgTitle, "Ошибка загрузки файла конфигурации из устройства")
            compare(stack.currentItem.msgDetail, "Нет ответа")
            compare(stack.get(stack.depth - 2), page)
        }
    }
}
