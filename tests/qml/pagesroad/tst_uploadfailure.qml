import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The firmware upload page over the real network port manager, with an image that cannot
// be read: it ends as any failed upload does, and the window is free again.
RoadCase {
    id: testCase
    name: "UploadFailure"

    function test_unreadable_image() {
        openMain()
        forward()
        waitForPage("qrc:/ConfigDevSearch.qml")
        // As the device-information page opens it.
        JSL.ui.forward({
            url: "qrc:/LoadFirwareProcess.qml",
            params: { connection: { devIP: "10.231.0.2" }, parameters: { uid: "f1" },
                      settings: { identification: { web: { password: "secret12" } } },
                      firmwarePath: "/nonexistent/firmware-1300-3-35.cbin",
                      forwardUrl: "qrc:/ConfigDevSearch.qml", forwardCaption: "Закрыть" },
            replace: false
        })
        var upload = waitForPage("LoadFirwareProcess")
        tryCompare(upload, "caption",
                   "Ошибка обновления версии прошивки. Не удалось прочитать файл прошивки /nonexistent/firmware-1300-3-35.cbin.",
                   5000)
        verify(!upload.indicator)
        verify(!window.longProcess)
        verify(control("backButton").visible)
        verify(!control("forwardButton").visible)

        // Settings open again, and Back leads out.
        mouseClick(control("settingsButton"))
        waitForPage("qrc:/Settings.qml")
        mouseClick(control("backButton"))
        compare(waitForPage("LoadFirwareProcess"), upload)
        mouseClick(control("backButton"))
        waitForPage("qrc:/ConfigDevSearch.qml")
        window.close()
        verify(!window.visible)
    }
}
