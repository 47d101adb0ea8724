import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest
import "qrc:/Components"
import "qrc:/Components/entries.js" as Entries

// The settings page and the input wizard, in Russian and in English.
Item {
    id: window
    // The program's window at its default 800 × 600 leaves its pages 798 × 470.
    width: 798
    height: 518

    AppSettings {
        id: appSettings
        property url sourceBinFile: "http://files.example/projects"
        property int loadBinMode: 1
        property int proxyMode: 2
        property string ipProxy: "192.168.1.1"
        property int portProxy: 80
        property int personBeforeLoadProject: 2
        property string language: "ru"
    }

    Rectangle {
        anchors.fill: parent
        color: window.Universal.background
    }
    ToolBar {
        id: bar
        width: parent.width
        height: 48
        Label {
            anchors.centerIn: parent
            text: stackView.currentItem ? stackView.currentItem.title : ""
            font.pointSize: 14
        }
    }
    StackView {
        id: stackView
        y: 48
        width: parent.width
        height: parent.height - 48
    }

    Item {
        id: wizardPage
        y: 48
        width: parent.width
        height: parent.height - 48
        ComfortPopupInputWizard { id: wizard }
    }

    TestCase {
        name: "SettingsShots"
        when: windowShown

        // The wizard shows the captions its caller gives; the Aerix page gives them in Russian.
        function shot(name) {
            // A window at rest draws no frame of its own: ask for one.
            window.Window.window.update()
            waitForRendering(window)
            PICTURES.take(window, name, ["Отмена"])
        }

        function openWizard() {
            wizard.openEx({ title: "Задать сеть",
                            input: [{ caption: "Имя сети", value: "", type: "text", placehold: "SSID", required: true },
                                    { caption: "Пароль", value: "", type: "password", placehold: "Без пароля", required: false },
                                    { caption: "Добавить в избранные сети", value: true, type: "option", placehold: "", required: false }],
                            confirm: { text: "Сохранить", callback: function() {} },
                            cancel: { text: "Отмена", callback: function() {} } })
            tryCompare(wizard, "opened", true)
            tryCompare(wizard, "currentStep", 0)
        }

        function test_shots() {
            PERSON.reset(["plant", "office"], "lock")
            var page = stackView.push("qrc:/Settings.qml")
            tryCompare(stackView, "busy", false)
            shot("settings_ru")
            var box = findChild(page, "languageSource")
            box.currentIndex = 1
            box.activated(1)
            shot("settings_en")

            openWizard()
            shot("wizard_en")
            wizard.close()
            tryCompare(wizard, "visible", false)
            INFO.applayTranslator("ru")
            openWizard()
            wizard.currentStep = 2
            shot("wizard_ru_option")
            wizard.close()
            tryCompare(wizard, "visible", false)
            wizard.keyboardHeightOverride = 600
            openWizard()
            shot("wizard_ru_compact")
            wizard.close()
            tryCompare(wizard, "visible", false)

            // The key list: a key file that does not read, the question before a new one, and
            // a key picked for removal.
            PERSON.setProblem(2)
            page.updateLabelTestKey()
            var flick = flickable(page)
            flick.contentY = flick.contentHeight - flick.height
            shot("settings_keys_unreadable_ru")
            findChild(page, "clientKeyFile").text = "/keys/plant.keybin"
            mouseClick(findChild(page, "clientKeyInstall"))
            var question = findChild(page, "dialogNewContainer")
            tryCompare(question, "opened", true)
            shot("settings_keys_new_file_ru")
            question.reject()
            tryCompare(question, "visible", false)
            // The box still says English from before: Russian first, then English again.
            box.currentIndex = 0
            box.activated(0)
            box.currentIndex = 1
            box.activated(1)
            shot("settings_keys_unreadable_en")
            PERSON.reset(["plant", "", " office "], "lock")
            page.updateLabelTestKey()
            mouseClick(findChild(page, "clientKeyRemove"))
            var pick = findChild(page, "dialogKeyName")
            tryCompare(pick, "opened", true)
            var choice = findChild(page, "keyChoice")
            choice.popup.open()
            tryCompare(choice.popup, "opened", true)
            shot("settings_keys_pick_en")
            choice.popup.close()
            pick.reject()
            box.currentIndex = 0
            box.activated(0)
        }

        // The password dialog opened again after a wrong password, and a port the field
        // refuses: its reason under it, and Back held with the field named. At the default
        // window and at full HD, in both languages.
        function test_refusals_data() {
            return [{ tag: "ru 800", lang: "ru", w: 798, h: 518, size: "800" },
                    { tag: "en 800", lang: "en", w: 798, h: 518, size: "800" },
                    { tag: "ru 1920", lang: "ru", w: 1918, h: 994, size: "1920" },
                    { tag: "en 1920", lang: "en", w: 1918, h: 994, size: "1920" }]
        }

        function test_refusals(data) {
            INFO.applayTranslator(data.lang)
            resize(data.w, data.h)
            PERSON.reset(["plant"], "")
            stackView.clear()
            // A page gone before stores what its boxes showed.
            appSettings.loadBinMode = 1
            appSettings.proxyMode = 2
            var page = stackView.push("qrc:/Settings.qml")
            tryCompare(stackView, "busy", false)
            var suffix = "_" + data.lang + "_" + data.size
            var file = findChild(page, "clientKeyFile")
            file.text = "/keys/office.keybin"
            var dialog = findChild(page, "dialogPassword")
            var msg = findChild(page, "msgDialog")
            mouseClick(findChild(page, "clientKeyInstall"))
            tryCompare(dialog, "opened", true)
            var password = findChild(page, "passwordField")
            password.text = "wrong"
            dialog.accept()
            tryCompare(msg, "opened", true)
            msg.close()
            tryCompare(msg, "visible", false)
            mouseClick(findChild(page, "clientKeyInstall"))
            tryCompare(dialog, "opened", true)
            verify(password.activeFocus)
            password.text = "secr"
            shot("settings_password_again" + suffix)
            dialog.reject()
            tryCompare(dialog, "visible", false)

            // The key chooser, its title whole, and the wait for a key file another copy of
            // the program is changing.
            findChild(page, "clientKeyRemove").clicked()
            var pick = findChild(page, "dialogKeyName")
            tryCompare(pick, "opened", true)
            shot("settings_keys_pick" + suffix)
            pick.reject()
            tryCompare(pick, "visible", false)
            var waiting = findChild(page, "keyWaitDialog")
            waiting.open()
            tryCompare(waiting, "opened", true)
            shot("settings_keys_wait" + suffix)
            waiting.close()
            tryCompare(waiting, "visible", false)

            var port = findChild(page, "port")
            var flick = flickable(page)
            flick.contentY = Math.max(0, port.mapToItem(flick.contentItem, 0, 0).y - 120)
            port.text = "70000"
            port.finish()
            tryVerify(function () { return port.reasonLine.visible })
            shot("settings_port_refused" + suffix)
            verify(page.onPrevios())
            tryCompare(Entries.shown, "opened", true)
            shot("settings_port_held" + suffix)
            Entries.shown.close()
            tryVerify(function () { return Entries.shown === null })
            stackView.clear()
            INFO.applayTranslator("ru")
            resize(798, 518)
        }

        // The window follows its content's size, and its overlay the window's, only when the
        // display has answered: a popup placed before that is fitted into the old window.
        function resize(w, h) {
            window.width = w
            window.height = h
            PICTURES.waitForSize(window, w, h)
        }

        function flickable(item) {
            if (item.flickableDirection !== undefined)
                return item
            for (var i = 0; i < item.children.length; ++i) {
                var found = flickable(item.children[i])
                if (found)
                    return found
            }
            return null
        }
    }
}
