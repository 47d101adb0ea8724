.pragma library
// Where a refused entry's reason stands, as the user sees it: what it lies over, and whether
// it shows while its field is out of sight. Rectangles are in the coordinates of the window's
// content, cut to every clipping item above them (a list shows its rows within itself).

function rectOf(item, top) {
    var p = item.mapToItem(top, 0, 0)
    return { x: p.x, y: p.y, width: item.width, height: item.height }
}

function cut(a, b) {
    var x = Math.max(a.x, b.x)
    var y = Math.max(a.y, b.y)
    var right = Math.min(a.x + a.width, b.x + b.width)
    var bottom = Math.min(a.y + a.height, b.y + b.height)
    return { x: x, y: y, width: Math.max(0, right - x), height: Math.max(0, bottom - y) }
}

function area(r) {
    return r.width * r.height
}

// The part of `item` that can show: its rectangle within every clipping item above it;
// empty when it or an item above it is hidden.
function shownRect(item, top) {
    var r = rectOf(item, top)
    for (var p = item; p && p !== top; p = p.parent) {
        if (!p.visible || p.opacity === 0)
            return { x: r.x, y: r.y, width: 0, height: 0 }
        if (p !== item && p.clip)
            r = cut(r, rectOf(p, top))
    }
    return r
}

// The written part of a label: its text's own width and height where it aligns it.
function textRect(item, top) {
    var r = rectOf(item, top)
    var w = Math.min(item.width, item.contentWidth)
    var h = Math.min(item.height, item.contentHeight)
    if (item.horizontalAlignment === Qt.AlignRight)
        r.x += item.width - w
    else if (item.horizontalAlignment === Qt.AlignHCenter)
        r.x += (item.width - w) / 2
    if (item.verticalAlignment === Qt.AlignBottom)
        r.y += item.height - h
    else if (item.verticalAlignment === Qt.AlignVCenter)
        r.y += (item.height - h) / 2
    r.width = w
    r.height = h
    return r
}

function isReason(item) {
    return item.objectName === "entryReason"
}

function isText(item) {
    return item.lineCount !== undefined && item.contentWidth !== undefined && typeof item.text === "string"
            && item.text !== ""
}

// What the user types into or clicks: text inputs, buttons, boxes, switches.
function isControl(item) {
    return item.cursorPosition !== undefined                              // a text input
            || (item.checkable !== undefined && item.pressed !== undefined) // a button, box, switch
            || (item.currentIndex !== undefined && item.popup !== undefined) // a combo box
            || (item.stepSize !== undefined && item.up !== undefined)      // a spin box
}

function within(item, ancestor) {
    for (var p = item; p; p = p.parent) {
        if (p === ancestor)
            return true
    }
    return false
}

// Everything readable under `root`: [{ item, kind, rect }], hidden ones left out.
function readable(root, top) {
    var found = []
    var visit = function (item) {
        if (!item || !item.visible || item.opacity === 0)
            return
        if (isReason(item)) {
            found.push({ item: item, kind: "reason", rect: shownRect(item, top) })
            return
        }
        if (isText(item) || isControl(item)) {
            var r = shownRect(item, top)
            if (isText(item))
                r = cut(r, textRect(item, top))
            found.push({ item: item, kind: isText(item) ? "text" : "control", rect: r })
        }
        if (item.headerItem && item.headerItem.visible && item.headerPositioning !== undefined)
            found.push({ item: item.headerItem, kind: "header", rect: shownRect(item.headerItem, top) })
        var kids = item.children
        for (var i = 0; i < kids.length; ++i)
            visit(kids[i])
    }
    visit(root)
    return found
}

function describe(entry) {
    var item = entry.item
    var text = item.text !== undefined && typeof item.text === "string" ? " \"" + item.text + "\"" : ""
    return entry.kind + " " + (item.objectName || String(item).split("(")[0]) + text
}

// One line for every reason shown over something else the user reads; empty when none is.
// Each reason is checked against every text, control, list header and other reason, its
// own field and its own words left out.
function overlaps(root, top) {
    var all = readable(root, top || root)
    var faults = []
    for (var i = 0; i < all.length; ++i) {
        var reason = all[i]
        if (reason.kind !== "reason" || area(reason.rect) === 0)
            continue
        var field = reason.item.entry
        for (var j = 0; j < all.length; ++j) {
            var other = all[j]
            if (i === j || within(other.item, field) || within(field, other.item)
                    || within(other.item, reason.item))
                continue
            var common = cut(reason.rect, other.rect)
            // A pixel of antialiasing at a shared edge is no cover.
            if (common.width > 1 && common.height > 1)
                faults.push("the reason \"" + field.reason + "\" of " + (field.entryName || field.objectName)
                            + " lies over " + describe(other))
        }
    }
    return faults
}

// The reasons standing under `root`, shown or not.
function reasons(root) {
    var found = []
    var visit = function (item) {
        if (!item)
            return
        if (isReason(item))
            found.push(item)
        var kids = item.children
        for (var i = 0; i < kids.length; ++i)
            visit(kids[i])
    }
    visit(root)
    return found
}

// How much of `item` shows, list headers over it left out.
function seenArea(item, top, headers) {
    var r = shownRect(item, top)
    var seen = area(r)
    for (var h = 0; h < headers.length; ++h)
        seen -= area(cut(r, headers[h].rect))
    return seen
}

// One line for every reason that shows while its field does not (scrolled away, or under a
// header), and for every refused entry in sight whose reason does not show.
function sightFaults(root, top) {
    top = top || root
    var faults = []
    var headers = readable(root, top).filter(function (e) { return e.kind === "header" })
    var list = reasons(root)
    for (var i = 0; i < list.length; ++i) {
        var reason = list[i]
        if (!reason.standing)
            continue
        var fieldSeen = seenArea(reason.entry, top, headers) > 0
        var reasonSeen = reason.visible && area(shownRect(reason, top)) > 0
        if (reasonSeen && !fieldSeen)
            faults.push("the reason \"" + reason.entry.reason + "\" shows while its field does not")
        if (fieldSeen && !reason.visible)
            faults.push("the reason \"" + reason.entry.reason + "\" hides while its field shows")
    }
    return faults
}

// What the user types into: a text field, or a spin box's text.
function input(field) {
    return field.cursorPosition !== undefined ? field : field.contentItem
}

// Types `text` into `field` as a user does, and leaves it with Tab: the field refuses it,
// unless `taken`.
function refuse(test, field, text, taken) {
    test.mouseClick(field)
    test.tryVerify(function () { return field.activeFocus })
    input(field).selectAll()
    test.keyClick(Qt.Key_Delete)
    for (var i = 0; i < text.length; ++i)
        test.keyClick(text.charAt(i))
    test.keyClick(Qt.Key_Tab)
    test.tryVerify(function () { return field.refused === !taken }, 5000, (taken ? "taken: " : "refused: ") + text)
}

// Clicks into `field` and types a digit, without leaving it.
function typeInto(test, field) {
    test.mouseClick(field)
    test.tryVerify(function () { return field.activeFocus })
    test.keyClick(Qt.Key_End)
    test.keyClick(Qt.Key_7)
}

// Fails `test` unless, once the window has laid out what the reasons grew, no reason lies
// over anything and each shows exactly while its field does.
function expectClear(test, root, what) {
    var faults = []
    // Counted in waits, as the wall clock may be set on meanwhile.
    for (var waited = 0; waited < 3000; waited += 20, test.wait(20)) {
        faults = overlaps(root).concat(sightFaults(root))
        if (faults.length === 0)
            break
    }
    test.compare(faults, [], what)
}

// Scrolls `view` as the user does, so that `field` shows whole beside its header.
function reveal(test, view, field) {
    if (!view)
        return
    var at = field.mapToItem(view.contentItem, 0, 0)
    var header = view.headerItem ? view.headerItem.height : 0
    if (at.y - header < view.contentY || at.y + field.height > view.contentY + view.height)
        view.contentY = Math.max(view.originY - view.topMargin, at.y - header)
    if (at.x < view.contentX || at.x + field.width > view.contentX + view.width)
        view.contentX = Math.max(0, Math.min(at.x - 20, view.contentWidth - view.width))
    if (typeof view.forceLayout === "function")
        view.forceLayout()
}

// A refused field of the list's first rows scrolled under the header and back: its reason
// hides with it and shows with it again, and never lies over the header.
function underHeader(test, view, field, root) {
    var reason = field.reasonLine
    reveal(test, view, field)
    test.tryVerify(function () { return reason.visible }, 5000, "shown in sight")
    var at = field.mapToItem(view.contentItem, 0, 0)
    // The field's bottom just under the header's: the reason below it stays in the view.
    var under = at.y + field.height - view.headerItem.height + 2
    view.contentY = under
    if (typeof view.forceLayout === "function")
        view.forceLayout()
    // A list whose rows all show does not scroll.
    if (Math.abs(view.contentY - under) > 1)
        return
    test.tryVerify(function () { return !reason.visible }, 5000, "hidden under the header")
    expectClear(test, root, "scrolled under the header")
    reveal(test, view, field)
    test.tryVerify(function () { return reason.visible }, 5000, "back in sight")
}
