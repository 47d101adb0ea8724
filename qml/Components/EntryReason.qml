import QtQuick
import QtQuick.Controls

// Why a field refuses what the user typed: a line under the field, clear of the field's
// label or column header, for as long as the entry is refused, wherever the focus goes.
// It lies on the window's top layer, over the top of what is below the field (the next
// row of a table, say), and takes no clicks: they reach what lies beneath. It hides while
// the field is out of sight (a page over it, a list scrolled away). Every number entry of
// ours carries one.
Rectangle {
    id: tip

    // The field: it has `refused` and `reason`.
    required property Item entry
    // Where the field scrolls, if anywhere: the reason hides with the field's bottom edge.
    property Item view: null
    readonly property Item topLayer: entry.Window.contentItem
    readonly property bool shown: topLayer !== null && entry.refused && entry.reason !== "" && entry.visible && entryInView

    function findView() {
        for (var item = entry.parent; item; item = item.parent) {
            if (item.contentY !== undefined && item.flicking !== undefined)
                return item
        }
        return null
    }

    function inView(contentX, contentY, width, height) {
        var bottom = entry.mapToItem(view, 0, entry.height)
        return bottom.y >= 0 && bottom.y <= height && bottom.x + entry.width > 0 && bottom.x < width
    }

    // Given the view's position and size, so that it follows the view's scrolling.
    readonly property bool entryInView: view ? inView(view.contentX, view.contentY, view.width, view.height) : true

    // Under the field, wherever the field is in the window now.
    function place() {
        if (!shown)
            return
        var at = entry.mapToItem(topLayer, 0, entry.height + 1)
        x = Math.round(Math.min(at.x, Math.max(0, topLayer.width - width)))
        y = Math.round(at.y)
    }

    objectName: "entryReason"
    parent: topLayer
    z: 10000
    visible: shown
    width: Math.max(entry.width, Math.min(label.implicitWidth + 8, 360))
    height: label.implicitHeight + 2
    color: entry.palette.window
    border.color: "#e81123"
    border.width: 1

    onShownChanged: place()
    Component.onCompleted: view = findView()

    // The field moves with its page and its list: the reason follows it frame by frame.
    Connections {
        target: tip.shown ? tip.entry.Window.window : null
        function onAfterAnimating() {
            tip.place()
        }
    }

    Label {
        id: label
        objectName: "entryReasonText"
        x: 4
        y: 1
        width: tip.width - 8
        text: tip.entry.reason
        color: "#e81123"
        font.pixelSize: 12
        wrapMode: Text.WordWrap
    }
}
