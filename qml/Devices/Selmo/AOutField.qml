import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// An analog output's voltage: 0 to 10 V, two decimals, a point as the separator.
// The number validator would round "3.456" to "3.46" on Return and commit it; the
// pattern leaves such text uncommitted, and `value` is NaN outside the range.
TextField {
    readonly property real value: {
        var v = parseFloat(text)
        return isFinite(v) && v >= 0 && v <= 10 ? v : NaN
    }

    Layout.preferredWidth: 100
    Layout.preferredHeight: 32
    Layout.fillWidth: false
    Layout.fillHeight: false
    selectByMouse: true
    text: "0"
    validator: RegularExpressionValidator { regularExpression: /\d{1,2}(\.\d{0,2})?/ }
}
