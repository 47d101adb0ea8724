import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/Components"

// The program settings page pushed in a host that gives it window, stackView and appSettings.
Item {
    id: root
    width: 1024
    height: 768

    Component {
        id: hostComponent
        Item {
            id: window
            property alias stack: stackView
            property alias settings: appSettings
            anchors.fill: parent

            AppSettings {
                id: appSettings
                property url sourceBinFile: ""
                property int loadBinMode: 0
                property int proxyMode: 0
                property string ipProxy: "192.168.1.1"
                property int portProxy: 80
                property int personBeforeLoadProject: 0
                property string language: "ru"
            }
            StackView {
                id: stackView
                anchors.fill: parent
            }
        }
    }

    TestCase {
        name: "Settings"
        when: windowShown

        property var host
        property var page: null

        function init() {
            PERSON.reset([], "")
            host = createTemporaryObject(hostComponent, root)
        }

        function cleanup() {
            if (host.settings.language !== "ru")
                INFO.applayTranslator("ru")
        }

        function openPage() {
            host.stack.push(baseComponent)
            page = host.stack.push("qrc:/Settings.qml")
            verify(page !== null)
            tryCompare(host.stack, "busy", false)
            return page
        }

        function child(name) {
            var item = findChild(page, name)
            verify(item !== null, name)
            return item
        }

        // The page stores its settings when it is destroyed, after Back.
        function leave() {
            host.stack.pop()
            tryVerify(function() { return page === null })
        }

        function test_networkGroupKeepsStoredValues_data() {
            return [{ tag: "local", mode: 0 }, { tag: "network", mode: 1 }]
        }

        function test_networkGroupKeepsStoredValues(data) {
            var s = host.settings
            s.loadBinMode = data.mode
            s.sourceBinFile = "http://files.example/bin"
            s.proxyMode = 2
            s.ipProxy = "10.0.0.7"
            s.portProxy = 3128
            openPage()
            compare(child("networkGroup").visible, data.mode === 1)
            compare(child("serverPath").text, "http://files.example/bin")
            compare(child("ipAddress").text, "10.0.0.7")
            compare(child("port").text, "3128")
            compare(child("proxyMode").currentIndex, 2)
            verify(child("proxyRow").enabled)
            child("binFileSource").currentIndex = 1
            verify(child("networkGroup").visible)
            leave()
            compare(s.loadBinMode, 1)
            compare(s.sourceBinFile.toString(), "http://files.example/bin")
            compare(s.proxyMode, 2)
            compare(s.ipProxy, "10.0.0.7")
            compare(s.portProxy, 3128)
        }

        function test_personalizationNeedsLockKey_data() {
            return [{ tag: "no lock key", lock: "", stored: 0, enabled: false, label: "Ключ блокировки не установлен" },
                    { tag: "lock key", lock: "plant", stored: 2, enabled: true, label: "Установлен ключ блокировки plant" }]
        }

        function test_personalizationNeedsLockKey(data) {
            PERSON.reset([], data.lock)
            host.settings.personBeforeLoadProject = 2
            openPage()
            var box = child("checkBoxPerson")
            compare(box.enabled, data.enabled)
            compare(box.checked, data.enabled)
            compare(child("labelSetKey").text, data.label)
            compare(child("lockKeyRemove").enabled, data.enabled)
            leave()
            compare(host.settings.personBeforeLoadProject, data.stored)
        }

        function installKey(fieldName, buttonName, path, password) {
            child(fieldName).text = path
            mouseClick(child(buttonName))
            var dialog = child("dialogPassword")
            tryCompare(dialog, "opened", true)
            compare(child("passwordField").text, "")
            child("passwordField").text = password
            dialog.accept()
            tryCompare(dialog, "visible", false)
        }

        function test_keyInstallAndRemove() {
            openPage()
            compare(child("labelTestKey").text, "Нет установленных ключей")
            verify(!child("clientKeyRemove").enabled)
            verify(!child("clientKeyInstall").enabled)

            // A wrong password: the store's message; the files chosen stay for another try.
            child("lockKeyFile").text = "/keys/other.keybin"
            installKey("clientKeyFile", "clientKeyInstall", "/keys/plant.keybin", "wrong")
            var msg = child("msgDialog")
            tryCompare(msg, "opened", true)
            compare(msg.title, "Ошибка")
            compare(child("message").text, "Неверный пароль ключа")
            compare(child("clientKeyFile").text, "/keys/plant.keybin")
            compare(child("lockKeyFile").text, "/keys/other.keybin")
            msg.close()
            tryCompare(msg, "visible", false)
            child("lockKeyFile").text = ""

            // The first key enables its "Удалить" without reopening the page.
            installKey("clientKeyFile", "clientKeyInstall", "/keys/plant.keybin", "secret")
            verify(!msg.visible)
            compare(child("clientKeyFile").text, "")
            compare(child("labelTestKey").text, "Установлены следующие ключи : plant")
            verify(child("clientKeyRemove").enabled)
            verify(!child("checkBoxPerson").enabled)

            installKey("lockKeyFile", "lockKeyInstall", "/keys/lock.keybin", "secret")
            compare(child("labelSetKey").text, "Установлен ключ блокировки lock")
            verify(child("checkBoxPerson").enabled)
            verify(child("lockKeyRemove").enabled)

            // Removing a client key asks which one.
            mouseClick(child("clientKeyRemove"))
            var ask = child("dialogKeyName")
            tryCompare(ask, "opened", true)
            compare(child("keyChoice").currentIndex, 0)
            compare(child("keyChoice").displayText, "plant")
            ask.accept()
            tryCompare(msg, "opened", true)
            compare(msg.title, "Сообщение")
            compare(child("message").text, "Успешное удаление ключа")
            msg.close()
            tryCompare(msg, "visible", false)
            // The lock key still counts among the installed ones.
            verify(child("clientKeyRemove").enabled)
            compare(child("labelTestKey").text, "Установлены следующие ключи : lock")
            PERSON.installClientKey("/keys/plant.keybin", "secret", false)
            page.updateLabelTestKey()

            // The lock key goes without a question: success, then the store's failure.
            mouseClick(child("lockKeyRemove"))
            tryCompare(msg, "opened", true)
            compare(msg.title, "Сообщение")
            compare(child("message").text, "Успешное удаление ключа")
            msg.close()
            tryCompare(msg, "visible", false)
            compare(child("labelSetKey").text, "Ключ блокировки не установлен")
            verify(!child("lockKeyRemove").enabled)
            verify(!child("checkBoxPerson").enabled)
            compare(child("labelTestKey").text, "Установлены следующие ключи : plant")

            // A failed deletion after a successful one shows "Ошибка": the key went meanwhile.
            mouseClick(child("clientKeyRemove"))
            tryCompare(child("dialogKeyName"), "opened", true)
            PERSON.reset(["other"], "")
            child("dialogKeyName").accept()
            tryCompare(msg, "opened", true)
            compare(msg.title, "Ошибка")
            compare(child("message").text, "Ошибка удаления. Ключ plant не найден")
            msg.close()
            tryCompare(msg, "visible", false)
            compare(child("labelTestKey").text, "Установлены следующие ключи : other")

            mouseClick(child("clientKeyRemove"))
            tryCompare(child("dialogKeyName"), "opened", true)
            child("dialogKeyName").accept()
            tryCompare(msg, "opened", true)
            msg.close()
            compare(child("labelTestKey").text, "Нет установленных ключей")
            verify(!child("clientKeyRemove").enabled)
        }

        // Every key can be removed by picking it, whatever its name.
        function test_removeByPicking() {
            PERSON.reset(["Alpha", "", " Delta "], "")
            openPage()
            compare(child("labelTestKey").text, "Установлены следующие ключи : Alpha, (без имени),  Delta ")
            var msg = child("msgDialog")
            var ask = child("dialogKeyName")
            var choice = child("keyChoice")
            var expected = [["Alpha", " Delta "], ["Alpha"], []]
            var picks = [1, 1, 0]
            for (var i = 0; i < picks.length; ++i) {
                mouseClick(child("clientKeyRemove"))
                tryCompare(ask, "opened", true)
                compare(choice.count, 3 - i)
                choice.currentIndex = picks[i]
                ask.accept()
                tryCompare(msg, "opened", true)
                compare(child("message").text, "Успешное удаление ключа")
                msg.close()
                tryCompare(msg, "visible", false)
                compare(PERSON.installedKeys(), expected[i])
            }
            compare(child("labelTestKey").text, "Нет установленных ключей")
            verify(!child("clientKeyRemove").enabled)
        }

        // A key file that does not read is told with why; installing asks first, and only a
        // yes sets it aside.
        function test_unreadableKeyFile_data() {
            return [
                { tag: "damaged", problem: 1, detail: "",
                  why: "файл повреждён или не подходит к паролю в системных настройках",
                  english: "the file is damaged or does not fit the password in the system settings" },
                { tag: "password gone", problem: 2, detail: "",
                  why: "пароль к нему не найден в системных настройках",
                  english: "its password is not found in the system settings" },
                { tag: "cannot be opened", problem: 3, detail: "Permission denied",
                  why: "его не удаётся открыть (Permission denied)",
                  english: "it cannot be opened (Permission denied)" }
            ]
        }

        function test_unreadableKeyFile(data) {
            PERSON.setProblem(data.problem, data.detail)
            openPage()
            var label = child("labelTestKey")
            compare(label.text, "Файл ключей /keys/keystorage.bin не читается: " + data.why
                    + ". Ключи из него недоступны; файл не изменится, пока вы не решите начать новый.")
            verify(!child("clientKeyRemove").enabled)

            // No: nothing is installed, nothing set aside.
            child("clientKeyFile").text = "/keys/plant.keybin"
            mouseClick(child("clientKeyInstall"))
            var question = child("dialogNewContainer")
            tryCompare(question, "opened", true)
            verify(child("newContainerText").text.indexOf("/keys/keystorage.bin.bak2") > 0)
            verify(!child("dialogPassword").visible)
            question.reject()
            tryCompare(question, "visible", false)
            compare(PERSON.asides, 0)
            verify(!child("dialogPassword").visible)
            verify(label.text.indexOf(data.why) > 0)

            // Yes: set aside, then the password, then the key.
            mouseClick(child("clientKeyInstall"))
            tryCompare(question, "opened", true)
            question.accept()
            var password = child("dialogPassword")
            tryCompare(password, "opened", true)
            compare(PERSON.asides, 1)
            child("passwordField").text = "secret"
            password.accept()
            tryCompare(password, "visible", false)
            compare(label.text, "Установлены следующие ключи : plant")

            // In English too.
            PERSON.setProblem(data.problem, data.detail)
            page.updateLabelTestKey()
            var box = child("languageSource")
            box.currentIndex = 1
            box.activated(1)
            compare(label.text, "The key file /keys/keystorage.bin cannot be read: " + data.english
                    + ". Its keys are not available; the file stays as it is until you choose to start a new one.")
            box.currentIndex = 0
            box.activated(0)
            compare(host.settings.language, "ru")
        }

        function typeText(text) {
            for (var i = 0; i < text.length; ++i)
                keyClick(text.charAt(i))
        }

        function okButton(dialog) {
            var button = dialog.standardButton(Dialog.Ok)
            verify(button !== null)
            return button
        }

        // As a user does it: the dialog opens with the focus in its password field every
        // time, after a refusal too, so a password typed at once is the one tried; the file
        // chosen stays after a wrong one; and the field lies within the dialog.
        function test_passwordTypedAfterRefusal_data() {
            return [{ tag: "client key", field: "clientKeyFile", install: "clientKeyInstall",
                      label: "labelTestKey", installed: "Установлены следующие ключи : plant" },
                    { tag: "lock key", field: "lockKeyFile", install: "lockKeyInstall",
                      label: "labelSetKey", installed: "Установлен ключ блокировки plant" }]
        }

        function test_passwordTypedAfterRefusal(data) {
            openPage()
            var dialog = child("dialogPassword")
            var field = child("passwordField")
            var msg = child("msgDialog")
            mouseClick(child(data.field))
            typeText("/keys/plant.keybin")
            for (var attempt = 0; attempt < 3; ++attempt) {
                mouseClick(child(data.install))
                tryCompare(dialog, "opened", true)
                compare(field.text, "")
                verify(field.activeFocus, "try " + attempt)
                var inside = field.mapToItem(dialog.contentItem, 0, 0)
                verify(inside.x >= 0 && inside.x + field.width <= dialog.contentItem.width,
                       "the field from " + inside.x + " to " + (inside.x + field.width)
                       + " in a dialog " + dialog.contentItem.width + " wide")
                var frame = dialog.background
                verify(field.mapToItem(frame, field.width, 0).x <= frame.width)
                if (attempt === 2)
                    break
                typeText("wrong" + attempt)
                compare(field.text, "wrong" + attempt)
                mouseClick(okButton(dialog))
                tryCompare(msg, "opened", true)
                compare(child("message").text, "Неверный пароль ключа")
                mouseClick(okButton(msg))
                tryCompare(msg, "visible", false)
                compare(child(data.field).text, "/keys/plant.keybin")
            }
            typeText("secret")
            compare(field.text, "secret")
            mouseClick(okButton(dialog))
            tryCompare(dialog, "visible", false)
            verify(!msg.visible)
            compare(child(data.label).text, data.installed)
            compare(child(data.field).text, "")
        }

        function test_passwordCancelChangesNothing() {
            openPage()
            child("clientKeyFile").text = "/keys/plant.keybin"
            mouseClick(child("clientKeyInstall"))
            tryCompare(child("dialogPassword"), "opened", true)
            child("passwordField").text = "secret"
            child("dialogPassword").reject()
            tryCompare(child("dialogPassword"), "visible", false)
            compare(child("clientKeyFile").text, "/keys/plant.keybin")
            compare(PERSON.getInstallClientKey(), "")
        }

        function test_languageSwitch() {
            host.settings.loadBinMode = 1
            host.settings.proxyMode = 2
            openPage()
            var box = child("languageSource")
            compare(box.currentText, "Русский")
            compare(page.title, "Настройка программы")
            compare(page.previosCaption, "<<<Назад")
            spy.clear()
            box.currentIndex = 1
            box.activated(1)
            compare(host.settings.language, "en")
            compare(spy.count, 1)
            compare(page.title, "Setup the program")
            compare(page.previosCaption, "<<< Back")
            compare(child("labelTestKey").text, "No keys installed")
            compare(child("binFileSource").displayText, "Loading a project from a network resource")
            compare(child("proxyMode").displayText, "manual setting")
            // The entries of the box itself stay as they are.
            compare(box.currentText, "English")
            // Choosing the shown language again does nothing.
            box.activated(1)
            compare(spy.count, 1)
            box.currentIndex = 0
            box.activated(0)
            compare(host.settings.language, "ru")
            compare(page.title, "Настройка программы")
            compare(spy.count, 2)
            compare(child("binFileSource").currentIndex, 1)
            compare(child("proxyMode").displayText, "ручная настройка")
            leave()
            compare(host.settings.loadBinMode, 1)
            compare(host.settings.proxyMode, 2)
        }

        function test_languageBoxShowsStored_data() {
            return [{ tag: "ru", stored: "ru", index: 0 }, { tag: "en", stored: "en", index: 1 },
                    { tag: "unknown", stored: "de", index: 0 }]
        }

        function test_languageBoxShowsStored(data) {
            host.settings.language = data.stored
            openPage()
            compare(child("languageSource").currentIndex, data.index)
        }
    }

    SignalSpy {
        id: spy
        target: INFO
        signalName: "changeTranslator"
    }

    Component {
        id: baseComponent
        Item {}
    }
}
