import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL

// The main pages at the program's default window size: nothing cut, nothing hidden
// under a scroll bar, and a field that appears comes into view.
MainWindowCase {
    id: testCase
    name: "Layout"

    function openAtDefaultSize() {
        window.visibility = Window.Windowed
        window.width = 800
        window.height = 600
        waitStill()
    }

    function cleanup() {
        closeWindow()
        INFO.applayTranslator("ru")
    }

    function sceneRect(item) {
        var p = item.mapToItem(null, 0, 0)
        return { left: p.x, top: p.y, right: p.x + item.width, bottom: p.y + item.height }
    }

    function findAll(item, test, found) {
        if (test(item))
            found.push(item)
        for (var i = 0; i < item.children.length; ++i)
            findAll(item.children[i], test, found)
        return found
    }

    function record(ip, hwType, name) {
        return { error: 0, connection: { protocol: "Ethernet", devIP: ip, devName: name, devType: 1 },
                 parameters: { hwType: hwType, ver: 3, build: 35, swVersion: 4, swBuild: 12,
                               invalidProject: false, uid: "uid-" + ip },
                 settings: { modbusTcpAccess: 0 } }
    }

    // Every heading and cell of the network list shows whole, in both languages.
    function test_network_columns_data() {
        return [{ tag: "ru", language: "ru" }, { tag: "en", language: "en" }]
    }

    function test_network_columns(data) {
        openAtDefaultSize()
        INFO.applayTranslator(data.language)
        var page = forwardTo("qrc:/TCPSearch.qml")
        TCPMNG.foundDevice(record("192.168.1.10", 4867, "boiler-room"))
        TCPMNG.foundDevice(record("192.168.1.9", 4097, "unknown"))
        TCPMNG.timeoutFindDevice()
        waitForItemPolished(page.list)
        var cells = findAll(page.list, function (item) {
            return item.truncated !== undefined && item.text !== undefined && item.visible
        }, [])
        verify(cells.length >= 12)
        for (var i = 0; i < cells.length; ++i)
            verify(!cells[i].truncated || cells[i].mayElide === true, cells[i].text)
        // The columns still fit the list: nothing to scroll sideways.
        compare(page.list.contentWidth, page.list.width)
    }

    // Ticking the fixed address shows the address field, scrolled into view.
    function test_fixed_address_comes_into_view() {
        openAtDefaultSize()
        window.height = 600
        var page = forwardTo("qrc:/ConfigDevSearch.qml")
        page.checkBox.checked = false
        waitForItemPolished(page.column)
        var flick = page.scroll.contentItem
        flick.contentY = 0
        mouseClick(page.checkBox)
        verify(page.checkBox.checked)
        verify(page.devMBAddr.visible)
        var field = page.devMBAddr.mapToItem(flick, 0, 0)
        verify(field.y >= 0 && field.y + page.devMBAddr.height <= flick.height,
               "field at " + field.y + " in a view " + flick.height + " high")
        // And the scroll bar says there is more above.
        compare(page.scroll.ScrollBar.vertical.policy, ScrollBar.AlwaysOn)
    }

    // The scroll bar has its own strip: it covers no button.
    function test_settings_scroll_bar_beside_buttons() {
        openAtDefaultSize()
        var page = forwardTo("qrc:/Settings.qml")
        var bar = page.contentChildren[0].ScrollBar.vertical
        compare(bar.policy, ScrollBar.AlwaysOn)
        var barLeft = sceneRect(bar).left
        var buttons = findAll(page, function (item) {
            return item instanceof Button && item.visible
        }, [])
        verify(buttons.length >= 4)
        for (var i = 0; i < buttons.length; ++i)
            verify(sceneRect(buttons[i]).right <= barLeft, buttons[i].text + " under the scroll bar")
    }
}
