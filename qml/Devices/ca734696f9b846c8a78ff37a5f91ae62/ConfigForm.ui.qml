import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "qrc:/Components"
import "Components"

EntryPage {
    id: form

    property alias comboBoxSchema: comboBoxSchema
    property alias schema: comboBoxSchema
    property alias picture: picture
    property alias listView: listView
    property alias defaultButton: defaultButton

    title: qsTr("Выбор технологической схемы")

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 20
            font.bold: true
            text: "Выбор технологической схемы"
        }

        ComboBoxEx {
            id: comboBoxSchema
            Layout.fillWidth: true
            textRole: "text"
            // A scheme's name is long: it wraps, in the field and in the list, rather than being cut.
            contentItem: Label {
                leftPadding: 12
                topPadding: 5
                bottomPadding: 7
                text: comboBoxSchema.displayText
                font: comboBoxSchema.font
                wrapMode: Text.WordWrap
                verticalAlignment: Text.AlignVCenter
            }
            delegate: ItemDelegate {
                required property int index
                required property var model
                width: ListView.view.width
                highlighted: comboBoxSchema.highlightedIndex === index
                contentItem: Label {
                    text: model.text
                    font: comboBoxSchema.font
                    wrapMode: Text.WordWrap
                }
            }
        }

        Image {
            id: picture
            Layout.fillWidth: true
            // 250 high, less in a short window, where the table needs the room.
            Layout.preferredHeight: Math.min(250, form.height / 3)
            fillMode: Image.PreserveAspectFit
        }

        // The default button lies over the bottom of the table.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            ListView {
                id: listView

                // The field with the focus is brought into sight above the button's bar.
                property real coveredBottom: footer.height

                anchors.fill: parent
                clip: true
                spacing: 6
                // Rows stay built however far the list scrolls: an entry a row refuses lives
                // in that row, and a save held back for it must find it and show it again.
                cacheBuffer: 100000
                bottomMargin: footer.height
                ScrollBar.vertical: ScrollBar {
                    active: listView.contentHeight > listView.height
                }
            }

            Rectangle {
                id: footer
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: defaultButton.implicitHeight + 12
                color: Universal.background

                Button {
                    id: defaultButton
                    anchors.centerIn: parent
                    text: "Установить значения по умолчанию"
                }
            }
        }
    }
}
