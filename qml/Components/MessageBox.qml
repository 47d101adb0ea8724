import QtQuick
import QtQuick.Controls

// A modal message with standard buttons, inside the window.
Dialog {
    id: box

    property alias text: label.text
    // Shown below the text, where the user can select and copy it (an address, a path).
    property alias copyText: copyField.text
    // How long a press beside the box leaves it open after it opens: the second click of
    // the double click that opened it must not close it again.
    property int settleInterval: Qt.styleHints.mouseDoubleClickInterval

    anchors.centerIn: Overlay.overlay
    modal: true
    standardButtons: Dialog.Ok
    closePolicy: settling.running ? Popup.CloseOnEscape : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onAboutToShow: {
        if (settleInterval > 0)
            settling.restart()
    }

    Column {
        spacing: 8

        Label {
            id: label
            width: Math.min(implicitWidth, box.parent ? box.parent.width * 0.7 : 500)
            wrapMode: Text.WordWrap
            textFormat: Text.StyledText
        }

        TextField {
            id: copyField
            objectName: "copyText"
            width: Math.max(label.width, Math.min(implicitWidth, box.parent ? box.parent.width * 0.7 : 500))
            visible: text !== ""
            readOnly: true
            selectByMouse: true
        }
    }

    Timer {
        id: settling
        interval: box.settleInterval
    }
}
