import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

VButtonBig {
    id: control

    color: control.enabled ? "black" : "white"
    backgroundRectangle.radius: 10
    backgroundRectangle.opacity: 1
    backgroundRectangle.color: control.enabled ? "white" : "#929292"
    highlighter.border.color: "black"
}
