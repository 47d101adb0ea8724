import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/logic.js" as JSL

// A language switch reaches every caption on screen at once, Qt's own button texts too.
MainWindowCase {
    id: testCase
    name: "Language"

    readonly property string navPage: Qt.resolvedUrl("NavPage.qml")

    function cleanup() {
        // The store keeps the language the settings page chose.
        if (window)
            windowSettings().language = "ru"
        closeWindow()
        INFO.applayTranslator("ru")
    }

    function dialog(name) {
        for (var i = 0; i < window.contentItem.data.length; ++i) {
            if (window.contentItem.data[i].objectName === name)
                return window.contentItem.data[i]
        }
        return null
    }

    function test_switch_data() {
        return [
            { tag: "to English", from: "ru", to: "en", back: "<<< Back", forward: "Вперед >>>", page: "Page",
              settingsBack: "<<< Back", settingsTitle: "Setup the program", yes: "Yes", no: "No", ok: "OK" },
            { tag: "to Russian", from: "en", to: "ru", back: "<<< Назад", forward: "Вперед >>>", page: "Страница",
              settingsBack: "<<<Назад", settingsTitle: "Настройка программы", yes: "Да", no: "Нет", ok: "OK" }
        ]
    }

    function test_switch(data) {
        INFO.applayTranslator(data.from)
        // A page that leaves the captions to the window.
        pushPage(navPage)
        INFO.applayTranslator(data.to)
        compare(control("backButton").text, data.back)
        compare(control("forwardButton").text, data.forward)
        compare(control("pageTitle").text, data.page)

        // The settings page's own captions, switched while it is on top.
        INFO.applayTranslator(data.from)
        forwardTo("qrc:/Settings.qml")
        INFO.applayTranslator(data.to)
        compare(control("backButton").text, data.settingsBack)
        compare(control("pageTitle").text, data.settingsTitle)

        // The close question, made before the switch, asks with the new language's buttons.
        JSL.isModifiedFile = function () { return true }
        window.close()
        var box = dialog("prevertCloseDlg")
        tryCompare(box, "opened", true)
        compare(box.standardButton(Dialog.Yes).text, data.yes)
        compare(box.standardButton(Dialog.No).text, data.no)
        box.close()
        tryCompare(box, "visible", false)
        JSL.isModifiedFile = null

        window.longProcess = true
        window.close()
        box = dialog("blockCloseDlg")
        tryCompare(box, "opened", true)
        compare(box.standardButton(Dialog.Ok).text, data.ok)
        box.close()
        window.longProcess = false
    }

    // Texts a page shows for what has happened follow the switch as well.
    function test_state_texts_data() {
        return [
            { tag: "to English", from: "ru", to: "en", keys: "No keys installed", lock: "The lock key is not installed",
              loadBack: "<<< Back", paired: "Paired successfully", update: "Update required",
              uploaded: "The firmware was updated successfully." },
            { tag: "to Russian", from: "en", to: "ru", keys: "Нет установленных ключей", lock: "Ключ блокировки не установлен",
              loadBack: "<<< Назад", paired: "Успешное сопряжение", update: "Требуется обновление",
              uploaded: "Успешное обновление версии прошивки." }
        ]
    }

    function test_state_texts(data) {
        INFO.applayTranslator(data.from)
        var settings = forwardTo("qrc:/Settings.qml")
        INFO.applayTranslator(data.to)
        compare(settings.labelTestKey.text, data.keys)
        compare(settings.labelSetKey.text, data.lock)
        stack.pop(null)

        INFO.applayTranslator(data.from)
        var load = forwardTo("qrc:/LoadProjectProcess.qml", { connection: { protocol: "RS485", port: "COM4" },
                                                             parameters: { uid: "p1" }, settings: {}, binfile: ":/x.bin" })
        // The load starts once the page stands; its end is heard from then on.
        tryVerify(function() { return load.started })
        LOADER.onEndLoad("done", "p1")
        INFO.applayTranslator(data.to)
        compare(control("backButton").text, data.loadBack)
        stack.pop(null)

        INFO.applayTranslator(data.from)
        var pairing = forwardTo("qrc:/PairingTCPDevice.qml", { connection: { devIP: "10.0.0.1" }, parameters: { uid: "x" },
                                                              settings: { identification: { web: { password: "1" } } } })
        // The request goes out now, not a second later, and its answer is a success.
        pairing.pairing()
        TCPMNG.pairingAnswered(pairing.request, true, "")
        INFO.applayTranslator(data.to)
        compare(pairing.message, data.paired)
        stack.pop(null)

        INFO.applayTranslator(data.from)
        forwardTo("qrc:/DevInfo.qml", { connection: { protocol: "Ethernet", devIP: "10.0.0.2", devName: "n" },
                                         parameters: { hwType: 4864, ver: 1, build: 1, swGuid: "", swVersion: 0,
                                                       swBuild: 0, invalidProject: true, uid: "u" },
                                         settings: {} })
        INFO.applayTranslator(data.to)
        compare(control("forwardButton").text, data.update)
        stack.pop(null)

        INFO.applayTranslator(data.from)
        var upload = forwardTo("qrc:/LoadFirwareProcess.qml", { connection: { devIP: "10.0.0.2" }, parameters: { uid: "f1" },
                                                               settings: {}, firmwarePath: ":/x" })
        TCPMNG.uploadFinished("f1", true)
        INFO.applayTranslator(data.to)
        compare(upload.caption, data.uploaded)
        stack.pop(null)
    }

    // A load's end, under the settings page while the user switches the language there: its
    // text is made from the outcome, not kept as it was shown.
    function test_load_end_under_the_settings_data() {
        return [
            { tag: "done, to English", from: "ru", to: "en", end: true, state: { programmingMode: 0, settingsReset: false },
              text: "Loading finished successfully.", note: "" },
            { tag: "done, to Russian", from: "en", to: "ru", end: true, state: { programmingMode: 0, settingsReset: false },
              text: "Загрузка успешно завершена.", note: "" },
            { tag: "reset, to English", from: "ru", to: "en", end: true, state: { programmingMode: 0, settingsReset: true },
              text: "Loading finished successfully.\nThe device address is set to 247, all ports to 9600/Even", note: "" },
            { tag: "failed in programming mode, to English", from: "ru", to: "en", end: false,
              state: { programmingMode: 2, settingsReset: false }, text: "Request timeout.",
              note: "The controller remains in programming mode: it runs no program until a project load is completed." },
            { tag: "failed, may be in programming mode, to Russian", from: "en", to: "ru", end: false,
              state: { programmingMode: 1, settingsReset: false }, text: "Request timeout.",
              note: "Контроллер мог перейти в режим программирования: тогда программа в нём не выполняется, пока загрузка проекта не будет завершена." },
            { tag: "failed, may have stayed in programming mode, to English", from: "ru", to: "en", end: false,
              state: { programmingMode: 3, settingsReset: false }, text: "Request timeout.",
              note: "The controller may have stayed in programming mode: then it runs no program until a project load is completed." }
        ]
    }

    function test_load_end_under_the_settings(data) {
        INFO.applayTranslator(data.from)
        windowSettings().language = data.from
        LOADER.controllerStateResult = data.state
        var load = forwardTo("qrc:/LoadProjectProcess.qml", { connection: { protocol: "RS485", port: "COM4" },
                                                             parameters: { uid: "p1" }, settings: {}, binfile: ":/x.bin",
                                                             resetEEPROM: data.state.settingsReset })
        tryVerify(function() { return load.started })
        if (data.end)
            LOADER.onEndLoad(qsTranslate("LoadProjectCtrl", "Загрузка успешно завершена."), "p1")
        else
            LOADER.onError({ errorDetail: "Request timeout.", error: 5 }, "p1")
        // The controller is told by its uid, and by where it is reached when it has none.
        compare(lastCall(LOADER, "controllerState").args, ["p1", { protocol: "RS485", port: "COM4" }])
        var note = findNamed(load, "programmingModeNote")
        compare(note.visible, data.note !== "")

        mouseClick(control("settingsButton"))
        waitStill()
        var settings = stack.currentItem
        compare(settings.currentUrl, "qrc:/Settings.qml")
        settings.languageSource.currentIndex = settings.languageSource.indexOfValue(data.to)
        settings.languageSource.activated(settings.languageSource.currentIndex)
        mouseClick(control("backButton"))
        waitStill()
        compare(stack.currentItem, load)
        compare(load.text, data.text)
        compare(note.visible, data.note !== "")
        if (data.note !== "")
            compare(note.text, data.note)
        LOADER.controllerStateResult = {}
    }

    // The error page, under the settings page while the user switches the language there,
    // shows its captions in the new language once he is back: the library's own, and the
    // usual ones a page set gives in its own words.
    function test_error_page_under_the_settings_data() {
        return [
            { tag: "library, to English", from: "ru", to: "en", title: "Attention", heading: "Error", back: "<<< Back" },
            { tag: "library, to Russian", from: "en", to: "ru", title: "Внимание", heading: "Ошибка", back: "<<< Назад" },
            { tag: "page set, to English", pageSet: true, from: "ru", to: "en", title: "Attention", heading: "Error",
              back: "<<< Back" },
            { tag: "page set, to Russian", pageSet: true, from: "en", to: "ru", title: "Внимание", heading: "Ошибка",
              back: "<<< Назад" }
        ]
    }

    function test_error_page_under_the_settings(data) {
        INFO.applayTranslator(data.from)
        windowSettings().language = data.from
        pushPage(navPage)
        if (data.pageSet)
            JSL.ui.error({ "title": qsTranslate("SelkaConfig", "Внимание"), "msgTitle": qsTranslate("SelkaConfig", "Ошибка"),
                           "msgDetail": "Не удалось выполнить чтение из устройства",
                           "previos": qsTranslate("SelkaConfig", "<<< Назад"), "replace": false })
        else
            JSL.showError("Не удалось выполнить чтение из устройства", false)
        waitStill()
        var error = stack.currentItem
        mouseClick(control("settingsButton"))
        waitStill()
        var settings = stack.currentItem
        compare(settings.currentUrl, "qrc:/Settings.qml")
        settings.languageSource.currentIndex = settings.languageSource.indexOfValue(data.to)
        settings.languageSource.activated(settings.languageSource.currentIndex)
        compare(windowSettings().language, data.to)
        mouseClick(control("backButton"))
        waitStill()
        compare(stack.currentItem, error)
        compare(control("pageTitle").text, data.title)
        compare(error.msgTitle, data.heading)
        compare(control("backButton").text, data.back)
        compare(error.msgDetail, "Не удалось выполнить чтение из устройства")
    }
}
