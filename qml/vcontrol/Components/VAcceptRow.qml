import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The foot of an editor sheet: a red cross that leaves it, a white button that sets the value.
RowLayout {
    id: row

    property alias cancelButton: cancel
    property alias acceptButton: accept
    property alias acceptText: accept.text

    signal cancelClicked()
    signal acceptClicked()

    spacing: 16

    VButtonRed {
        id: cancel
        Layout.preferredWidth: 56
        Layout.preferredHeight: 56
        Layout.alignment: Qt.AlignCenter
        padding: 0
        icon.source: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"
        iconAlign: Qt.AlignCenter
        onClicked: row.cancelClicked()
    }

    VButtonWhite {
        id: accept
        Layout.fillWidth: true
        Layout.preferredHeight: 56
        Layout.alignment: Qt.AlignCenter
        padding: 0
        centred: false
        contentText.Layout.alignment: Qt.AlignLeft
        contentText.leftPadding: 24
        onClicked: row.acceptClicked()
    }
}
