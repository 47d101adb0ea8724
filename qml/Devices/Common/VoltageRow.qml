import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One output of a measurement page: its name, the measured voltage and the unit.
RowLayout {
    id: row

    property alias label: name.text
    property alias text: field.text
    property alias field: field
    property real minVolt: 9
    property real maxVolt: 11
    // TestCal keeps the focus after a number is tidied.
    property bool keepFocus: false

    spacing: 6

    Label {
        id: name
        Layout.preferredWidth: 72
        verticalAlignment: Text.AlignVCenter
    }
    TextField {
        id: field
        Layout.preferredWidth: 135
        Layout.preferredHeight: 32
        selectByMouse: true
        validator: DoubleValidator {
            locale: "C"
            decimals: 2
            bottom: row.minVolt
            top: row.maxVolt
            notation: DoubleValidator.StandardNotation
        }
        onEditingFinished: {
            var v = parseFloat(text)
            if (isFinite(v))
                text = String(v)
            if (!row.keepFocus)
                focus = false
        }
    }
    Label {
        text: "Вольт"
        verticalAlignment: Text.AlignVCenter
    }
}
