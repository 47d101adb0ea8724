import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

// A row of a navigation list of groups, devices and members; swiped left it offers edit and remove.
SwipeDelegate {
    id: control

    required property bool selected
    required property string type
    required property string uid
    required property string name
    property bool highlight: true
    readonly property real swipeOffset: Math.max(0, (control.swipe.rightItem ? control.swipe.rightItem.width : 0)
                                                    * Math.abs(control.swipe.position))
    readonly property bool plateArrangement: control.height > 74
    property alias typeIcon: typeIconItem
    property alias typeIconInfo: typeInfo
    property alias statusIcon: statusIconItem
    property alias title: titleLabel
    property alias preview: previewLoader

    signal actionEdit()
    signal actionRemove()

    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    horizontalPadding: 0
    verticalPadding: 0
    topPadding: 2
    bottomPadding: 2
    leftPadding: 8
    rightPadding: 8
    clip: true
    swipe.enabled: !control.checkable

    background: Item {}

    contentItem: RowLayout {
        spacing: 8

        VCheckBox {
            objectName: "checkBox"
            z: -1
            Layout.alignment: Qt.AlignVCenter
            visible: control.checkable
            checked: control.checked
            onIndicatorClicked: control.clicked()
        }

        Control {
            id: plate
            objectName: "plate"
            Layout.fillWidth: true
            Layout.fillHeight: true
            topInset: 0
            leftInset: 0
            rightInset: 0
            bottomInset: 0
            topPadding: 12
            leftPadding: 8
            rightPadding: 0
            bottomPadding: 12
            opacity: control.highlight ? 1 : 0.4
            Behavior on opacity { NumberAnimation {} }

            background: Rectangle {
                objectName: "plateBackground"
                radius: 10
                color: "white"
                opacity: control.checked ? 0.1 : 0.05
            }

            contentItem: GridLayout {
                id: grid
                columns: 4
                rows: 3
                rowSpacing: 8
                columnSpacing: 8
                state: control.plateArrangement ? "plate" : ""

                VColorizedIcon {
                    id: typeIconItem

                    property alias animation: activity

                    Layout.row: 0
                    Layout.column: 0
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    Layout.leftMargin: 4
                    Layout.rightMargin: 4
                    source: control.type === "group" ? "qrc:/vcontrol/resources/SVG/icon__folder_shape.svg"
                          : control.type === "member" ? "qrc:/vcontrol/resources/SVG/icon__user_shape.svg"
                          : "qrc:/vcontrol/resources/SVG/icon__flash_shape.svg"

                    // A blue band sweeping up through the icon's shape while something runs.
                    Rectangle {
                        id: bar
                        parent: typeIconItem.foreground
                        width: parent.width
                        height: 0
                        y: parent.height
                        antialiasing: true
                        gradient: Gradient {
                            GradientStop { position: 0.0; color: "transparent" }
                            GradientStop { position: 0.25; color: "#0066FF" }
                            GradientStop { position: 0.75; color: "#0066FF" }
                            GradientStop { position: 1.0; color: "transparent" }
                        }
                    }

                    SequentialAnimation {
                        id: activity
                        loops: Animation.Infinite
                        running: false
                        onRunningChanged: {
                            bar.height = running ? 8 : 0
                            typeIconItem.background.opacity = running ? 0.5 : 1
                        }
                        NumberAnimation {
                            target: bar
                            property: "y"
                            from: typeIconItem.height
                            to: 8 - typeIconItem.height
                            duration: 1000
                            easing.type: Easing.InOutCubic
                        }
                    }
                }

                Label {
                    id: titleLabel
                    property bool mayElide: true

                    property real leftMarginMinimum: 20
                    property real leftMarginPick: 60
                    readonly property real leftMargin: control.swipeOffset <= leftMarginPick
                                                       ? leftMarginMinimum
                                                       : control.swipeOffset - (leftMarginPick - leftMarginMinimum)

                    Layout.row: 0
                    Layout.column: 1
                    Layout.fillWidth: true
                    Layout.leftMargin: titleLabel.leftMargin
                    text: control.name
                    font.pointSize: 14
                    color: "white"
                    elide: Text.ElideRight
                }

                VColorizedIcon {
                    id: statusIconItem

                    property int level: -1
                    property var levels: [
                        { source: "qrc:/vcontrol/resources/SVG/icon__error_shape.svg", color: "#FF4256" },
                        { source: "qrc:/vcontrol/resources/SVG/icon__alert_shape.svg", color: "#FFBD00" },
                        { source: "qrc:/vcontrol/resources/SVG/icon__warning_shape.svg", color: "#0066FF" }
                    ]
                    readonly property var entry: statusIconItem.levels[statusIconItem.level]
                    property alias animation: pulse

                    Layout.row: 0
                    Layout.column: 2
                    Layout.preferredWidth: 16
                    Layout.preferredHeight: 16
                    source: entry ? entry.source : ""
                    color: entry ? entry.color : "transparent"
                    visible: !control.swipe.complete
                    onLevelChanged: pulse.restart()

                    SequentialAnimation {
                        id: pulse
                        NumberAnimation { target: statusIconItem; property: "scale"; from: 1.0; to: 1.2; duration: 50; easing.type: Easing.InOutCubic }
                        NumberAnimation { target: statusIconItem; property: "opacity"; from: 1.0; to: 0.5; duration: 100; easing.type: Easing.InOutCubic }
                        NumberAnimation { target: statusIconItem; property: "opacity"; from: 0.5; to: 1; duration: 100; easing.type: Easing.InOutCubic }
                        NumberAnimation { target: statusIconItem; property: "scale"; from: 1.2; to: 1; duration: 50; easing.type: Easing.InOutCubic }
                    }
                }

                VButtonDots {
                    id: dots
                    objectName: "dots"
                    Layout.row: 0
                    Layout.column: 3
                    Layout.rowSpan: 3
                    Layout.alignment: Qt.AlignTop
                    Layout.fillHeight: true
                    position: control.swipe.position
                    visible: control.swipe.enabled
                    onClicked: {
                        if (control.swipe.complete)
                            control.swipe.close()
                        else
                            control.swipe.open(SwipeDelegate.Right)
                    }
                }

                Label {
                    id: typeInfo
                    Layout.row: 1
                    Layout.column: 0
                    Layout.alignment: Qt.AlignCenter
                    Layout.preferredWidth: 24
                    font.pointSize: 12
                    color: "#929292"
                    horizontalAlignment: Text.AlignHCenter
                }

                Loader {
                    id: previewLoader
                    Layout.row: 1
                    Layout.column: 1
                    Layout.columnSpan: 2
                    Layout.fillWidth: true
                    Layout.rightMargin: 8
                    Layout.leftMargin: titleLabel.leftMargin
                }

                Rectangle {
                    id: filler
                    Layout.row: 2
                    Layout.column: 0
                    Layout.columnSpan: 3
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    color: "transparent"
                }

                states: State {
                    name: "plate"
                    PropertyChanges { target: grid; rows: 4 }
                    PropertyChanges {
                        target: typeInfo
                        Layout.row: 0
                        Layout.column: 1
                        Layout.alignment: Qt.AlignLeft | Qt.AlignVCenter
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignLeft
                    }
                    PropertyChanges {
                        target: titleLabel
                        Layout.row: 1
                        Layout.column: 0
                        Layout.columnSpan: 3
                        leftMarginMinimum: 4
                        leftMarginPick: 12
                    }
                    PropertyChanges { target: previewLoader; Layout.row: 2; Layout.column: 0; Layout.columnSpan: 3 }
                    PropertyChanges { target: filler; Layout.row: 3 }
                    PropertyChanges { target: dots; Layout.rowSpan: 4 }
                }
            }
        }
    }

    swipe.right: GridLayout {
        anchors.left: control.background.right
        anchors.verticalCenter: parent.verticalCenter
        rowSpacing: 4
        columnSpacing: 0
        columns: control.plateArrangement ? 1 : 2

        VButtonWhite {
            objectName: "editButton"
            Layout.alignment: Qt.AlignCenter
            Layout.rightMargin: 8
            icon.source: "qrc:/vcontrol/resources/SVG/icon__edit_shape.svg"
            iconAlign: Qt.AlignCenter
            SwipeDelegate.onClicked: {
                control.actionEdit()
                control.swipe.close()
            }
        }

        VButtonRed {
            objectName: "removeButton"
            Layout.alignment: Qt.AlignCenter
            Layout.rightMargin: 8
            icon.source: "qrc:/vcontrol/resources/SVG/icon__bin_shape.svg"
            iconAlign: Qt.AlignCenter
            SwipeDelegate.onClicked: {
                control.actionRemove()
                control.swipe.close()
            }
        }
    }
}
