import QtQuick
import QtQuick.Window
import Quorvel 1.0
import "qrc:/vcontrol/Components"

// Saves a picture of a coloured icon, drawn by whichever renderer start-up chose, on the
// ground named after "--ground" (black without it), to the path after "--shot", prints
// "renderer <api> painted <bool> effects <bool>" and exits. <api> is the window's
// GraphicsInfo.api: 1 the software renderer, 3 OpenGL.
Window {
    id: window

    property bool shot: false
    readonly property string ground: {
        const args = Qt.application.arguments
        const at = args.indexOf("--ground")
        return at >= 0 ? args[at + 1] : "black"
    }

    function activatWindow() {
    }

    function save() {
        window.contentItem.grabToImage(function (result) {
            const args = Qt.application.arguments
            result.saveToFile(args[args.indexOf("--shot") + 1])
            console.info("renderer " + window.contentItem.GraphicsInfo.api + " painted " + QuickRenderer.painted
                         + " effects " + QuickRenderer.effectsPainted)
            Qt.exit(0)
        })
    }

    width: 100
    height: 60
    visible: true
    color: ground

    onFrameSwapped: {
        if (!shot) {
            shot = true
            Qt.callLater(save)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: window.ground
    }

    VColorizedIcon {
        x: 10
        y: 10
        width: 40
        height: 40
        source: "qrc:/vcontrol/resources/SVG/icon__plus_shape.svg"
        color: "#FF4256"
    }
}
