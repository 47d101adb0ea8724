import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

Control {
    id: control

    property int alignment: Qt.AlignVCenter | Qt.AlignHCenter
    property alias leftButton: left
    property alias leftContainer: leftSlot
    property alias title: titleLabel
    property alias subTitle: subTitleLabel
    property alias bottomLine: line
    property alias rightButton: right
    property alias rightContainer: rightSlot

    readonly property bool deep: typeof app !== "undefined" && app.stack.depth > 1
    readonly property bool modalMenu: typeof app !== "undefined" && app.menu !== undefined && app.menu.modal === true

    height: 70
    padding: 0

    contentItem: RowLayout {
        spacing: 4

        // The slots keep their buttons' size while hidden, so the title stays centred.
        Item {
            id: leftSlot
            Layout.preferredWidth: left.width
            Layout.preferredHeight: left.height

            VButtonBig {
                id: left
                anchors.centerIn: parent
                iconAlign: Qt.AlignCenter
                visible: control.modalMenu || control.deep
                icon.source: control.deep ? "qrc:/vcontrol/resources/SVG/icon__arrow-l_shape.svg"
                                          : "qrc:/vcontrol/resources/SVG/icon__burger_shape.svg"
                onClicked: {
                    if (app.stack.depth > 1)
                        app.stack.pop()
                    else
                        app.menu.open()
                }
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: control.alignment
            spacing: 4

            Label {
                id: titleLabel
                property bool mayElide: true
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                visible: text !== ""
                font.bold: true
                font.pointSize: subTitleLabel.text !== "" ? 18 : 20
                color: "white"
            }

            Label {
                id: subTitleLabel
                property bool mayElide: true
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                visible: text !== ""
                font.pointSize: 12
                color: "#929292"
            }
        }

        Item {
            id: rightSlot
            Layout.preferredWidth: right.width
            Layout.preferredHeight: right.height

            VButtonBig {
                id: right
                anchors.centerIn: parent
                iconAlign: Qt.AlignCenter
                visible: icon.source.toString() !== ""
            }
        }
    }

    background: Item {
        VHeaderLine {
            id: line
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
        }
    }
}
