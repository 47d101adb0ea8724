import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import "../Components/impl"

// Shows a field's own editor over the blurred page below.
Page {
    id: page

    required property var field

    objectName: "DUIFieldEdit"

    // A page takes no content item that has a parent, so the editor moves in while shown.
    function takeEditor() {
        // A field makes its editor when it is first shown.
        page.field.ensureEditor()
        const editor = page.field.editor
        editor.parent = holder
        editor.anchors.fill = holder
        editor.visible = true
    }

    function giveBack() {
        const editor = page.field ? page.field.editor : null
        if (!editor || editor.parent !== holder)
            return
        editor.anchors.fill = undefined
        editor.visible = false
        editor.parent = page.field
    }

    Component.onCompleted: takeEditor()
    Component.onDestruction: giveBack()
    StackView.onRemoved: giveBack()
    StackView.onActivated: {
        app.menu.setChecked("navigation")
        page.field.beforeEditorOpen()
    }

    contentItem: Item {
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
