import QtQuick
import QtQuick.Controls
import "qrc:/logic.js" as JSL

// The main window as device pages see it: the ids `window` and `stackView`, the page
// protocol of the Back and Forward buttons and the close guard, as functions a test
// calls, and a serial port manager that counts the searches it was asked to abort.
// openEntry() stands a search page and a project page below the entry page, and pushes
// the entry page with the project page's whole parameter map.
Item {
    id: window

    // The serial port manager the pages copy from the main library.
    property QtObject spmng: QtObject {
        property int aborts: 0
        function abortSearch() { aborts++ }
    }
    // The close guard's question is open.
    property bool asking: false
    property int questions: 0
    // Times the program would have ended.
    property int quits: 0
    readonly property var page: stackView.currentItem
    property alias stackView: stackView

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

    // Empties the stack, sets the main library up as the main window does on start and
    // stands the search page and the project page on the stack.
    function start() {
        stackView.clear(StackView.Immediate)
        if (typeof JSL.clearHooks === "function")
            JSL.clearHooks()
        JSL.SPMNG = spmng
        JSL.DATA = DATA
        JSL.ui.nav = stackView
        JSL.ui.errorPath = "qrc:/ErrorMsg.qml"
        spmng.aborts = 0
        asking = false
        questions = 0
        quits = 0
        stackView.push(searchPage, {}, StackView.Immediate)
        stackView.push(projectPage, {}, StackView.Immediate)
    }

    // The project page's Forward into a device page set.
    function openEntry(url, extra) {
        start()
        stackView.push(url, projectParams(extra))
        activate(true)
        return stackView.currentItem
    }

    function activate(forward) {
        var item = stackView.currentItem
        if (item && typeof item.onActivated === "function")
            item.onActivated(forward)
    }

    function canBack() { return !!page && page.previosVisible === true }
    // A page may hold its Forward back while its input is not acceptable.
    function canForward() {
        return !!page && page.forwardVisible === true && page.forwardEnabled !== false
    }

    // The Back button; false when the page shows none.
    function back() {
        if (!canBack())
            return false
        var current = stackView.currentItem
        if (typeof current.onApply === "function")
            current.onApply()
        if (typeof current.onPrevios === "function" && current.onPrevios() === true)
            return true
        var target = null
        if (current.previosUrl)
            target = stackView.find(function(item) { return item.currentUrl === current.previosUrl })
        if (target)
            stackView.pop(target)
        else
            stackView.pop()
        var uncovered = stackView.currentItem
        var params = current.previosParams
        if (uncovered && params) {
            for (var key in params)
                uncovered[key] = params[key]
        }
        activate(false)
        return true
    }

    // The Forward button; false when the page shows none.
    function forward() {
        if (!canForward())
            return false
        var current = stackView.currentItem
        if (typeof current.onApply === "function")
            current.onApply()
        if (typeof current.onForward === "function" && current.onForward() === true)
            return true
        var params = current.forwardParams || {}
        if (current.forwardHome === true)
            stackView.pop(null)
        if (current.forwardReplace === true)
            stackView.replace(current.forwardUrl, params)
        else
            stackView.push(current.forwardUrl, params)
        activate(true)
        return true
    }

    // Closing the window: true when it would close at once.
    function closeWindow() {
        var current = stackView.currentItem
        if (current && typeof current.onApply === "function")
            current.onApply()
        if (typeof JSL.isModifiedFile === "function" && JSL.isModifiedFile()) {
            asking = true
            questions++
            return false
        }
        quits++
        return true
    }

    // The answer to the close guard's question.
    function answerClose(yes) {
        asking = false
        if (!yes) {
            quits++
            return
        }
        var quit = function(ok) {
            DATA.syncEnd.disconnect(quit)
            quits++
        }
        JSL.writeToFile(quit)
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
            title: "Проект"
        }
    }

    Rectangle {
        id: titleBar
        anchors { left: parent.left; right: parent.right; top: parent.top }
        height: 40
        color: "#2b5797"
        Label {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            color: "white"
            font.pointSize: 12
            text: window.page && window.page.title ? window.page.title : "Страница"
        }
    }

    StackView {
        id: stackView
        anchors { left: parent.left; right: parent.right; top: titleBar.bottom; bottom: buttonBar.top }
        clip: true
    }

    Rectangle {
        id: buttonBar
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        height: 56
        color: "#e6e6e6"
        Button {
            anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
            visible: window.canBack()
            text: window.page && window.page.previosCaption ? window.page.previosCaption : "<<< Назад"
            onClicked: window.back()
        }
        Button {
            anchors { right: parent.right; rightMargin: 12; verticalCenter: parent.verticalCenter }
            visible: !!window.page && window.page.forwardVisible === true
            enabled: window.canForward()
            text: window.page && window.page.forwardCaption ? window.page.forwardCaption : "Вперед >>>"
            onClicked: window.forward()
        }
    }
}
