import QtQuick
import QtQuick.Controls
import "qrc:/Components"

// A measured voltage: 9 to 11 V, two decimals, a point as the separator. Anything else is
// refused and stays for the user to correct, with its reason right of the field and the unit
// after it, where the page is free.
NumberField {
    reasonLine.besideX: 209
    reasonLine.besideWidth: parent ? Math.max(0, parent.width - x - 209 - 20) : 0
    width: 135
    height: 32
    text: "10"
    from: 9
    to: 11
    decimals: 2
    onEntered: function (value) {
        text = String(value)
        focus = false
    }
}
