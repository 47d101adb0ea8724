import QtQuick
import QtQuick.Controls
import QtTest
import "../common"

// The editor and removal pages of a schedule entry.
Item {
    id: root
    width: 1024
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    ScheduleCase {
        name: "ScheduleEditor"
        host: app
        when: windowShown

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            app.toast.hide()
        }

        // Each step: the lines the transport got and the values it leaves.
        function test_settingsChoice_data() {
            return [
                {
                    tag: "mask variable",
                    slot: 1,
                    values: { s1: 3, m1: 1, w1: 1, f1: 3, t1: 25, h1: 7, n1: 5 },
                    opened: ["modbus sync to f1", "modbus sync to t1"],
                    openedValues: { w1: 1, f1: 0, t1: 20 },
                    choice: [1, 2],
                    chosen: ["modbus sync to f1", "modbus sync to t1", "modbus sync to m1"],
                    chosenValues: { m1: 3, w1: 1, f1: 2, t1: 20 },
                    closed: ["modbus sync to s1,d1,h1,n1,m1,w1,f1,t1"],
                    closedValues: { s1: 3, h1: 7, n1: 5 },
                    active: 3
                },
                {
                    tag: "mask variable, nothing chosen",
                    slot: 2,
                    values: { s2: 3, m2: 5, w2: 1, f2: 3, t2: 25 },
                    opened: ["modbus sync to f2"],
                    openedValues: { w2: 1, f2: 0, t2: 25 },
                    choice: [],
                    chosen: ["modbus sync to w2", "modbus sync to f2", "modbus sync to t2", "modbus sync to m2"],
                    chosenValues: { m2: 0, w2: 0, f2: 0, t2: 20 },
                    closed: ["modbus sync to s2,d2,h2,n2,m2,w2,f2,t2"],
                    closedValues: { s2: 0 },
                    active: 0
                },
                {
                    // The mask comes from the settings; the missing variable's setting stays off.
                    tag: "own mask",
                    slot: 4,
                    values: { s4: 1, w4: 1, f4: 0, h4: 6, n4: 30 },
                    opened: ["modbus sync to f4"],
                    openedValues: { w4: 1, f4: 0 },
                    choice: [2],
                    chosen: ["modbus sync to w4", "modbus sync to f4"],
                    chosenValues: { w4: 0, f4: 2 },
                    closed: ["modbus sync to s4,d4,h4,n4,w4,f4"],
                    closedValues: { s4: 1, h4: 6, n4: 30 },
                    active: 2
                },
                {
                    // The mask is a number: the device's variable "1" (the mask's digits) is
                    // not the slot's, and the choice never reaches it.
                    tag: "own mask, a variable named by its digits",
                    slot: 4,
                    values: { s4: 1, w4: 1, f4: 0, h4: 6, n4: 30 },
                    named: { "1": 9 },
                    opened: ["modbus sync to f4"],
                    openedValues: { w4: 1, f4: 0, "1": 9 },
                    choice: [2],
                    chosen: ["modbus sync to w4", "modbus sync to f4"],
                    chosenValues: { w4: 0, f4: 2, "1": 9 },
                    closed: ["modbus sync to s4,d4,h4,n4,w4,f4"],
                    closedValues: { s4: 1, h4: 6, n4: 30, "1": 9 },
                    active: 2
                }
            ]
        }

        function test_settingsChoice(data) {
            const item = slotsOf(openSchedule(data.values))[data.slot - 1]
            for (const name in data.named) {
                verify(DATA.appendFromObj({ "data": [{ "name": name, "group": "Other", "type": "ushort",
                                                       "value": data.named[name],
                                                       "source": { "modbus": { "register": 300 } } }] }))
            }
            LOG.clear()
            const before = item.active
            const editPage = openEditor(item)
            compare(LOG.read(), data.opened)
            for (const name in data.openedValues)
                compare(value(name), data.openedValues[name], name)
            const checker = findChild(editPage, "settingsChecker")
            compare(checker.map.count, 3)
            compare([0, 1, 2].map(function(i) { return checker.map.objectAt(i).caption }),
                    ["Работа", "Скорость", "Уставка"])
            compare([0, 1, 2].map(function(i) { return checker.map.objectAt(i).value }), [1, 2, 4])

            LOG.clear()
            chooseSettings(editPage, data.choice)
            compare(LOG.read(), data.chosen)
            for (const name in data.chosenValues)
                compare(value(name), data.chosenValues[name], name)
            // Without its own variable the choice waits for the page to close.
            if (data.slot === 4)
                compare(item.active, before)

            LOG.clear()
            back()
            compare(LOG.read(), data.closed)
            for (const name in data.closedValues)
                compare(value(name), data.closedValues[name], name)
            compare(item.active, data.active)
        }

        // The tumblers write nothing while they turn; closing keeps the time they show.
        function test_tumblers() {
            const item = slotsOf(openSchedule({ s1: 3, m1: 7, h1: 7, n1: 5 }))[0]
            const editPage = openEditor(item)
            const hours = findChild(editPage, "hourTumbler")
            const minutes = findChild(editPage, "minuteTumbler")
            compare(hours.currentIndex, 7)
            compare(minutes.currentIndex, 5)
            LOG.clear()
            // Two rows up: two hours later.
            const row = hours.height / hours.visibleItemCount
            const x = hours.width / 2
            let y = hours.height / 2 + row
            mousePress(hours, x, y)
            for (let step = 0; step < 10; ++step) {
                y -= row / 5
                mouseMove(hours, x, y, 10)
            }
            // Held still before the release, so that it does not flick on.
            mouseMove(hours, x, y, 200)
            mouseRelease(hours, x, y, Qt.LeftButton, Qt.NoModifier, 200)
            tryCompare(hours, "moving", false)
            compare(hours.currentIndex, 9)
            minutes.currentIndex = 45
            compare(item.editor.selectedHH, 9)
            compare(item.editor.selectedMM, 45)
            compare(value("h1"), 7)
            compare(LOG.read(), [])
            back()
            compare([value("h1"), value("n1")], [9, 45])
            compare(LOG.read(), [slotLine(1)])
            compare(findChild(item, "time").text, "09:45")
            // Turned by hand, it still follows the slot: a new entry shows its own time.
            item.clock = function() { return new Date(2026, 11, 12, 11, 20) }
            item.resetValues()
            compare(hours.currentIndex, 11)
        }

        // Weekdays and activity are written by name at once, as any field and switch.
        function test_weekdaysAndActivity() {
            const item = slotsOf(openSchedule({ s1: 3, m1: 7, d1: 31 }))[0]
            const editPage = openEditor(item)
            const field = findChild(editPage, "weekdaysField")
            compare(field.displayValue, "Пн-Пт")
            LOG.clear()
            click(field)
            const list = waitForPage("DUIFieldEdit")
            verify(!findChild(list, "entry0").visible)
            verify(!findChild(list, "entry1").visible)
            mouseClick(findChild(list, "entry7"), 18, 28)
            click(findChild(list, "newValueAccept"))
            waitForPage("DUISchedulerItemEdit")
            compare(value("d1"), 63)
            compare(LOG.read(), ["modbus sync to d1"])
            compare(findChild(item, "weekdays").text, "Пн-Сб")

            LOG.clear()
            const toggle = findChild(findChild(editPage, "activitySwitch"), "switch")
            verify(toggle.checked)
            mouseClick(toggle, toggle.width - 20, toggle.height / 2)
            compare(value("s1"), 1)
            compare(LOG.read(), ["modbus sync to s1"])
        }

        function test_remove_data() {
            return [
                { tag: "confirmed", button: "removeConfirm", status: 0, lines: ["modbus sync to s1,d1,h1,n1,m1,w1,f1,t1"] },
                { tag: "cancelled", button: "removeCancel", status: 3, lines: [] }
            ]
        }

        function test_remove(data) {
            const screen = openSchedule({ s1: 3, m1: 1, s2: 1 })
            const loader = loadersOf(screen)[0]
            const card = swipeOpen(loader.item)
            mouseClick(findChild(card, "removeButton"))
            const page = waitForPage("DUISchedulerItemRemove")
            compare(findChild(page, "question").text, "Вы действительно хотите удалить элемент расписания?")
            compare(LOG.read(), [])
            click(findChild(page, data.button))
            tryCompare(app.stack, "depth", 1)
            compare(value("s1"), data.status)
            compare(LOG.read(), data.lines)
            tryCompare(loader, "opacity", data.status ? 1 : 0)
            compare(loader.item.visible, data.status !== 0)
        }

        // The cards keep their place while a page lies above the schedule.
        function test_cardsStayUnderTheEditor() {
            const screen = openSchedule({ s1: 3, m1: 1, s2: 1, m2: 4, s3: 3 })
            const loaders = loadersOf(screen)
            const heights = loaders.map(function(l) { return l.height })
            verify(heights[0] > 50 && heights[3] === 0)
            openEditor(loaders[1].item)
            verify(!loaders[1].item.visible)
            compare(loaders.map(function(l) { return l.height }), heights)
            back()
            compare(loaders.map(function(l) { return l.height }), heights)
            compare(loaders.map(function(l) { return l.opacity }), [1, 1, 1, 0])
        }

        // With no settings the choice is empty, and every close frees the slot.
        function test_itemWithoutSettings() {
            const screen = openSchedule({ s4: 3, d4: 127, h4: 8, n4: 0 }, "bare")
            const item = slotsOf(screen)[0]
            compare(item.variables, [])
            compare(findChild(item, "settingsCount").text, "0")
            const editPage = openEditor(item)
            compare(findChild(editPage, "settingsChecker").map.count, 0)
            compare(LOG.read(), [])
            back()
            compare(value("s4"), 0)
            compare(LOG.read(), ["modbus sync to s4,d4,h4,n4"])
        }
    }
}
