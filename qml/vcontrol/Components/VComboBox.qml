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

    contentItem: VComboBoxText {
        combo: control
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

    delegate: VComboBoxRow {
        combo: control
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
                onCurrentIndexChanged: {
                    // Held here, not named by its id: the id is null once the box is gone.
                    const view = list
                    Qt.callLater(function() {
                        if (view.count > 0 && view.currentIndex >= 0)
                            view.positionViewAtIndex(view.currentIndex, ListView.Center)
                    })
                }
                ScrollIndicator.vertical: ScrollIndicator {}
            }

            VAcceptRow {
                Layout.fillWidth: true
                Layout.bottomMargin: 16
                cancelButton.objectName: "closeButton"
                acceptButton.objectName: "acceptButton"
                acceptText: control.acceptText
                onCancelClicked: control.popup.close()
                onAcceptClicked: control.popup.close()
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
