import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "qrc:/Components"

// An analog output's voltage: 0 to 10 V, two decimals, a point as the separator. What is
// beyond that ("3.456", "12") is refused with its reason, never rounded or cut.
NumberField {
    Layout.preferredWidth: 100
    Layout.preferredHeight: 32
    Layout.fillWidth: false
    Layout.fillHeight: false
    from: 0
    to: 10
    decimals: 2
    text: "0"
}
