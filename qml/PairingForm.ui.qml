import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal
import QtQuick.Layouts

Page {
    property alias showPasswordBtn: showPasswordBtn
    property alias passwordField: passwordField
    property alias password: passwordField.text

    title: qsTr("Сопряжение")

    ScrollView {
        id: scroll
        anchors.fill: parent
        anchors.margins: 20
        anchors.bottomMargin: 0
        ScrollBar.vertical.policy: ScrollBar.AlwaysOff
        ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
        contentWidth: availableWidth
        contentHeight: column.implicitHeight

        ColumnLayout {
            id: column
            width: scroll.availableWidth
            spacing: 10

            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Для сопряжения введите мастер пароль контроллера и нажмите Далее>>>. Для отображения пароля на индикаторе контроллера нажмите кнопку `Показать пароль`")
            }
            Rectangle {
                objectName: "separator"
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                opacity: 0.7
                // The theme's text colour: the palette's stays black on the dark theme.
                color: Universal.foreground
            }
            Label { text: qsTr("Мастер-пароль:") }
            TextField {
                id: passwordField
                objectName: "passwordField"
                Layout.fillWidth: true
                Layout.preferredHeight: 33
                placeholderText: qsTr("пароль")
                inputMethodHints: Qt.ImhDigitsOnly
                echoMode: TextInput.PasswordEchoOnEdit
            }
            Button {
                id: showPasswordBtn
                objectName: "showPasswordBtn"
                Layout.preferredHeight: 32
                text: qsTr("Отобразить пароль на устройстве")
            }
        }
    }
}
