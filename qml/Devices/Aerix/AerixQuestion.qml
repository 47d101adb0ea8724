import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// A question with one action and a way out; the action waits while a request is out.
AerixSheet {
    id: question

    property string heading: ""
    property string text: ""
    property string actionText: ""
    property bool actionEnabled: true
    property bool busy: false

    signal action()

    contentItem: ColumnLayout {
        spacing: 10
        Label {
            Layout.fillWidth: true
            text: question.heading
            font.bold: true
            font.pointSize: 14
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            Layout.fillWidth: true
            text: question.text
            textFormat: Text.RichText
            wrapMode: Text.WordWrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Button {
                objectName: "action"
                text: question.actionText
                enabled: question.actionEnabled && !question.busy
                onClicked: question.action()
            }
            Button {
                objectName: "cancel"
                text: "Отмена"
                onClicked: question.close()
            }
        }
    }
}
