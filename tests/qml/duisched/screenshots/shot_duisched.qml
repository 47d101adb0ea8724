import QtQuick
import QtQuick.Controls
import QtTest
import "../../common"
import ".."

// The schedule screen with a card swiped open, the editor, its settings list and the removal page.
Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app; anchors.fill: parent }

    ScheduleCase {
        name: "SchedulePictures"
        host: app
        when: windowShown

        function shoot(name, item) {
            tryCompare(app.stack, "busy", false)
            // A window at rest draws no frame of its own: ask for one.
            app.Window.window.update()
            waitForRendering(app)
            PICTURES.take(item || root.Window.window.contentItem, name)
        }

        function test_pictures_data() {
            return [ { tag: "ru", language: "ru" }, { tag: "en", language: "en" } ]
        }

        function test_pictures(data) {
            TOOLS.setLanguage(data.language)
            DEVICE.name = "Котёл"
            const screen = openSchedule({
                s1: 3, m1: 3, d1: 31, h1: 7, n1: 5, w1: 1, f1: 3, t1: 22,
                s2: 1, m2: 4, d2: 96, h2: 9, n2: 30, w2: 0, f2: 0, t2: 24,
                s3: 3, m3: 5, d3: 85, h3: 18, n3: 45, w3: 1, f3: 2, t3: 19,
                s4: 0
            })
            const items = slotsOf(screen)
            const card = swipeOpen(items[1])
            footerOf(screen).autoclose.stop()
            tryCompare(card.swipe, "position", -1)
            shoot("schedule_" + data.language)
            card.swipe.close()
            tryCompare(card.swipe, "position", 0)

            const editPage = openEditor(items[0])
            shoot("editor_" + data.language)
            click(editPage.header.rightButton)
            waitForPage("DUIFieldEdit")
            shoot("editor_settings_" + data.language)
            click(findChild(app.stack.currentItem, "cancel"))
            waitForPage("DUISchedulerItemEdit")
            back()

            swipeOpen(items[2])
            mouseClick(findChild(findChild(items[2], "card"), "removeButton"))
            waitForPage("DUISchedulerItemRemove")
            shoot("remove_" + data.language)
            click(findChild(app.stack.currentItem, "removeCancel"))
            tryCompare(app.stack, "depth", 1)

            app.stack.clear(StackView.Immediate)
            DEVICE.name = ""
            TOOLS.setLanguage("ru")
        }

        // The editor where the program's window at its first 800 × 600 gives the host page
        // 798 × 470: every control is reached by scrolling, at its top and at its end.
        function test_smallWindow_data() {
            return [ { tag: "ru", language: "ru" }, { tag: "en", language: "en" } ]
        }

        function test_smallWindow(data) {
            TOOLS.setLanguage(data.language)
            root.width = 798
            root.height = 470
            PICTURES.waitForSize(root, 798, 470)
            const screen = openSchedule({ s1: 3, m1: 7, d1: 31, h1: 6, n1: 30, w1: 1, f1: 3, t1: 22 })
            const editPage = openEditor(slotsOf(screen)[0])
            const scroll = findChild(editPage, "editorScroll")
            shoot("editor_small_" + data.language, app)
            scroll.contentY = scroll.contentHeight - scroll.height
            shoot("editor_small_end_" + data.language, app)
            app.stack.clear(StackView.Immediate)
            root.width = 1024
            root.height = 768
            PICTURES.waitForSize(root, 1024, 768)
            TOOLS.setLanguage("ru")
        }
    }
}
