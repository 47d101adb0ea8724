import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One output row: its name, then what the page puts beside it. The row grows under a
// field's refusal reason; the name keeps to the top, beside the field.
RowLayout {
    property string caption

    spacing: 20

    Label {
        Layout.preferredWidth: 100
        Layout.preferredHeight: 32
        Layout.alignment: Qt.AlignTop
        verticalAlignment: Text.AlignVCenter
        text: parent.caption
    }
}
