import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// The caption of a wizard page, under the drawing.
Label {
    Layout.fillWidth: true
    Layout.topMargin: 8
    horizontalAlignment: Text.AlignHCenter
    wrapMode: Text.WordWrap
    font.pixelSize: 20
    font.bold: true
}
