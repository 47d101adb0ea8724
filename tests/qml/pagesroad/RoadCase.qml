import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// A walk through the real main window: it opens qrc:/main.qml, presses its forward
// button and finds the window's own settings element, as a user would see them.
TestCase {
    when: windowShown

    property var window: null
    property var stack: null

    // At the suites' quicker pace, or, where the moments of a road are measured against
    // the pages' moves, at the program's own.
    function openMain(programPace) {
        dropWindow()
        WINDOWS.settle()
        window = Qt.createComponent("qrc:/main.qml").createObject(null)
        verify(window !== null)
        stack = JSL.ui.nav
        if (programPace !== true)
            PACE.quicken(stack)
    }

    function findNamed(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    function control(name) {
        return findNamed(window.contentItem, name)
    }

    // Back and Forward rest a moment after a page arrives, as they do for a user.
    function forward() {
        var button = control("forwardButton")
        verify(button.visible)
        tryVerify(function () { return window.navigationSettled })
        mouseClick(button)
    }

    // Waits for a page whose type name or currentUrl is `page`, the stack at rest and its
    // Back and Forward ready.
    function waitForPage(page, timeout) {
        tryVerify(function () {
            var top = stack.currentItem
            return !stack.busy && top !== null && window.navigationSettled
                    && (top.currentUrl === page || String(top).indexOf(page) === 0)
        }, timeout !== undefined ? timeout : 5000, "page " + page)
        return stack.currentItem
    }

    function settingsElement() {
        var data = window.contentItem.data
        for (var i = 0; i < data.length; ++i) {
            if (data[i].maximezed !== undefined)
                return data[i]
        }
        return null
    }

    // A page is handed only the keys it has, on every step of the road.
    function init() {
        failOnWarning(/Cannot assign to non-existent property/)
        beforeTest()
    }

    // The window goes, with its pages, before anything else runs: a window deleted later
    // would go inside the waits of what comes next, its pages' ends meeting a new window,
    // the device link it holds and the services they share.
    function dropWindow() {
        if (!window)
            return
        var old = window
        window = null
        stack = null
        WINDOWS.drop(old)
    }

    // What a road sets up besides its window.
    function beforeTest() {
    }

    // What a road ends besides its window, such as a peer it started.
    function afterTest() {
    }

    function cleanup() {
        afterTest()
        dropWindow()
    }
}
