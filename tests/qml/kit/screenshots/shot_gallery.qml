import QtQuick
import QtQuick.Controls
import QtTest
import "../../common"
import ".."

// The kit's gallery, each sheet in Russian and English.
Item {
    width: 1024
    height: 768

    AppHost {
        id: app
        Gallery { id: gallery; anchors.fill: parent }
    }

    TestCase {
        name: "Gallery"
        when: windowShown

        // The window's content, so that popups in the overlay are on the picture.
        function shoot(name) {
            // A window at rest draws no frame of its own: ask for one.
            gallery.Window.window.update()
            waitForRendering(gallery)
            PICTURES.take(gallery.Window.window.contentItem, name)
        }

        function test_sheets_data() {
            return [ { tag: "ru", language: "ru" }, { tag: "en", language: "en" } ]
        }

        function test_sheets(data) {
            APPLICATION.language = data.language
            app.cloud.profile = { name: "Анна Сергеевна", created: 1700000000, subscription: { id: 3 } }
            app.style.highlightCurrentFocus = true
            gallery.page = 0
            findChild(gallery, "focusedButton").forceActiveFocus()
            shoot("gallery_buttons_" + data.language)
            findChild(gallery, "focusedGrey").forceActiveFocus()
            gallery.page = 1
            var list = findChild(gallery, "navigationList")
            list.itemAtIndex(1).swipe.open(SwipeDelegate.Right)
            list.itemAtIndex(3).swipe.open(SwipeDelegate.Right)
            tryCompare(list.itemAtIndex(3).swipe, "complete", true)
            shoot("gallery_lists_" + data.language)
            gallery.page = 2
            shoot("gallery_icons_" + data.language)
            gallery.page = 3
            var combo = gallery.combo
            combo.popup.x = 0; combo.popup.y = 0; combo.popup.width = 1024; combo.popup.height = 768
            combo.popup.open()
            tryCompare(combo.popup, "opened", true)
            shoot("gallery_combo_" + data.language)
            combo.popup.close()
            tryCompare(combo.popup, "visible", false)
            var language = gallery.languageCombo
            language.popup.x = 312; language.popup.y = 200; language.popup.width = 400; language.popup.height = 400
            language.popup.open()
            tryCompare(language.popup, "opened", true)
            shoot("gallery_language_" + data.language)
            language.popup.close()
            tryCompare(language.popup, "visible", false)
        }
    }
}
