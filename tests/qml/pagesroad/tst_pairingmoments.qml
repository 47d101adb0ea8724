import QtQuick
import QtTest

// Back and Cancel at moments after the press that brought their page, on the real pages of
// the main window at the program's own pace, against two simulated network controllers: one
// that answers at once and one whose pairing answer comes 4 s late.
RoadCase {
    id: testCase
    name: "PairingMoments"

    readonly property string promptIp: "10.231.0.2"
    readonly property string lateIp: "10.231.0.3"
    readonly property string promptUid: "0123456789abcdef0123456789abcd02"
    readonly property string lateUid: "0123456789abcdef0123456789abcd03"
    readonly property string webPassword: "secret12"
    readonly property int lateMs: 4000
    readonly property string failedText: "Ошибка сопряжения.Проверьте правильность ввода пароля."

    function afterTest() {
        NETDEV.stop()
        NETDEV2.stop()
        TCPSEAMS.setRequestLimits(2000, 4000)
    }

    function identity(uid) {
        return JSON.stringify({ cmd: "identity", hwType: 4864, swType: 4, version: 3, build: 35, uid: uid })
    }

    function startDevices() {
        if (netnsMissing !== "")
            skip(netnsMissing)
        // The program's own limits: the late controller answers within them.
        TCPSEAMS.setRequestLimits(5000, 15000)
        verify(NETDEV.start(["serve", "--ip", promptIp, "--name", "Prompt", "--web-password", webPassword,
                             "--command", identity(promptUid)]), NETDEV.diagnostics())
        verify(NETDEV2.start(["serve", "--ip", lateIp, "--name", "Late", "--web-password", webPassword,
                              "--late", "data.json?token=" + lateMs, "--command", identity(lateUid)]),
               NETDEV2.diagnostics())
    }

    // The search settings, Ethernet chosen, at the program's pace.
    function openSettings() {
        openMain(true)
        forward()
        var settings = waitForPage("qrc:/ConfigDevSearch.qml")
        settings.mode.currentIndex = settings.mode.find("Ethernet")
        return settings
    }

    function token(password) {
        return Qt.md5(password + "static_spice_of_devicepage")
    }

    // The pairing requests a device has seen, by the token they carried.
    function tokensSeen(device) {
        return device.eventArray("http").filter(function (e) { return e.path.indexOf("/data.json?token=") === 0 })
                .map(function (e) { return e.path.split("=")[1] })
    }

    function rowOf(search, ip) {
        for (var i = 0; i < search.deviceModel.count; ++i) {
            if (search.recordAt(i).connection.devIP === ip)
                return i
        }
        return -1
    }

    function pairingCell(search, ip) {
        var item = search.list.itemAtIndex(rowOf(search, ip))
        return item.children[0].children[5].text
    }

    // The pairing page of the device at `ip`, opened from the list, its password typed and
    // Далее pressed: the progress page and the moment of the press. By keys, the password is
    // typed as the page slides in, and Enter comes twice, as from a key that bounces.
    function sendPairing(search, ip, password, byKeys) {
        var row = search.list.itemAtIndex(rowOf(search, ip))
        mouseClick(row, 10, row.height / 2)
        forward()
        if (byKeys) {
            verify(stack.busy)
            var typed = stack.currentItem
            tryVerify(function () { return typed.passwordField.activeFocus })
            for (var i = 0; i < password.length; ++i)
                keyClick(password.charAt(i))
            keyClick(Qt.Key_Return)
            keyClick(Qt.Key_Return)
            compare(stack.depth, 4, "one move")
        } else {
            var pairing = waitForPage("Pairing")
            pairing.password = password
            mouseClick(control("forwardButton"))
        }
        var pressed = Date.now()
        var progress = stack.currentItem
        verify(String(progress).indexOf("PairingTCPDevice") === 0, String(progress))
        return { page: progress, pressed: pressed }
    }

    // Back at each moment after Далее on the pairing page: before the request went out it
    // never goes and nothing is stored; the list stays. A pairing that went out ends by its
    // own answer, on its own page: a second attempt shows only its own.
    function test_back_at_each_moment() {
        startDevices()
        openSettings()
        forward()
        var search = waitForPage("TCPSearch")
        tryVerify(function () { return !search.searching && search.deviceModel.count === 2 }, 10000)
        // Once the list has laid its rows out, which is when it would choose one itself.
        tryVerify(function () { return search.list.itemAtIndex(1) !== null })
        waitForItemPolished(search.list)
        compare(search.list.currentIndex, -1, "no row is chosen before the user chooses one")
        compare(search.chosenIp, "")

        // Each moment with a password of its own, whose token tells its request.
        var moments = [
            // The late controller takes the right password and answers 4 s later.
            { ip: lateIp, at: 1200, password: webPassword },
            { ip: promptIp, at: 0, password: "r2" },
            { ip: promptIp, at: 250, password: "r3", byKeys: true },
            { ip: promptIp, at: 500, password: "r4" },
            { ip: promptIp, at: 750, password: "r5" },
            // Refused at once; Back after the answer.
            { ip: promptIp, at: 1500, password: "r6" }
        ]
        var lastPressed = 0
        for (var i = 0; i < moments.length; ++i) {
            var m = moments[i]
            var tag = m.ip + " at " + m.at + " ms"
            var sent = sendPairing(search, m.ip, m.password, m.byKeys === true)
            lastPressed = sent.pressed
            wait(Math.max(0, sent.pressed + m.at - Date.now()))
            m.sent = sent.page.request !== 0
            m.late = Date.now() - sent.pressed
            verify(control("backButton").visible, tag)
            mouseClick(control("backButton"))
            compare(stack.currentItem, search, tag + ": Back acts at once")
            waitForPage("TCPSearch")

            if (m.password !== webPassword)
                continue
            // A second attempt with a wrong password while the first is still out: the first
            // one's success (the device is paired now) is not this page's, nor is the page
            // left with only Forward.
            var second = sendPairing(search, lateIp, "wrong")
            tryVerify(function () { return window.isPairing({ uid: lateUid }, 0) === 1 }, lateMs + 3000,
                      "the first attempt is answered and stored")
            compare(second.page.message, "Сопряжение с контроллером...")
            verify(second.page.busyIndicator)
            verify(!control("forwardButton").visible)
            tryCompare(second.page, "message", failedText, lateMs + 3000)
            verify(!second.page.busyIndicator)
            verify(!control("forwardButton").visible)
            verify(control("backButton").visible)
            mouseClick(control("backButton"))
            waitForPage("TCPSearch")
            compare(pairingCell(search, lateIp), "есть")
        }

        // Past the moment every request that had not gone out would have.
        wait(Math.max(0, lastPressed + 1300 - Date.now()))
        var seen = tokensSeen(NETDEV).concat(tokensSeen(NETDEV2))
        for (i = 0; i < moments.length; ++i) {
            m = moments[i]
            tag = m.ip + " at " + m.at + " ms (Back " + m.late + " ms after Далее)"
            compare(seen.indexOf(token(m.password)) >= 0, m.sent, tag + (m.sent ? ": sent" : ": never sent"))
        }
        // The rows before a second were left before their request went out.
        verify(!moments[1].sent && !moments[2].sent && !moments[3].sent, JSON.stringify(moments))
        compare(window.isPairing({ uid: promptUid }, 0), 0, "nothing stored for the prompt controller")
        compare(pairingCell(search, promptIp), "нет")
        compare(stack.currentItem, search, "the list stays")
        compare(stack.depth, 3)
    }

    // Cancel at moments after "Поиск >>>": the list goes at once, and so does its search.
    function test_cancel_search() {
        if (netnsMissing !== "")
            skip(netnsMissing)
        verify(NETDEV.start(["serve", "--ip", promptIp, "--command", identity(promptUid)]), NETDEV.diagnostics())
        var settings = openSettings()
        var moments = [300, 500, 800, 1200]
        for (var i = 0; i < moments.length; ++i) {
            forward()
            var pressed = Date.now()
            var search = stack.currentItem
            verify(String(search).indexOf("TCPSearch") === 0, String(search))
            verify(TCPSEAMS.searching())
            wait(Math.max(0, pressed + moments[i] - Date.now()))
            mouseClick(control("backButton"))
            var tag = "Cancel " + (Date.now() - pressed) + " ms after Поиск"
            compare(stack.currentItem, settings, tag + ": the list goes")
            verify(!TCPSEAMS.searching(), tag + ": the search stops")
            waitForPage("qrc:/ConfigDevSearch.qml")
        }
    }
}
