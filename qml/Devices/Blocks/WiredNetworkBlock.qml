import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// The wired network of the device settings document: settings.network.eth_ipv4.
ColumnLayout {
    id: block

    property var document
    readonly property bool isStatic: method.currentIndex === 1
    readonly property var fields: [["IP-адрес", "ip"], ["Маска подсети", "netmask"], ["Шлюз", "gateway"], ["DNS", "dns"]]

    spacing: 6

    BlockHeading {
        Layout.fillWidth: true
        text: "Настройка проводного подключения"
    }

    RowLayout {
        Layout.fillWidth: true
        Label { text: "Метод получения" }
        ComboBox {
            id: method
            objectName: "gettingType"
            Layout.fillWidth: true
            model: ["DHCP", "Статический"]
            Component.onCompleted: currentIndex = block.document.network.eth_ipv4.gettingType === 1 ? 1 : 0
            onActivated: block.document.network.eth_ipv4.gettingType = currentIndex
        }
    }

    // The address fields take their room only while the address is static, so the
    // page's content height follows the choice instead of adding up each pick.
    Item {
        objectName: "addressArea"
        Layout.fillWidth: true
        Layout.preferredHeight: block.isStatic ? 310 : 0

        GridLayout {
            objectName: "addressFields"
            width: parent.width
            visible: block.isStatic
            columns: 1
            rowSpacing: 4

            Repeater {
                model: block.fields
                delegate: ColumnLayout {
                    Layout.fillWidth: true
                    Label { text: modelData[0] }
                    IPTextField {
                        property bool ready: false
                        objectName: modelData[1]
                        Layout.fillWidth: true
                        Component.onCompleted: {
                            text = block.document.network.eth_ipv4[modelData[1]] || ""
                            ready = true
                        }
                        // Every edit reaches the document at once, fixed up to four numbers.
                        onTextChanged: {
                            if (ready)
                                block.document.network.eth_ipv4[modelData[1]] = correctIPAddress()
                        }
                    }
                }
            }
        }
    }
}
