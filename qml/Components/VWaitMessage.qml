import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A busy indicator beside a centred message, across the full width.
Item {
    id: root

    property alias message: label.text
    property alias indicator: busy.visible

    RowLayout {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter

        Item { Layout.fillWidth: true }
        BusyRing {
            id: busy
            objectName: "busy"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
        }
        Label {
            id: label
            Layout.maximumWidth: Math.max(0, root.width - 2 * busy.Layout.preferredWidth)
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { Layout.fillWidth: true }
    }
}
