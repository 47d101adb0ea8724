import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "impl"

// A choice from a list; the popup is a sheet over a blurred copy of `backgroundEffect.sourceItem`.
ComboBox {
    id: control

    property var caption: ""
    property alias backgroundEffect: effectSource
    property string acceptText: qsTr("Установить")

    contentItem: Text {
        property bool mayElide: true
        leftPadding: 16
        rightPadding: control.indicator.width + control.spacing + control.rightPadding
        text: control.displayText
        font: control.font
        color: "white"
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: VColorizedIcon {
        x: control.width - width - control.rightPadding
        y: (control.height - height) / 2
        width: 20
        height: 20
        source: "qrc:/vcontrol/resources/SVG/icon__arrow-b_shape.svg"
        color: "#929292"
    }

    background: Rectangle {
        implicitWidth: 140
        implicitHeight: 40
        height: control.height
        color: "transparent"
        border.color: "#929292"
        border.width: control.visualFocus ? 2 : 1
        radius: 10
    }

    delegate: VCheckBox {
        id: row

        required property var model
        required property int index
        readonly property bool highlighted: control.highlightedIndex === row.index

        width: ListView.view ? ListView.view.width : 0
        height: 56
        padding: 8
        spacing: 16
        font: control.font
        text: control.textRole ? row.model[control.textRole] : ""
        checked: row.highlighted
        indicatorPadding: 10
        indicator.width: 40
        indicator.height: 40

        contentItem: Label {
            text: row.text
            font: row.font
            visible: row.text !== ""
            color: row.enabled && row.checked ? "white" : "#929292"
            wrapMode: Text.Wrap
            verticalAlignment: Text.AlignVCenter
            horizontalAlignment: Text.AlignLeft
            leftPadding: row.indicator.width + row.spacing
        }

        background: Rectangle {
            color: "white"
            opacity: row.highlighted ? 0.1 : 0
            Behavior on opacity { NumberAnimation { duration: 150 } }
        }

        // The box chooses as the row does, so the owner hears of it through activated().
        onIndicatorClicked: row.clicked()
    }

    popup: Popup {
        parent: Overlay.overlay
        padding: 8

        contentItem: ColumnLayout {
            spacing: 0

            Label {
                objectName: "popupTitle"
                Layout.fillWidth: true
                Layout.topMargin: 32
                text: control.caption === null || control.caption === undefined ? "" : control.caption
                font.pointSize: control.font.pointSize + 2
                font.bold: true
                color: "white"
                wrapMode: Text.Wrap
            }

            ListView {
                id: list
                objectName: "popupList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.topMargin: 16
                Layout.bottomMargin: 16
                clip: true
                // No rows exist while the box is closed.
                model: control.popup.visible ? control.delegateModel : null
                currentIndex: control.highlightedIndex
                onCurrentIndexChanged: Qt.callLater(function() {
                    if (list.count > 0 && list.currentIndex >= 0)
                        list.positionViewAtIndex(list.currentIndex, ListView.Center)
                })
                ScrollIndicator.vertical: ScrollIndicator {}
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                spacing: 16

                VButtonRed {
                    objectName: "closeButton"
                    Layout.preferredWidth: 56
                    Layout.preferredHeight: 56
                    Layout.alignment: Qt.AlignCenter
                    padding: 0
                    icon.source: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"
                    iconAlign: Qt.AlignCenter
                    onClicked: control.popup.close()
                }

                VButtonWhite {
                    objectName: "acceptButton"
                    Layout.fillWidth: true
                    Layout.preferredHeight: 56
                    Layout.alignment: Qt.AlignCenter
                    padding: 0
                    centred: false
                    text: control.acceptText
                    contentText.Layout.alignment: Qt.AlignLeft
                    contentText.leftPadding: 24
                    onClicked: control.popup.close()
                }
            }
        }

        background: Item {
            ShaderEffectSource {
                id: effectSource
                anchors.fill: parent
                visible: false
                hideSource: control.popup.visible
                sourceItem: null
            }

            VBlur {
                anchors.fill: parent
                source: effectSource
            }
        }
    }
}
