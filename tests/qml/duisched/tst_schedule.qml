import QtQuick
import QtQuick.Controls
import QtTest
import "../common"

// The cards and the footer of the schedule screen.
Item {
    id: root
    width: 1024
    // Tall enough that every card of the screen is on it, for the clicks.
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    ScheduleCase {
        name: "Schedule"
        host: app
        when: windowShown

        property var gone: null

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            app.toast.hide()
        }

        function test_weekdays_data() {
            return [
                { tag: "0", days: 0, text: "Без повтора" },
                { tag: "127", days: 127, text: "Каждый день" },
                { tag: "31", days: 31, text: "Пн-Пт" },
                { tag: "96", days: 96, text: "Сб-Вс" },
                { tag: "3", days: 3, text: "Пн-Вт" },
                { tag: "65", days: 65, text: "Пн, Вс" },
                { tag: "85", days: 85, text: "Пн, Ср, Пт, Вс" },
                { tag: "not read", days: undefined, text: "" }
            ]
        }

        function test_weekdays(data) {
            const values = { s1: 1 }
            if (data.days !== undefined)
                values.d1 = data.days
            const item = slotsOf(openSchedule(values))[0]
            compare(findChild(item, "weekdays").text, data.text)
        }

        function test_time_data() {
            return [
                { tag: "7:05", values: { h1: 7, n1: 5 }, text: "07:05" },
                { tag: "23:59", values: { h1: 23, n1: 59 }, text: "23:59" },
                { tag: "no hour", values: { n1: 5 }, text: "--:05" },
                { tag: "no minute", values: { h1: 0 }, text: "00:--" }
            ]
        }

        function test_time(data) {
            const values = Object.assign({ s1: 3 }, data.values)
            const item = slotsOf(openSchedule(values))[0]
            compare(findChild(item, "time").text, data.text)
        }

        function test_status_data() {
            return [
                { tag: "free", status: 0, shown: false },
                { tag: "used, inactive", status: 1, shown: true, on: false },
                { tag: "active bit alone", status: 2, shown: false },
                { tag: "used, active", status: 3, shown: true, on: true }
            ]
        }

        function test_status(data) {
            const screen = openSchedule({ s1: data.status, s2: 3 })
            const loader = loadersOf(screen)[0]
            compare(loader.item.visible, data.shown)
            tryCompare(loader, "opacity", data.shown ? 1 : 0)
            if (!data.shown) {
                compare(loader.height, 0)
                return
            }
            verify(loader.height > 50)
            const toggle = findChild(findChild(loader.item, "activity"), "switch")
            compare(toggle.checked, data.on)
            // The switch flips the active bit alone and sends the status by name.
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            compare(value("s1"), data.status ^ 2)
            compare(LOG.read(), ["modbus sync to s1"])
        }

        // The card lists the settings read-only; their number stands beside the weekdays.
        function test_cardSettings() {
            const item = slotsOf(openSchedule({ s1: 3, w1: 1, f1: 4, t1: 22 }))[0]
            compare(findChild(item, "settingsCount").text, "3")
            const fields = Array.prototype.filter.call(findChild(item, "settings").children,
                                                       function(c) { return c.subtype === "field" })
            compare(fields.map(function(f) { return f.displayValue }), ["Вкл", "4", "22"])
            verify(fields.every(function(f) { return f.readOnly && !f.separatorLine }))
            click(fields[1])
            waitForPage("DUISchedulerItemEdit")
            compare(app.stack.currentItem.schedulerItem, item)
        }

        // Without a mask variable the slot reads its mask from the settings once, when it is
        // made; a setting whose variable is missing stays off.
        function test_ownMask_data() {
            return [
                { tag: "first on", values: { w4: 1, f4: 0 }, active: 1 },
                { tag: "both on", values: { w4: 2, f4: 5 }, active: 3 },
                { tag: "none on", values: { w4: 0, f4: 0 }, active: 0 },
                { tag: "not read", values: {}, active: 0 }
            ]
        }

        function test_ownMask(data) {
            const item = slotsOf(openSchedule(Object.assign({ s4: 1 }, data.values)))[3]
            compare(item.active, data.active)
            compare(item.variables.map(function(r) { return r.properties.activeMask }), [1, 2, 4])
            arrive("w4", 1)
            arrive("f4", 1)
            compare(item.active, data.active)
        }

        function test_plus_data() {
            return [
                { tag: "first free", statuses: [1, 0, 0, 1], taken: 1 },
                { tag: "active bit alone is free", statuses: [3, 1, 2, 0], taken: 2 },
                { tag: "second generation full", statuses: [1, 3, 1, 0], taken: 3 },
                { tag: "all used", statuses: [1, 3, 1, 1], taken: -1 }
            ]
        }

        function test_plus(data) {
            const values = {}
            data.statuses.forEach(function(s, i) { values["s" + (i + 1)] = s })
            const screen = openSchedule(values)
            const items = slotsOf(screen)
            items.forEach(function(item) { item.clock = function() { return new Date(2026, 11, 12, 7, 5) } })
            compare(screen.header.rightButton.icon.source, "qrc:/vcontrol/resources/SVG/icon__plus_shape.svg")
            verify(screen.header.rightButton.visible)
            plus(screen)
            if (data.taken < 0) {
                compare(app.toast.text, "Максимум элементов расписания")
                tryVerify(function() { return app.toast.opacity > 0 })
                compare(app.stack.depth, 1)
                compare(LOG.read(), [])
                return
            }
            const editPage = waitForPage("DUISchedulerItemEdit")
            const k = data.taken + 1
            compare(editPage.schedulerItem, items[data.taken])
            compare([value("s" + k), value("d" + k), value("h" + k), value("n" + k)], [3, 127, 7, 5])
            compare([value("w" + k), value("f" + k)], [0, 0])
            if (k < 4) {
                compare([value("m" + k), value("t" + k)], [0, 20])
                // The editor then switches every setting off: to its reset value, a field
                // that differs being written by name.
                compare(LOG.read(), [slotLine(k), "modbus sync to f" + k, "modbus sync to t" + k])
            } else {
                compare(items[3].active, 0)
                compare(LOG.read(), [slotLine(4), "modbus sync to w4", "modbus sync to f4"])
            }
            compare(findChild(editPage, "hourTumbler").currentIndex, 7)
            compare(findChild(editPage, "minuteTumbler").currentIndex, 5)

            // Closed with no setting chosen, the new entry frees its slot again.
            LOG.clear()
            back()
            compare(value("s" + k), 0)
            compare(LOG.read(), [slotLine(k)])
        }

        // A slot whose setting's reset value its variable cannot hold: sent, the variable would
        // carry its old value. The slot is not made an entry, the user is told why, and
        // nothing is written: no half of a slot, and no editor over it.
        function test_plusWithAResetValueTheVariableCannotHold() {
            const screen = openSchedule({ s1: 0, s2: 1, s3: 1, s4: 1, t1: 25 })
            const item = slotsOf(screen)[0]
            item.variables[2].properties.resetValue = 300
            plus(screen)
            compare(app.toast.text, "Не удалось записать значение в устройство: "
                    + "300 не помещается в тип uchar: допустимо от 0 до 255")
            tryVerify(function() { return app.toast.opacity > 0 })
            compare(app.stack.depth, 1)
            compare(LOG.read(), [])
            compare([value("s1"), value("t1")], [0, 25])
        }

        // Before the items, the footer finds none to offer.
        function test_footerBeforeItems() {
            const screen = openSchedule({ s1: 0 }, "early")
            compare(slotsOf(screen).length, 1)
            compare(footerOf(screen).schedulerItems.length, 0)
            plus(screen)
            compare(app.toast.text, "Максимум элементов расписания")
            compare(app.stack.depth, 1)
            compare(LOG.read(), [])
        }

        // Polling stops while the schedule is shown, also under the pages above it; leaving
        // writes nothing.
        function test_footerHoldsPolling() {
            openSchedule({ s1: 3 })
            app.stack.clear(StackView.Immediate)
            tryCompare(DATA, "isSuspend", false)
            compare(LOG.read(), ["modbus resume"])
            LOG.clear()
            // Built as the program builds a screen, one element per turn.
            app.showPreloads = true
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: null },
                           StackView.Immediate)
            tryVerify(function() { return footerOf(app.stack.currentItem) !== null })
            compare(LOG.read(), ["modbus syncStop", "modbus suspend"])
            verify(DATA.isSuspend)
            tryCompare(findChild(app.stack.currentItem, "controlsPreloadOverlay"), "visible", false)
            const item = slotsOf(app.stack.currentItem)[0]
            openEditor(item)
            verify(DATA.isSuspend)
            LOG.clear()
            app.stack.clear(StackView.Immediate)
            tryCompare(DATA, "isSuspend", false)
            compare(LOG.read().filter(function(line) { return line.indexOf("sync to") === -1 }), ["modbus resume"])
        }

        // The periodic reads that ran before the schedule run again once it is left.
        function test_pollingComesBack_data() {
            return [
                { tag: "polling before", reads: ["z9"], lines: ["modbus resume", "modbus sync from z9"] },
                { tag: "nothing polled", reads: [], lines: ["modbus resume"] }
            ]
        }

        function test_pollingComesBack(data) {
            openSchedule({ s1: 3 })
            app.stack.clear(StackView.Immediate)
            tryCompare(DATA, "isSuspend", false)
            DATA.syncStop("modbus")
            for (const name of data.reads)
                DATA.syncFrom("modbus", name)
            compare(DATA.polledNames("modbus"), data.reads)
            LOG.clear()
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: null },
                           StackView.Immediate)
            tryVerify(function() { return footerOf(app.stack.currentItem) !== null })
            verify(DATA.isSuspend)
            compare(DATA.polledNames("modbus"), [])
            LOG.clear()
            app.stack.clear(StackView.Immediate)
            tryCompare(DATA, "isSuspend", false)
            compare(LOG.read().filter(function(line) { return line.indexOf("sync to") === -1 }), data.lines)
            compare(DATA.polledNames("modbus"), data.reads)
        }

        // A schedule linked from a schedule: the polling waits for the last of them.
        function test_nestedSchedulesHoldPolling() {
            openSchedule({ s1: 3 })
            app.stack.push("qrc:/vcontrol/Pages/DUI.qml", { device: DEVICE, group: GROUP, hmiScreenId: "bare" },
                           StackView.Immediate)
            tryCompare(app.stack, "busy", false)
            gone = footerOf(app.stack.currentItem)
            verify(gone !== null)
            LOG.clear()
            app.stack.pop(StackView.Immediate)
            // A var property lets go of an object when it is destroyed.
            tryVerify(function() { return gone === null })
            verify(DATA.isSuspend)
            compare(LOG.read(), [])
            app.stack.clear(StackView.Immediate)
            tryCompare(DATA, "isSuspend", false)
            compare(LOG.read(), ["modbus resume"])
        }

        function test_swipeButtons_data() {
            return [
                { tag: "edit", button: "editButton", page: "DUISchedulerItemEdit" },
                { tag: "remove", button: "removeButton", page: "DUISchedulerItemRemove" }
            ]
        }

        function test_swipeButtons(data) {
            const item = slotsOf(openSchedule({ s1: 3, m1: 1 }))[0]
            const card = swipeOpen(item)
            const button = findChild(card, data.button)
            verify(button.visible)
            mouseClick(button)
            const page = waitForPage(data.page)
            compare(page.schedulerItem, item)
            compare(app.stack.depth, 2)
            compare(card.swipe.position, 0)
        }

        function test_dots() {
            const item = slotsOf(openSchedule({ s1: 3 }))[0]
            const card = findChild(item, "card")
            const dots = findChild(item, "dots")
            mouseClick(dots)
            tryCompare(card.swipe, "complete", true)
            compare(dots.position, card.swipe.position)
            mouseClick(dots)
            tryCompare(card.swipe, "position", 0)
            compare(app.stack.depth, 1)
        }

        function test_oneSwipeOpen() {
            const screen = openSchedule({ s1: 3, s2: 1, s3: 3 })
            const footer = footerOf(screen)
            const items = slotsOf(screen)
            const first = swipeOpen(items[0])
            compare(footer.exclusiveSwipe, first.swipe)
            verify(footer.autoclose.running)
            const second = swipeOpen(items[2])
            tryCompare(first.swipe, "position", 0)
            compare(second.swipe.complete, true)
            compare(footer.exclusiveSwipe, second.swipe)
            // Left alone, the open card closes itself.
            footer.autoclose.interval = 200
            footer.autoclose.restart()
            tryCompare(second.swipe, "position", 0)
        }

        // Opening the same card again starts its time anew.
        function test_autocloseRestarts() {
            const screen = openSchedule({ s1: 3 })
            const footer = footerOf(screen)
            const card = swipeOpen(slotsOf(screen)[0])
            footer.autoclose.stop()
            card.swipe.close()
            tryCompare(card.swipe, "position", 0)
            swipeOpen(slotsOf(screen)[0])
            verify(footer.autoclose.running)
            compare(footer.exclusiveSwipe, card.swipe)
        }
    }
}
