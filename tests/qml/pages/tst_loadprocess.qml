import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The programming progress page against the recording programming service.
MainWindowCase {
    id: testCase
    name: "LoadProcess"

    AppSettingsProbe { id: store }

    function openProgress() {
        pushPage("qrc:/ConfigDevSearch.qml")
        pushPage("ActivationPage.qml", { currentUrl: "project" })
        LOADER.clearCalls()
        var page = forwardTo("qrc:/LoadProjectProcess.qml", {
            connection: { protocol: "RS485", port: "COM4" }, parameters: { uid: "p1", hwType: 4864 },
            settings: {}, binfile: ":/Devices/Koral/x.bin", resetEEPROM: true, needPairing: false, lock: true })
        // The load starts once the page stands on the stack.
        tryVerify(function () { return lastCall(LOADER, "startLoad") !== null })
        var start = lastCall(LOADER, "startLoad")
        var load = start.args[0]
        compare([load.binFilePath, load.resetEEPROM, load.needPairing, load.lock],
                [":/Devices/Koral/x.bin", true, false, true])
        compare(load.connection.port, "COM4")
        verify(window.longProcess)
        compare(page.text, "Загрузка проекта...")
        compare(control("backButton").text, "<<< Отмена")
        verify(!control("forwardButton").visible)
        return page
    }

    function test_outcome_data() {
        return [
            { tag: "done", end: "Загрузка успешно завершена.", text: "Загрузка успешно завершена.", cleared: false },
            { tag: "failed", error: { errorDetail: "Нет ответа", error: 5 }, text: "Нет ответа", cleared: false },
            { tag: "pairing required", error: { errorDetail: "Требуется сопряжение", errorCode: 8 },
              text: "Требуется сопряжение", cleared: true },
            { tag: "code 8 as text", error: { errorDetail: "x", errorCode: "8" }, text: "x", cleared: false }
        ]
    }

    function test_outcome(data) {
        store.setValue("Authorization/p1t", 33)
        store.setValue("Authorization/p1m", "77")
        var page = openProgress()
        LOADER.onMessage("Программирование", "p1")
        compare(page.text, "Программирование")
        if (data.end !== undefined)
            LOADER.onEndLoad(data.end, "p1")
        else
            LOADER.onError(data.error, "p1")
        compare(page.text, data.text)
        verify(!window.longProcess)
        verify(!page.indicator)
        compare(control("backButton").text, "<<< Назад")
        verify(control("forwardButton").visible)
        compare(Number(store.value("Authorization/p1t")), data.cleared ? -1 : 33)
        compare(Number(store.value("Authorization/p1m")), data.cleared ? -1 : 77)
        mouseClick(control("forwardButton"))
        waitStill()
        compare(urls(), ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml"])
    }

    function test_back_aborts_running_load() {
        openProgress()
        mouseClick(control("backButton"))
        waitStill()
        tryVerify(function () { return lastCall(LOADER, "abortLoad") !== null })
        verify(!window.longProcess)
        compare(stack.currentItem.currentUrl, "project")
    }
}
