import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Brantel
import "dui.js" as Dui

// A block of nested controls that its first title can collapse; the state is kept per user.
DUIItem {
    id: control

    readonly property bool isDuiGroup: true
    property var borderWidth: null
    property bool collapseble: true
    property bool collapsed: false
    property var duiGroupId: null
    property var groupItems: control.props.items instanceof Array ? control.props.items : []
    property alias collapsedContentDUIItem: countingColumn
    readonly property bool framed: !!control.borderWidth
    readonly property var spacerProperties: ({ "group": { "uncollapsable": true, "uncounted": true } })

    function prepareItems() {
        controls.clear()
        collapsedControls.clear()
        for (let i = 0; i < control.groupItems.length; ++i) {
            const source = control.groupItems[i]
            if (source === null || typeof source !== "object")
                continue
            const record = Object.assign({}, source)
            // An item without properties gets empty ones, so the items after it still show.
            record.properties = record.properties !== null && typeof record.properties === "object"
                    && !(record.properties instanceof Array) ? Object.assign({}, record.properties) : {}
            record.type = typeof record.type === "string" ? record.type : ""
            record.subtype = typeof record.subtype === "string" ? record.subtype : ""
            record.device = control.device
            record.cloudGroup = control.cloudGroup
            if (record.properties.group === undefined || record.properties.group === null)
                record.properties.group = { "uncollapsable": false, "uncounted": false }
            if (record.permissions === undefined || record.permissions === "any")
                record.permissions = Dui.fullPermissions()
            if (control.collapseble && i === 0 && record.type === "control" && record.subtype === "title") {
                record.properties.visible = true
                record.properties.group = { "uncollapsable": true, "uncounted": true, "controller": true }
            }
            controls.append(record)
            if (record.properties.group && record.properties.group.uncollapsable === true)
                collapsedControls.append(record)
        }
    }

    function switchCollpase() {
        if (!control.collapseble)
            return
        control.collapsed = !control.collapsed
        if (control.duiGroupId === null || typeof app === "undefined" || !app.cloud)
            return
        const path = "hmi." + control.duiGroupId + ".collapsed"
        if (control.collapsed)
            app.cloud.setPersonalization(path, true)
        else
            app.cloud.removePersonalization(path)
    }

    function makeKey() {
        const page = control.findPage()
        const chain = []
        for (let item = control; item && item !== page; item = item.parent)
            chain.push(item)
        const path = [control.cloudGroup ? control.cloudGroup.id : undefined,
                      control.device ? control.device.uid : "", control.device ? control.device.project : ""]
        if (page && page.hmiScreenId !== null && page.hmiScreenId !== undefined)
            path.push(page.hmiScreenId)
        else
            path.push(control.device && control.device.hmiInitialScreenId ? control.device.hmiInitialScreenId : "")
        // From the item below the page down to the group's Loader: each one's place among its siblings.
        for (let i = chain.length - 1; i >= 1; --i) {
            const upper = chain[i]
            const lower = chain[i - 1]
            if (lower === control)
                break
            path.push(Array.prototype.indexOf.call(upper.children, lower))
        }
        path.push("group")
        return path
    }

    function storedCollapsed(path) {
        const store = typeof app !== "undefined" && app.cloud && app.cloud.personalization
                ? app.cloud.personalization.asJsonValue : undefined
        let level = store && typeof store === "object" ? store.hmi : undefined
        for (let i = 0; i < path.length; ++i)
            level = level && typeof level === "object" ? level[path[i]] : undefined
        return !!(level && typeof level === "object" && level.collapsed === true)
    }

    onGroupItemsChanged: prepareItems()
    onApplied: {
        const path = makeKey()
        control.duiGroupId = path.join(".")
        control.collapsed = storedCollapsed(path)
    }

    topInset: control.framed ? 2 : 0
    bottomInset: control.framed ? 2 : 0
    leftPadding: control.framed ? 16 : 0
    rightPadding: control.framed ? 16 : 0

    background: Rectangle {
        visible: control.framed
        radius: 20
        color: control.borderWidth === 1000 ? "transparent" : "#343435"
        border.width: control.borderWidth >= 1000 ? 1 : 0
        border.color: "#444445"
    }

    ListModel { id: controls }
    ListModel { id: collapsedControls }

    contentDUIItem: ColumnLayout {
        spacing: 0

        Behavior on height { NumberAnimation {} }

        Item {
            property var properties: control.spacerProperties
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            visible: control.framed
        }
        DUIDelegateChooser {
            property var properties: control.spacerProperties
            spacing: 4
            model: control.collapsed ? collapsedControls : controls
        }
        Item {
            property var properties: control.spacerProperties
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            visible: control.framed
        }
    }

    // Every item built a second time, out of sight, so the title's counter does not change
    // when the group collapses.
    Item {
        width: 0
        height: 0
        clip: true

        ColumnLayout {
            id: countingColumn
            width: control.availableWidth
            spacing: 0

            Item {
                property var properties: control.spacerProperties
                Layout.fillWidth: true
                Layout.preferredHeight: 4
                visible: control.framed
            }
            DUIDelegateChooser {
                property var properties: control.spacerProperties
                spacing: 4
                model: controls
            }
            Item {
                property var properties: control.spacerProperties
                Layout.fillWidth: true
                Layout.preferredHeight: 4
                visible: control.framed
            }
        }
    }
}
