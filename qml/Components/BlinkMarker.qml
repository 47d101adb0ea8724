import QtQuick
import QtQuick.Controls

// A status marker that blinks from white to red for as long as it says something and is
// shown: on a page that another covers it rests.
Label {
    id: marker

    property bool blinking: text !== ""
    readonly property bool animating: colorRun.running

    color: "white"

    SequentialAnimation on color {
        id: colorRun
        running: marker.blinking && marker.visible
        loops: Animation.Infinite
        onRunningChanged: if (!running) marker.color = "white"
        ColorAnimation { from: "white"; to: "red"; duration: 1000 }
        ColorAnimation { from: "white"; to: "red"; duration: 1000 }
        ColorAnimation { from: "white"; to: "red"; duration: 1000 }
        ColorAnimation { from: "white"; to: "red"; duration: 500 }
        ColorAnimation { from: "white"; to: "red"; duration: 500 }
        ColorAnimation { from: "white"; to: "red"; duration: 500 }
    }
}
