import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

VButtonBig {
    id: control

    color: "white"
    backgroundRectangle.radius: 10
    backgroundRectangle.opacity: 1
    backgroundRectangle.gradient: Gradient {
        GradientStop { position: 0.0; color: control.enabled ? "#0066FF" : "#929292" }
        GradientStop { position: 1.0; color: control.enabled ? "#B500FF" : "#929292" }
    }
}
