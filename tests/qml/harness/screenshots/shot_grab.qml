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

    // A window of its own, as the program's main window is: frameless, shown at once.
    Component {
        id: ownWindow
        Window {
            width: 800
            height: 600
            visible: true
            flags: Qt.FramelessWindowHint | Qt.Window
            color: "#ffffff"
            Rectangle { width: 40; height: 30; color: "#0000ff" }
        }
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

        // A window reads a new size at once, and its content takes it only when the display
        // has answered: a picture taken in between is of the old size under the new name.
        function test_picture_after_resize() {
            var window = createTemporaryObject(ownWindow, root)
            PICTURES.waitForSize(window, 800, 600)
            window.width = 1920
            window.height = 1080
            PICTURES.take(window.contentItem, "grab_resized_1920")
            compare(window.contentItem.width, 1920)
            compare(window.contentItem.height, 1080)
        }

        function test_wait_for_size() {
            var window = createTemporaryObject(ownWindow, root)
            window.width = 1000
            window.height = 700
            verify(PICTURES.waitForSize(window, 1000, 700))
            compare(window.contentItem.width, 1000)
            compare(window.contentItem.height, 700)
        }

        // A size the window does not get fails the wait in its time, saying what it has.
        function test_wait_for_size_not_taken() {
            var window = createTemporaryObject(ownWindow, root)
            PICTURES.waitForSize(window, 800, 600)
            var message = ""
            try {
                PICTURES.waitForSize(window, 640, 480, 300)
            } catch (e) {
                message = String(e.message)
            }
            compare(message, "the window was asked for 640x480 and is 800x600, its content 800x600, after 300 ms")
        }

        // Waiting for a frame is safe only where frames are announced on the GUI thread.
        function test_frames_on_gui_thread() {
            verify(PICTURES.framesOnGuiThread(root))
        }
    }
}
