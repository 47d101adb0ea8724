import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A column heading of the input tables.
Label {
    Layout.preferredHeight: 32
    Layout.alignment: Qt.AlignTop
    horizontalAlignment: Text.AlignLeft
    verticalAlignment: Text.AlignVCenter
    font.bold: true
}
