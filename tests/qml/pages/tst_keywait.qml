import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL

// The settings page in the main window, changing the keys while another copy of the
// program holds the key file: the window answers meanwhile, with a busy ring and Cancel,
// and every change ends, made, given up or refused, with what happened on screen.
MainWindowCase {
    id: testCase
    name: "KeyWait"

    property var page: null
    readonly property string busyText: "изменяет другая копия программы"

    function beforeWindow() {
        verify(KEYSTORE.start(), "the other copy runs")
    }

    function cleanup() {
        closeWindow()
        KEYSTORE.stop()
    }

    function child(name) {
        var item = findChild(page, name)
        verify(item !== null, name)
        return item
    }

    // Scrolls the page so that `item` is in sight, as the user would before clicking it.
    function reveal(item) {
        for (var p = item.parent; p; p = p.parent) {
            if (p.contentY !== undefined && p.contentHeight !== undefined) {
                // Laid out first: the page's column grows as its labels take their texts.
                for (var i = 0; i < p.contentItem.children.length; ++i)
                    waitForItemPolished(p.contentItem.children[i])
                var at = item.mapToItem(p.contentItem, 0, 0)
                p.contentY = Math.max(0, Math.min(at.y - 20, p.contentHeight - p.height))
                waitForItemPolished(p)
                return item
            }
        }
        return item
    }

    function openSettings() {
        mouseClick(control("settingsButton"))
        waitStill()
        page = stack.currentItem
        compare(page.currentUrl, "qrc:/Settings.qml")
    }

    // The changes the page makes, each as the user asks for it; `check` tells whether it
    // was made, from the other copy's view of the file.
    readonly property var changes: ({
        "install": {
            ask: function () {
                child("clientKeyFile").text = KEYSTORE.makeKey("b2", "Beta")
                mouseClick(reveal(child("clientKeyInstall")))
                var dialog = child("dialogPassword")
                tryCompare(dialog, "opened", true)
                child("passwordField").text = "secret"
                mouseClick(dialog.standardButton(Dialog.Ok))
                tryCompare(dialog, "visible", false)
            },
            made: function () { return KEYSTORE.ask("list") === "Alpha, Beta" },
            kept: function () { return KEYSTORE.ask("list") === "Alpha" },
            label: "labelTestKey", shown: "Установлены следующие ключи : Alpha, Beta", title: "Ошибка"
        },
        "remove": {
            ask: function () {
                mouseClick(reveal(child("clientKeyRemove")))
                var pick = child("dialogKeyName")
                tryCompare(pick, "opened", true)
                mouseClick(pick.standardButton(Dialog.Ok))
            },
            made: function () { return KEYSTORE.ask("list") === "" },
            kept: function () { return KEYSTORE.ask("list") === "Alpha" },
            label: "labelTestKey", shown: "Нет установленных ключей", title: "Ошибка"
        },
        "remove lock key": {
            ask: function () { mouseClick(reveal(child("lockKeyRemove"))) },
            made: function () { return KEYSTORE.ask("lockKey") === "" },
            kept: function () { return KEYSTORE.ask("lockKey") === "Alpha" },
            label: "labelSetKey", shown: "Ключ блокировки не установлен", title: "Ошибка"
        }
    })

    function test_change_waits_for_the_other_copy_data() {
        var rows = []
        var ends = ["the other copy lets go", "Cancel", "Escape", "the wait runs out"]
        for (var name in changes) {
            for (var e = 0; e < ends.length; ++e) {
                // Each change ends alike; the install is tried every way.
                if (name !== "install" && (ends[e] === "Escape" || ends[e] === "the wait runs out"))
                    continue
                rows.push({ tag: name + ", " + ends[e], change: name, end: ends[e] })
            }
        }
        rows.push({ tag: "install, no other copy", change: "install", end: "free" })
        return rows
    }

    function test_change_waits_for_the_other_copy(data) {
        var change = changes[data.change]
        verify(KEYSTORE.ask("install " + KEYSTORE.makeKey("a1", "Alpha") + " secret 1") === "")
        if (data.end === "the wait runs out")
            KEYSTORE.setLockWait(1500)
        openSettings()
        var waitBox = child("keyWaitDialog")
        var msg = child("msgDialog")
        var opened = 0
        waitBox.aboutToShow.connect(function () { opened++ })
        if (data.end !== "free")
            compare(KEYSTORE.ask("hold"), "held")
        var asked = Date.now()
        change.ask()

        if (data.end === "free") {
            tryVerify(change.made, 5000)
            tryCompare(child(change.label), "text", change.shown)
            wait(0)
            compare(opened, 0, "no wait shown when nothing is waited for")
            verify(!msg.visible)
            return
        }
        // The window answers while the change waits: the ring goes round, and the wait is
        // told, with Cancel.
        tryCompare(waitBox, "opened", true)
        var ring = child("keyWaitRing")
        verify(ring.stepping)
        var head = ring.head
        tryVerify(function () { return ring.head !== head })
        verify(child("keyWaitText").text.indexOf("другая копия программы") >= 0)
        verify(change.kept())

        if (data.end === "the other copy lets go") {
            compare(KEYSTORE.ask("release"), "released")
            tryCompare(waitBox, "visible", false)
            tryVerify(change.made, 5000)
            tryCompare(child(change.label), "text", change.shown)
            if (data.change === "install")
                compare(child("clientKeyFile").text, "")
            else
                tryCompare(msg, "opened", true)
        } else if (data.end === "Cancel" || data.end === "Escape") {
            if (data.end === "Cancel")
                mouseClick(waitBox.standardButton(Dialog.Cancel))
            else
                keyClick(Qt.Key_Escape)
            tryCompare(waitBox, "visible", false)
            compare(KEYSTORE.ask("release"), "released")
            // Given up: nothing changes later either, and nothing is told.
            wait(300)
            verify(change.kept())
            verify(!msg.visible)
            // The key file is free for the other copy at once.
            compare(KEYSTORE.ask("hold"), "held")
            compare(KEYSTORE.ask("release"), "released")
        } else {
            tryCompare(msg, "opened", true, 5000)
            verify(Date.now() - asked < 4000, "ended within the wait")
            verify(!waitBox.visible)
            compare(msg.title, change.title)
            verify(child("message").text.indexOf(busyText) >= 0, child("message").text)
            compare(KEYSTORE.ask("release"), "released")
            verify(change.kept())
            // The file chosen stays, for another try.
            verify(child("clientKeyFile").text.length > 0)
        }
        compare(opened, 1)
    }

    // Left while it waits (the window closed by the system), the change is given up and
    // the other copy has the file at once.
    function test_page_gone_while_waiting() {
        verify(KEYSTORE.ask("install " + KEYSTORE.makeKey("a1", "Alpha") + " secret 0") === "")
        openSettings()
        compare(KEYSTORE.ask("hold"), "held")
        changes["install"].ask()
        tryCompare(child("keyWaitDialog"), "opened", true)
        closeWindow()
        compare(KEYSTORE.ask("release"), "released")
        wait(300)
        compare(KEYSTORE.ask("list"), "Alpha")
        compare(KEYSTORE.ask("hold"), "held")
        compare(KEYSTORE.ask("release"), "released")
    }
}
