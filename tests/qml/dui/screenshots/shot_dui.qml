import QtQuick
import QtQuick.Controls
import QtTest
import Orvix
import Brantel
import "../../common"
import ".."

// The screen page, its overlays, groups, field forms and both editors, in Russian and English.
Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "DuiPictures"
        host: app
        when: windowShown

        function shoot(name) {
            tryCompare(app.stack, "busy", false)
            // A window at rest draws no frame of its own: ask for one.
            app.Window.window.update()
            waitForRendering(app)
            PICTURES.take(root.Window.window.contentItem, name)
        }

        function test_pictures_data() {
            return [ { tag: "ru", language: "ru" }, { tag: "en", language: "en" } ]
        }

        function test_pictures(data) {
            TOOLS.setLanguage(data.language)
            DEVICE.name = "Котёл"
            let screen = openScreen("elements.json", true)
            shoot("overlay_loading_" + data.language)
            const states = [["pairing", CloudDevice.RepairedRequired], ["timeout", CloudDevice.ConnectTimeout],
                            ["empty", CloudDevice.ReadyButEmpty], ["connecting", CloudDevice.Connecting]]
            for (const entry of states) {
                verify(DeviceDriver.setState(entry[1]))
                shoot("overlay_" + entry[0] + "_" + data.language)
            }
            verify(DeviceDriver.setState(CloudDevice.Ready))
            arrive("a0", 215)
            arrive("b1", 255)
            arrive("c2", 3)
            arrive("d3", 12.5)
            arrive("e4", 8)
            arrive("f5", 31)
            tryCompare(findChild(screen, "deviceStateOverlay"), "visible", false)
            shoot("elements_" + data.language)
            screen.lock.show()
            shoot("overlay_lock_" + data.language)
            screen.lock.hide()
            // As the page shows it while a long screen is being built: faded in.
            const preload = findChild(screen, "controlsPreloadOverlay")
            screen.showPreload()
            tryCompare(preload, "opacity", 1)
            shoot("overlay_preload_" + data.language)
            screen.hidePreload()
            tryCompare(preload, "visible", false)

            for (const caption of ["Код", "Режим", "Дни"]) {
                click(element(screen, caption))
                tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
                shoot("editor_" + caption + "_" + data.language)
                click(findChild(app.stack.currentItem, "cancel"))
                tryCompare(app.stack, "depth", 1)
                tryCompare(app.stack, "busy", false)
            }
            // A value the variable cannot hold: the editor stays, with the reason under the field.
            click(element(screen, "Температура"))
            tryVerify(function() { return app.stack.currentItem.objectName === "DUIFieldEdit" })
            tryCompare(app.stack, "busy", false)
            findChild(app.stack.currentItem, "newValueField").text = "7000"
            click(findChild(app.stack.currentItem, "newValueAccept"))
            tryCompare(findChild(app.stack.currentItem, "refusal"), "visible", true)
            shoot("editor_refused_" + data.language)
            click(findChild(app.stack.currentItem, "cancel"))
            tryCompare(app.stack, "depth", 1)
            tryCompare(app.stack, "busy", false)

            screen = openScreen("groups.json", false)
            arrive("a0", 3)
            arrive("b1", 4)
            shoot("groups_" + data.language)
            const groups = []
            const column = findChild(screen, "elementColumn")
            for (let i = 0; i < column.children.length; ++i)
                if (column.children[i].item && column.children[i].item.isDuiGroup)
                    groups.push(column.children[i].item)
            groups[0].switchCollpase()
            shoot("groups_collapsed_" + data.language)
            DEVICE.name = ""
            TOOLS.setLanguage("ru")
        }
    }
}
