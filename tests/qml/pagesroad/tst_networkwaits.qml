import QtQuick
import QtTest
import "qrc:/logic.js" as JSL

// The pairing and firmware pages against a network device that accepts the request and
// then stays silent or trickles its answer: the wait ends with the reason on the page, and
// Back leads out meanwhile. The suite gives TCPMNG short limits (tst_pagesroad.cpp).
RoadCase {
    id: testCase
    name: "NetworkWaits"

    readonly property string deviceIp: "10.231.0.2"
    readonly property string uid: "0123456789abcdef0123456789abcdef"

    function afterTest() {
        NETDEV.stop()
        SETTINGSWALL.lower()
        INFO.applayTranslator("ru")
    }

    function startDevice(more) {
        if (netnsMissing !== "")
            skip(netnsMissing)
        verify(NETDEV.start(["serve", "--ip", deviceIp, "--web-password", "secret12", "--no-udp", "--no-modbus"]
                            .concat(more)), NETDEV.diagnostics())
    }

    // The pairing page as the search list opens it, the password typed and sent; the device
    // sees the request unless it serves no HTTP.
    function sendPairing(unwritableSettings, unheard) {
        openMain()
        forward()
        waitForPage("qrc:/ConfigDevSearch.qml")
        JSL.ui.forward({
            url: "qrc:/Pairing.qml",
            params: { connection: { protocol: "Ethernet", devIP: deviceIp, devType: 1200, devName: "Boiler room" },
                      parameters: { uid: uid, hwType: 4864 }, settings: {}, forwardUrl: "qrc:/DevInfo.qml" },
            replace: false
        })
        var pairing = waitForPage("Pairing")
        pairing.password = "secret12"
        forward()
        // The request goes out a second after the page opens.
        if (unwritableSettings)
            SETTINGSWALL.raise()
        var progress = waitForPage("PairingTCPDevice")
        if (unheard !== true)
            tryVerify(function () { return NETDEV.eventArray("http").some(function (e) {
                return e.path.indexOf("/data.json?token=") === 0 }) }, 5000, "the pairing request is sent")
        return progress
    }

    function test_pairing_wait_data() {
        return [
            { tag: "silent device", args: ["--hang", "data.json"],
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер не отвечает 2 с." },
            { tag: "trickling device", args: ["--trickle", "data.json=100"],
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер не передал ответ за 4 с." }
        ]
    }

    function test_pairing_wait(data) {
        startDevice(data.args)
        var progress = sendPairing()
        compare(progress.message, "Сопряжение с контроллером...")
        verify(progress.busyIndicator)
        verify(control("backButton").visible)
        tryCompare(progress, "message", data.text, 10000)
        verify(!progress.busyIndicator)
        verify(control("backButton").visible)
        verify(!control("forwardButton").visible)
        // Back leads to the list's place, here the search settings.
        mouseClick(control("backButton"))
        waitForPage("qrc:/ConfigDevSearch.qml")
    }

    // A device that refuses or fails the request: the page tells what it did, in the
    // user's words and language, never in the system's English.
    function test_pairing_refused_data() {
        return [
            { tag: "nothing listens", args: ["--no-http"], lang: "ru",
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер отказал в подключении." },
            { tag: "access refused", args: ["--status", "data.json=401"], lang: "ru",
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер отказал в доступе (HTTP 401). "
                    + "Выполните сопряжение с ним заново или проверьте пароль." },
            { tag: "nothing listens, English", args: ["--no-http"], lang: "en",
              text: "Pairing error.Device communication error. The controller refused the connection." },
            { tag: "failed, English", args: ["--status", "data.json=500"], lang: "en",
              text: "Pairing error.Device communication error. The controller could not take the request (HTTP 500)." },
            { tag: "not HTTP, English", args: ["--garbage", "data.json"], lang: "en",
              text: "Pairing error.Device communication error. The controller's answer is not HTTP." }
        ]
    }

    function test_pairing_refused(data) {
        INFO.applayTranslator(data.lang)
        startDevice(data.args)
        var progress = sendPairing(false, data.args.indexOf("--no-http") >= 0)
        tryCompare(progress, "message", data.text, 10000)
        verify(!progress.busyIndicator)
        verify(control("backButton").visible)
        verify(!control("forwardButton").visible)
    }

    // A controller that fails every request at once, met twenty times in a row as a user
    // meets it: the pairing page opened, the password sent, the failure read, Back, and the
    // next attempt right after. Each attempt ends with its message within the request's
    // limit (4 s here) after the request goes out, a second after the page shows, and sends
    // the controller one request.
    function test_pairing_fails_at_once_data() {
        return [
            { tag: "answer not HTTP", args: ["--garbage", "data.json", "--garbage", "pairing"],
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер ответил не по HTTP." },
            { tag: "connection closed", args: ["--close", "data.json", "--close", "pairing"],
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер закрыл подключение, не ответив." },
            { tag: "HTTP 503", args: ["--status", "data.json=503", "--status", "pairing=503"],
              text: "Ошибка сопряжения.Ошибка связи с устройством. Контроллер не смог принять запрос (HTTP 503)." }
        ]
    }

    function test_pairing_fails_at_once(data) {
        startDevice(data.args)
        openMain()
        forward()
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        var attempts = 20
        for (var i = 0; i < attempts; ++i) {
            var tag = data.tag + ", attempt " + (i + 1)
            JSL.ui.forward({
                url: "qrc:/Pairing.qml",
                params: { connection: { protocol: "Ethernet", devIP: deviceIp, devType: 1200, devName: "Boiler room" },
                          parameters: { uid: uid, hwType: 4864 }, settings: {}, forwardUrl: "qrc:/DevInfo.qml" },
                replace: false
            })
            var pairing = waitForPage("Pairing")
            pairing.password = "secret12"
            forward()
            var progress = waitForPage("PairingTCPDevice")
            tryCompare(progress, "message", data.text, 1000 + 4000 + 3000, tag)
            verify(!progress.busyIndicator, tag)
            verify(!control("forwardButton").visible, tag)
            mouseClick(control("backButton"))
            compare(stack.currentItem, settings, tag + ": Back")
        }
        var sent = NETDEV.eventArray("http").filter(function (e) { return e.path.indexOf("/data.json?token=") === 0 })
        compare(sent.length, attempts, "one request an attempt")
    }

    function test_upload_refused_data() {
        return [
            { tag: "wrong password", args: [], password: "guess", lang: "ru",
              text: "Ошибка обновления версии прошивки. Контроллер отказал в доступе (HTTP 401). "
                    + "Выполните сопряжение с ним заново или проверьте пароль." },
            { tag: "failed", args: ["--status", "updateFirmware=500"], password: "secret12", lang: "ru",
              text: "Ошибка обновления версии прошивки. Контроллер не смог принять запрос (HTTP 500)." },
            { tag: "wrong password, English", args: [], password: "guess", lang: "en",
              text: "Firmware update error. The controller refused access (HTTP 401). Pair with it again or check the password." },
            { tag: "nothing listens, English", args: ["--no-http"], password: "secret12", lang: "en",
              text: "Firmware update error. The controller refused the connection." },
            { tag: "not HTTP", args: ["--garbage", "updateFirmware"], password: "secret12", lang: "ru",
              text: "Ошибка обновления версии прошивки. Контроллер ответил не по HTTP." },
            { tag: "not HTTP, English", args: ["--garbage", "updateFirmware"], password: "secret12", lang: "en",
              text: "Firmware update error. The controller's answer is not HTTP." }
        ]
    }

    function test_upload_refused(data) {
        INFO.applayTranslator(data.lang)
        startDevice(data.args)
        var upload = openUpload(data.password)
        tryCompare(upload, "caption", data.text, 10000)
        verify(!window.longProcess)
        verify(!upload.indicator)
        verify(control("backButton").visible)
        verify(!control("forwardButton").visible)
    }

    // Back while the request waits: the page leaves at once, the request still ends within
    // its limit, and nothing of it reaches the pages.
    function test_back_while_pairing() {
        startDevice(["--hang", "data.json"])
        var progress = sendPairing()
        verify(progress.busyIndicator)
        mouseClick(control("backButton"))
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        compare(stack.depth, 2)
        tryVerify(function () { return NETDEV.eventArray("hang-ended").length === 1 }, 10000,
                  "the request is given up")
        wait(100)
        verify(stack.currentItem === settings)
        verify(String(stack.currentItem).indexOf("ErrorMsg") !== 0)
    }

    // A pairing the settings store refuses is no success: it would be gone after a restart.
    function test_pairing_not_stored() {
        startDevice([])
        var progress = sendPairing(true)
        tryVerify(function () { return !progress.busyIndicator }, 10000)
        verify(progress.message.indexOf("Ошибка сопряжения.Не удалось сохранить сопряжение в настройках программы (") === 0,
               progress.message)
        verify(!control("forwardButton").visible)
        verify(control("backButton").visible)
        SETTINGSWALL.lower()
        compare(window.isPairing({ uid: uid }, undefined), 0, "not paired")
    }

    // The firmware page as the device-information page opens it.
    function openUpload(password) {
        openMain()
        forward()
        waitForPage("qrc:/ConfigDevSearch.qml")
        JSL.ui.forward({
            url: "qrc:/LoadFirwareProcess.qml",
            params: { connection: { devIP: deviceIp }, parameters: { uid: uid },
                      settings: { identification: { web: { password: password } } },
                      firmwarePath: ":/Devices/Koral/firmware-1300-3-35.cbin",
                      forwardUrl: "qrc:/ConfigDevSearch.qml", forwardCaption: "Закрыть" },
            replace: false
        })
        return waitForPage("LoadFirwareProcess")
    }

    // The firmware page against a device that takes the image and never answers.
    function test_upload_wait() {
        startDevice(["--hang", "updateFirmware"])
        var upload = openUpload("secret12")
        verify(window.longProcess)
        tryCompare(upload, "caption", "Ошибка обновления версии прошивки. Контроллер не отвечает 3 с.", 10000)
        verify(!window.longProcess)
        tryVerify(function () { return NETDEV.eventArray("hang-ended").length === 1 }, 5000, "the upload is given up")
        mouseClick(control("backButton"))
        waitForPage("qrc:/ConfigDevSearch.qml")
    }
}
