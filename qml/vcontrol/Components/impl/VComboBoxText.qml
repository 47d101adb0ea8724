import QtQuick
import QtQuick.Controls
import QtQuick.Templates as T

// The field of a VComboBox: the chosen entry's text, kept clear of the arrow.
Text {
    id: field

    required property T.ComboBox combo
    property bool mayElide: true

    leftPadding: 16
    rightPadding: field.combo.indicator.width + field.combo.spacing + field.combo.rightPadding
    text: field.combo.displayText
    font: field.combo.font
    color: "white"
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
}
