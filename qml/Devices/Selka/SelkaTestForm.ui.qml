import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "../Common"

Page {
    id: page

    property alias listView: listView
    property alias linkStatus: linkStatus

    title: qsTr("Тест Selka")
    footer: LinkStatus { id: linkStatus; objectName: "linkStatus" }

    ListView {
        id: listView
        objectName: "listView"
        anchors { fill: parent; margins: 20 }
        clip: true
        spacing: 5
        headerPositioning: ListView.OverlayHeader
        header: Rectangle {
            z: 3
            width: listView.width
            height: 40
            color: page.Universal.background
            RowLayout {
                spacing: 20
                Label { Layout.preferredWidth: 100; Layout.preferredHeight: 32; verticalAlignment: Text.AlignVCenter; font.bold: true; text: qsTr("Выход") }
                Label { Layout.preferredHeight: 32; verticalAlignment: Text.AlignVCenter; font.bold: true; text: qsTr("Состояние") }
            }
        }
        delegate: RowLayout {
            id: row
            required property var model
            required property int index
            spacing: 20
            height: 32
            Label { Layout.preferredWidth: 100; verticalAlignment: Text.AlignVCenter; text: row.model.Pubname }
            readonly property int out: row.model.Out
            // Sets the switch from the state word; setting it so writes nothing.
            function showState() {
                outSwitch.checked = page.getState(row.out, row.index)
            }
            onOutChanged: showState()

            Switch {
                id: outSwitch
                objectName: "out" + row.index
                checked: page.getState(row.out, row.index)
                // Only the user's toggle writes.
                onToggled: page.writeOut(row.index, checked)
            }
        }
    }
}
