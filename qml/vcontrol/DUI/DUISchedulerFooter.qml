import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "../Components"
import "schedulerhold.js" as SchedulerHold

// Draws nothing: gives the screen's header a plus button for a new entry, keeps one card
// swiped open at most, and holds the polling off while the schedule is shown.
DUIItem {
    id: control

    property var heldSource: null

    function findItems() {
        const found = []
        const siblings = control.parent ? control.parent.children : []
        for (let i = 0; i < siblings.length; ++i) {
            const child = siblings[i]
            // By a mark, not by type: the item's own settings list already needs this file.
            if (child instanceof Loader && child.item && child.item.isSchedulerItem === true) {
                found.push(child.item)
                child.item.swipeCompleted.connect(duiSchedulerFooter.setExclusiveSwipe)
            }
        }
        duiSchedulerFooter.schedulerItems = found
    }

    separatorLine: false

    Component.onCompleted: {
        // The cards read their slots once; polling would move the tumblers under the user.
        if (control.device && control.device.dataSource) {
            control.heldSource = control.device.dataSource
            SchedulerHold.hold(control.heldSource)
        }
        control.findItems()
        const page = control.findPage()
        if (page === null || !page.header || !page.header.rightButton)
            return
        duiSchedulerFooter.duiPage = page
        const button = page.header.rightButton
        button.enabled = true
        button.icon.source = "qrc:/vcontrol/resources/SVG/icon__plus_shape.svg"
        button.icon.color = "white"
        button.clicked.connect(duiSchedulerFooter.add)
    }

    Component.onDestruction: {
        for (const item of duiSchedulerFooter.schedulerItems) {
            try {
                item.swipeCompleted.disconnect(duiSchedulerFooter.setExclusiveSwipe)
            } catch (e) {
                // The item went first.
            }
        }
        try {
            if (duiSchedulerFooter.duiPage)
                duiSchedulerFooter.duiPage.header.rightButton.clicked.disconnect(duiSchedulerFooter.add)
        } catch (e) {
            // The page went first.
        }
        // Each slot was sent by name when it changed; nothing else is written on leaving.
        if (control.heldSource)
            SchedulerHold.release(control.heldSource)
    }

    contentDUIItem: Item {
        id: duiSchedulerFooter

        property var duiPage: null
        property var schedulerItems: []
        property var exclusiveSwipe: null
        property Timer autoclose: Timer {
            interval: 5000
            onTriggered: {
                if (duiSchedulerFooter.exclusiveSwipe !== null)
                    duiSchedulerFooter.closeSwipe(duiSchedulerFooter.exclusiveSwipe)
            }
        }

        function add() {
            for (const item of duiSchedulerFooter.schedulerItems) {
                if ((Number(item.status) & 1) === 0) {
                    // A slot that could not be made an entry opens no editor; the user was told why.
                    if (item.resetValues())
                        app.stack.push("qrc:/vcontrol/Pages/DUISchedulerItemEdit.qml", { schedulerItem: item })
                    return
                }
            }
            app.toast.show(qsTr("Максимум элементов расписания"))
        }

        function closeSwipe(swipe) {
            try {
                swipe.close()
            } catch (e) {
                // Its card is gone with its screen.
            }
        }

        function setExclusiveSwipe(swipe) {
            const previous = duiSchedulerFooter.exclusiveSwipe === null ? swipe : duiSchedulerFooter.exclusiveSwipe
            if (swipe !== previous)
                duiSchedulerFooter.closeSwipe(previous)
            if (duiSchedulerFooter.exclusiveSwipe !== swipe)
                duiSchedulerFooter.exclusiveSwipe = swipe
            else
                duiSchedulerFooter.autoclose.restart()
        }

        onExclusiveSwipeChanged: duiSchedulerFooter.autoclose.restart()
    }
}
