import QtQuick
import QtQuick.Controls

// An IPv4 address field: edits that make the text invalid are refused, and an
// incomplete address is taken back when editing ends.
TextField {
    id: field

    function correctIPAddress() {
        return IPValidator.fixupIP(field.text)
    }

    // Takes back the edits since the text was last a whole address. The field emits no
    // editingFinished for a text its validator does not accept, so this runs on every way
    // editing ends: the focus leaving, Return or Enter, and a page that stores the field
    // while it still has the focus. Text set by a page is no edit and stays as it is.
    function finishEditing() {
        while (!field.acceptableInput && field.canUndo)
            field.undo()
    }

    validator: IPValidator
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    onActiveFocusChanged: {
        if (!field.activeFocus)
            field.finishEditing()
    }
    Keys.onReturnPressed: function (event) {
        field.finishEditing()
        event.accepted = false
    }
    Keys.onEnterPressed: function (event) {
        field.finishEditing()
        event.accepted = false
    }
}
