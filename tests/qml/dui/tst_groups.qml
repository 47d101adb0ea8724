import QtQuick
import QtQuick.Controls
import Orvix
import Brantel
import "../common"

Item {
    id: root
    width: 1024
    height: 1600

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "Groups"
        host: app
        when: windowShown

        function cleanup() {
            app.stack.clear(StackView.Immediate)
            app.cloud.personalization = undefined
            app.cloud.personalizationLog = []
        }

        function kids(item) {
            const list = []
            for (let i = 0; i < item.children.length; ++i)
                list.push(item.children[i])
            return list
        }

        function groupsOf(screen) {
            return kids(findChild(screen, "elementColumn")).filter(
                function(child) { return child.item && child.item.isDuiGroup === true }).map(function(l) { return l.item })
        }

        function titleOf(group) {
            return kids(group.contentDUIItem).filter(function(c) { return c.subtype === "title" })[0]
        }

        function shown(group) {
            const column = group.contentDUIItem
            const list = []
            for (let i = 0; i < column.children.length; ++i) {
                const child = column.children[i]
                if (child.subtype !== undefined && child.visible)
                    list.push(child.props.caption || child.props.text || "")
            }
            return list
        }

        function test_counterAndCollapse() {
            const screen = openScreen("groups.json")
            const groups = groupsOf(screen)
            compare(groups.length, 2)
            const group = groups[0]
            const title = titleOf(group)
            // The first title shows although its own "visible" says 0.
            verify(title.visible)
            const counter = findChild(title, "counter")
            verify(counter.visible)
            compare(title.counter, 4)
            arrive("a0", 1)
            compare(title.counter, 5)
            compare(findChild(title, "arrow").source.toString(), "qrc:/vcontrol/resources/SVG/icon__arrow-t_shape.svg")
            // An item without properties shows, and so does the one after it.
            verify(shown(group).indexOf("После пустого") !== -1)
            click(title)
            tryCompare(group, "collapsed", true)
            const collapsedTitle = titleOf(group)
            compare(shown(group), ["Котёл", "Остаётся"])
            compare(collapsedTitle.counter, 5)
            compare(findChild(collapsedTitle, "arrow").source.toString(), "qrc:/vcontrol/resources/SVG/icon__arrow-b_shape.svg")
            compare(app.cloud.personalizationLog.length, 1)
            compare(app.cloud.personalizationLog[0].op, "set")
            compare(app.cloud.personalizationLog[0].path, "hmi." + group.duiGroupId + ".collapsed")
            click(collapsedTitle)
            tryCompare(group, "collapsed", false)
            compare(app.cloud.personalizationLog[1].op, "remove")
        }

        function test_keysAndStoredState() {
            let screen = openScreen("groups.json")
            let groups = groupsOf(screen)
            const first = groups[0].duiGroupId
            verify(first !== groups[1].duiGroupId)
            verify(first.indexOf("-1..-0-0.main.") === 0, first)
            // No title first: no counter, never collapses.
            const plainTitle = titleOf(groups[1])
            verify(!findChild(plainTitle, "counter").visible)
            click(plainTitle)
            verify(!groups[1].collapsed)
            // The same group on the same screen has the same key, and reads its stored state.
            const store = {}
            let level = store
            for (const key of ["hmi"].concat(first.split("."))) {
                level[key] = {}
                level = level[key]
            }
            level.collapsed = true
            app.cloud.personalization = { asJsonValue: store }
            screen = openScreen("groups.json")
            groups = groupsOf(screen)
            compare(groups[0].duiGroupId, first)
            verify(groups[0].collapsed)
            verify(!groups[1].collapsed)
        }

        function test_frame() {
            const screen = openScreen("groups.json")
            const groups = groupsOf(screen)
            verify(groups[0].background.visible)
            compare(groups[0].background.color, Qt.rgba(0, 0, 0, 0))
            compare(groups[0].background.border.width, 1)
            compare(groups[0].leftPadding, 16)
            verify(!groups[1].background.visible)
            compare(groups[1].leftPadding, 0)
        }

        function test_imageHeight_data() {
            return [
                { tag: "tile", fillMode: "Tile", height: 120 },
                { tag: "fit, painted 80", fillMode: "PreserveAspectFit", height: 80 }
            ]
        }

        function test_imageHeight(data) {
            const screen = openScreen("elements.json")
            const image = elementsOf(screen).filter(function(e) { return e.subtype === "image" })[0]
            image.fillMode = data.fillMode
            tryCompare(image, "height", data.height)
        }

        function test_imageNeverBelow40() {
            const screen = openScreen("elements.json")
            const image = elementsOf(screen).filter(function(e) { return e.subtype === "image" })[0]
            image.maximumHeight = 20
            tryCompare(image, "height", 40)
        }
    }
}
