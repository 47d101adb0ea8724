import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// One discrete output row: its name, then what the page puts beside it.
RowLayout {
    property string caption

    Layout.preferredHeight: 32
    spacing: 20

    Label {
        Layout.preferredWidth: 100
        Layout.preferredHeight: 32
        verticalAlignment: Text.AlignVCenter
        text: parent.caption
    }
}
