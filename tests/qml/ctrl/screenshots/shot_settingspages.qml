import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtTest

// The four distinct controller settings pages, in Russian and in English.
Item {
    id: window
    // The program's window at its default 800 × 600 leaves its pages 798 × 470.
    width: 798
    height: 470

    Rectangle {
        anchors.fill: parent
        color: window.Universal.background
    }
    StackView {
        id: stackView
        anchors.fill: parent
    }

    TestCase {
        name: "SettingsPagesShots"
        when: windowShown

        function document() {
            return {
                "device": {
                    "port": { "addr": 12, "speed": 0, "parity": 2, "timeout": 100 },
                    "port1": { "speed": 5, "parity": 1 },
                    "keyboard": { "sens0": 20, "sens1": 50, "sens2": 80, "sens3": 80, "sens4": 80 }
                },
                "network": { "eth_ipv4": { "gettingType": 1, "ip": "192.168.1.20", "netmask": "255.255.255.0",
                                           "gateway": "192.168.1.1", "dns": "8.8.8.8" } }
            }
        }

        function test_shots() {
            var pages = [["pelna", "qrc:/Devices/Pelna/configuration.qml"],
                         ["koral", "qrc:/Devices/Koral/configuration.qml"],
                         ["korin", "qrc:/Devices/Korin/configuration.qml"],
                         ["dravo_eth", "qrc:/Devices/Dravo/configuration_eth.qml"]]
            var langs = ["ru", "en"]
            for (var l = 0; l < langs.length; l++) {
                INFO.applayTranslator(langs[l])
                for (var i = 0; i < pages.length; i++) {
                    stackView.clear(StackView.Immediate)
                    stackView.push(pages[i][1], { "settings": document() }, StackView.Immediate)
                    // A window at rest draws no frame of its own: ask for one.
                    window.Window.window.update()
                    waitForRendering(window)
                    PICTURES.take(window, "settings_" + pages[i][0] + "_" + langs[l])
                    // Its address refused: the reason under the box, the rows below moved down.
                    var addr = findChild(stackView.currentItem, "addr")
                    addr.contentItem.text = "1e9"
                    addr.commit()
                    verify(addr.refused)
                    for (var view = addr.parent; view; view = view.parent) {
                        if (view instanceof Flickable) {
                            var at = addr.mapToItem(view.contentItem, 0, 0)
                            view.contentY = Math.max(0, Math.min(at.y - 120, view.contentHeight - view.height))
                        }
                    }
                    window.Window.window.update()
                    waitForRendering(window)
                    PICTURES.take(window, "settings_" + pages[i][0] + "_refused_" + langs[l])
                }
            }
            INFO.applayTranslator("ru")
        }
    }
}
