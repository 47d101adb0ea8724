import QtQuick
import QtQuick.Window
import Quorvel 1.0
import "qrc:/vcontrol/Components"

// Saves a picture of a coloured icon, drawn by whichever renderer start-up chose, to the path
// after "--shot", prints "renderer <api> painted <bool>" and exits. <api> is the window's
// GraphicsInfo.api: 1 the software renderer, 3 OpenGL.
Window {
    id: window

    property bool shot: false

    function activatWindow() {
    }

    function save() {
        window.contentItem.grabToImage(function (result) {
            const args = Qt.application.arguments
            result.saveToFile(args[args.indexOf("--shot") + 1])
            console.info("renderer " + window.contentItem.GraphicsInfo.api + " painted " + QuickRenderer.painted)
            Qt.exit(0)
        })
    }

    width: 100
    height: 60
    visible: true
    color: "black"

    onFrameSwapped: {
        if (!shot) {
            shot = true
            Qt.callLater(save)
        }
    }

    Rectangle {
        anchors.fill: parent
        color: "black"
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
