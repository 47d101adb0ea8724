import QtQuick
import QtQuick.Controls

// A Modbus device address, 1 to 247; anything else is put back into range at once.
TextField {
    id: field

    selectByMouse: true
    inputMethodHints: Qt.ImhDigitsOnly
    validator: RegularExpressionValidator { regularExpression: /[0-9]*/ }
    onTextChanged: {
        var value = /^[0-9]+$/.test(field.text) ? parseInt(field.text, 10) : 0
        if (value < 1)
            field.text = "1"
        else if (value > 247)
            field.text = "247"
    }
}
