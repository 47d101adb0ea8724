import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// A TestCase that runs each test inside a fresh main window, the host the pages
// reach by the ids window, stackView and appSettings.
TestCase {
    id: testCase

    property var window: null
    property var stack: null

    function urls() {
        var list = []
        for (var i = 0; i < stack.depth; ++i) {
            var item = stack.get(i, 0)
            list.push(item && item.currentUrl !== undefined ? item.currentUrl : String(item).split("_")[0])
        }
        return list
    }

    function waitStill() {
        tryCompare(stack, "busy", false)
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        var kids = item.children !== undefined ? item.children : []
        for (var i = 0; i < kids.length; ++i) {
            var found = findNamed(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    function control(name) {
        return findNamed(window.contentItem, name)
    }

    // The window's own settings element, as the pages see it.
    function windowSettings() {
        var data = window.contentItem.data
        for (var i = 0; i < data.length; ++i) {
            if (data[i].maximezed !== undefined)
                return data[i]
        }
        return null
    }

    // Opens a page the way the pages do, so that it is activated.
    function forwardTo(url, props) {
        JSL.ui.forward({ url: url, params: props !== undefined ? props : {}, replace: false })
        waitStill()
        return stack.currentItem
    }

    function lastCall(service, name) {
        var calls = service.calls
        for (var i = calls.length - 1; i >= 0; --i) {
            if (calls[i].name === name)
                return calls[i]
        }
        return null
    }

    // DATA with variables of the group "g" on its Modbus link, which ends no exchange by
    // itself: a test ends it with DATA.syncEnd, as the link would.
    function loadModbusGroup() {
        verify(DATA.loadFromObj({ data: [{ name: "v", group: "g", type: "ushort",
                                           source: { modbus: { register: 1 } } }] }))
    }

    function pushPage(source, props) {
        // By URL, so that the page resolves the window's ids as the program's pages do.
        var page = stack.push(Qt.resolvedUrl(source), props !== undefined ? props : {})
        waitStill()
        return page
    }

    when: windowShown

    // What a test case sets up before its window opens, such as the stored geometry.
    function beforeWindow() {
    }

    function init() {
        // Each test starts from a window of its own: the one before went with its test.
        compare(window, null, "the window of the test before is gone")
        // A page is handed only the keys it has: its creation logs no refused assignment.
        failOnWarning(/Cannot assign to non-existent property/)
        beforeWindow()
        SPMNG.clearCalls()
        TCPMNG.clearCalls()
        LOADER.clearCalls()
        JSL.clearHooks()
        openWindow()
    }

    // A new main window over what the settings store holds now.
    function reopen() {
        var old = window
        window = null
        WINDOWS.drop(old)
    }

    function openWindow() {
        var component = Qt.createComponent("qrc:/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window)
        stack = JSL.ui.nav
        // Moves without animation: the tests look at where the pages end up.
        stack.pushEnter = null
        stack.pushExit = null
        stack.popEnter = null
        stack.popExit = null
        stack.replaceEnter = null
        stack.replaceExit = null
        window.quitApplication = function () { testCase.quits += 1 }
        // Back and Forward act as soon as a page stands; the double click cases give the
        // window its own pause back.
        window.settleInterval = 0
        testCase.quits = 0
        // In front, as the program's window is: the keys a test types go to it.
        window.requestActivate()
        tryCompare(window, "active", true)
        waitStill()
    }

    property int quits: 0

    function cleanup() {
        closeWindow()
    }

    // The test's window goes; a case with a cleanup of its own calls this first.
    function closeWindow() {
        if (window) {
            window.longProcess = false
            var old = window
            window = null
            // Gone before the case goes on: a language switched back in a cleanup would
            // otherwise retranslate a window that waits for its deletion, which Qt 6.4
            // does not survive; nor may a collection in its pages' ends take it for garbage.
            WINDOWS.drop(old)
        }
        JSL.clearHooks()
    }
}
