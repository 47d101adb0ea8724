import QtQuick
import "entries.js" as Entries

// Keeps what has the focus in sight: whatever gave it the focus (Tab, Shift+Tab, a click,
// a save held back by a refused entry), every view around it scrolls, sideways and down,
// so that it shows whole with its refusal reason, clear of a list's header. The keys typed
// next go where the user sees them. The window holds one.
QtObject {
    id: follower

    required property Window window
    // What took the focus last, looked at again on the frames that follow, for as long as
    // that moves a view: a row above may still be growing by the reason of the field just
    // left, a list may still be placing the row.
    property Item pending: null
    property int framesLeft: 0

    // The control the user sees: a spin box or a combo box, where the focus is in its text.
    function fieldOf(item) {
        var field = item
        while (field.parent && field.parent.contentItem === field && field.parent.contentY === undefined)
            field = field.parent
        return field
    }

    function follow() {
        var item = window.activeFocusItem
        if (!item || item !== pending) {
            pending = null
            return
        }
        if (!Entries.bringIntoSight(fieldOf(item)) || --framesLeft <= 0)
            pending = null
    }

    property Connections focusWatch: Connections {
        target: follower.window
        function onActiveFocusItemChanged() {
            var item = follower.window.activeFocusItem
            follower.pending = item
            follower.framesLeft = 3
            if (item)
                Entries.bringIntoSight(follower.fieldOf(item))
        }
    }

    property Connections frameWatch: Connections {
        target: follower.pending ? follower.window : null
        function onAfterAnimating() { follower.follow() }
    }
}
