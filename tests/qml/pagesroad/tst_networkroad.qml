import QtQuick
import QtTest

// Start page, search settings, the real broadcast search in the suite's own network,
// pairing (a wrong password first), device information and a firmware upload to the
// simulated network device.
RoadCase {
    id: testCase
    name: "NetworkRoad"

    readonly property string deviceIp: "10.231.0.2"
    readonly property string uid: "0123456789abcdef0123456789abcdef"
    // The content of the suite's Koral image (firmware/Devices/Koral).
    readonly property string image: "Koral firmware 3.35, a stand-in image"

    function hex(text) {
        var out = ""
        for (var i = 0; i < text.length; ++i)
            out += ("0" + text.charCodeAt(i).toString(16)).slice(-2)
        return out
    }

    function paths(event) {
        return NETDEV.eventArray(event).map(function (e) { return e.path.split("?")[0] })
    }

    function afterTest() {
        NETDEV.stop()
    }

    function pair(password) {
        var pairing = waitForPage("Pairing")
        pairing.password = password
        forward()
        var progress = waitForPage("PairingTCPDevice")
        tryVerify(function () { return !progress.busyIndicator }, 5000)
        return progress
    }

    // A Koral with outdated firmware 3.30 that needs pairing.
    function test_device_road_over_network() {
        if (netnsMissing !== "")
            skip(netnsMissing)
        var identity = { cmd: "identity", hwType: 4864, swType: 4, version: 3, build: 30, uid: uid }
        verify(NETDEV.start(["serve", "--ip", deviceIp, "--name", "Boiler room", "--web-password", "secret12",
                             "--command", JSON.stringify(identity)]), NETDEV.diagnostics())
        openMain()
        forward()
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        settings.mode.currentIndex = settings.mode.find("Ethernet")
        forward()
        var search = waitForPage("TCPSearch")
        tryVerify(function () { return !search.searching }, 10000)
        compare(search.deviceModel.count, 1)
        compare(search.recordAt(0).connection.devIP, deviceIp)
        compare(findNamed(search, "status").text, "Выберите контроллер из списка найденных и нажмите Далее>>>")
        search.list.currentIndex = 0
        forward()

        // The device is asked to show its password; a wrong one is refused.
        tryVerify(function () { return paths("http").indexOf("/pairing") >= 0 })
        var refused = pair("wrong")
        compare(refused.message, "Ошибка сопряжения.Проверьте правильность ввода пароля.")
        verify(!control("forwardButton").visible)
        mouseClick(control("backButton"))
        compare(waitForPage("TCPSearch"), search)
        forward()
        var paired = pair("secret12")
        compare(paired.message, "Успешное сопряжение")
        forward()

        var info = waitForPage("DevInfo")
        compare(stack.depth, 4)
        compare(stack.get(2), search, "Back from the information page returns to the list")
        // Back to the list hands the list nothing it lacks (the information page's port
        // boxes); the device, paired now, opens again without a question.
        mouseClick(control("backButton"))
        compare(waitForPage("TCPSearch"), search)
        compare(search.list.currentItem.children[0].children[5].text, "есть", "the list shows the pairing")
        forward()
        info = waitForPage("DevInfo")
        compare(stack.depth, 4)
        compare(info.devCaption, "Koral")
        compare(info.devVersion, "v 3.30")
        compare(info.devAVersionText, " - устаревшая")
        compare(info.tfIP.text, deviceIp)
        compare(info.tfNetName.text, "Boiler room")
        verify(!info.portVisible)
        verify(!info.needPairingVisible, "paired now")
        compare(control("forwardButton").text, "Требуется обновление")
        compare(settingsElement().protocol, "Ethernet")
        mouseClick(info.blinkButton)
        tryVerify(function () { return paths("http").indexOf("/blink") >= 0 })

        // The update sends the suite's image with the password given at pairing.
        verify(info.updateButton.visible)
        mouseClick(info.updateButton)
        var upload = waitForPage("LoadFirwareProcess")
        compare(upload.firmwarePath, ":/Devices/Koral/firmware-1300-3-35.cbin")
        tryVerify(function () { return control("forwardButton").visible }, 10000)
        compare(upload.caption, "Успешное обновление версии прошивки.")
        verify(!window.longProcess)
        var sent = NETDEV.eventArray("upload")
        compare(sent.length, 1)
        compare(sent[0].part.content, hex(image))
        compare(control("forwardButton").text, "Закрыть")
        forward()
        waitForPage("qrc:/ConfigDevSearch.qml")
        compare(stack.depth, 2)
    }
}
