import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts
import "qrc:/Components"

Page {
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
        }

        Image {
            id: picture
            Layout.fillWidth: true
            Layout.preferredHeight: 250
            fillMode: Image.PreserveAspectFit
        }

        ListView {
            id: listView
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 6
            ScrollBar.vertical: ScrollBar {
                active: listView.contentHeight > listView.height
            }
            footerPositioning: ListView.OverlayFooter
            footer: Rectangle {
                z: 2
                width: listView.width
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
