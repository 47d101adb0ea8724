import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The firmware upload page.
MainWindowCase {
    id: testCase
    name: "Firmware"

    SignalSpy { id: abortSpy; target: TCPMNG; signalName: "abortHTTP" }

    function openUpload() {
        pushPage("qrc:/ConfigDevSearch.qml")
        var info = pushPage("ActivationPage.qml", { currentUrl: "info" })
        abortSpy.clear()
        var page = forwardTo("qrc:/LoadFirwareProcess.qml", {
            connection: { devIP: "10.0.0.9" }, parameters: { uid: "f1" },
            settings: { identification: { web: { password: "9876" } } },
            firmwarePath: ":/Devices/Koral/firmware-1303-3-35", forwardUrl: "qrc:/ConfigDevSearch.qml",
            forwardCaption: "Закрыть" })
        compare(lastCall(TCPMNG, "upload").args, ["9876", "f1", "10.0.0.9", ":/Devices/Koral/firmware-1303-3-35"])
        verify(window.longProcess)
        compare(page.caption, "Обновление версии...")
        verify(page.indicator)
        return page
    }

    function test_progress_data() {
        return [
            { tag: "first byte", sent: 1, total: 1245184, text: "Обновление версии прошивки 1%" },
            { tag: "all sent", sent: 1245184, total: 1245184, text: "Обновление версии прошивки 100%" },
            { tag: "total unknown", sent: 10, total: 0, text: "Обновление версии..." }
        ]
    }

    function test_progress(data) {
        var page = openUpload()
        TCPMNG.uploadProgress("f1", data.sent, data.total)
        compare(page.caption, data.text)
        verify(window.longProcess)
    }

    function test_locks_window_while_uploading() {
        openUpload()
        window.close()
        verify(window.visible)
        mouseClick(control("settingsButton"))
        compare(urls()[urls().length - 1], "LoadFirwareProcess")
        TCPMNG.uploadFinished("f1", false)
        verify(!window.longProcess)
        window.close()
        verify(!window.visible)
    }

    function test_outcome_data() {
        return [
            { tag: "error", signal: "error", text: "Ошибка обновления версии прошивки. Host requires authentication.",
              back: true, forward: false },
            { tag: "answer not OK", signal: "finished", ok: false, text: "Ошибка обновления версии прошивки",
              back: true, forward: false },
            { tag: "done", signal: "finished", ok: true, text: "Успешное обновление версии прошивки.",
              back: false, forward: true }
        ]
    }

    function test_outcome(data) {
        var page = openUpload()
        if (data.signal === "error")
            TCPMNG.uploadError("f1", "Host requires authentication")
        else
            TCPMNG.uploadFinished("f1", data.ok)
        compare(page.caption, data.text)
        verify(!page.indicator)
        verify(!window.longProcess)
        compare(control("backButton").visible, data.back)
        compare(control("forwardButton").visible, data.forward)
        // Reports after the end change nothing.
        TCPMNG.uploadFinished("f1", true)
        TCPMNG.uploadProgress("f1", 5, 10)
        compare(page.caption, data.text)
        if (data.forward) {
            compare(control("forwardButton").text, "Закрыть")
            mouseClick(control("forwardButton"))
            waitStill()
            compare(urls(), ["qrc:/Home.qml", "qrc:/ConfigDevSearch.qml"])
        }
    }

    function test_back_aborts() {
        openUpload()
        mouseClick(control("backButton"))
        waitStill()
        compare(abortSpy.count, 1)
        verify(!window.longProcess)
        compare(stack.currentItem.currentUrl, "info")
        TCPMNG.uploadError("f1", "Operation canceled")
        compare(stack.currentItem.currentUrl, "info")
    }
}
