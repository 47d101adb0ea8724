import QtQuick
import QtTest

// A screenshot run has a window on a GL display and a folder to save into.
// TestCase itself is invisible: what is grabbed stands beside it.
Item {
    width: 100
    height: 100

    Rectangle {
        id: box
        width: 40; height: 30
        color: "#ff0000"
    }

    TestCase {
        name: "Grab"
        when: windowShown

        function test_grab() {
            verify(screenshotDir.length > 0)
            var image = grabImage(box)
            compare(image.pixel(20, 15), Qt.rgba(1, 0, 0, 1))
            image.save(screenshotDir + "/grab.png")
        }
    }
}
