import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "../Components"

// A one-line caption; as the first item of a group it collapses the group and counts its items.
DUIItem {
    id: control

    property bool readOnly: false
    readonly property var duiGroup: {
        const record = control.properties ? control.props.group : null
        if (!record || record.controller !== true)
            return null
        let ancestor = control.parent
        for (let i = 1; i < 4 && ancestor; ++i)
            ancestor = ancestor.parent
        return ancestor && ancestor.isDuiGroup === true ? ancestor : null
    }
    readonly property int counter: {
        if (!control.duiGroup)
            return 0
        const column = control.duiGroup.collapsedContentDUIItem
        let count = 0
        for (let i = 0; i < column.visibleChildren.length; ++i) {
            const child = column.visibleChildren[i]
            const record = child.properties ? child.properties.group : null
            if (!(record && record.uncounted === true))
                ++count
        }
        return count
    }

    enabled: !control.readOnly

    contentDUIItem: RowLayout {
        spacing: 4

        Label {
            objectName: "caption"
            property bool mayElide: true
            Layout.fillWidth: control.props.compact !== 2
            Layout.alignment: Qt.AlignVCenter
            text: control.props.caption === undefined || control.props.caption === null
                  ? "" : String(control.props.caption)
            color: control.color
            font: control.font
            elide: Text.ElideRight
            wrapMode: Text.NoWrap
            visible: text !== ""
        }

        Control {
            objectName: "counter"
            Layout.alignment: Qt.AlignVCenter
            Layout.minimumWidth: 26
            visible: control.duiGroup !== null
            topInset: 0
            leftInset: 0
            rightInset: 0
            bottomInset: 0
            topPadding: 1
            leftPadding: 2
            rightPadding: 2
            bottomPadding: 1
            background: Rectangle {
                color: "white"
                radius: height / 2
            }
            contentItem: Label {
                text: control.counter
                color: "black"
                font.pointSize: 16
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
        }

        VColorizedIcon {
            objectName: "arrow"
            Layout.alignment: Qt.AlignVCenter
            Layout.preferredWidth: 12
            Layout.preferredHeight: 12
            visible: control.duiGroup !== null
            color: "white"
            source: control.duiGroup && control.duiGroup.collapsed
                    ? "qrc:/vcontrol/resources/SVG/icon__arrow-b_shape.svg"
                    : "qrc:/vcontrol/resources/SVG/icon__arrow-t_shape.svg"
        }

        MouseArea {
            parent: control
            anchors.fill: parent
            enabled: control.duiGroup !== null
            onClicked: control.duiGroup.switchCollpase()
        }
    }
}
