import QtQuick
import QtQuick.Controls
import QtTest
import "../../common"
import "../../dui"

// The links of a screen and the password page, typed into and shown, in Russian and English.
Item {
    id: root
    width: 1024
    height: 768

    AppHost { id: app; anchors.fill: parent }

    DuiCase {
        name: "PasswordPictures"
        host: app
        when: windowShown

        function clearLog() {
            RECORDER.clear()
        }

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
            const screen = openScreen("links.json")
            shoot("links_" + data.language)
            // Below the fold of the picture: opened as its click opens it.
            app.stack.push("qrc:/vcontrol/Pages/DUIPasswordProtect.qml", { link: element(screen, "Пароль") })
            tryCompare(app.stack, "depth", 2)
            const page = app.stack.currentItem
            shoot("password_" + data.language)
            keyClick("1")
            keyClick("2")
            shoot("password_typed_" + data.language)
            click(findChild(page, "showPassword"))
            shoot("password_shown_" + data.language)
            click(findChild(page, "redirect"))
            tryCompare(app.stack, "depth", 1)
            shoot("password_wrong_" + data.language)
            app.toast.hide()
            DEVICE.name = ""
            TOOLS.setLanguage("ru")
        }
    }
}
