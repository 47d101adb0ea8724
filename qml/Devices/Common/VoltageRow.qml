import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// One output of a measurement page: its name, the measured voltage and the unit; a refused
// voltage's reason right of them, where the row is free.
RowLayout {
    id: row

    property alias label: name.text
    property alias text: field.text
    property alias field: field
    property real minVolt: 9
    property real maxVolt: 11
    // TestCal keeps the focus after a number is tidied.
    property bool keepFocus: false

    Layout.fillWidth: true
    spacing: 6

    Label {
        id: name
        Layout.preferredWidth: 72
        verticalAlignment: Text.AlignVCenter
    }
    // What is not a voltage of the range with two decimals at most is refused with its
    // reason, and stays for the user to correct.
    NumberField {
        id: field
        entryName: row.label
        Layout.preferredWidth: 135
        Layout.preferredHeight: 32
        from: row.minVolt
        to: row.maxVolt
        decimals: 2
        reasonLine.besideX: width + row.spacing + unit.width + 12
        reasonLine.besideWidth: Math.max(0, row.width - x - reasonLine.besideX)
        onEntered: function (value) {
            text = String(value)
            if (!row.keepFocus)
                focus = false
        }
    }
    Label {
        id: unit
        text: "Вольт"
        verticalAlignment: Text.AlignVCenter
    }
    Item {
        Layout.fillWidth: true
    }
}
