import QtQuick
import QtTest
import "qrc:/vcontrol/Components"
import "qrc:/vcontrol/Components/impl"
import "../../common"

// What only a window that draws shows: the masks, the blur and the filled plates. The GL
// renderer draws them with shaders, the software renderer paints them: each run checks one.
Item {
    width: 400
    height: 500

    AppHost { id: app }

    Rectangle {
        id: stage
        width: 400
        height: 500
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

        // A square that moves in one step from the open stage to under an opaque plate.
        Rectangle {
            id: mover
            x: 280; y: 60
            width: 20; height: 20
            color: "red"
        }
        Rectangle {
            id: plate
            x: 340; y: 60
            width: 50; height: 50
            color: "#202020"
        }

        // White above, black below, seen through the blur behind a sheet.
        Item {
            id: blurred
            x: 10; y: 140
            width: 380; height: 350

            Item {
                id: split
                anchors.fill: parent
                visible: false

                Rectangle {
                    width: parent.width
                    height: parent.height / 2
                    color: "white"
                }
            }

            ShaderEffectSource {
                id: splitLayer
                anchors.fill: parent
                sourceItem: split
                visible: false
            }

            VBlur {
                anchors.fill: parent
                source: splitLayer
            }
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

        // A new colour repaints the icon.
        function test_tintFollowsColour() {
            tinted.color = "#0066FF"
            stage.Window.window.update()
            waitForRendering(stage)
            verify(Qt.colorEqual(grabImage(tinted).pixel(20, 20), "#0066FF"), "centre " + grabImage(tinted).pixel(20, 20))
            tinted.color = "#FF4256"
        }

        // The blur spreads the edge between white and black, the right way up, and the sheet's
        // shade halves what shows.
        function test_blurSpreadsAndDarkens() {
            stage.Window.window.update()
            waitForRendering(stage)
            var image = grabImage(blurred)
            var top = image.pixel(190, 10).r
            var edge = image.pixel(190, 175).r
            var nearEdge = image.pixel(190, 165).r
            var bottom = image.pixel(190, 340).r
            verify(top > 0.4 && top < 0.6, "top " + top)
            verify(bottom < 0.1, "bottom " + bottom)
            verify(edge > 0.15 && edge < 0.35, "edge " + edge)
            verify(nearEdge < top - 0.05, "10 px above the edge " + nearEdge + ", top " + top)
        }

        // Nothing of it stays behind where it was: the window shows what its items show.
        function test_movedUnderOpaqueLeavesNoTrace() {
            stage.Window.window.update()
            waitForRendering(stage)
            verify(Qt.colorEqual(grabImage(stage).pixel(290, 70), "red"))
            mover.x = 350
            waitForRendering(stage)
            var image = grabImage(stage)
            verify(Qt.colorEqual(image.pixel(290, 70), "black"), "where it was " + image.pixel(290, 70))
            verify(Qt.colorEqual(image.pixel(360, 70), "#202020"), "under the plate " + image.pixel(360, 70))
            mover.x = 280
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
