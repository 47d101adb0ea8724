import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The device information page.
MainWindowCase {
    id: testCase
    name: "DevInfo"

    AppSettingsProbe { id: store }

    function cleanup() {
        closeWindow()
        INFO.applayTranslator("ru")
    }

    function serialDevice(params, conn) {
        var d = { connection: { protocol: "RS485", port: "COM4", addr: 12, baudrate: 19200, parity: 3 },
                  parameters: { hwType: 4610, ver: 2, build: 10, swGuid: "ca734696f9b846c8a78ff37a5f91ae62",
                                swVersion: 4, swBuild: 0, invalidProject: false, uid: "s1" } }
        for (var k in params)
            d.parameters[k] = params[k]
        for (var c in conn)
            d.connection[c] = conn[c]
        return d
    }

    function netDevice(params) {
        var d = { connection: { protocol: "Ethernet", devIP: "10.0.0.5", devName: "boiler" },
                  parameters: { hwType: 4867, ver: 3, build: 35, swGuid: "", swVersion: 0, swBuild: 0,
                                invalidProject: false, uid: "n1" },
                  settings: { modbusTcpAccess: 0 } }
        for (var k in params)
            d.parameters[k] = params[k]
        return d
    }

    function openInfo(device) {
        pushPage("qrc:/ConfigDevSearch.qml")
        return forwardTo("qrc:/DevInfo.qml", device)
    }

    function test_firmware_rating_data() {
        return [
            { tag: "older", build: 9, marker: " - устаревшая", caption: "Требуется обновление", url: "qrc:/ConfigDevSearch.qml" },
            { tag: "equal", build: 10, marker: "", caption: "Далее >>>", url: "qrc:/LoadProject.qml" },
            { tag: "newer", build: 11, marker: "", caption: "Далее >>>", url: "qrc:/LoadProject.qml" }
        ]
    }

    function test_firmware_rating(data) {
        var page = openInfo(serialDevice({ build: data.build }))
        compare(page.devAVersionText, data.marker)
        compare(page.devVersion, "v 2." + data.build)
        compare(control("forwardButton").text, data.caption)
        mouseClick(control("forwardButton"))
        waitStill()
        var expected = data.url === "qrc:/LoadProject.qml" ? "qrc:/LoadProject.qml" : "qrc:/ConfigDevSearch.qml"
        compare(urls()[urls().length - 1], expected)
        compare(stack.currentItem.connection.port, "COM4")
        compare(window.forwardParams.forwardUrl, data.url)
    }

    // A marker blinks while its page shows; under the next page it rests.
    function test_marker_rests_while_covered() {
        openInfo(serialDevice({ build: 9 }))
        var marker = control("devAVersion")
        verify(marker.animating)
        forwardTo("qrc:/LoadProject.qml", serialDevice({}))
        verify(!marker.visible)
        verify(!marker.animating)
        compare(marker.color, Qt.color("white"))
        control("backButton").clicked()
        waitStill()
        verify(marker.visible)
        verify(marker.animating)
    }

    // The marker blinks by the project's state, not by its text: in English too.
    function test_project_marker_data() {
        return [
            { tag: "current", params: { swBuild: 0 }, marker: "- актуальная", version: "v 4.0", blinking: false },
            { tag: "other guid", params: { swGuid: "00000000000000000000000000000001" }, marker: " - нестандартный проект", version: "v 4.0", blinking: true },
            { tag: "damaged", params: { invalidProject: true }, marker: "проект поврежден, требуется загрузка проекта", version: "", blinking: true },
            { tag: "no standard project", params: { hwType: 4864 }, marker: "", version: "v 4.0", blinking: false },
            { tag: "current, English", lang: "en", params: { swBuild: 0 }, marker: "- current", version: "v 4.0", blinking: false },
            { tag: "older build, English", lang: "en", params: { hwType: 12544, swGuid: "c21d14c83c564a8b950e0bb5e78bec97", swVersion: 4, swBuild: 11 },
              marker: " - outdated", version: "v 4.11", blinking: true },
            { tag: "damaged, English", lang: "en", params: { invalidProject: true }, marker: "the project is damaged, load a project", version: "", blinking: true }
        ]
    }

    function test_project_marker(data) {
        INFO.applayTranslator(data.lang !== undefined ? data.lang : "ru")
        var page = openInfo(serialDevice(data.params))
        compare(page.devAProjectVerText, data.marker)
        compare(page.devProjectVer, data.version)
        compare(page.devAProjectVer.blinking, data.blinking)
        compare(page.devAProjectVer.animating, data.blinking)
    }

    function test_older_project_build() {
        var page = openInfo(serialDevice({ hwType: 12544, swGuid: "c21d14c83c564a8b950e0bb5e78bec97", swVersion: 4, swBuild: 11 }))
        compare(page.devAProjectVerText, " - устаревшая")
        compare(page.devCaption, "Pelno-02")
        compare(String(page.devImagePath), "qrc:/Devices/Pelna/image.png")
    }

    function test_port_markers_data() {
        return [
            { tag: "as found", conn: {}, edit: null, markers: [false, false, false] },
            { tag: "found at 1200", conn: { baudrate: 1200 }, edit: null, markers: [false, true, false] },
            { tag: "parity changed", conn: {}, edit: "parity", markers: [false, false, true] },
            { tag: "address changed", conn: {}, edit: "addr", markers: [true, false, false] }
        ]
    }

    function test_port_markers(data) {
        var page = openInfo(serialDevice({}, data.conn))
        if (data.edit === "parity")
            page.devPortParity.currentIndex = 0
        if (data.edit === "addr")
            page.devMBAddr.text = "13"
        compare([page.addrMarker, page.speedMarker, page.parityMarker], data.markers)
        var changed = data.markers.indexOf(true) >= 0
        compare(page.chgDevParamsBtn.visible, changed)
        if (changed && data.conn.baudrate === undefined) {
            mouseClick(page.resetBtn)
            compare([page.addrMarker, page.speedMarker, page.parityMarker], [false, false, false])
            verify(!page.chgDevParamsBtn.visible)
        }
    }

    function test_port_change_data() {
        return [
            { tag: "success", result: { error: 0 }, title: "Требуется новый поиск",
              detail: "Успешное изменение параметров связи контроллера", saved: true },
            { tag: "failure", result: { error: 5, errorDetail: "Response timeout." }, title: "Ошибка",
              detail: "Response timeout.", saved: false }
        ]
    }

    function test_port_change(data) {
        var s = windowSettings()
        s.speed = "19200"
        s.parity = 3
        s.address = 12
        var settingsPage = openInfo(serialDevice({})) && stack.get(1)
        var page = stack.currentItem
        page.devMBAddr.text = "20"
        page.devPortSpeed.currentIndex = page.devPortSpeed.find("38400")
        page.devPortParity.currentIndex = 2
        mouseClick(page.chgDevParamsBtn)
        var call = lastCall(SPMNG, "setMBDevicePortParams")
        compare(call.args, ["COM4", 12, 19200, 3, 20, 38400, 2])
        SPMNG.onMBDevicePortParams(data.result)
        waitStill()
        var error = stack.currentItem
        verify(String(error).indexOf("ErrorMsg") === 0)
        compare(error.msgTitle, data.title)
        compare(error.msgDetail, data.detail)
        compare(error.previosCaption, "<<< Новый поиск")
        compare([s.speed, s.parity, s.address], data.saved ? ["38400", 2, 12] : ["19200", 3, 12])
        // The retry's second report finds nothing to change.
        SPMNG.onMBDevicePortParams({ error: 0 })
        waitStill()
        compare(stack.currentItem, error)
        mouseClick(control("backButton"))
        waitStill()
        compare(stack.currentItem, settingsPage)
        compare(settingsPage.portSpeed.currentText, "38400")
        compare(settingsPage.portParityIndex, 2)
    }

    function test_network_box_data() {
        return [
            { tag: "needs pairing", hw: 4867, record: -1, pairing: true, blink: true },
            { tag: "paired", hw: 4867, record: 3, pairing: false, blink: true },
            { tag: "no pairing needed", hw: 800, record: -1, pairing: false, blink: false }
        ]
    }

    function test_network_box(data) {
        store.setValue("Authorization/n1t", data.record)
        var page = openInfo(netDevice({ hwType: data.hw }))
        verify(!page.portVisible)
        compare(page.tfIP.text, "10.0.0.5")
        compare(page.tfNetName.text, "boiler")
        compare(page.needPairingVisible, data.pairing)
        compare(page.blinkButton.visible, data.blink)
        if (data.blink) {
            mouseClick(page.blinkButton)
            compare(lastCall(TCPMNG, "blink").args, ["10.0.0.5"])
        }
    }

    function firmwareList(builds, key) {
        var list = {}
        list[key] = { firmwares: builds.map(function (b, i) {
            return { version: b[0], build: b[1], path: ":/fw/" + i + ".cbin" } }) }
        return JSON.stringify(list)
    }

    function test_update_core_data() {
        return [
            { tag: "equal builds, first wins", hw: 4867, key: "1303", builds: [["3", "35"], ["4", "35"]], path: ":/fw/0.cbin" },
            { tag: "greatest build", hw: 4867, key: "1303", builds: [["9", "21"], ["3", "35"]], path: ":/fw/1.cbin" },
            { tag: "padded key", hw: 800, key: "0320", builds: [["01", "25"]], path: ":/fw/0.cbin", ver: 1, build: 20 },
            { tag: "no firmware", hw: 4867, key: "1304", builds: [["3", "35"]], path: "" },
            { tag: "newer than the table", hw: 4867, key: "1303", builds: [["3", "36"]], path: "", build: 36 }
        ]
    }

    function test_update_core(data) {
        store.setValue("Authorization/n1m", "4321")
        TCPMNG.uploads = firmwareList(data.builds, data.key)
        var params = { hwType: data.hw }
        if (data.ver !== undefined)
            params.ver = data.ver
        if (data.build !== undefined)
            params.build = data.build
        var page = openInfo(netDevice(params))
        var ownForward = page.forwardUrl
        compare(page.updateButton.visible, data.build !== 36)
        page.buttonUpdateClicked()
        waitStill()
        if (data.path === "") {
            compare(stack.currentItem, page)
            return
        }
        var upload = stack.currentItem
        verify(String(upload).indexOf("LoadFirwareProcess") === 0)
        compare(upload.firmwarePath, data.path)
        compare(upload.forwardCaption, "Закрыть")
        compare(String(upload.settings.identification.web.password), "4321")
        compare(page.forwardUrl, ownForward)
        JSL.ui.previos()
        window.longProcess = false
    }
}
