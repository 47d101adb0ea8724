import QtQuick
import QtQuick.Controls
import QtTest
import "../../common"

// The Aerix page: two frames of the blinking marks and each popup, in both languages.
Item {
    id: root
    // The program's window at its default 800 × 600 leaves its pages 798 × 470; this
    // host's title and button bars take 96 of the height.
    width: 798
    height: 566

    DeviceHost {
        id: host
        anchors.fill: parent
    }

    TestCase {
        name: "AerixShots"
        when: windowShown

        // The page shows its marks, menus and popups as written, in Russian in every language.
        readonly property var keptRussian: ["- устаревшая", "- нестандартный проект", "Отмена", "Обновление версии"]

        function shot(name) {
            // A window at rest draws no frame of its own: ask for one.
            host.view.Window.window.update()
            waitForRendering(host.view)
            PICTURES.take(host.view, name, keptRussian)
        }

        function open(project) {
            host.start()
            var doc = {
                "device": { "timezone": 180 },
                "network": { "networkName": "Aerix-кухня",
                             "wifi": { "ssid": "Home", "password": "p", "txPower": 20, "beaconInterval": 100 },
                             "ipv4": { "gettingType": 1, "ip": "192.168.1.50", "netmask": "255.255.255.0", "gateway": "192.168.1.1", "dns": "8.8.8.8" } },
                "identification": { "web": { "password": "secret12" } }
            }
            var parameters = { "hwType": 12544, "ver": 5, "build": 90, "swGuid": "", "swVersion": 1, "swBuild": 2,
                               "invalidProject": true, "uid": "u" }
            for (var key in project)
                parameters[key] = project[key]
            var page = host.stackView.push("qrc:/Devices/Aerix/configuration.qml", {
                "connection": { "devIP": "192.168.1.50" }, "settings": doc, "parameters": parameters })
            tryCompare(host.stackView, "busy", false)
            return page
        }

        function popupShot(page, name, file) {
            var p = findChild(page, name)
            p.open()
            tryCompare(p, "opened", true)
            shot(file)
            p.close()
            tryCompare(p, "visible", false)
        }

        function test_shots() {
            WF.setScanResult(["Home", "Cafe", "Office Wi-Fi"])
            var langs = ["ru", "en"]
            for (var l = 0; l < langs.length; l++) {
                INFO.applayTranslator(langs[l])
                var page = open()
                var mark = findChild(page, "firmwareMark")
                // Two moments of the blink: near white, then near red.
                tryVerify(function() { return mark.color.g > 0.8 })
                shot("aerix_blink1_" + langs[l])
                tryVerify(function() { return mark.color.g < 0.3 }, 3000)
                shot("aerix_blink2_" + langs[l])
                tryCompare(page.nearWiFiSSIDs, "count", 3)
                page.addToFav("Home", "p")
                popupShot(page, "setNewSSIDPopup", "aerix_networks_" + langs[l])
                popupShot(page, "uploadSettingsPopup", "aerix_save_" + langs[l])
                popupShot(page, "backSettingsPopup", "aerix_back_" + langs[l])
                popupShot(page, "factoryResetPopup", "aerix_factory_" + langs[l])
                popupShot(page, "settingsResetPopup", "aerix_reset_" + langs[l])
                page.openUpdate()
                tryCompare(findChild(page, "uploadFirwarePopup"), "opened", true)
                shot("aerix_update_" + langs[l])
                findChild(page, "uploadFirwarePopup").close()
                tryCompare(findChild(page, "uploadFirwarePopup"), "visible", false)
                var menu = findChild(page, "fastServiceMenu")
                menu.open()
                tryCompare(menu, "opened", true)
                shot("aerix_menu_" + langs[l])
                menu.close()
                tryCompare(menu, "visible", false)
                page.removeFromFav("Home")
                requestShots(page, langs[l])
                // A project the controller holds: its version beside the caption, the mark below.
                open({ "invalidProject": false, "swGuid": "00000000000000000000000000000001", "swVersion": 4,
                       "swBuild": 12 })
                shot("aerix_project_" + langs[l] + "_800")
                resize(1918, 1046)
                shot("aerix_project_" + langs[l] + "_1920")
                resize(798, 566)
            }
            INFO.applayTranslator("ru")
        }

        // A reset on its way, and one that failed, against netdevice.py as the controller.
        function requestShots(page, lang) {
            page.connection.devIP = "127.0.0.210"
            verify(NETDEV.start(["serve", "--ip", "127.0.0.210", "--no-udp", "--no-modbus", "--hang", "control"], false),
                   NETDEV.diagnostics())
            page.factoryReset()
            tryCompare(page, "busy", true)
            shot("aerix_busy_" + lang)
            NETDEV.stop()
            tryCompare(page, "busy", false, 5000)
            verify(NETDEV.start(["serve", "--ip", "127.0.0.210", "--no-udp", "--no-modbus", "--garbage", "control"], false),
                   NETDEV.diagnostics())
            page.settingsReset()
            tryCompare(page, "busy", false, 5000)
            shot("aerix_failed_" + lang)
            NETDEV.stop()
            // Refused for its password: the longest reason, at the default size and maximised.
            verify(NETDEV.start(["serve", "--ip", "127.0.0.210", "--no-udp", "--no-modbus", "--web-password", "another"], false),
                   NETDEV.diagnostics())
            page.settingsReset()
            tryCompare(page, "busy", false, 5000)
            verify(page.failure.indexOf("401") > 0, page.failure)
            shot("aerix_refused_" + lang + "_800")
            resize(1918, 1046)
            shot("aerix_refused_" + lang + "_1920")
            resize(798, 566)
            NETDEV.stop()
        }

        // The window reads a new size at once; its content takes it when the display answers.
        function resize(w, h) {
            var window = host.view.Window.window
            window.width = w
            window.height = h
            PICTURES.waitForSize(window, w, h)
            waitForItemPolished(host.page)
        }
    }
}
