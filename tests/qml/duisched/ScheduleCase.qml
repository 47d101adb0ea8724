import QtQuick
import QtQuick.Controls
import QtTest
import "../dui"

// The schedule fixture: three slots with a mask variable (1 to 3), one without (4), the footer.
DuiCase {
    // The names every write of a whole slot sends, in the order the slot lists them.
    readonly property var slotNames: ({
        1: "s1,d1,h1,n1,m1,w1,f1,t1",
        2: "s2,d2,h2,n2,m2,w2,f2,t2",
        3: "s3,d3,h3,n3,m3,w3,f3,t3",
        4: "s4,d4,h4,n4,w4,f4"
    })

    function slotLine(k) {
        return "modbus sync to " + slotNames[k]
    }

    // The screen, built over these values: a slot without a mask variable reads its settings
    // once, when it is created.
    function openSchedule(values, screenId) {
        const id = screenId === undefined ? null : screenId
        openScreen("schedule.json", false, id)
        for (const name in values)
            arrive(name, values[name])
        host.stack.clear(StackView.Immediate)
        // The screen goes at the next turn; its footer's resume must come before the new suspend.
        tryCompare(DATA, "isSuspend", false)
        host.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: id },
                        StackView.Immediate)
        tryVerify(function() { return host.stack.currentItem !== null && host.stack.currentItem.isDuiPage === true })
        tryCompare(host.stack, "busy", false)
        drawn(host.stack.currentItem)
        LOG.clear()
        return host.stack.currentItem
    }

    function loadersOf(screen) {
        return elementsOf(screen).filter(function(e) { return e.item && e.item.isSchedulerItem === true })
    }

    function slotsOf(screen) {
        return loadersOf(screen).map(function(loader) { return loader.item })
    }

    function footerOf(screen) {
        const list = elementsOf(screen)
        for (const e of list) {
            if (e.subtype === "schedulerFooter" || e.subtype === "schedulerFooterV2")
                return e.contentDUIItem
        }
        return null
    }

    function value(name) {
        return DATA.variable(name).value
    }

    function plus(screen) {
        click(screen.header.rightButton)
    }

    function waitForPage(objectName) {
        tryVerify(function() { return host.stack.currentItem && host.stack.currentItem.objectName === objectName },
                  5000, objectName)
        tryCompare(host.stack, "busy", false)
        drawn(host.stack.currentItem)
        return host.stack.currentItem
    }

    function openEditor(item) {
        click(findChild(item, "card"), 200)
        return waitForPage("DUISchedulerItemEdit")
    }

    function back(depth) {
        click(host.stack.currentItem.header.leftButton)
        tryCompare(host.stack, "depth", depth === undefined ? 1 : depth)
        tryCompare(host.stack, "busy", false)
    }

    // Ticks exactly the settings in `masks` in the gear's list, and confirms.
    function chooseSettings(editPage, masks) {
        click(editPage.header.rightButton)
        const list = waitForPage("DUIFieldEdit")
        const checker = findChild(editPage, "settingsChecker")
        for (let i = 0; i < checker.map.count; ++i) {
            const box = findChild(list, "entry" + i)
            if (box.checked !== (masks.indexOf(checker.map.objectAt(i).value) !== -1))
                mouseClick(box, 18, 28)
        }
        click(findChild(list, "newValueAccept"))
        waitForPage("DUISchedulerItemEdit")
    }

    function swipeOpen(item) {
        const card = findChild(item, "card")
        mouseDrag(card, card.width - 40, card.height / 2, -card.width / 2, 0)
        tryCompare(card.swipe, "complete", true)
        return card
    }
}
