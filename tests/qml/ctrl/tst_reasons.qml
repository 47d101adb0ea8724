import QtQuick
import QtQuick.Controls
import QtTest
import "qrc:/Components"
import "../common/reasons.js" as Reasons

// A refused value's reason on the program settings and on the controller settings pages:
// it lies over no label, field, heading or other reason, in either language, at the
// program's default size and on a full HD screen.
Item {
    id: root
    width: 400
    height: 300

    // A window of its own, as large as the program's: the test's window keeps its size.
    Component {
        id: hostComponent
        Window {
            id: window
            property alias stack: stackView
            property alias settings: appSettings
            visible: true

            AppSettings {
                id: appSettings
                property url sourceBinFile: ""
                property int loadBinMode: 1
                property int proxyMode: 2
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

    Component {
        id: baseComponent
        Item {}
    }

    TestCase {
        id: test
        name: "SettingsReasons"
        when: windowShown

        property var host

        function cleanup() {
            INFO.applayTranslator("ru")
        }

        function sizes() {
            var rows = []
            var list = [{ name: "800", w: 798, h: 566 }, { name: "1920", w: 1918, h: 1046 }]
            for (var s = 0; s < list.length; ++s) {
                for (var l = 0; l < 2; ++l) {
                    var lang = l === 0 ? "ru" : "en"
                    rows.push({ tag: lang + ", " + list[s].name, lang: lang, w: list[s].w, h: list[s].h })
                }
            }
            return rows
        }

        function open(data, url, properties) {
            INFO.applayTranslator(data.lang)
            PERSON.reset([], "")
            host = createTemporaryObject(hostComponent, root, { "width": data.w, "height": data.h })
            host.requestActivate()
            host.stack.push(baseComponent)
            var page = host.stack.push(url, properties || {})
            verify(page !== null, url)
            tryCompare(host.stack, "busy", false)
            return page
        }

        // Scrolls the page's area so that `field` and the room under it show.
        function reveal(field) {
            for (var view = field.parent; view; view = view.parent) {
                if (view.contentY === undefined || view.flicking === undefined)
                    continue
                var at = field.mapToItem(view.contentItem, 0, 0)
                if (at.y < view.contentY || at.y + field.height + 60 > view.contentY + view.height)
                    view.contentY = Math.max(0, Math.min(at.y - 40, view.contentHeight - view.height))
            }
        }

        function test_settings_data() {
            return sizes()
        }

        // The proxy's port, narrow beside the address: its reason beside it, clear of the
        // heading under the row.
        function test_settings(data) {
            var page = open(data, "qrc:/Settings.qml")
            // The stored settings outlive a test: the network source and the proxy by hand.
            findChild(page, "binFileSource").currentIndex = 1
            findChild(page, "proxyMode").currentIndex = 2
            var port = findChild(page, "port")
            reveal(port)
            Reasons.refuse(test, port, "70000")
            Reasons.expectClear(test, host.contentItem, "the proxy's port")
        }

        function test_controllerPages_data() {
            var rows = []
            var pages = [{ tag: "Pelna", url: "qrc:/Devices/Pelna/configuration.qml" },
                         { tag: "Koral", url: "qrc:/Devices/Koral/configuration.qml" },
                         { tag: "Korin", url: "qrc:/Devices/Korin/configuration.qml" },
                         { tag: "Dravo", url: "qrc:/Devices/Dravo/configuration_eth.qml" }]
            var list = sizes()
            for (var p = 0; p < pages.length; ++p) {
                for (var s = 0; s < list.length; ++s) {
                    var row = JSON.parse(JSON.stringify(list[s]))
                    row.tag = pages[p].tag + ", " + row.tag
                    row.url = pages[p].url
                    rows.push(row)
                }
            }
            return rows
        }

        // Every address and time-out of the page refused, one after the other.
        function test_controllerPages(data) {
            var doc = { "device": { "port": { "addr": 12, "speed": 0, "parity": 2, "timeout": 100 },
                                    "port1": { "addr": 3, "speed": 5, "parity": 1, "timeout": 50 },
                                    "keyboard": { "sens0": 20, "sens1": 50, "sens2": 80, "sens3": 80, "sens4": 80 } },
                        "network": { "eth_ipv4": { "gettingType": 1, "ip": "192.168.1.20", "netmask": "255.255.255.0",
                                                   "gateway": "192.168.1.1", "dns": "8.8.8.8" } } }
            var page = open(data, data.url, { "settings": doc })
            tryVerify(function() { return findChild(page, "settingsLoader").status === Loader.Ready })
            var boxes = []
            var walk = function(item) {
                for (var i = 0; i < item.children.length; ++i) {
                    var child = item.children[i]
                    if (child.visible && (child.objectName === "addr" || child.objectName === "timeout"))
                        boxes.push(child)
                    walk(child)
                }
            }
            walk(page)
            verify(boxes.length > 0)
            for (var b = 0; b < boxes.length; ++b) {
                reveal(boxes[b])
                Reasons.refuse(test, boxes[b], "1e9")
                Reasons.expectClear(test, host.contentItem, boxes[b].objectName + " " + b)
            }
        }
    }
}
