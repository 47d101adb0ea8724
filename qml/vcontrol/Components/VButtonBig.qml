import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic

VButton {
    color: "white"
    icon.width: 20
    icon.height: 20
    font.pointSize: 16
    font.bold: true
    spacing: 16
    padding: 16
}
