import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtTest
import "qrc:/vcontrol/Components"
import "../common"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app }

    Component { id: pageComponent; Item {} }
    Component { id: headerComponent; VHeader { width: 600 } }
    Component { id: fieldComponent; VField { width: 300; placeholderText: "Пароль" } }
    Component {
        id: groupComponent
        VDeviceSettingGroup {
            property alias first: first
            property alias second: second
            width: 400
            Rectangle { id: first; Layout.fillWidth: true; height: 20 }
            Rectangle { id: second; Layout.fillWidth: true; height: 20 }
        }
    }
    Component {
        id: busyComponent
        Item {
            property alias ring: ring
            VBusyIndicator { id: ring; width: 120; height: 120 }
        }
    }
    Component {
        id: sectionComponent
        ColumnLayout {
            property alias section: section
            width: 300
            VDeviceSettingSection { id: section }
        }
    }

    TestCase {
        name: "Header"
        when: windowShown

        function init() {
            app.stack.clear()
            app.stack.push(pageComponent)
        }

        function cleanup() {
            app.menu.modal = undefined
            app.menu.open = undefined
            app.menu.openCount = 0
        }

        function test_leftButton_data() {
            var back = "qrc:/vcontrol/resources/SVG/icon__arrow-l_shape.svg"
            var burger = "qrc:/vcontrol/resources/SVG/icon__burger_shape.svg"
            return [
                { tag: "first page", depth: 1, modal: false, visible: false },
                { tag: "second page", depth: 2, modal: false, visible: true, icon: back, depthAfter: 1, opened: 0 },
                { tag: "first page, modal menu", depth: 1, modal: true, visible: true, icon: burger, depthAfter: 1, opened: 1 },
                { tag: "second page, modal menu", depth: 2, modal: true, visible: true, icon: back, depthAfter: 1, opened: 0 }
            ]
        }

        function test_leftButton(data) {
            if (data.depth > 1)
                app.stack.push(pageComponent, {}, StackView.Immediate)
            if (data.modal)
                app.menu.enableModal()
            var header = createTemporaryObject(headerComponent, root)
            var left = header.leftButton
            compare(left.visible, data.visible)
            // The slot keeps its width whether the button shows or not.
            compare(header.leftContainer.width, 52)
            if (!data.visible)
                return
            compare(left.icon.source.toString(), data.icon)
            mouseClick(left)
            tryCompare(app.stack, "depth", data.depthAfter)
            compare(app.menu.openCount, data.opened)
        }

        function test_title() {
            var header = createTemporaryObject(headerComponent, root)
            verify(!header.title.visible)
            header.title.text = "Котельная"
            verify(header.title.visible)
            compare(header.title.font.pointSize, 20)
            header.subTitle.text = "Главный экран"
            compare(header.title.font.pointSize, 18)
            compare(header.subTitle.font.pointSize, 12)
            header.subTitle.text = ""
            compare(header.title.font.pointSize, 20)
            verify(!header.subTitle.visible)
            compare(header.height, 70)
            verify(!header.rightButton.visible)
            header.rightButton.icon.source = "qrc:/vcontrol/resources/SVG/icon__plus_shape.svg"
            verify(header.rightButton.visible)
            // Equal slots keep the title in the middle.
            compare(header.leftContainer.width, header.rightContainer.width)
        }

        function test_fieldFocusColours() {
            var field = createTemporaryObject(fieldComponent, root)
            verify(Qt.colorEqual(field.placeholderTextColor, "#929292"))
            verify(Qt.colorEqual(field.background.border.color, "#929292"))
            compare(field.leftPadding, 48)
            field.forceActiveFocus()
            verify(Qt.colorEqual(field.placeholderTextColor, "#0066FF"))
            verify(Qt.colorEqual(field.background.border.color, "#0066FF"))
            verify(Qt.colorEqual(field.icon.color, "#0066FF"))
            verify(Qt.colorEqual(field.color, "white"))
            field.focus = false
            verify(Qt.colorEqual(field.icon.color, "#929292"))
        }

        function test_settingGroup_data() {
            return [
                { tag: "no title", text: "", firstY: 16 },
                { tag: "titled", text: "Отопление", firstY: -1 }
            ]
        }

        function test_settingGroup(data) {
            var group = createTemporaryObject(groupComponent, root, { text: data.text })
            // A window at rest draws no frame of its own: ask for one.
            group.Window.window.update()
            waitForRendering(group)
            var first = group.first.mapToItem(group, 0, 0)
            var second = group.second.mapToItem(group, 0, 0)
            if (data.firstY >= 0)
                compare(first.y, data.firstY)
            else
                verify(first.y > 16 + 16)
            compare(second.y - first.y, 20 + 16)
        }

        // A hidden ring would keep the window drawing frames: it turns only while it shows.
        function test_busyTurnsWhileShown() {
            var holder = createTemporaryObject(busyComponent, root)
            verify(holder.ring.spinning)
            holder.visible = false
            verify(!holder.ring.spinning)
            holder.visible = true
            verify(holder.ring.spinning)
            holder.ring.visible = false
            verify(!holder.ring.spinning)
        }

        function test_sectionKeepsTitleRow() {
            var holder = createTemporaryObject(sectionComponent, root)
            holder.Window.window.update()
            waitForRendering(holder)
            var row = holder.section.children[1]
            verify(row.visible)
            verify(row.height >= 40)
            compare(holder.section.icon.width, 20)
        }
    }
}
