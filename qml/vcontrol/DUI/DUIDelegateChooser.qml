import QtQuick
import QtQuick.Layouts
import Qt.labs.qmlmodels

// One element per record of `model`, chosen by the record's "subtype". Placed in a ColumnLayout.
Repeater {
    id: chooser

    property int spacing: 0

    delegate: DelegateChooser {
        role: "subtype"

        DelegateChoice {
            roleValue: "title"
            DUITitle {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
                font.pointSize: 16
                font.bold: true
            }
        }
        DelegateChoice {
            roleValue: "multilinetext"
            DUIMultilinetext {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
                font.pointSize: 16
            }
        }
        DelegateChoice {
            roleValue: "field"
            DUIField {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
                font.pointSize: 16
            }
        }
        DelegateChoice {
            roleValue: "check"
            DUICheck {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
                font.pointSize: 16
            }
        }
        DelegateChoice {
            roleValue: "image"
            DUIImage {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
                Layout.preferredHeight: fillMode === "TileVertically" || fillMode === "Tile"
                                        ? maximumHeight : Math.min(paintedHeight, maximumHeight)
            }
        }
        DelegateChoice {
            roleValue: "link"
            DUILink {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
                font.pointSize: 16
            }
        }
        DelegateChoice {
            roleValue: "task"
            DUITask {
                Layout.fillWidth: true
                Layout.minimumHeight: 0
                Layout.bottomMargin: 0
            }
        }
        DelegateChoice {
            roleValue: "group"
            Loader {
                id: groupLoader

                required property var device
                required property var cloudGroup
                required property string type
                required property string subtype
                required property var properties
                required property var permissions

                Layout.fillWidth: true
                Layout.preferredHeight: item && item.visible && item.contentDUIItem ? item.contentDUIItem.height : 0
                Layout.bottomMargin: chooser.spacing

                Component.onCompleted: setSource("DUIGroup.qml", {
                    device: groupLoader.device, cloudGroup: groupLoader.cloudGroup,
                    type: groupLoader.type, subtype: groupLoader.subtype,
                    properties: groupLoader.properties, permissions: groupLoader.permissions
                })
            }
        }
    }
}
