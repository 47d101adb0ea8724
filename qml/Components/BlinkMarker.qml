import QtQuick
import QtQuick.Controls

// A status marker that blinks from white to red for as long as it says something.
Label {
    id: marker

    property bool blinking: text !== ""

    color: "white"

    SequentialAnimation on color {
        running: marker.blinking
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
