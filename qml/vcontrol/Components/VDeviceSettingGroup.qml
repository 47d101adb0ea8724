import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

Control {
    id: control

    property string text
    default property alias data: column.data

    padding: 16
    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0

    contentItem: ColumnLayout {
        spacing: 16

        RowLayout {
            Layout.fillWidth: true
            visible: control.text !== ""

            Label {
                property bool mayElide: true
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: control.text
                font.pointSize: 18
                color: "white"
                elide: Text.ElideRight
            }
        }

        ColumnLayout {
            id: column
            Layout.fillWidth: true
            spacing: 16
        }
    }

    background: Rectangle {
        color: "transparent"
        radius: 20
        border.width: 1
        border.color: "#444445"
    }
}
