import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

ColumnLayout {
    id: root

    property string text
    property alias icon: sectionIcon

    Layout.fillWidth: true
    spacing: 16

    VHeaderLine {
        Layout.topMargin: 16
        Layout.fillWidth: true
    }

    RowLayout {
        Layout.fillWidth: true
        Layout.minimumHeight: 40

        Label {
            property bool mayElide: true
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            text: root.text
            font.pointSize: 20
            color: "white"
            elide: Text.ElideRight
        }

        VColorizedIcon {
            id: sectionIcon
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
        }
    }
}
