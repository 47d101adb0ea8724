import QtQuick
import QtQuick.Controls

// A modal message with standard buttons, inside the window.
Dialog {
    id: box

    property alias text: label.text

    anchors.centerIn: Overlay.overlay
    modal: true
    standardButtons: Dialog.Ok

    Label {
        id: label
        width: Math.min(implicitWidth, box.parent ? box.parent.width * 0.7 : 500)
        wrapMode: Text.WordWrap
        textFormat: Text.StyledText
    }
}
