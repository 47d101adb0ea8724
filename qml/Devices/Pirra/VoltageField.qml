import QtQuick
import QtQuick.Controls
import "qrc:/Components"

// A measured voltage: 9 to 11 V, two decimals, a point as the separator. Anything else is
// refused with its reason and stays for the user to correct.
NumberField {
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
