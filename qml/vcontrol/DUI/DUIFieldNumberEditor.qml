import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "../Components"

// The typed-value editor of a field.
Control {
    id: editor

    required property var field

    // Reads text in the host's locale, then with a decimal point; only text read whole counts.
    function parse(text) {
        const locales = [typeof app !== "undefined" && app.locale ? app.locale : Qt.locale(), Qt.locale("en_EN")]
        for (const locale of locales) {
            try {
                const number = Number.fromLocaleString(locale, String(text).trim())
                if (!isNaN(number))
                    return number
            } catch (e) {
                // Not a number in this locale; try the next.
            }
        }
        return NaN
    }

    // True when a value was written.
    function setValue(value) {
        const f = editor.field
        let number
        if (value === undefined)
            number = ((f.max === null ? 0 : Number(f.max)) + (f.min === null ? 0 : Number(f.min))) / 2
        else
            number = parse(value)
        try {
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
            default:
                if (f.format !== "int" && f.format !== null && f.format !== undefined)
                    throw new Error("no conversion for the format " + f.format)
                // The decimal digits are read in the field's radix; a fraction is cut off.
                result = Number.parseInt(String(number), f.base === null ? 10 : f.base)
                break
            }
            if (isNaN(result))
                return false
            if (f.min !== null)
                result = Math.max(result, Number(f.min))
            if (f.max !== null)
                result = Math.min(result, Number(f.max))
            return f.writeValue(result)
        } catch (e) {
            console.warn("field editor:", e)
            return false
        }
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
            newValueField.text = editor.field.displayValue === null ? "" : editor.field.displayValue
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
            onAccepted: newValueAccept.clicked()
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

        RowLayout {
            Layout.fillWidth: true
            Layout.bottomMargin: 16
            spacing: 16

            VButtonRed {
                objectName: "cancel"
                Layout.preferredWidth: 56
                Layout.preferredHeight: 56
                Layout.alignment: Qt.AlignCenter
                padding: 0
                icon.source: "qrc:/vcontrol/resources/SVG/icon__close_shape.svg"
                iconAlign: Qt.AlignCenter
                onClicked: app.stack.pop()
            }

            VButtonWhite {
                id: newValueAccept
                objectName: "newValueAccept"
                Layout.fillWidth: true
                Layout.preferredHeight: 56
                Layout.alignment: Qt.AlignCenter
                padding: 0
                centred: false
                text: qsTr("Установить")
                contentText.Layout.alignment: Qt.AlignLeft
                contentText.leftPadding: 24
                // The editor closes whatever the text: text that reads as no number, or a
                // field that names no device variable, writes nothing.
                onClicked: {
                    editor.setValue(newValueField.text)
                    app.stack.pop()
                }
            }
        }
    }
}
