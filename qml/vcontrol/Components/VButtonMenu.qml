import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "impl"

// A menu entry: icon and caption when wide, the icon alone in a faint circle when narrow.
Button {
    id: control

    readonly property alias backgroundRectangle: bar
    readonly property alias highlighter: frame
    readonly property bool wide: control.width > 96

    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    padding: 10
    topPadding: control.padding
    leftPadding: control.padding
    rightPadding: control.padding
    bottomPadding: control.padding

    background: VLeftRoundedRect {
        id: bar
        radius: 10
        antialiasing: true
        color: "#343435"
        opacity: control.checked ? 1 : 0.1
    }

    contentItem: RowLayout {
        Control {
            id: holder
            objectName: "iconHolder"
            Layout.preferredWidth: control.wide ? 40 : 60
            Layout.preferredHeight: control.wide ? 40 : 60
            padding: 10

            contentItem: Item {
                VColorizedIcon {
                    anchors.fill: parent
                    source: control.icon.source
                    color: "white"
                }
            }

            background: Rectangle {
                color: "white"
                radius: holder.height / 2
                visible: !control.wide
                opacity: control.checked ? 0.1 : 0.05
            }
        }

        Label {
            objectName: "caption"
            Layout.fillWidth: true
            padding: 0
            text: control.text
            wrapMode: Text.Wrap
            font.pointSize: 14
            color: "white"
            visible: control.wide
        }
    }

    Rectangle {
        id: frame
        anchors.fill: parent
        color: "transparent"
        border.width: 2
        border.color: "#0066FF"
        radius: 0
        visible: control.activeFocus && typeof app !== "undefined" && app.style !== undefined
                 && app.style.highlightCurrentFocus === true
    }
}
