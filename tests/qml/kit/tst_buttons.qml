import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/vcontrol/Components"
import "../common"

Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app }

    Component { id: buttonComponent; VButton {} }
    Component { id: bigComponent; VButtonBig {} }
    Component { id: redComponent; VButtonRed {} }
    Component { id: blueComponent; VButtonBlue {} }
    Component { id: whiteComponent; VButtonWhite {} }
    Component { id: dotsComponent; VButtonDots {} }
    Component { id: menuComponent; VButtonMenu {} }
    Component { id: userComponent; VButtonUser {} }
    Component { id: plateComponent; VButtonPlate {} }

    TestCase {
        name: "Buttons"
        when: windowShown

        readonly property string closeIcon: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"

        function cleanup() {
            app.cloud.profile = undefined
            app.cloud.avatar = undefined
        }

        function test_iconAlign_data() {
            return [
                { tag: "undefined", align: undefined, caption: true, icon: false, order: "" },
                { tag: "right", align: Qt.AlignRight, caption: true, icon: true, order: "caption-icon" },
                { tag: "left", align: Qt.AlignLeft, caption: true, icon: true, order: "icon-caption" },
                { tag: "center", align: Qt.AlignCenter, caption: false, icon: true, order: "" },
                { tag: "top", align: Qt.AlignTop, caption: true, icon: true, order: "icon-above" },
                { tag: "bottom", align: Qt.AlignBottom, caption: true, icon: true, order: "caption-above" },
                { tag: "other value", align: Qt.AlignVCenter, caption: true, icon: true, order: "caption-icon" }
            ]
        }

        function test_iconAlign(data) {
            var button = createTemporaryObject(buttonComponent, root,
                                               { text: "Кнопка", width: 240, height: 120 })
            button.icon.source = closeIcon
            button.iconAlign = data.align
            // A window at rest draws no frame of its own: ask for one.
            button.Window.window.update()
            waitForRendering(button)
            var caption = button.contentText
            var icon = button.contentIcon
            compare(caption.visible, data.caption)
            compare(icon.visible, data.icon)
            if (data.order === "caption-icon")
                verify(icon.x >= caption.x + caption.width)
            else if (data.order === "icon-caption")
                verify(caption.x >= icon.x + icon.width)
            else if (data.order === "icon-above")
                verify(caption.y >= icon.y + icon.height)
            else if (data.order === "caption-above")
                verify(icon.y >= caption.y + caption.height)
        }

        function test_captionAloneThenIcon() {
            var button = createTemporaryObject(buttonComponent, root, { text: "Кнопка", width: 240, height: 60 })
            button.Window.window.update()
            waitForRendering(button)
            compare(button.iconAlign, undefined)
            verify(!button.contentIcon.visible)
            // Alone and centred: no gap.
            var caption = button.contentText.mapToItem(button, 0, 0)
            fuzzyCompare(caption.x + button.contentText.width / 2, button.width / 2, 1)
            button.icon.source = closeIcon
            tryCompare(button.contentIcon, "visible", true)
            compare(button.iconAlign, Qt.AlignRight)
            button.Window.window.update()
            waitForRendering(button)
            fuzzyCompare(button.contentIcon.x - (button.contentText.x + button.contentText.width), 8, 0.5)
        }

        function test_iconOnlyBig() {
            var button = createTemporaryObject(bigComponent, root, { iconAlign: Qt.AlignCenter })
            button.icon.source = closeIcon
            compare(button.implicitWidth, 52)
            compare(button.implicitHeight, 52)
        }

        function test_filledDisabled_data() {
            return [
                { tag: "red", component: redComponent, plate: "#ff002a", caption: "#ffffff" },
                { tag: "white", component: whiteComponent, plate: "#ffffff", caption: "#000000" }
            ]
        }

        function test_filledDisabled(data) {
            var button = createTemporaryObject(data.component, root, { text: "Удалить" })
            verify(Qt.colorEqual(button.backgroundRectangle.color, data.plate))
            verify(Qt.colorEqual(button.color, data.caption))
            compare(button.backgroundRectangle.radius, 10)
            button.enabled = false
            verify(Qt.colorEqual(button.backgroundRectangle.color, "#929292"))
            verify(Qt.colorEqual(button.color, "#ffffff"))
        }

        function test_blueDisabledIsFlat() {
            var button = createTemporaryObject(blueComponent, root, { text: "Ок", enabled: false })
            var stops = button.backgroundRectangle.gradient.stops
            verify(Qt.colorEqual(stops[0].color, "#929292"))
            verify(Qt.colorEqual(stops[1].color, "#929292"))
            button.enabled = true
            verify(Qt.colorEqual(stops[0].color, "#0066FF"))
            verify(Qt.colorEqual(stops[1].color, "#B500FF"))
        }

        function test_checkablePlate() {
            var button = createTemporaryObject(buttonComponent, root, { text: "Кнопка" })
            compare(button.backgroundRectangle.opacity, 0)
            button.checkable = true
            compare(button.backgroundRectangle.opacity, 0.05)
            compare(button.backgroundRectangle.radius, 10)
            button.checked = true
            compare(button.backgroundRectangle.opacity, 1)
            verify(Qt.colorEqual(button.contentText.color, "#929292"))
        }

        function test_focusFrameFollowsHost() {
            var button = createTemporaryObject(buttonComponent, root, { text: "Кнопка" })
            button.forceActiveFocus()
            verify(!button.highlighter.visible)
            app.style.highlightCurrentFocus = true
            verify(button.highlighter.visible)
            verify(Qt.colorEqual(button.highlighter.border.color, "#0066FF"))
            app.style.highlightCurrentFocus = false
        }

        function test_dots_data() {
            var open = 16 * Math.SQRT2
            return [
                { tag: "rest", position: 0, dots: 1, cross: 4 },
                { tag: "quarter", position: 0.25, dots: 0, cross: 0.25 * open },
                { tag: "open", position: 1, dots: 0, cross: open },
                { tag: "open to the left", position: -1, dots: 0, cross: open }
            ]
        }

        function test_dots(data) {
            var button = createTemporaryObject(dotsComponent, root, { height: 40 })
            var drawing = findChild(button, "dots")
            compare(drawing.squareSize, 16)
            button.position = data.position
            tryVerify(function() { return Math.abs(drawing.crossWidth - data.cross) < 0.01 })
            tryVerify(function() { return Math.abs(findChild(button, "topDot").opacity - data.dots) < 0.01 })
            compare(findChild(button, "bottomDot").opacity, findChild(button, "topDot").opacity)
        }

        function test_menuWidth_data() {
            return [
                { tag: "96 is narrow", width: 96, holder: 60, caption: false },
                { tag: "97 is wide", width: 97, holder: 40, caption: true }
            ]
        }

        function test_menuWidth(data) {
            var button = createTemporaryObject(menuComponent, root, { text: "Устройства", width: data.width })
            button.icon.source = closeIcon
            var holder = findChild(button, "iconHolder")
            compare(holder.width, data.holder)
            compare(findChild(button, "caption").visible, data.caption)
            compare(holder.background.visible, !data.caption)
            compare(button.backgroundRectangle.opacity, 0.1)
            button.checked = true
            compare(button.backgroundRectangle.opacity, 1)
        }

        function test_userWidth_data() {
            return [
                { tag: "106 is compact", width: 106, card: false },
                { tag: "107 shows the card", width: 107, card: true }
            ]
        }

        function test_userWidth(data) {
            var button = createTemporaryObject(userComponent, root, { width: data.width })
            button.Window.window.update()
            waitForRendering(button)
            compare(findChild(button, "userDetail").visible, data.card)
            compare(findChild(button, "avatar").x, data.card ? 16 : 10)
        }

        function test_userProfile_data() {
            return [
                { tag: "no profile", profile: undefined, name: "", registered: false, crown: "#000000" },
                { tag: "created 0, subscription 0",
                  profile: { name: "Анна", created: 0, subscription: { id: 0 } },
                  name: "Анна", registered: false, crown: "#000000" },
                { tag: "no created, no subscription", profile: { name: "Анна" },
                  name: "Анна", registered: false, crown: "#000000" },
                { tag: "subscriber", profile: { name: "Анна", created: 1700000000, subscription: { id: 5 } },
                  name: "Анна", registered: true, crown: "#FFBD00" }
            ]
        }

        function test_userProfile(data) {
            app.cloud.profile = data.profile
            var button = createTemporaryObject(userComponent, root, { width: 300 })
            compare(findChild(button, "userName").text, data.name)
            var registration = findChild(button, "registration")
            compare(registration.visible, data.registered)
            if (data.registered) {
                var date = new Date(data.profile.created * 1000).toLocaleDateString(Qt.locale(), Locale.ShortFormat)
                compare(registration.text, "зарегистрирован " + date)
            }
            verify(Qt.colorEqual(findChild(button, "crown").color, data.crown))
        }

        function test_userProfileFollowsHost() {
            var button = createTemporaryObject(userComponent, root, { width: 300 })
            compare(findChild(button, "userName").text, "")
            app.cloud.profile = { name: "Борис", subscription: { id: 1 } }
            compare(findChild(button, "userName").text, "Борис")
            verify(Qt.colorEqual(findChild(button, "crown").color, "#FFBD00"))
        }

        function test_plateKeepsHintLine() {
            var button = createTemporaryObject(plateComponent, root, { text: "Плитка", width: 120, height: 120 })
            var column = button.contentItem
            var hint = column.children[2]
            verify(hint.height > 0)
            compare(hint.text, "")
            button.text = "Очень длинная подпись плитки, которая не помещается в одну строку"
            verify(column.children[1].lineCount > 1)
        }
    }
}
