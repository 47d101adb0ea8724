import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import "numbertext.js" as NumberText

// A spin box whose typed number is taken as it is or refused: typing is never cut short,
// and a text the box cannot take (no whole number, beyond the bounds) leaves the value as
// it was, with the box framed in red, the text as typed, and the reason beside it until the
// text changes or a step is taken. In a layout the box's cell grows by its reason; elsewhere
// the page leaves `reasonLine.room` under the box.
SpinBox {
    id: box

    // Why the last text typed was refused, in the user's language; empty when it was taken.
    readonly property string reason: {
        switch (refusal) {
        case "":
            return ""
        case "comma":
        case "whole":
        case "decimals":
            return NumberText.words("whole")
        }
        return NumberText.words(refusal, Math.min(from, to), Math.max(from, to), 0)
    }
    property string refusal: ""
    readonly property bool refused: refusal !== ""
    // False where the page shows the reason in a place of its own (see EntryReason).
    property alias reasonUnder: why.wanted
    // What a save held back by a refused entry calls the box (see entries.js).
    property string entryName: ""
    // The text refused, shown as typed while the value it left stands.
    property string refusedText: ""
    property int refusedAt: 0
    // The line that shows the reason (EntryReason).
    readonly property alias reasonLine: why

    function judge(text) {
        return NumberText.check(text, Math.min(from, to), Math.max(from, to), 0, Qt.uiLanguage)
    }

    // The value `text` says, or the value kept when it is refused (the text stays shown).
    function take(text) {
        var judged = box.judge(text)
        // What was refused is known before the box says it refuses.
        if (judged.reason !== "") {
            refusedText = text
            refusedAt = value
        }
        refusal = judged.reason
        return judged.reason === "" ? judged.value : value
    }

    // Takes what is typed, as leaving the box does: true when the box holds it.
    function commit() {
        var taken = take(contentItem.text)
        if (refusal !== "")
            return false
        if (taken !== value) {
            value = taken
            valueModified()
        }
        return true
    }

    // Ends the editing as leaving the box does (see entries.js).
    function finish() {
        commit()
    }

    // Shows `number` afresh, whatever was refused before.
    function reset(number) {
        refusal = ""
        value = number
        // The box makes its text anew on a change of locale only: the refused one goes.
        locale = Qt.locale(locale.name === "de_DE" ? "fr_FR" : "de_DE")
        locale = undefined
    }

    editable: true
    focusPolicy: Qt.StrongFocus
    // Every key reaches the text; what it says is judged when editing ends.
    validator: RegularExpressionValidator { regularExpression: /.*/ }
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    // The reason grows the cell downwards: the rest of the row stays where it was when it
    // stands at the top as well.
    Layout.alignment: Qt.AlignTop
    Layout.bottomMargin: why.room
    textFromValue: function (number) {
        return box.refusal !== "" && number === box.refusedAt ? box.refusedText : String(number)
    }
    valueFromText: function (text) {
        return box.take(text)
    }

    // A step is an answer of its own.
    onValueModified: refusal = ""
    onValueChanged: {
        if (value !== refusedAt)
            refusal = ""
    }

    // The box, not its text, is where Tab stops, as for any control: Tab and Shift+Tab
    // typed in the text reach the box's Keys (a list that steps row by row sees them).
    Component.onCompleted: contentItem.activeFocusOnTab = false

    Connections {
        target: box.contentItem
        function onTextEdited() {
            box.refusal = ""
        }
        // The refused text, selected: a correction typed at once takes its place.
        function onActiveFocusChanged() {
            if (box.contentItem.activeFocus && box.refused)
                box.contentItem.selectAll()
        }
    }

    EntryReason {
        id: why
        entry: box
    }

    Rectangle {
        objectName: "refusedFrame"
        anchors.fill: parent
        color: "transparent"
        border.color: "#e81123"
        border.width: 2
        visible: box.refused
    }
}
