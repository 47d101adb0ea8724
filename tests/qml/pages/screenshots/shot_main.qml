import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The main window with its start, wait and error pages, in both languages.
Item {
    width: 100
    height: 100

    TestCase {
        id: testCase
        name: "ShotMain"
        when: windowShown

        property var window: null

        function settle() {
            tryCompare(JSL.ui.nav, "busy", false)
            // A window at rest draws no frame of its own: ask for one.
            window.contentItem.Window.window.update()
            waitForRendering(window.contentItem)
        }

        function save(name) {
            settle()
            // The whole window, the popups over it included. The start page leaves the window
            // its default Forward caption, the same in every language.
            PICTURES.take(window.contentItem.parent, name, ["Вперед >>>"])
        }

        function helpBox() {
            var data = window.contentItem.data
            for (var i = 0; i < data.length; ++i) {
                if (data[i].objectName === "helpDlg")
                    return data[i]
            }
            return null
        }

        function shoot(lang) {
            INFO.applayTranslator(lang)
            window = Qt.createComponent("qrc:/main.qml").createObject(null, { width: 800, height: 600 })
            // The program's default size, over the one its settings restored.
            window.width = 800
            window.height = 600
            PICTURES.waitForSize(window, 800, 600)
            settle()
            save("main_home_" + lang)
            JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Чтение настроек из контроллера" }, replace: false })
            save("main_wait_" + lang)
            // The settings opened while the page waits: they stay the user's when the read ends.
            JSL.ui.open({ url: "qrc:/Settings.qml", params: {} })
            save("main_settings_over_wait_" + lang)
            JSL.ui.previos()
            settle()
            save("main_settings_after_read_" + lang)
            // Back rests a moment after a page arrives, as it does for a user.
            tryVerify(function() { return window.navigationSettled })
            window.goBack()
            tryCompare(JSL.ui.nav, "depth", 1)
            JSL.ui.forward({ url: "qrc:/WaitMsg.qml", params: { text: "Чтение настроек из контроллера" }, replace: false })
            settle()
            JSL.ui.error({ title: qsTranslate("logic", "Внимание"), msgTitle: qsTranslate("logic", "Ошибка"),
                           msgDetail: "Не удалось выполнить чтение из устройства",
                           previos: qsTranslate("logic", "<<< Назад"), replace: true })
            save("main_error_" + lang)
            // Help that no browser can open: where it is, to copy.
            window.openExternally = function (url) { return false }
            tryVerify(function() { return window.navigationSettled })
            window.openHelp()
            tryCompare(helpBox(), "opened", true)
            save("main_help_" + lang)
            helpBox().close()
            tryCompare(helpBox(), "visible", false)
            JSL.isModifiedFile = function () { return true }
            window.close()
            wait(300)
            save("main_closequestion_" + lang)
            JSL.clearHooks()
            var old = window
            window = null
            WINDOWS.drop(old)
        }

        function test_shots() {
            shoot("ru")
            shoot("en")
            INFO.applayTranslator("ru")
        }
    }
}
