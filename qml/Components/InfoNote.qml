import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A note behind a circled small i. Drawn, not typed: not every font has that sign.
RowLayout {
    id: note

    property alias text: label.text

    spacing: 4

    Rectangle {
        Layout.alignment: Qt.AlignTop
        Layout.topMargin: 2
        Layout.preferredWidth: 14
        Layout.preferredHeight: 14
        radius: 7
        color: "transparent"
        border.color: label.color
        border.width: 1
        Label {
            anchors.centerIn: parent
            text: "i"
            font.pixelSize: 10
            font.italic: true
        }
    }
    Label {
        id: label
        Layout.fillWidth: true
        wrapMode: Text.WordWrap
    }
}
