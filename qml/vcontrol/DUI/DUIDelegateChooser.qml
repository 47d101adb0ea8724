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
        DelegateChoice {
            roleValue: "schedulerItem"
            SchedulerItemLoader { spacing: chooser.spacing }
        }
        DelegateChoice {
            roleValue: "schedulerItemV2"
            SchedulerItemLoader { spacing: chooser.spacing }
        }
        DelegateChoice {
            roleValue: "schedulerFooter"
            DUISchedulerFooter {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
            }
        }
        DelegateChoice {
            roleValue: "schedulerFooterV2"
            DUISchedulerFooter {
                Layout.fillWidth: true
                Layout.minimumHeight: 40
                Layout.bottomMargin: chooser.spacing
            }
        }
    }

    // A schedule card takes its height only while its slot is used. What it shows is followed
    // only while the column is on screen: a page stacked above would otherwise fold every
    // card and lose the scroll position.
    component SchedulerItemLoader: Loader {
        id: slot

        required property var device
        required property var cloudGroup
        required property string type
        required property string subtype
        required property var properties
        required property var permissions
        property int spacing: 0
        property bool shown: false

        function follow() {
            if (slot.visible)
                slot.shown = slot.item !== null && slot.item.visible
        }

        Layout.fillWidth: true
        Layout.preferredHeight: slot.shown && slot.item && slot.item.contentDUIItem ? slot.item.contentDUIItem.height : 0
        Layout.bottomMargin: slot.shown ? 8 + slot.spacing : 0
        opacity: slot.shown ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 100 } }

        onLoaded: slot.follow()
        onVisibleChanged: slot.follow()

        Connections {
            target: slot.item
            function onVisibleChanged() { slot.follow() }
        }

        Component.onCompleted: setSource("DUISchedulerItem.qml", {
            device: slot.device, cloudGroup: slot.cloudGroup,
            type: slot.type, subtype: slot.subtype,
            properties: slot.properties, permissions: slot.permissions
        })
    }
}
