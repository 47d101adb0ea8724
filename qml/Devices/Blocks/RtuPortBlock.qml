import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// One Modbus RTU port of the device settings document: settings.device[portKey].
ColumnLayout {
    id: block

    property var document
    // Translation context: the settings page's file name.
    property string context: "configuration"
    property string portKey: "port"
    // 0: the heading has no number.
    property int portNumber: 0
    property bool showAddress: true
    property bool showTimeout: true
    readonly property var speeds: ["2400", "4800", "9600", "19200", "38400", "57600", "115200", "230400", "460800"]

    function port() {
        return document.device[portKey]
    }

    // The port object goes back under its key, so a document that watches its keys sees it.
    function store(member, value) {
        var p = port()
        p[member] = value
        document.device[portKey] = p
    }

    spacing: 6

    BlockHeading {
        Layout.fillWidth: true
        text: block.portNumber > 0 ? qsTranslate(block.context, "Порт RTU %1").arg(block.portNumber)
                                   : qsTranslate(block.context, "Порт RTU")
    }

    GridLayout {
        Layout.fillWidth: true
        columns: 2
        columnSpacing: 10
        rowSpacing: 6

        // At the top, beside the box: its refusal reason makes the row taller under it.
        Label {
            Layout.preferredHeight: addr.height
            Layout.alignment: Qt.AlignTop
            verticalAlignment: Text.AlignVCenter
            visible: block.showAddress
            text: qsTranslate(block.context, "Адрес Modbus")
        }
        NumberSpinBox {
            id: addr
            objectName: "addr"
            visible: block.showAddress
            Layout.fillWidth: true
            from: 1
            to: 247
            inputMethodHints: Qt.ImhDigitsOnly
            Component.onCompleted: value = block.port().addr !== undefined ? block.port().addr : 1
            onValueModified: block.store("addr", value)
        }

        Label { text: qsTranslate(block.context, "Скорость") }
        ComboBox {
            id: speed
            objectName: "speed"
            Layout.fillWidth: true
            model: block.speeds
            Component.onCompleted: {
                var code = block.port().speed
                currentIndex = (code >= 1 && code <= 9) ? code - 1 : 2
            }
            onActivated: block.store("speed", currentIndex + 1)
        }

        Label { text: qsTranslate(block.context, "Четность") }
        ComboBox {
            id: parity
            objectName: "parity"
            Layout.fillWidth: true
            model: [qsTranslate(block.context, "Нет"), qsTranslate(block.context, "Нечет"),
                    qsTranslate(block.context, "Чет"), qsTranslate(block.context, "Метка"),
                    qsTranslate(block.context, "Пробел")]
            Component.onCompleted: {
                var code = block.port().parity
                currentIndex = (code >= 0 && code <= 4) ? code : 0
            }
            onActivated: block.store("parity", currentIndex)
        }

        Label {
            Layout.preferredHeight: timeout.height
            Layout.alignment: Qt.AlignTop
            verticalAlignment: Text.AlignVCenter
            visible: block.showTimeout
            text: qsTranslate(block.context, "Таймаут, мсек")
        }
        NumberSpinBox {
            id: timeout
            objectName: "timeout"
            visible: block.showTimeout
            Layout.fillWidth: true
            from: 10
            to: 4095
            inputMethodHints: Qt.ImhDigitsOnly
            Component.onCompleted: value = block.port().timeout !== undefined ? block.port().timeout : 10
            onValueModified: block.store("timeout", value)
        }
    }
}
