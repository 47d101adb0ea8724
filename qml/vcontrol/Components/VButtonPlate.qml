import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A tile: an icon over a bold caption and a smaller hint.
VButton {
    id: control

    property string hint: ""

    color: "#343435"
    clip: true
    padding: 8
    topPadding: 16
    bottomPadding: 12
    highlighter.radius: 10
    highlighter.border.color: control.color

    background: Rectangle {
        color: control.color
        radius: 10
    }

    contentItem: ColumnLayout {
        spacing: 4

        VColorizedIcon {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            source: control.icon.source
            color: "#929292"
        }

        Label {
            Layout.topMargin: 4
            Layout.fillWidth: true
            text: control.text
            font.pointSize: 12
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        // Keeps its line when the hint is empty, so tiles of a row stay even.
        Label {
            Layout.fillWidth: true
            text: control.hint
            font.pointSize: 10
            color: "#929292"
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
