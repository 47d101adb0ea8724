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
        case "empty":
            return qsTr("Введите число")
        case "comma":
        case "whole":
        case "decimals":
            return qsTr("Нужно целое число")
        case "nan":
            return qsTr("Это не число")
        case "range":
            return qsTr("Допустимо от %1 до %2").arg(Math.min(from, to)).arg(Math.max(from, to))
        }
        return ""
    }
    property string refusal: ""
    readonly property bool refused: refusal !== ""

    // Takes what is typed, as leaving the box does: true when the box holds it.
    function commit() {
        var judged = NumberText.check(contentItem.text, Math.min(from, to), Math.max(from, to), 0)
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
        var judged = NumberText.check(text, Math.min(from, to), Math.max(from, to), 0)
        box.refusal = judged.reason
        if (judged.reason !== "") {
            reasonShown.restart()
            return box.value
        }
        return judged.value
    }

    ToolTip.text: reason
    ToolTip.visible: refused && visible && (activeFocus || hovered || reasonShown.running)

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
