import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts

// The kit's base button: a caption and an optional icon whose place follows `iconAlign`.
Button {
    id: control

    property color color: "#929292"
    property var iconAlign: control.icon.source.toString().length === 0 ? undefined : Qt.AlignRight
    property bool centred: true
    readonly property alias contentText: caption
    readonly property alias contentIcon: iconItem
    readonly property alias backgroundRectangle: plate
    readonly property alias highlighter: frame

    spacing: 8
    font.pointSize: 12
    icon.width: 12
    icon.height: 12
    icon.color: control.color
    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    padding: 8
    topPadding: control.padding
    leftPadding: control.padding
    rightPadding: control.padding
    bottomPadding: control.padding

    background: Rectangle {
        id: plate
        color: "white"
        antialiasing: true
        radius: control.checkable ? 10 : 0
        opacity: control.checkable ? (control.checked ? 1 : 0.05) : 0
    }

    contentItem: GridLayout {
        id: grid
        rowSpacing: 0
        columnSpacing: 0
        state: control.iconAlign === undefined ? "noIcon"
             : control.iconAlign === Qt.AlignRight ? "rightIcon"
             : control.iconAlign === Qt.AlignLeft ? "leftIcon"
             : control.iconAlign === Qt.AlignCenter ? "centerIcon"
             : control.iconAlign === Qt.AlignTop ? "topIcon"
             : control.iconAlign === Qt.AlignBottom ? "bottomIcon" : ""

        Item {
            objectName: "leadingFiller"
            Layout.fillWidth: control.centred
            Layout.fillHeight: control.centred
        }

        Label {
            id: caption
            padding: 0
            Layout.alignment: Qt.AlignCenter
            text: control.text
            font: control.font
            color: control.color
            wrapMode: Text.NoWrap
            elide: Text.ElideNone
        }

        Item {
            id: gap
            objectName: "gap"
            Layout.preferredWidth: control.spacing
            Layout.preferredHeight: control.spacing
        }

        VColorizedIcon {
            id: iconItem
            Layout.alignment: Qt.AlignCenter
            Layout.preferredWidth: control.icon.width
            Layout.preferredHeight: control.icon.height
            source: control.icon.source
            color: control.icon.color
        }

        Item {
            objectName: "trailingFiller"
            Layout.fillWidth: control.centred
            Layout.fillHeight: control.centred
        }

        states: [
            State {
                name: "noIcon"
                PropertyChanges { target: control; spacing: 0 }
                PropertyChanges { target: iconItem; visible: false }
            },
            State {
                name: "rightIcon"
                PropertyChanges { target: grid; columns: 5; layoutDirection: Qt.LeftToRight }
            },
            State {
                name: "leftIcon"
                PropertyChanges { target: grid; columns: 5; layoutDirection: Qt.RightToLeft }
            },
            State {
                name: "centerIcon"
                PropertyChanges { target: grid; columns: 5 }
                PropertyChanges { target: control; spacing: 0 }
                PropertyChanges { target: caption; visible: false }
            },
            State {
                name: "topIcon"
                PropertyChanges { target: grid; columns: 1 }
                PropertyChanges { target: iconItem; Layout.row: 1 }
                PropertyChanges { target: caption; Layout.row: 3 }
            },
            State {
                name: "bottomIcon"
                PropertyChanges { target: grid; columns: 1 }
            }
        ]
    }

    // The focus frame; only hosts that steer by focus (a TV remote) show it.
    Rectangle {
        id: frame
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        radius: plate ? plate.radius : 0
        border.color: Qt.colorEqual(control.color, "#929292") || control.checkable ? "#0066FF" : control.color
        visible: control.activeFocus && typeof app !== "undefined" && app.style !== undefined
                 && app.style.highlightCurrentFocus === true
    }
}
