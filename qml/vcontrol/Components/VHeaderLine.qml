import QtQuick

// The kit's separator: white over its middle, fading out at both ends.
Rectangle {
    height: 1
    antialiasing: true
    radius: width / 2
    opacity: 0.2
    gradient: Gradient {
        orientation: Gradient.Horizontal
        GradientStop { position: 0.0; color: "transparent" }
        GradientStop { position: 0.1; color: "#FFFFFF" }
        GradientStop { position: 0.9; color: "#FFFFFF" }
        GradientStop { position: 1.0; color: "transparent" }
    }
}
