import QtQuick
import QtQuick.Controls
import QtTest
import "../common"
import "../dui"

Item {
    id: root
    width: 1024
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "Smoke"
        host: app
        when: windowShown

        function test_smoke() {
            const screen = openScreen("schedule.json")
            const list = elementsOf(screen)
            console.log(list.length, list.map(function(c) { return c.subtype + ":" + (c.item ? c.item.isSchedulerItem : "-") }))
            console.log("h1", DATA.variable("h1").value, DATA.variable("h1").valid)
            arrive("s1", 3); arrive("h1", 7); arrive("n1", 5); arrive("d1", 31)
            const item = list[0].item
            console.log(item.visible, item.timeText, item.weekdaysText, list[0].shown, list[0].height)
            const footer = list[list.length - 1]
            console.log(footer.contentDUIItem.schedulerItems.length, footer.contentDUIItem.duiPage)
            console.log(JSON.stringify(LOG.read()))
        }
    }
}
