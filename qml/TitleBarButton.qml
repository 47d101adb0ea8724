import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// A square button of the window's own title bar.
Rectangle {
    id: button

    property string iconSource: ""
    property string tooltip: ""
    property bool isCloseButton: false
    readonly property bool darkTheme: button.Universal.theme === Universal.Dark
    property color hoverColor: isCloseButton ? "#e81123" : (darkTheme ? "#505050" : "#e5e5e5")
    property color pressedColor: isCloseButton ? "#f1707a" : (darkTheme ? "#707070" : "#cccccc")

    signal clicked()

    width: 30
    height: 30
    color: area.pressed ? pressedColor : (area.containsMouse ? hoverColor : "transparent")

    Behavior on color {
        ColorAnimation { duration: 150 }
    }

    Image {
        anchors.centerIn: parent
        width: 24
        height: 24
        sourceSize.width: 24
        sourceSize.height: 24
        source: button.iconSource
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: button.clicked()
        // The second click of a double click does nothing more.
        onDoubleClicked: {}
    }

    ToolTip {
        visible: button.tooltip !== "" && area.containsMouse && !area.pressed
        delay: 1000
        text: button.tooltip
    }
}
