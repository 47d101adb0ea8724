import QtQuick
import QtQuick.Controls
// Qualified: unqualified, its own Page and the other controls would replace those of
// QtQuick.Controls in this file.
import QtQuick.Controls.Universal as U
import QtQuick.Layouts
import "qrc:/Components"

// A whole number of one variable, within the field's range. What the field shows is what
// the controller gets: once shown, a value read outside the range goes into the variable
// as the field limits it, and a note says what the controller held. A field never shown
// (a section of the other heater) leaves the variable as it was read.
// A column, not a layout: a wrapped caption then keeps the height it shows.
Column {
    id: field

    property string caption
    property string variable
    property alias from: spin.from
    property alias to: spin.to
    property alias value: spin.value
    property alias spinBox: spin
    // The controller's value when the field was built, while it lies outside the range and
    // the user has not set the field.
    property var heldOutside: undefined
    readonly property bool limited: heldOutside !== undefined

    // The value shown goes into the variable.
    function storeShown() {
        var v = DATA.vars[variable]
        if (v && Number(v.value) !== spin.value)
            v.value = spin.value
    }

    Layout.fillWidth: true
    spacing: 4

    onVisibleChanged: {
        if (visible)
            storeShown()
    }

    Label {
        width: field.width
        text: field.caption
        wrapMode: Text.WordWrap
    }
    NumberSpinBox {
        id: spin
        entryName: field.caption
        width: 200
        onValueModified: {
            field.heldOutside = undefined
            var v = DATA.vars[field.variable]
            if (v)
                v.value = value
        }
    }
    // Room for the box's refusal reason, which would cover the note or what follows.
    Item {
        width: 1
        height: Math.max(0, spin.reasonLine.room - field.spacing)
        visible: spin.reasonLine.room > 0
    }
    Label {
        objectName: "limitNote"
        width: field.width
        visible: field.limited
        wrapMode: Text.WordWrap
        // A warning, not an error: the field holds a value it can take.
        color: U.Universal.color(U.Universal.Amber)
        text: field.limited
              ? qsTr("В контроллере было %1, вне пределов от %2 до %3: будет записано %4.")
                .arg(field.heldOutside).arg(spin.from).arg(spin.to).arg(spin.value)
              : ""
    }

    Component.onCompleted: {
        var v = DATA.vars[variable]
        if (!v)
            return
        var held = Number(v.value)
        spin.value = Math.max(spin.from, Math.min(spin.to, held))
        if (held !== spin.value)
            heldOutside = held
        if (visible)
            storeShown()
    }
}
