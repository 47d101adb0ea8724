import QtQuick
import QtTest
import "qrc:/vcontrol/Components"
import "../../common"

// What only a GL window shows: the masks and the filled plates.
Item {
    width: 400
    height: 300

    AppHost { id: app }

    Rectangle {
        id: stage
        width: 400
        height: 300
        color: "black"

        VColorizedIcon {
            id: tinted
            x: 10; y: 10
            width: 40; height: 40
            source: "qrc:/vcontrol/resources/SVG/icon__plus_shape.svg"
            color: "#FF4256"
        }
        VColorizedIcon {
            id: plain
            x: 60; y: 10
            width: 40; height: 40
            source: "qrc:/vcontrol/resources/SVG/icon__plus_shape.svg"
        }
        VButtonRed {
            id: red
            x: 10; y: 60
            width: 120; height: 56
            text: "Удалить"
            enabled: false
        }
        VBusyIndicator {
            id: busy
            x: 150; y: 10
            width: 120; height: 120
        }
    }

    TestCase {
        name: "Pixels"
        when: windowShown

        function test_tintedIcon() {
            // A window at rest draws no frame of its own: ask for one.
            stage.Window.window.update()
            waitForRendering(stage)
            var image = grabImage(tinted)
            // The plus's centre is opaque; a corner is clear.
            verify(Qt.colorEqual(image.pixel(20, 20), "#FF4256"), "centre " + image.pixel(20, 20))
            // Outside the shape the fill leaves the stage as it was.
            verify(Qt.colorEqual(image.pixel(1, 1), "black"), "corner " + image.pixel(1, 1))
            // An icon without a colour is white.
            verify(Qt.colorEqual(grabImage(plain).pixel(20, 20), "white"))
        }

        function test_disabledRedIsGrey() {
            stage.Window.window.update()
            waitForRendering(stage)
            var pixel = grabImage(red).pixel(4, 28)
            verify(Qt.colorEqual(pixel, "#929292"), "plate " + pixel)
        }

        function test_busyRingCentreIsClear() {
            stage.Window.window.update()
            waitForRendering(stage)
            var image = grabImage(stage)
            // Through the hole the black stage shows; on the ring the gradient does.
            verify(Qt.colorEqual(image.pixel(210, 70), "black"), "centre " + image.pixel(210, 70))
            var ring = image.pixel(210, 25)
            verify(ring.b > 0.5, "ring " + ring)
        }
    }
}
