import QtQuick

// A page's content that shows an editor its owner keeps. A page takes no content item that
// has a parent, so the editor moves in while the page shows and back to its owner after.
Item {
    id: holder

    // Not typed Item: Qt 6.4's page compiler crashes on this file then.
    property var editor: null
    property var owner: null

    implicitHeight: holder.editor ? holder.editor.implicitHeight : 0

    function take(editor, owner) {
        holder.editor = editor
        holder.owner = owner
        editor.parent = holder
        editor.anchors.fill = holder
        editor.visible = true
    }

    function giveBack() {
        const editor = holder.editor
        if (!editor || editor.parent !== holder)
            return
        editor.anchors.fill = undefined
        editor.visible = false
        editor.parent = holder.owner
    }
}
