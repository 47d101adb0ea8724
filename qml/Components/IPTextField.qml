import QtQuick
import QtQuick.Controls

// An IPv4 address field: edits that make the text invalid are refused, and an
// incomplete address is taken back when editing ends.
TextField {
    id: field

    function correctIPAddress() {
        return IPValidator.fixupIP(field.text)
    }

    validator: IPValidator
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    onEditingFinished: {
        if (!field.acceptableInput)
            field.undo()
    }
}
