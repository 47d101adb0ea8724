import QtQuick
import QtQuick.Controls

// The program's DUI host page in a window of the main window's size; bench_dui pushes
// the screen page onto its stack as the host does and asks here what the screen shows.
Window {
    id: window

    property var host: null
    readonly property var page: host ? host.stack.currentItem : null

    function openHost(description, preloads) {
        if (host)
            host.destroy()
        const component = Qt.createComponent("qrc:/Constructor.qml")
        if (component.status !== Component.Ready) {
            console.error(component.errorString())
            return false
        }
        // As the project page opens it for a description.
        host = component.createObject(window.contentItem, {
            width: window.width, height: window.height,
            configFile: description, device: DEVICE, showPreloads: preloads,
            isConstructor: false, start: "screen", entropy: "16"
        })
        return host !== null
    }

    // A fresh device state: the description handed over again, no value known.
    function reset(description) {
        host.stack.clear(StackView.Immediate)
        DATA.clear()
        DEVICE.setDUIProject(description)
    }

    function push() {
        host.stack.push("qrc:/vcontrol/Pages/DUI.qml",
                        { device: DEVICE, group: host.group, hmiScreenId: null },
                        StackView.Immediate)
    }

    function column() {
        return page ? find(page, "elementColumn") : null
    }

    function find(item, name) {
        if (!item)
            return null
        if (item.objectName === name)
            return item
        const kids = item.children || []
        for (let i = 0; i < kids.length; ++i) {
            const found = find(kids[i], name)
            if (found)
                return found
        }
        return null
    }

    // Elements of the column, those inside groups and schedule slots included.
    function elements() {
        const list = []
        const walk = function(item) {
            const kids = item.children || []
            for (let i = 0; i < kids.length; ++i) {
                const child = kids[i]
                if (child.subtype !== undefined && child.permissions !== undefined)
                    list.push(child)
                walk(child)
            }
        }
        const root = column()
        if (root)
            walk(root)
        return list
    }

    // The top-level elements built so far.
    function built() {
        const root = column()
        if (!root)
            return 0
        let count = 0
        const kids = root.children
        for (let i = 0; i < kids.length; ++i) {
            if (kids[i].subtype !== undefined)
                ++count
        }
        return count
    }

    // Every value element shows a value: fields their text, checks and schedule slots a value.
    function allShown() {
        if (!page || page.anyOverlay)
            return false
        const list = elements()
        for (let i = 0; i < list.length; ++i) {
            const item = list[i]
            if (item.subtype === "field" && item.variableName !== "" && item.displayValue === "")
                return false
            if (item.subtype === "check" && (item.variable === null || item.variable === undefined))
                return false
        }
        return list.length > 0
    }

    width: 800
    height: 600
    visible: true
    color: "#1c1c1e"
}
