import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "impl"

// The signed-in user: a round picture with a crown and, when there is room, a card.
VButton {
    id: control

    readonly property var cloud: typeof app !== "undefined" ? app.cloud : undefined
    readonly property var avatar: control.cloud ? control.cloud.avatar : undefined
    readonly property var profile: control.cloud ? control.cloud.profile : undefined
    readonly property bool compact: column.width <= 96

    padding: 10
    leftPadding: 0

    Image {
        id: picture
        width: 60
        height: 60
        source: control.avatar !== undefined && control.avatar !== null
                && control.avatar.asByteArray !== undefined && control.avatar.asByteArray !== null
                ? control.avatar.asByteArray : "qrc:/vcontrol/resources/SVG/logo_user.svg"
        mipmap: true
        smooth: true
        sourceSize: Qt.size(60, 60)
        fillMode: Image.PreserveAspectCrop
        visible: false
    }

    Item {
        id: roundMask
        width: 60
        height: 60
        visible: false

        Rectangle {
            width: 60
            height: 60
            radius: 30
            color: "black"
        }
    }

    contentItem: ColumnLayout {
        id: column
        spacing: 0

        VMask {
            objectName: "avatar"
            z: 1
            Layout.preferredWidth: 60
            Layout.preferredHeight: 60
            Layout.leftMargin: control.compact ? 10 : 16
            source: picture
            maskSource: roundMask

            Rectangle {
                z: 2
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 24
                height: 24
                radius: 12

                VColorizedIcon {
                    objectName: "crown"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    source: "qrc:/vcontrol/resources/SVG/icon__crown_shape.svg"
                    color: control.profile && control.profile.subscription
                           && control.profile.subscription.id !== undefined
                           && control.profile.subscription.id !== 0 ? "#FFBD00" : "black"
                }
            }
        }

        Control {
            id: userDetail
            objectName: "userDetail"
            Layout.fillWidth: true
            Layout.topMargin: -30
            padding: 16
            visible: !control.compact

            background: Rectangle {
                color: "#343435"
                radius: 10
            }

            contentItem: ColumnLayout {
                spacing: 8

                Label {
                    objectName: "userName"
                    Layout.topMargin: 16
                    Layout.fillWidth: true
                    text: control.profile && control.profile.name ? control.profile.name : ""
                    font.pointSize: 16
                    font.bold: true
                    color: "white"
                    wrapMode: Text.Wrap
                }

                Label {
                    property real registred: (control.profile && control.profile.created ? control.profile.created : 0) * 1000

                    objectName: "registration"
                    Layout.fillWidth: true
                    Layout.bottomMargin: 16
                    visible: registred > 0
                    text: qsTr("зарегистрирован %1").arg(new Date(registred).toLocaleDateString(Qt.locale(), Locale.ShortFormat))
                    font.pointSize: 12
                    color: "#929292"
                    wrapMode: Text.Wrap
                }
            }
        }
    }
}
