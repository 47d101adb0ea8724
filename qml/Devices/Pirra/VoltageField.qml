import QtQuick
import QtQuick.Controls

// A measured voltage: 9 to 11 V, two decimals, a point as the separator.
TextField {
    width: 135
    height: 32
    text: "10"
    selectByMouse: true
    validator: DoubleValidator {
        locale: "C"
        decimals: 2
        bottom: 9
        top: 11
        notation: DoubleValidator.StandardNotation
    }
    onEditingFinished: {
        var v = parseFloat(text)
        if (isFinite(v))
            text = String(v)
        focus = false
    }
}
