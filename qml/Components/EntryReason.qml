import QtQuick
import QtQuick.Controls
import QtQuick.Layouts

// Why a field refuses what the user typed: red lines under the field, as wide as the field,
// for as long as the entry is refused, wherever the focus goes. They take room of their
// own: the field asks its layout for `room` under it (NumberField and NumberSpinBox make it
// their bottom margin; a page that places a field otherwise leaves that room itself), so
// they lie over nothing, neither the next row nor another field's reason. A form with free
// room right of its fields may set them there instead (`besideX`, `besideWidth`). Being the
// field's own, they scroll and clip with it and stay under a list's header; they hide while
// the field itself is out of sight. Every number entry of ours carries one.
Item {
    id: tip

    // The field: it has `refused` and `reason`.
    required property Item entry
    // False where the page shows the reason in a place of its own.
    property bool wanted: true
    // Where the field scrolls, if anywhere.
    property Item view: null
    // Where the reason stands right of the field instead of under it, from the field's left
    // edge, and how wide it may be there; the page keeps that strip free.
    property real besideX: NaN
    property real besideWidth: 0
    readonly property bool beside: !isNaN(besideX)
    // Between the field and its reason.
    readonly property int gap: 2
    readonly property bool standing: wanted && entry.refused && entry.reason !== ""
    // Kept while the entry is refused, in sight or not: rows do not jump as they scroll.
    readonly property real room: standing && !beside ? gap + height : 0
    property bool entryInSight: true

    function findView() {
        for (var item = entry.parent; item; item = item.parent) {
            if (item.contentY !== undefined && item.flicking !== undefined)
                return item
        }
        return null
    }

    // The bottom of what covers the view's top: a list's header that stays over the rows.
    // An overlay header stands at the top whatever the list has placed it at so far.
    function coveredTop() {
        var header = view.headerItem
        if (!header || !header.visible || view.headerPositioning === undefined
                || view.headerPositioning === ListView.InlineHeader)
            return 0
        if (view.headerPositioning === ListView.OverlayHeader)
            return header.height
        return Math.max(0, header.mapToItem(view, 0, header.height).y)
    }

    // Some of the field shows in the view, beside or under its header.
    function check() {
        // A list's row is placed in the list after it has been built: looked for once it is.
        if (!view)
            view = findView()
        if (!view) {
            entryInSight = true
            return
        }
        var at = entry.mapToItem(view, 0, 0)
        entryInSight = at.y + entry.height > coveredTop() && at.y < view.height
                && at.x + entry.width > 0 && at.x < view.width
    }

    function isLayout(item) {
        return item instanceof RowLayout || item instanceof ColumnLayout || item instanceof GridLayout
    }

    // Qt 6.4's layouts can keep a nested layout marked as changed while the layout above it
    // is not, and then let the room a reason asks for pass unnoticed: every outermost layout
    // around the field is made to lay out anew.
    function relayout() {
        for (var item = entry.parent; item; item = item.parent) {
            if (!isLayout(item) || isLayout(item.parent))
                continue
            if (item instanceof GridLayout) {
                var rows = item.rowSpacing
                item.rowSpacing = rows + 1
                item.rowSpacing = rows
            } else {
                var spacing = item.spacing
                item.spacing = spacing + 1
                item.spacing = spacing
            }
        }
    }

    objectName: "entryReason"
    x: beside ? besideX : 0
    y: beside ? Math.round((entry.height - height) / 2) : entry.height + gap
    z: 1
    width: beside ? besideWidth : entry.width
    height: label.implicitHeight
    visible: standing && entry.visible && entryInSight

    onStandingChanged: check()
    onRoomChanged: relayout()

    Connections {
        target: tip.standing ? tip.view : null
        function onContentXChanged() { tip.check() }
        function onContentYChanged() { tip.check() }
        function onWidthChanged() { tip.check() }
        function onHeightChanged() { tip.check() }
    }

    // Rows above grow and shrink as their own reasons come and go: the field moves in its
    // view without the view moving.
    Connections {
        target: tip.standing && tip.view ? tip.entry.Window.window : null
        function onAfterAnimating() { tip.check() }
    }

    Label {
        id: label
        objectName: "entryReasonText"
        width: tip.width
        text: tip.entry.reason
        color: "#e81123"
        font.pixelSize: 12
        wrapMode: Text.Wrap
    }
}
