import QtQuick
import QtQuick.Controls
import QtQuick.Dialogs

// A file dialog whose list shows whole rows when it opens. Where the platform has no file
// dialog of its own, Qt's dialog scrolls its list just far enough to show the file chosen
// before, and the row at the top of the list is then cut through. Once the list has read
// the folder, this scrolls it to whole rows, the chosen file still in view; the list then
// scrolls as usual. A platform dialog has no such list, and nothing is done.
FileDialog {
    id: dialog

    // The dialog's list in the window's overlay, or null.
    function fileList() {
        var window = dialog.parentWindow
        var overlay = window && window.Overlay ? window.Overlay.overlay : null
        return overlay ? findNamed(overlay, "fileDialogListView") : null
    }

    function findNamed(item, name) {
        if (item.objectName === name)
            return item
        for (var i = 0; i < item.children.length; ++i) {
            var found = findNamed(item.children[i], name)
            if (found)
                return found
        }
        return null
    }

    // True once the list holds the folder and stands on whole rows.
    function alignList() {
        var list = fileList()
        if (!list || !list.visible || list.count === 0 || list.height <= 0)
            return false
        if (list.model && list.model.status !== undefined && list.model.status !== 1 /* FolderListModel.Ready */)
            return false
        var row = list.contentHeight / list.count
        if (row <= 0)
            return false
        var shown = Math.max(1, Math.floor(list.height / row))
        // Room below the last row, so that the end of the list stands on whole rows as well.
        list.bottomMargin = list.height - shown * row
        var current = Math.max(0, list.currentIndex)
        var top = Math.ceil((list.contentY - list.originY) / row - 0.01)
        top = Math.min(Math.max(top, current - shown + 1), current)
        top = Math.min(Math.max(top, 0), Math.max(0, list.count - shown))
        list.contentY = list.originY + top * row
        return true
    }

    onVisibleChanged: {
        aligner.tries = 0
        if (visible)
            aligner.start()
        else
            aligner.stop()
    }

    // The folder is read after the dialog opens, and the list placed after that.
    property Timer aligner: Timer {
        property int tries: 0
        interval: 50
        repeat: true
        onTriggered: {
            if (dialog.alignList() || ++tries >= 40)
                stop()
        }
    }
}
