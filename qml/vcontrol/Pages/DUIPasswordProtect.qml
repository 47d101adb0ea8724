import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../Components"

// Asks for a link's password and follows the link when it matches.
Page {
    id: page

    required property var link
    readonly property bool isPasswordPage: true

    // Compared as text: a number in the description matches its decimal text, and nothing
    // typed, a blank or "00" matches no password but the same text.
    function check() {
        if (passwordField.text === String(page.link.password)) {
            page.link.redirect()
        } else {
            app.toast.show(qsTr("Неверный пароль"))
            app.stack.pop()
        }
    }

    objectName: "DUIPasswordProtect"
    background: null

    StackView.onActivated: {
        app.menu.setChecked("navigation")
        passwordField.forceActiveFocus()
    }

    header: VHeader {
        id: header
        title.text: qsTr("Защищено паролем")
    }

    ScrollView {
        id: scroll
        anchors.fill: parent
        contentWidth: availableWidth

        ColumnLayout {
            x: 16
            width: scroll.availableWidth - 32
            spacing: 0

            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
            }

            ColumnLayout {
                Layout.fillWidth: true
                Layout.minimumHeight: app.style.height - header.height
                Layout.maximumWidth: app.style.outer > 0 ? app.style.outer : Number.POSITIVE_INFINITY
                Layout.alignment: Qt.AlignHCenter
                spacing: 0

                Label {
                    Layout.topMargin: 24
                    Layout.fillWidth: true
                    text: qsTr("Переход по ссылке защищен паролем.")
                    wrapMode: Text.Wrap
                    font.pointSize: 14
                    color: "#929292"
                }

                VField {
                    id: passwordField
                    objectName: "passwordField"
                    Layout.topMargin: 54
                    Layout.fillWidth: true
                    text: ""
                    placeholderText: qsTr("Пароль")
                    echoMode: TextInput.Password
                    passwordMaskDelay: 250
                    passwordCharacter: "•"
                    rightPadding: 48
                    inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                    icon.source: "qrc:/vcontrol/resources/SVG/icon__lock_shape.svg"
                    focus: true
                    // Enter goes only where the Go button would.
                    onAccepted: {
                        if (redirectButton.enabled)
                            redirectButton.clicked()
                    }

                    VButtonBig {
                        objectName: "showPassword"
                        // Typing goes on in the field after a look.
                        focusPolicy: Qt.NoFocus
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        color: passwordField.placeholderTextColor
                        iconAlign: Qt.AlignCenter
                        backgroundRectangle.radius: 10
                        icon.source: passwordField.echoMode === TextInput.Password
                                     ? "qrc:/vcontrol/resources/SVG/icon__seen-not_shape.svg"
                                     : "qrc:/vcontrol/resources/SVG/icon__seen_shape.svg"
                        onClicked: passwordField.echoMode = passwordField.echoMode === TextInput.Password
                                   ? TextInput.Normal : TextInput.Password
                    }
                }

                Item {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.minimumHeight: 24
                }

                VButtonBlue {
                    id: redirectButton
                    objectName: "redirect"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    text: qsTr("Перейти")
                    enabled: passwordField.text !== ""
                    onClicked: page.check()
                }

                VButton {
                    objectName: "cancel"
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
