import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Universal

// A block's heading: centred bold text in the accent colour over a rule.
Column {
    property alias text: label.text

    spacing: 4
    Label {
        id: label
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        font.bold: true
        font.pointSize: 14
        color: window.Universal.accent
        elide: Text.ElideRight
    }
    Rectangle {
        width: parent.width
        height: 1
        color: window.Universal.foreground
        opacity: 0.4
    }
}
