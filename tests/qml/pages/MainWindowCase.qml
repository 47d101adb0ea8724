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

    function pushPage(source, props) {
        var page = stack.push(Qt.createComponent(source), props !== undefined ? props : {})
        waitStill()
        return page
    }

    when: windowShown

    function init() {
        SPMNG.clearCalls()
        TCPMNG.clearCalls()
        LOADER.clearCalls()
        JSL.clearHooks()
        openWindow()
    }

    // A new main window over what the settings store holds now.
    function reopen() {
        window.destroy()
        window = null
        wait(0)
    }

    function openWindow() {
        var component = Qt.createComponent("qrc:/main.qml")
        compare(component.status, Component.Ready, component.errorString())
        window = component.createObject(null)
        verify(window)
        stack = JSL.ui.nav
        window.quitApplication = function () { testCase.quits += 1 }
        testCase.quits = 0
        waitStill()
    }

    property int quits: 0

    function cleanup() {
        if (window) {
            window.longProcess = false
            window.destroy()
            window = null
        }
        JSL.clearHooks()
    }
}
