import QtQuick
import QtTest

// A screenshot run has a window on a GL display and a folder to save into.
// TestCase itself is invisible: what is grabbed stands beside it.
Item {
    id: root
    width: 100
    height: 100

    Rectangle {
        id: box
        width: 40; height: 30
        color: "#ff0000"
    }

    Rectangle {
        id: blank
        x: 50; y: 50
        width: 40; height: 30
        color: "#00ff00"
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

        // A picture of one colour fails its run, and says so.
        function test_blank_picture_fails() {
            // A window at rest draws no frame of its own: ask for one.
            root.Window.window.update()
            waitForRendering(root)
            PICTURES.take(root, "grab_whole")
            var message = ""
            try {
                PICTURES.take(blank, "grab_blank")
            } catch (e) {
                message = e.message
            }
            verify(message.indexOf("grab_blank") >= 0 && message.indexOf("blank") >= 0, message)
        }

        // Waiting for a frame is safe only where frames are announced on the GUI thread.
        function test_frames_on_gui_thread() {
            verify(PICTURES.framesOnGuiThread(root))
        }
    }
}
