import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../Components"
import "qrc:/Components/numbertext.js" as NumberText

// The typed-value editor of a field.
Control {
    id: editor

    required property var field
    // Why the text last offered was not written, in the user's language; empty when it was.
    property string refusal: ""

    // The starting text: the value as the field shows it, which reads back as it is.
    function startingText() {
        return editor.field.displayValue === null ? "" : String(editor.field.displayValue)
    }

    // { value, reason }: the stored form to write for `value` (typed text, or undefined for
    // the middle of the limits), or why there is none. Text is taken only when it reads whole,
    // with the user's decimal separator or a point; the limits bound it; what the variable
    // cannot hold is refused, since it would reach the device as another number.
    function judge(value) {
        const f = editor.field
        const refuse = function(reason) { return { "value": Number.NaN, "reason": reason } }
        let number
        if (value === undefined) {
            number = ((f.max === null ? 0 : Number(f.max)) + (f.min === null ? 0 : Number(f.min))) / 2
        } else {
            const read = NumberText.read(value, Qt.uiLanguage)
            if (read.reason !== "")
                return refuse(NumberText.words(read.reason))
            number = read.value
        }
        if (!isFinite(number))
            return refuse(NumberText.words("nan"))
        let result
        switch (f.format) {
        case "float":
            result = Number(number.toFixed(f.precision === null ? 0 : f.precision))
            break
        case "decimal": {
            // The shown digits scaled to the stored form: 21.55 with two digits and one
            // decimal stores 215.5, without the noise of the binary product.
            const digits = f.precision === null ? 0 : Number(f.precision)
            const decimals = f.decimals === null ? 0 : Number(f.decimals)
            result = Number(number.toFixed(digits)) * Math.pow(10, decimals)
            result = Number(result.toFixed(Math.max(0, digits - decimals)))
            break
        }
        case "int":
        case null:
        case undefined: {
            // The decimal digits are read in the field's radix; a fraction is cut off. A digit
            // the radix does not have makes no number, rather than the digits before it.
            const base = f.base === null ? 10 : Number(f.base)
            const whole = Math.trunc(number)
            const digits = String(whole)
            if (base === 10)
                result = whole
            else if (/^-?\d+$/.test(digits) && digits.replace("-", "").split("").every(function(d) { return Number(d) < base }))
                result = Number.parseInt(digits, base)
            else
                result = Number.NaN
            break
        }
        default:
            console.warn("field editor: no conversion for the format", f.format)
            return refuse(NumberText.words("nan"))
        }
        if (isNaN(result))
            return refuse(NumberText.words("nan"))
        if (f.min !== null)
            result = Math.max(result, Number(f.min))
        if (f.max !== null)
            result = Math.min(result, Number(f.max))
        const target = f.device && f.variableName !== "" ? f.device.hmiVariable(f.variableName) : null
        const why = target ? target.refusalOf(result) : ""
        if (why === "")
            return { "value": result, "reason": "" }
        // Beyond what the variable holds: the bounds in the units the field shows.
        const held = target.holdRange()
        const lo = Number(held.min)
        const hi = Number(held.max)
        if (result < lo || result > hi) {
            const scale = f.format === "decimal" && f.decimals !== null ? Math.pow(10, Number(f.decimals)) : 1
            return refuse(NumberText.words("range", lo / scale, hi / scale))
        }
        return refuse(why)
    }

    // True when a value was written.
    function setValue(value) {
        const judged = editor.judge(value)
        if (judged.reason !== "") {
            console.warn("field editor:", editor.field.variableName, judged.reason)
            return false
        }
        return editor.field.writeValue(judged.value)
    }

    // The accept button: a value that cannot be written keeps the page open with the reason
    // under the field; nothing is written.
    function accept() {
        const judged = editor.judge(newValueField.text)
        editor.refusal = judged.reason
        if (judged.reason !== "") {
            newValueField.forceActiveFocus()
            return
        }
        editor.field.writeValue(judged.value)
        app.stack.pop()
    }

    topInset: 0
    leftInset: 0
    rightInset: 0
    bottomInset: 0
    topPadding: 0
    bottomPadding: 0
    leftPadding: 16
    rightPadding: 16
    background: null

    Connections {
        target: editor.field
        function onBeforeEditorOpen() {
            editor.refusal = ""
            newValueField.text = editor.startingText()
            newValueField.forceActiveFocus()
            newValueField.selectAll()
        }
    }

    contentItem: ColumnLayout {
        spacing: 0

        Item { Layout.fillHeight: true }

        Label {
            Layout.topMargin: 32
            Layout.fillWidth: true
            text: editor.field.caption === null || editor.field.caption === undefined ? "" : String(editor.field.caption)
            font.pointSize: 16
            font.bold: true
            color: "white"
            wrapMode: Text.Wrap
        }

        VField {
            id: newValueField
            objectName: "newValueField"
            Layout.topMargin: 16
            Layout.fillWidth: true
            focus: true
            placeholderText: qsTr("Новое значение")
            inputMethodHints: Qt.ImhFormattedNumbersOnly | Qt.ImhPreferNumbers
            onAccepted: buttons.acceptButton.clicked()
            onTextEdited: editor.refusal = ""
        }

        Label {
            objectName: "refusal"
            Layout.topMargin: 8
            Layout.fillWidth: true
            visible: text !== ""
            text: editor.refusal
            font.pointSize: 14
            color: "#FF5C75"
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "minimum"
            Layout.topMargin: 16
            Layout.fillWidth: true
            visible: editor.field.min !== null
            text: qsTr("Минимальное значение: %1").arg(editor.field.min)
            font.pointSize: 14
            color: "white"
            wrapMode: Text.Wrap
        }

        Label {
            objectName: "maximum"
            Layout.topMargin: 16
            Layout.fillWidth: true
            visible: editor.field.max !== null
            text: qsTr("Максимальное значение: %1").arg(editor.field.max)
            font.pointSize: 14
            color: "white"
            wrapMode: Text.Wrap
        }

        Item { Layout.fillHeight: true }

        VAcceptRow {
            id: buttons
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            cancelButton.objectName: "cancel"
            acceptButton.objectName: "newValueAccept"
            acceptText: qsTr("Установить")
            onCancelClicked: app.stack.pop()
            onAcceptClicked: editor.accept()
        }
    }
}
