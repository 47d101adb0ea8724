import QtQuick
import QtQuick.Controls
import QtTest
import "../common/reasons.js" as Reasons

// A refused Modbus address's reason on the search settings and on the device information
// page: over no label, field, marker or button, in either language, at the program's
// default size and on a full HD screen.
MainWindowCase {
    id: testCase
    name: "PageReasons"

    function cleanup() {
        closeWindow()
        INFO.applayTranslator("ru")
    }

    function sizes() {
        var rows = []
        var list = [{ name: "800", w: 800, h: 600 }, { name: "1920", w: 1920, h: 1080 }]
        for (var s = 0; s < list.length; ++s) {
            for (var l = 0; l < 2; ++l) {
                var lang = l === 0 ? "ru" : "en"
                rows.push({ tag: lang + ", " + list[s].name, lang: lang, w: list[s].w, h: list[s].h })
            }
        }
        return rows
    }

    function resize(data) {
        INFO.applayTranslator(data.lang)
        window.visibility = Window.Windowed
        window.width = data.w
        window.height = data.h
        waitStill()
    }

    function test_search_data() {
        return sizes()
    }

    function test_search(data) {
        resize(data)
        var page = forwardTo("qrc:/ConfigDevSearch.qml")
        if (!page.checkBox.checked)
            mouseClick(page.checkBox)
        tryVerify(function() { return page.devMBAddr.visible })
        var flick = page.scroll.contentItem
        flick.contentY = Math.max(0, flick.contentHeight - flick.height)
        Reasons.refuse(testCase, page.devMBAddr, "300")
        Reasons.expectClear(testCase, window.contentItem.parent, "the address")
    }

    function test_devInfo_data() {
        return sizes()
    }

    function test_devInfo(data) {
        resize(data)
        pushPage("qrc:/ConfigDevSearch.qml")
        var page = forwardTo("qrc:/DevInfo.qml", {
            connection: { protocol: "RS485", port: "COM4", addr: 12, baudrate: 19200, parity: 3 },
            parameters: { hwType: 4610, ver: 2, build: 10, swGuid: "ca734696f9b846c8a78ff37a5f91ae62",
                          swVersion: 4, swBuild: 0, invalidProject: false, uid: "s1" } })
        Reasons.refuse(testCase, page.devMBAddr, "0")
        Reasons.expectClear(testCase, window.contentItem.parent, "the address")
    }
}
