import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "Components"

Page {
    property alias protocol: mode.currentIndex
    property alias mode: mode
    property alias comPorts: comPorts
    property alias portSpeed: portSpeed
    property alias portSpeedIndex: portSpeed.currentIndex
    property alias portParity: portParity
    property alias portParityIndex: portParity.currentIndex
    property alias checkBox: checkBox
    property alias devMBAddr: devMBAddr

    title: qsTr("Настройка поиска")

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: 20
        anchors.bottomMargin: 0
        ScrollBar.vertical.policy: ScrollBar.AsNeeded
        contentWidth: availableWidth
        contentHeight: column.implicitHeight

        ColumnLayout {
            id: column
            width: scroll.availableWidth
            spacing: 10

            Label { text: qsTr("Подключение:") }
            ComboBoxEx {
                id: mode
                objectName: "mode"
                Layout.fillWidth: true
                Layout.preferredHeight: 32
                model: ["RS485", "Ethernet"]
            }

            ColumnLayout {
                Layout.fillWidth: true
                spacing: 10
                visible: mode.currentIndex === 0

                Label { text: qsTr("COM порт:") }
                ComboBoxEx {
                    id: comPorts
                    objectName: "comPorts"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    textRole: "name"
                }
                Label { text: qsTr("Скорость:") }
                ComboBoxEx {
                    id: portSpeed
                    objectName: "portSpeed"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    model: ["2400", "4800", "9600", "19200", "38400", "57600", "115200"]
                }
                Label { text: qsTr("Четность:") }
                ComboBoxEx {
                    id: portParity
                    objectName: "portParity"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 32
                    textRole: "text"
                    valueRole: "value"
                    model: [
                        { text: qsTr("Нет"), value: 0 },
                        { text: qsTr("Нечет"), value: 3 },
                        { text: qsTr("Чет"), value: 2 }
                    ]
                }
                InfoNote {
                    Layout.fillWidth: true
                    text: qsTr("Поиск контроллера будет осуществляться на всех скоростях и вариантах четности. Выбранные выше параметры являются начальными для поиска.")
                }
                CheckBox {
                    id: checkBox
                    objectName: "checkBox"
                    Layout.fillWidth: true
                    text: qsTr("установить фиксированный адрес и параметры порта для подключения")
                }
                InfoNote {
                    Layout.fillWidth: true
                    text: qsTr("Подключение к контроллеру будет осуществляться на выбранной выше скорости, четности и фиксированному адресу.")
                }
                ColumnLayout {
                    spacing: 10
                    visible: checkBox.checked
                    Label { text: qsTr("Адрес:") }
                    ModbusAddressField {
                        id: devMBAddr
                        objectName: "devMBAddr"
                        Layout.preferredWidth: 120
                    }
                }
            }
        }
    }
}
