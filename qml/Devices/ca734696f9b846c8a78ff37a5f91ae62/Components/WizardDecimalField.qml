import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// A number with one decimal. Building it limits the variable to the range, so the
// controller never gets back a value the regulator cannot take.
// A column, not a layout: a wrapped caption then keeps the height it shows.
Column {
    id: field

    property string caption
    property string variable
    property real from: 0
    property real to: 99
    property real value: 0
    property alias input: input

    function store(number) {
        var v = DATA.vars[variable]
        if (v)
            v.value = number
        value = number
    }

    Layout.fillWidth: true
    spacing: 4

    Label {
        width: field.width
        text: field.caption
        wrapMode: Text.WordWrap
    }
    NumberField {
        id: input
        entryName: field.caption
        width: 200
        from: field.from
        to: field.to
        decimals: 1
        onEntered: function (number) {
            field.store(number)
            // What was typed ("7") shows with its decimal ("7.0").
            text = field.value.toFixed(1)
        }
    }
    // Room for the field's refusal reason, which would cover what follows.
    Item {
        width: 1
        height: Math.max(0, input.reasonLine.room - field.spacing)
        visible: input.reasonLine.room > 0
    }

    Component.onCompleted: {
        var v = DATA.vars[variable]
        var number = v ? Number(v.value) : value
        if (isNaN(number))
            number = from
        number = Math.max(from, Math.min(to, number))
        store(number)
        input.text = number.toFixed(1)
    }
}
