import QtQuick
import QtQuick.Controls

// A Modbus device address, 1 to 247. Anything else is refused with its reason, never put
// into range: the page holds back what would use it.
NumberField {
    from: 1
    to: 247
    decimals: 0
    inputMethodHints: Qt.ImhDigitsOnly
}
