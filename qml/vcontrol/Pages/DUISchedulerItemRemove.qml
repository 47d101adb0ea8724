import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvix
import Brantel
import "../Components"
import "../DUI"

// Asks before a schedule entry is freed.
Page {
    id: page

    required property var schedulerItem

    objectName: "DUISchedulerItemRemove"

    StackView.onActivated: app.menu.setChecked("navigation")

    background: null

    header: VHeader {
        title.text: qsTr("Удалить")
    }

    ScrollView {
        id: scrollView
        anchors.fill: parent
        contentWidth: scrollView.width

        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            spacing: 0

            // Short texts in a column of full-width children are placed wrong without it.
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: app.style.height - (page.header ? page.header.height : 0)
                Layout.maximumWidth: app.style.outer
                Layout.alignment: Qt.AlignHCenter
                spacing: 0

                Label {
                    objectName: "question"
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    wrapMode: Text.Wrap
                    font.pointSize: 14
                    color: "#929292"
                    text: qsTr("Вы действительно хотите удалить элемент расписания?")
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 24
                }

                VButtonRed {
                    objectName: "removeConfirm"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    text: qsTr("Удалить")
                    onClicked: {
                        page.schedulerItem.remove()
                        app.stack.pop()
                    }
                }

                VButton {
                    objectName: "removeCancel"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    text: qsTr("Отмена")
                    icon.source: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"
                    onClicked: app.stack.pop()
                }
            }
        }
    }
}
