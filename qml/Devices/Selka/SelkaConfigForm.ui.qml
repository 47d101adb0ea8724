import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts

Page {
    id: page

    property alias listView: listView
    property alias saveButton: saveButton
    property alias loadButton: loadButton

    title: qsTr("Конфигурация Selka")

    ColumnLayout {
        anchors.fill: parent

        ListView {
            id: listView
            objectName: "listView"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.margins: 20
            Layout.bottomMargin: 0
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
                    Label { Layout.preferredHeight: 32; verticalAlignment: Text.AlignVCenter; font.bold: true; text: qsTr("Состояние по умолчанию*") }
                }
            }
            delegate: RowLayout {
                id: row
                required property var model
                required property int index
                spacing: 20
                height: 32
                Label { Layout.preferredWidth: 100; verticalAlignment: Text.AlignVCenter; text: row.model.Pubname }
                Switch {
                    objectName: "default" + row.index
                    checked: row.model.Default === 1
                    onToggled: row.model.Default = checked ? 1 : 0
                }
            }
        }

        Label {
            Layout.fillWidth: true
            Layout.margins: 20
            font.pointSize: 10
            wrapMode: Text.WordWrap
            text: "*Состояние по умолчанию определяет состояние выхода при отсутствии опроса контроллера внешним мастером по каналу связи"
        }

        RowLayout {
            Layout.preferredHeight: 32
            Layout.bottomMargin: 10
            spacing: 10
            Item { Layout.fillWidth: true }
            Button { id: saveButton; text: "Сохранить в файл" }
            Button { id: loadButton; text: "Прочитать из файла"; Layout.rightMargin: 36 }
        }
    }
}
