import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// A whole number of one variable. Building it stores nothing: a value read from the
// controller outside the range stays as it is until the user changes the field.
// A column, not a layout: a wrapped caption then keeps the height it shows.
Column {
    id: field

    property string caption
    property string variable
    property alias from: spin.from
    property alias to: spin.to
    property alias value: spin.value
    property alias spinBox: spin

    Layout.fillWidth: true
    spacing: 4

    Label {
        width: field.width
        text: field.caption
        wrapMode: Text.WordWrap
    }
    NumberSpinBox {
        id: spin
        width: 200
        onValueModified: {
            var v = DATA.vars[field.variable]
            if (v)
                v.value = value
        }
    }

    Component.onCompleted: {
        var v = DATA.vars[variable]
        if (v)
            spin.value = Math.max(spin.from, Math.min(spin.to, Number(v.value)))
    }
}
