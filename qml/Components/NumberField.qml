import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "numbertext.js" as NumberText

// A number the user types. Typing is never cut short or changed; when editing ends, a text
// the field cannot take (no number, a fraction where a whole number is asked, more digits
// after the point than kept, a number beyond the bounds) is refused: the field is framed
// in red, its reason stands under it until the text changes, and nothing is given on.
// Every number the field takes comes out through `entered`. In a layout the field's cell
// grows by its reason; elsewhere the page leaves `reasonLine.room` under the field.
TextField {
    id: field

    property real from: -Infinity
    property real to: Infinity
    // At most this many digits after the point; 0 asks for a whole number, -1 for any.
    property int decimals: -1
    // What a save held back by a refused entry calls the field (see entries.js).
    property string entryName: ""
    readonly property var judged: NumberText.check(text, from, to, decimals, Qt.uiLanguage)
    // The number the text says, or NaN while the field cannot take it.
    readonly property real value: judged.value
    readonly property bool acceptable: judged.reason === ""
    // Why the field cannot take its text, in the user's language; empty when it can.
    readonly property string reason: NumberText.words(judged.reason, from, to, decimals)
    // Editing ended on a text the field cannot take, and the user has not typed since.
    property bool refused: false
    // The text has changed since the field last gave its number on: leaving the field once
    // more (after Return, say) gives it on no second time, where Return always does.
    property bool fresh: true
    // The line that shows the reason (EntryReason).
    readonly property alias reasonLine: why

    signal entered(real value)

    // Shows a value the page holds (one read from a device, say) as a text typed and left
    // would be judged: one the field cannot take is marked with its reason, so that a save
    // names it; nothing is given on.
    function show(shown) {
        text = shown
        refused = judged.reason !== ""
    }

    // Ends the editing as leaving the field does: the text is taken or refused.
    function finish() {
        if (judged.reason !== "") {
            refused = true
            return
        }
        refused = false
        if (!fresh)
            return
        entered(value)
        // After the page's handlers, which may have tidied the text.
        fresh = false
    }

    selectByMouse: true
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    // The reason grows the cell downwards: the rest of the row stays where it was when it
    // stands at the top as well.
    Layout.alignment: Qt.AlignTop
    Layout.bottomMargin: why.room

    onTextEdited: refused = false
    onTextChanged: {
        fresh = true
        if (judged.reason === "")
            refused = false
    }
    onEditingFinished: finish()
    // The refused text, selected: a correction typed at once takes its place.
    onActiveFocusChanged: {
        if (activeFocus && refused)
            selectAll()
    }
    Keys.onReturnPressed: function (event) {
        fresh = true
        event.accepted = false
    }
    Keys.onEnterPressed: function (event) {
        fresh = true
        event.accepted = false
    }

    EntryReason {
        id: why
        entry: field
    }

    Rectangle {
        objectName: "refusedFrame"
        anchors.fill: parent
        color: "transparent"
        border.color: "#e81123"
        border.width: 2
        visible: field.refused
    }
}
