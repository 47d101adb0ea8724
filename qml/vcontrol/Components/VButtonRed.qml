import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

VButtonBig {
    id: control

    color: "white"
    backgroundRectangle.radius: 10
    backgroundRectangle.opacity: 1
    backgroundRectangle.color: control.enabled ? "#FF002A" : "#929292"
}
