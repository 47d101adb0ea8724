import QtQuick
import QtQuick.Controls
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
    property alias scroll: scroll
    property alias column: column

    title: qsTr("Настройка поиска")

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: 20
        anchors.bottomMargin: 0
        // The scroll bar has a strip of its own beside the content, and shows while there is more to see.
        rightPadding: ScrollBar.vertical.width + 4
        ScrollBar.vertical.policy: contentHeight > availableHeight ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        contentWidth: availableWidth
        contentHeight: column.implicitHeight

        // Positioners, not layouts: they follow the rows shown and hidden reliably.
        Column {
            id: column
            width: scroll.availableWidth
            spacing: 10

            Label { text: qsTr("Подключение:") }
            ComboBoxEx {
                id: mode
                objectName: "mode"
                width: parent.width
                height: 32
                model: ["RS485", "Ethernet"]
            }

            Column {
                width: parent.width
                spacing: 10
                visible: mode.currentIndex === 0

                Label { text: qsTr("COM порт:") }
                ComboBoxEx {
                    id: comPorts
                    objectName: "comPorts"
                    width: parent.width
                    height: 32
                    textRole: "name"
                }
                Label { text: qsTr("Скорость:") }
                PortSpeedBox {
                    id: portSpeed
                    objectName: "portSpeed"
                    width: parent.width
                    height: 32
                }
                Label { text: qsTr("Четность:") }
                PortParityBox {
                    id: portParity
                    objectName: "portParity"
                    width: parent.width
                    height: 32
                }
                InfoNote {
                    width: parent.width
                    text: qsTr("Поиск контроллера будет осуществляться на всех скоростях и вариантах четности. Выбранные выше параметры являются начальными для поиска.")
                }
                CheckBox {
                    id: checkBox
                    objectName: "checkBox"
                    width: parent.width
                    text: qsTr("установить фиксированный адрес и параметры порта для подключения")
                }
                InfoNote {
                    width: parent.width
                    text: qsTr("Подключение к контроллеру будет осуществляться на выбранной выше скорости, четности и фиксированному адресу.")
                }
                Label {
                    visible: checkBox.checked
                    text: qsTr("Адрес:")
                }
                ModbusAddressField {
                    id: devMBAddr
                    objectName: "devMBAddr"
                    visible: checkBox.checked
                    width: 120
                    // The narrow field's reason stands right of it, where the column is free.
                    reasonLine.besideX: width + 10
                    reasonLine.besideWidth: Math.max(0, parent.width - width - 10)
                }
            }
        }
    }
}
