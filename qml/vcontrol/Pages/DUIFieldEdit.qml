import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import "../Components"
import "../Components/impl"

// Shows a field's own editor over the blurred page below.
Page {
    id: page

    required property var field

    objectName: "DUIFieldEdit"

    function takeEditor() {
        // A field makes its editor when it is first shown.
        page.field.ensureEditor()
        holder.take(page.field.editor, page.field)
    }

    Component.onCompleted: takeEditor()
    Component.onDestruction: holder.giveBack()
    StackView.onRemoved: holder.giveBack()
    StackView.onActivated: {
        app.menu.setChecked("navigation")
        page.field.beforeEditorOpen()
    }

    contentItem: VEditorHolder {
        id: holder
    }

    background: Item {
        ShaderEffectSource {
            id: below
            anchors.fill: parent
            visible: false
            hideSource: true
            sourceItem: page.StackView.index > 0 ? app.stack.get(page.StackView.index - 1, StackView.DontLoad) : null
        }

        VBlur {
            anchors.fill: parent
            source: below
        }
    }
}
