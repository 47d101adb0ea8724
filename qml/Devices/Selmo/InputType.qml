import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// The type box of one universal input, captioned on its left.
ComboBoxEx {
    property string caption

    Layout.fillWidth: true
    Layout.leftMargin: 45
    textRole: "name"

    Label {
        anchors { right: parent.left; rightMargin: 5; verticalCenter: parent.verticalCenter }
        text: parent.caption
    }
}
