import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The search settings page and the serial search page.
MainWindowCase {
    id: testCase
    name: "SerialSearch"

    function openSettings(stored, ports) {
        SPMNG.ports = ports !== undefined ? ports : [{ name: "ttyA" }, { name: "COM4" }]
        var s = windowSettings()
        var defaults = { protocol: "RS485", port: "", speed: "9600", parity: 2, address: 247, fixAddress: false }
        for (var d in defaults)
            s[d] = defaults[d]
        for (var key in stored)
            s[key] = stored[key]
        return forwardTo("qrc:/ConfigDevSearch.qml")
    }

    function test_restores_settings_data() {
        return [
            { tag: "stored port", stored: { port: "COM4" }, port: "COM4" },
            { tag: "port gone", stored: { port: "COM9" }, port: "ttyA" },
            { tag: "no ports", stored: { port: "COM4" }, ports: [], port: "" },
            { tag: "speed 19200", stored: { speed: "19200" }, speed: "19200" },
            { tag: "speed 1200 not offered", stored: { speed: "1200" }, speed: "2400" },
            { tag: "parity odd", stored: { parity: 3 }, parity: 1 },
            { tag: "parity 1 has no row", stored: { parity: 1 }, parity: 0 },
            { tag: "Ethernet", stored: { protocol: "Ethernet" }, mode: 1 },
            { tag: "fixed address", stored: { fixAddress: true, address: 12 }, fixed: true, addr: "12" }
        ]
    }

    function test_restores_settings(data) {
        var page = openSettings(data.stored, data.ports)
        if (data.port !== undefined)
            compare(page.comPorts.currentText, data.port)
        if (data.speed !== undefined)
            compare(page.portSpeed.currentText, data.speed)
        if (data.parity !== undefined)
            compare(page.portParityIndex, data.parity)
        compare(page.protocol, data.mode !== undefined ? data.mode : 0)
        compare(page.checkBox.checked, data.fixed === true)
        compare(page.devMBAddr.visible, data.fixed === true)
        if (data.addr !== undefined)
            compare(page.devMBAddr.text, data.addr)
    }

    // An address the field cannot take stays as typed, refused with its reason, and starts
    // no search: it is never moved into range.
    function test_address_field_data() {
        return [
            { tag: "zero", text: "0", reason: "Допустимо от 1 до 247" },
            { tag: "above 247", text: "300", reason: "Допустимо от 1 до 247" },
            { tag: "emptied", text: "", reason: "Введите число" },
            { tag: "in range", text: "17" }
        ]
    }

    function test_address_field(data) {
        var page = openSettings({ fixAddress: true })
        var field = page.devMBAddr
        mouseClick(field)
        tryVerify(function () { return field.activeFocus })
        field.selectAll()
        keyClick(Qt.Key_Delete)
        for (var i = 0; i < data.text.length; ++i)
            keyClick(data.text.charAt(i))
        keyClick(Qt.Key_Return)
        compare(field.text, data.text)
        compare(field.refused, data.reason !== undefined)
        compare(field.reason, data.reason !== undefined ? data.reason : "")
        compare(control("forwardButton").enabled, data.reason === undefined)
        mouseClick(control("forwardButton"))
        waitStill()
        if (data.reason !== undefined) {
            compare(urls(), ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml"])
        } else {
            compare(stack.currentItem.connection.addr, "17")
            compare(lastCall(SPMNG, "mbReadDeviceInfo").args[3], 17)
        }
    }

    // The address block takes its own place below the check box, also when it appears later.
    function test_address_block_laid_out_data() {
        return [ { tag: "stored on", fixed: true }, { tag: "ticked later", fixed: false } ]
    }

    function test_address_block_laid_out(data) {
        var page = openSettings({ fixAddress: data.fixed })
        if (!data.fixed)
            mouseClick(page.checkBox)
        var field = page.devMBAddr
        waitForItemPolished(field.parent)
        verify(field.visible)
        verify(field.y > page.checkBox.y + page.checkBox.height, "field at " + field.y + ", check box at " + page.checkBox.y)
    }

    function test_check_box_writes_at_once() {
        var page = openSettings({ fixAddress: false })
        mouseClick(page.checkBox)
        compare(windowSettings().fixAddress, true)
        mouseClick(page.checkBox)
        compare(windowSettings().fixAddress, false)
    }

    function test_forward_data() {
        return [
            { tag: "scan", fixed: false, mode: 0, url: "ComSearch",
              connection: { protocol: "RS485", port: "COM4", baudrate: "19200", parity: 3 }, call: "mbFastSearch" },
            { tag: "fixed address", fixed: true, mode: 0, url: "ComSearch",
              connection: { protocol: "RS485", port: "COM4", baudrate: "19200", parity: 3, addr: "5" }, call: "mbReadDeviceInfo" },
            { tag: "Ethernet", fixed: false, mode: 1, url: "TCPSearch",
              connection: { protocol: "Ethernet" }, call: "mbSearch" }
        ]
    }

    function test_forward(data) {
        var page = openSettings({ port: "COM4", speed: "19200", parity: 3, fixAddress: data.fixed,
                                  address: 5, protocol: "Old" })
        page.mode.currentIndex = data.mode
        click("forwardButton")
        compare(urls()[2], data.url)
        compare(window.forwardParams.connection, data.connection)
        compare(windowSettings().protocol, data.mode === 0 ? "RS485" : "Old")
        if (data.mode === 0) {
            var call = lastCall(SPMNG, data.call)
            verify(call, data.call)
            compare(call.args.slice(0, 3), ["COM4", 19200, 3])
            if (data.fixed)
                compare(call.args[3], 5)
            compare(stack.currentItem.progress, "")
        } else {
            verify(lastCall(TCPMNG, "mbSearch"))
        }
    }

    function click(name) {
        var button = control(name)
        verify(button && button.visible, name)
        mouseClick(button)
        waitStill()
    }

    function device(changes) {
        var record = { error: 0, errorDetail: "",
                       connection: { port: "COM4", baudrate: 19200, parity: 3, addr: 12 },
                       parameters: { hwType: 4864, swType: 4, ver: 3, build: 35, invalidProject: false,
                                     swGuid: "", swVersion: 0, swBuild: 0, uid: "u1" } }
        for (var key in changes) {
            if (key === "error" || key === "errorDetail")
                record[key] = changes[key]
            else
                record.parameters[key] = changes[key]
        }
        return record
    }

    function test_result_data() {
        return [
            { tag: "found", changes: {}, top: "DevInfo", saved: true },
            { tag: "port error", changes: { error: 2, errorDetail: "No such file or directory" },
              top: "ErrorMsg", detail: "No such file or directory" },
            { tag: "not found", changes: { error: 8, errorDetail: "Не найден." }, top: "ErrorMsg", detail: "Не найден." },
            { tag: "unregistered", changes: { swType: 3 }, top: "ErrorMsg", detail: "Незарегистрированный контроллер" },
            { tag: "unknown model", changes: { hwType: 4097 }, top: "ErrorMsg", detail: "Неизвестный контроллер" },
            { tag: "damaged project, known model", changes: { invalidProject: true, swType: 0 }, top: "DevInfo", saved: true },
            { tag: "damaged project, unknown model", changes: { invalidProject: true, hwType: 4097 },
              top: "ErrorMsg", detail: "Неизвестный контроллер" }
        ]
    }

    function test_result(data) {
        var settingsPage = openSettings({ port: "ttyA", speed: "9600", parity: 2, address: 247, fixAddress: false })
        click("forwardButton")
        var search = stack.currentItem
        var moves = 0
        stack.depthChanged.connect(function () { moves += 1 })
        SPMNG.foundDevice(device(data.changes))
        waitStill()
        compare(urls().length, 3)
        compare(urls()[1], "qrc:/ConfigDevSearch.qml")
        var top = stack.currentItem
        verify(String(top).indexOf(data.top) === 0, String(top))
        var s = windowSettings()
        if (data.saved) {
            compare(top.connection.protocol, "RS485")
            compare(top.parameters.uid, "u1")
            compare([s.port, s.speed, s.parity, s.address], ["COM4", "19200", 3, 12])
        } else {
            compare(top.msgTitle, "Ошибка поиска")
            compare(top.msgDetail, data.detail)
            compare(top.previosCaption, "<<< Новый поиск")
            compare([s.port, s.speed, s.parity, s.address], ["ttyA", "9600", 2, 247])
            click("backButton")
            compare(stack.currentItem, settingsPage)
        }
    }

    function test_progress_text() {
        openSettings({ port: "ttyA", speed: "9600", parity: 2, fixAddress: false })
        click("forwardButton")
        SPMNG.progressSearch({ position: 0, count: 24, baudrate: 9600, parity: "чет" })
        compare(stack.currentItem.progress, "Вариант 1 из 24. Параметры порта: 9600 чет")
    }

    // A result that comes right after the click, or once the stack stands.
    function test_result_after_leaving_data() {
        return [{ tag: "right after the click", still: false }, { tag: "after the pop", still: true }]
    }

    function test_result_after_leaving(data) {
        openSettings({ fixAddress: false })
        var s = windowSettings()
        var before = [s.port, s.speed, s.parity, s.address]
        click("forwardButton")
        mouseClick(control("backButton"))
        // The search is stopped with the click, not once the page is gone.
        verify(lastCall(SPMNG, "abortSearch") !== null, "stopped at once")
        if (data.still)
            waitStill()
        SPMNG.foundDevice(device({}))
        waitStill()
        compare(urls(), ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml"])
        compare([s.port, s.speed, s.parity, s.address], before)
    }
}
