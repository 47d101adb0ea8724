.pragma library
// Entries that a page's fields refuse (NumberField, NumberSpinBox). What a page saves or
// writes comes from its model; an entry its field refused never reached the model, and a
// save would pass it over in silence. So every save and write of typed values asks here
// first, and waits until the user has mended the entry or put the field back.

// Calls `visit` for every item shown under `item`, in the order they stand.
function walk(item, visit) {
    if (!item || !item.visible)
        return
    visit(item)
    var children = item.children
    for (var i = 0; i < children.length; ++i)
        walk(children[i], visit)
}

// The fields under `root` that hold an entry they refuse: [{ item, name, text, reason }].
// The field that has the focus ends its editing first, as leaving it would: a text typed
// and not yet taken counts as well. A page whose list lets rows go that are scrolled far
// away names their refused entries itself (`entriesOutOfSight()`: { name, text, reason,
// show }, where show() brings the row back and gives its field).
function refused(root) {
    var found = []
    walk(root, function (item) {
        if (item.activeFocus && typeof item.finish === "function" && item.refused !== undefined)
            item.finish()
    })
    walk(root, function (item) {
        if (item.refused === true && item.enabled && typeof item.reason === "string") {
            var text = item.refusedText !== undefined ? item.refusedText : item.text
            found.push({ "item": item, "name": item.entryName || "", "text": String(text), "reason": item.reason })
        }
    })
    if (typeof root.entriesOutOfSight === "function") {
        root.entriesOutOfSight().forEach(function (entry) {
            found.push({ "item": null, "name": entry.name, "text": entry.text, "reason": entry.reason,
                         "show": entry.show })
        })
    }
    return found
}

function escaped(text) {
    return String(text).replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
}

// The message that holds a save back: each field by its name, what it holds and why not.
function message(entries) {
    var lines = entries.map(function (e) {
        var name = e.name !== "" ? "<b>" + escaped(e.name) + "</b>: " : ""
        return "• " + name + "«" + escaped(e.text) + "» — " + escaped(e.reason)
    })
    return qsTranslate("entries", "Пока поле не примет введённое, ничего не сохраняется и не записывается. Исправьте значение или верните прежнее:")
            + "<br>" + lines.join("<br>")
}

// The message shown now, if any.
var shown = null

// Scrolls every view that holds `item` so that it shows whole, its reason with it, clear of
// a list header that stays over the rows: the keys the user types next go where he sees.
// An item larger than its view that shows in part is left where it is. True when a view
// moved.
function bringIntoSight(item) {
    if (!item)
        return false
    var moved = false
    var below = item.reasonLine ? item.reasonLine.room : 0
    for (var view = item.parent; view; view = view.parent) {
        if (view.contentY === undefined || view.flicking === undefined || !view.contentItem)
            continue
        var at = item.mapToItem(view.contentItem, 0, 0)
        var top = 0
        var header = view.headerItem
        // 0 is ListView.InlineHeader, which scrolls away with the rows.
        if (header && header.visible && view.headerPositioning !== undefined && view.headerPositioning !== 0)
            top = header.height
        var fromY = view.originY - view.topMargin
        var toY = Math.max(fromY, view.originY + view.contentHeight + view.bottomMargin - view.height)
        // What a page lays over the view's bottom (a button bar), where it says so.
        var bottom = view.coveredBottom !== undefined ? view.coveredBottom : 0
        var y = inSight(view.contentY, view.height, top, bottom, at.y, item.height + below)
        y = Math.max(fromY, Math.min(toY, y))
        var fromX = view.originX - view.leftMargin
        var toX = Math.max(fromX, view.originX + view.contentWidth + view.rightMargin - view.width)
        var x = inSight(view.contentX, view.width, 0, 0, at.x, item.width)
        x = Math.max(fromX, Math.min(toX, x))
        if (Math.abs(y - view.contentY) >= 0.5) {
            view.contentY = y
            moved = true
        }
        if (Math.abs(x - view.contentX) >= 0.5) {
            view.contentX = x
            moved = true
        }
    }
    return moved
}

// Where a view scrolled to `from` along one side (`size` long, its first `head` under a
// header, its last `tail` under a bar) goes so that the stretch from `at`, `length` long,
// shows whole.
function inSight(from, size, head, tail, at, length) {
    var end = size - tail
    if (length > end - head && at + length > from + head && at < from + end)
        return from
    var to = from
    if (at + length > to + end)
        to = at + length - end
    if (at - head < to)
        to = at - head
    return to
}

// Gives `item` the focus; the window's FocusInSight brings it where the user sees it.
function focusInSight(item) {
    if (item)
        item.forceActiveFocus()
}

// Whether a save or a write from the page `root` must wait: when a field on it holds a
// refused entry, the user is told which and why, the first such field takes the focus in
// sight, and true is given; nothing is saved or written then.
function heldBack(root) {
    if (!root)
        return false
    var entries = refused(root)
    if (entries.length === 0)
        return false
    var component = Qt.createComponent("qrc:/Components/MessageBox.qml")
    var box = component.createObject(root, {
        "objectName": "refusedEntriesDlg",
        "title": qsTranslate("entries", "Введённое не принято"),
        "text": message(entries)
    })
    if (box === null) {
        console.warn("Refused entries:", component.errorString())
        return true
    }
    var first = entries[0]
    box.closed.connect(function () {
        if (shown === box)
            shown = null
        focusInSight(first.item ? first.item : first.show())
        box.destroy()
    })
    shown = box
    box.open()
    return true
}
