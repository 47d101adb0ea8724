import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL

// Device pages in the program's own main window (qrc:/main.qml): its page protocol, its
// close guard and its question, reached the way a user reaches them, through the window's
// Back and Forward buttons, its close and the buttons of its question. Each host opens a
// window of its own, and closes it when it goes. openEntry() stands a search page and a
// project page above the start page, and the project page's Forward opens the entry page
// with the project page's whole parameter map.
Item {
    id: host

    // The serial port manager the pages copy from the main library; it counts the searches
    // it was asked to abort.
    property QtObject spmng: QtObject {
        property int aborts: 0
        function abortSearch() { aborts++ }
    }
    // The main window, and its page stack.
    property var window: null
    property var stackView: null
    readonly property var page: stackView ? stackView.currentItem : null
    // The whole window as the user sees it, its popups included: what pictures are taken of.
    readonly property Item view: window ? window.contentItem.parent : null
    // The close guard's question, and how often it was asked.
    property var closeQuestion: null
    readonly property bool asking: !!closeQuestion && closeQuestion.opened
    property int questions: 0
    // Times the program would have ended: the window closed, or the question let it end.
    property int quits: 0

    // What the project page hands to a device page, with `extra`'s entries over it.
    function projectParams(extra) {
        var params = {
            "connection": { "addr": 1, "port": "ttyQ0", "baudrate": 9600, "parity": 2,
                            "protocol": "RS485" },
            "settings": {},
            "parameters": { "hwType": 0 },
            "binfile": "",
            "resetEEPROM": false,
            "needPairing": false,
            "lock": false,
            "configFilePath": "",
            "forwardUrl": "qrc:/ConfigDevSearch.qml"
        }
        for (var key in extra)
            params[key] = extra[key]
        return params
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

    // A control of the window, by its name.
    function control(name) {
        return window ? findNamed(window.contentItem, name) : null
    }

    // The window's settings element, as the pages see it.
    function settings() {
        var list = window ? window.contentItem.data : []
        for (var i = 0; i < list.length; ++i) {
            if (list[i].maximezed !== undefined)
                return list[i]
        }
        return null
    }

    // A message box of the window, by its name.
    function dialog(name) {
        var list = window ? window.contentItem.data : []
        for (var i = 0; i < list.length; ++i) {
            if (list[i].objectName === name)
                return list[i]
        }
        return null
    }

    // The window goes with its pages before anything else runs; at the host's own end, where
    // nothing may wait, it goes before the next window opens.
    function dropWindow(later) {
        if (!window)
            return
        window.longProcess = false
        var old = window
        window = null
        stackView = null
        closeQuestion = null
        if (later === true)
            WINDOWS.dropLater(old)
        else
            WINDOWS.drop(old)
    }

    // A new main window, as start-up opens it, once every window before is gone.
    function openWindow() {
        dropWindow()
        WINDOWS.settle()
        var component = Qt.createComponent("qrc:/main.qml")
        if (component.status !== Component.Ready) {
            console.error(component.errorString())
            return
        }
        window = component.createObject(null, { "width": host.width, "height": host.height })
        // Its settings restore the size the window before it stored, which may still be
        // another row's: the host's size holds, as far as the window's least.
        window.width = Math.max(window.minimumWidth, host.width)
        window.height = Math.max(window.minimumHeight, host.height)
        stackView = JSL.ui.nav
        PACE.quicken(stackView)
        closeQuestion = dialog("prevertCloseDlg")
        window.quitApplication = function() { host.quits++ }
        // Back and Forward act as soon as a page stands; the double click cases give the
        // window its own pause back.
        window.settleInterval = 0
        // In front, as the program's window is: the keys a test types go to it.
        window.requestActivate()
    }

    // A fresh window whose main library is set up as start-up sets it, with the search page
    // and the project page standing above the start page.
    function start() {
        openWindow()
        JSL.clearHooks()
        JSL.SPMNG = spmng
        spmng.aborts = 0
        questions = 0
        quits = 0
        stackView.push(searchPage, {}, StackView.Immediate)
        stackView.push(projectPage, {}, StackView.Immediate)
    }

    // The project page's Forward into a device page set.
    function openEntry(url, extra) {
        start()
        var project = stackView.currentItem
        project.forwardUrl = url
        project.forwardParams = projectParams(extra)
        forward()
        return stackView.currentItem
    }

    function activate(forward) {
        var item = stackView.currentItem
        if (item && typeof item.onActivated === "function")
            item.onActivated(forward)
    }

    function canBack() {
        var button = control("backButton")
        return !!button && button.visible
    }

    function canForward() {
        var button = control("forwardButton")
        return !!button && button.visible && button.enabled
    }

    // The window's Back button; false when the page shows none.
    function back() {
        if (!canBack())
            return false
        control("backButton").clicked()
        return true
    }

    // The window's Forward button; false when the page shows none or holds it back.
    function forward() {
        if (!canForward())
            return false
        control("forwardButton").clicked()
        return true
    }

    // Closes the window: true when it closed at once.
    function closeWindow() {
        window.close()
        if (window.visible)
            return false
        quits++
        return true
    }

    // The answer to the close guard's question.
    function answerClose(yes) {
        closeQuestion.standardButton(yes ? Dialog.Yes : Dialog.No).clicked()
    }

    // The stack from the root up, each page by its document's name.
    function stackNames() {
        var names = []
        for (var i = 0; i < stackView.depth; ++i)
            names.push(pageName(stackView.get(i, StackView.ForceLoad)))
        return names
    }

    function pageName(item) {
        if (!item)
            return ""
        if (typeof item.currentUrl === "string" && item.currentUrl.length > 0)
            return item.currentUrl.replace(/^.*\//, "").replace(/\.qml$/, "")
        var text = String(item)
        var cut = text.indexOf("_QMLTYPE_")
        if (cut < 0)
            cut = text.indexOf("(")
        return cut < 0 ? text : text.substring(0, cut)
    }

    width: 1024
    height: 768

    Component.onCompleted: openWindow()
    Component.onDestruction: dropWindow(true)

    Connections {
        target: host.closeQuestion
        function onOpened() { host.questions++ }
    }

    Component {
        id: searchPage
        Page {
            property string currentUrl: "qrc:/ConfigDevSearch.qml"
            title: "Поиск"
        }
    }

    Component {
        id: projectPage
        Page {
            property string currentUrl: "qrc:/LoadProject.qml"
            property var forwardUrl
            property var forwardParams
            readonly property bool forwardVisible: forwardUrl !== undefined
            title: "Проект"
        }
    }
}
