import QtQuick
import QtQuick.Controls
import "numbertext.js" as NumberText

// A spin box whose typed number is taken as it is or refused: typing is never cut short,
// and a text the box cannot take (no whole number, beyond the bounds) leaves the value as
// it was, with the box framed in red and the reason beside it.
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
    // False where the page shows the reason itself, so that no tip covers what is beside it.
    property bool reasonAsTip: true

    function judge(text) {
        return NumberText.check(text, Math.min(from, to), Math.max(from, to), 0, Qt.uiLanguage)
    }

    // Takes what is typed, as leaving the box does: true when the box holds it. A text
    // refused when the box was left (by a click on the editor's OK, say) has given way to
    // the value kept: that value is no answer to what was typed, and is not taken either.
    function commit() {
        if (refusal !== "" && contentItem.text === textFromValue(value)) {
            reasonShown.restart()
            return false
        }
        var judged = box.judge(contentItem.text)
        refusal = judged.reason
        if (judged.reason !== "") {
            reasonShown.restart()
            return false
        }
        if (judged.value !== value) {
            value = judged.value
            valueModified()
        }
        return true
    }

    editable: true
    // Every key reaches the text; what it says is judged when editing ends.
    validator: RegularExpressionValidator { regularExpression: /.*/ }
    inputMethodHints: Qt.ImhFormattedNumbersOnly
    textFromValue: function (value) { return String(value) }
    valueFromText: function (text) {
        var judged = box.judge(text)
        box.refusal = judged.reason
        if (judged.reason !== "") {
            reasonShown.restart()
            return box.value
        }
        return judged.value
    }

    ToolTip.text: reason
    ToolTip.visible: reasonAsTip && refused && visible && (activeFocus || hovered || reasonShown.running)

    // A step is an answer of its own.
    onValueModified: refusal = ""

    Connections {
        target: box.contentItem
        function onTextEdited() {
            box.refusal = ""
        }
    }

    // The reason stays a while after the box is left, so that it is seen.
    Timer {
        id: reasonShown
        interval: 4000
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
