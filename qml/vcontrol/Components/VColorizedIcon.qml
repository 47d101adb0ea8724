import QtQuick
import "impl"

// A one-colour icon: only the alpha of `source` counts, the fill gives the colour.
Item {
    id: root

    property alias source: maskImage.source
    property alias color: fill.color
    readonly property alias background: fill
    readonly property alias foreground: foregroundItem

    Item {
        id: foregroundItem
        anchors.fill: parent
        visible: false

        Rectangle {
            id: fill
            anchors.fill: parent
        }
    }

    Image {
        id: maskImage
        width: root.width
        height: root.height
        sourceSize: Qt.size(root.width * 4, root.height * 4)
        smooth: true
        mipmap: true
        visible: false
    }

    VMask {
        anchors.fill: foregroundItem
        source: foregroundItem
        maskSource: maskImage
        // Drawn plainly, the icon keeps its shape.
        plainShowsMask: true
        visible: maskImage.status === Image.Ready && root.width > 0 && root.height > 0
    }
}
